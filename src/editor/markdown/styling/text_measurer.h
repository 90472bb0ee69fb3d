#pragma once

#include "editor/markdown/styling/run_style.h"

#include <QList>

namespace tuvo::markdown {

struct MeasureRun {
  QString text;
  RunStyle style;
};

// Where laid-out text ends. The application measures with the toolkit's text layout; logic
// tests use a fixed-width fake so that gaps come out as plain numbers.
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  // The caret's x after the runs laid out left to right, font sizes scaled by textScale.
  [[nodiscard]] virtual double advance(const QList<MeasureRun> &runs, double textScale) const = 0;
};

// Every UTF-16 unit `unit` wide at 15 px (scaled with the font size and text scale), plus
// its letter spacing.
class FixedWidthMeasurer final : public TextMeasurer {
public:
  explicit FixedWidthMeasurer(double unit = 8) : m_unit(unit) {}
  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override {
    double x = 0;
    for (const MeasureRun &r : runs) {
      const double size = r.style.text.fontSize.value_or(15);
      const double each = m_unit * size / 15 * textScale + r.style.text.letterSpacing.value_or(0);
      x += each * static_cast<double>(r.text.size());
    }
    return x;
  }

private:
  double m_unit;
};

}  // namespace tuvo::markdown
