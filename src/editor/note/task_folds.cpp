#include "editor/note/task_folds.h"

#include "tasks/task_hints.h"

namespace tuvo {

void TaskFolds::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  m_noteId = noteId;
  m_folds.reset();
}

void TaskFolds::setHints(TaskHints *hints) {
  m_hints = hints;
  m_folds.reset();
}

const QList<TaskLine> &TaskFolds::taskLines(const QString &text, const QList<Attachment> &attachments) {
  if (m_parsed && (text.isSharedWith(m_text) || text == m_text)) return m_lines;
  m_text = text;
  m_parsed = true;
  m_lines = parseTaskLines(m_text, attachments);
  m_folds.reset();
  return m_lines;
}

QString TaskFolds::taskText(const TaskLine &line) const {
  return m_text.mid(line.line.textStart, std::max<qsizetype>(0, line.line.lineEnd - line.line.textStart));
}

bool TaskFolds::isTaskFolded(const TaskLine &line) const {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return line.line.checked;
  return taskFoldOf(hints->taskFolds(), m_noteId, taskFoldKey(taskText(line)), line.line.checked);
}

bool TaskFolds::toggleTaskFold(const TaskLine &line) {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return false;
  saveTaskFold(*hints, m_noteId, taskFoldKey(taskText(line)), !isTaskFolded(line));
  m_folds.reset();
  return true;
}

bool TaskFolds::unfoldTaskAt(qsizetype offset) {
  TaskHints *hints = m_hints.data();
  if (!hints || !hints->isLoaded()) return false;
  for (const TaskLine &line : m_lines) {
    if (!line.details || offset < line.details->start || offset > line.details->end) continue;
    if (!isTaskFolded(line)) continue;
    saveTaskFold(*hints, m_noteId, taskFoldKey(taskText(line)), false);
    m_folds.reset();
    return true;
  }
  return false;
}

const QList<TaskFoldState> &TaskFolds::foldedDetails() {
  if (!m_folds) {
    QList<TaskFoldState> folds;
    // One read of the stored map for all tasks.
    TaskHints *hints = m_hints.data();
    const bool loaded = hints && hints->isLoaded();
    const json::Object stored = loaded ? hints->taskFolds() : json::Object{};
    for (const TaskLine &line : m_lines) {
      if (!line.details) continue;
      const bool folded =
          loaded ? taskFoldOf(stored, m_noteId, taskFoldKey(taskText(line)), line.line.checked) : line.line.checked;
      folds.append({*line.details, folded});
    }
    m_folds = std::move(folds);
  }
  return *m_folds;
}

FoldedLine TaskFolds::lineDisplay(qsizetype lineStart) { return foldedLineFor(lineStart, foldedDetails()); }

}  // namespace tuvo
