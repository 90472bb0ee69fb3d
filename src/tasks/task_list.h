#pragma once

#include "tasks/task_items.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <optional>

namespace tuvo {

class DocRecord;
class NoteDoc;

// When the entry joined the open order: put back at the end, else first added.
[[nodiscard]] inline qint64 orderTime(const TaskEntry &entry) {
  return entry.enteredAt != 0 ? entry.enteredAt : entry.addedAt;
}
// The open order: a total order, true when a comes before b.
[[nodiscard]] bool compareOpenItems(const TaskItem &a, const TaskItem &b);
// The same order with the items' order times given: a task's place as it was remembered.
[[nodiscard]] bool compareOpenItemsAt(qint64 ta, const TaskItem &a, qint64 tb, const TaskItem &b);

// What the Tasks space shows: all open tasks, the Done list, or one note's open tasks.
struct TaskFilter {
  bool done = false;
  std::optional<QString> noteId;

  friend bool operator==(const TaskFilter &, const TaskFilter &) = default;
};

struct TaskFilterChoice {
  TaskFilter filter;
  QString label;
  int count = 0;
  std::optional<Note> note;
  bool isNoNote = false;
};

// Which state of a note's task document a cached build saw: the record and its revision.
struct TaskDocVersion {
  const DocRecord *record = nullptr;
  qint64 revision = 0;

  friend bool operator==(const TaskDocVersion &, const TaskDocVersion &) = default;
};

struct NoteTaskItems {
  Note note;
  std::optional<TaskDocVersion> version;
  QList<TaskEntry> entries;
  QList<TaskItem> open;
  QList<TaskItem> done;
  qint64 entriesRevision = 0;  // the store's count for the note's entries when built
  qint64 mark = 0;             // the last build that saw the note
};

class TaskList;

// Per-note results kept between builds so that only changed notes are parsed again.
struct TaskItemCache {
  std::function<std::optional<TaskDocVersion>(const QString &noteId)> versionOf;
  // The document store's records generation, or -1 when none is loaded. While it stays, a
  // kept version is read through its record instead of looked up again.
  std::function<qint64()> recordsGeneration;
  std::unordered_map<QString, NoteTaskItems> byNote;
  int noteBuilds = 0;  // how many notes were built rather than reused, for tests and benchmarks
  // Set by the caller before a build from entry counts: when present, every note outside it
  // is as the last build saw it (its object, entries and document), so only these are read.
  std::optional<QSet<QString>> changedNotes;
  // The last list of the build from entry counts, whose unchanged items the next one keeps.
  std::shared_ptr<TaskList> last;
  // The notes with an open item whose entry is in Up next or holds Do now when they were
  // built: the candidates of the Do now winner and of the list's picks, which a build from the
  // last list looks at alone.
  QSet<QString> pickNotes;
  qint64 lastRecordsGeneration = -1;
  qint64 lastEntriesRevision = -1;
  qint64 builds = 0;
};

// What a build from entry counts reads of the task store.
struct TaskEntrySource {
  std::function<qint64()> revision;
  std::function<qint64(const QString &noteId)> noteRevision;
  std::function<QList<const TaskEntry *>(const QString &noteId)> noteEntries;
};

// The read model of all tasks, built fresh after every change.
class TaskList {
public:
  TaskItems open;
  TaskItems done;  // latest done first
  std::optional<Note> tasksNote;
  // The open items in Up next or holding Do now, in the open order: what Up next starts from.
  QList<TaskItem> picks;

  [[nodiscard]] TaskItems openItemsOfNote(const std::optional<QString> &noteId) const;
  [[nodiscard]] std::optional<TaskItem> itemById(const QString &taskId) const;
  [[nodiscard]] bool isInTasksNote(const TaskItem &item) const;
  [[nodiscard]] int doneCountSince(const QDateTime &time, const std::optional<QString> &noteId) const;
  [[nodiscard]] QList<TaskFilterChoice> filterChoices(const std::function<QString(const Note &)> &label,
                                                      const QList<TaskItem> &items) const;
};

// The filter of the neighbouring choice (delta -1 or +1), none when the active filter is not
// among the choices or there is no neighbour that way: stepping never wraps around.
[[nodiscard]] std::optional<TaskFilter> steppedTaskFilter(const QList<TaskFilterChoice> &choices,
                                                          const TaskFilter &active, int delta);

using TaskDocumentOf = std::function<NoteDoc *(const QString &noteId)>;

// entries: every entry of the task store in its order; notes: the visible notes in order.
[[nodiscard]] TaskList buildTaskList(const TaskDocumentOf &documentOf, const QList<TaskEntry> &entries,
                                     const QList<Note> &notes, TaskItemCache *cache = nullptr);
// The same over entries held elsewhere (the task store's own, read during the build).
[[nodiscard]] TaskList buildTaskList(const TaskDocumentOf &documentOf, const QList<const TaskEntry *> &entries,
                                     const QList<Note> &notes, TaskItemCache *cache = nullptr);
// The same kept up to date: notes whose entries, document and record are unchanged keep their
// items, and a few changed notes are merged into the last list rather than sorting it again.
// Done tasks with equal done times follow the open order.
[[nodiscard]] TaskList buildTaskList(const TaskDocumentOf &documentOf, const TaskEntrySource &entries,
                                     const QList<Note> &notes, TaskItemCache &cache);
// entries: the note's own entries, sorted by addedAt. None without a document.
[[nodiscard]] std::optional<NoteTaskItems> buildNoteTaskItems(const Note &note, const QList<TaskEntry> &entries,
                                                              NoteDoc *document,
                                                              std::optional<TaskDocVersion> version);

[[nodiscard]] std::optional<Note> findTasksNote(const QList<Note> &notes);
[[nodiscard]] bool noteHoldsOnlyTasks(const Note &note);
// False only for the tasks note when it holds nothing but tasks, so that lists of ordinary
// notes leave it out.
[[nodiscard]] std::function<bool(const Note &)> tasksNoteFilter(const QList<Note> &notes);

}  // namespace tuvo
