/*
 * Checks the SVG writer at three levels: its number and colour helpers, whole documents compared
 * character by character, and random drawings that Qt's own SVG reader must accept. The exact
 * comparisons pin attribute order and rounding, so a harmless-looking change to the writer's
 * layout shows up here. The random run only asks whether the result loads, not whether it looks
 * right.
 */
#include "drawings/drawing_svg.h"

#include <QRandomGenerator>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QString kSvgHead =
    u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\" fill=\"none\" stroke-linecap=\"round\" "
    u"stroke-linejoin=\"round\">"_s;

// Only the viewBox varies in the root tag, so a case gives that and the body. The body is appended
// after arg() has run, so a percent sign in it is left alone.
QString svgDoc(const QString &viewBox, const QString &body) {
  return kSvgHead.arg(viewBox) + body + u"</svg>"_s;
}

TEST(DrawingSvg, Numbers) {
  // The cases cover halves on both sides of zero, a small negative that must lose its sign, and a
  // large value that must not switch to exponent notation.
  const struct {
    double in;
    const char *out;
  } cases[] = {{1.25, "1.3"}, {-1.25, "-1.3"}, {7.0, "7"}, {-0.04, "0"}, {12.5, "12.5"},
               {-3, "-3"},    {0.3, "0.3"},    {1e7 + 0.55, "10000000.6"}};
  for (const auto &c : cases) EXPECT_EQ(svgNumber(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(DrawingSvg, Colours) {
  EXPECT_EQ(svgColour(std::nullopt), u"currentColor"_s);
  EXPECT_EQ(svgColour(0xFFD0663Bu), u"#d0663b"_s);
  EXPECT_EQ(svgColour(0x000000FFu), u"#0000ff"_s);
  EXPECT_EQ(svgColour(0xFF00000Au), u"#00000a"_s);
}

TEST(DrawingSvg, GoldenDocuments) {
  // Defaults give a 2 wide stroke without a colour and z 0, so cases spell out only what they
  // test. With width 2 the viewBox lies 6 outside the bounds: 0..100 becomes -6 with a width of
  // 112. The one-point pen has width 4, so its left edge is 1.25 - 8 = -6.75, written -6.8.
  const auto el = [](QString id, DrawKind k, QList<double> p, double w = 2, std::optional<quint32> c = {},
                     QString text = {}, double font = 20) {
    return DrawingElement(std::move(id), k, std::move(p), 0, c, w, std::move(text), font);
  };
  const struct {
    const char *name;
    QList<DrawingElement> elements;
    QString svg;
  } cases[] = {
      {"empty", {}, svgDoc(u"0 0 400 300"_s, {})},
      {"rect",
       {el(u"r1"_s, DrawKind::rect, {0, 0, 100, 50})},
       svgDoc(u"-6 -6 112 62"_s,
              u"<rect id=\"r1\" x=\"0\" y=\"0\" width=\"100\" height=\"50\" stroke=\"currentColor\" "
              u"stroke-width=\"2\"/>"_s)},
      {"one-point pen",
       {el(u"p"_s, DrawKind::pen, {1.25, 2}, 4, 0xFFD0663Bu)},
       svgDoc(u"-6.8 -6 16 16"_s,
              u"<polyline id=\"p\" points=\"1.3,2\" stroke=\"#d0663b\" stroke-width=\"4\"/>"_s)},
      {"ellipse and line",
       {el(u"e"_s, DrawKind::ellipse, {0, 0, 10, 20}), el(u"l"_s, DrawKind::line, {0, 0, 10, 0})},
       svgDoc(u"-6 -6 22 32"_s,
              u"<ellipse id=\"e\" cx=\"5\" cy=\"10\" rx=\"5\" ry=\"10\" stroke=\"currentColor\" stroke-width=\"2\"/>"
              u"<line id=\"l\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"currentColor\" stroke-width=\"2\"/>"_s)},
      // The head is 10 long (4 × 2 < 10), 0.45 rad either side of the shaft.
      {"arrow",
       {el(u"a"_s, DrawKind::arrow, {0, 0, 100, 0})},
       svgDoc(u"-6 -6 112 12"_s,
              u"<g id=\"a\" stroke=\"currentColor\" stroke-width=\"2\"><line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\"/>"
              u"<polyline points=\"91,-4.3 100,0 91,4.3\"/></g>"_s)},
      // Estimated bounds: 5 × 0.55 × 20 = 55 wide, 2 lines × 26 high, grown by 2 + 4.
      {"text",
       {el(u"t\"&"_s, DrawKind::text, {10, 20}, 2, {}, u"a<b\nlines"_s, 20)},
       svgDoc(u"4 14 67 64"_s,
              u"<text id=\"t&quot;&amp;\" x=\"10\" y=\"20\" font-size=\"20\" fill=\"currentColor\" stroke=\"none\">"
              u"<tspan x=\"10\" dy=\"20\">a&lt;b</tspan><tspan x=\"10\" dy=\"26\">lines</tspan></text>"_s)},
  };
  for (const auto &c : cases) EXPECT_EQ(drawingToSvg(Drawing::create(c.elements)), c.svg) << c.name;
}

TEST(DrawingSvg, SeededRandomDrawingsAreValidSvg) {
  // The fixed seed repeats the same 200 drawings on each run, so a failing run number can be
  // reproduced.
  QRandomGenerator rng(52);
  const QString texts[] = {u"a<b & \"c\""_s, u"line\n\nthree"_s, u""_s, u"]]><!--"_s, u"ünï ☃"_s};
  for (int run = 0; run < 200; ++run) {
    QList<DrawingElement> elements;
    const int count = rng.bounded(0, 12);
    for (int i = 0; i < count; ++i) {
      // The upper bound is exclusive, so this draws 0 to 5, one for each of the six kinds.
      const auto kind = DrawKind(rng.bounded(0, 6));
      QList<double> points;
      // Each kind gets as many points as it needs: 1 to 19 for a pen, one for text, two for the
      // rest. Two numbers are then drawn per point.
      const int n = kind == DrawKind::pen ? rng.bounded(1, 20) : (kind == DrawKind::text ? 1 : 2);
      for (int j = 0; j < 2 * n; ++j) points.append(rng.generateDouble() * 2000 - 1000);
      std::optional<quint32> colour;
      if (rng.bounded(2)) colour = rng.generate();
      // The index keeps ids distinct within a drawing, and the characters after it would break the
      // id attribute if they were not escaped.
      elements.append(DrawingElement(u"id-%1<&>\""_s.arg(i), kind, points, rng.bounded(-5, 5), colour,
                                     0.5 + rng.generateDouble() * 20, texts[rng.bounded(5)],
                                     1 + rng.generateDouble() * 60));
    }
    const QString svg = drawingToSvg(Drawing::create(elements));
    QSvgRenderer renderer(svg.toUtf8());
    EXPECT_TRUE(renderer.isValid()) << "seed run " << run << ": " << svg.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
