// Hostile HTML from the clipboard must cost time in proportion to its size.
#include "formats/html_dom.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::formats {
namespace {

// Builds a single span whose attributes run from a0 up to a(count - 1), so tests can ask for exact
// sizes around the cap.
QString manyAttributes(int count) {
  QString html = u"<p><span"_s;
  // With count at 50,000 the longest attribute, a49999 with its leading space and quoted value,
  // takes 11 units. Twelve per attribute plus 32 for the tags therefore spares the loop any
  // regrowth.
  html.reserve(count * 12 + 32);
  for (int i = 0; i < count; ++i) html += u" a"_s + QString::number(i) + u"=\"v\""_s;
  return html + u">text</span></p>"_s;
}

// Null means that nothing matched, so tests assert on the result before they read through it.
const HtmlNode *firstOf(const HtmlDocument &doc, const QString &selector) {
  const QList<HtmlNode *> found = doc.document()->querySelectorAll(selector);
  return found.isEmpty() ? nullptr : found.first();
}

TEST(HtmlDomLimits, FiftyThousandAttributesOnOneElementParseAtOnce) {
  QElapsedTimer clock;
  clock.start();
  const HtmlDocument doc = HtmlDocument::parse(manyAttributes(50'000));
  EXPECT_LT(clock.elapsed(), 2000);
  const HtmlNode *span = firstOf(doc, u"span"_s);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->attributes().size(), HtmlDocument::kMaxAttributesPerElement);
  // The first attribute must survive, since the cap cuts from the end, and the text after the
  // oversized tag must still be read.
  EXPECT_EQ(span->attribute(u"a0"), u"v"_s);
  EXPECT_EQ(span->textContent(), u"text"_s);
}

TEST(HtmlDomLimits, OnlyTheAttributesPastTheCapAreDropped) {
  // One input, the element to look at, and the attribute count and text expected there. The first
  // two rows sit at the cap and one past it, and both must end with exactly the cap.
  struct Case {
    QString html;
    QString selector;
    qsizetype attributes;
    QString text;
  };
  const QString quoted = u"<b x='>' y=\"<i>\" z=w>bold</b>"_s;
  const Case cases[] = {
      {manyAttributes(int(HtmlDocument::kMaxAttributesPerElement)), u"span"_s, HtmlDocument::kMaxAttributesPerElement,
       u"text"_s},
      {manyAttributes(int(HtmlDocument::kMaxAttributesPerElement) + 1), u"span"_s,
       HtmlDocument::kMaxAttributesPerElement, u"text"_s},
      // Quoted values may hold the characters that end a tag.
      {quoted, u"b"_s, 3, u"bold"_s},
      // A comment's text is not a tag.
      {u"<!-- <p a b c> --><i>x</i>"_s, u"i"_s, 0, u"x"_s},
  };
  for (const Case &c : cases) {
    // Only the start of the input goes into a failure message, as some rows hold a whole capped
    // tag's worth of attributes.
    SCOPED_TRACE(c.html.left(80).toStdString());
    const HtmlDocument doc = HtmlDocument::parse(c.html);
    const HtmlNode *node = firstOf(doc, c.selector);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->attributes().size(), c.attributes);
    EXPECT_EQ(node->textContent(), c.text);
  }
}

// Inputs that read differently to a scan that does not follow the parser's states: each hides
// a span of 200,000 attributes where the parser sees it.
TEST(HtmlDomLimits, NoReadingOfTheInputHidesAnElementFromTheCap) {
  QString attributes;
  for (int i = 0; i < 200'000; ++i) attributes += u" a"_s + QString::number(i);
  const QString span = u"<span"_s + attributes + u">text</span>"_s;
  // In the doctype, script and textarea rows, a scan that looks only for tags takes the early "<a
  // x=" for a real tag with an open quote and swallows the span as its value. The parser ends
  // those constructs first and meets the span as an element. The paragraph row is the plain case.
  const QString cases[] = {
      u"<!DOCTYPE <a x=\"> "_s + span + u"\""_s,
      u"<!-- --!><a x=\""_s + span + u"\""_s,
      u"<!--><a x=\""_s + span + u"\""_s,
      u"<script><!--<script></script><a x=\"</script>"_s + span + u"\""_s,
      u"<textarea><a x=\"</textarea>"_s + span + u"\""_s,
      u"<p>"_s + span + u"</p>"_s,
  };
  for (const QString &html : cases) {
    SCOPED_TRACE(html.left(60).toStdString());
    QElapsedTimer clock;
    clock.start();
    const HtmlDocument doc = HtmlDocument::parse(html);
    EXPECT_LT(clock.elapsed(), 2000);
    // Every element is checked, not just the span, so the cap must hold wherever the parser puts
    // the attributes.
    for (const HtmlNode *node : doc.document()->querySelectorAll(u"*"_s))
      EXPECT_LE(node->attributes().size(), HtmlDocument::kMaxAttributesPerElement);
  }
}

}  // namespace
}  // namespace tuvo::formats
