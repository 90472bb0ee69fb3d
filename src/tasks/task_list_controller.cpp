/*
 * Turns what the user does with tasks into edits of note text and of task entries, and serves
 * lists built from both. A change signalled by the notes or the tracker drops the cached list; the
 * next taskList() call rebuilds it, and visibleItems and visiblePicks filter the result. Text
 * edits go through editNoteText and are followed by a tracker refresh before entries are looked up
 * again. Coroutines test a guarded pointer and m_disposed before they touch the controller after
 * an await, since it may be gone by then. The Up next steps share m_scanAfter, m_newSince and
 * m_justDoneId, which must be set and cleared together.
 */
#include "tasks/task_list_controller.h"

#include "model/text_replacements.h"

#include "formats/blocks/format_span_edits.h"
#include "model/doc_anchor.h"
#include "model/edit_range.h"
#include "model/note_doc.h"
#include "model/note_store.h"
#include "model/text_replacements.h"
#include "store/json_file_store.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "tasks/task_tracker.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace tuvo {

namespace {

// The box characters of the two line forms.
constexpr QChar kOpenBox = QChar(0x2610);
constexpr QChar kTickedBox = QChar(0x2611);

// pos may equal body.size(). Position 0 is tested first, so the character before the text is never
// read.
bool isLineStartIn(const QString &body, qsizetype pos) { return pos == 0 || body.at(pos - 1) == u'\n'; }

// Where removed text goes back and in what form, so that it never splits a line that changed
// after the removal: text that began with its line break goes to a line end, other text to a
// line start, both at or before the remembered offset.
std::pair<qsizetype, QString> restorePlacement(const QString &body, qsizetype start, QString text) {
  // The note may have become shorter since the removal, so the remembered offset is brought back
  // into the text.
  const qsizetype pos = std::clamp<qsizetype>(start, 0, body.size());
  if (text.startsWith(u'\n')) {
    if (pos == body.size() || body.at(pos) == u'\n') return {pos, text};
    // Offset 0 is handled apart because lastIndexOf takes a start of -1 to mean the last character
    // and would search the whole text.
    const qsizetype end = pos == 0 ? -1 : body.lastIndexOf(u'\n', pos - 1);
    // With body "one\ntwo", start 5 and text "\nx", the break found is at 3 and the result is
    // "one\nx\ntwo".
    if (end >= 0) return {end, text};
    // No line ends before the offset, so the text becomes the first line and its break moves from
    // front to back: "\nx" goes in as "x\n".
    return {0, text.mid(1) + u'\n'};
  }
  // Walks back to the start of the line that holds the offset; it stops at 0 at the latest, which
  // counts as a line start.
  qsizetype at = pos;
  while (!isLineStartIn(body, at)) --at;
  if (at == body.size() && !body.isEmpty() && !body.endsWith(u'\n')) return {at, u'\n' + text};
  // Text that was the whole note has no break of its own. Without one here, "x" put before "two"
  // would give "xtwo".
  if (at < body.size() && !text.endsWith(u'\n')) text += u'\n';
  return {at, text};
}

}  // namespace

// A stored value without a string id and an integer end reads the same as no choice at all.
std::optional<ChosenOver> loadChosenOver(TaskTracker &tracker) {
  const json::Value value = tracker.settings().get(TaskListController::kChosenOverKey);
  if (!value.isObject()) return std::nullopt;
  const json::Value id = value.toObject().value(u"id");
  const json::Value end = value.toObject().value(u"end");
  if (!id.isString() || !end.isInt()) return std::nullopt;
  return ChosenOver{id.toString(), end.toInt()};
}

// There is one key for all tasks, so a new choice replaces the last; readers must compare the id
// before they use the end.
void saveChosenOver(TaskTracker &tracker, const ChosenOver &value) {
  json::Object object;
  object.insert(QStringLiteral("id"), value.id);
  object.insert(QStringLiteral("end"), value.end);
  tracker.settings().put(TaskListController::kChosenOverKey.toString(), json::Value(std::move(object)));
}

TaskListController::TaskListController(CanEditNote canEditNote, TaskTracker &tracker, NoteStore &notes,
                                       const Clock &clock, QObject *parent)
    : Observable(parent), m_canEditNote(std::move(canEditNote)), m_tracker(tracker), m_notes(notes), m_clock(clock) {
  // The version pairs the record's address with its revision, so both a replaced record and a new
  // revision of the same one count as a change.
  m_cache.versionOf = [this](const QString &noteId) -> std::optional<TaskDocVersion> {
    if (!m_tracker.isLoaded() || !m_tracker.docs()) return std::nullopt;
    const DocRecord *record = m_tracker.docs()->cached(noteId);
    if (!record) return std::nullopt;
    return TaskDocVersion{record, record->revision};
  };
  m_cache.recordsGeneration = [this]() -> qint64 {
    return m_tracker.isLoaded() && m_tracker.docs() ? m_tracker.docs()->recordsGeneration() : -1;
  };
  connect(&m_notes, &Observable::changed, this, &TaskListController::dropList);
  connect(&m_tracker, &Observable::changed, this, &TaskListController::dropList);
}

// May be called more than once. Coroutines still running see m_disposed when they resume and stop
// before further edits.
void TaskListController::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  disconnect(&m_notes, nullptr, this, nullptr);
  disconnect(&m_tracker, nullptr, this, nullptr);
  m_revealRequest.reset();
}

// Ends the life of the reference taskList() handed out, so code that changes the store while
// walking a list copies it first. After dispose the list is still dropped but nobody is told.
void TaskListController::dropList() {
  m_list.reset();
  if (!m_disposed) notifyChanged();
}

// Builds on demand, so several changes in a row cost one build at the next read. The reference
// holds only until dropList runs.
const TaskList &TaskListController::taskList() {
  if (!m_list) {
    QList<Note> visible;
    visible.reserve(m_notes.notes().size());
    for (const Note &note : m_notes.notes())
      if (note.isLive() && !m_notes.isErased(note->id)) visible.append(note);
    const TaskStore &store = m_tracker.store();
    // What changed since the last build, when the stores can tell: one replaced note and the
    // notes whose entries changed.
    std::optional<QSet<QString>> changed;
    if (m_lastBuild) {
      // With 7 changes at the last build, 7 now means no note was replaced and 8 with a replaced
      // id means just that note. At 9 the set stays unset, because only the last replaced id is
      // known.
      const quint64 count = m_notes.changeCount();
      if (count == m_lastBuild->noteChanges)
        changed.emplace();
      else if (count == m_lastBuild->noteChanges + 1 && !m_notes.lastReplacedId().isEmpty())
        changed = QSet<QString>{m_notes.lastReplacedId()};
      const DocStore *docs = m_tracker.isLoaded() ? m_tracker.docs() : nullptr;
      // Every source has to answer. If one can't, the set is dropped for good, since a partial set
      // would make the build keep outdated items for the notes it lacks.
      for (const std::optional<QSet<QString>> &more :
           {store.notesChangedSince(m_lastBuild->entriesRevision),
            docs ? docs->markedSince(m_lastBuild->docMarks) : std::optional<QSet<QString>>()}) {
        if (changed && more)
          changed->unite(*more);
        else
          changed.reset();
      }
    }
    const DocStore *docs = m_tracker.isLoaded() ? m_tracker.docs() : nullptr;
    // The counters are taken before the build runs, so a change made during it counts as newer and
    // is picked up next time.
    m_lastBuild = BuildPoint{m_notes.changeCount(), store.revision(), docs ? docs->markCount() : -1};
    m_cache.changedNotes = std::move(changed);
    const TaskEntrySource entries{[&store] { return store.revision(); },
                                  [&store](const QString &noteId) { return store.noteRevision(noteId); },
                                  [&store](const QString &noteId) { return store.noteEntryRefs(noteId); }};
    m_list = buildTaskList([this](const QString &id) { return documentOf(id); }, entries, visible, m_cache);
    // Tells visibleItems that its kept result belongs to an older list.
    ++m_listSerial;
  }
  return *m_list;
}

// Looks only at cached records and gives null when the tracker isn't loaded or has no record.
// Fetch the pointer anew after an await instead of keeping it.
NoteDoc *TaskListController::documentOf(const QString &noteId) const {
  if (!m_tracker.isLoaded() || !m_tracker.docs()) return nullptr;
  DocRecord *record = m_tracker.docs()->cached(noteId);
  return record ? &record->document() : nullptr;
}

// taskList() must come first, as it may raise m_listSerial, which the kept result is checked
// against. A change in what m_isWaiting answers shows here only once m_waitingSerial or the list
// changes too.
TaskItems TaskListController::visibleItems(const std::optional<QString> &noteId) {
  const TaskList &list = taskList();
  if (m_visible.listSerial == m_listSerial && m_visible.waitingSerial == m_waitingSerial && m_visible.noteId == noteId)
    return m_visible.items;
  TaskItems items = list.openItemsOfNote(noteId);
  if (m_isWaiting) {
    // The workspace's test looks at the task's note, and reading a note costs more than the
    // lookup: each note is asked once however many tasks it holds.
    QHash<QString, bool> verdicts;
    items.removeIf([&](const TaskItem &item) {
      const auto known = verdicts.constFind(item.note->id);
      if (known != verdicts.cend()) return *known;
      const bool waiting = m_isWaiting(item);
      verdicts.insert(item.note->id, waiting);
      return waiting;
    });
  }
  // Only one result is kept, so asking for two notes in turn filters anew each time.
  m_visible = VisibleItems{m_listSerial, m_waitingSerial, noteId, items};
  return items;
}

// Filters a copy, so the result stays valid while the store changes. The note is compared first,
// which spares the costlier waiting test for other notes.
QList<TaskItem> TaskListController::visiblePicks(const std::optional<QString> &noteId) {
  QList<TaskItem> picks = taskList().picks;
  picks.removeIf([&](const TaskItem &item) {
    return (noteId && item.note->id != *noteId) || (m_isWaiting && m_isWaiting(item));
  });
  return picks;
}

QCoro::Task<void> TaskListController::refresh() { co_await m_tracker.refresh(); }

// start and end are offsets into the body of the note passed in, so it must be the current one. An
// empty range inserts and an empty replacement deletes. The last number of the range is where the
// new text ends: 6 characters put in at 10 give 10, 10, 16.
void TaskListController::editNoteText(const Note &note, qsizetype start, qsizetype end, const QString &replacement) {
  const ReplacedText edited =
      applyTextReplacements(note->body, note->formats, note->attachments, {TextReplacement{start, end, replacement}});
  m_notes.updateContentFromEditor(note->id, edited.body, edited.spans, edited.attachments,
                                  EditRange{start, end, start + replacement.size()});
}

// Without a noteId the task goes to the tasks note; when no target note is found, a new one is
// created with the task in it. Gives none for blank text or a note that can't be edited, and also
// when no matching open entry turns up after the refresh.
QCoro::Task<std::optional<QString>> TaskListController::addTask(QString text, std::optional<QString> noteId) {
  const QString words = text.trimmed();
  if (words.isEmpty()) co_return std::nullopt;
  // Taken before the edit, so that the entry the refresh adds for the new line has an addedAt no
  // earlier than this.
  const qint64 t = nowMillis();
  std::optional<Note> target = noteId ? m_notes.findNote(noteId) : taskList().tasksNote;
  if (target && !canEditNote(*target)) co_return std::nullopt;

  QString targetId;
  const QString line = QString(kOpenBox) + u' ' + words;
  if (!target) {
    targetId = m_notes.createNote(QStringLiteral("Tasks\n") + line)->id;
  } else {
    targetId = (*target)->id;
    const QString &body = (*target)->body;
    // Keeps the new task off the end of an existing line; an empty body or one ending in a break
    // needs no other.
    const bool needsBreak = !body.isEmpty() && !body.endsWith(u'\n');
    editNoteText(*target, body.size(), body.size(), needsBreak ? u'\n' + line : line);
  }

  QPointer<TaskListController> self(this);
  co_await refresh();
  if (!self || m_disposed) co_return std::nullopt;
  std::optional<QString> result;
  // If several entries match, the last one in the open order wins.
  for (const TaskItem &item : taskList().open)
    if (item.note->id == targetId && item.entry.addedAt >= t) result = item.id();
  co_return result;
}

// Finds the line a task stands on now. It refreshes first and then reads note, document and entry
// again, because the item passed in may be from an older list.
QCoro::Task<std::optional<LocatedTaskLine>> TaskListController::locateTaskLine(TaskItem item) {
  QPointer<TaskListController> self(this);
  co_await refresh();
  if (!self || m_disposed) co_return std::nullopt;
  const std::optional<Note> note = m_notes.findNote(item.note->id);
  NoteDoc *document = documentOf(item.note->id);
  const std::optional<TaskEntry> entry = m_tracker.store().entryById(item.id());
  if (!note || !document || !entry) co_return std::nullopt;
  // The anchor is resolved in the document but the line is cut from the note's body, so the two
  // texts must be equal or the edit would hit the wrong characters.
  if (document->text() != (*note)->body || !canEditNote(*note)) co_return std::nullopt;

  const QList<ChecklistLine> lines = parseChecklistLines((*note)->body);
  std::vector<DocTextRange> ranges;
  ranges.reserve(lines.size());
  for (const ChecklistLine &line : lines) ranges.push_back({line.lineStart, line.lineEnd});
  // The result is used as an index into lines, so ranges must keep the same order and length as
  // lines.
  const qsizetype index = document->offsetOfAnchor(ranges, entry->anchor);
  if (index < 0 || index >= lines.size()) co_return std::nullopt;
  co_return LocatedTaskLine{*note, lines[index]};
}

// False means the text was left alone. Once the edit is made the answer is true, even if the
// controller goes away during the refresh.
QCoro::Task<bool> TaskListController::toggleDone(TaskItem item, bool done) {
  QPointer<TaskListController> self(this);
  const std::optional<LocatedTaskLine> located = co_await locateTaskLine(item);
  if (!self || m_disposed || !located) co_return false;

  const QString &body = located->note->body;
  const ChecklistLine &line = located->line;
  // Ends where the task's words begin, so a box or bracket within the words is never taken for the
  // checkbox.
  const QStringView prefix = QStringView(body).sliced(line.lineStart, line.textStart - line.lineStart);
  qsizetype at = -1;
  for (qsizetype i = 0; i < prefix.size(); ++i)
    if (prefix[i] == kOpenBox || prefix[i] == kTickedBox) {
      at = i;
      break;
    }
  QString replacement;
  if (at >= 0) {
    replacement = done ? QString(kTickedBox) : QString(kOpenBox);
  } else {
    const qsizetype bracket = prefix.indexOf(u'[');
    if (bracket < 0 || bracket + 1 >= prefix.size()) co_return false;
    // For "- [ ] milk" the bracket is at 2, so the character at 3 is replaced, giving "- [x]
    // milk".
    at = bracket + 1;
    replacement = done ? QStringLiteral("x") : QStringLiteral(" ");
  }
  // One character replaces one, so all other offsets in the note stay as they were.
  editNoteText(located->note, line.lineStart + at, line.lineStart + at + 1, replacement);

  const qint64 n = nowMillis();
  // Ticking and unticking both take the task out of Up next and Do now. All stamped fields share
  // one time.
  updateEntry(item, [&](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.doneAt = StampedValue<std::optional<qint64>>{done ? std::optional<qint64>(n) : std::nullopt, n};
    changes.dot = StampedValue<bool>{false, n};
    changes.doNow = StampedValue<bool>{false, n};
    changes.touchedAt = n;
    // A reopened task goes to the end of the open order, because orderTime prefers enteredAt to
    // addedAt.
    if (!done) changes.enteredAt = n;
    return entry.copyWith(changes);
  });
  co_await refresh();
  // The rescan may bring the note's document up to date without a change of the store, and
  // a list built between the edit and the rescan would miss the line.
  if (self && !m_disposed) dropList();
  co_return true;
}

// Deletes the task's line, or marks the entry dismissed when its note can't be edited. Gives none
// when nothing was done, and also when the controller is gone after the deletion.
QCoro::Task<std::optional<TaskListController::UndoAction>> TaskListController::removeTask(TaskItem item) {
  QPointer<TaskListController> self(this);
  const std::optional<LocatedTaskLine> located = co_await locateTaskLine(item);
  if (!self || m_disposed) co_return std::nullopt;
  if (!located) {
    const std::optional<Note> note = m_notes.findNote(item.note->id);
    // In an editable note a line that can't be located is left alone rather than dismissed.
    if (!note || canEditNote(*note)) co_return std::nullopt;
    const auto setDismissed = [this, item](bool dismissed) {
      const qint64 n = nowMillis();
      updateEntry(item, [&](const TaskEntry &entry) {
        TaskEntryChanges changes;
        changes.dismissed = StampedValue<bool>{dismissed, n};
        return entry.copyWith(changes);
      });
    };
    setDismissed(true);
    co_return UndoAction([self, setDismissed]() -> QCoro::Task<void> {
      // setDismissed holds a plain this, so it may run only after the guarded pointer has been
      // tested.
      const TaskListController *alive = self.data();
      if (alive && !alive->m_disposed) setDismissed(false);
      co_return;
    });
  }

  const QString &body = located->note->body;
  const ChecklistLine &line = located->line;
  const bool last = line.lineEnd >= body.size();
  // The last line takes the break before it, others the one after. In "a\nb", removing "b" cuts 1
  // to 3 and leaves "a"; removing "a" cuts 0 to 2 and leaves "b".
  const qsizetype start = last && line.lineStart > 0 ? line.lineStart - 1 : line.lineStart;
  const qsizetype end = last ? body.size() : line.lineEnd + 1;
  const QString removed = body.mid(start, end - start);
  const QString noteId = located->note->id;
  // Read before the edit, so that undo can bring back the entry as it was.
  const std::optional<TaskEntry> remembered = m_tracker.store().entryById(item.id());

  editNoteText(located->note, start, end, QString());
  co_await refresh();
  if (!self || m_disposed) co_return std::nullopt;

  co_return UndoAction([self, noteId, start, removed, remembered]() -> QCoro::Task<void> {
    TaskListController *before = self.data();
    if (!before || before->m_disposed) co_return;
    const std::optional<Note> note = before->m_notes.findNote(noteId);
    if (!note) co_return;
    // Marks the start of the undo: an entry with an earlier addedAt can't be the one made for the
    // restored line, even if its words are the same.
    const qint64 t = before->nowMillis();
    const auto [at, text] = restorePlacement((*note)->body, start, removed);
    before->editNoteText(*note, at, at, text);
    co_await before->refresh();
    TaskListController *after = self.data();
    if (!after || after->m_disposed || !remembered) co_return;
    const TaskItems open = after->taskList().open;  // kept while the store changes
    for (const TaskItem &restored : open) {
      if (restored.note->id != noteId || restored.entry.addedAt < t || restored.entry.words.v != remembered->words.v)
        continue;
      // Puts the remembered state on the new entry's id and anchor, so the restored line gets its
      // old state back. Only the first match is rebound.
      after->m_tracker.store().put(remembered->rebind(restored.entry.anchor, restored.id(), restored.entry.words));
      break;
    }
  });
}

// Works on the stored entry, not the item's copy, so values that changed since the list was built
// are kept. Does nothing if the entry is gone.
void TaskListController::updateEntry(const TaskItem &item, const std::function<TaskEntry(const TaskEntry &)> &change) {
  const std::optional<TaskEntry> stored = m_tracker.store().entryById(item.id());
  if (stored) m_tracker.store().put(change(*stored));
}

void TaskListController::clearTaskPicks(const QList<TaskItem> &items) {
  const qint64 n = nowMillis();
  for (const TaskItem &item : items) {
    // Entries with nothing to clear are skipped, so they get no new stamp.
    if (!item.entry.dot.v && !item.isDoNow()) continue;
    updateEntry(item, [n](const TaskEntry &entry) {
      TaskEntryChanges changes;
      changes.dot = StampedValue<bool>{false, n};
      changes.doNow = StampedValue<bool>{false, n};
      return entry.copyWith(changes);
    });
  }
}

// Clears only picks that are visible for this note filter. The explicit notice is needed when
// there are none, as then only the controller's own state has changed.
void TaskListController::chooseAgain(const std::optional<QString> &noteId) {
  resetPickState();
  clearTaskPicks(visiblePicks(noteId));
  notifyChanged();
}

// ---- Up next

QDateTime TaskListController::localNow() const { return m_clock.now().toDateTime(QTimeZone::systemTimeZone()); }

QDateTime TaskListController::today() const {
  return QDateTime(localNow().date(), QTime(0, 0), QTimeZone::systemTimeZone());
}

// The end of day offer needs a late enough hour, no dismissal today and at least one task done
// since local midnight.
UpNextView TaskListController::upNextView(const std::optional<QString> &noteId) {
  const QDateTime now = localNow();
  const TaskItems items = visibleItems(noteId);
  const bool offer = now.time().hour() >= kEndOfDayHour && m_endOfDayHandledDay != now.date() &&
                     taskList().doneCountSince(today(), noteId) > 0;
  return computeUpNext(items, visiblePicks(noteId), offer, m_scanAfter, m_newSince);
}

qint64 TaskListController::maxOrderTime() {
  // The open order sorts by order time first.
  const TaskItems &open = taskList().open;
  // The last open item has the latest order time: 5, 8 and 12 give 12. No open tasks give 0.
  return open.isEmpty() ? 0 : std::max<qint64>(0, orderTime(open.last().entry));
}

// Leaves one task holding Do now. The others are looked for in the picks of all notes, not just
// the visible ones; they lose doNow but keep their dot.
void TaskListController::makeDoNow(const TaskItem &item) {
  resetPickState();
  // Remembers how far the open order reached at this choice; completeTask reads it back.
  saveChosenOver(m_tracker, ChosenOver{item.id(), maxOrderTime()});
  const qint64 n = nowMillis();
  const QList<TaskItem> picks = taskList().picks;  // kept while the store changes
  for (const TaskItem &other : picks) {
    if (!other.entry.doNow.v || other.id() == item.id()) continue;
    if (std::optional<TaskEntry> stored = m_tracker.store().entryById(other.id())) {
      TaskEntryChanges changes;
      changes.doNow = StampedValue<bool>{false, n};
      m_tracker.store().put(stored->copyWith(changes));
    }
  }
  updateEntry(item, [n](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.dot = StampedValue<bool>{true, n};
    changes.doNow = StampedValue<bool>{true, n};
    changes.touchedAt = n;
    return entry.copyWith(changes);
  });
}

// Leaves enteredAt alone, so the task's order time doesn't change.
void TaskListController::addToUpNext(const TaskItem &item) {
  const qint64 n = nowMillis();
  updateEntry(item, [n](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.dot = StampedValue<bool>{true, n};
    changes.touchedAt = n;
    return entry.copyWith(changes);
  });
}

// The challenger is passed over and the scan goes on after it. With no one remaining the champion
// has won, and makeDoNow clears m_scanAfter again.
void TaskListController::keepChampion(const UpNextPair &pair) {
  if (!pair.championPicked) addToUpNext(pair.champion);
  m_scanAfter = pair.challenger;
  if (pair.remaining == 0) makeDoNow(pair.champion);
  else notifyChanged();
}

// Both tasks end up in Up next; the challenger becomes Do now only when no one remains to compare.
void TaskListController::pickChallenger(const UpNextPair &pair) {
  if (!pair.championPicked) addToUpNext(pair.champion);
  addToUpNext(pair.challenger);
  m_scanAfter = pair.challenger;
  if (pair.remaining == 0) makeDoNow(pair.challenger);
  else notifyChanged();
}

QCoro::Task<void> TaskListController::completeTask(TaskItem item, std::optional<QString> noteId) {
  // Reads the item as it was before the tick, since toggleDone stamps doNow anew.
  const qint64 a = item.entry.doNow.v ? item.entry.doNow.at : nowMillis();
  const std::optional<ChosenOver> chosen = loadChosenOver(m_tracker);
  const qint64 e = chosen && chosen->id == item.id() ? chosen->end : 0;
  QPointer<TaskListController> self(this);
  const bool ticked = co_await toggleDone(item, true);
  if (!self || m_disposed || !ticked) co_return;
  m_scanAfter.reset();
  // The later time wins: chosen at 900 with an order end of 700 gives 900. A choice saved for
  // another task counts as 0.
  m_newSince = std::max(e, a);
  m_justDoneId = item.id();
  continueAfterDone(noteId);
}

// When the remaining picks already decide the next task, it becomes Do now at once. With no picks
// left the state is reset, which also clears the m_newSince and m_justDoneId that completeTask has
// just set.
void TaskListController::continueAfterDone(const std::optional<QString> &noteId) {
  const QList<TaskItem> picks = visiblePicks(noteId);
  const bool anyPicked =
      std::any_of(picks.begin(), picks.end(), [](const TaskItem &i) { return i.isPicked() || i.isDoNow(); });
  if (anyPicked) {
    const UpNextView view = upNextView(noteId);
    if (const auto *decided = std::get_if<UpNextDecided>(&view.state); decided && !decided->item.isDoNow()) {
      makeDoNow(decided->item);
      return;
    }
  } else {
    resetPickState();
  }
  notifyChanged();
}

// Gives none once the pick state is reset or restarted, even though the task itself is still done.
std::optional<TaskItem> TaskListController::justDoneItem() {
  if (!m_newSince || !m_justDoneId) return std::nullopt;
  return taskList().itemById(*m_justDoneId);
}

void TaskListController::resetPickState() {
  m_scanAfter.reset();
  m_newSince.reset();
  m_justDoneId.reset();
}

// Keeps a starting time but forgets the task just done. It sends no notice itself.
void TaskListController::restartPickAfter(qint64 newSince) {
  m_scanAfter.reset();
  m_newSince = newSince;
  m_justDoneId.reset();
}

void TaskListController::dismissEndOfDay() {
  // The date is remembered, not a flag, so the offer can return the next day.
  m_endOfDayHandledDay = localNow().date();
  resetPickState();
  notifyChanged();
}

void TaskListController::revealTask(const QString &taskId) {
  ++m_revealCount;
  // The count makes two requests for the same task differ. The request is stored before the signal
  // so that a receiver can take it right away; a newer one replaces one not yet taken.
  m_revealRequest = TaskRevealRequest{taskId, m_revealCount};
  emit revealRequested();
}

std::optional<TaskRevealRequest> TaskListController::takeRevealRequest() {
  // Taking the request empties it, so each is handed out at most once.
  return std::exchange(m_revealRequest, std::nullopt);
}

}  // namespace tuvo
