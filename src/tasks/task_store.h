#pragma once

#include "core/observable.h"
#include "core/time/clock.h"
#include "tasks/task_entry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>
#include <optional>

namespace tuvo {

class DocStore;
class JsonFileStore;
class NoteDoc;

// The open lines of a note's document with their new entries, read before a pass on any
// thread, so that the pass adds the entries of a note that has none without reading the
// document again. Each entry lacks only its `addedAt`, which the pass stamps in order.
struct PreparedTaskLines {
  struct Fresh {
    TaskEntry entry;
    json::Object payload;  // entry.toJson()
  };
  std::vector<Fresh> open;
};

// One change the record sync pushes: a live entry, or none for a removal.
struct TaskPendingChange {
  std::optional<TaskEntry> entry;
  QString id;
  qint64 version = 0;
};

// Every task entry of the person, kept in step with the checklist lines of the note
// documents and saved under "tasks.v1". Tracks what changed since the last push (dirty ids,
// tombstones) for the record sync, whose versions are the server's record times in ms.
// UI thread only.
class TaskStore : public Observable {
  Q_OBJECT

public:
  using IdFor = std::function<QString(const QString &noteId, const QString &anchor)>;
  using NoteExists = std::function<bool(const QString &noteId)>;

  static constexpr QStringView kKey = u"tasks.v1";

  explicit TaskStore(JsonFileStore &file, const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);

  // Reads "tasks.v1" from the loaded file, skipping what does not read.
  void load();
  void save();

  [[nodiscard]] std::optional<TaskEntry> entryById(const QString &id) const;
  // Live entries in the order they were first added.
  [[nodiscard]] QList<TaskEntry> entries() const;
  // The same without copies, valid until the store next changes.
  [[nodiscard]] QList<const TaskEntry *> entryRefs() const;
  [[nodiscard]] qsizetype size() const { return m_entries.size(); }
  // The note's live entries without copies, valid until the store next changes.
  [[nodiscard]] QList<const TaskEntry *> noteEntryRefs(const QString &noteId) const;
  // Change counts for readers that keep results per note: they grow with every change of an
  // entry, and of one note's entries (zero for a note that never had one).
  [[nodiscard]] qint64 revision() const { return m_revision; }
  [[nodiscard]] qint64 noteRevision(const QString &noteId) const { return m_noteRevisions.value(noteId, 0); }
  // The notes whose entries changed after that revision; none when too long ago to tell.
  [[nodiscard]] std::optional<QSet<QString>> notesChangedSince(qint64 revision) const;
  // One save and one notice.
  void put(const TaskEntry &entry);
  void removeNoteTasks(const QString &noteId);

  // Notes a pass brings up to date on its way: each is updated just before its document is
  // read, while that document is still live. `update` tells whether the document changed.
  struct NoteUpdates {
    std::vector<std::pair<qint64, QString>> notes;  // creation time in ms, note id
    std::function<bool(const QString &noteId)> update;
    // The note's lines read ahead, or null; taken only while the note has no entries.
    std::function<PreparedTaskLines *(const QString &noteId)> prepared;
    qsizetype preparedEntries = 0;  // how many entries those hold in all
  };

  // The open lines of the document with the entries they would get in a note without any;
  // touches nothing of the store, so it runs on any thread.
  [[nodiscard]] static PreparedTaskLines prepareTaskLines(const QString &noteId, NoteDoc &doc,
                                                          const std::function<QString(const QString &)> &idFor,
                                                          qint64 now);

  // Brings the entries of every changed document (every document on the first pass) in
  // step with its checklist lines, oldest note first.
  void reconcile(DocStore &docs, const IdFor &idFor, const NoteExists &noteExists, const NoteUpdates &updates);
  void reconcile(DocStore &docs, const IdFor &idFor, const NoteExists &noteExists);
  // Moves every entry to the id idFor gives it, leaving no tombstones.
  void rekey(const IdFor &idFor);

  // Record sync.
  void applyRemoteEntry(const TaskEntry &entry, qint64 version);
  void applyRemoteDeletion(const QString &id, qint64 version);
  void markPushed(const QString &id, qint64 version);
  void setCursor(qint64 cursor);
  void clear();
  [[nodiscard]] QList<TaskPendingChange> pendingChanges() const;
  void beginSyncBatch() { m_inSyncBatch = true; }
  void endSyncBatch();

  [[nodiscard]] qint64 cursor() const { return m_cursor; }
  [[nodiscard]] bool scanned() const { return m_scanned; }
  [[nodiscard]] std::optional<qint64> versionOf(const QString &id) const;
  [[nodiscard]] std::optional<qint64> tombstoneOf(const QString &id) const;
  [[nodiscard]] bool isDirty(const QString &id) const { return m_dirty.contains(id); }
  [[nodiscard]] QMap<QString, qint64> tombstones() const { return m_stones; }
  [[nodiscard]] int saveCount() const { return m_saveCount; }

private:
  struct Slot {
    qint64 seq = 0;
    TaskEntry entry;
    json::Object payload;  // the entry's JSON, shared with its saved item; its text compares entries
    std::optional<json::Value> saved;  // its item of "tasks.v1", none until saved again after a change
    qsizetype index = 0;                // its place in the saved list while that list is current
  };

  // Saves (or holds the save during a batch), then tells the listeners.
  void onChanged();
  [[nodiscard]] qint64 nowMs() const;
  [[nodiscard]] qint64 nextVersion(const QString &id) const;
  void stageEntry(const TaskEntry &entry);
  void stageEntry(TaskEntry &&entry, json::Object &&payload);
  void setEntry(const TaskEntry &entry);
  void setEntry(TaskEntry &&entry, json::Object &&payload);
  [[nodiscard]] bool addPrepared(PreparedTaskLines &lines);
  void dropEntry(const QString &id);
  void removeEntry(const QString &id);
  void markDirty(const QString &id);
  void markClean(const QString &id);
  void setVersion(const QString &id, qint64 version);
  void forgetSaved(const QString &id);
  void forgetSaved(Slot &slot);
  void markListStale();
  void noteEntriesChanged(const QString &noteId);
  void unlistFromNote(const QString &noteId, const QString &id);
  [[nodiscard]] QList<const Slot *> noteSlots(const QString &noteId) const;
  [[nodiscard]] bool applyDocument(const QString &noteId, NoteDoc &doc, const std::function<QString(const QString &)> &idFor);
  [[nodiscard]] qint64 nextAddedStamp();

  JsonFileStore &m_file;
  const Clock &m_clock;
  std::unordered_map<QString, Slot> m_entries;
  std::map<qint64, Slot *> m_order;  // seq → slot, insertion order of live entries (nodes never move)
  // Each note's entry ids in the order they were added; few per note, and a set per note
  // would cost far more than its entries.
  QHash<QString, std::vector<QString>> m_byNote;
  QHash<QString, qint64> m_noteRevisions;
  qint64 m_revision = 0;
  std::deque<std::pair<qint64, QString>> m_recentChanges;  // revision, note id; the latest few
  qint64 m_forgottenUpTo = 0;                              // revisions no longer in that list
  QHash<QString, qint64> m_versions;
  QMap<QString, qint64> m_stones;
  QHash<QString, qint64> m_dirty;  // id → seq, for the push order
  std::map<qint64, QString> m_dirtyOrder;
  qint64 m_seq = 0;
  qint64 m_cursor = 0;
  bool m_scanned = false;
  qint64 m_addedCounter = 0;
  bool m_inSyncBatch = false;
  bool m_savePending = false;
  bool m_holdNotices = false;
  bool m_heldNotice = false;
  int m_saveCount = 0;
  // The saved list of entries, patched in place while no entry was added or removed.
  json::Array m_savedList;
  bool m_savedListStale = true;
  QSet<Slot *> m_unsavedSlots;
};

}  // namespace tuvo
