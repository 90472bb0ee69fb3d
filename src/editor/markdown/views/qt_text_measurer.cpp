#include "editor/markdown/views/qt_text_measurer.h"

#include "editor/markdown/views/run_format.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tuvo::markdown {
namespace {

constexpr double kUnbounded = 1e7;

// A cell paragraph on the toolkit's text layout. Lines are 4/3 of the largest font high, as
// the table's text style asks.
class QtCellTextLayout final : public CellTextLayout {
public:
  QtCellTextLayout(QString text, const QList<QTextLayout::FormatRange> &formats, double lineHeight)
      : m_text(std::move(text)), m_layout(m_text), m_lineHeight(lineHeight) {
    m_layout.setFormats(formats);
    m_max = layOut(QTextOption::NoWrap, 0);
    // Without a blank the whole text is one unbreakable run.
    const bool breakable = std::any_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return c.isSpace(); });
    m_min = breakable ? layOut(QTextOption::WordWrap, 0) : m_max;
  }
  [[nodiscard]] double minIntrinsicWidth() const override { return m_min; }
  [[nodiscard]] double maxIntrinsicWidth() const override { return m_max; }
  void layout(double maxWidth) override {
    m_width = std::min(layOut(QTextOption::WrapAtWordBoundaryOrAnywhere, maxWidth), maxWidth);
  }
  [[nodiscard]] double width() const override { return m_width; }
  [[nodiscard]] double height() const override { return m_height; }
  [[nodiscard]] const QString &text() const override { return m_text; }
  void draw(QPainter &painter, QPointF topLeft) const override { m_layout.draw(&painter, topLeft); }
  // Laid out before the first layout(): the measuring pass, capped at the limit.
  void setMeasuredLimit(double limit) {
    m_width = std::min(m_max, limit);
  }

private:
  // Lays the lines out and answers the widest line's natural width.
  double layOut(QTextOption::WrapMode mode, double width) {
    QTextOption option;
    option.setWrapMode(mode);
    m_layout.setTextOption(option);
    double y = 0, widest = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
      // Unwrapped lines get room for any text; wrapped ones the given width.
      line.setLineWidth(mode == QTextOption::NoWrap ? kUnbounded : std::max(width, 0.0));
      const double h = std::max(line.height(), m_lineHeight);
      line.setPosition(QPointF(0, y + (h - line.height()) / 2));
      y += h;
      widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    m_height = std::max(y, m_lineHeight);
    return widest;
  }

  QString m_text;
  QTextLayout m_layout;
  double m_lineHeight;
  double m_min = 0;
  double m_max = 0;
  double m_width = 0;
  double m_height = 0;
};

}  // namespace

double QtTextMeasurer::advance(const QList<MeasureRun> &runs, double textScale) const {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  for (const MeasureRun &r : runs) {
    if (r.text.isEmpty()) continue;
    formats.append({static_cast<int>(text.size()), static_cast<int>(r.text.size()), runFormat(r.style, textScale)});
    text += r.text;
  }
  if (text.isEmpty()) return 0;
  QTextLayout layout(text);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  return line.cursorToX(static_cast<int>(text.size()));
}

std::unique_ptr<CellTextLayout> QtTextMeasurer::layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  double size = 0;
  for (const MeasureRun &r : runs) {
    size = std::max(size, r.style.text.fontSize.value_or(15));
    if (r.text.isEmpty()) continue;
    formats.append({static_cast<int>(text.size()), static_cast<int>(r.text.size()), runFormat(r.style, textScale)});
    text += r.text;
  }
  auto out = std::make_unique<QtCellTextLayout>(std::move(text), formats, (size > 0 ? size : 15) * textScale * 4 / 3);
  out->setMeasuredLimit(maxWidth);
  return out;
}

}  // namespace tuvo::markdown
