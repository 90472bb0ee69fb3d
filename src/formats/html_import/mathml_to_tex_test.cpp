/*
 * Checks the conversion by parsing small MathML fragments as HTML and comparing the TeX that comes
 * out. The table test runs each fragment through texOf() and compares the whole string, so a
 * changed space inside the result fails a row as surely as a wrong command. The importer test
 * starts from a paragraph instead and looks at the runs it yields, and the last test goes far past
 * kMaxMathmlDepth.
 */
#include "formats/html_import/mathml_to_tex.h"

#include "formats/html_dom.h"
#include "formats/html_import/html_importer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Wraps the fragment in a math element, since that element is what mathmlToTex() receives. Outer
// blanks are trimmed, so rows can't show leading or trailing space. If the parser yields no math
// element, the marker text makes the row fail with a readable value instead of dereferencing null.
QString texOf(const QString &mathml) {
  formats::HtmlDocument doc = formats::HtmlDocument::parse(u"<math>"_s + mathml + u"</math>"_s);
  const formats::HtmlNode *math = doc.document()->querySelector(u"math");
  return math ? mathmlToTex(*math).trimmed() : u"<no math>"_s;
}

TEST(MathmlToTexTest, Table) {
  struct Case {
    // Children of the math element only; texOf() adds the element itself.
    QString mathml;
    QString tex;
  };
  const QList<Case> cases{
      {u"<msup><mi>x</mi><mn>2</mn></msup>"_s, u"x^{2}"_s},
      {u"<msup><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mn>2</mn></msup>"_s, u"{a+b}^{2}"_s},
      {u"<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>"_s, u"x_{i}^{2}"_s},
      {u"<mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>"_s, u"\\binom{n}{k}"_s},
      {u"<mfrac><mn>1</mn><mn>2</mn></mfrac>"_s, u"\\frac{1}{2}"_s},
      {u"<mi>sin</mi><mi>x</mi>"_s, u"\\sin x"_s},
      {u"<mi>abc</mi>"_s, u"\\operatorname{abc}"_s},
      {u"<mi mathvariant=\"bold\">x</mi>"_s, u"\\mathbf{x}"_s},
      {u"<mi mathvariant=\"normal\">α</mi>"_s, u"\\alpha"_s},
      {u"<mi mathvariant=\"normal\">d</mi>"_s, u"\\mathrm{d}"_s},
      {u"<mi mathvariant=\"double-struck\">R</mi>"_s, u"\\mathbb{R}"_s},
      {u"<mo>≤</mo>"_s, u"\\le"_s},
      {u"<mi>α</mi><mi>b</mi>"_s, u"\\alpha b"_s},
      {u"<mn>−3</mn>"_s, u"-3"_s},
      {u"<munderover><mo>∑</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover>"_s,
       u"\\sum_{i=1}^{n}"_s},
      {u"<munderover><mi>x</mi><mn>0</mn><mn>1</mn></munderover>"_s, u"\\overset{1}{\\underset{0}{x}}"_s},
      {u"<mover><mi>x</mi><mo>^</mo></mover>"_s, u"\\hat{x}"_s},
      {u"<mover><mrow><mi>x</mi><mi>y</mi></mrow><mo>^</mo></mover>"_s, u"\\widehat{xy}"_s},
      {u"<mover><mi>v</mi><mo>→</mo></mover>"_s, u"\\vec{v}"_s},
      {u"<mover><mi>x</mi><mo>¨</mo></mover>"_s, u"\\ddot{x}"_s},
      {u"<munder><mi>x</mi><mo>_</mo></munder>"_s, u"\\underline{x}"_s},
      {u"<munder><mo>lim</mo><mrow><mi>n</mi><mo>→</mo><mi>∞</mi></mrow></munder>"_s, u"\\lim_{n\\to\\infty}"_s},
      {u"<msqrt><mi>x</mi></msqrt>"_s, u"\\sqrt{x}"_s},
      {u"<mroot><mi>x</mi><mn>3</mn></mroot>"_s, u"\\sqrt[3]{x}"_s},
      {u"<mrow><mo fence=\"true\">(</mo><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>0</mn></mtd></mtr>"
       "<mtr><mtd><mn>0</mn></mtd><mtd><mn>1</mn></mtd></mtr></mtable><mo fence=\"true\">)</mo></mrow>"_s,
       u"\\begin{pmatrix}1 & 0 \\\\ 0 & 1\\end{pmatrix}"_s},
      {u"<mrow><mo fence=\"true\">{</mo><mtable><mtr><mtd><mn>1</mn></mtd></mtr><mtr><mtd><mn>2</mn></mtd></mtr>"
       "</mtable><mo fence=\"true\"></mo></mrow>"_s,
       u"\\begin{cases}1 \\\\ 2\\end{cases}"_s},
      {u"<mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable>"_s, u"\\begin{matrix}a\\end{matrix}"_s},
      {u"<mtable columnalign=\"right left\"><mtr><mtd><mi>x</mi></mtd><mtd><mo>=</mo><mn>1</mn></mtd></mtr></mtable>"_s,
       u"\\begin{aligned}x & =1\\end{aligned}"_s},
      {u"<munder><mo>∑</mo><mtable><mtr><mtd><mi>i</mi></mtd></mtr><mtr><mtd><mi>j</mi></mtd></mtr></mtable></munder>"_s,
       u"\\sum_{\\substack{i \\\\ j}}"_s},
      {u"<mrow><mo fence=\"true\">|</mo><mi>x</mi><mo fence=\"true\">|</mo></mrow>"_s, u"\\left|x\\right|"_s},
      {u"<mtext>a\\b_c</mtext>"_s, u"\\text{a\\textbackslash{}b\\_c}"_s},
      {u"<ms>hi</ms>"_s, u"\\text{\"hi\"}"_s},
      {u"<mtext>\u2003</mtext>"_s, u"\\quad"_s},
      {u"<mspace width=\"0.2777em\"></mspace>"_s, u"\\;"_s},
      {u"<mspace width=\"1em\"></mspace>"_s, u"\\quad"_s},
      {u"<mspace width=\"-0.1em\"></mspace>"_s, u"\\!"_s},
      {u"<mspace width=\"wide\"></mspace>"_s, QString()},
      {u"<mfenced><mi>a</mi><mi>b</mi></mfenced>"_s, u"\\left(a,b\\right)"_s},
      {u"<mfenced open=\"⟨\" close=\"⟩\" separators=\"\"><mi>a</mi><mi>b</mi></mfenced>"_s,
       u"\\left\\langle a b\\right\\rangle"_s},
      {u"<menclose notation=\"box\"><mi>x</mi></menclose>"_s, u"\\boxed{x}"_s},
      {u"<mphantom><mi>x</mi></mphantom>"_s, u"\\phantom{x}"_s},
      {u"<semantics><mi>y</mi><annotation encoding=\"text/plain\">y</annotation></semantics>"_s, u"y"_s},
      {u"<mi>∀</mi><mi>x</mi><mo>∈</mo><mi>A</mi><mo>⇒</mo><mi>x</mi><mo>⊆</mo><mi>B</mi>"_s,
       u"\\forall x\\in A\\Rightarrow x\\subseteq B"_s},
      {u"<mi>x</mi><mo>\u2062</mo><mi>y</mi><mo>#</mo>"_s, u"xy\\#"_s},
  };
  for (const Case &c : cases) {
    // Puts the fragment into the failure message, as the rows share one assertion.
    SCOPED_TRACE(c.mathml.toStdString());
    EXPECT_EQ(texOf(c.mathml), c.tex);
  }
}

// The markup holds no TeX annotation, so the importer has to build the math text from the
// elements.
TEST(MathmlToTexTest, ImporterUsesItWhenThereIsNoTexSource) {
  HtmlImporter importer;
  const Blocks blocks = importer.importHtml(u"<p>Area <math><msup><mi>r</mi><mn>2</mn></msup></math></p>"_s);
  ASSERT_EQ(blocks.size(), 1);
  // The word before the formula is one run and the formula the other. These size checks are
  // ASSERTs because the lines below index into the lists, which must not happen when an entry is
  // missing.
  ASSERT_EQ(blocks[0].runs.size(), 2);
  EXPECT_TRUE(blocks[0].runs[1].isMath());
  EXPECT_EQ(blocks[0].runs[1].text, u"r^{2}"_s);
}

// The innermost character lies 2000 levels down against a limit of 256, so it falls in the part
// converted as plain characters. Even there it must come out as a command, not vanish or stay a
// raw α.
TEST(MathmlToTexTest, DeepNestingStaysBounded) {
  QString deep;
  // The mrow elements are never closed; the HTML parser ends them itself. Only the presence of the
  // command is checked, not the exact string.
  for (int i = 0; i < 2000; ++i) deep += u"<mrow>"_s;
  deep += u"<mi>α</mi>"_s;
  formats::HtmlDocument doc = formats::HtmlDocument::parse(u"<math>"_s + deep + u"</math>"_s);
  EXPECT_TRUE(mathmlToTex(*doc.document()->querySelector(u"math")).contains(u"\\alpha"_s));
}

}  // namespace
}  // namespace tuvo
