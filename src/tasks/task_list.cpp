/*
 * Turns notes and their task entries into the sorted open, done and picked lists. For each note
 * the entries' anchors are looked up in the document text, and the checklist line each one lands
 * on becomes an item. The per-note results are kept in the `TaskItemCache` and reused while the
 * note, its document version and its entries are the same. One build sorts everything anew; the
 * build from a `TaskEntrySource` can instead merge the changed notes into the list of the previous
 * build. The first kind drops that kept list, so the next build of the second kind sorts in full.
 */
#include "tasks/task_list.h"

#include "model/doc_anchor.h"
#include "model/note_doc.h"
#include "sync/store/doc_record.h"
#include "tasks/task_tracker.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace tuvo {

namespace {

// Such notes give no items, and the builds do not take them as the tasks note either.
bool skippedForTasks(const Note &note) {
  return note->drawing.has_value() || note->archivedAt || note->hiddenAt || note->trashedAt;
}

// Records are values here, so "the same record" is a field-wise match of what a build reads.
bool sameTaskEntry(const TaskEntry &a, const TaskEntry &b) {
  // A field that a build reads has to be compared here; left out, a change to it would go
  // unnoticed and the cached items would be reused with the old value.
  return a.id == b.id && a.anchor == b.anchor && a.addedAt == b.addedAt && a.enteredAt == b.enteredAt &&
         a.touchedAt == b.touchedAt && a.words == b.words && a.dot == b.dot && a.doNow == b.doNow &&
         a.doneAt == b.doneAt && a.dismissed == b.dismissed && a.noteId == b.noteId;
}

// Reads the entry's own value and not `isDoNow()`, so a task whose Do now was overruled by another
// still counts as a pick.
bool isPickOrDoNow(const TaskItem &item) { return item.entry.dot.v || item.entry.doNow.v; }

bool holdsPick(const NoteTaskItems &items) { return std::any_of(items.open.begin(), items.open.end(), isPickOrDoNow); }

// Keeps the order of `open`, so the picks need no sorting of their own.
QList<TaskItem> picksOf(const TaskItems &open) {
  QList<TaskItem> picks;
  for (const TaskItem &item : open)
    if (isPickOrDoNow(item)) picks.append(item);
  return picks;
}

}  // namespace

bool compareOpenItems(const TaskItem &a, const TaskItem &b) {
  return compareOpenItemsAt(orderTime(a.entry), a, orderTime(b.entry), b);
}

// The ties are broken by note age, note id, place in the note and at last the entry id. With equal
// times and the same note, the task at line start 7 comes before the one at 20. Ending on the
// entry id makes the order total for items with different ids, which the binary search in
// `placeOfTaskItem` needs.
bool compareOpenItemsAt(qint64 ta, const TaskItem &a, qint64 tb, const TaskItem &b) {
  if (ta != tb) return ta < tb;
  if (a.note->createdAt != b.note->createdAt) return a.note->createdAt < b.note->createdAt;
  if (a.note->id != b.note->id) return a.note->id < b.note->id;
  if (a.line.lineStart != b.line.lineStart) return a.line.lineStart < b.line.lineStart;
  return a.entry.id < b.entry.id;
}

// Without a note id the whole list is returned, which shares its blocks; with one, the matching
// items are copied into a new list in the same order.
TaskItems TaskList::openItemsOfNote(const std::optional<QString> &noteId) const {
  if (!noteId) return open;
  TaskItems result;
  for (const TaskItem &item : open)
    if (item.note->id == *noteId) result.append(item);
  return result;
}

// Walks the open items and then the done ones, and returns a copy, so the result does not change
// with a later build.
std::optional<TaskItem> TaskList::itemById(const QString &taskId) const {
  for (const TaskItem &item : open)
    if (item.id() == taskId) return item;
  for (const TaskItem &item : done)
    if (item.id() == taskId) return item;
  return std::nullopt;
}

bool TaskList::isInTasksNote(const TaskItem &item) const { return tasksNote && (*tasksNote)->id == item.note->id; }

// The limit itself counts: an item done exactly at `time` is included.
int TaskList::doneCountSince(const QDateTime &time, const std::optional<QString> &noteId) const {
  const qint64 since = time.toMSecsSinceEpoch();
  int count = 0;
  for (const TaskItem &item : done) {
    if (noteId && item.note->id != *noteId) continue;
    if (item.entry.doneAt.v && *item.entry.doneAt.v >= since) ++count;
  }
  return count;
}

// The counts come from `items`, apart from "Done", which counts this list's own done items. For
// items of notes A, B, B and the tasks note the choices are Today 4, Done, B 2, A 1 and No note 1.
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
  // Good only for ids taken from `order`: an unknown id would look up index 0 and give the first
  // item's note.
  const auto noteOf = [&](const QString &id) { return items[firstItem.value(id)].note; };
  int noNoteCount = 0;
  // Tasks in the tasks note are offered as "No note" at the end, so its id is taken out of the
  // notes listed by label.
  if (tasksNote) {
    noNoteCount = counts.value((*tasksNote)->id);
    order.removeAll((*tasksNote)->id);
  }
  // The labels are made once for each note, since the sort below compares them many times.
  QHash<QString, QString> labels;
  for (const QString &id : order) labels.insert(id, label(noteOf(id)));
  // Most tasks first, then by label without regard to case. Being stable, the sort leaves notes
  // with equal count and label in the order their first items came.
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

// Does not wrap round: with three choices and the last one active, a `delta` of 1 gives index 3
// and so nothing, while -1 gives the middle one. An active filter that is not among the choices
// gives nothing too.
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

// The order of `entries` matters: when two anchors land on the same line, the first entry gets it
// and the other makes no item. The builders pass them sorted by `addedAt`, so the oldest wins.
// Nothing is returned without a document, which differs from a result with no items.
std::optional<NoteTaskItems> buildNoteTaskItems(const Note &note, const QList<TaskEntry> &entries, NoteDoc *document,
                                                std::optional<TaskDocVersion> version) {
  if (!document) return std::nullopt;
  const QString text = document->text();
  const QList<TaskLine> lines = parseTaskLines(text);

  // A checklist line inside another task's details is a step of that task. Its start is noted here
  // so that an entry anchored to it makes no item of its own.
  QSet<qsizetype> stepStarts;
  for (const TaskLine &line : lines)
    if (line.details)
      for (const ChecklistLine &step : line.details->checklistLines) stepStarts.insert(step.lineStart);

  // One range for each parsed line, in the same order, so the index found for an anchor is also
  // the index into `lines` and `taken`.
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
    // The task's own line counts as one more step. An open task with two steps, one of them
    // ticked, has `steps` 3 and `doneSteps` 1.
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
    // A ticked line whose entry has no done time yet goes into neither list.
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

// Groups the entries that are not dismissed by note, reuses or builds each note's items, then
// sorts pointers to them all and copies them into the list.
TaskList buildTaskList(const TaskDocumentOf &documentOf, const QList<const TaskEntry *> &entries,
                       const QList<Note> &notes, TaskItemCache *cache) {
  // Pointers throughout: a rebuild after one change copies only what is handed out.
  QHash<QString, QList<const TaskEntry *>> groups;
  for (const TaskEntry *entry : entries)
    if (!entry->dismissed.v) groups[entry->noteId].append(entry);

  std::unordered_map<QString, NoteTaskItems> fresh;
  std::unordered_map<QString, NoteTaskItems> uncached;  // the results of a build without a cache
  // `open` and `done` point into the results held by this map. Its elements stay where they are
  // when it grows, so the pointers last until the copies are made.
  std::unordered_map<QString, NoteTaskItems> &kept = cache ? fresh : uncached;
  std::vector<const TaskItem *> open;
  std::vector<const TaskItem *> done;
  TaskList list;
  for (const Note &note : notes) {
    if (skippedForTasks(note)) continue;
    if (note.isTasksNote() && (!list.tasksNote || note->createdAt < (*list.tasksNote)->createdAt)) list.tasksNote = note;
    const auto group = groups.find(note->id);
    if (group == groups.end()) continue;
    // The oldest entry must come first to win a contested line. The fixed order also lets the
    // reuse check below compare the entries one by one.
    std::stable_sort(group->begin(), group->end(),
                     [](const TaskEntry *a, const TaskEntry *b) { return a->addedAt < b->addedAt; });

    std::optional<TaskDocVersion> version;
    NoteTaskItems *cached = nullptr;
    if (cache) {
      if (cache->versionOf) version = cache->versionOf(note->id);
      const auto hit = cache->byNote.find(note->id);
      if (hit != cache->byNote.end()) cached = &hit->second;
    }
    // All of it must match: the very same note object, the document version and each entry.
    // Without `versionOf` both versions are empty, and a changed document alone does not cause a
    // rebuild.
    bool reuse = cached && cached->note.isSameObject(note) && cached->version == version &&
                 cached->entries.size() == group->size();
    for (qsizetype i = 0; reuse && i < group->size(); ++i) reuse = sameTaskEntry(cached->entries[i], *(*group)[i]);

    std::optional<NoteTaskItems> built;
    if (reuse) {
      // The cached result may be emptied because `cache->byNote` is replaced as a whole at the
      // end.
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
  // Latest done first; items done at the same time stay in the order of the notes.
  std::stable_sort(done.begin(), done.end(), [](const TaskItem *a, const TaskItem *b) {
    return a->entry.doneAt.v.value_or(0) > b->entry.doneAt.v.value_or(0);
  });

  // Several tasks can be marked Do now, but one wins: the one marked last, or on equal times the
  // one with the greater entry id.
  const TaskItem *winner = nullptr;
  for (const TaskItem *item : open) {
    const TaskEntry &e = item->entry;
    if (!e.doNow.v) continue;
    if (!winner || e.doNow.at > winner->entry.doNow.at ||
        (e.doNow.at == winner->entry.doNow.at && e.id > winner->entry.id))
      winner = item;
  }
  // The flag is set on the copy. The cached items stay free of it, so they can be reused when
  // another note's task becomes the winner.
  for (const TaskItem *item : open) {
    TaskItem copy = *item;
    copy.doNowOverruled = item != winner && item->entry.doNow.v;
    list.open.append(std::move(copy));
  }
  for (const TaskItem *item : done) list.done.append(*item);
  list.picks = picksOf(list.open);

  // `fresh` holds just the notes that gave a result this time, so the others drop out of the cache
  // here.
  if (cache) {
    cache->byNote = std::move(fresh);
    cache->last.reset();  // the kept list is only valid for builds from entry counts
  }
  return list;
}

namespace {

// Latest done first. Equal times fall back to the open order, so this order is total as well and
// can be searched.
bool doneBefore(const TaskItem &a, const TaskItem &b) {
  const qint64 ta = a.entry.doneAt.v.value_or(0);
  const qint64 tb = b.entry.doneAt.v.value_or(0);
  if (ta != tb) return ta > tb;
  return compareOpenItems(a, b);
}

using TaskOrder = bool (*)(const TaskItem &, const TaskItem &);

// The note must be the same object, so an item made from an earlier record of the note does not
// match one made from a newer record.
bool isSameTaskItem(const TaskItem &a, const TaskItem &b) {
  return a.entry.id == b.entry.id && a.note.isSameObject(b.note);
}

// Where the item sits in the sorted list, -1 when it is not there. The order is total, so a
// search finds it; the walk is for a list that was not sorted by this order.
qsizetype placeOfTaskItem(const TaskItems &items, const TaskItem &item, TaskOrder before) {
  const qsizetype at = std::lower_bound(items.begin(), items.end(), item, before) - items.begin();
  if (at < items.size() && isSameTaskItem(items[at], item)) return at;
  const auto found = std::find_if(items.begin(), items.end(), [&](const TaskItem &x) { return isSameTaskItem(x, item); });
  return found == items.end() ? -1 : found - items.begin();
}

// The last list without the old items of the changed notes and with their new ones, each put
// in its place: only the blocks that hold them are copied.
TaskItems mergedTaskItems(TaskItems items, const std::vector<const TaskItem *> &leaving,
                          const std::vector<const TaskItem *> &coming, TaskOrder before) {
  // The old items go first. The items point outside `items`, so removing and inserting does not
  // disturb them.
  for (const TaskItem *item : leaving) {
    const qsizetype at = placeOfTaskItem(items, *item, before);
    if (at >= 0) items.removeAt(at);
  }
  for (const TaskItem *item : coming)
    items.insert(std::upper_bound(items.begin(), items.end(), *item, before) - items.begin(), *item);
  return items;
}


}  // namespace

// Finds which notes' results changed, collecting the old ones in `left` and the ids of the new
// ones in `builtIds`, then updates the last list or sorts all cached items again. `cache.byNote`
// is complete by then, so either way gives the full list.
TaskList buildTaskList(const TaskDocumentOf &documentOf, const TaskEntrySource &entries, const QList<Note> &notes,
                       TaskItemCache &cache) {
  // Each cached result still in use is stamped with this build's number; in a full read, a result
  // with an older number belongs to a note that is gone and is swept out below.
  const qint64 mark = ++cache.builds;
  // Without a source for the generation the value is -1, which counts as changed.
  const qint64 generation = cache.recordsGeneration ? cache.recordsGeneration() : -1;
  const bool recordsKept = generation >= 0 && generation == cache.lastRecordsGeneration;
  const qint64 entriesRevision = entries.revision();
  const bool entriesKept = entriesRevision == cache.lastEntriesRevision;
  constexpr std::size_t kMergeAtMost = 64;  // more changed notes than this: sort everything again

  // Told which notes changed, the others are not even looked up.
  const std::optional<QSet<QString>> only =
      cache.last && recordsKept && cache.changedNotes && std::size_t(cache.changedNotes->size()) <= kMergeAtMost
          ? std::exchange(cache.changedNotes, std::nullopt)
          : std::nullopt;
  // Dropped even when it was not used, so that an old set of changes is not taken for those of a
  // later build.
  cache.changedNotes.reset();
  // Starts with every changed id and loses those found in `notes`; what remains are notes no
  // longer there.
  QSet<QString> unseen = only.value_or(QSet<QString>());

  TaskList list;
  std::vector<NoteTaskItems> left;  // the cached results whose items leave the last list
  std::vector<QString> builtIds;
  const auto considerTasksNote = [&list](const Note &note) {
    if (note.isTasksNote() && (!list.tasksNote || note->createdAt < (*list.tasksNote)->createdAt)) list.tasksNote = note;
  };
  // The notes to read: every one, or only the changed ones.
  QList<Note> changedNotes;
  if (only) {
    const QStringList wanted(only->cbegin(), only->cend());
    for (const Note &note : notes) {
      if (changedNotes.size() == wanted.size()) break;
      // A plain comparison: the changed notes are few, hashing every id would cost more.
      for (const QString &id : wanted) {
        if (note->id == id) {
          changedNotes.append(note);
          unseen.remove(id);
          break;
        }
      }
    }
    // The tasks note stays unless a changed note was it or may now be it.
    const std::optional<Note> &previous = cache.last->tasksNote;
    // The `<=` also sends equal creation times to the full walk, where the first such note in
    // `notes` is taken, as in a full read.
    bool again = previous && only->contains((*previous)->id);
    for (const Note &note : std::as_const(changedNotes))
      again = again || (!skippedForTasks(note) && note.isTasksNote() &&
                        (!previous || note->createdAt <= (*previous)->createdAt));
    if (again) {
      for (const Note &note : notes)
        if (!skippedForTasks(note)) considerTasksNote(note);
    } else {
      list.tasksNote = previous;
    }
  }
  const QList<Note> &toRead = only ? changedNotes : notes;
  for (const Note &note : toRead) {
    const bool skipped = skippedForTasks(note);
    if (!only && !skipped) considerTasksNote(note);
    // In a full read the sweep below removes a skipped note's result, as it gets no new mark. When
    // only changed notes are read there is no sweep, so it is removed here.
    if (skipped) {
      if (only) {
        const auto gone = cache.byNote.find(note->id);
        if (gone != cache.byNote.end()) {
          left.push_back(std::move(gone->second));
          cache.byNote.erase(gone);
        }
      }
      continue;
    }
    const auto hit = cache.byNote.find(note->id);
    const bool cached = hit != cache.byNote.end();
    const qint64 noteRevision =
        cached && entriesKept ? hit->second.entriesRevision : entries.noteRevision(note->id);
    if (!cached && noteRevision == 0) continue;  // never had a task

    std::optional<TaskDocVersion> version;
    // While the generation is unchanged the stored record pointer is followed without a lookup.
    // The record's revision is read afresh, so an edited document still shows as a new version.
    if (cached && recordsKept) {
      if (hit->second.version) version = TaskDocVersion{hit->second.version->record, hit->second.version->record->revision};
    } else if (cache.versionOf) {
      version = cache.versionOf(note->id);
    }
    if (cached) {
      NoteTaskItems &kept = hit->second;
      // An unchanged note is in neither `left` nor `builtIds`, so its items stay in the last list
      // untouched.
      if (kept.note.isSameObject(note) && kept.version == version && kept.entriesRevision == noteRevision) {
        kept.mark = mark;
        continue;
      }
      // The cache entry is emptied by this move and must not stay so: it is replaced once the new
      // result is built, or erased when there is no document.
      left.push_back(std::move(kept));
    }

    QList<const TaskEntry *> own = entries.noteEntries(note->id);
    own.removeIf([](const TaskEntry *entry) { return entry->dismissed.v; });
    std::stable_sort(own.begin(), own.end(), [](const TaskEntry *a, const TaskEntry *b) { return a->addedAt < b->addedAt; });
    QList<TaskEntry> sorted;
    sorted.reserve(own.size());
    for (const TaskEntry *entry : std::as_const(own)) sorted.append(*entry);
    std::optional<NoteTaskItems> built =
        buildNoteTaskItems(note, sorted, documentOf ? documentOf(note->id) : nullptr, version);
    ++cache.noteBuilds;
    if (!built) {
      if (cached) cache.byNote.erase(hit);
      continue;
    }
    built->entriesRevision = noteRevision;
    built->mark = mark;
    builtIds.push_back(note->id);
    cache.byNote.insert_or_assign(note->id, std::move(*built));
  }
  // Notes that left the list (gone, archived, hidden, without a document) take their items.
  for (const QString &id : std::as_const(unseen)) {
    const auto gone = cache.byNote.find(id);
    if (gone == cache.byNote.end()) continue;
    left.push_back(std::move(gone->second));
    cache.byNote.erase(gone);
  }
  for (auto it = cache.byNote.begin(); !only && it != cache.byNote.end();) {
    if (it->second.mark == mark) {
      ++it;
      continue;
    }
    left.push_back(std::move(it->second));
    it = cache.byNote.erase(it);
  }

  // A note whose cached result is rebuilt counts twice, once leaving and once coming: 32 such
  // notes make 64 and are merged, 33 make 66 and lead to a full sort.
  const bool merge = cache.last && left.size() + builtIds.size() <= kMergeAtMost;
  if (merge) {
    std::vector<const TaskItem *> leavingOpen;
    std::vector<const TaskItem *> leavingDone;
    // The leaving notes are taken out of `pickNotes` before the rebuilt ones are looked at, so a
    // note that still has a pick is put back and one that lost it is not.
    for (const NoteTaskItems &items : left) {
      cache.pickNotes.remove(items.note->id);
      for (const TaskItem &item : items.open) leavingOpen.push_back(&item);
      for (const TaskItem &item : items.done) leavingDone.push_back(&item);
    }
    std::vector<const TaskItem *> comingOpen;
    std::vector<const TaskItem *> comingDone;
    for (const QString &id : builtIds) {
      const NoteTaskItems &items = cache.byNote.at(id);
      if (holdsPick(items)) cache.pickNotes.insert(id);
      for (const TaskItem &item : items.open) comingOpen.push_back(&item);
      for (const TaskItem &item : items.done) comingDone.push_back(&item);
    }
    list.open = mergedTaskItems(cache.last->open, leavingOpen, comingOpen, compareOpenItems);
    list.done = mergedTaskItems(cache.last->done, leavingDone, comingDone, doneBefore);

    // Do now: only the candidates' items can be the winner or overruled.
    std::vector<const TaskItem *> candidates;
    std::vector<const TaskItem *> picks;
    for (const QString &id : std::as_const(cache.pickNotes)) {
      const auto items = cache.byNote.find(id);
      if (items == cache.byNote.end()) continue;
      for (const TaskItem &item : items->second.open) {
        if (item.entry.doNow.v) candidates.push_back(&item);
        if (isPickOrDoNow(item)) picks.push_back(&item);
      }
    }
    const TaskItem *winner = nullptr;
    for (const TaskItem *item : candidates) {
      const TaskEntry &e = item->entry;
      if (!winner || e.doNow.at > winner->entry.doNow.at || (e.doNow.at == winner->entry.doNow.at && e.id > winner->entry.id))
        winner = item;
    }
    // The last list carries the flags of the previous build, so they are cleared as well as set.
    // `changeAt` is called only on a difference, because it copies a block that another list
    // shares.
    for (const TaskItem *item : candidates) {
      const qsizetype at = placeOfTaskItem(list.open, *item, compareOpenItems);
      const bool overruled = item != winner;
      if (at >= 0 && list.open[at].doNowOverruled != overruled) list.open.changeAt(at).doNowOverruled = overruled;
    }
    // `pickNotes` is a hash set without a useful order, so the picks are sorted here.
    std::sort(picks.begin(), picks.end(), [](const TaskItem *a, const TaskItem *b) { return compareOpenItems(*a, *b); });
    for (const TaskItem *item : picks) {
      TaskItem copy = *item;
      copy.doNowOverruled = item->entry.doNow.v && item != winner;
      list.picks.append(std::move(copy));
    }
  } else {
    std::vector<const TaskItem *> open;
    std::vector<const TaskItem *> done;
    cache.pickNotes.clear();
    // The map is walked in no fixed order. The result is still the same each time because both
    // sorts below use a total order.
    for (const auto &[id, items] : cache.byNote) {
      if (holdsPick(items)) cache.pickNotes.insert(id);
      for (const TaskItem &item : items.open) open.push_back(&item);
      for (const TaskItem &item : items.done) done.push_back(&item);
    }
    std::sort(open.begin(), open.end(), [](const TaskItem *a, const TaskItem *b) { return compareOpenItems(*a, *b); });
    std::sort(done.begin(), done.end(), [](const TaskItem *a, const TaskItem *b) { return doneBefore(*a, *b); });
    const TaskItem *winner = nullptr;
    for (const TaskItem *item : open) {
      const TaskEntry &e = item->entry;
      if (!e.doNow.v) continue;
      if (!winner || e.doNow.at > winner->entry.doNow.at || (e.doNow.at == winner->entry.doNow.at && e.id > winner->entry.id))
        winner = item;
    }
    for (const TaskItem *item : open) {
      TaskItem copy = *item;
      copy.doNowOverruled = item->entry.doNow.v && item != winner;
      list.open.append(std::move(copy));
    }
    for (const TaskItem *item : done) list.done.append(*item);
    list.picks = picksOf(list.open);
  }

  // The next build merges into this copy. It shares its blocks with the returned list, so keeping
  // it does not copy the items.
  cache.last = std::make_shared<TaskList>(list);
  cache.lastRecordsGeneration = generation;
  cache.lastEntriesRevision = entriesRevision;
  return list;
}

// The oldest tasks note wins, and on equal creation times the first in the list. Each note given
// is considered, archived and trashed ones too.
std::optional<Note> findTasksNote(const QList<Note> &notes) {
  std::optional<Note> found;
  for (const Note &note : notes)
    if (note.isTasksNote() && (!found || note->createdAt < (*found)->createdAt)) found = note;
  return found;
}

bool noteHoldsOnlyTasks(const Note &note) { return holdsOnlyTasks(note->body); }

// The filter lets every note through unless the tasks note holds nothing but tasks; then it leaves
// out that one. The choice is made when the filter is created, and it holds a copy of the id, so
// it does not depend on `notes` afterwards.
std::function<bool(const Note &)> tasksNoteFilter(const QList<Note> &notes) {
  const std::optional<Note> found = findTasksNote(notes);
  if (!found || !noteHoldsOnlyTasks(*found)) return [](const Note &) { return true; };
  return [id = (*found)->id](const Note &note) { return note->id != id; };
}

}  // namespace tuvo
