#pragma once

#include "core/observable.h"
#include "core/time/clock.h"
#include "model/edit_range.h"
#include "model/note.h"
#include "model/sync/note_dismissal.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace tuvo {

class JsonFileStore;
class NoteSearchIndex;

// Where a trashed note stood before the trash action, for its undo.
struct TrashUndo {
  qsizetype index = 0;
  Note note;
};

// Every note of the person and the tombstones of deleted notes, kept under "notes.v2" of
// the settings file, with the derived lists the screens read, pins, writing days and the
// edit ranges sync reads. UI thread only; emits changed() after each saved change.
class NoteStore : public Observable {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxNameHereIds = 200;
  static constexpr std::chrono::days kTrashPeriod{30};

  explicit NoteStore(JsonFileStore &fileStore, const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);
  ~NoteStore() override;

  // Runs once; every call returns the same future.
  QFuture<void> load();
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  void save();
  void savePinned();
  void recordWritingDays(const QList<qint64> &days);
  [[nodiscard]] const std::set<qint64> &writingDays() const { return m_writingDays; }
  void clearAll();

  [[nodiscard]] const QList<Note> &notes() const { return m_notes; }
  [[nodiscard]] const QList<NoteTombstone> &tombstones() const { return m_tombstones; }
  [[nodiscard]] const QList<Note> &live() const { return m_live; }
  [[nodiscard]] const QList<Note> &archived() const { return m_archived; }
  [[nodiscard]] const QList<Note> &hidden() const { return m_hidden; }
  [[nodiscard]] const QList<Note> &trashed() const { return m_trashed; }
  [[nodiscard]] const QList<Note> &hiddenTrashed() const { return m_hiddenTrashed; }
  [[nodiscard]] const QStringList &pinnedIds() const { return m_pinnedIds; }
  [[nodiscard]] const QStringList &nameHereIds() const { return m_nameHereIds; }
  // Counts the changes listeners were told of. When the last one only replaced one note, in
  // place or moved to the front, lastReplacedId() names it (else it is empty), so that lists
  // derived from the notes can follow that note alone.
  [[nodiscard]] quint64 changeCount() const { return m_changeCount; }
  // Rises with every change to the notes, their lists or the tombstones, local or from sync,
  // before anyone is told of it: what was worked out at one revision holds while it stays.
  [[nodiscard]] quint64 revision() const { return m_revision; }
  [[nodiscard]] const QString &lastReplacedId() const { return m_lastReplacedId; }
  // The places each note's body changed at since they were last taken, for the notes whose
  // changes since are all described; a note absent here has none or is read whole.
  [[nodiscard]] QHash<QString, EditRanges> editRanges() const;
  // Whoever brings the note's document up to date takes the places of its changes since the
  // last take, which lead to `note`'s body; the next take counts from that body. None when any
  // change since was not described (the whole text is compared), or there was none. With
  // `mark`, also none unless they count from the take that set it, which then sets it anew: a
  // taker keeping its own text is not handed places that count from another's.
  std::optional<EditRanges> takeEditRanges(const Note &note, quint64 *mark = nullptr);
  // The same for the note as the store holds it now.
  std::optional<EditRanges> takeEditRanges(const QString &id);
  [[nodiscard]] const QSet<QString> &stagedIds() const { return m_stagedIds; }
  // The sync engine's hand-over: the note is saved without syncedAt from now on. Places it
  // did not take are no longer described.
  void addStagedId(const QString &id);
  // Their staged operations are on disk: syncedAt is saved again. Whether any was held.
  bool releaseStagedIds(const QSet<QString> &ids);

  // Editing.
  Note createNote(const QString &body = {}, bool withDrawing = false, bool hidden = false,
                  bool recordWritingDay = true);
  void updateContent(const QString &id, const QString &body, const QList<FormatSpan> &formats,
                     const std::optional<QList<Attachment>> &attachments, std::optional<EditRange> range,
                     bool recordWritingDay);
  void updateContentFromEditor(const QString &id, const QString &body, const QList<FormatSpan> &formats,
                               const std::optional<QList<Attachment>> &attachments = std::nullopt,
                               std::optional<EditRange> range = std::nullopt);
  void clearPlaceholderBody(const QString &id);
  void restorePlaceholderBody(const QString &id);
  bool updateAttachment(const QString &id, const QString &hash,
                        const std::function<Attachment(const Attachment &)> &transform, bool touch = false,
                        const std::optional<QByteArray> &key = std::nullopt);
  void replaceAt(qsizetype index, const Note &note, bool moveToFront = false);
  void updateDrawing(const QString &id, const Drawing &drawing, const std::optional<QString> &body = std::nullopt,
                     bool recordWritingDay = true);
  void touchNote(const QString &id);
  // The time a local change of `before` carries. Sync tells a note's versions apart by the
  // millisecond of their change, so a change in the very millisecond the previous version was
  // staged moves one millisecond on; otherwise it would read as already sent.
  [[nodiscard]] Instant changeTime(const Note &before) const;

  // Lists, states and look-ups.
  void reindex();
  void updateMany(const QSet<QString> &ids, const std::function<std::optional<Note>(const Note &)> &change);
  QList<TrashUndo> trashNotes(const QSet<QString> &ids);
  void restoreFromTrash(const QSet<QString> &ids);
  void archiveNotes(const QSet<QString> &ids);
  void unarchiveNotes(const QSet<QString> &ids);
  void hideNotes(const QSet<QString> &ids);
  void unhideNotes(const QSet<QString> &ids);
  int setPinned(const QSet<QString> &ids, bool pinned);
  // The new pin; none for a note that can't be pinned (missing, archived, Hidden or trashed).
  std::optional<bool> togglePinned(const QString &id);
  void archiveNote(const QString &id) { archiveNotes({id}); }
  void unarchiveNote(const QString &id) { unarchiveNotes({id}); }
  // The first line becomes `title`; spans wholly on the old line go, the rest move with the
  // text; no writing day. Whether the note changed.
  bool replaceTitleLine(const QString &id, const QString &title);
  [[nodiscard]] bool isPinned(const QString &id) const { return m_pinnedIds.contains(id); }
  void holdForErase(const QSet<QString> &ids);
  void releaseErased(const QSet<QString> &ids);
  [[nodiscard]] bool isErased(const QString &id) const { return m_erasedIds.contains(id); }
  [[nodiscard]] std::optional<Note> findNote(const std::optional<QString> &id) const;
  [[nodiscard]] std::optional<Note> findLiveNote(const QString &id) const;
  [[nodiscard]] std::optional<Note> mostRecentLiveNote() const;
  // The first voice attachment of the note with this hash.
  [[nodiscard]] std::optional<Attachment> voiceAttachment(const QString &noteId, const QString &hash) const;

  // Search.
  // The note as search reads it, made once per Note object (interface thread only).
  [[nodiscard]] const NoteSearchText &searchTextOf(const Note &note) const;
  [[nodiscard]] QList<Note> search(QStringView query) const;
  [[nodiscard]] QList<Note> searchArchive(QStringView query) const;
  // Reads every note for search off the interface thread, so that the first query costs
  // what later ones do; a note changed meanwhile is read again when a search meets it. It
  // gives way to the interface thread, and a query meanwhile takes what it has made.
  QFuture<void> warmSearch();

  // Deletion for good.
  void deleteForever(const QString &id);
  int deleteNotes(const QSet<QString> &ids);
  int purgeExpiredTrash();
  // Ends the record of private copies for these shared notes ("privateCopies.v1").
  void forgetPrivateCopies(const QSet<QString> &sharedNoteIds);

  // Sync side: notes and tombstones as they come from elsewhere.
  // Marks these versions synced; a note or tombstone changed since it was staged stays unsynced.
  void markStaged(const QList<Note> &notes = {}, const QList<NoteTombstone> &tombstones = {});
  // `note` as its document holds it now: the places of later edits count from its body.
  void putRemote(const Note &note);
  void removeTombstones(const QList<NoteTombstone> &tombstones);
  void applyRemoteTombstones(const QList<NoteTombstone> &tombstones);
  // Drops synced tombstones older than 30 days; the caller saves.
  void pruneTombstones();
  void mergeNotes(const QList<Note> &notes);
  // Merges the notes of an import plan's applied items; their number. `savedJson`, when
  // given, is `toJson` of each note worked out off the interface thread (thousands of notes
  // take longer than a frame); a note rebuilt here is written from its own.
  int applyImport(const QList<Note> &appliedNotes, const QList<json::Object> &savedJson = {});

  // Dismissals of shared notes, read afresh from the settings file each time.
  [[nodiscard]] DismissedNotes dismissed() const;
  [[nodiscard]] DismissalSyncMap dismissalSync() const;
  void writeDismissals(const DismissedNotes &dismissed, const DismissalSyncMap &sync);
  void applyDismissals(const NoteTombstone &tombstone, std::optional<Instant> joinedAt);
  [[nodiscard]] bool isDismissed(const QString &noteId, const std::optional<QString> &spaceId) const;
  void recordDismissedEdit(const Note &note);
  void keepDismissalLocal(const QString &noteId);
  void forgetDismissals(const std::function<bool(const QString &noteId, const QString &spaceId)> &test);
  // The (editedAt, note id) pairs of notes the service no longer hides, to fetch again.
  QList<std::pair<std::optional<Instant>, QString>> applyHiddenList(const QString &spaceId,
                                                                    const QStringList &hiddenIds);

  // Spaces, copies and content keys.
  void setContentKey(const QString &id, const QByteArray &key, qint64 epoch, qint64 generation);
  std::optional<Note> moveToSpace(const QString &id, const std::optional<QByteArray> &key,
                                  const std::optional<QString> &target, qint64 generation = 1);
  Note copyNote(const Note &note);
  // The personal copy linked to a shared note in "privateCopies.v1", made (and linked) when
  // there is none yet; true when it was made now.
  std::pair<bool, Note> privateCopyOf(const Note &note);
  void applyRemoteBatch(const QSet<QString> &ids, Instant time);
  // The old ids of the unsynced notes kept as personal copies.
  QStringList leaveSpace(const QString &spaceId);
  std::optional<Note> keepPersonalCopy(const QString &id);

private:
  void finishLoad();
  void loadPinned();
  void loadNameHere();
  void loadWritingDays();
  [[nodiscard]] qsizetype indexOf(const QString &id) const;
  // The places of a note's changes: the ranges taking the text at the last take to `text`, the
  // body they were recorded for. A note without an entry, or whose body is no longer `text`,
  // changed in a way nobody described.
  struct PendingEdits {
    EditRanges ranges;
    QString text;
    quint64 since = 0;  // the take (or the text put in) they count from
  };
  // Counts the places from the note's body on.
  void startEdits(const Note &note);
  // `range` took `before`, the note's body, to `after`.
  void mergeRange(const QString &id, const EditRange &range, const QString &before, const QString &after);
  // `after` replaces `before`: the places stay true only when its body was described or kept.
  void followEdit(const Note &before, const Note &after);
  void forgetEdits(const QString &id) { m_editRanges.remove(id); }
  [[nodiscard]] NoteTombstone tombstoneFor(const Note &note, Instant now) const;
  [[nodiscard]] std::function<const NoteSearchText &(const Note &)> textOf() const;
  [[nodiscard]] Note personalCopyOf(const Note &note, Instant now) const;
  void sortNewestFirst();
  // One note replaced in place or moved to the front: what replaceAt hands to save(), so
  // that an edit of one note costs that note, not every note.
  struct Replaced {
    qsizetype index = 0;
    Note before;
    Note after;
    bool toFront = false;
  };
  void announceChange(const QString &replacedId = {});
  [[nodiscard]] bool reindexReplaced(const Replaced &replaced);
  [[nodiscard]] QList<Note> *stateListOf(const Note &note);
  [[nodiscard]] json::Object savedJsonOf(const Note &note);

  struct CachedJson {
    json::Object json;
    Note note;
  };

  JsonFileStore &m_fileStore;
  const Clock &m_clock;
  QList<Note> m_notes;
  QList<Note> m_live, m_archived, m_hidden, m_trashed, m_hiddenTrashed;
  // Search's layout of the live and the archived notes, kept between the letters of a query.
  std::unique_ptr<NoteSearchIndex> m_liveIndex, m_archivedIndex;
  struct SearchWarmUp;
  std::shared_ptr<SearchWarmUp> m_warmUp;  // while the warm-up runs
  [[nodiscard]] QList<Note> matching(NoteSearchIndex &index, const QList<Note> &notes, QStringView query) const;
  QList<NoteTombstone> m_tombstones;
  QStringList m_pinnedIds;
  QSet<QString> m_erasedIds;
  std::set<qint64> m_writingDays;
  bool m_loaded = false;
  std::optional<QFuture<void>> m_loading;
  std::unordered_map<QString, CachedJson> m_jsonCache;
  std::optional<Replaced> m_replaced;
  // The saved "notes" list in m_notes order, while valid: patched for a replaced note.
  json::Array m_notesJson;
  bool m_notesJsonValid = false;
  quint64 m_changeCount = 0;
  quint64 m_revision = 0;
  QString m_lastReplacedId;
  QSet<QString> m_stagedIds;
  QStringList m_nameHereIds;
  QHash<QString, PendingEdits> m_editRanges;
  quint64 m_editTakes = 0;
};

// Space id (empty for none), ":" and note id: the store keeps one tombstone per key.
[[nodiscard]] QString tombstoneKey(const QString &noteId, const std::optional<QString> &spaceId);
// Whether an archived note brings nothing new for the stored note with its id.
[[nodiscard]] bool isSameImportedNote(const Note &stored, const Note &imported);

// Days from 1970-01-01 to the local calendar date of the moment.
[[nodiscard]] qint64 dayNumberOf(Instant at);
// The creation day and the last change day, unless blank, never changed, or archived last.
[[nodiscard]] QList<qint64> writingDaysOf(const Note &note);
// Later than the local midnight that starts `day`.
[[nodiscard]] bool isAfterDayStart(std::optional<Instant> at, QDate day);

}  // namespace tuvo
