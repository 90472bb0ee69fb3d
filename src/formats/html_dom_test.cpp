// The HTML document layer: the selectors, queries and removals the HTML reading uses.
#include "formats/html_dom.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::formats {
namespace {

// Turns nodes into short labels so that a whole result can be compared as one string: an element
// with an id gives "li#l2", one without gives just its tag name.
QStringList names(const QList<HtmlNode *> &nodes) {
  QStringList out;
  for (const HtmlNode *n : nodes) {
    QString id = n->attribute(u"id");
    out << (id.isEmpty() ? n->tagName() : n->tagName() + u'#' + id);
  }
  return out;
}

TEST(HtmlDom, ParsesIntoDocumentBodyAndText) {
  // The input has no html, head or body tag; the parser has to supply them. The class value mixes
  // leading, double and tab whitespace on purpose.
  const HtmlDocument doc = HtmlDocument::parse(u"<p class=' a  b\tc'>Hi <b>there</b></p><!--x-->");
  ASSERT_NE(doc.body(), nullptr);
  ASSERT_NE(doc.head(), nullptr);
  EXPECT_EQ(doc.documentElement()->tagName(), QStringLiteral("html"));
  const HtmlNode *p = doc.body()->querySelector(u"p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->textContent(), QStringLiteral("Hi there"));
  EXPECT_EQ(p->classList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_TRUE(p->hasClass(u"b"));
  // hasClass compares against single class names, so a piece of the raw attribute that spans two
  // of them is no match.
  EXPECT_FALSE(p->hasClass(u"a  b"));
}

// A selector and the labels it must yield, as built by names(). An empty expectation means no
// match.
struct SelectorCase {
  const char16_t *selector;
  const char16_t *expected;  // names joined by " "
};

class Selectors : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(Selectors, MatchInDocumentOrder) {
  // i2 sits in a list nested inside l1, so it has two li ancestors, and s2 lies outside the div.
  // These shapes tell child from descendant matching and show whether a node is reported twice.
  const HtmlDocument doc = HtmlDocument::parse(
      u"<div id=d1><span id=s1 class='checkbox checkbox-on'>x</span>"
      u"<ul><li id=l1><input id=i1 type=checkbox checked><ul><li id=l2><input id=i2 type=\"checkbox\"></li></ul></li>"
      u"<li id=l3><input id=i3 type=text data-x=''></li></ul></div><span id=s2></span>");
  const QStringList got = names(doc.document()->querySelectorAll(GetParam().selector));
  EXPECT_EQ(got.join(u' '), QString::fromUtf16(GetParam().expected)) << QString::fromUtf16(GetParam().selector).toStdString();
}

// The two comma rows give the same result in either order, because matches follow the document and
// not the selector list. "li input" must list i2 once although two li elements lead to it. "div >
// li" finds nothing since a ul stands between them, "[data-x]" matches an empty value, and the
// unfinished "input[type=" matches nothing instead of falling back to "input".
INSTANTIATE_TEST_SUITE_P(
    HtmlDom, Selectors,
    ::testing::Values(SelectorCase{u"input[type=checkbox]", u"input#i1 input#i2"},
                      SelectorCase{u"input[type=\"checkbox\"]", u"input#i1 input#i2"},
                      SelectorCase{u"input[type='checkbox']", u"input#i1 input#i2"},
                      SelectorCase{u"input[checked]", u"input#i1"},
                      SelectorCase{u"[data-x]", u"input#i3"},
                      SelectorCase{u".checkbox", u"span#s1"},
                      SelectorCase{u".checkbox.checkbox-on", u"span#s1"},
                      SelectorCase{u"div, span", u"div#d1 span#s1 span#s2"},
                      SelectorCase{u"span , div", u"div#d1 span#s1 span#s2"},
                      SelectorCase{u"li input", u"input#i1 input#i2 input#i3"},
                      SelectorCase{u"ul > li > input", u"input#i1 input#i2 input#i3"},
                      SelectorCase{u"div > li", u""},
                      SelectorCase{u"#l2", u"li#l2"},
                      SelectorCase{u"LI#l3 INPUT", u"input#i3"},
                      SelectorCase{u"input[type=", u""},
                      SelectorCase{u"", u""},
                      SelectorCase{u"a,", u""}));

// A query looks below the element it is called on, while matches() tests the element itself.
TEST(HtmlDom, QueriesAreScopedToDescendants) {
  const HtmlDocument doc = HtmlDocument::parse(u"<ul><li id=a><input type=checkbox></li><li id=b></li></ul>");
  HtmlNode *a = doc.body()->querySelector(u"#a");
  HtmlNode *b = doc.body()->querySelector(u"#b");
  EXPECT_EQ(a->querySelectorAll(u"input").size(), 1);
  EXPECT_TRUE(b->querySelectorAll(u"input").isEmpty());
  EXPECT_FALSE(a->querySelector(u"li"));  // not the element itself
  EXPECT_TRUE(a->matches(u"li#a"));
}

TEST(HtmlDom, RemovingAnElementDropsItsText) {
  const HtmlDocument doc = HtmlDocument::parse(u"<li><input type=checkbox checked>done <span class=checkbox>☐</span></li>");
  HtmlNode *li = doc.body()->querySelector(u"li");
  HtmlNode *input = li->querySelector(u"input[type=checkbox]");
  ASSERT_TRUE(input);
  // Both removals must happen before the text is read: the checkbox glyph in the span would
  // otherwise be part of the item's text.
  input->remove();
  li->querySelector(u".checkbox")->remove();
  // The trailing space stays, as textContent does not trim.
  EXPECT_EQ(li->textContent(), QStringLiteral("done "));
  // A removed node is detached but still readable through its old pointer; this line and the
  // second removal below rely on that.
  EXPECT_EQ(input->parent(), nullptr);
  EXPECT_TRUE(li->querySelectorAll(u"input").isEmpty());
  input->remove();  // a second removal is harmless
}

TEST(HtmlDom, NextElementSiblingSkipsText) {
  const HtmlDocument doc = HtmlDocument::parse(u"<div><p id=a>1</p> text <p id=b>2</p></div>");
  HtmlNode *a = doc.body()->querySelector(u"#a");
  HtmlNode *b = doc.body()->querySelector(u"#b");
  // The text " text " lies between the two paragraphs and must be passed over.
  EXPECT_EQ(a->nextElementSibling(), b);
  EXPECT_EQ(b->nextElementSibling(), nullptr);
  // The root element has no element after it, so the answer is null here too.
  EXPECT_EQ(doc.documentElement()->nextElementSibling(), nullptr);
}

TEST(HtmlDom, InsertAndCreate) {
  HtmlDocument doc = HtmlDocument::parse(u"<ul><li id=a></li><li id=c></li></ul>");
  HtmlNode *ul = doc.body()->querySelector(u"ul");
  // Upper-case tag and attribute names are given so that the label "li#b" below proves both are
  // stored in lower case.
  HtmlNode *b = doc.createElement(QStringLiteral("LI"));
  b->setAttribute(QStringLiteral("ID"), QStringLiteral("b"));
  // The new item goes in front of c, which puts it between a and c in document order.
  ul->insertBefore(b, ul->querySelector(u"#c"));
  b->appendChild(doc.createText(QStringLiteral("x")));
  EXPECT_EQ(names(ul->querySelectorAll(u"li")).join(u' '), QStringLiteral("li#a li#b li#c"));
  ul->insertBefore(ul, nullptr);  // a node never becomes its own child
  // The refused insertion must leave the list where it was, still under the body.
  EXPECT_EQ(ul->parent(), doc.body());
  b->removeAttribute(u"id");
  EXPECT_FALSE(b->hasAttribute(u"id"));
}

// None of the 5000 divs is closed, so the text lies at the bottom of the chain and both the text
// walk and the query must go all the way down.
TEST(HtmlDom, DeepNestingDoesNotRecurse) {
  constexpr int kDepth = 5000;  // gumbo itself is quadratic in depth
  const QString html = QStringLiteral("<div>").repeated(kDepth) + QStringLiteral("x");
  const HtmlDocument doc = HtmlDocument::parse(html);
  EXPECT_EQ(doc.body()->textContent(), QStringLiteral("x"));
  // A chain kept at full depth would give 4999 matches, since each div but the outermost has a div
  // above it. The test asks only for more than 100.
  EXPECT_GT(doc.body()->querySelectorAll(u"div div").size(), 100);
}

}  // namespace
}  // namespace tuvo::formats
