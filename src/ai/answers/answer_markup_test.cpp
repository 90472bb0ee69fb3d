// The answer's small markdown read into blocks and spans: one table of the line and inline
// rules, the guarded links among them, and text no model should send but some will.
#include "ai/answers/answer_markup.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// "p: Plan{b} now | li(3.): Call": block kind and marker, then each span's text with its
// flags (b strong, i italic, c code, l tappable link, h host note).
QString describeBlocks(const QList<AnswerBlock> &blocks) {
  QStringList out;
  for (const AnswerBlock &block : blocks) {
    QString text;
    switch (block.kind) {
      case AnswerBlockKind::paragraph: text = u"p: "_s; break;
      case AnswerBlockKind::heading: text = u"h: "_s; break;
      case AnswerBlockKind::listItem: text = u"li("_s + block.marker + u"): "_s; break;
      case AnswerBlockKind::code: text = u"code: "_s + block.code; break;
    }
    // Spans are run together without a separator, so "Plan{b} now" is two spans: the flags in
    // braces belong to the text before them, and an unstyled span adds nothing but its text.
    for (const AnswerSpan &span : block.spans) {
      text += span.text;
      QStringList flags;
      if (span.strong) flags << u"b"_s;
      if (span.italic) flags << u"i"_s;
      if (span.code) flags << u"c"_s;
      if (span.link) flags << u"l"_s;
      if (span.hostNote) flags << u"h"_s;
      if (!flags.isEmpty()) text += u'{' + flags.join(u',') + u'}';
    }
    out << text;
  }
  return out.join(u" | "_s);
}

// One row of the table. The strings are literals or a static array, so the pointers stay valid for
// the whole run. An empty linkSource means that no link in the text can be tappable.
struct MarkupCase {
  // Becomes part of the test's name, which GoogleTest wants unique and made of ASCII letters,
  // digits and underscores.
  const char16_t *name;
  const char16_t *text;
  const char16_t *linkSource;
  const char16_t *expected;
};

class AnswerMarkupTable : public testing::TestWithParam<MarkupCase> {};

// Each row goes through parseAnswerText, the inline ones too, so its text meets the line rules
// first: "* not italic*" comes out as a bullet, while "a * not italic* b" reaches the inline
// pattern as a paragraph.
TEST_P(AnswerMarkupTable, ReadsAsExpected) {
  const MarkupCase &c = GetParam();
  EXPECT_EQ(describeBlocks(parseAnswerText(QStringView(c.text), QStringView(c.linkSource))).toStdU16String(),
            std::u16string(c.expected));
}

// Link source shared by several rows, with two web targets and one mail target. The lookup is by
// exact characters, so the same target with its host in capitals is not found here.
const char16_t kSite[] = u"see https://example.com/a and https://www.shop.example/x?y and mailto:ann@b.co";

// clang-format off
const MarkupCase kMarkupCases[] = {
  // Blocks.
  {u"BoldKeepsBodyWeightMark", u"**Plan** now", u"", u"p: Plan{b} now"},
  {u"Italic", u"*Plan*", u"", u"p: Plan{i}"},
  {u"InlineCode", u"use `x_y` here", u"", u"p: use x_y{c} here"},
  {u"HeadingOne", u"# Title", u"", u"h: Title{b}"},
  {u"HeadingSixIsTheSame", u"###### Title", u"", u"h: Title{b}"},
  {u"SevenHashesAreText", u"####### Title", u"", u"p: ####### Title"},
  {u"HashWithoutSpaceIsText", u"#Title", u"", u"p: #Title"},
  {u"NumberedParenthesis", u"3) Call back", u"", u"li(3)): Call back"},
  {u"NumberedDot", u"12. Twelve", u"", u"li(12.): Twelve"},
  {u"FourDigitsAreText", u"1234. Big", u"", u"p: 1234. Big"},
  {u"DashIsBullet", u"- item", u"", u"li(\u2022): item"},
  {u"BulletIsBullet", u"\u2022 item", u"", u"li(\u2022): item"},
  {u"StarIsBullet", u"* not italic*", u"", u"li(\u2022): not italic*"},
  {u"IndentedPlusIsBullet", u"   + item", u"", u"li(\u2022): item"},
  {u"ListLinesAreOwnBlocks", u"1. a\n1. b", u"", u"li(1.): a | li(1.): b"},
  {u"LinesJoinIntoOneParagraph", u"one\n  two  ", u"", u"p: one\ntwo"},
  {u"BlankLineEndsParagraph", u"one\n \t\ntwo", u"", u"p: one | p: two"},
  {u"FenceWithoutCloseRunsToTheEnd", u"x\n```js\nlet a;\n# not a heading", u"", u"p: x | code: let a;\n# not a heading"},
  {u"ClosedFenceThenText", u"```\n**a**\n  ```\nafter", u"", u"code: **a** | p: after"},
  {u"EmptyFence", u"```", u"", u"code: "},
  // Inline rules.
  {u"NoItalicsInsideWords", u"snake_case_name", u"", u"p: snake_case_name"},
  {u"UnderscoreItalic", u"_word_ stays", u"", u"p: word{i} stays"},
  {u"StarAfterSpaceIsNotItalic", u"a * not italic* b", u"", u"p: a * not italic* b"},
  {u"UnderscoreBold", u"__both__", u"", u"p: both{b}"},
  {u"BoldHoldsItalicAndCode", u"**bold _it_ `c`**", u"", u"p: bold {b}it{b,i} {b}c{b,c}"},
  {u"ItalicHoldsBold", u"_a **b** c_", u"", u"p: a {i}b{b,i} c{i}"},
  {u"CodeHoldsNothing", u"`**x**`", u"", u"p: **x**{c}"},
  {u"UnmatchedBoldStaysVisible", u"a ** b", u"", u"p: a ** b"},
  {u"LoneBacktickStaysVisible", u"a ` b", u"", u"p: a ` b"},
  {u"HeadingWithItalic", u"## A *b*", u"", u"h: A {b}b{b,i}"},
  // Links: only a target the trusted text holds is tappable.
  {u"UntrustedLinkShowsTarget", u"[site](https://example.com/a)", u"", u"p: site (https://example.com/a)"},
  {u"UntrustedLinkNamedByTarget", u"[https://example.com/a](https://example.com/a)", u"", u"p: https://example.com/a"},
  {u"UntrustedLabelIsParsed", u"[**site**](https://example.com/a)", u"", u"p: site{b} (https://example.com/a)"},
  {u"TrustedLinkShowsHost", u"[site](https://example.com/a)", kSite, u"p: site{l} (example.com){h}"},
  {u"TrustedLinkLabelledWithHost", u"[Example.COM](https://example.com/a)", kSite, u"p: Example.COM{l}"},
  {u"LabelWithSchemePathAndWww", u"[http://www.example.com/b?c#d](https://example.com/a)", kSite,
   u"p: http://www.example.com/b?c#d{l}"},
  {u"HostWithWwwLabelWithout", u"[shop.example](https://www.shop.example/x?y)", kSite, u"p: shop.example{l}"},
  {u"LabelNamingAnotherHost", u"[bank.com](https://example.com/a)", kSite, u"p: bank.com{l} (example.com){h}"},
  {u"TappableLabelIsNotParsed", u"[**x**](https://example.com/a)", kSite, u"p: **x**{l} (example.com){h}"},
  {u"TrustIsASubstringOfTheTargetAsWritten", u"[s](https://example.com)", u"https://example.com/a", u"p: s{l} (example.com){h}"},
  {u"TrustIsCaseSensitive", u"[s](https://EXAMPLE.com/a)", kSite, u"p: s (https://EXAMPLE.com/a)"},
  {u"MailLinkShowsAddress", u"[mail me](mailto:ann@b.co)", kSite, u"p: mail me{l} (ann@b.co){h}"},
  {u"MailLinkNamedByAddress", u"[ANN@b.co](mailto:ann@b.co)", kSite, u"p: ANN@b.co{l}"},
  {u"MailLinkNamedWithScheme", u"[Mailto:Ann@B.co](mailto:ann@b.co)", kSite, u"p: Mailto:Ann@B.co{l}"},
  {u"MailNeedsTheWholeTarget", u"[mail](mailto:ann@b.co)", u"ann@b.co", u"p: mail (mailto:ann@b.co)"},
  {u"JavascriptIsInert", u"[x](javascript:void0)", u"javascript:void0", u"p: x"},
  {u"RelativeIsInert", u"[x](/notes/a)", u"/notes/a", u"p: x"},
  {u"FileIsInert", u"[x](file:///etc/passwd)", u"file:///etc/passwd", u"p: x"},
  {u"CustomSchemeIsInert", u"[x](tuvo://open/1)", u"tuvo://open/1", u"p: x"},
  {u"FtpIsInert", u"[x](ftp://h.example/f)", u"ftp://h.example/f", u"p: x"},
  {u"NoHostIsInert", u"[x](https:///a)", u"https:///a", u"p: x"},
  {u"EmptyTrustMakesNothingTappable", u"[x](https://example.com/a) [y](mailto:ann@b.co)", u"",
   u"p: x (https://example.com/a) y (mailto:ann@b.co)"},
  {u"InternationalHostAlwaysShowsAscii", u"[b\u00fccher.de](https://b\u00fccher.de)", u"https://b\u00fccher.de",
   u"p: b\u00fccher.de{l} (xn--bcher-kva.de){h}"},
  {u"IdeographicStopsReadAsDots", u"[a\u3002b.com](https://a.b.com)", u"https://a.b.com", u"p: a\u3002b.com{l}"},
  {u"PercentEscapedHostDecoded", u"[x](https://b%C3%BCcher.de)", u"https://b%C3%BCcher.de",
   u"p: x{l} (xn--bcher-kva.de){h}"},
  // Only a leading "www." is set aside: "bwww.ank.com" does not pass for "bank.com".
  {u"WwwInsideAHostIsNotSetAside", u"[bank.com](https://bwww.ank.com)", u"https://bwww.ank.com",
   u"p: bank.com{l} (bwww.ank.com){h}"},
  // A backslash lets browsers read another host than the one shown.
  {u"BackslashIsInert", u"[x](https://good.example\\@evil.example)", u"https://good.example\\@evil.example", u"p: x"},
  {u"UserInfoShowsTheRealHost", u"[good.example](https://good.example@evil.example)",
   u"https://good.example@evil.example", u"p: good.example{l} (evil.example){h}"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, AnswerMarkupTable, testing::ValuesIn(kMarkupCases),
                         [](const testing::TestParamInfo<MarkupCase> &p) {
                           return QString::fromUtf16(p.param.name).toStdString();
                         });

TEST(AnswerMarkup, TappableSpansCarryTheirParsedLink) {
  const QList<AnswerSpan> spans =
      parseAnswerInline(u"[a](https://example.com/a) and [b](mailto:bob@b.co)", kSite);
  QList<AnswerLink> links;
  for (const AnswerSpan &span : spans) {
    if (span.link) links.append(*span.link);
  }
  // The mail target names another mailbox than the one in kSite, so its label is read as ordinary
  // text and carries no link. The assertion also stops the test before links[0] is read from an
  // empty list.
  ASSERT_EQ(links.size(), 1) << "only the trusted one";
  EXPECT_EQ(links[0].scheme, u"https"_s);
  EXPECT_EQ(links[0].host, u"example.com"_s);
}

// The search that skips hopeless openers finds exactly the matches of a plain global search
// with the pattern as written, over random text made of the markup's own characters.
TEST(AnswerMarkup, InlineMatchesEqualAPlainGlobalSearch) {
  // The pattern of inlinePattern() without Sticky, so matchAll searches for each match itself. The
  // two literals must be changed together, or the test compares different grammars.
  const Regex plainSearch(
      u"`([^`]+)`|\\*\\*(.+?)\\*\\*|__(.+?)__|\\*(?![\\s*])(.+?)\\*|(?<![A-Za-z0-9])_(?![\\s_])(.+?)_(?![A-Za-z0-9])|"
      u"\\[([^\\]]+)\\]\\(([^)\\s]+)\\)");
  // Star, backtick and underscore are repeated, so they are drawn more often than a single letter.
  // U+2028 ends a line, while U+00A0 is white space that does not, which tells the two rules
  // apart.
  const char16_t alphabet[] = u"**__``[]()  \n\r\u2028\u00a0aZ9:/._";
  QRandomGenerator random(117);
  int matched = 0;
  for (int round = 0; round < 3000; ++round) {
    QString text;
    const int length = int(random.bounded(40));
    // The array has 24 elements with its closing null; the - 1 limits the draw to indexes 0 to 22
    // and keeps the null out.
    for (int i = 0; i < length; ++i) text += QChar(alphabet[random.bounded(int(std::size(alphabet)) - 1)]);
    const QList<RegexMatch> expected = plainSearch.matchAll(text);
    const QList<RegexMatch> actual = inlineMarkupMatches(text);
    ASSERT_EQ(actual.size(), expected.size()) << text.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(actual[i].capturedStart(), expected[i].capturedStart()) << text.toStdString();
      ASSERT_EQ(actual[i].capturedEnd(), expected[i].capturedEnd()) << text.toStdString();
      // Equal bounds do not prove that the same alternative matched. The seven groups show which
      // one did, and InlineReader picks the style by them.
      for (int g = 1; g <= 7; ++g) ASSERT_EQ(actual[i].captured(g), expected[i].captured(g)) << text.toStdString();
    }
    matched += int(expected.size());
  }
  // Without this, texts that hardly ever match would let the loop pass with nothing compared. It
  // asks for more than one match in three texts on average.
  EXPECT_GT(matched, 1000);
}

// What no model should send: every one reads without failing and keeps all its text.
TEST(AnswerMarkup, HostileTextReadsWhole) {
  // A fence that is never closed takes in everything after it, so the markup in these lines stays
  // raw. size() counts UTF-16 units, so the loop stops once the text reaches 204,800 of them.
  QString unclosed = u"Intro\n```\n"_s;
  while (unclosed.size() < 200 * 1024) unclosed += u"line with **bold and `code` _x_ [l](https://e.x)\n"_s;
  QString stars;
  // With the "**" added after the loop, 5001 double stars on one line pair off from the left: 2500
  // bold spans, and the last "**" left as text. The words fall alternately inside and between the
  // spans.
  for (int i = 0; i < 5000; ++i) stars += u"** word "_s;
  stars += u"**"_s;
  QString starLines;
  // The next "**" after each one is on another line, which bold cannot reach, so all of them stay
  // text.
  for (int i = 0; i < 5000; ++i) starLines += u"word **\n"_s;
  // Grows to 20,000 italic openers without a closer, because each underscore is followed by the
  // letter x. m_underCloser then holds the end of the text at every index, and one lookup turns
  // each opener down.
  QString underscores;
  while (underscores.size() < 60000) underscores += u" _x"_s;
  QString nested;
  // Written as nested, but the first "**" closes at the very next one, as in "**_**". That span
  // holds just "_" rather than all the levels after it, so the recursion stays shallow.
  for (int i = 0; i < 2000; ++i) nested += u"**_"_s;
  nested += u"x"_s;
  for (int i = 0; i < 2000; ++i) nested += u"_**"_s;

  for (const QString &text : {unclosed, stars, starLines, underscores, nested}) {
    const QList<AnswerBlock> blocks = parseAnswerText(text, text);
    QString kept;
    for (const AnswerBlock &block : blocks) kept += block.kind == AnswerBlockKind::code ? block.code : plainTextOf(block.spans);
    EXPECT_FALSE(blocks.isEmpty());
    if (text == unclosed) {
      ASSERT_EQ(blocks.size(), 2);
      EXPECT_EQ(blocks[1].kind, AnswerBlockKind::code);
      // The line break that ends the text yields an empty last line, and joining the lines puts
      // that break back, so the code is an exact tail of the text. The other block is the "Intro"
      // paragraph.
      EXPECT_TRUE(text.endsWith(blocks[1].code));
    }
    if (text == stars) {
      EXPECT_EQ(kept.count(u"word"_s), 5000);
    }
  }
}

}  // namespace
}  // namespace tuvo
