#pragma once

#include "editor/markdown/styling/text_measurer.h"

namespace tuvo::markdown {

// Measures with the toolkit's text layout, as the text field will lay the runs out. Table
// cells become text layouts that the table painter draws.
class QtTextMeasurer final : public TextMeasurer {
public:
  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override;
  [[nodiscard]] std::unique_ptr<CellTextLayout> layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const override;
};

}  // namespace tuvo::markdown
