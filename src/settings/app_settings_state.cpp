// The remembered window and note state of AppSettings.
#include "settings/app_settings.h"

#include "core/text/text.h"
#include "core/time/clock.h"
#include "settings/settings_rules.h"
#include "store/json_file_store.h"

#include <QSet>

namespace tuvo {

namespace rules = settingsrules;

namespace {

// A blank id means no note, so a result that is set is never empty.
std::optional<QString> trimmedId(const std::optional<QString> &id) {
  if (!id) return std::nullopt;
  QString trimmed = text::trim(*id);
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

json::Array toJson(const QStringList &ids) {
  json::Array out;
  out.reserve(ids.size());
  for (const QString &id : ids) out.append(id);
  return out;
}

QString keyboardKey(double number) {
  return QString::number(rules::roundHalfAwayFromZero(number));
}

}  // namespace

// Relies on m_zone being set by loadPreferences(). Unusable entries are skipped one at a time, so
// a bad one does not cost the rest of its list.
void AppSettings::loadRemembered() {
  const json::Object &data = m_store.data();

  const json::Value selected = data.value(u"selectedNote.v1");
  m_selectedNote = selected.isString() ? trimmedId(selected.toString()) : std::nullopt;

  m_recentlyOpened.clear();
  for (const json::Value &item : data.value(u"recentlyOpenedNotes.v1").toArray()) {
    if (!item.isString()) continue;
    // Trimmed before the duplicate check, so "a" and " a " count as one note.
    const QString id = text::trim(item.stringView());
    if (!id.isEmpty() && !m_recentlyOpened.contains(id)) m_recentlyOpened.append(id);
  }
  // Restores the rule that the selected note heads the list. With b selected and a, b, c stored,
  // removeAll leaves a, c and prepend gives b, a, c. This is done in memory only and reaches the
  // store with the list's next write.
  if (m_selectedNote && (m_recentlyOpened.isEmpty() || m_recentlyOpened.first() != *m_selectedNote)) {
    m_recentlyOpened.removeAll(*m_selectedNote);
    m_recentlyOpened.prepend(*m_selectedNote);
  }

  const json::Value defaultNote = data.value(u"defaultNote.v1");
  m_defaultNote = defaultNote.isString() ? trimmedId(defaultNote.toString()) : std::nullopt;

  m_carets.clear();
  for (const auto &[id, value] : data.value(u"caret.v1").toObject()) {
    const json::Array &pair = value.toArray();
    // An entry is [offset, milliseconds], both integers. The size is tested first, so that the
    // indexing stays in range: [12, 5000] is kept, while [12] and [-1, 5000] are skipped.
    if (pair.size() != 2 || !pair[0].isInt() || pair[0].toInt() < 0 || !pair[1].isInt()) continue;
    m_carets.emplace_back(id, CaretPosition{Instant::fromMillis(pair[1].toInt()), pair[0].toInt()});
  }
  // The clock is read once, so all entries are judged against the same day even if midnight passes
  // during the loop.
  const Instant now = m_clock->now();
  const auto before = m_carets.size();
  std::erase_if(m_carets, [&](const auto &entry) { return !isSameDay(entry.second.at, now); });
  // Writes only when an outdated caret was dropped; entries already skipped as malformed do not
  // cause a write.
  if (m_carets.size() != before) writeCarets();

  m_keyboardRoom.clear();
  for (const auto &[key, value] : data.value(u"keyboardRoom.v1").toObject()) {
    // Matches setKeyboardRoom(), where an entry exists only for a height above zero.
    if (value.isNumber() && value.toDouble() > 0) m_keyboardRoom.emplace_back(key, value.toDouble());
  }
}

// Replaces the whole key with an object built from the list. The order inside each pair, offset
// and then time, has to match what loadRemembered() reads. The write may wait, so a run of caret
// moves does not force one each.
void AppSettings::writeCarets() {
  json::Object object;
  for (const auto &[id, caret] : m_carets) {
    object.insert(id, json::Array{caret.offset, caret.at.toMillis()});
  }
  write(QStringLiteral("caret.v1"), object, Write::later);
}

void AppSettings::writeKeyboardRoom() {
  json::Object object;
  for (const auto &[key, height] : m_keyboardRoom) object.insert(key, height);
  write(QStringLiteral("keyboardRoom.v1"), object, Write::later);
}

std::optional<WindowBounds> AppSettings::savedWindowBounds() const {
  if (!m_windowPosition) return std::nullopt;
  const double x = m_windowPosition->x();
  const double y = m_windowPosition->y();
  // Position (100, 50) with size 600 by 720 gives left 100, top 50, right 700, bottom 770.
  return WindowBounds{x, y, x + m_windowSize.width(), y + m_windowSize.height()};
}

void AppSettings::saveWindowBounds(const WindowBounds &bounds) {
  if (!bounds.isFinite()) return;
  // The size is normalised but the position is kept as given, so the bounds read back later can
  // differ in width and height from those passed in.
  const QSizeF size = rules::windowSize(bounds.width(), bounds.height());
  const QPointF position(bounds.left, bounds.top);
  if (size == m_windowSize && m_windowPosition == position) return;
  // Has to be worked out before m_windowSize is overwritten below.
  const bool sizeChanged = size != m_windowSize;
  m_windowSize = size;
  m_windowPosition = position;
  // The last key goes out at once and takes the other three with it in one write.
  write(QStringLiteral("windowWidth.v1"), size.width(), Write::later);
  write(QStringLiteral("windowHeight.v1"), size.height(), Write::later);
  write(QStringLiteral("windowX.v1"), position.x(), Write::later);
  write(QStringLiteral("windowY.v1"), position.y(), Write::now);
  if (sizeChanged) notifyChanged();
}

void AppSettings::selectNote(const std::optional<QString> &noteId) {
  const std::optional<QString> id = trimmedId(noteId);
  const bool selectionChanged = id != m_selectedNote;
  // Tracked apart from the selection, because one can change without the other. If a heads the
  // list and the selection was cleared, selecting a again writes only the selection.
  const bool recentChanged = id && (m_recentlyOpened.isEmpty() || m_recentlyOpened.first() != *id);
  if (!selectionChanged && !recentChanged) return;
  if (selectionChanged) {
    m_selectedNote = id;
    // Written at once; with the recent list it goes out in that list's write.
    write(QStringLiteral("selectedNote.v1"), id.value_or(QString()), recentChanged ? Write::later : Write::now);
  }
  if (recentChanged) {
    // Removing the id before prepending it moves the note instead of listing it twice.
    m_recentlyOpened.removeAll(*id);
    m_recentlyOpened.prepend(*id);
    write(QStringLiteral("recentlyOpenedNotes.v1"), toJson(m_recentlyOpened));
  }
  notifyChanged();
}

// Keeps the order of the remaining recent notes and notifies at most once, after both parts are up
// to date.
void AppSettings::forgetMissingNotes(const QSet<QString> &existing) {
  bool changed = false;
  QStringList kept;
  for (const QString &id : std::as_const(m_recentlyOpened)) {
    if (existing.contains(id)) kept.append(id);
  }
  if (kept != m_recentlyOpened) {
    m_recentlyOpened = kept;
    write(QStringLiteral("recentlyOpenedNotes.v1"), toJson(m_recentlyOpened));
    changed = true;
  }
  if (m_selectedNote && !existing.contains(*m_selectedNote)) {
    m_selectedNote.reset();
    // An empty string stands for no selection; trimmedId() turns it back into nullopt on load.
    write(QStringLiteral("selectedNote.v1"), QString());
    changed = true;
  }
  if (changed) notifyChanged();
}

std::optional<QString> AppSettings::noteToOpen(const QSet<QString> &existing) {
  // Capturing by reference is enough, since the predicate is used only during this call.
  return noteToOpen([&existing](const QString &id) { return existing.contains(id); });
}

std::optional<QString> AppSettings::noteToOpen(const std::function<bool(const QString &)> &exists) {
  if (m_defaultNote) {
    if (exists(*m_defaultNote)) return m_defaultNote;
    // The missing default is removed from the store too, and listeners are told before this method
    // returns. A selected note that is missing is only passed over here, not cleared.
    setDefaultNote(std::nullopt);
  }
  if (m_selectedNote && exists(*m_selectedNote)) return m_selectedNote;
  return std::nullopt;
}

void AppSettings::setCaret(const QString &noteId, qint64 offset) {
  auto found = std::find_if(m_carets.begin(), m_carets.end(), [&](const auto &e) { return e.first == noteId; });
  // An unchanged offset also keeps the time of the earlier move.
  if (found != m_carets.end() && found->second.offset == offset) return;
  // A negative offset is raised to 0, because the loader would reject the entry otherwise.
  const CaretPosition caret{m_clock->now(), std::max<qint64>(offset, 0)};
  if (found != m_carets.end()) {
    found->second = caret;
  } else {
    m_carets.emplace_back(noteId, caret);
  }
  // Carets are stored without a notification.
  writeCarets();
}

void AppSettings::setOpenFolders(const QString &folderId, bool open) {
  // Returns when the folder is already in the wanted state, which also keeps an id from being
  // added twice.
  if (m_openFolders.contains(folderId) == open) return;
  if (open) {
    m_openFolders.append(folderId);
  } else {
    m_openFolders.removeAll(folderId);
  }
  write(QStringLiteral("openFolders.v1"), toJson(m_openFolders));
  notifyChanged();
}

std::optional<double> AppSettings::keyboardRoomFor(double number) const {
  // Checked before keyboardKey(), which needs a finite number to round.
  if (!std::isfinite(number)) return std::nullopt;
  const QString key = keyboardKey(number);
  for (const auto &[k, height] : m_keyboardRoom) {
    if (k == key) return height;
  }
  return std::nullopt;
}

void AppSettings::setKeyboardRoom(double number, double height) {
  // JSON cannot hold a non-finite number: such a call changes nothing.
  if (!std::isfinite(number) || std::isnan(height) || std::isinf(height)) return;
  const QString key = keyboardKey(number);
  auto found =
      std::find_if(m_keyboardRoom.begin(), m_keyboardRoom.end(), [&](const auto &e) { return e.first == key; });
  // A positive height adds or replaces the entry, and any other removes it. Setting the same
  // height again or removing an unknown entry returns before the write.
  if (height > 0) {
    if (found != m_keyboardRoom.end() && found->second == height) return;
    if (found != m_keyboardRoom.end()) {
      found->second = height;
    } else {
      m_keyboardRoom.emplace_back(key, height);
    }
  } else {
    if (found == m_keyboardRoom.end()) return;
    m_keyboardRoom.erase(found);
  }
  writeKeyboardRoom();
}

}  // namespace tuvo
