#include "ai/recaps/recap_material.h"

#include "ai/recaps/recap_text.h"
#include "core/sha256.h"
#include "core/text/text.h"

#include <QSet>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kMinuteMs = 60000;
constexpr QChar kAnchor = QChar(0xFFFC);

QSet<QString> liveIds(const RecapInputs &in) {
  QSet<QString> out;
  for (const Note &note : in.notes)
    if (note.isLive()) out.insert(note->id);
  return out;
}

QStringView trimmedView(QStringView line) {
  while (!line.isEmpty() && text::isWhiteSpace(line.front().unicode())) line = line.sliced(1);
  while (!line.isEmpty() && text::isWhiteSpace(line.back().unicode())) line.chop(1);
  return line;
}

// The body without attachment anchors and blank lines, in one pass: every note of a year
// goes through here.
QString plainText(const QString &body) {
  // Most bodies lose nothing but a last line break: keep their text then.
  bool asItIs = !body.contains(kAnchor);
  for (qsizetype start = 0; asItIs && start < body.size();) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    asItIs = end > start && !text::isWhiteSpace(body[start].unicode()) && !text::isWhiteSpace(body[end - 1].unicode());
    start = end + 1;
  }
  if (asItIs) return body.endsWith(u'\n') ? body.first(body.size() - 1) : body;

  QString out;
  out.reserve(body.size());
  QString scratch;
  for (qsizetype start = 0; start <= body.size();) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    QStringView line = QStringView(body).sliced(start, end - start);
    if (line.contains(kAnchor)) {
      scratch = line.toString();
      scratch.remove(kAnchor);
      line = scratch;
    }
    line = trimmedView(line);
    if (!line.isEmpty()) {
      if (!out.isEmpty()) out += u'\n';
      out += line;
    }
    start = end + 1;
  }
  return out;
}

QString millis(Instant at) { return QString::number(at.toMillis()); }

}  // namespace

QString debugText(const RecapCounts &c) {
  return u"RecapCounts(%1 notes, %2 done, %3 voice, %4 min)"_s.arg(c.notes).arg(c.done).arg(c.voice).arg(c.minutes);
}

QList<PlacedNote> placeRecapNotes(const RecapPeriod &period, const RecapInputs &in) {
  QList<PlacedNote> out;
  for (const Note &note : in.notes) {
    if (!note.isLive()) continue;
    const std::optional<QDate> placed = in.noteDay ? in.noteDay(note->id) : std::nullopt;
    const QDate day = placed ? *placed : in.dayOf(note->updatedAt);
    if (const std::optional<qint64> index = period.dayIndex(day)) out.append({note, *index});
  }
  return out;
}

RecapCounts gatherRecapCounts(const RecapPeriod &period, const QList<PlacedNote> &placed, const RecapInputs &in) {
  RecapCounts counts;
  counts.notes = placed.size();
  qint64 recorded = 0;
  for (const PlacedNote &p : placed)
    for (const Attachment &attachment : p.note->attachments)
      if (const VoiceAttachment *voice = attachment.voice()) {
        ++counts.voice;
        recorded += std::max<qint64>(0, voice->durationMs);
      }
  counts.minutes = (recorded + kMinuteMs - 1) / kMinuteMs;
  const QSet<QString> live = liveIds(in);
  for (const RecapTask &task : in.doneTasks)
    if (task.doneAtMs && live.contains(task.noteId) && period.contains(in.dayOf(Instant::fromMillis(*task.doneAtMs))))
      ++counts.done;
  return counts;
}

RecapMaterial RecapMaterial::gather(const RecapPeriod &period, const RecapInputs &in) {
  RecapMaterial m;
  m.period = period;
  const QList<PlacedNote> placed = placeRecapNotes(period, in);
  QHash<QString, QDate> placedDays;
  placedDays.reserve(placed.size());
  m.noteUpdates.reserve(placed.size());
  m.items.reserve(placed.size() + in.doneTasks.size() + in.openTasks.size());
  for (const PlacedNote &p : placed) {
    const Note &note = p.note;
    const QDate day = period.first.addDays(p.dayIndex);
    placedDays.insert(note->id, day);
    m.noteUpdates.insert(note->id, note->updatedAt);
    const QString updated = millis(note->updatedAt);
    if (const QString body = plainText(note->body); !body.isEmpty())
      m.items.append({RecapItemKind::note, ContextNote{note->id, note.displayTitle(), body, note->updatedAt},
                      note->updatedAt, day, u"n:"_s + note->id + u':' + updated, std::nullopt, QString()});
    for (const Attachment &attachment : note->attachments) {
      const VoiceAttachment *voice = attachment.voice();
      if (!voice || (!voice->transcript && !voice->summary)) continue;
      const VoiceNoteText text = voiceNoteText(note, attachment, kRecapVoiceBudget);
      if (text.documents.isEmpty()) continue;
      m.items.append({RecapItemKind::voice, text.documents.first(), note->updatedAt, day,
                      u"v:"_s + note->id + u':' + attachment.hash() + u':' + updated, attachment, QString()});
    }
    if (in.tagsOf)
      for (const Tag &tag : in.tagsOf(note->id)) m.tagColours.insert(recapTagKey(tag.name.v), tag.colour.v);
  }

  QHash<QString, Instant> liveUpdates;
  liveUpdates.reserve(in.notes.size());
  for (const Note &note : in.notes)
    if (note.isLive()) liveUpdates.insert(note->id, note->updatedAt);
  for (const RecapTask &task : in.doneTasks) {
    if (!task.doneAtMs || !liveUpdates.contains(task.noteId)) continue;
    const Instant done = Instant::fromMillis(*task.doneAtMs);
    const QDate day = in.dayOf(done);
    if (!period.contains(day)) continue;
    m.items.append({RecapItemKind::taskDone, ContextNote{task.noteId, QString(), task.text, liveUpdates.value(task.noteId)},
                    done, day, u"d:"_s + task.id + u':' + QString::number(*task.doneAtMs), std::nullopt, task.id});
  }
  for (const RecapTask &task : in.openTasks) {
    const auto day = placedDays.constFind(task.noteId);
    if (day == placedDays.constEnd()) continue;
    const Instant updated = m.noteUpdates.value(task.noteId);
    m.items.append({RecapItemKind::taskOpen, ContextNote{task.noteId, QString(), task.text, updated}, updated, *day,
                    u"o:"_s + task.id + u':' + (task.doneAtMs ? QString::number(*task.doneAtMs) : QString()),
                    std::nullopt, task.id});
  }
  // Sorted through their keys, so each item moves once.
  struct Place {
    qint64 day;
    int kind;
    qint64 micros;
    qsizetype index;
  };
  std::vector<Place> order;
  order.reserve(size_t(m.items.size()));
  for (qsizetype i = 0; i < m.items.size(); ++i)
    order.push_back({epochDay(m.items[i].day), int(m.items[i].kind), m.items[i].note.updatedAt.micros(), i});
  std::stable_sort(order.begin(), order.end(), [](const Place &a, const Place &b) {
    return std::tie(a.day, a.kind, a.micros) < std::tie(b.day, b.kind, b.micros);
  });
  QList<RecapItem> sorted;
  sorted.reserve(m.items.size());
  for (const Place &place : order) sorted.append(std::move(m.items[place.index]));
  m.items = std::move(sorted);

  for (const Note &note : in.notes)
    if (note->hiddenAt) m.gone.append({*note->hiddenAt, note->id});
  for (const Note &note : in.notes)
    if (note->trashedAt) m.gone.append({*note->trashedAt, note->id});
  for (const NoteTombstone &tombstone : in.tombstones) m.gone.append({tombstone.deletedAt, tombstone.id});
  return m;
}

QList<RecapItem> RecapMaterial::itemsBetween(QDate first, QDate last) const {
  QList<RecapItem> out;
  const qint64 from = epochDay(first), to = epochDay(last);
  for (const RecapItem &item : items)
    if (const qint64 at = epochDay(item.day); at >= from && at <= to) out.append(item);
  return out;
}

QString materialFingerprint(const QList<RecapItem> &items) {
  QStringList keys;
  keys.reserve(items.size());
  for (const RecapItem &item : items) keys.append(item.key);
  std::sort(keys.begin(), keys.end());
  return Sha256::hex(keys.join(u',').toUtf8()).left(16);
}

}  // namespace tuvo
