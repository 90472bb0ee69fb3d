/*
 * Keeps a note's task lines parsed as its text changes and works out which details are folded and
 * how each line shows. taskLines comes first: it sets the m_lines and m_text that the other
 * queries read. foldedDetails then joins those lines with the flags stored in the hints, and
 * lineDisplay searches the arrays built with them. A new parse, a fold stored here, or another
 * note or hints object resets m_folds, and the next query rebuilds it.
 */
#include "editor/note/task_folds.h"

#include "core/text/changed_range.h"
#include "editor/markdown/editing/note_text.h"
#include "tasks/task_hints.h"

#include <algorithm>

namespace tuvo {
namespace {

constexpr qsizetype kKeyCacheLimit = 8192;

// Offsets are absolute, so those of the nested checklist lines move too. The shift is the window's
// start for freshly parsed tasks and the edit's growth, negative after a removal, for kept ones.
void shiftTask(TaskLine &task, qsizetype d) {
  task.line.lineStart += d;
  task.line.lineEnd += d;
  task.line.textStart += d;
  if (!task.details) return;
  task.details->start += d;
  task.details->end += d;
  for (ChecklistLine &inner : task.details->checklistLines) {
    inner.lineStart += d;
    inner.lineEnd += d;
    inner.textStart += d;
  }
}

// A task line whose box stands at the line's start ends every details block above it.
bool startsAtColumnZero(QStringView text, const TaskLine &task) {
  const qsizetype at = task.line.lineStart;
  return at < text.size() && text[at] != u' ' && text[at] != u'\t';
}

}  // namespace

void TaskFolds::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  m_noteId = noteId;
  m_folds.reset();
  // The hints' revision may be unchanged while m_stored still holds the former note's flags; an
  // empty value makes readStoredFolds read again.
  m_storedRevision.reset();
}

void TaskFolds::setHints(TaskHints *hints) {
  m_hints = hints;
  m_folds.reset();
  m_storedRevision.reset();
}

// False leaves m_lines as it was and asks the caller for a whole parse. Offsets in m_lines belong
// to m_text, the old text, until the list is replaced at the end.
bool TaskFolds::reparseAroundChange(const QString &text, const QList<Attachment> &attachments,
                                    std::optional<ChangedRange> known) {
  const QString &old = m_text;
  const ChangedRange change = known ? tightenedRange(old, text, *known) : changedRange(old, text);
  const qsizetype prefix = change.start;
  const qsizetype oldEnd = change.oldEnd;
  const qsizetype delta = change.shift();
  if (m_lines.isEmpty()) {
    // Whether a line holds a box is the line's own matter: in a note without tasks only the
    // lines the edit touched can hold one now, and a long note is not read again per key.
    for (qsizetype start = prefix == 0 ? 0 : text.lastIndexOf(u'\n', prefix - 1) + 1; start <= change.newEnd;) {
      // A new task may own details far below the touched lines, so a box found here calls for the
      // whole parse.
      if (checklistLineAt(text, start)) return false;
      const qsizetype end = text.indexOf(u'\n', start);
      if (end < 0) break;
      start = end + 1;
    }
    return true;
  }

  // From the last task at column 0 that starts before the change (the text before it is
  // untouched) to the first one after it whose preceding line break is untouched too.
  qsizetype from = 0, firstKept = m_lines.size(), before = 0;
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    const TaskLine &task = m_lines[i];
    // Its first character must be untouched: an edit there may indent it into the details above.
    if (task.line.lineStart >= prefix) break;
    if (startsAtColumnZero(old, task)) {
      from = task.line.lineStart;
      before = i;
    }
  }
  for (qsizetype i = before; i < m_lines.size(); ++i) {
    const TaskLine &task = m_lines[i];
    // With a task at 40 its line break is at 39: a change ending at 39 leaves the break alone,
    // while one ending at 40 took it in and may have joined the two lines.
    if (task.line.lineStart - 1 >= oldEnd && task.line.lineStart > from && startsAtColumnZero(old, task)) {
      firstKept = i;
      break;
    }
  }
  // With column 0 tasks at 0, 20 and 40, a change of 25..27 into 25..30 has delta 3: from is 20,
  // firstKept 2 and to 43. The task at 0 is copied, 20..43 is parsed, and the one at 40 moves to
  // 43.
  const qsizetype to = firstKept < m_lines.size() ? m_lines[firstKept].line.lineStart + delta : text.size();
  if (to < from) return false;

  // The parser sees the window as a whole text, so attachment offsets must count from its start.
  QList<Attachment> inWindow;
  for (const Attachment &a : attachments) {
    if (a.offset() < from || a.offset() >= to) continue;
    inWindow.append(a.withOffset(a.offset() - from));
  }
  QList<TaskLine> middle = parseTaskLines(QStringView(text).sliced(from, to - from), inWindow);
  for (TaskLine &task : middle) shiftTask(task, from);
  QList<TaskLine> lines;
  lines.reserve(before + middle.size() + (m_lines.size() - firstKept));
  for (qsizetype i = 0; i < m_lines.size() && m_lines[i].line.lineStart < from; ++i) lines.append(m_lines[i]);
  lines.append(std::move(middle));
  for (qsizetype i = firstKept; i < m_lines.size(); ++i) {
    lines.append(m_lines[i]);
    shiftTask(lines.last(), delta);
  }
  m_lines = std::move(lines);
  return true;
}

const QList<TaskLine> &TaskFolds::taskLines(const QString &text, const QList<Attachment> &attachments) {
  if (m_parsed && text.isSharedWith(m_text)) return m_lines;
  std::optional<quint64> revision;
  // Only a text sharing the document's buffer is surely the document's current one; for any other,
  // its recorded changes could describe a different text.
  if (m_document && text.isSharedWith(m_document->text())) revision = m_document->revision();
  const std::optional<ChangedRange> known =
      revision && m_revision && m_parsed ? m_document->changeSince(*m_revision) : std::nullopt;
  // A known range with nothing removed or inserted spares the full comparison. The text and
  // revision are still taken over, so the next call can stop at the buffer check.
  if (m_parsed && (known ? known->start == known->oldEnd && known->start == known->newEnd : text == m_text)) {
    m_text = text;
    m_revision = revision;
    return m_lines;
  }
  if (!m_parsed || !reparseAroundChange(text, attachments, known)) m_lines = parseTaskLines(text, attachments);
  // Must follow the parse, which reads m_text as the old text.
  m_text = text;
  m_revision = revision;
  m_parsed = true;
  m_folds.reset();
  return m_lines;
}

QString TaskFolds::taskText(const TaskLine &line) const {
  // A length of -1 would make mid return the rest of the note, hence the floor of 0.
  return m_text.mid(line.line.textStart, std::max<qsizetype>(0, line.line.lineEnd - line.line.textStart));
}

// The key depends on the words alone, so two tasks of a note with equal words share one stored
// flag.
QString TaskFolds::keyOf(const TaskLine &line) {
  const QString words = taskText(line);
  const auto found = m_keys.constFind(words);
  if (found != m_keys.cend()) return *found;
  if (m_keys.size() >= kKeyCacheLimit) m_keys.clear();
  return *m_keys.insert(words, taskFoldKey(words));
}

void TaskFolds::readStoredFolds() {
  TaskHints *hints = m_hints.data();
  const quint64 revision = hints ? hints->revision() : 0;
  if (m_storedRevision == revision) return;
  m_storedRevision = revision;
  m_stored.clear();
  if (!hints || !hints->isLoaded()) return;
  // The line break keeps ids apart: for note "n1" the entry "n10" plus a break and key does not
  // match.
  const QString prefix = m_noteId + u'\n';
  for (const auto &[entry, value] : hints->taskFolds())
    if (value.isBool() && entry.startsWith(prefix)) m_stored.insert(entry.mid(prefix.size()), value.toBool());
}

bool TaskFolds::isTaskFolded(const TaskLine &line) const {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return line.line.checked;
  return taskFoldOf(hints->taskFolds(), m_noteId, taskFoldKey(taskText(line)), line.line.checked);
}

bool TaskFolds::toggleTaskFold(const TaskLine &line) {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return false;
  saveTaskFold(*hints, m_noteId, keyOf(line), !isTaskFolded(line));
  m_folds.reset();
  return true;
}

bool TaskFolds::unfoldTaskAt(qsizetype offset) {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return false;
  for (const TaskFoldState &fold : foldedDetails()) {
    if (!fold.folded || offset < fold.details.start || offset > fold.details.end) continue;
    for (const TaskLine &line : m_lines) {
      if (!line.details || line.details->start != fold.details.start) continue;
      saveTaskFold(*hints, m_noteId, keyOf(line), false);
      // This destroys the list the outer loop walks, so the method has to return at once.
      m_folds.reset();
      return true;
    }
  }
  return false;
}

const QList<TaskFoldState> &TaskFolds::foldedDetails() {
  if (!m_folds) {
    TaskHints *hints = m_hints.data();
    const bool loaded = hints && hints->isLoaded();
    if (loaded) readStoredFolds();
    QList<TaskFoldState> folds;
    for (const TaskLine &line : m_lines) {
      if (!line.details) continue;
      bool folded = line.line.checked;
      if (loaded && !m_stored.isEmpty()) folded = m_stored.value(keyOf(line), folded);
      folds.append({*line.details, folded});
    }
    m_folds = std::move(folds);
    m_foldedStarts.clear();
    m_foldedReach.clear();
    for (const TaskFoldState &fold : *m_folds) {
      if (!fold.folded) continue;
      m_foldedStarts.append(fold.details.start);
      // Blocks 10..50, 20..30 and 60..70 give reaches 50, 50 and 70. With the plain end 30 in
      // second place, a line at 40 would show although the first block covers it.
      m_foldedReach.append(std::max(fold.details.end, m_foldedReach.isEmpty() ? -1 : m_foldedReach.last()));
    }
  }
  return *m_folds;
}

FoldedLine TaskFolds::lineDisplay(qsizetype lineStart) {
  (void)foldedDetails();
  // Folded blocks in text order with the furthest end so far: a line inside any earlier
  // block is hidden, whatever starts at it.
  const auto after = std::upper_bound(m_foldedStarts.cbegin(), m_foldedStarts.cend(), lineStart);
  const qsizetype at = after - m_foldedStarts.cbegin();
  if (at == 0) return FoldedLine::keep;
  // A block starting at this line is left out, or it would hide its own preview. With the blocks
  // above, 10 and 60 are previews, 20 and 40 are hidden, and 55 is kept.
  const qsizetype lastBefore = m_foldedStarts[at - 1] == lineStart ? at - 2 : at - 1;
  if (lastBefore >= 0 && m_foldedReach[lastBefore] >= lineStart) return FoldedLine::hidden;
  return m_foldedStarts[at - 1] == lineStart ? FoldedLine::preview : FoldedLine::keep;
}

}  // namespace tuvo
