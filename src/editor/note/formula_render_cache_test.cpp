/*
 * Checks the cache against a fake typesetter that records each question, so the tests can tell a
 * remembered answer from a new one. The fake's widths follow from the font size, which makes the
 * expected numbers exact. By default it answers at once; with `later` set it answers pending until
 * `land` is called, which also tells the listening caches. The last test covers the rewriting of
 * TeX sources and needs neither.
 */
#include "editor/note/formula_render_cache.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Typesets every formula 10 px per unit of font size wide (400 at 15.4), or fails on "\bad";
// `later` holds answers back until `land`.
class FakeTypesetter final : public FormulaTypesetter {
public:
  Result typeset(const QString &source, bool, double fontSize) override {
    // Recorded before the pending check, so questions without an answer count too.
    asked.append({source, fontSize});
    // A default Result has the state pending.
    if (later && !landedOnce) return {};
    if (source.contains(u"\\bad"_s)) return {State::failed, {}, {}};
    const double width = fontSize == 15.4 ? 400 : fontSize * 10;
    return {State::typeset, "<svg/>", {fontSize, fontSize * 1.5, width}};
  }
  void land() {
    landedOnce = true;
    notifyLanded();
  }
  QList<std::pair<QString, double>> asked;
  bool later = false;
  bool landedOnce = false;
};

struct CacheFixture : ::testing::Test {
  std::shared_ptr<FakeTypesetter> engine = std::make_shared<FakeTypesetter>();
  FormulaRenderCache cache{engine, nullptr};
  const Colour ink = Colour::rgb(0x112233);
};

TEST_F(CacheFixture, ShrinksOnceIntoTheRoomAndNeverWithoutRoom) {
  FormulaLayout l = cache.layout(u"x"_s, ink, 0, false, 15.4, 200);
  // 15.4 * 200 / 400 * 0.98 is 7.546, rounded down to one decimal: 7.5. The fake then makes it 75
  // wide.
  EXPECT_DOUBLE_EQ(engine->asked.last().second, 7.5);
  EXPECT_DOUBLE_EQ(l.width, 75);
  engine->asked.clear();
  // A new source, because the metrics of "x" at 15.4 are already stored and the typesetter would
  // not be asked about its measure again.
  l = cache.layout(u"y"_s, ink, 0, false, 15.4, 0);
  EXPECT_DOUBLE_EQ(l.width, 400);
  for (const auto &a : engine->asked) EXPECT_DOUBLE_EQ(a.second, 15.4);
}

TEST_F(CacheFixture, UnchangedFormulasAreNotTypesetAgain) {
  // 140 wide, which fits into 300, so the font size stays at 14.
  const FormulaLayout a = cache.layout(u"x^2"_s, ink, 3, false, 14, 300);
  const qsizetype asked = engine->asked.size();
  const FormulaLayout b = cache.layout(u"x^2"_s, ink, 3, false, 14, 300);
  EXPECT_EQ(engine->asked.size(), asked);
  EXPECT_EQ(a.view, b.view);
  // Another slot gets its own view from the same metrics.
  const FormulaLayout c = cache.layout(u"x^2"_s, ink, 4, false, 14, 300);
  EXPECT_NE(c.view, a.view);
  EXPECT_DOUBLE_EQ(c.width, a.width);
  ASSERT_TRUE(cache.view(a.view));
  EXPECT_TRUE(cache.view(a.view)->typeset());
}

TEST_F(CacheFixture, FailureAndLimitsShowTheSource) {
  const FormulaLayout bad = cache.layout(u"\\bad"_s, ink, 0, false, 14, 0);
  ASSERT_TRUE(cache.view(bad.view));
  EXPECT_FALSE(cache.view(bad.view)->typeset());
  EXPECT_EQ(cache.view(bad.view)->key.source, u"\\bad"_s);
  // Without a text measurer the four characters of the source count half the font size each, which
  // gives 28.
  EXPECT_DOUBLE_EQ(bad.width, 4 * 14 * 0.5);

  engine->asked.clear();
  const QString huge(100 * 1024, u'x');
  const QString nested = QString(10000, u'{') + u'x' + QString(10000, u'}');
  // Too long, too deep, never closed and never opened: one source for each way to break the
  // limits.
  for (const QString &s : {huge, nested, u"{x"_s, u"x}"_s}) {
    EXPECT_FALSE(cache.canRender(s));
    const FormulaLayout l = cache.layout(s, ink, 0, false, 14, 0);
    EXPECT_FALSE(cache.view(l.view)->typeset());
  }
  // The limits are checked before the typesetter is asked, so none of these reached it.
  EXPECT_TRUE(engine->asked.isEmpty());
  EXPECT_TRUE(cache.canRender(u"\\{ \\frac{a}{b}"_s));
}

TEST_F(CacheFixture, MetricsAndViewsEmptyPastTheirLimits) {
  // The table is emptied when it holds more than 512 entries before an insert. The 513th still
  // goes in, and the one after it starts a fresh table.
  for (int i = 0; i < 513; ++i) (void)cache.layout(QString::number(i), ink, 0, false, 14, 0);
  EXPECT_EQ(cache.metricsCount(), 513);
  (void)cache.layout(u"new"_s, ink, 0, false, 14, 0);
  EXPECT_EQ(cache.metricsCount(), 1);

  // A second cache, so the views made above do not count towards its limit.
  FormulaRenderCache views{engine, nullptr};
  for (int i = 0; i < 1025; ++i) (void)views.layout(u"v"_s, ink, i, false, 14, 0);
  EXPECT_EQ(views.viewCount(), 1025);
  // Slot 0 already had a view, but the tables are emptied before the lookup, so it gets a new one.
  const FormulaLayout first = views.layout(u"v"_s, ink, 0, false, 14, 0);
  EXPECT_EQ(views.viewCount(), 1);
  EXPECT_TRUE(views.view(first.view));
}

TEST_F(CacheFixture, PendingFormulaShowsSourceUntilItLands) {
  engine->later = true;
  int changes = 0;
  cache.setOnChanged([&] { ++changes; });
  const FormulaLayout before = cache.layout(u"x^2"_s, ink, 0, false, 14, 0);
  EXPECT_FALSE(cache.view(before.view)->typeset());
  // The size of the source must not be stored, or the layout after landing would return it instead
  // of the drawing's.
  EXPECT_EQ(cache.metricsCount(), 0);
  engine->land();
  EXPECT_EQ(changes, 1);
  const FormulaLayout after = cache.layout(u"x^2"_s, ink, 0, false, 14, 0);
  EXPECT_TRUE(cache.view(after.view)->typeset());
  // 14 * 10 from the fake; the source itself would have been 3 * 14 * 0.5 = 21 wide.
  EXPECT_DOUBLE_EQ(after.width, 140);
}

TEST_F(CacheFixture, DisposeEmptiesEverything) {
  (void)cache.layout(u"x"_s, ink, 0, false, 14, 0);
  // The measurer is made by the first layout that finds no stored metrics.
  EXPECT_TRUE(cache.hasMeasurer());
  cache.dispose();
  EXPECT_FALSE(cache.hasMeasurer());
  EXPECT_EQ(cache.metricsCount(), 0);
  EXPECT_EQ(cache.viewCount(), 0);
}

TEST(NormaliseTex, RewritesEnvironmentsAndPhantoms) {
  const struct {
    QString in, out;
  } cases[] = {
      {u"\\begin{equation}x\\end{equation}"_s, u"x"_s},
      {u"\\begin{equation*}x\\end{equation*}"_s, u"x"_s},
      {u"\\begin{align*}a&=b\\end{align*}"_s, u"\\begin{aligned}a&=b\\end{aligned}"_s},
      {u"\\begin{split}a\\end{split}"_s, u"\\begin{aligned}a\\end{aligned}"_s},
      {u"\\begin{alignat}{2}a&b\\end{alignat}"_s, u"\\begin{alignedat}{2}a&b\\end{alignedat}"_s},
      {u"\\vphantom\\Big("_s, u"\\vphantom{\\Big(}"_s},
      {u"\\phantom \\biggl\\langle x"_s, u"\\phantom{\\biggl\\langle} x"_s},
      {u"\\hphantom\\Bigr\\|"_s, u"\\hphantom{\\Bigr\\|}"_s},
      {u"\\vphantom{x} \\frac{a}{b}"_s, u"\\vphantom{x} \\frac{a}{b}"_s},
  };
  // The last case already has braces and has to come back unchanged.
  for (const auto &c : cases) EXPECT_EQ(normaliseTex(c.in), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace tuvo
