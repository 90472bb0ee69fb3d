/*
 * Runs the real TeX engine, first directly and then behind the render cache. The direct tests
 * check the size of a drawing, that sources which cannot be typeset come back as errors, and that
 * the engine still works after a refusal or a timeout. The last test goes through TexTypesetter
 * and FormulaRenderCache: the first layout shows the source, the answer lands, and the same layout
 * then finds the drawing.
 */
#include "editor/note/formula_render_cache.h"
#include "editor/note/tex/tex_typesetter.h"

#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Built on first use and kept for the whole run, so state left behind by one formula is carried
// into the next.
TexEngine &sharedEngine() {
  static TexEngine engine(2000);
  return engine;
}

TEST(TexEngine, TypesetsWithSizeAndBaseline) {
  ASSERT_TRUE(TexEngine::available());
  const TexDrawing frac = sharedEngine().typeset(u"\\frac{a}{b}"_s, true);
  ASSERT_TRUE(frac.ok()) << frac.error.toStdString();
  EXPECT_TRUE(frac.svg.contains("currentColor"));
  EXPECT_GT(frac.em.width, 0.5);
  EXPECT_GT(frac.em.height, frac.em.baseline);
  EXPECT_GT(frac.em.baseline, 0.3);
  // \sgn is \operatorname{sgn}.
  const TexDrawing sgn = sharedEngine().typeset(u"\\sgn x"_s, false);
  const TexDrawing op = sharedEngine().typeset(u"\\operatorname{sgn} x"_s, false);
  ASSERT_TRUE(sgn.ok());
  EXPECT_EQ(sgn.svg, op.svg);
}

TEST(TexEngine, UnreadableAndHostileSourcesFail) {
  // The braces balance, so only their depth can make this source fail. These sources go to the
  // engine without formulaWithinLimits in front of it, so the engine has to refuse them by itself.
  const QString deep = QString(10000, u'{') + u'x' + QString(10000, u'}');
  const QString huge = QString(100 * 1024, u'x');
  const struct {
    QString source;
  } cases[] = {
      {u"\\frac{a"_s},
      {u"\\def\\x{\\x}\\x"_s},
      {u"\\def\\x{\\x\\x}\\x"_s},
      {u"\\require{html}\\href{http://x}{y}"_s},
      {u"\\href{http://x}{y}"_s},
      {u"\\nosuchcommand"_s},
      {deep},
      {huge},
  };
  for (const auto &c : cases) {
    QElapsedTimer t;
    t.start();
    const TexDrawing d = sharedEngine().typeset(c.source, false);
    EXPECT_FALSE(d.ok()) << c.source.left(40).toStdString();
    EXPECT_LT(t.elapsed(), 8000) << c.source.left(40).toStdString();  // loose: a loaded machine is slow
  }
  // The engine still works afterwards.
  EXPECT_TRUE(sharedEngine().typeset(u"x^2"_s, false).ok());
}

// A formula past its time is stopped and answered as a failure; the engine is whole afterwards.
TEST(TexEngine, AFormulaPastItsTimeFailsAndTheEngineRecovers) {
  // A separate engine, because the limits set below would otherwise stay in force for the tests
  // that use the shared one.
  TexEngine engine;
  ASSERT_TRUE(engine.typeset(u"x"_s, false).ok());  // loads the engine
  QString matrix = u"\\begin{pmatrix}"_s;
  // Rows are added until fewer than 200 characters are left. A row is 175 characters long, or 183
  // once its number has two digits, so the loop stops after 22 rows at 3961. The closing 13
  // characters make 3974, still within the limit of 4000.
  for (int r = 0; matrix.size() < kFormulaMaxSource - 200; ++r) {
    for (int c = 0; c < 8; ++c) matrix += (c ? u" & "_s : QString()) + u"\\frac{x_{%1}}{y^{%2}}"_s.arg(r).arg(c);
    matrix += u"\\\\"_s;
  }
  matrix += u"\\end{pmatrix}"_s;
  ASSERT_TRUE(formulaWithinLimits(matrix));
  engine.setTimeLimit(1);
  QElapsedTimer t;
  t.start();
  const TexDrawing slow = engine.typeset(matrix, true);
  EXPECT_FALSE(slow.ok());
  EXPECT_EQ(slow.error, u"Formula took too long"_s);
  EXPECT_LT(t.elapsed(), 1000);
  // The interrupted engine typesets the next formulas within their time.
  engine.setTimeLimit(2000);
  for (const QString &source : {u"x^2"_s, u"\\begin{pmatrix}a & b\\\\ c & d\\end{pmatrix}"_s}) {
    const TexDrawing next = engine.typeset(source, true);
    EXPECT_TRUE(next.ok()) << source.toStdString() << ": " << next.error.toStdString();
  }
}

TEST(TexTypesetter, LandsOnTheCallersThreadAndScales) {
  auto engine = std::make_shared<TexTypesetter>();
  FormulaRenderCache cache(engine, nullptr);
  int changes = 0;
  cache.setOnChanged([&] { ++changes; });
  const Colour ink = Colour::rgb(0x202020);
  const FormulaLayout first = cache.layout(u"x^2"_s, ink, 0, false, 20, 0);
  EXPECT_FALSE(cache.view(first.view)->typeset());
  const FormulaLayout bad = cache.layout(u"\\frac{a"_s, ink, 0, false, 20, 0);
  waitUntil([&] { return engine->waiting() == 0; });
  // A fatal failure inside a helper leaves only the helper, so the test has to return by itself.
  if (HasFatalFailure()) return;
  // A landing empties the whole pending set, so two answers need not give two calls.
  EXPECT_GE(changes, 1);
  const FormulaLayout typeset = cache.layout(u"x^2"_s, ink, 0, false, 20, 0);
  ASSERT_TRUE(cache.view(typeset.view)->typeset());
  EXPECT_GT(typeset.width, 20);
  EXPECT_GT(typeset.height, typeset.baseline);
  // An unparsable source shows itself.
  const FormulaLayout source = cache.layout(u"\\frac{a"_s, ink, 0, false, 20, 0);
  EXPECT_FALSE(cache.view(source.view)->typeset());
  EXPECT_EQ(cache.view(source.view)->key.source, u"\\frac{a"_s);
  (void)bad;
}

}  // namespace
}  // namespace tuvo
