#pragma once

#include "core/observable.h"
#include "model/edit_range.h"
#include "model/note.h"
#include "tasks/task_store.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QString>

#include <QCoroTask>

class QThreadPool;

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tuvo {

class DocStore;
class JsonFileStore;
class NoteStore;
class SyncState;

struct TaskTrackerOptions {
  QString docFolder;  // empty: "tuvo-docs" in the application-support folder
  // Secure random bytes; tests pass a fixed source.
  std::function<QByteArray(qsizetype)> randomBytes;
  const Clock *clock = nullptr;  // the system clock when null
  // Where a long note is read whole the first time; the global pool when null.
  QThreadPool *workers = nullptr;
};

// Keeps the task store in step with the checklist lines of every note. Each note with
// checklist lines has a replicated document in the "tuvo-docs" store; while no sync engine
// is attached the tracker itself brings those documents up to date after note changes
// (one scan per event) and reconciles with local ids. Once the sync engine's task refresh
// is attached, that refresh does both and the tracker stops scanning.
class TaskTracker : public Observable {
  Q_OBJECT

public:
  using SyncHook = std::function<QCoro::Task<void>()>;

  static constexpr QStringView kLocalKey = u"tasks.local.v1";
  // A note this long is read whole for checklist lines on a worker, as the editor's first whole
  // parse of it is: on the interface thread it would hold the window.
  static constexpr qsizetype kFirstReadOnWorkerChars = 256 * 1024;

  TaskTracker(NoteStore &notes, SyncState &syncState, JsonFileStore &settings, TaskTrackerOptions options = {},
              QObject *parent = nullptr);
  ~TaskTracker() override;

  // Loads once: the local key, the device id, the document store, the task store; then
  // listens to the note store and runs the first pass.
  QFuture<void> ready();
  // After editing a note: the attached refresh, or a scan at once.
  QCoro::Task<void> refresh();
  void scheduleScan();
  void scanNotes();
  // Brings the note's document to its content; whether the document changed.
  bool scanNote(const Note &note);

  // "local-" and 32 hex digits of HMAC-SHA256(local key text, note id "\n" anchor).
  [[nodiscard]] QString localTaskId(const QString &noteId, const QString &anchor) const;

  void attachSyncHook(SyncHook hook);
  void detachSyncHook();
  [[nodiscard]] bool hasSyncHook() const { return static_cast<bool>(m_syncHook); }

  // Stops listening and notifying; the documents are written out first.
  void dispose();

  [[nodiscard]] TaskStore &store() { return m_store; }
  [[nodiscard]] JsonFileStore &settings() { return m_settings; }
  // Null until loaded.
  [[nodiscard]] DocStore *docs() const { return m_docs.get(); }
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] int scanCount() const { return m_scanCount; }
  // Lines read so far to learn whether notes without a document have gained checklist lines.
  [[nodiscard]] qint64 linesCheckedForTasks() const { return m_linesCheckedForTasks; }
  // Long notes read whole on a worker and taken in, and those still being read.
  [[nodiscard]] int firstReadsOnWorkers() const { return m_firstReadsOnWorkers; }
  [[nodiscard]] qsizetype firstReadsRunning() const { return qsizetype(m_firstReads.size()); }
  // The note that serves only as the tasks note (the oldest live note titled "Tasks" that
  // holds nothing but tasks), or empty.
  [[nodiscard]] QString tasksNoteId() const;

private:
  struct NewNoteDoc;
  struct NewDocs;
  struct FirstRead;
  // Builds the documents of the notes that have none on every core and makes them records;
  // with many, the second half is still being built on return.
  void startNewDocs(NewDocs &fresh, const std::vector<std::pair<qint64, QString>> &order,
                    const std::unordered_map<QString, Note> &toScan);
  // Reads the note's body and builds its document when it has checklist lines; any thread.
  // Whether it was built to the end: it gives up, with the job half done, once `stop` is set.
  static bool buildNewDoc(NewNoteDoc &job, const QString &replica, const QByteArray &key, qint64 now,
                          const std::atomic_bool *stop = nullptr);
  // A long note without a document read whole on a worker; its places since are kept for
  // the pass after. Whether the note is read there (long enough).
  bool readOnWorker(const Note &note);
  void finishReadOnWorker(FirstRead &read);
  // The next pass reads the note again, though it has not changed since the last.
  void scanAgain(const Note &note);
  // The read of the note, if one runs, gives up at its next step.
  void stopFirstRead(const QString &noteId);
  // The note's new document, waiting for the rest to be built when it is among them.
  NewNoteDoc *newDoc(NewDocs &fresh, const QString &noteId);
  void finishNewDocs(NewDocs &fresh);
  // Makes the built document the note's record; whether the note has one now.
  bool adoptNewDoc(NewNoteDoc &job);
  void load();
  void readLocalKey();
  // Whether the note, which has no document, still has no checklist line: when the last look
  // found none and the note store describes the edits since, only the lines they touch are read;
  // none: not known without reading the whole body.
  std::optional<bool> stillWithoutTasks(const Note &note);
  void rememberWithoutTasks(const Note &note, bool without);
  // Notes what the note store's change touched: one replaced note, or anything.
  void followNoteChange();

  NoteStore &m_notes;
  SyncState &m_syncState;
  JsonFileStore &m_settings;
  TaskTrackerOptions m_options;
  TaskStore m_store;
  std::unique_ptr<DocStore> m_docs;
  QByteArray m_localKey;
  std::optional<QFuture<void>> m_ready;
  bool m_loaded = false;
  bool m_disposed = false;
  SyncHook m_syncHook;
  QHash<QString, Note> m_lastScan;
  // Notes without a document as they were when found without checklist lines.
  QHash<QString, Note> m_withoutTasks;
  // The note store's mark of this tracker's last take of each note's edit places.
  QHash<QString, quint64> m_editMarks;
  qint64 m_linesCheckedForTasks = 0;
  // The long notes being read on a worker, by id.
  std::unordered_map<QString, std::shared_ptr<FirstRead>> m_firstReads;
  int m_firstReadsOnWorkers = 0;
  bool m_firstPass = true;
  bool m_scanScheduled = false;
  int m_scanCount = 0;
  // The note store's change count when its last change was followed; since the last pass,
  // either anything changed (m_scanWhole) or only these notes were replaced, as they are now.
  quint64 m_seenChange = 0;
  bool m_scanWhole = true;
  QHash<QString, Note> m_changedNotes;
  // The oldest live note titled "Tasks" while known, and the id it gives, both kept across
  // changes that cannot move them.
  mutable std::optional<std::optional<Note>> m_tasksCandidate;
  mutable std::optional<QString> m_tasksNote;
};

// "local-" and the first 32 hex digits of HMAC-SHA256 keyed with the key text's UTF-8 bytes
// over the note id, a line feed and the anchor.
[[nodiscard]] QString localTaskIdWith(QByteArrayView keyText, const QString &noteId, const QString &anchor);

// Whether a line that `ranges` (in the body's offsets) touch is a checklist line; each whole line
// is read once. `linesRead` adds the lines read.
[[nodiscard]] bool touchesChecklistLine(QStringView body, const EditRanges &ranges, qint64 *linesRead = nullptr);

// Whether the body holds nothing but its title line, task lines and their details.
[[nodiscard]] bool holdsOnlyTasks(QStringView body);
// The oldest live note titled "Tasks", and its id when it holds nothing but tasks (else empty):
// what TaskTracker::tasksNoteId() answers, worked out from every note.
[[nodiscard]] std::optional<Note> oldestTitledTasks(const QList<Note> &notes);
[[nodiscard]] QString tasksNoteIdOf(const QList<Note> &notes);

}  // namespace tuvo
