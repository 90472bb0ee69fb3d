// The note editor's calculation state: results of the calculation lines and the total.

#include "calc/eval/result_format.h"
#include "calc/notes/calculator.h"
#include "core/log.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/note/note_editor_core.h"

#include <limits>

namespace tuvo {

void NoteEditorCore::setCalcEnvironment(std::shared_ptr<Calculator> calculator) {
  if (calculator == m_calculator) return;
  m_calculator = std::move(calculator);
  ++m_calcRevision;
  if (!m_started) return;
  recalculate();
  m_view.rebuild();
}

bool NoteEditorCore::showsCalcResults() const { return m_pane.showCalcResults && !m_calc->lines.isEmpty(); }

void NoteEditorCore::recalculate() {
  const QString &text = m_value.text;
  if (m_calcKey && m_calcKey->calculator == m_calculator.get() && m_calcKey->markdown == m_pane.markdownInNotes &&
      m_calcKey->revision == m_doc.revision())
    return;
  m_calcKey = CalcKey{m_doc.revision(), m_calculator.get(), m_pane.markdownInNotes};
  m_calcSlice.cancel();
  if (!m_calculator) {
    m_calc = std::make_shared<CalcDocumentResult>();
    m_calcTotal.reset();
    return;
  }
  // Markers are blanked in the calculation reading, which keeps offsets and line breaks.
  const ParsedNotePtr note = parsed(text);
  m_calcReading = note && note->text() == text ? note->plainText() : text;
  try {
    m_calculator->begin(m_calcReading);
    m_calcRun = m_calculator->runId();
    calculateSlice(kCalcSliceLines);
  } catch (const std::exception &e) {
    // The previous results stay; the next edit tries again.
    m_calcKey.reset();
    logFailure(QStringLiteral("calculation failed: "), e);
  }
}

void NoteEditorCore::calculateSlice(int lines) {
  // The calculator is shared by the open notes: another one may have started since.
  if (!m_calculator->running() || m_calculator->runId() != m_calcRun) {
    m_calculator->begin(m_calcReading);
    m_calcRun = m_calculator->runId();
  }
  const bool first = m_calculator->linesDone() == 0;
  if (m_calculator->advance(lines)) {
    publishCalculation(m_calculator->finish());
    return;
  }
  // A note opened without results shows those of its first lines at once.
  if (first && m_calc->lines.isEmpty()) {
    auto partial = std::make_shared<CalcDocumentResult>();
    partial->lines = m_calculator->resultsSoFar();
    partial->grouping = m_calculator->grouping();
    m_calc = std::move(partial);
  }
  const std::weak_ptr<bool> alive = m_alive;
  // A timer, not a queued call: the events that came meanwhile (keys, paints) go first.
  m_calcSlice = m_tasks.timer(std::chrono::milliseconds(1), [this, alive] {
    if (!alive.lock() || !*m_alive) return;
    try {
      calculateSlice(kCalcSliceLines);
      if (!m_calcSlice.isActive()) m_view.rebuild();
    } catch (const std::exception &e) {
      m_calcKey.reset();
      logFailure(QStringLiteral("calculation failed: "), e);
    }
  });
}

void NoteEditorCore::publishCalculation(CalcDocumentResult result) {
  auto shared = std::make_shared<CalcDocumentResult>(std::move(result));
  m_calcTotal = shared->total ? std::optional<QString>(displayText(*shared->total, shared->grouping)) : std::nullopt;
  m_calc = std::move(shared);
  m_calcReading.clear();
}

void NoteEditorCore::finishCalculation() {
  if (!m_calcSlice.isActive() || !m_calculator) return;
  m_calcSlice.cancel();
  calculateSlice(std::numeric_limits<int>::max());
}

}  // namespace tuvo
