#pragma once

#include "attachments/attachment.h"
#include "core/time/instant.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "model/format_span.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// One undoable step: [start, start + removed.size()) held `removed` and now holds
// `inserted`, with the spans and attachments on both sides. A step that only changed the
// attachments (two media lines swapped) has empty texts.
struct HistoryStep {
  qsizetype start = 0;
  QString removed;
  QString inserted;
  markdown::EditorSelection selectionBefore;
  markdown::EditorSelection selectionAfter;
  QList<FormatSpan> spansBefore;
  QList<FormatSpan> spansAfter;
  QList<Attachment> attachmentsBefore;
  QList<Attachment> attachmentsAfter;
  // Typed at the caret: joins the step before it while the word and the pause go on.
  bool typing = false;
  Instant at;
};

// The note editor's one undo history. It keeps edits, not copies of the text; typing is
// grouped as desktop editors do: a word with the blanks after it, broken by a pause, a
// line break or a caret move.
class EditHistory {
public:
  static constexpr qsizetype kMaxSteps = 200;
  static constexpr qint64 kPauseMicros = 1'000'000;

  void record(HistoryStep step);
  // The next step starts a group of its own (the caret moved, the focus changed).
  void seal() { m_sealed = true; }
  void clear();

  [[nodiscard]] bool canUndo() const { return !m_undo.isEmpty(); }
  [[nodiscard]] bool canRedo() const { return !m_redo.isEmpty(); }
  [[nodiscard]] const HistoryStep *nextUndo() const { return m_undo.isEmpty() ? nullptr : &m_undo.back(); }
  [[nodiscard]] const HistoryStep *nextRedo() const { return m_redo.isEmpty() ? nullptr : &m_redo.back(); }
  // Moves the next step to the other side and answers it.
  HistoryStep undone();
  HistoryStep redone();
  // Drops the next step of one side (it no longer fits the text).
  void dropUndo() { m_undo.removeLast(); }
  void dropRedo() { m_redo.removeLast(); }
  [[nodiscard]] qsizetype size() const { return m_undo.size(); }

private:
  [[nodiscard]] bool joins(const HistoryStep &last, const HistoryStep &next) const;

  QList<HistoryStep> m_undo;
  QList<HistoryStep> m_redo;
  bool m_sealed = true;
};

}  // namespace tuvo
