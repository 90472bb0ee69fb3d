// The note editor's calculation state: results of the calculation lines and the total.

#include "calc/eval/result_format.h"
#include "calc/notes/calculator.h"
#include "core/log.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/note/note_editor_core.h"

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
  if (!m_calculator) {
    m_calc = std::make_shared<CalcDocumentResult>();
    m_calcTotal.reset();
    return;
  }
  // Markers are blanked in the calculation reading, which keeps offsets and line breaks.
  const ParsedNotePtr note = parsed(text);
  const QString &reading = note && note->text() == text ? note->plainText() : text;
  try {
    auto result = std::make_shared<CalcDocumentResult>(m_calculator->evaluate(reading));
    m_calcTotal = result->total ? std::optional<QString>(displayText(*result->total, result->grouping)) : std::nullopt;
    m_calc = std::move(result);
  } catch (const std::exception &e) {
    // The previous results stay; the next edit tries again.
    m_calcKey.reset();
    logFailure(QStringLiteral("calculation failed: "), e);
  }
}

}  // namespace tuvo
