#pragma once

#include "editor/markdown/styling/run_style.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

class QPainter;

namespace tuvo::markdown {

struct MeasureRun {
  QString text;
  RunStyle style;
};

// One paragraph of styled runs laid out for a table cell. The table layout that asked for it
// owns it; the application's holds a native text layout, released with it.
class CellTextLayout {
public:
  virtual ~CellTextLayout() = default;
  // The longest run that cannot be broken, and the whole text on one line.
  [[nodiscard]] virtual double minIntrinsicWidth() const = 0;
  [[nodiscard]] virtual double maxIntrinsicWidth() const = 0;
  // Wraps the paragraph again at `maxWidth`.
  virtual void layout(double maxWidth) = 0;
  // The widest line and the height after the last layout.
  [[nodiscard]] virtual double width() const = 0;
  [[nodiscard]] virtual double height() const = 0;
  [[nodiscard]] virtual const QString &text() const = 0;
  virtual void draw(QPainter & /*painter*/, QPointF /*topLeft*/) const {}
  // The boxes of the text [from, to) and the caret (zero wide) before a letter, relative to
  // the paragraph's top left as drawn; none where only measured.
  [[nodiscard]] virtual QList<QRectF> boxesFor(qsizetype /*from*/, qsizetype /*to*/) const { return {}; }
  [[nodiscard]] virtual std::optional<QRectF> caretRect(qsizetype /*offset*/) const { return std::nullopt; }
};

// Where laid-out text ends. The application measures with the toolkit's text layout; logic
// tests use a fixed-width fake so that gaps come out as plain numbers.
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  // The caret's x after the runs laid out left to right, font sizes scaled by textScale.
  [[nodiscard]] virtual double advance(const QList<MeasureRun> &runs, double textScale) const = 0;
  // The runs as one start-aligned paragraph wrapped at `maxWidth`. This one breaks at blanks
  // and measures words with `advance`; lines are 4/3 of the largest font size high.
  [[nodiscard]] virtual std::unique_ptr<CellTextLayout> layoutParagraph(const QList<MeasureRun> &runs,
                                                                        double textScale, double maxWidth) const;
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
