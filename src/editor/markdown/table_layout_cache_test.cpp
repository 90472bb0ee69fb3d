// Table layout: column fitting, stored widths, row reuse across edits and the release of
// every measured cell.
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/styling/text_measurer.h"

#include <gtest/gtest.h>

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// Counts the cells measured and the layouts alive: every layout made is released once.
class CountingMeasurer final : public TextMeasurer {
public:
  // Mutable because layoutParagraph() is const.
  mutable int measured = 0;
  // Shared with every counted layout, so the count stays valid even for a layout that outlives the
  // measurer.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  [[nodiscard]] double advance(const QList<MeasureRun> &runs, double textScale) const override {
    return m_fixed.advance(runs, textScale);
  }
  [[nodiscard]] std::unique_ptr<CellTextLayout> layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const override {
    ++measured;
    return std::make_unique<Counted>(m_fixed.layoutParagraph(runs, textScale, maxWidth), alive);
  }

private:
  // Passes every call on to the real layout; only its construction and destruction change the
  // count.
  class Counted final : public CellTextLayout {
  public:
    Counted(std::unique_ptr<CellTextLayout> inner, std::shared_ptr<int> alive)
        : m_inner(std::move(inner)), m_alive(std::move(alive)) {
      ++*m_alive;
    }
    ~Counted() override { --*m_alive; }
    [[nodiscard]] double minIntrinsicWidth() const override { return m_inner->minIntrinsicWidth(); }
    [[nodiscard]] double maxIntrinsicWidth() const override { return m_inner->maxIntrinsicWidth(); }
    void layout(double maxWidth) override { m_inner->layout(maxWidth); }
    [[nodiscard]] double width() const override { return m_inner->width(); }
    [[nodiscard]] double height() const override { return m_inner->height(); }
    [[nodiscard]] const QString &text() const override { return m_inner->text(); }

  private:
    std::unique_ptr<CellTextLayout> m_inner;
    std::shared_ptr<int> m_alive;
  };
  // Eight pixels a letter, the unit in which the expected widths below are worked out.
  FixedWidthMeasurer m_fixed{8};
};

ParsedNotePtr parsedOf(const QString &text) {
  return std::make_shared<const ParsedNote>(text, parseMarkdownSpans(text));
}

// Equal widths give equal settings, which is what lets one lookup reuse the rows of another.
TableLayoutSettings settingsFor(double available) {
  TableLayoutSettings s;
  s.baseStyle.text.fontSize = 15;
  s.availableWidth = available;
  s.minRowHeight = 40;
  return s;
}

// The measurer must be declared before the registry, which is constructed from it. The empty run
// style makes every cell use the base style.
struct Tables {
  std::shared_ptr<CountingMeasurer> measurer = std::make_shared<CountingMeasurer>();
  TableLayoutRegistry registry{measurer, {}};

  std::shared_ptr<const TableLayoutCache> layout(const ParsedNotePtr &parsed, double available = 600) {
    return registry.lookup(parsed, parsed->spans().tables.value(0), settingsFor(available));
  }
};

TEST(TableLayoutFit, AutomaticAndStoredWidths) {
  struct Case {
    const char *name;
    bool stored;
    QList<double> wanted, minimum;
    double available;
    QList<double> expected;
  };
  // In "capped", a cap of 200 cuts 300 to 200 and leaves 100 alone. In "stored under minimums",
  // each column scales to 50 and is raised to 52. In "stored shared", 50 of the 100 px wanted
  // beyond the minimums are there, so the first column gets half of its extra 100.
  const QList<Case> cases = {
      {"all fit", false, {100, 50}, {60, 52}, 500, {100, 50}},
      {"minimums over, narrow", false, QList<double>(10, 80), QList<double>(10, 60), 500, QList<double>(10, 50)},
      {"minimums over, wide", false, {100, 100}, {100, 200}, 150, {50, 100}},
      {"capped", false, {300, 100}, {60, 60}, 300, {200, 100}},
      {"stored fit", true, {100, 40}, {60, 52}, 500, {100, 52}},
      {"stored under minimums", true, {100, 100}, {100, 100}, 100, {52, 52}},
      {"stored shared", true, {200, 100}, {100, 100}, 250, {150, 100}},
  };
  for (const Case &c : cases) {
    const QList<double> got = c.stored ? fitStoredWidths(c.wanted, c.minimum, c.available)
                                       : fitAutomaticWidths(c.wanted, c.minimum, c.available);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    // The automatic fit approaches its cap by halving, so the widths are compared with a
    // tolerance.
    for (qsizetype i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.01) << c.name << " column " << i;
  }
  EXPECT_TRUE(fitAutomaticWidths({}, {}, 100).isEmpty());
}

TEST(TableLayoutCache, MeasuresColumnsFromTheirCells) {
  Tables t;
  // One 50-letter word is 400 px: its natural width stops at 320, so the minimum is 348.
  const auto wide = t.layout(parsedOf(u"| "_s + QString(50, u'w') + u" |\n|---|\n| x |"_s));
  ASSERT_EQ(wide->columnCount(), 1);
  EXPECT_DOUBLE_EQ(wide->minimumWidths[0], 348);

  // Automatic columns that fit: the first takes the slack, the table spans the width.
  const auto slack = t.layout(parsedOf(u"| ab | c |\n|---|---|\n| d | efg |"_s), 600);
  // The widest cell of the column counts, here the three letters of the body row.
  EXPECT_DOUBLE_EQ(slack->columnWidths[1], 3 * 8 + 28);
  EXPECT_DOUBLE_EQ(slack->totalWidth(), 600);

  // Three dashes are automatic, four a stored width of four average letters; with a stored
  // width the table is only as wide as its columns.
  const auto stored = t.layout(parsedOf(u"| ab | c |\n|---|----|\n| d | efg |"_s), 600);
  EXPECT_DOUBLE_EQ(stored->charWidth, 8);
  EXPECT_DOUBLE_EQ(stored->columnWidths[0], 2 * 8 + 28);
  EXPECT_DOUBLE_EQ(stored->columnWidths[1], 4 * 8 + 28);
  EXPECT_DOUBLE_EQ(stored->totalWidth(), 16 + 28 + 32 + 28);

  // Uneven rows: as many columns as the widest row; the missing cell has no layout.
  const ParsedNotePtr short_ = parsedOf(u"| a | b | c |\n|---|---|---|\n| d |"_s);
  const auto uneven = t.layout(short_);
  EXPECT_EQ(uneven->columnCount(), 3);
  EXPECT_NE(uneven->cell(0, 2), nullptr);
  // Whether a short row is filled up with empty cells is the parser's choice; the layout has to
  // agree with it either way.
  EXPECT_EQ(uneven->cell(1, 2) != nullptr, short_->spans().tables[0].rows[1].cells.size() == 3);
  // One line of text with its padding stays within the minimum row height.
  EXPECT_DOUBLE_EQ(uneven->rowHeights[0], 40);
}

TEST(TableLayoutCache, WrappedCellsMakeTallerRows) {
  Tables t;
  const QString words = QStringList(20, u"word"_s).join(u' ');
  // The columns want 320 + 28 = 348 and 8 + 28 = 36 px, more than 300. A cap of 264 makes them
  // fit, which leaves the words 236 px to wrap in.
  const auto layout = t.layout(parsedOf(u"| a | b |\n|---|---|\n| "_s + words + u" | x |"_s), 300);
  ASSERT_EQ(layout->rowHeights.size(), 2);
  EXPECT_GT(layout->rowHeights[1], 40 + 20);
  // The first column also takes the tiny rest the search leaves over, so rounding may carry the
  // sum just past 300.
  EXPECT_LE(layout->totalWidth(), 300.001);
}

TEST(TableLayoutRegistry, EditsMeasureOnlyChangedRows) {
  Tables t;
  const QString table = u"| h1 | h2 | h3 |\n|---|---|---|\n| a | b | c |\n| d | e | f |"_s;
  const auto first = t.layout(parsedOf(table));
  EXPECT_EQ(t.measurer->measured, 9);
  // Must be read before the next lookup, which uses this layout as the donor and then empties it.
  // The row itself lives on in the new layout.
  const TableRowLayout *header = first->rows[0].get();

  // One cell edited: that row's three cells only.
  QString edited = table;
  edited.replace(u"| e |"_s, u"| eee |"_s);
  t.measurer->measured = 0;
  const auto second = t.layout(parsedOf(edited));
  EXPECT_EQ(t.measurer->measured, 3);
  EXPECT_EQ(second->rows[0].get(), header);

  // Text above the table moves it: nothing is measured, the layout is rebound.
  t.measurer->measured = 0;
  // The key holds the table's text but not its place, so the entry is found again and moved up.
  const auto moved = t.layout(parsedOf(u"Above\n\n"_s + edited));
  EXPECT_EQ(t.measurer->measured, 0);
  EXPECT_EQ(moved->table.start, 7);
  // The second layout still has its rows, because moving an entry up does not dispose it.
  EXPECT_EQ(moved->rows[2], second->rows[2]);

  // An alignment change leaves every row as it was.
  QString aligned = edited;
  aligned.replace(u"|---|---|---|"_s, u"|:---|---|---:|"_s);
  // The delimiter row is part of the key, so this is a new build. The table starts at 0 again,
  // where the kept layout has it, so that layout becomes the donor and all three rows are taken
  // over.
  t.measurer->measured = 0;
  (void)t.layout(parsedOf(aligned));
  EXPECT_EQ(t.measurer->measured, 0);
}

TEST(TableLayoutRegistry, HeaderAndBodyRowsWithEqualTextAreNotExchanged) {
  Tables t;
  const auto first = t.layout(parsedOf(u"| a | b |\n|---|---|\n| a | b |\n| x | y |"_s));
  // Plain pointers, copied now because the next lookup empties the first layout.
  const QList<const TableRowLayout *> before{first->rows[0].get(), first->rows[1].get(), first->rows[2].get()};
  const auto second = t.layout(parsedOf(u"| a | b |\n|---|---|\n| a | b |\n| x | z |"_s));
  EXPECT_EQ(second->rows[0].get(), before[0]);
  EXPECT_EQ(second->rows[1].get(), before[1]);
  // The old row is still alive while the new one is made, so the two cannot share an address.
  EXPECT_NE(second->rows[2].get(), before[2]);
}

TEST(TableLayoutRegistry, EveryLayoutIsReleased) {
  auto measurer = std::make_shared<CountingMeasurer>();
  {
    TableLayoutRegistry registry(measurer, {});
    QString text = u"| a | b |\n|---|---|\n| c | d |"_s;
    for (int i = 0; i < 5; ++i) {
      text.replace(u"| c |"_s, u"| c"_s + QString::number(i) + u" |"_s);
      // A new parse object on every pass, even for equal text, so each lookup moves the
      // generations on by one.
      const ParsedNotePtr parsed = parsedOf(text);
      (void)registry.lookup(parsed, parsed->spans().tables[0], settingsFor(500));
    }
    EXPECT_GT(*measurer->alive, 0);
    // Two generations at most: the current layout and the one before it.
    EXPECT_LE(*measurer->alive, 2 * 4);
    registry.dispose();
    // The results of the lookups were dropped, so the registry was the last holder of the cells.
    EXPECT_EQ(*measurer->alive, 0);
    // A disposed registry can be used again; this lookup gives the destructor cells to release.
    const ParsedNotePtr parsed = parsedOf(text);
    (void)registry.lookup(parsed, parsed->spans().tables[0], settingsFor(500));
  }
  // The measurer was made outside the block, so the count can still be read after the registry is
  // gone.
  EXPECT_EQ(*measurer->alive, 0);
}

TEST(TableLayoutRegistry, HostileTablesLayOut) {
  Tables t;
  QStringList cells;
  for (int i = 0; i < 10000; ++i) cells.append(QString::number(i));
  const QString wideRow = u"| "_s + cells.join(u" | "_s) + u" |"_s;
  const auto wide = t.layout(parsedOf(wideRow + u"\n|"_s + QString(u"---|"_s).repeated(10000)));
  EXPECT_EQ(wide->columnCount(), 10000);
  // Far less than 52 px a column is available, so each gets an equal 0.06 px. The tolerance covers
  // the rounding of 10000 additions.
  EXPECT_NEAR(wide->totalWidth(), 600, 0.01);

  const auto long_ = t.layout(parsedOf(u"| a |\n|---|\n| "_s + QString(u"long word "_s).repeated(10000) + u" |"_s));
  ASSERT_EQ(long_->rowHeights.size(), 2);
  // About 800,000 px of text has to wrap in a column of 600 - 28 = 572 px.
  EXPECT_GT(long_->rowHeights[1], 1000);
}

}  // namespace
}  // namespace tuvo::markdown
