// The block decoration painter on lines that wrap: one bar for nested quotes, one pill per
// row of a wrapped code span, and nothing outside the field's band or for spans off screen.
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/views/decoration_layer.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::markdown {
namespace {

// Characters 10 px wide on rows `rowHeight` high; a line wraps every `wrap` characters.
class WrappedLines final : public FieldLineLayout {
public:
  WrappedLines(QString text, double rowHeight, int wrap) : m_text(std::move(text)), m_row(rowHeight), m_wrap(wrap) {
    qsizetype start = 0;
    double top = 0;
    for (const QStringView line : QStringView(m_text).split(u'\n')) {
      m_starts.append(start);
      m_tops.append(top);
      top += m_row * std::max<qsizetype>(1, (line.size() + m_wrap - 1) / m_wrap);
      start += line.size() + 1;
    }
    m_tops.append(top);
  }
  [[nodiscard]] int lineOf(qsizetype offset) const override {
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
    return int(std::max<qsizetype>(0, (it - m_starts.cbegin()) - 1));
  }
  [[nodiscard]] double lineTop(int line) const override { return m_tops[std::clamp<int>(line, 0, m_tops.size() - 1)]; }
  [[nodiscard]] QList<QRectF> boxes(qsizetype start, qsizetype end) const {
    QList<QRectF> out;
    for (qsizetype i = start; i < end && i < m_text.size(); ++i) {
      if (m_text[i] == u'\n') continue;
      const int line = lineOf(i);
      const qsizetype column = i - m_starts[line];
      const QRectF box((column % m_wrap) * 10.0, m_tops[line] + (column / m_wrap) * m_row, 10, m_row);
      if (!out.isEmpty() && out.last().top() == box.top())
        out.last() = out.last().united(box);
      else
        out.append(box);
    }
    return out;
  }

private:
  QString m_text;
  double m_row;
  int m_wrap;
  QList<qsizetype> m_starts;
  QList<double> m_tops;
};

class BlockDecorationPainting : public ::testing::Test {
protected:
  static constexpr double kLeft = 40;
  static constexpr int kScale = 2;
  MarkdownParseCache cache;
  DecorationColours colours;

  void SetUp() override {
    colours.border = Colour::fromArgb(0xff204060);
    // Half transparent: two bars over each other would show darker than one.
    colours.decorationLine = Colour::fromArgb(0x80ff0000);
    colours.decorationFillAlt = Colour::fromArgb(0xff20a040);
    colours.decorationFill = Colour::fromArgb(0xffe0e0f0);
    colours.divider = Colour::fromArgb(0xff9090a0);
  }

  QImage paint(const QString &text, int wrap, const std::function<void(FieldPlacement &)> &adjust = {}) {
    auto lines = std::make_shared<WrappedLines>(text, 20, wrap);
    DecorationLayerConfig config;
    config.parsed = cache.parse(text);
    config.mask = concealMask(*config.parsed, TextSelection{}, {}, false, false);
    config.colours = colours;
    config.listIndent = 27;
    config.fieldLayout = [lines, adjust]() -> std::optional<FieldPlacement> {
      FieldPlacement p;
      p.lines = lines;
      p.left = kLeft;
      p.textWidth = 500;
      p.textBoxes = [lines](qsizetype s, qsizetype e) { return lines->boxes(s, e); };
      if (adjust) adjust(p);
      return p;
    };
    BlockDecorationPainter layer;
    layer.resize(700, 300);
    layer.setConfig(std::move(config));
    QImage image(layer.size() * kScale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    layer.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
  }
  static QColor at(const QImage &image, QPointF p) {
    return image.pixelColor(int(std::floor(p.x() * kScale)), int(std::floor(p.y() * kScale)));
  }
  static bool white(const QImage &image, QPointF p) { return at(image, p) == QColor(Qt::white); }
  // Rows of the image (in layer units) that hold anything but white.
  static QList<int> paintedRows(const QImage &image) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] != qRgb(255, 255, 255)) {
          rows.append(y / kScale);
          break;
        }
      }
    }
    return rows;
  }
};

TEST_F(BlockDecorationPainting, AQuoteThreeLevelsDeepHasOneBar) {
  const QString text = u"> one\n> > two\n> > > three\n\nafter"_s;
  const QImage image = paint(text, 40);
  // Inside the bar (x 40..43) on every quoted line, at one layer's strength.
  for (const double y : {10.0, 30.0, 50.0}) {
    SCOPED_TRACE(y);
    const QColor c = at(image, {kLeft + 1.5, y});
    EXPECT_NEAR(c.green(), 127, 12);  // two bars over each other would give about 64
    EXPECT_EQ(c.red(), 255);
  }
  EXPECT_TRUE(white(image, {kLeft + 1.5, 90}));  // "after"
  // No second bar further in.
  for (double x = kLeft + 5; x < kLeft + 120; x += 2) EXPECT_TRUE(white(image, {x, 50})) << x;
}

TEST_F(BlockDecorationPainting, AWrappedCodeSpanGetsOnePillPerRow) {
  // The code span "`abcdefghijklmnop`" wraps after 10 characters: its first row runs from
  // column 2 to the row's end, its second row from the start.
  const QString text = u"a `abcdefghijklmnop` z"_s;
  const QImage image = paint(text, 10);
  const QColor pill = colours.decorationFillAlt.toQColor();
  // Row 1 (y 0..20): pill from the code's first character (column 3 after the hidden tick,
  // or column 2 when the tick shows) to the row's end.
  EXPECT_EQ(at(image, {kLeft + 95, 10}), pill);
  // Row 2 (y 20..40): a pill of its own, starting 6 px left of the row's first character.
  EXPECT_EQ(at(image, {kLeft + 5, 30}), pill);
  EXPECT_EQ(at(image, {kLeft - 3, 30}), pill);
  // The two pills are separate rounded shapes: a gap between the rows' pills (h = 14 of 20).
  EXPECT_TRUE(white(image, {kLeft + 50, 20}));
  // Nothing beyond the second row's end of the code.
  EXPECT_TRUE(white(image, {kLeft + 90, 30}));
}

TEST_F(BlockDecorationPainting, NothingOutsideTheFieldBandOrForSpansOffScreen) {
  QString text;
  for (int i = 0; i < 6; ++i) text += u"> quote\n\n---\n\n"_s;
  text += u"```\ncode\n```"_s;
  // The field shows only layer rows 60..160.
  const QImage banded = paint(text, 40, [](FieldPlacement &p) { p.band = std::pair{60.0, 160.0}; });
  const QList<int> rows = paintedRows(banded);
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_GE(rows.first(), 60);
  EXPECT_LT(rows.last(), 160);

  // Spans that end before the first visible offset are not painted at all.
  const QString twice = u"> quote\n\n---\n\n> again\n\n---"_s;
  const qsizetype again = twice.indexOf(u"> again"_s);
  const QImage tail = paint(twice, 40, [again](FieldPlacement &p) { p.firstVisible = again; });
  const QList<int> tailRows = paintedRows(tail);
  ASSERT_FALSE(tailRows.isEmpty());
  EXPECT_GE(tailRows.first(), 4 * 20 - 2);  // the second quote's bar reaches 2 px above its line
}

TEST(BlockDecorationPainter, SpanRectCoversTheSpansLinesOrNothing) {
  const WrappedLines lines(u"ab\ncdefgh\nij"_s, 20, 4);
  // "cdefgh" wraps into two rows: the band of line 1 is 20..60.
  const std::optional<SpanBand> band = BlockDecorationPainter::spanRect(lines, 3, 9, 100);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->top, 120);
  EXPECT_EQ(band->bottom, 160);
  const std::optional<SpanBand> both = BlockDecorationPainter::spanRect(lines, 0, 12, 0);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->bottom, 80);
}

}  // namespace
}  // namespace tuvo::markdown
