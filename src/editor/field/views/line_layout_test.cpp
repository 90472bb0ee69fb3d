/*
 * Checks that caret positions, hit tests, widths and painting of LineLayout agree on one line of
 * deliberately awkward text. The fixture helpers build that text with its offsets and turn them
 * into runs, a placeholder and a prefix; the tests then go from an offset to its caret rectangle
 * and often back through hitTest(). Comparing the layout with itself keeps the checks free of
 * exact glyph widths. A width of 2000 holds the fixture on one row, so tests that use it need not
 * think about wrapping.
 */
#include "editor/field/views/line_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "editor/field/views/testdata/field_views_test_support.h"
#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using testing::fixtureFont;

// "• **bold** שָׁלוֹם עולם then 👨‍👩‍👧 café [▢] end": a bullet prefix, hidden bold
// markers, a Hebrew run with points, a ZWJ family, a combining accent and a placeholder.
struct Fixture {
  // The offsets below count UTF-16 code units of this text, the unit that runs, placeholders and
  // carets use.
  QString text;
  int boldOpen = 0;
  int boldClose = 0;
  int family = 0;
  int accent = 0;
  int placeholder = 0;
};

// Each offset is the text's size just before its part is appended, so it stays right when an
// earlier part changes length. The bullet and its space give boldOpen = 2, and the six units of
// "**bold" give boldClose = 8.
Fixture fixture() {
  Fixture f;
  f.text = QStringLiteral("• ");
  f.boldOpen = int(f.text.size());
  f.text += QStringLiteral("**bold");
  f.boldClose = int(f.text.size());
  f.text += QStringLiteral("** ");
  f.text += QString::fromUtf8("שָׁלוֹם עולם then ");
  f.family = int(f.text.size());
  f.text += QString::fromUtf8("👨‍👩‍👧 caf");
  f.accent = int(f.text.size());
  f.text += QStringLiteral("e\u0301 [");
  f.placeholder = int(f.text.size());
  f.text += u"▣] end"_att;
  return f;
}

// Builds content whose runs must match the fixture's text unit for unit. The family takes eight
// units and a space follows, so family + 9 is the "c" of "caf" and three units end right at
// accent. The indent of 6 counts on both sides: a width of 120 leaves 108 for the first row.
LineContent fixtureContent(const Fixture &f, double width, double placeholderWidth = 40) {
  LineContent content;
  content.text = f.text;
  content.runs = {
      {.start = f.boldOpen, .length = 2, .hidden = true},
      {.start = f.boldOpen + 2, .length = 4, .weight = QFont::Bold},
      {.start = f.boldClose, .length = 2, .hidden = true},
      {.start = f.family + 9, .length = 3, .italic = true, .colour = QColor(200, 0, 0)},
  };
  content.placeholders = {{.offset = f.placeholder, .width = placeholderWidth}};
  // The bullet and its space: wrapped rows start where the text after them starts.
  content.prefixLength = 2;
  content.indent = 6;
  content.width = width;
  return content;
}

// Lists the offsets a caret can stop at, with 0 and the text's end included. A cluster adds one
// step however many units it has. The loop ends because nextCaretOffset() moves forward until it
// returns the size; an empty text gives just 0.
QList<int> caretOffsets(const LineLayout &layout) {
  QList<int> offsets{0};
  const int size = int(layout.content().text.size());
  while (offsets.last() < size) {
    offsets.append(layout.nextCaretOffset(offsets.last()));
  }
  return offsets;
}

// Compares x and top, so equal x on different rows does not match. The tolerance of 0.01 is below
// the 1/64 (about 0.016) advance of a hidden unit, which keeps neighbouring hidden stops distinct.
bool samePlace(const QRectF &a, const QRectF &b) {
  return std::abs(a.center().x() - b.center().x()) < 0.01 && std::abs(a.top() - b.top()) < 0.01;
}

TEST(LineLayout, EveryCaretOffsetRoundTripsThroughHitTest) {
  const Fixture f = fixture();
  // One row and, narrow, several rows with a hanging indent.
  for (const double width : {2000.0, 120.0}) {
    LineLayout layout(fixtureFont(), Qt::black);
    layout.setContent(fixtureContent(f, width));
    // Makes sure the narrow pass really wraps and the wide one does not; otherwise the loop could
    // pass without testing wrapped rows.
    ASSERT_EQ(layout.lineCount() > 1, width < 1000) << width;
    for (const int offset : caretOffsets(layout)) {
      const QRectF caret = layout.caretRect(offset);
      // The caret is centred on its x and spans its row's line, so its centre is a point that
      // selects the same row and the same x.
      const int hit = layout.hitTest(caret.center());
      // Where a right-to-left run meets left-to-right text, two offsets share one x: the
      // hit must be the offset itself or one drawn at the very same place.
      if (hit != offset) {
        EXPECT_TRUE(samePlace(layout.caretRect(hit), caret))
            << "width " << width << " offset " << offset << " hit " << hit << " x " << caret.center().x();
      }
    }
  }
}

TEST(LineLayout, StrictRoundTripOutsideBidiBoundaries) {
  const Fixture f = fixture();
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent(fixtureContent(f, 2000));
  // The first Hebrew letter and the space after the last one bound the right-to-left run. Only
  // these two offsets are left out; stops inside the run must still return exactly themselves.
  const int hebrewStart = int(f.text.indexOf(QChar(0x05E9)));
  const int hebrewEnd = int(f.text.indexOf(QStringLiteral(" then")));
  for (const int offset : caretOffsets(layout)) {
    if (offset == hebrewStart || offset == hebrewEnd) {
      continue;
    }
    EXPECT_EQ(layout.hitTest(layout.caretRect(offset).center()), offset);
  }
}

TEST(LineLayout, HiddenMarkersTakeNearZeroWidth) {
  const Fixture f = fixture();
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent(fixtureContent(f, 2000));
  for (const int start : {f.boldOpen, f.boldClose}) {
    // Spans both asterisks of a marker, so about 2/64 = 0.03 of a pixel is expected.
    const double width = layout.caretRect(start + 2).center().x() - layout.caretRect(start).center().x();
    // Letter spacing that took away more than the space's own advance would move the caret
    // backwards.
    EXPECT_GE(width, 0.0);
    EXPECT_LT(width, 0.5) << start;
    // Each hidden unit is still a caret stop of its own.
    EXPECT_NE(layout.hitTest(layout.caretRect(start + 1).center()), start);
  }
  // Shown, the markers take room.
  LineContent shown = fixtureContent(f, 2000);
  // Without the hidden runs the asterisks are laid out as ordinary text, while the offsets and the
  // bold run stay the same.
  shown.runs.removeIf([](const LineFormatRun &run) { return run.hidden; });
  LineLayout plain(fixtureFont(), Qt::black);
  plain.setContent(shown);
  EXPECT_GT(plain.caretRect(f.boldOpen + 2).left() - plain.caretRect(f.boldOpen).left(), 5.0);
}

TEST(LineLayout, PlaceholderHasTheWantedWidthAndKeepsOffsets) {
  const Fixture f = fixture();
  // Zero needs the space's whole advance cancelled, and the fractional widths would show rounding
  // to whole pixels.
  for (const double wanted : {0.0, 12.5, 40.0, 173.25}) {
    LineLayout layout(fixtureFont(), Qt::black);
    layout.setContent(fixtureContent(f, 2000, wanted));
    const double before = layout.caretRect(f.placeholder).center().x();
    const double after = layout.caretRect(f.placeholder + 1).center().x();
    EXPECT_NEAR(after - before, wanted, 0.5) << wanted;
    EXPECT_EQ(layout.content().text, f.text);
    // The points below lie one pixel inside each edge. In a box of 2 or less they would reach the
    // middle or the other edge, and the nearest caret would no longer be the one expected.
    if (wanted > 2) {
      EXPECT_EQ(layout.hitTest({before + 1, 4}), f.placeholder);
      EXPECT_EQ(layout.hitTest({after - 1, 4}), f.placeholder + 1);
      EXPECT_EQ(layout.hitTest({after + 0.1, 4}), f.placeholder + 1);
    }
  }
}

TEST(LineLayout, WrappedRowsTakeTheHangingIndent) {
  const QString text = QStringLiteral("• a list item long enough to wrap onto several rows of text");
  struct Case {
    int prefixLength;
    double hangingIndent;
  };
  // In turn: an indent measured from the two-unit prefix, a fixed one of 30, and none.
  for (const Case c : {Case{2, 0}, Case{0, 30}, Case{0, 0}}) {
    LineLayout layout(fixtureFont(), Qt::black);
    layout.setContent(
        {.text = text, .indent = 8, .hangingIndent = c.hangingIndent, .prefixLength = c.prefixLength, .width = 160});
    ASSERT_GE(layout.lineCount(), 3);
    // Row 0 starts at the indent of 8, so the caret after the prefix less 8 is the prefix's width.
    // It must stay under half of 160 - 2 * 8 = 144, or the layout drops the hanging indent.
    const double expected = c.prefixLength > 0 ? layout.caretRect(2).center().x() - 8 : c.hangingIndent;
    if (c.prefixLength > 0) {
      EXPECT_GT(expected, 5.0);
    }
    EXPECT_DOUBLE_EQ(layout.hangingIndent(), expected);
    EXPECT_DOUBLE_EQ(layout.rowRect(0).x(), 8);
    double y = 0;
    for (int row = 0; row < layout.lineCount(); ++row) {
      const QRectF rect = layout.rowRect(row);
      if (row > 0) {
        EXPECT_DOUBLE_EQ(rect.x(), 8 + expected) << row;
      }
      // Width less twice the indent, less the hanging indent on wrapped rows.
      EXPECT_LE(rect.right(), 160 - 8 + 0.5) << row;
      // Row bands touch: each starts where the one before ended, and the last ends at height().
      EXPECT_DOUBLE_EQ(rect.y(), y);
      y += rect.height();
    }
    EXPECT_DOUBLE_EQ(layout.height(), y);
    // The caret of the first unit of a wrapped row sits at that row's indent.
    const int secondRowStart = layout.hitTest({-100, layout.rowRect(1).center().y()});
    // A point far left of row 1 hits that row's first caret. This offset is also the end of row 0,
    // and caretRect() without upstream places it on the later row.
    EXPECT_GT(secondRowStart, 2);
    EXPECT_NEAR(layout.caretRect(secondRowStart).center().x(), 8 + expected, 0.01);
  }
}

TEST(LineLayout, EmptyLineHasOneRowAndACaret) {
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent({.text = {}, .width = 300});
  // An empty text still gets one row with the font's height, so an empty line can show a caret.
  EXPECT_EQ(layout.lineCount(), 1);
  EXPECT_GT(layout.height(), 10);
  EXPECT_EQ(layout.hitTest({50, 5}), 0);
  EXPECT_GT(layout.caretRect(0).height(), 10);
}

TEST(LineLayout, PreeditShowsAtTheCaretWithoutTouchingTheText) {
  const Fixture f = fixture();
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent(fixtureContent(f, 2000));
  const int at = f.boldClose + 3;  // after "** "
  const QRectF caretBefore = layout.caretRect(at);
  const QRectF nextBefore = layout.caretRect(at + 1);
  const double endBefore = layout.caretRect(int(f.text.size())).center().x();

  // Cursor 2 puts the composition's caret between "ka" and "na", well away from both its ends.
  layout.setPreedit(at, QStringLiteral("kana"), 2);
  EXPECT_EQ(layout.content().text, f.text);
  // The composition sits after the caret of its own offset, so only later offsets move.
  EXPECT_DOUBLE_EQ(layout.caretRect(at).center().x(), caretBefore.center().x());
  // Offsets past the composition skip its four units in the layout, so this difference is the
  // width of "kana".
  const double shift = layout.caretRect(at + 1).center().x() - nextBefore.center().x();
  EXPECT_GT(shift, 20.0);
  EXPECT_NEAR(layout.caretRect(int(f.text.size())).center().x() - endBefore, shift, 0.5);
  const double preeditCaret = layout.preeditCaretRect().center().x();
  EXPECT_GT(preeditCaret, caretBefore.center().x() + 5);
  EXPECT_LT(preeditCaret, caretBefore.center().x() + shift - 5);
  // A point on the composition falls on its offset; committed offsets after it round-trip.
  EXPECT_EQ(layout.hitTest(layout.preeditCaretRect().center()), at);
  // Going out adds the four composed units to the offset and coming back takes them off again.
  EXPECT_EQ(layout.hitTest(layout.caretRect(f.placeholder + 1).center()), f.placeholder + 1);
  // The placeholder keeps its width behind the composition.
  EXPECT_NEAR(layout.caretRect(f.placeholder + 1).center().x() - layout.caretRect(f.placeholder).center().x(), 40, 0.5);

  // The composition is painted where it shows.
  const auto paint = [&] {
    QImage image(800, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; unfilled, the two images could differ for no reason of
    // the layout's.
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.draw(&painter, {0, 0});
    return image;
  };
  const QImage composing = paint();
  layout.clearPreedit();
  const QImage committed = paint();
  EXPECT_NE(composing, committed);
  // Clearing lays the line out again without the composition, so the old position returns exactly.
  EXPECT_DOUBLE_EQ(layout.caretRect(at + 1).center().x(), nextBefore.center().x());
}

TEST(LineLayout, PaintsRunsInTheirColoursAndHidesMarkers) {
  const Fixture f = fixture();
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent(fixtureContent(f, 2000));
  QImage image(int(layout.caretRect(int(f.text.size())).right()) + 4, int(layout.height()),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    layout.draw(&painter, {0, 0});
  }
  // Tells whether some pixel between two x positions passes the test, over the image's full
  // height. Both end columns count, and the range is cut to the image so that pixel() gets valid
  // coordinates.
  const auto inked = [&](double from, double to, auto &&test) {
    for (int x = std::max(int(from), 0); x < std::min(int(to) + 1, image.width()); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        if (test(QColor(image.pixel(x, y)))) {
          return true;
        }
      }
    }
    return false;
  };
  // The run's colour is (200, 0, 0). Glyph edges blend into white, so the limits accept only
  // pixels that are mostly covered.
  const auto red = [](const QColor &c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
  // value() is the largest channel: red text at 200 does not count as dark.
  const auto dark = [](const QColor &c) { return c.value() < 100; };
  const auto anything = [](const QColor &c) { return c != Qt::white; };
  // "caf" is italic red, "bold" is drawn, the placeholder's room stays empty for its view.
  EXPECT_TRUE(inked(layout.caretRect(f.family + 9).center().x(), layout.caretRect(f.accent).center().x(), red));
  EXPECT_TRUE(inked(layout.caretRect(f.boldOpen + 2).center().x(), layout.caretRect(f.boldClose).center().x(), dark));
  // One pixel is left out at each side, where the brackets' smoothed edges may reach in.
  EXPECT_FALSE(inked(layout.caretRect(f.placeholder).center().x() + 1,
                     layout.caretRect(f.placeholder + 1).center().x() - 1, anything));
}

TEST(LineLayout, CaretStepsByGrapheme) {
  const Fixture f = fixture();
  LineLayout layout(fixtureFont(), Qt::black);
  layout.setContent(fixtureContent(f, 2000));
  struct Step {
    int from;
    int next;
  };
  // The family is eight code units, the accented e two, a hidden marker one.
  for (const Step s :
       {Step{f.family, f.family + 8}, Step{f.accent, f.accent + 2}, Step{f.boldOpen, f.boldOpen + 1}, Step{0, 1}}) {
    EXPECT_EQ(layout.nextCaretOffset(s.from), s.next) << s.from;
    EXPECT_EQ(layout.previousCaretOffset(s.next), s.from) << s.next;
  }
  // At either end of the text a step stays where it is.
  EXPECT_EQ(layout.nextCaretOffset(int(f.text.size())), int(f.text.size()));
  EXPECT_EQ(layout.previousCaretOffset(0), 0);
  // A hit inside a cluster never splits it.
  const double familyMiddle =
      (layout.caretRect(f.family).center().x() + layout.caretRect(f.family + 8).center().x()) / 2;
  // The middle of the family is far from both its edges, so an answer inside the cluster would
  // show here.
  const int hit = layout.hitTest({familyMiddle, 4});
  EXPECT_TRUE(hit == f.family || hit == f.family + 8) << hit;
}

TEST(LineLayout, OutOfRangeInputIsClamped) {
  LineLayout layout(fixtureFont(), Qt::black);
  // The first run covers -5 to 95 and is cut to all three units; the negative length makes the
  // second empty. Both placeholders lie outside the text and are skipped. The indent becomes 0,
  // and the width of -10 becomes 0 too.
  layout.setContent({.text = QStringLiteral("abc"),
                     .runs = {{.start = -5, .length = 100, .hidden = true}, {.start = 2, .length = -3}},
                     .placeholders = {{.offset = 7, .width = 10}, {.offset = -1, .width = 10}},
                     .indent = -4,
                     .width = -10});
  EXPECT_GE(layout.lineCount(), 1);
  EXPECT_EQ(layout.hitTest({-100, -100}), 0);
  // Below the last row the last row is taken, and far to the right its end.
  EXPECT_EQ(layout.hitTest({1e6, 1e6}), 3);
  EXPECT_EQ(layout.caretRect(99), layout.caretRect(3));
  // The offset 50 becomes 3, the end of the text, and the cursor 9 becomes 1, the composition's
  // length.
  layout.setPreedit(50, QStringLiteral("x"), 9);
  EXPECT_EQ(layout.content().text, QStringLiteral("abc"));
}

}  // namespace
}  // namespace tuvo
