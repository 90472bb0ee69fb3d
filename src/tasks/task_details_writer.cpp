/*
 * Turns an edit of a task's details into a small replacement in the note's text and applies such
 * edits in turn. The text functions work on plain strings: they find the task line, build the new
 * body and narrow the difference to one range. The writer stores requests in a shared state, and a
 * single coroutine takes them from there, locates the task afresh, edits the note and waits for a
 * refresh before the next round. That state outlives the writer while a round is still waiting.
 */
#include "tasks/task_details_writer.h"

#include "core/text/changed_range.h"
#include "tasks/task_list_controller.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace tuvo {

namespace {

// Counts characters, not columns: a tab is one, like a space.
qsizetype detailsIndentOf(QStringView line) {
  qsizetype p = 0;
  while (p < line.size() && (line[p] == u' ' || line[p] == u'\t')) ++p;
  return p;
}

bool detailsLineBlank(QStringView line) { return line.trimmed().isEmpty(); }

}  // namespace

QString writeTaskDetails(const QString &body, const ChecklistLine &line, const QString &detailsText) {
  const std::optional<TaskLine> task = findTaskLine(body, line);
  if (!task) return body;
  const qsizetype n = task->line.textStart - task->line.lineStart;
  QStringList oldLines;
  if (task->details) oldLines = body.sliced(task->details->start, task->details->end - task->details->start).split(u'\n');
  // Stays -1 when there is no line with text, so the task's own text offset decides below.
  qsizetype k = -1;
  for (const QString &old : std::as_const(oldLines)) {
    if (detailsLineBlank(old)) continue;
    const qsizetype indent = detailsIndentOf(old);
    if (k < 0 || indent < k) k = indent;
  }
  // Details sit at least as deep as the task's text. With text at offset 6, old lines indented 8
  // and 10 give 8, while a smallest indent of 2 gives 6.
  k = std::max(k, n);

  QString text = detailsText;
  // Pairs go first; replacing lone carriage returns before them would turn each pair into two line
  // feeds.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  QStringList newLines;
  if (!detailsLineBlank(text)) newLines = text.split(u'\n');

  if (!task->details) {
    if (newLines.isEmpty()) return body;
    QStringList block;
    for (const QString &l : std::as_const(newLines)) block.append(detailsLineBlank(l) ? QString() : QString(k, u' ') + l);
    const QString joined = block.join(u'\n');
    const qsizetype lineEnd = task->line.lineEnd;
    // A line feed follows the task line, so the block goes behind it and brings its own. On the
    // last line of the body the feed must come first instead.
    if (lineEnd < body.size()) return QString(body).insert(lineEnd + 1, joined + u'\n');
    return body + u'\n' + joined;
  }

  const qsizetype start = task->details->start;
  const qsizetype end = task->details->end;
  if (newLines.isEmpty()) {
    qsizetype from = start;
    qsizetype to = end < body.size() && body[end] == u'\n' ? end + 1 : end;
    // With "a\nd\nb", removing "d" takes the feed after it and leaves "a\nb". With "a\nd" there is
    // none after, so the one before goes, leaving "a".
    if (to >= body.size() && from > 0 && body[from - 1] == u'\n') --from;
    return QString(body).remove(from, to - from);
  }

  // Removes at most k blanks, so a deeper line keeps its extra indent and compares equal to the
  // text as typed.
  const auto stripped = [k](const QString &old) { return old.sliced(std::min(k, detailsIndentOf(old))); };
  const qsizetype most = std::min(oldLines.size(), newLines.size());
  qsizetype lead = 0;
  while (lead < most && stripped(oldLines[lead]) == newLines[lead]) ++lead;
  qsizetype trail = 0;
  // The bound keeps the two matches from sharing a line: for old "x", "x" and new "x", lead is 1
  // and trail must stay 0, or the line would be written twice.
  while (trail < most - lead &&
         stripped(oldLines[oldLines.size() - 1 - trail]) == newLines[newLines.size() - 1 - trail])
    ++trail;
  QStringList out;
  for (qsizetype i = 0; i < lead; ++i) out.append(oldLines[i]);
  for (qsizetype i = lead; i < newLines.size() - trail; ++i)
    out.append(detailsLineBlank(newLines[i]) ? QString() : QString(k, u' ') + newLines[i]);
  for (qsizetype i = oldLines.size() - trail; i < oldLines.size(); ++i) out.append(oldLines[i]);
  return QString(body).replace(start, end - start, out.join(u'\n'));
}

// The blanks reach as far as the task's text, so typing continues aligned under it.
std::optional<TaskTextEdit> addTaskDetailsEdit(const QString &body, const ChecklistLine &line) {
  const std::optional<TaskLine> task = findTaskLine(body, line);
  if (!task || task->details) return std::nullopt;
  const QString blanks(task->line.textStart - task->line.lineStart, u' ');
  const qsizetype lineEnd = task->line.lineEnd;
  if (lineEnd < body.size()) return TaskTextEdit{lineEnd + 1, lineEnd + 1, blanks + u'\n'};
  return TaskTextEdit{body.size(), body.size(), u'\n' + blanks};
}

std::optional<TaskTextEdit> taskTextEditBetween(const QString &before, const QString &after) {
  if (before == after) return std::nullopt;
  const ChangedRange range = changedRange(before, after);
  return TaskTextEdit{range.start, range.oldEnd, after.sliced(range.start, range.newEnd - range.start)};
}

TaskDetailsWriter::TaskDetailsWriter(TaskListController &controller, TaskItem item)
    : m_state(std::make_shared<State>(std::move(item))) {
  m_state->controller = &controller;
}

// Stops no round by itself; the coroutine sees the flag when it next resumes and then leaves the
// note alone.
TaskDetailsWriter::~TaskDetailsWriter() { m_state->alive = false; }

// Replaces a text still waiting, so quick typing may skip values in between. A running loop picks
// up the new one.
void TaskDetailsWriter::write(const QString &text) {
  m_state->pending = text;
  if (!m_state->running) (void)run(m_state);
}

void TaskDetailsWriter::addDetails() {
  m_state->addPending = true;
  if (!m_state->running) (void)run(m_state);
}

// Takes the shared pointer by value, which keeps the state alive across each wait even when the
// writer is gone.
QCoro::Task<void> TaskDetailsWriter::run(std::shared_ptr<State> s) {
  s->running = true;
  while (s->alive && (s->addPending || s->pending)) {
    if (!s->controller) break;
    // Requests are taken out before the wait, so one that arrives meanwhile is kept for the next
    // round. An add goes first and leaves the pending text in place.
    const bool add = std::exchange(s->addPending, false);
    std::optional<QString> text;
    if (!add) text = std::exchange(s->pending, std::nullopt);
    const std::optional<LocatedTaskLine> located = co_await s->controller->locateTaskLine(s->item);
    // Read again after the wait, because the controller may have been destroyed and the pointer
    // then is null.
    TaskListController *controller = s->controller.data();
    if (!s->alive || !controller || !located) continue;
    const QString &body = located->note->body;
    const std::optional<TaskTextEdit> edit =
        add ? addTaskDetailsEdit(body, located->line)
            : taskTextEditBetween(body, writeTaskDetails(body, located->line, *text));
    if (!edit) continue;
    controller->editNoteText(located->note, edit->start, edit->end, edit->replacement);
    ++s->edits;
    co_await controller->refresh();
  }
  s->running = false;
}

}  // namespace tuvo
