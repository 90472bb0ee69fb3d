// The decoration layer's scroll listener and painting, and the toolkit measurer's hidden
// markers.
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/markdown/views/qt_text_measurer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo::markdown {
namespace {

class Scroll final : public Observable {
public:
  void scrolled() { notifyChanged(); }
};

// A table moved by an edit gets a copy of its layout: the same item, not repainted. A table
// measured again, resized or disposed paints otherwise.
TEST(DecorationItems, AMovedTableIsTheSameItemAndARemeasuredOneIsNot) {
  TableLayoutCache laid;
  laid.columnWidths = {80, 120};
  laid.rowHeights = {36, 36};
  laid.rows = {std::make_shared<TableRowLayout>(), std::make_shared<TableRowLayout>()};
  laid.table.start = 10;
  TableSpan moved = laid.table;
  moved.start = 11;
  const std::shared_ptr<const TableLayoutCache> copy = TableLayoutCache::rebind(laid, moved);
  EXPECT_TRUE(paintsSameTable(&laid, copy.get()));
  EXPECT_TRUE(paintsSameTable(nullptr, nullptr));
  EXPECT_FALSE(paintsSameTable(&laid, nullptr));

  TableLayoutCache remeasured = laid;
  remeasured.rows[1] = std::make_shared<TableRowLayout>();
  TableLayoutCache wider = laid;
  wider.columnWidths[0] = 90;
  TableLayoutCache taller = laid;
  taller.rowHeights[1] = 40;
  TableLayoutCache disposed = laid;
  disposed.dispose();
  for (const TableLayoutCache *other : {&remeasured, &wider, &taller, &disposed})
    EXPECT_FALSE(paintsSameTable(&laid, other));
}

TEST(DecorationLayer, ListensOnlyWhileShownAndToTheCurrentController) {
  Scroll first, second;
  DecorationLayer layer;
  layer.resize(200, 100);
  layer.setScrollController(&first);
  EXPECT_FALSE(layer.isListening());
  layer.setScrollController(&second);  // detached: no listener added
  EXPECT_FALSE(layer.isListening());
  layer.show();
  ASSERT_TRUE(layer.isListening());

  QApplication::processEvents();
  const int painted = layer.paintCount();
  first.scrolled();
  QApplication::processEvents();
  EXPECT_EQ(layer.paintCount(), painted);
  second.scrolled();
  QApplication::processEvents();
  EXPECT_GT(layer.paintCount(), painted);

  layer.hide();
  EXPECT_FALSE(layer.isListening());
}

// Lines of one fixed height and characters 10 px wide: a stand-in for the text field.
class GridLines final : public FieldLineLayout {
public:
  GridLines(QString text, double lineHeight) : m_text(std::move(text)), m_height(lineHeight) {}
  [[nodiscard]] int lineOf(qsizetype offset) const override {
    return int(m_text.left(std::clamp<qsizetype>(offset, 0, m_text.size())).count(u'\n'));
  }
  [[nodiscard]] double lineTop(int line) const override { return line * m_height; }
  [[nodiscard]] QList<QRectF> boxes(qsizetype start, qsizetype end) const {
    QList<QRectF> out;
    for (qsizetype i = start; i < end && i < m_text.size(); ++i) {
      if (m_text[i] == u'\n') continue;
      const qsizetype lineStart = i == 0 ? 0 : m_text.lastIndexOf(u'\n', i - 1) + 1;
      const QRectF box((i - lineStart) * kCharWidth, lineTop(lineOf(i)), kCharWidth, m_height);
      if (!out.isEmpty() && out.last().top() == box.top())
        out.last() = out.last().united(box);
      else
        out.append(box);
    }
    return out;
  }
  static constexpr double kCharWidth = 10;

private:
  QString m_text;
  double m_height;
};

class DecorationPainting : public ::testing::Test {
protected:
  static constexpr double kLeft = 40;
  MarkdownParseCache cache;
  DecorationColours colours;

  void SetUp() override {
    colours.textSecondary = Colour::fromArgb(0xff102030);
    colours.border = Colour::fromArgb(0xff204060);
    colours.accentFill = Colour::fromArgb(0xff2060c0);
    colours.toolkit = Colour::fromArgb(0xffffffff);
    colours.controlOutline = Colour::fromArgb(0xff808080);
  }

  // The layer painted over white for a text laid out `width` wide.
  QImage paint(const QString &text, double lineHeight, double width = 500, QList<InlineGlyphSpan> checkboxes = {},
              QList<TextRange> links = {}, double zoom = 1) {
    auto lines = std::make_shared<GridLines>(text, lineHeight);
    DecorationLayerConfig config;
    config.parsed = cache.parse(text);
    config.mask = concealMask(*config.parsed, TextSelection{}, {}, false, false);
    config.colours = colours;
    config.listIndent = 27;
    config.zoom = zoom;
    config.checkboxes = std::move(checkboxes);
    config.linkRanges = std::move(links);
    config.fieldLayout = [lines, width]() -> std::optional<FieldPlacement> {
      FieldPlacement p;
      p.lines = lines;
      p.left = kLeft;
      p.textWidth = width;
      p.textBoxes = [lines](qsizetype s, qsizetype e) { return lines->boxes(s, e); };
      return p;
    };
    DecorationLayer layer;
    layer.resize(1000, 200);
    layer.setConfig(std::move(config));
    // Four pixels a unit, so that a dot and a square tell apart at their corners.
    QImage image(layer.size() * kScale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    layer.render(&image);
    return image;
  }
  static constexpr int kScale = 4;
  static bool is(const QImage &image, QPointF p, const Colour &c) {
    const QPoint pixel(int(std::floor(p.x() * kScale)), int(std::floor(p.y() * kScale)));
    const QColor got = image.pixelColor(pixel), want = c.toQColor();
    return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
           std::abs(got.blue() - want.blue()) < 40;
  }
};

// At most 680 long before the window's zoom, so as wide as the widest text column at any zoom.
TEST_F(DecorationPainting, RuleIsAtMost680Long) {
  for (const auto &[width, zoom] : {std::pair{900.0, 1.0}, std::pair{500.0, 1.0}, std::pair{900.0, 1.25}}) {
    SCOPED_TRACE(::testing::Message() << width << " wide at zoom " << zoom);
    const QImage image = paint(u"a\n\n---\n\nb"_s, 20, width, {}, {}, zoom);
    const double y = 2 * 20 + 10.5;  // the middle of line 2, on a half pixel
    const double length = std::min(width, 680.0 * zoom);
    EXPECT_TRUE(is(image, {kLeft + length - 2, y}, colours.border));
    EXPECT_FALSE(is(image, {kLeft + length + 2, y}, colours.border));
  }
}

TEST_F(DecorationPainting, CheckboxSideFollowsTheLineHeight) {
  // A ticked box: 12 across on a 20-pixel line, 16 on a 40-pixel one (never larger); the
  // window's zoom scales both the room kept around it and its largest side.
  struct Case {
    double height;
    double zoom;
    double side;
  };
  for (const Case &c : {Case{20, 1, 12}, Case{40, 1, 16}, Case{40, 2, 24}, Case{80, 2, 32}, Case{25, 1.25, 15}}) {
    const double height = c.height;
    const double side = c.side;
    SCOPED_TRACE(::testing::Message() << height << " px at zoom " << c.zoom);
    const QString text = u"☑ done"_s;
    const QImage image = paint(text, height, 500, {{MarkdownOrnamentKind::Checkbox, 0, 1, 0, true}}, {}, c.zoom);
    // The box ends where the glyph and its space end; C = 27 wide.
    const double left = kLeft + 2 * GridLines::kCharWidth - 27;
    const double middle = height / 2 + 0.5;
    EXPECT_TRUE(is(image, {left + side - 2, middle}, colours.accentFill));
    EXPECT_FALSE(is(image, {left + side + 2, middle}, colours.accentFill));
  }
}

// A link chip keeps to the text column: its icon's room lies before the link's start, and
// the lines it wraps onto (or a link at a line's start) begin at the column's edge.
TEST_F(DecorationPainting, LinkChipsNeverReachLeftOfTheTextColumn) {
  colours.chipFill = Colour::fromArgb(0xff4040c0);
  struct Case {
    const char *what;
    QString text;
    TextRange link;
    int line;
    bool iconRoom;  // the chip reaches 28 left of the link's first character
  };
  const Case cases[] = {
      {"after a blank", u"see https://a.io"_s, {4, 16}, 0, true},
      {"wrapped onto the next line", u"see https://a.io/\nlong/path"_s, {4, 26}, 1, false},
      {"at a line's start", u"https://a.io"_s, {0, 12}, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QImage image = paint(c.text, 28, 500, {}, {c.link});
    const double middle = c.line * 28 + 14;
    const qsizetype lineStart = c.line == 0 ? 0 : c.text.lastIndexOf(u'\n') + 1;
    const double first = kLeft + (std::max(c.link.start, lineStart) - lineStart) * GridLines::kCharWidth;
    EXPECT_FALSE(is(image, {kLeft - 3, middle}, colours.chipFill));
    EXPECT_TRUE(is(image, {first + 3, middle}, colours.chipFill));
    EXPECT_EQ(is(image, {first - 26, middle}, colours.chipFill), c.iconRoom);
  }
}

TEST_F(DecorationPainting, BulletsCycleDotRingSquareByLevel) {
  const QString text = u"- a\n  - b\n    - c\n      - d"_s;
  const ParsedNotePtr parsed = cache.parse(text);
  const QImage image = paint(text, 20);
  // At twice the window's zoom a dot is twice as wide: filled 5 px from its centre.
  const QImage zoomed = paint(u"- a"_s, 40, 500, {}, {}, 2);
  const InlineGlyphSpan first = parsed->spans().ornaments.value(0);
  const QPointF dotCentre(kLeft + first.end * GridLines::kCharWidth - 27 + 16, 20.5);
  EXPECT_TRUE(is(zoomed, dotCentre + QPointF(5, 0), colours.textSecondary));
  EXPECT_FALSE(is(zoomed, dotCentre + QPointF(7, 0), colours.textSecondary));
  QList<int> levels;
  for (const InlineGlyphSpan &g : parsed->spans().ornaments) {
    if (g.kind != MarkdownOrnamentKind::Bullet) continue;
    levels.append(g.depth);
    const double lineStart = g.start == 0 ? 0 : text.lastIndexOf(u'\n', g.start - 1) + 1;
    const double right = kLeft + (g.end - lineStart) * GridLines::kCharWidth;
    const QPointF centre(right - 27 + 8, text.left(g.start).count(u'\n') * 20 + 10 + 0.5);
    SCOPED_TRACE(g.depth);
    const bool filledMiddle = is(image, centre, colours.textSecondary);
    const bool corner = is(image, centre + QPointF(2.3, 2.3), colours.textSecondary);
    switch (g.depth % 3) {
      case 0:  // dot
        EXPECT_TRUE(filledMiddle);
        EXPECT_FALSE(corner);
        break;
      case 1:  // ring
        EXPECT_FALSE(filledMiddle);
        break;
      default:  // square
        EXPECT_TRUE(filledMiddle);
        EXPECT_TRUE(corner);
    }
  }
  EXPECT_EQ(levels.size(), 4);
}

// A frame built for a window of the text paints, inside that window, what the frame of the
// whole text paints there: blocks and inline items reaching into it from above (a quote
// begun lines before, a link broken over lines) are kept, and nothing inside is lost.
TEST_F(DecorationPainting, AWindowOfTheTextPaintsWhatTheWholeTextPaintsThere) {
  QStringList lines;
  for (int i = 0; i < 40; ++i) {
    if (i >= 6 && i < 16)
      lines.append(u"> quoted `code` line"_s);
    else
      lines.append(i % 3 ? u"- item with `code` in it"_s : u"plain text here"_s);
  }
  const QString text = lines.join(u'\n');
  const auto lineStart = [&](int line) { return qsizetype(lines.mid(0, line).join(u'\n').size() + (line ? 1 : 0)); };
  const ParsedNotePtr parsed = cache.parse(text);
  // A link from line 11 into line 12 and a box on each line from 10 to 29.
  const QList<TextRange> links = {{lineStart(3), lineStart(3) + 5}, {lineStart(11) + 4, lineStart(12) + 6}};
  QList<InlineGlyphSpan> boxes;
  for (int line = 10; line < 30; ++line)
    boxes.append({MarkdownOrnamentKind::Checkbox, SpanOffset(lineStart(line)), SpanOffset(lineStart(line) + 1), 0,
                  line % 2 == 0});
  const auto render = [&](qsizetype first, qsizetype last) {
    auto grid = std::make_shared<GridLines>(text, 20);
    DecorationLayerConfig config;
    config.parsed = parsed;
    config.mask = concealMask(*parsed, TextSelection{}, {}, false, false);
    config.colours = colours;
    config.colours.decorationLine = Colour::fromArgb(0xffa02040);
    config.colours.decorationFillAlt = Colour::fromArgb(0xff20a040);
    config.colours.chipFill = Colour::fromArgb(0xff4040c0);
    config.listIndent = 27;
    config.checkboxes = boxes;
    config.linkRanges = links;
    config.fieldLayout = [grid, first, last]() -> std::optional<FieldPlacement> {
      FieldPlacement p;
      p.lines = grid;
      p.left = kLeft;
      p.textWidth = 500;
      p.textBoxes = [grid](qsizetype s, qsizetype e) { return grid->boxes(s, e); };
      p.firstVisible = first;
      p.lastVisible = last;
      return p;
    };
    DecorationLayer layer;
    layer.resize(600, 40 * 20);
    layer.setConfig(std::move(config));
    QImage image(layer.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    layer.render(&image);
    return image;
  };
  const QImage whole = render(0, text.size());
  for (const auto &[top, bottom] : {std::pair{12, 20}, std::pair{0, 8}, std::pair{30, 40}, std::pair{9, 13}}) {
    SCOPED_TRACE(::testing::Message() << "lines " << top << " to " << bottom);
    const QImage window = render(lineStart(top), lineStart(bottom) - 1);
    // The rows of the window, less the half line at each edge that items beyond it reach.
    const QRect rows(0, top * 20 + 6, 600, (bottom - top) * 20 - 12);
    EXPECT_EQ(window.copy(rows), whole.copy(rows));
  }
}

// A layer in a window: a new configuration repaints only where its items differ from the
// last frame, and what is left on screen is what a whole repaint paints.
class DecorationRepaint : public ::testing::Test, public QObject {
protected:
  MarkdownParseCache cache;
  DecorationLayer layer;
  QRegion painted;
  int paints = 0;

  void SetUp() override {
    layer.resize(600, 400);
    layer.setAutoFillBackground(true);
    layer.installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent *>(event)->region();
      ++paints;
    }
    return false;
  }
  void show(const QString &text) {
    auto lines = std::make_shared<GridLines>(text, 20);
    DecorationLayerConfig config;
    config.parsed = cache.parse(text);
    config.mask = concealMask(*config.parsed, TextSelection{}, {}, false, false);
    config.colours.textSecondary = Colour::fromArgb(0xff102030);
    config.colours.decorationFillAlt = Colour::fromArgb(0xff20a040);
    config.colours.decorationLine = Colour::fromArgb(0xffa02040);
    config.listIndent = 27;
    config.fieldLayout = [lines]() -> std::optional<FieldPlacement> {
      FieldPlacement p;
      p.lines = lines;
      p.left = 40;
      p.textWidth = 500;
      p.textBoxes = [lines](qsizetype s, qsizetype e) { return lines->boxes(s, e); };
      return p;
    };
    layer.setConfig(std::move(config));
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  QImage onScreen() { return layer.screen()->grabWindow(layer.winId()).toImage(); }
  QImage repainted() { return layer.grab().toImage().convertToFormat(onScreen().format()); }
};

TEST_F(DecorationRepaint, ANewConfigurationRepaintsOnlyTheItemsItChanged) {
  QStringList lines;
  for (int i = 0; i < 18; ++i) lines.append(i % 2 ? u"- item with `code` in it"_s : u"> a quote"_s);
  layer.show();
  show(lines.join(u'\n'));
  settle();

  paints = 0;
  show(lines.join(u'\n'));  // the same shapes: nothing to paint
  settle();
  EXPECT_EQ(paints, 0);

  // A longer code span on line 5: its row, with the margin of antialiased edges.
  lines[5] = u"- item with `code that grew` in it"_s;
  painted = {};
  show(lines.join(u'\n'));
  settle();
  ASSERT_GT(paints, 0);
  EXPECT_GE(painted.boundingRect().top(), 5 * 20 - 4);
  EXPECT_LE(painted.boundingRect().bottom(), 6 * 20 + 4);
  EXPECT_EQ(onScreen(), repainted());

  // A quote turned into a list item, a line taken out: every change shows as a whole repaint.
  lines[8] = u"- now an item"_s;
  lines.removeAt(2);
  show(lines.join(u'\n'));
  settle();
  EXPECT_EQ(onScreen(), repainted());
}

TEST(QtTextMeasurer, HiddenMarkersTakeAlmostNoRoom) {
  const QtTextMeasurer measurer;
  RunStyle body;
  body.text.fontSize = 15;
  RunStyle hidden = body;
  hidden.text.fontSize = 0.01;
  const double word = measurer.advance({{QStringLiteral("word"), body}}, 1);
  const double marked = measurer.advance(
      {{QStringLiteral("**"), hidden}, {QStringLiteral("word"), body}, {QStringLiteral("**"), hidden}}, 1);
  EXPECT_GT(word, 10);
  EXPECT_NEAR(marked, word, 0.5);
  RunStyle spaced = body;
  spaced.text.letterSpacing = 6.8;
  EXPECT_NEAR(
      measurer.advance({{QStringLiteral("> "), spaced}}, 1) - measurer.advance({{QStringLiteral("> "), body}}, 1), 13.6,
      0.5);
}

}  // namespace
}  // namespace tuvo::markdown
