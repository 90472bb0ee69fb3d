// Hostile HTML from the clipboard must cost time in proportion to its size.
#include "formats/html_dom.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::formats {
namespace {

QString manyAttributes(int count) {
  QString html = u"<p><span"_s;
  html.reserve(count * 12 + 32);
  for (int i = 0; i < count; ++i) html += u" a"_s + QString::number(i) + u"=\"v\""_s;
  return html + u">text</span></p>"_s;
}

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
  EXPECT_EQ(span->attribute(u"a0"), u"v"_s);
  EXPECT_EQ(span->textContent(), u"text"_s);
}

TEST(HtmlDomLimits, OnlyTheAttributesPastTheCapAreDropped) {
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
    SCOPED_TRACE(c.html.left(80).toStdString());
    const HtmlDocument doc = HtmlDocument::parse(c.html);
    const HtmlNode *node = firstOf(doc, c.selector);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->attributes().size(), c.attributes);
    EXPECT_EQ(node->textContent(), c.text);
  }
}

}  // namespace
}  // namespace tuvo::formats
