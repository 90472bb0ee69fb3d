/*
 * Checks when a line is laid out, what its height is made of, and which lines a change lays out
 * again. Each test puts an EditorLineLayout over a LineIndex and sets a width first, since
 * wrapping and so the heights depend on it. layoutCount() is the main witness: it grows with each
 * painter laid out, so an unchanged count means a cached one was used. The layout keeps reading
 * the LineIndex the test edits, so the splice from replace() has to reach onLinesReplaced() before
 * anything is measured again.
 */
#include "editor/field/views/editor_line_layout.h"

#include "editor/field/line_index.h"

#include <QHash>

#include <gtest/gtest.h>

#include <cmath>

#include "editor/field/views/testdata/field_views_test_support.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using testing::fixtureFont;

TEST(EditorLineLayout, EstimatesUntilMeasuredAndMeasuresOnlyWhatIsAsked) {
  // Three lines of 5, 0 and 500 characters; only the last one has to wrap at a width of 300.
  LineIndex lines(QStringLiteral("short\n\n") + QStringLiteral("word ").repeated(100));
  EditorLineLayout layout(lines, fixtureFont(), Qt::black, {});
  layout.setWidth(300);
  EXPECT_EQ(layout.layoutCount(), 0);
  const double row = layout.singleRowHeight();
  EXPECT_EQ(layout.heights().heightAt(0), row);
  EXPECT_EQ(layout.heights().heightAt(1), row);  // an empty line is one row
  const double estimate = layout.heights().heightAt(2);
  // With an average character of 8 pixels this is ceil(4000 / 300) = 14 rows, counted from the
  // length alone.
  EXPECT_EQ(estimate, std::ceil(500 * layout.averageCharWidth() / 300) * row);
  const double measured = layout.measureLine(2);
  EXPECT_EQ(layout.layoutCount(), 1);
  EXPECT_EQ(layout.heights().heightAt(2), measured);
  EXPECT_GT(measured, row * 3);
  EXPECT_GT(layout.measureLine(1), 0);  // laid out as one row with a caret place

  // Below a width of 1 the estimate divides by 1.
  EditorLineLayout tiny(lines, fixtureFont(), Qt::black, {});
  tiny.setWidth(0.5);
  // Five characters of 8 pixels give 40 rows here; dividing by the real width of 0.5 would give
  // 80.
  EXPECT_EQ(tiny.heights().heightAt(0), std::ceil(5 * tiny.averageCharWidth()) * tiny.singleRowHeight());
}

TEST(EditorLineLayout, HiddenLinesMeasureZeroAndDecorationsAddHeight) {
  LineIndex lines(QStringLiteral("folded text\n") + QStringLiteral("a line with a result beside it ").repeated(3) +
                  QStringLiteral("\nshort"));
  EditorLineLayout layout(lines, fixtureFont(), Qt::black, [](qsizetype line) {
    EditorLineInfo info;
    info.hidden = line == 0;
    return info;
  });
  layout.setDecorationSource([](qsizetype line) -> std::optional<LineDecoration> {
    if (line == 0) {
      return std::nullopt;
    }
    return LineDecoration{.extraHeight = 4, .minHeight = 0, .reservedWidth = 120};
  });
  layout.setWidth(400);
  EXPECT_EQ(layout.measureLine(0), 0);
  // Too long for the narrowed width: laid out at the full width, decoration on its own row.
  const double wrapped = layout.measureLine(1);
  EXPECT_TRUE(layout.decorationBelow(1));
  // A decoration below costs one more row on top of its extra height of 4; one beside the text
  // costs the 4 alone.
  EXPECT_EQ(wrapped, layout.linePainter(1).height() + layout.singleRowHeight() + 4);
  // Fits beside the decoration.
  layout.measureLine(2);
  EXPECT_FALSE(layout.decorationBelow(2));
  EXPECT_EQ(layout.measureLine(2), layout.linePainter(2).height() + 4);
}

TEST(EditorLineLayout, PainterCacheDropsTheLeastRecentlyUsed) {
  QStringList many;
  for (int i = 0; i <= EditorLineLayout::kPainterCacheSize; ++i) {
    // The number keeps the texts distinct. The cache goes by content, so equal lines would share
    // one painter and never fill it.
    many.append(QStringLiteral("line %1").arg(i));
  }
  LineIndex lines(many.join(u'\n'));
  EditorLineLayout layout(lines, fixtureFont(), Qt::black, {});
  layout.setWidth(300);
  (void)layout.painterFor(0, 300);
  for (int i = 1; i < EditorLineLayout::kPainterCacheSize; ++i) {
    (void)layout.painterFor(i, 300);
  }
  (void)layout.painterFor(0, 300);  // line 0 becomes the most recently used
  EXPECT_EQ(layout.layoutCount(), EditorLineLayout::kPainterCacheSize);
  (void)layout.painterFor(EditorLineLayout::kPainterCacheSize, 300);  // the 2049th evicts line 1
  EXPECT_EQ(layout.cachedPainterCount(), EditorLineLayout::kPainterCacheSize);
  const qint64 before = layout.layoutCount();
  (void)layout.painterFor(0, 300);
  EXPECT_EQ(layout.layoutCount(), before);
  (void)layout.painterFor(1, 300);
  EXPECT_EQ(layout.layoutCount(), before + 1);
}

TEST(EditorLineLayout, SpliceKeepsPaintersOfUnchangedLinesAndEndOffsetIsZeroForShortText) {
  LineIndex lines(QStringLiteral("one\ntwo\nthree"));
  EditorLineLayout layout(lines, fixtureFont(), Qt::black, {});
  layout.setWidth(300);
  for (int i = 0; i < 3; ++i) {
    layout.measureLine(i);
  }
  EXPECT_EQ(layout.endScrollOffset(1000, 0), 0);
  const qint64 before = layout.layoutCount();
  // Offsets 4 to 4 are an empty range at the start of "two", so the insertion touches that line
  // and no other.
  layout.onLinesReplaced(lines.replace(4, 4, QStringLiteral("X")));
  for (int i = 0; i < 3; ++i) {
    layout.measureLine(i);
  }
  EXPECT_EQ(layout.layoutCount(), before + 1);  // only "Xtwo" is laid out again
  // Three rows in a view one row tall leave something to scroll to, unlike the 1000 pixels above.
  EXPECT_GT(layout.endScrollOffset(layout.singleRowHeight(), 0), 0);
}

// Results that change beside a few lines must not restyle or lay out the others, and the
// heights must come out as a layout made from scratch with the new decorations gives them.
TEST(EditorLineLayout, RedecoratingLaysOutOnlyTheLinesWhoseDecorationChanged) {
  const QString longLine = QStringLiteral("a line long enough to wrap beside a result ").repeated(2);
  LineIndex lines(QStringLiteral("title\n") + longLine + QStringLiteral("\nshort\n") + longLine +
                  QStringLiteral("\nlast"));
  QHash<qsizetype, LineDecoration> decorations{{0, {.extraHeight = 6}}, {2, {.reservedWidth = 60}}};
  // The hash is captured by reference, so later changes to it are seen without setting the source
  // again.
  auto source = [&decorations](qsizetype line) -> std::optional<LineDecoration> {
    const auto it = decorations.constFind(line);
    return it == decorations.cend() ? std::nullopt : std::optional(*it);
  };
  int infoReads = 0;
  auto info = [&infoReads](qsizetype) {
    ++infoReads;
    return EditorLineInfo{};
  };
  EditorLineLayout layout(lines, fixtureFont(), Qt::black, info);
  layout.setDecorationSource(source);
  layout.setWidth(300);
  for (qsizetype line = 0; line < lines.lineCount(); ++line) layout.measureLine(line);
  const int readsBefore = infoReads;

  EXPECT_EQ(layout.redecorateLines(), 0);
  decorations.insert(1, {.reservedWidth = 120});  // now wraps with its result below
  decorations.insert(4, {.minHeight = 40});
  decorations.remove(2);
  EXPECT_EQ(layout.redecorateLines(), 3);
  for (qsizetype line = 0; line < lines.lineCount(); ++line) layout.measureLine(line);
  // This has to be read before the fresh layout is made, because that one counts its reads in the
  // same variable.
  EXPECT_EQ(infoReads, readsBefore) << "the styling was asked again";

  EditorLineLayout fresh(lines, fixtureFont(), Qt::black, info);
  fresh.setDecorationSource(source);
  fresh.setWidth(300);
  for (qsizetype line = 0; line < lines.lineCount(); ++line) {
    EXPECT_EQ(layout.measureLine(line), fresh.measureLine(line)) << "line " << line;
    EXPECT_EQ(layout.decorationBelow(line), fresh.decorationBelow(line)) << "line " << line;
  }
}

}  // namespace
}  // namespace tuvo
