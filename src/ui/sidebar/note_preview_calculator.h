#pragma once

#include "ui/sidebar/note_summary_cache.h"

#include <memory>

namespace tuvo {

class Calculator;

// The list's preview calculator over the app's calculator: the result of the last line given,
// with the lines above it in scope. A new calculator needs a new preview calculator, so that
// the list's summaries go stale with it. None without a calculator.
[[nodiscard]] PreviewCalculatorRef makePreviewCalculator(std::shared_ptr<Calculator> calculator);

// Makes the preview calculator once per calculator object, so that rebuilding the list with an
// unchanged calculator keeps every summary.
class PreviewCalculatorSource {
public:
  [[nodiscard]] PreviewCalculatorRef previewFor(const std::shared_ptr<Calculator> &calculator);

private:
  std::shared_ptr<Calculator> m_calculator;
  PreviewCalculatorRef m_preview;
};

}  // namespace tuvo
