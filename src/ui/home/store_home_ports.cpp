/*
 * Adapts the note store, its companion stores and the settings to the interfaces the home screen
 * uses. List reads go through a cache of HomeNote entries: entries() compares change counters,
 * then reuses, patches or rebuilds the cache, and the list, its stamp and the id sets are served
 * from the result. Writes go straight to the stores, and the cache learns of them from the
 * counters at the next read. Companion stores and callbacks may be absent, in which case the
 * methods that need them fall back to a plain answer.
 */
#include "ui/home/store_home_ports.h"

#include "attachments/attachment.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "ui/days/day_texts.h"

#include <QSignalBlocker>

#include <algorithm>

namespace tuvo {

namespace {

// A synced store can hold any number of folders; a menu lists a bounded number.
constexpr qsizetype kMaxListedFolders = 2000;

// Puts trashed notes back where they stood. A note deleted for good since stays deleted; a
// note that left the trash some other way keeps its current state but takes its old place.
void undoTrash(NoteStore &store, const QList<TrashUndo> &record) {
  if (record.isEmpty()) return;
  QSet<QString> ids;
  for (const TrashUndo &r : record) ids.insert(r.note->id);
  // Starts from the notes outside the record in their present order; the recorded ones are then
  // inserted at their old places.
  QList<Note> target;
  for (const Note &n : store.notes()) {
    if (!ids.contains(n->id)) target.append(n);
  }
  // Ascending order makes each index fit when it is used. With A and D left and B and C recorded
  // at 1 and 2, inserting B, then C gives A, B, C, D; inserting C first would give A, B, D, C.
  QList<TrashUndo> sorted = record;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TrashUndo &a, const TrashUndo &b) { return a.index < b.index; });
  bool changed = false;
  for (const TrashUndo &r : sorted) {
    const std::optional<Note> current = store.findNote(r.note->id);
    if (!current) continue;
    Note placed = *current;
    if ((*current)->trashedAt) {
      Instant updated = r.note->updatedAt;
      // The return must read as newer than what sync last took, or it is never sent: a note
      // in sync, or one whose trashing sync already pushed, moves just past that time.
      if (const std::optional<Instant> synced = (*current)->syncedAt;
          synced && synced->toMillis() >= updated.toMillis()) {
        // A note last changed at 900 and synced at 1000 comes back stamped 1001.
        updated = Instant::fromMillis(synced->toMillis() + 1);
      }
      placed = current->copyWith(
          {.updatedAt = updated, .archivedAt = r.note->archivedAt, .trashedAt = std::optional<Instant>()});
      changed = true;
    }
    target.insert(std::min(std::max<qsizetype>(r.index, 0), target.size()), placed);
  }
  // If no recorded note was still in the trash, the order is left alone too.
  if (!changed) return;
  // The store has no bulk reorder. Moving notes to the front one at a time, last first,
  // keeps every note in the list at each step (a pin is dropped for a note that is missing
  // even for a moment); the common tail stays put. Listeners hear of the last step only.
  const QList<Note> &now = store.notes();
  // The steps below replace and reorder but neither add nor remove, so they can reach the target
  // only if both lists have the same length.
  if (now.size() != target.size()) return;
  // The tail is matched by object and not by id, so a note replaced by its restored copy falls in
  // the part that gets written, even if its place is already right.
  qsizetype tail = 0;
  while (tail < now.size() && now[now.size() - 1 - tail].isSameObject(target[target.size() - 1 - tail])) ++tail;
  const qsizetype moved = target.size() - tail;
  // With target X, Y, Z and Z in the common tail, Y goes to the front first and X then goes before
  // it.
  for (qsizetype i = moved - 1; i >= 0; --i) {
    const QString &id = target[i]->id;
    qsizetype at = -1;
    // The position is looked up afresh for each note because the previous move shifted the others.
    for (qsizetype k = 0; k < store.notes().size(); ++k) {
      if (store.notes()[k]->id == id) {
        at = k;
        break;
      }
    }
    if (at < 0) continue;
    if (i == 0) {
      store.replaceAt(at, target[i], true);
    } else {
      const QSignalBlocker quiet(&store);
      store.replaceAt(at, target[i], true);
    }
  }
}

}  // namespace

NoteStoreHomeLibrary::NoteStoreHomeLibrary(NoteStore &store) : m_store(store) {}

NoteStoreHomeLibrary::NoteStoreHomeLibrary(NoteStore &store, Extras extras)
    : m_store(store), m_extras(std::move(extras)) {
  // The lambda captures the pointer to the shared counter and not `this`. Tags, days and settings
  // feed one counter, as a change in any of them can alter many entries at once. Folders are not
  // followed, because homeNote() puts no folder data into an entry.
  const auto follow = [this](const Observable *source) {
    if (!source) return;
    m_connections.append(
        QObject::connect(source, &Observable::changed, [change = m_othersChange] { ++*change; }));
  };
  follow(m_extras.tags);
  follow(m_extras.days);
  follow(m_extras.settings);
}

NoteStoreHomeLibrary::~NoteStoreHomeLibrary() {
  // The connections were made without a receiver object, so Qt would not drop them when this
  // library is destroyed.
  for (const QMetaObject::Connection &c : std::as_const(m_connections)) QObject::disconnect(c);
}

// Builds one entry from the note and the extras. The caller passes in the tasks note's id so that
// a full rebuild asks for it once and not for every note.
HomeNote NoteStoreHomeLibrary::homeNote(const Note &found, const QString &tasksNote) const {
  const NoteData &data = found.data();
  HomeNote out;
  out.id = data.id;
  out.title = found.displayTitle();
  out.archived = data.archivedAt.has_value();
  out.hidden = data.hiddenAt.has_value();
  out.trashed = data.trashedAt.has_value();
  out.blank = found.isBlank();
  out.attachments = !data.attachments.isEmpty();
  out.inSpace = data.spaceId.has_value();
  out.drawing = data.drawing.has_value();
  // Without a canEdit callback a note in a space counts as editable; a note outside any space is
  // never read-only here.
  out.readOnly = out.inSpace && m_extras.canEdit && !m_extras.canEdit(data.id);
  // One rule for a note's day everywhere: its placed day, else the day of its last change.
  const std::optional<QDate> placed = m_extras.days ? m_extras.days->dayFor(data.id) : std::nullopt;
  if (m_extras.settings) {
    out.changedDay = found.day(m_extras.settings->zone());
  } else {
    out.changedDay = data.updatedAt.toDateTime().date();
  }
  out.day = placed ? *placed : out.changedDay;
  if (m_extras.tags) {
    for (const Tag &tag : m_extras.tags->tagsOf(data.id)) out.tagIds.append(tag.id);
  }
  out.media = found.attachmentKinds();
  out.pinned = m_store.isPinned(data.id);
  out.shared = out.inSpace && m_extras.isShared && m_extras.isShared(data.id);
  out.tasksNote = !tasksNote.isEmpty() && tasksNote == data.id;
  out.dayPlaced = placed.has_value();
  out.createdAt = data.createdAt.toMillis();
  // A line break inside the trimmed body means there is text after the first line: "Plan\n" gives
  // false, "Plan\nmilk" gives true.
  if (out.drawing) {
    // A view: trimming a copy of a long body on every list refresh would cost its length.
    const qsizetype lineBreak = QStringView(data.body).trimmed().indexOf(QLatin1Char('\n'));
    out.drawingText = lineBreak >= 0;
  }
  return out;
}

// Builds a fresh entry without touching the cache, so looking up a single note never causes a
// rebuild of the whole list.
std::optional<HomeNote> NoteStoreHomeLibrary::note(const QString &id) const {
  // A note held back for its deletion is gone for every screen.
  if (id.isEmpty() || m_store.isErased(id)) return std::nullopt;
  const std::optional<Note> found = m_store.findNote(id);
  if (!found) return std::nullopt;
  return homeNote(*found, m_extras.tasksNoteId ? m_extras.tasksNoteId() : QString());
}

// Brings the cache up to date and returns a reference to it, which later calls may change in
// place. A moved extras counter or another tasks note rules out reuse and patching, since either
// can affect entries other than the replaced one.
const NoteStoreHomeLibrary::Entries &NoteStoreHomeLibrary::entries() const {
  const QString tasksNote = m_extras.tasksNoteId ? m_extras.tasksNoteId() : QString();
  Entries &e = m_entries;
  const quint64 storeChange = m_store.changeCount();
  if (e.valid && e.othersChange == *m_othersChange && e.tasksNote == tasksNote) {
    if (e.storeChange == storeChange) {
      refreshSpaceAnswers();
      return e;
    }
    // Only a gap of one can be patched, as lastReplacedId() names a single note. With the cache at
    // 7 and the store at 8 the patch covers everything; at 9 an earlier change would be missed.
    if (e.storeChange + 1 == storeChange && !m_store.lastReplacedId().isEmpty() &&
        patchReplaced(m_store.lastReplacedId())) {
      e.storeChange = storeChange;
      refreshSpaceAnswers();
      return e;
    }
  }
  // Starting from empty Entries also drops the two id sets, which are built again on demand. The
  // space answers need no refresh on this path, because homeNote() has just asked for them.
  e = Entries{};
  e.notes.reserve(m_store.notes().size());
  for (const Note &n : m_store.notes()) {
    if (m_store.isErased(n->id)) continue;
    e.notes.append(homeNote(n, tasksNote));
    if (e.notes.last().inSpace) ++e.inSpace;
  }
  e.valid = true;
  // A rebuild takes a new stamp even if the entries come out equal, so an unchanged stamp is the
  // only thing a caller may draw conclusions from.
  e.stamp = ++m_stamps;
  e.storeChange = storeChange;
  e.othersChange = *m_othersChange;
  e.tasksNote = tasksNote;
  return e;
}

// The replaced note kept its id and stays where it was or went to the front of the notes.
bool NoteStoreHomeLibrary::patchReplaced(const QString &id) const {
  Entries &e = m_entries;
  qsizetype at = -1;
  for (qsizetype i = 0; i < e.notes.size(); ++i) {
    if (e.notes[i].id == id) {
      at = i;
      break;
    }
  }
  // Erased notes are left out of the entries, so one that is already absent needs no patch, while
  // one still listed calls for a rebuild.
  if (m_store.isErased(id)) return at < 0;
  const QList<Note> &notes = m_store.notes();
  if (at < 0 || notes.isEmpty()) return false;
  const bool front = notes.first()->id == id;
  const std::optional<Note> note = front ? std::optional<Note>(notes.first()) : m_store.findNote(id);
  if (!note) return false;
  HomeNote entry = homeNote(*note, e.tasksNote);
  // Title and blankness are levelled before the comparison, so an edit that changes only those
  // keeps the stamp, though the new title is still stored below. Any other difference, or a move
  // to the front, takes a new stamp.
  HomeNote apartFromText = e.notes[at];
  apartFromText.title = entry.title;
  apartFromText.blank = entry.blank;
  if (apartFromText != entry || (front && at > 0)) e.stamp = ++m_stamps;
  // The difference is -1, 0 or 1, which keeps the count right when a note enters or leaves a
  // space. refreshSpaceAnswers() relies on that count to skip its loop.
  e.inSpace += int(entry.inSpace) - int(e.notes[at].inSpace);
  // The live set is adjusted only if it has been built already. The set of all ids needs no
  // change, since a replacement keeps the note's id.
  if (e.live && entry.isLive()) {
    e.live->insert(id);
  } else if (e.live) {
    e.live->remove(id);
  }
  // The entry moves as the note did, so the cached order stays that of the store.
  if (front && at > 0) {
    e.notes.removeAt(at);
    e.notes.prepend(std::move(entry));
  } else {
    e.notes[at] = std::move(entry);
  }
  return true;
}

// Sharing answers edit rights and ownership without telling of changes: asked afresh.
void NoteStoreHomeLibrary::refreshSpaceAnswers() const {
  if (m_entries.inSpace == 0) return;
  for (qsizetype i = 0; i < m_entries.notes.size(); ++i) {
    // Read through as_const because QList shares its data with the copies allNotes() hands out:
    // mutable access would detach and copy the list even when no answer changed.
    const HomeNote &n = std::as_const(m_entries.notes)[i];
    if (!n.inSpace) continue;
    const bool readOnly = m_extras.canEdit && !m_extras.canEdit(n.id);
    const bool shared = m_extras.isShared && m_extras.isShared(n.id);
    if (n.readOnly == readOnly && n.shared == shared) continue;
    HomeNote &changed = m_entries.notes[i];
    changed.readOnly = readOnly;
    changed.shared = shared;
    // Callers that compare stamps learn of changed rights this way, even though no store counter
    // moved.
    m_entries.stamp = ++m_stamps;
  }
}

QList<HomeNote> NoteStoreHomeLibrary::allNotes() const { return entries().notes; }

std::optional<quint64> NoteStoreHomeLibrary::notesStamp() const { return entries().stamp; }

QSet<QString> NoteStoreHomeLibrary::allIds() const {
  const Entries &e = entries();
  // Built at the first request after a rebuild and kept with the entries until the next one.
  if (!e.ids) {
    e.ids.emplace();
    e.ids->reserve(e.notes.size());
    for (const HomeNote &n : e.notes) e.ids->insert(n.id);
  }
  return *e.ids;
}

QSet<QString> NoteStoreHomeLibrary::liveIdSet() const {
  const Entries &e = entries();
  if (!e.live) {
    e.live.emplace();
    e.live->reserve(m_store.live().size());
    for (const HomeNote &n : e.notes) {
      if (n.isLive()) e.live->insert(n.id);
    }
  }
  return *e.live;
}

bool NoteStoreHomeLibrary::isLiveId(const QString &id) const {
  const std::optional<HomeNote> found = note(id);
  return found && found->isLive();
}

QString NoteStoreHomeLibrary::firstLiveId() const { return m_store.live().isEmpty() ? QString() : m_store.live().first()->id; }

QStringList NoteStoreHomeLibrary::searchArchive(const QString &query) const {
  QStringList out;
  for (const Note &n : m_store.searchArchive(query)) out.append(n->id);
  return out;
}

QList<HomeTag> NoteStoreHomeLibrary::tags() const {
  QList<HomeTag> out;
  if (!m_extras.tags) return out;
  for (const Tag &tag : m_extras.tags->tags()) out.append({tag.id, tag.name.v, tag.colour.v});
  return out;
}

bool NoteStoreHomeLibrary::folderExists(const QString &folderId) const {
  // The folder counts as existing only if the tree gives back the same id as the shown folder.
  return m_extras.folders && !folderId.isEmpty() && m_extras.folders->tree().shownFolderOf(folderId) == folderId;
}

std::optional<FolderRefusal> NoteStoreHomeLibrary::fileNotes(const QStringList &noteIds,
                                                             const std::optional<QString> &folderId) {
  // Without a folder store, filing into a folder is refused as gone, while a request that names no
  // folder succeeds and does nothing.
  if (!m_extras.folders) return folderId ? std::optional<FolderRefusal>(FolderRefusal::gone) : std::nullopt;
  return m_extras.folders->fileNotes(noteIds, folderId);
}

std::optional<FolderRefusal> NoteStoreHomeLibrary::checkFiling(const QStringList &noteIds,
                                                               const std::optional<QString> &folderId) const {
  if (!m_extras.folders) return folderId ? std::optional<FolderRefusal>(FolderRefusal::gone) : std::nullopt;
  return m_extras.folders->checkFiling(QSet<QString>(noteIds.cbegin(), noteIds.cend()), folderId);
}

std::optional<QString> NoteStoreHomeLibrary::folderOfNote(const QString &noteId) const {
  if (!m_extras.folders) return std::nullopt;
  return m_extras.folders->tree().shownFolderOfNote(noteId);
}

std::function<void()> NoteStoreHomeLibrary::fileNotesWithUndo(const QStringList &noteIds,
                                                              const std::optional<QString> &folderId, ShowFiling show,
                                                              bool added) {
  if (!m_extras.folders) return HomeLibrary::fileNotesWithUndo(noteIds, folderId, std::move(show), added);
  // The qualifier is needed: inside this class the bare name would find the member function and
  // not the free one.
  return tuvo::fileNotesWithUndo(
      *m_extras.folders, noteIds, folderId,
      [show = std::move(show)](const FilingToast &toast) { show(toast.text, toast.error); }, added);
}

std::optional<HomeDrawingNote> NoteStoreHomeLibrary::drawingNote(const QString &noteId) const {
  const std::optional<Note> found = m_store.findNote(noteId);
  if (!found || !(*found)->drawing) return std::nullopt;
  const Note &note = *found;
  HomeDrawingNote out;
  out.drawing = *note->drawing;
  out.body = note->body;
  // Without settings the edited label and the writing font keep their default values.
  if (m_extras.settings) {
    const Clock &clock = m_extras.clock ? *m_extras.clock : SystemClock::instance();
    out.editedLabel = editedLabel(m_extras.settings->inTimeZone(note->updatedAt),
                                  m_extras.settings->inTimeZone(clock.now()));
    out.writingFont = m_extras.settings->writingFont();
  }
  return out;
}

void NoteStoreHomeLibrary::updateDrawing(const QString &noteId, const Drawing &drawing,
                                         const std::optional<QString> &body) {
  m_store.updateDrawing(noteId, drawing, body);
}

void NoteStoreHomeLibrary::untrashNotes(const QStringList &ids) {
  m_store.restoreFromTrash(QSet<QString>(ids.cbegin(), ids.cend()));
}

int NoteStoreHomeLibrary::setPinned(const QStringList &ids, bool pinned) {
  return m_store.setPinned(QSet<QString>(ids.cbegin(), ids.cend()), pinned);
}

void NoteStoreHomeLibrary::archiveNotes(const QStringList &ids) {
  m_store.archiveNotes(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NoteStoreHomeLibrary::unarchiveNotes(const QStringList &ids) {
  m_store.unarchiveNotes(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NoteStoreHomeLibrary::hideNotes(const QStringList &ids) {
  m_store.hideNotes(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NoteStoreHomeLibrary::unhideNotes(const QStringList &ids) {
  m_store.unhideNotes(QSet<QString>(ids.cbegin(), ids.cend()));
}

std::function<void()> NoteStoreHomeLibrary::trashNotes(const QStringList &ids) {
  QList<TrashUndo> record = m_store.trashNotes(QSet<QString>(ids.cbegin(), ids.cend()));
  // The undo holds a pointer to the store and not to this library, so it may outlive the library
  // but must not be run after the store is gone.
  NoteStore *store = &m_store;
  return [store, record = std::move(record)] { undoTrash(*store, record); };
}

void NoteStoreHomeLibrary::holdBack(const QStringList &ids) {
  if (!ids.isEmpty()) m_store.holdForErase(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NoteStoreHomeLibrary::releaseHeld(const QStringList &ids) {
  if (!ids.isEmpty()) m_store.releaseErased(QSet<QString>(ids.cbegin(), ids.cend()));
}

void NoteStoreHomeLibrary::sweepUnusedFiles() {
  if (m_extras.sweepUnusedFiles) m_extras.sweepUnusedFiles();
}

QString NoteStoreHomeLibrary::noteOwnerName(const QString &noteId) const {
  const QString name = m_extras.ownerName ? m_extras.ownerName(noteId) : QString();
  return name.isEmpty() ? QStringLiteral("Someone") : name;
}

QString NoteStoreHomeLibrary::spaceName(const QString &spaceId) const {
  return m_extras.spaceName ? m_extras.spaceName(spaceId) : QString();
}

bool NoteStoreHomeLibrary::inFolderTree(const QString &noteId, const QString &folderId) const {
  if (!m_extras.folders || folderId.isEmpty()) return false;
  const FolderTree &tree = m_extras.folders->tree();
  const std::optional<QString> shown = tree.shownFolderOfNote(noteId);
  return shown && tree.isInside(*shown, folderId);
}

QList<HomeFolder> NoteStoreHomeLibrary::allFolders() const {
  QList<HomeFolder> out;
  if (!m_extras.folders) return out;
  const FolderTree &tree = m_extras.folders->tree();
  // Depth first with an explicit stack: parents before their children, siblings in order.
  QList<FolderNode> stack = tree.topLevel();
  // Siblings are pushed in reverse because takeLast() takes from the end: A and B go in as B, A,
  // and A comes out first, followed by its children before B.
  std::reverse(stack.begin(), stack.end());
  while (!stack.isEmpty() && out.size() < kMaxListedFolders) {
    const FolderNode node = stack.takeLast();
    out.append({node.id, node.name, node.depth, node.depth < FolderStore::kMaxDepth});
    QList<FolderNode> children = tree.childrenOf(node.id);
    for (auto it = children.crbegin(); it != children.crend(); ++it) stack.append(*it);
  }
  return out;
}

QStringList NoteStoreHomeLibrary::liveIds() const {
  QStringList ids;
  for (const Note &n : m_store.live()) ids.append(n->id);
  return ids;
}

bool NoteStoreHomeLibrary::onlyWelcomeNote() const { return m_extras.onlyWelcomeNote && m_extras.onlyWelcomeNote(); }

QString NoteStoreHomeLibrary::noteOfRecording(const QString &recordingId) const {
  if (recordingId.isEmpty()) return {};
  for (const Note &n : m_store.notes()) {
    for (const Attachment &a : n->attachments) {
      if (a.kind() != AttachmentKind::voice) continue;
      // The id may match any of the attachment's three identifiers; the first matching note in
      // store order wins.
      if (a.hash() == recordingId || a.voiceId() == recordingId || a.attachmentId() == recordingId) return n->id;
    }
  }
  return {};
}

QString NoteStoreHomeLibrary::folderName(const QString &folderId) const {
  return m_extras.folderName ? m_extras.folderName(folderId) : QString();
}

QString NoteStoreHomeLibrary::createNote(const QString &text, bool hidden, bool drawing, bool writingDay) {
  return m_store.createNote(text, drawing, hidden, writingDay)->id;
}

void NoteStoreHomeLibrary::restorePlaceholder(const QString &noteId) { m_store.restorePlaceholderBody(noteId); }

void NoteStoreHomeLibrary::clearPlaceholder(const QString &noteId) {
  m_store.clearPlaceholderBody(noteId);
}

// Splits the ids into two groups: notes in a space that isShared confirms are deleted and then
// dismissed, while the rest, including ids the store does not find, are deleted plainly.
void NoteStoreHomeLibrary::deleteForGood(const QStringList &ids) {
  QSet<QString> own;
  // Holds the notes themselves and not just their ids, because the space id is still needed once
  // the store has deleted them.
  QList<Note> shared;
  for (const QString &id : ids) {
    const std::optional<Note> found = m_store.findNote(id);
    if (found && (*found)->spaceId && m_extras.isShared && m_extras.isShared(id)) {
      shared.append(*found);
    } else {
      own.insert(id);
    }
  }
  if (!own.isEmpty()) m_store.deleteNotes(own);
  if (shared.isEmpty()) return;
  // A note of someone else's space leaves only this person's notes: a tombstone would reach
  // its owner and delete it for everyone, so the deletion becomes a dismissal before anyone
  // hears of it.
  QSet<QString> sharedIds;
  for (const Note &n : shared) sharedIds.insert(n->id);
  {
    // The blocker ends with this scope, so the store's signals are no longer held back when the
    // dismissals are applied.
    const QSignalBlocker quiet(&m_store);
    m_store.deleteNotes(sharedIds);
  }
  for (const Note &n : shared) {
    std::optional<NoteTombstone> stone;
    // Both id and space must match, and without a break the last match is the one used. `stone` is
    // a copy, so it does not depend on the list afterwards.
    for (const NoteTombstone &t : m_store.tombstones()) {
      if (t.id == n->id && t.spaceId == n->spaceId) stone = t;
    }
    // A note for which the deletion left no matching tombstone has nothing to turn into a
    // dismissal.
    if (!stone) continue;
    // Dereferencing the space id is valid because only notes that have one were put into `shared`.
    const std::optional<Instant> joined = m_extras.joinedAt ? m_extras.joinedAt(*n->spaceId) : std::nullopt;
    m_store.applyDismissals(*stone, joined);
  }
}

QString AppSettingsHomeSettings::defaultNote() const { return m_settings.defaultNote().value_or(QString()); }

QString AppSettingsHomeSettings::selectedNote() const { return m_settings.selectedNote().value_or(QString()); }

bool AppSettingsHomeSettings::readyToTypeOnOpen() const { return m_settings.readyToTypeOnOpen(); }

// Gives the day of the caret's stored time, as the settings reckon days, or nothing if the note
// has no stored caret.
std::optional<QDate> AppSettingsHomeSettings::caretDay(const QString &noteId) const {
  for (const auto &[id, caret] : m_settings.caretPositions())
    if (id == noteId) return m_settings.dayOf(caret.at);
  return std::nullopt;
}

void AppSettingsHomeSettings::clearDefaultNote() { m_settings.setDefaultNote(std::nullopt); }

void AppSettingsHomeSettings::selectNote(const QString &noteId) {
  // An empty id means no selection in this interface, while the settings use nullopt;
  // selectedNote() maps it back.
  m_settings.selectNote(noteId.isEmpty() ? std::nullopt : std::optional<QString>(noteId));
}

}  // namespace tuvo

namespace tuvo {

void AppSettingsHomeSettings::forgetMissingNotes(const QSet<QString> &existing) { m_settings.forgetMissingNotes(existing); }

void AppSettingsHomeSettings::setPhoneNoteOpen(bool open) { m_settings.setPhoneNoteOpen(open); }

bool AppSettingsHomeSettings::notesListShown() const { return m_settings.sidebarShown(); }

void AppSettingsHomeSettings::setNotesListShown(bool shown) {
  // The setting is flipped by a toggle, so without the comparison a call with the current value
  // would reverse it.
  if (m_settings.sidebarShown() != shown) m_settings.toggleSidebar();
}

bool AppSettingsHomeSettings::foldersShown() const { return m_settings.foldersShown(); }

void AppSettingsHomeSettings::setFoldersShown(bool shown) { m_settings.setFoldersShown(shown); }

bool StoreHomeDays::setDay(const QString &noteId, QDate day) { return m_days.setDay(noteId, day); }

bool StoreHomeDays::clearDay(const QString &noteId) { return m_days.clearDay(noteId); }

// Collects the notes placed strictly later than `day`; one placed on `day` itself is left out. The
// result always holds a list, and an empty one means that nothing is placed later.
std::optional<QStringList> StoreHomeDays::placedAfter(QDate day) const {
  QStringList out;
  for (const auto &entry : m_days.collection().entries()) {
    // Entries for which the store gives no day are skipped.
    const std::optional<QDate> placed = m_days.dayFor(entry.key);
    if (placed && *placed > day) out.append(entry.key);
  }
  return out;
}

HomeDayTabs StoreHomeDays::orderedTabs(QDate day, const QStringList &noteIds) const {
  OrderedDayTabs tabs = m_tabs.orderedTabs(day, noteIds);
  // `tabs` is a local value, so its ids can be moved out instead of copied.
  return {std::move(tabs.ids), tabs.pinned};
}

bool StoreHomeDays::pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) {
  return m_tabs.pinTab(day, dayNoteIds, noteId);
}

bool StoreHomeDays::unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) {
  return m_tabs.unpinTab(day, dayNoteIds, noteId);
}

bool AppSettingsHomeSettings::cameraVideo() const {
  return m_settings.cameraVideo();
}

void AppSettingsHomeSettings::setCameraVideo(bool video) {
  // The setting writes only a changed value and tells its listeners.
  m_settings.setCameraVideo(video);
}

}  // namespace tuvo
