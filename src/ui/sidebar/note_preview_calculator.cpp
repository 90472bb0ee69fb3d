/*
 * Wraps a calculator in a function that gives the result of a text's last line, and hands out the
 * same wrapper for as long as the calculator object stays the same.
 */
#include "ui/sidebar/note_preview_calculator.h"

#include "calc/notes/calculator.h"

namespace tuvo {

PreviewCalculatorRef makePreviewCalculator(std::shared_ptr<Calculator> calculator) {
  if (!calculator) return nullptr;
  return std::make_shared<const PreviewCalculator>(
      [calculator = std::move(calculator)](const QString &lines) -> std::optional<PreviewLineResult> {
        // Lines are looked up from zero, so the number of line breaks is the last line's index:
        // "a\nb" has one, giving 1.
        const int last = int(lines.count(u'\n'));
        const CalcDocumentResult doc = calculator->evaluate(lines);
        const auto it = doc.lines.constFind(last);
        if (it == doc.lines.cend() || it->display.isEmpty()) return std::nullopt;
        return PreviewLineResult{it->display, it->computed};
      });
}

PreviewCalculatorRef PreviewCalculatorSource::previewFor(const std::shared_ptr<Calculator> &calculator) {
  // Holding the calculator keeps a new one from reusing a freed one's address.
  if (calculator == m_calculator) return m_preview;
  m_calculator = calculator;
  m_preview = makePreviewCalculator(calculator);
  return m_preview;
}

}  // namespace tuvo
