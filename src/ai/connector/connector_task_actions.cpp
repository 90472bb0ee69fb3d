// What the connector's task tools do, by changing the note text alone: lines added, ticked,
// reworded, moved and removed, found again by the ids list_tasks gives out.
#include "ai/connector/connector_actions.h"
#include "ai/connector/connector_arguments.h"
#include "core/text/attachment_char.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A view into the body of task.note, without the line's closing break; it must not outlive that
// note.
QStringView lineOf(const NoteTaskRef &task) {
  return QStringView(task.note->body).sliced(task.line.lineStart, task.line.lineEnd - task.line.lineStart);
}

// Tells the two kinds of checklist line apart: a box character after optional spaces or tabs, or
// else the bracket form that withBoxTicked handles separately.
bool startsWithBox(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return i < line.size() && (line[i] == u'☐' || line[i] == u'☑');
}

// Swaps a single character and leaves indent, bullet and words as they were, so the line keeps its
// length. It looks for the first box in the opposite state, so it expects a line whose state
// really differs; setTaskDone returns early otherwise.
QString withBoxTicked(QStringView line, bool done) {
  QString out = line.toString();
  if (startsWithBox(line)) {
    const qsizetype at = out.indexOf(done ? u'☐' : u'☑');
    if (at >= 0) out[at] = done ? u'☑' : u'☐';
    return out;
  }
  if (done) {
    const qsizetype at = out.indexOf(u"[ ]"_s);
    if (at >= 0) out[at + 1] = u'x';
    return out;
  }
  const qsizetype small = out.indexOf(u"[x]"_s), capital = out.indexOf(u"[X]"_s);
  // Takes whichever ticked bracket comes first, with -1 standing for none. In "- [x] see [X]" the
  // positions are 2 and 10, so the box at 2 is cleared and the words stay untouched.
  const qsizetype at = small < 0 ? capital : capital < 0 ? small : std::min(small, capital);
  if (at >= 0) out[at + 1] = u' ';
  return out;
}

// Lists the note's tasks afresh, because line positions from before an edit no longer hold. Gives
// the first match, or the last one when asked.
std::optional<NoteTaskRef> taskWhere(const Note &note, const std::function<bool(const NoteTaskRef &)> &wanted,
                                     bool last = false) {
  const QList<NoteTaskRef> tasks = listNoteTasks(note);
  std::optional<NoteTaskRef> found;
  for (const NoteTaskRef &t : tasks) {
    if (!wanted(t)) continue;
    found = t;
    if (!last) break;
  }
  return found;
}

}  // namespace

QString checkTaskText(const QString &text) {
  // Trimming comes before the test for line breaks, so a break at either end is dropped and only
  // one inside the text is refused.
  const QString line = checkNoteText(text, 500, u"text"_s).trimmed();
  if (line.isEmpty() || line.contains(u'\n')) throw ToolError(u"A task is one line of text."_s);
  return line;
}

TextReplacement taskRemovalRange(const NoteTaskRef &task) {
  if (lineOf(task).contains(QChar(kAttachmentChar)))
    throw ToolError(u"That task holds an attachment, and assistants can’t remove those."_s);
  const QString &body = task.note->body;
  const qsizetype start = task.line.lineStart, end = task.line.lineEnd;
  // A line takes its own break with it; the last line has none and takes the one before it. In
  // "a\nb", removing a cuts 0 to 2 and leaves "b", while removing b cuts 1 to 3 and leaves "a".
  if (end < body.size()) return {start, end + 1, {}};
  return {start > 0 ? start - 1 : 0, end, {}};
}

NoteTaskRef ConnectorActions::findTask(const QString &id) const {
  const qsizetype tilde = id.indexOf(u'~');
  // The note's id stands before the first tilde, so a missing tilde and an empty note id are both
  // refused here.
  if (tilde <= 0) throw ToolError(u"No task with that id."_s);
  const Note note = writableTextNote(id.left(tilde));
  if (std::optional<NoteTaskRef> task = taskWhere(note, [&](const NoteTaskRef &t) { return t.id == id; })) return *task;
  throw ToolError(u"That task changed; list the tasks again."_s);
}

NoteTaskRef ConnectorActions::addTask(const QString &noteId, const QString &text) {
  const QString words = checkTaskText(text);
  const Note note = writableTextNote(noteId);
  const QString &body = note->body;
  const QString line = checklistPrefixFor(note, false) + words;
  const Note stored = setNoteText(note, body + (body.isEmpty() || body.endsWith(u'\n') ? u""_s : u"\n"_s) + line);
  // The new line is at the end, so the last match is wanted: an earlier task may have the same
  // words.
  return *taskWhere(stored, [&](const NoteTaskRef &t) { return t.text == words; }, true);
}

NoteTaskRef ConnectorActions::setTaskDone(const QString &id, bool done) {
  const NoteTaskRef task = findTask(id);
  // Already in the wanted state, so nothing is written to the note.
  if (task.done == done) return task;
  const QString line = withBoxTicked(lineOf(task), done);
  const Note stored = applyTextReplacements(task.note, {{task.line.lineStart, task.line.lineEnd, line}});
  if (std::optional<NoteTaskRef> changed = taskWhere(stored, [&](const NoteTaskRef &t) { return t.id == id; }))
    return *changed;
  return task;
}

NoteTaskRef ConnectorActions::rewordTask(const QString &id, const QString &text) {
  const QString words = checkTaskText(text);
  const NoteTaskRef task = findTask(id);
  if (lineOf(task).contains(QChar(kAttachmentChar)))
    throw ToolError(u"That task holds an attachment, and assistants can’t remove those."_s);
  // Replaces only from the start of the words, which keeps indent and box. The line's start lies
  // before the edit and so still finds the task afterwards.
  const Note stored = applyTextReplacements(task.note, {{task.line.textStart, task.line.lineEnd, words}});
  return *taskWhere(stored, [&](const NoteTaskRef &t) { return t.line.lineStart == task.line.lineStart; });
}

NoteTaskRef ConnectorActions::moveTask(const QString &id, const std::optional<QString> &beforeTaskId,
                                       const QString &noteId) {
  const NoteTaskRef task = findTask(id);
  const Note target = writableTextNote(noteId);
  if (beforeTaskId == id) return task;
  std::optional<NoteTaskRef> before;
  if (beforeTaskId) {
    before = findTask(*beforeTaskId);
    if (before->note->id != target->id) throw ToolError(u"before_task_id is a task in that note."_s);
  }
  // The line is built anew with the target note's own checklist prefix, so a task moved between
  // notes takes on the style of its new place but keeps its ticked state.
  const QString moved = checklistPrefixFor(target, task.done) + task.text;
  const QString &targetBody = target->body;
  TextReplacement insertion;
  qsizetype expected = 0;
  if (before) {
    insertion = {before->line.lineStart, before->line.lineStart, moved + u'\n'};
    expected = insertion.start;
  } else {
    const bool breakFirst = !targetBody.isEmpty() && !targetBody.endsWith(u'\n');
    insertion = {targetBody.size(), targetBody.size(), (breakFirst ? u"\n"_s : u""_s) + moved};
    // Where the moved line will begin, one further on when a break has to be written first. The
    // task is found again by this position.
    expected = insertion.start + (breakFirst ? 1 : 0);
  }
  const TextReplacement removal = taskRemovalRange(task);
  Note stored = target;
  if (task.note->id == target->id) {
    // Text removed ahead of the insertion pulls the landing place back. With "☐ a", "☐ b" and "☐
    // c" starting at 0, 4 and 8, moving a before c removes 0 to 4 and inserts at 8, so it lands at
    // 4.
    if (insertion.start >= removal.end) expected -= removal.end - removal.start;
    QList<TextReplacement> both{removal, insertion};
    std::stable_sort(both.begin(), both.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    stored = applyTextReplacements(task.note, both);
  } else {
    // Tested before either note is written, so a refusal leaves both as they were. The insertion
    // then goes ahead of the removal, so a failure in between can't lose the task.
    if (targetBody.size() + insertion.text.size() > 1'000'000) throw ToolError(u"That would make the note too long."_s);
    stored = applyTextReplacements(target, {insertion});
    (void)applyTextReplacements(findNote(task.note->id), {removal});
  }
  if (std::optional<NoteTaskRef> landed = taskWhere(stored, [&](const NoteTaskRef &t) { return t.line.lineStart == expected; }))
    return *landed;
  return task;
}

Note ConnectorActions::removeTask(const QString &id) {
  const NoteTaskRef task = findTask(id);
  return applyTextReplacements(task.note, {taskRemovalRange(task)});
}

}  // namespace tuvo
