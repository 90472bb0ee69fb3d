#pragma once

#include "editor/markdown/styling/text_measurer.h"

namespace tuvo::markdown {

// Measures with the toolkit's text layout, as the text field will lay the runs out.
class QtTextMeasurer final : public TextMeasurer {
public:
  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override;
};

}  // namespace tuvo::markdown
