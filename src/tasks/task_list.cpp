#include "tasks/task_list.h"

#include "model/doc_anchor.h"
#include "model/note_doc.h"
#include "tasks/task_tracker.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace tuvo {

namespace {

bool skippedForTasks(const Note &note) {
  return note->drawing.has_value() || note->archivedAt || note->hiddenAt || note->trashedAt;
}

// Records are values here, so "the same record" is a field-wise match of what a build reads.
bool sameTaskEntry(const TaskEntry &a, const TaskEntry &b) {
  return a.id == b.id && a.anchor == b.anchor && a.addedAt == b.addedAt && a.enteredAt == b.enteredAt &&
         a.touchedAt == b.touchedAt && a.words == b.words && a.dot == b.dot && a.doNow == b.doNow &&
         a.doneAt == b.doneAt && a.dismissed == b.dismissed && a.noteId == b.noteId;
}

}  // namespace

std::optional<QDateTime> TaskItem::doneDay() const {
  if (!entry.doneAt.v) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*entry.doneAt.v);
}

bool compareOpenItems(const TaskItem &a, const TaskItem &b) {
  const qint64 ta = orderTime(a.entry);
  const qint64 tb = orderTime(b.entry);
  if (ta != tb) return ta < tb;
  if (a.note->createdAt != b.note->createdAt) return a.note->createdAt < b.note->createdAt;
  if (a.note->id != b.note->id) return a.note->id < b.note->id;
  if (a.line.lineStart != b.line.lineStart) return a.line.lineStart < b.line.lineStart;
  return a.entry.id < b.entry.id;
}

QList<TaskItem> TaskList::openItemsOfNote(const std::optional<QString> &noteId) const {
  if (!noteId) return open;
  QList<TaskItem> result;
  for (const TaskItem &item : open)
    if (item.note->id == *noteId) result.append(item);
  return result;
}

std::optional<TaskItem> TaskList::itemById(const QString &taskId) const {
  for (const TaskItem &item : open)
    if (item.id() == taskId) return item;
  for (const TaskItem &item : done)
    if (item.id() == taskId) return item;
  return std::nullopt;
}

bool TaskList::isInTasksNote(const TaskItem &item) const { return tasksNote && (*tasksNote)->id == item.note->id; }

int TaskList::doneCountSince(const QDateTime &time, const std::optional<QString> &noteId) const {
  const qint64 since = time.toMSecsSinceEpoch();
  int count = 0;
  for (const TaskItem &item : done) {
    if (noteId && item.note->id != *noteId) continue;
    if (item.entry.doneAt.v && *item.entry.doneAt.v >= since) ++count;
  }
  return count;
}

QList<TaskFilterChoice> TaskList::filterChoices(const std::function<QString(const Note &)> &label,
                                                const QList<TaskItem> &items) const {
  QHash<QString, int> counts;
  QHash<QString, qsizetype> firstItem;  // where each note's record is found
  QStringList order;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QString &id = items[i].note->id;
    if (!firstItem.contains(id)) {
      firstItem.insert(id, i);
      order.append(id);
    }
    ++counts[id];
  }
  const auto noteOf = [&](const QString &id) { return items[firstItem.value(id)].note; };
  int noNoteCount = 0;
  if (tasksNote) {
    noNoteCount = counts.value((*tasksNote)->id);
    order.removeAll((*tasksNote)->id);
  }
  QHash<QString, QString> labels;
  for (const QString &id : order) labels.insert(id, label(noteOf(id)));
  std::stable_sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
    if (counts.value(a) != counts.value(b)) return counts.value(a) > counts.value(b);
    return labels.value(a).toLower() < labels.value(b).toLower();
  });

  QList<TaskFilterChoice> result;
  result.append({TaskFilter{false, std::nullopt}, QStringLiteral("Today"), int(items.size()), std::nullopt, false});
  result.append({TaskFilter{true, std::nullopt}, QStringLiteral("Done"), int(done.size()), std::nullopt, false});
  for (const QString &id : order)
    result.append({TaskFilter{false, id}, labels.value(id), counts.value(id), noteOf(id), false});
  if (tasksNote && noNoteCount > 0)
    result.append({TaskFilter{false, (*tasksNote)->id}, QStringLiteral("No note"), noNoteCount, std::nullopt, true});
  return result;
}

std::optional<TaskFilter> steppedTaskFilter(const QList<TaskFilterChoice> &choices, const TaskFilter &active,
                                           int delta) {
  for (qsizetype i = 0; i < choices.size(); ++i) {
    if (!(choices[i].filter == active)) continue;
    const qsizetype next = i + delta;
    if (next < 0 || next >= choices.size()) return std::nullopt;
    return choices[next].filter;
  }
  return std::nullopt;
}

std::optional<NoteTaskItems> buildNoteTaskItems(const Note &note, const QList<TaskEntry> &entries, NoteDoc *document,
                                                std::optional<TaskDocVersion> version) {
  if (!document) return std::nullopt;
  const QString text = document->text();
  const QList<TaskLine> lines = parseTaskLines(text);

  QSet<qsizetype> stepStarts;
  for (const TaskLine &line : lines)
    if (line.details)
      for (const ChecklistLine &step : line.details->checklistLines) stepStarts.insert(step.lineStart);

  std::vector<DocTextRange> ranges;
  ranges.reserve(lines.size());
  for (const TaskLine &line : lines) ranges.push_back({line.line.lineStart, line.line.lineEnd});

  NoteTaskItems result{note, version, entries, {}, {}};
  std::vector<bool> taken(lines.size(), false);
  for (const TaskEntry &entry : entries) {
    const qsizetype index = document->offsetOfAnchor(ranges, entry.anchor);
    if (index < 0 || index >= lines.size() || taken[size_t(index)]) continue;
    taken[size_t(index)] = true;
    const TaskLine &line = lines[index];
    if (stepStarts.contains(line.line.lineStart)) continue;

    TaskItem item{entry, note,
                  QStringView(text).sliced(line.line.textStart, line.line.lineEnd - line.line.textStart).trimmed().toString(),
                  line.line, line.details};
    int steps = 0;
    int doneSteps = 0;
    if (line.details) {
      for (const ChecklistLine &step : line.details->checklistLines) {
        ++steps;
        if (step.checked) ++doneSteps;
      }
    }
    item.steps = steps + 1;
    item.doneSteps = doneSteps + (line.line.checked ? 1 : 0);
    if (line.line.checked) {
      if (entry.doneAt.v) result.done.append(std::move(item));
    } else {
      result.open.append(std::move(item));
    }
  }
  return result;
}

TaskList buildTaskList(const TaskDocumentOf &documentOf, const QList<TaskEntry> &entries, const QList<Note> &notes,
                       TaskItemCache *cache) {
  QList<const TaskEntry *> refs;
  refs.reserve(entries.size());
  for (const TaskEntry &entry : entries) refs.append(&entry);
  return buildTaskList(documentOf, refs, notes, cache);
}

TaskList buildTaskList(const TaskDocumentOf &documentOf, const QList<const TaskEntry *> &entries,
                       const QList<Note> &notes, TaskItemCache *cache) {
  // Pointers throughout: a rebuild after one change copies only what is handed out.
  QHash<QString, QList<const TaskEntry *>> groups;
  for (const TaskEntry *entry : entries)
    if (!entry->dismissed.v) groups[entry->noteId].append(entry);

  std::unordered_map<QString, NoteTaskItems> fresh;
  std::unordered_map<QString, NoteTaskItems> uncached;  // the results of a build without a cache
  std::unordered_map<QString, NoteTaskItems> &kept = cache ? fresh : uncached;
  std::vector<const TaskItem *> open;
  std::vector<const TaskItem *> done;
  TaskList list;
  for (const Note &note : notes) {
    if (skippedForTasks(note)) continue;
    if (note.isTasksNote() && (!list.tasksNote || note->createdAt < (*list.tasksNote)->createdAt)) list.tasksNote = note;
    const auto group = groups.find(note->id);
    if (group == groups.end()) continue;
    std::stable_sort(group->begin(), group->end(),
                     [](const TaskEntry *a, const TaskEntry *b) { return a->addedAt < b->addedAt; });

    std::optional<TaskDocVersion> version;
    NoteTaskItems *cached = nullptr;
    if (cache) {
      if (cache->versionOf) version = cache->versionOf(note->id);
      const auto hit = cache->byNote.find(note->id);
      if (hit != cache->byNote.end()) cached = &hit->second;
    }
    bool reuse = cached && cached->note.isSameObject(note) && cached->version == version &&
                 cached->entries.size() == group->size();
    for (qsizetype i = 0; reuse && i < group->size(); ++i) reuse = sameTaskEntry(cached->entries[i], *(*group)[i]);

    std::optional<NoteTaskItems> built;
    if (reuse) {
      built = std::move(*cached);
    } else {
      QList<TaskEntry> sorted;
      sorted.reserve(group->size());
      for (const TaskEntry *entry : *group) sorted.append(*entry);
      built = buildNoteTaskItems(note, sorted, documentOf ? documentOf(note->id) : nullptr, version);
      if (cache) ++cache->noteBuilds;
    }
    if (!built) continue;
    const NoteTaskItems &placed = kept.insert_or_assign(note->id, std::move(*built)).first->second;
    for (const TaskItem &item : placed.open) open.push_back(&item);
    for (const TaskItem &item : placed.done) done.push_back(&item);
  }

  std::sort(open.begin(), open.end(), [](const TaskItem *a, const TaskItem *b) { return compareOpenItems(*a, *b); });
  std::stable_sort(done.begin(), done.end(), [](const TaskItem *a, const TaskItem *b) {
    return a->entry.doneAt.v.value_or(0) > b->entry.doneAt.v.value_or(0);
  });

  const TaskItem *winner = nullptr;
  for (const TaskItem *item : open) {
    const TaskEntry &e = item->entry;
    if (!e.doNow.v) continue;
    if (!winner || e.doNow.at > winner->entry.doNow.at ||
        (e.doNow.at == winner->entry.doNow.at && e.id > winner->entry.id))
      winner = item;
  }
  list.open.reserve(qsizetype(open.size()));
  for (const TaskItem *item : open) {
    list.open.append(*item);
    if (item != winner && item->entry.doNow.v) list.open.last().doNowOverruled = true;
  }
  list.done.reserve(qsizetype(done.size()));
  for (const TaskItem *item : done) list.done.append(*item);

  if (cache) cache->byNote = std::move(fresh);
  return list;
}

std::optional<Note> findTasksNote(const QList<Note> &notes) {
  std::optional<Note> found;
  for (const Note &note : notes)
    if (note.isTasksNote() && (!found || note->createdAt < (*found)->createdAt)) found = note;
  return found;
}

bool noteHoldsOnlyTasks(const Note &note) { return holdsOnlyTasks(note->body); }

std::function<bool(const Note &)> tasksNoteFilter(const QList<Note> &notes) {
  const std::optional<Note> found = findTasksNote(notes);
  if (!found || !noteHoldsOnlyTasks(*found)) return [](const Note &) { return true; };
  return [id = (*found)->id](const Note &note) { return note->id != id; };
}

}  // namespace tuvo
