#pragma once

#include "editor/markdown/styling/text_measurer.h"

namespace tuvo::markdown {

// Measures with the toolkit's text layout, as the text field will lay the runs out. Table
// cells become text layouts that the table painter draws.
class QtTextMeasurer final : public TextMeasurer {
public:
  QtTextMeasurer();
  ~QtTextMeasurer() override;
  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override;
  [[nodiscard]] std::unique_ptr<CellTextLayout> layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const override;

private:
  // Font widths and the last run's format, kept between cells (interface thread only).
  struct Caches;
  std::unique_ptr<Caches> m_caches;
};

}  // namespace tuvo::markdown
