// The table painter's pixels: header fill, row rules, cell text placement and rows whose
// lines are not laid out.
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/styling/decoration_geometry.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/views/qt_text_measurer.h"
#include "editor/markdown/views/table_block_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo::markdown {
namespace {

const QColor kInk(0, 0, 0);

// Cells drawn as solid boxes of their laid-out size, so their place is exact.
class BoxMeasurer final : public TextMeasurer {
public:
  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override {
    return FixedWidthMeasurer(8).advance(runs, textScale);
  }
  [[nodiscard]] std::unique_ptr<CellTextLayout> layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const override {
    return std::make_unique<Box>(TextMeasurer::layoutParagraph(runs, textScale, maxWidth));
  }

private:
  class Box final : public CellTextLayout {
  public:
    explicit Box(std::unique_ptr<CellTextLayout> inner) : m_inner(std::move(inner)) {}
    [[nodiscard]] double minIntrinsicWidth() const override { return m_inner->minIntrinsicWidth(); }
    [[nodiscard]] double maxIntrinsicWidth() const override { return m_inner->maxIntrinsicWidth(); }
    void layout(double maxWidth) override { m_inner->layout(maxWidth); }
    [[nodiscard]] double width() const override { return m_inner->width(); }
    [[nodiscard]] double height() const override { return m_inner->height(); }
    [[nodiscard]] const QString &text() const override { return m_inner->text(); }
    void draw(QPainter &painter, QPointF topLeft) const override {
      painter.fillRect(QRectF(topLeft, QSizeF(width(), height())), kInk);
    }

  private:
    std::unique_ptr<CellTextLayout> m_inner;
  };
};

// Lines 40 px high, one per text line; lines from `laidOut` on have no height.
class BandLines final : public FieldLineLayout {
public:
  BandLines(QString text, int laidOut) : m_text(std::move(text)), m_laidOut(laidOut) {}
  [[nodiscard]] int lineOf(qsizetype offset) const override {
    return int(m_text.left(std::clamp<qsizetype>(offset, 0, m_text.size())).count(u'\n'));
  }
  [[nodiscard]] double lineTop(int line) const override { return std::min(line, m_laidOut) * 40.0; }

private:
  QString m_text;
  int m_laidOut;
};

struct Painted {
  QImage image;
  std::optional<QRectF> rect;
};

Painted paintTable(const QString &text, double available, int laidOutLines) {
  const ParsedNotePtr parsed = std::make_shared<const ParsedNote>(text, parseMarkdownSpans(text));
  TableLayoutRegistry registry(std::make_shared<BoxMeasurer>(), {});
  TableLayoutSettings settings;
  settings.baseStyle.text.fontSize = 15;
  settings.availableWidth = available;
  settings.minRowHeight = 40;
  const TableSpan table = parsed->spans().tables.value(0);
  const auto layout = registry.lookup(parsed, table, settings);
  DecorationColours colours;
  colours.table = Colour::rgb(0x3366CC);
  colours.divider = Colour::rgb(0xCC3333);
  Painted out{QImage(400, 200, QImage::Format_RGB32), std::nullopt};
  out.image.fill(Qt::white);
  QPainter painter(&out.image);
  out.rect = paintTableBlock(painter, *layout, table, BandLines(text, laidOutLines), 0, 10, colours);
  return out;
}

TEST(TableBlockPainter, HeaderFillRowRulesAndCellText) {
  // Column 0 is centred and its one word is far wider than the squeezed column.
  const QString text = u"| h | i |\n|:---:|---|\n| "_s + QString(60, u'w') + u" | x |\n| y | z |"_s;
  const Painted p = paintTable(text, 200, 10);
  ASSERT_TRUE(p.rect);
  EXPECT_EQ(*p.rect, QRectF(10, 0, 200, 160));
  const auto at = [&](int x, int y) { return p.image.pixelColor(x, y); };
  // The header band holds the header line and the delimiter line under it.
  EXPECT_EQ(at(110, 5), QColor(0x3366CC));
  EXPECT_EQ(at(110, 75), QColor(0x3366CC));
  // A rule over each body row, none inside the rows.
  EXPECT_EQ(at(110, 80), QColor(0xCC3333));
  EXPECT_EQ(at(110, 120), QColor(0xCC3333));
  EXPECT_EQ(at(110, 100), kInk);
  EXPECT_EQ(at(195, 130), QColor(Qt::white));
  // The over-wide centred cell starts right after the 14 px inset.
  EXPECT_EQ(at(10 + 14, 100), kInk);
  EXPECT_EQ(at(10 + 13, 100), QColor(Qt::white));
  // Outside the frame nothing is painted.
  EXPECT_EQ(at(5, 100), QColor(Qt::white));
  EXPECT_EQ(at(215, 100), QColor(Qt::white));
}

TEST(TableBlockPainter, CentredAndEndAlignedCellsTakeTheirShareOfTheFreeWidth) {
  // Four dashes store four letters: three 60 px columns at 10, 70 and 130.
  const QString text = u"| a | b | c |\n|----|:----:|----:|\n| x | y | z |"_s;
  const Painted p = paintTable(text, 400, 10);
  ASSERT_TRUE(p.rect);
  EXPECT_DOUBLE_EQ(p.rect->width(), 180);
  // The 8 px cell of the centred column sits in the middle of its 24 px free width.
  EXPECT_EQ(p.image.pixelColor(70 + 14 + 12, 100), kInk);
  EXPECT_EQ(p.image.pixelColor(70 + 14 + 11, 100), QColor(Qt::white));
  // The end-aligned cell ends 14 px before its column's right edge.
  EXPECT_EQ(p.image.pixelColor(190 - 14 - 1, 100), kInk);
  EXPECT_EQ(p.image.pixelColor(190 - 14, 100), QColor(Qt::white));
  // The start-aligned one begins at the inset.
  EXPECT_EQ(p.image.pixelColor(10 + 14, 100), kInk);
}

TEST(TableBlockPainter, RowsWithoutLaidOutLinesAreSkipped) {
  const QString text = u"| h |\n|---|\n| a |\n| b |"_s;
  // Lines 0..2 are laid out: the header band and row 1; row 2 is not.
  const Painted p = paintTable(text, 200, 3);
  ASSERT_TRUE(p.rect);
  EXPECT_DOUBLE_EQ(p.rect->bottom(), 120);
  EXPECT_EQ(p.image.pixelColor(100, 130), QColor(Qt::white));
  // No laid-out line at all: nothing is painted.
  EXPECT_FALSE(paintTable(text, 200, 0).rect);
}

TEST(TableBlockPainter, HostileTablesOnTheToolkitLayout) {
  TableLayoutRegistry registry(std::make_shared<QtTextMeasurer>(), {});
  TableLayoutSettings settings;
  settings.baseStyle.text.fontSize = 15;
  settings.availableWidth = 600;
  settings.minRowHeight = 24;
  QStringList cells;
  for (int i = 0; i < 10000; ++i) cells.append(QString::number(i));
  const QString wide = u"| "_s + cells.join(u" | "_s) + u" |\n|"_s + QString(u"---|"_s).repeated(10000);
  const QString deep = u"| a |\n|---|\n| "_s + QString(u"x"_s).repeated(50000) + u" "_s +
                       QString(u"é "_s).repeated(25000) + u" |"_s;
  for (const QString &text : {wide, deep}) {
    const ParsedNotePtr parsed = std::make_shared<const ParsedNote>(text, parseMarkdownSpans(text));
    const TableSpan table = parsed->spans().tables.value(0);
    const auto layout = registry.lookup(parsed, table, settings);
    ASSERT_TRUE(layout);
    EXPECT_NEAR(layout->totalWidth(), 600, 0.01);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(paintTableBlock(painter, *layout, table, BandLines(text, 4), 0, 0, DecorationColours{}));
  }
}

}  // namespace
}  // namespace tuvo::markdown
