/*
 * Checks link detection at each stage: whole results from a table, raw candidates against a
 * regular expression, then trimming, masking, comment search and the link cache. The masking and
 * comment tests feed on what detectLinks returns, so a detection error can show up there too. For
 * the cache, detectLinks is the reference: after an edit, the cached result must equal a full
 * scan. The random tests use fixed seeds and print the failing text, so a failure can be repeated.
 */
#include "core/text/link_cache.h"
#include "core/text/link_detection.h"

#include "core/regex/regex.h"

#include <gtest/gtest.h>

#include <random>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// Holds no end offset: the test derives it as start plus the length of the text.
struct Expected {
  qsizetype start;
  QString text;
  QString target;
};

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores, as googletest requires.
struct DetectCase {
  const char *name;
  QString input;
  QList<Expected> links;
};

// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// DetectCase; failures then show the case name instead of raw bytes.
void PrintTo(const DetectCase &c, std::ostream *os) {
  *os << c.name;
}

class DetectLinks : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectLinks, FindsExactlyTheseLinks) {
  const DetectCase &c = GetParam();
  const LinkList found = detectLinks(c.input);
  // Fatal on purpose: the loop indexes the expected list by the position in the found one, so
  // differing sizes would read past its end.
  ASSERT_EQ(found.size(), c.links.size()) << c.input.toStdString();
  for (qsizetype i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].start, c.links[i].start) << c.input.toStdString();
    EXPECT_EQ(found[i].end, c.links[i].start + c.links[i].text.size()) << c.input.toStdString();
    EXPECT_EQ(found[i].text, c.links[i].text);
    EXPECT_EQ(found[i].target, c.links[i].target);
    // Ties the offsets to the string: cutting the input at [start, end) must give the reported
    // text.
    EXPECT_EQ(c.input.mid(found[i].start, found[i].end - found[i].start), found[i].text);
  }
}

// Starts count UTF-16 units. In "many_on_lines" the second link covers 5 to 18, and the comma and
// space put the third at 20; in "surrogates_before" the emoji takes two units and the space one,
// so the link starts at 3.
const DetectCase kDetectCases[] = {
    {"sentence_period", u"see example.com."_s, {{4, u"example.com"_s, u"https://example.com"_s}}},
    {"unknown_ending", u"open notes.txt now"_s, {}},
    {"unknown_ending_path", u"notes.txt/x"_s, {{0, u"notes.txt/x"_s, u"https://notes.txt/x"_s}}},
    {"unknown_ending_query", u"notes.txt?a=1"_s, {{0, u"notes.txt?a=1"_s, u"https://notes.txt?a=1"_s}}},
    {"unknown_ending_fragment", u"notes.txt#top"_s, {{0, u"notes.txt#top"_s, u"https://notes.txt#top"_s}}},
    {"unknown_ending_port", u"dev.local:8080"_s, {{0, u"dev.local:8080"_s, u"https://dev.local:8080"_s}}},
    {"two_letter_ending", u"visit example.de!"_s, {{6, u"example.de"_s, u"https://example.de"_s}}},
    {"known_ending",
     u"a.software b.zz c.abc"_s,
     {{0, u"a.software"_s, u"https://a.software"_s}, {11, u"b.zz"_s, u"https://b.zz"_s}}},
    {"email_domain", u"mail me@example.com"_s, {}},
    {"after_underscore", u"foo_example.com"_s, {}},
    {"after_word_www", u"xwww.example.com"_s, {{0, u"xwww.example.com"_s, u"https://xwww.example.com"_s}}},
    {"hyphenated_host", u"my-site.example.org"_s, {{0, u"my-site.example.org"_s, u"https://my-site.example.org"_s}}},
    {"host_ending_in_hyphen", u"-a.com"_s, {}},
    {"wiki_in_brackets",
     u"(https://en.wikipedia.org/wiki/Foo_(bar))"_s,
     {{1, u"https://en.wikipedia.org/wiki/Foo_(bar)"_s, u"https://en.wikipedia.org/wiki/Foo_(bar)"_s}}},
    {"closing_square_bracket",
     u"[see https://example.com/x]"_s,
     {{5, u"https://example.com/x"_s, u"https://example.com/x"_s}}},
    // Punctuation is stripped before brackets only, never again after one.
    {"punctuation_then_bracket",
     u"(https://example.com.)"_s,
     {{1, u"https://example.com."_s, u"https://example.com."_s}}},
    {"upper_case_scheme",
     u"HTTPS://EXAMPLE.COM/PATH"_s,
     {{0, u"HTTPS://EXAMPLE.COM/PATH"_s, u"HTTPS://EXAMPLE.COM/PATH"_s}}},
    {"other_scheme",
     u"ftp://files.example.com/pub"_s,
     {{6, u"files.example.com/pub"_s, u"https://files.example.com/pub"_s}}},
    {"www_any_ending", u"www.example"_s, {{0, u"www.example"_s, u"https://www.example"_s}}},
    {"trailing_punctuation",
     u"Go to https://example.com/a?!\u2026"_s,
     {{6, u"https://example.com/a"_s, u"https://example.com/a"_s}}},
    {"straight_quotes",
     u"say \"https://a.io/x\" or 'b.io'"_s,
     {{5, u"https://a.io/x"_s, u"https://a.io/x"_s}, {25, u"b.io"_s, u"https://b.io"_s}}},
    {"curly_quotes",
     u"\u201Chttps://a.io\u201D \u2018www.b.org\u2019"_s,
     {{1, u"https://a.io"_s, u"https://a.io"_s}, {16, u"www.b.org"_s, u"https://www.b.org"_s}}},
    {"angle_brackets", u"<https://example.com>"_s, {{1, u"https://example.com"_s, u"https://example.com"_s}}},
    {"no_host", u"http://:80 and https://?q"_s, {}},
    {"ip_address", u"192.168.0.1"_s, {}},
    {"single_letter_ending", u"a.b"_s, {}},
    {"many_on_lines",
     u"a.io\nhttp://b.io/x, www.c.net;"_s,
     {{0, u"a.io"_s, u"https://a.io"_s},
      {5, u"http://b.io/x"_s, u"http://b.io/x"_s},
      {20, u"www.c.net"_s, u"https://www.c.net"_s}}},
    {"surrogates_before", u"😀 example.com"_s, {{3, u"example.com"_s, u"https://example.com"_s}}},
    {"empty", QString(), {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DetectLinks, ::testing::ValuesIn(kDetectCases),
                         [](const auto &tp) { return std::string(tp.param.name); });

// The hand matcher must find exactly the matches of the pattern as a regular expression.
TEST(LinkCandidates, AgreeWithThePatternAsARegex) {
  static const Regex kPattern(
      u"https?://[^\\s<>\"'\\u2018\\u2019\\u201C\\u201D]+"
      u"|www\\.[^\\s<>\"'\\u2018\\u2019\\u201C\\u201D]+"
      u"|(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,63}(?::\\d{1,5})?"
      u"(?:[/?#][^\\s<>\"'\\u2018\\u2019\\u201C\\u201D]*)?",
      Regex::CaseInsensitive);
  ASSERT_TRUE(kPattern.isValid());
  // Fragments that join into near misses as well as addresses: split schemes, white space and
  // quotes that end a link, a letter outside a-z, and a run of 64 letters, one more than a label
  // may hold.
  const QStringList pieces = {
      u"a"_s,  u"Bc"_s,           u"."_s,     u"-"_s,     u"9"_s, u":"_s,   u"/"_s,   u"?"_s,    u"#"_s,   u" "_s,
      u"\n"_s, u"\u201C"_s,       u"\""_s,    u"http"_s,  u"s"_s, u"://"_s, u"www"_s, u"WWW."_s, u"com"_s, u"ü"_s,
      u"<"_s,  QString(64, u'x'), u"12345"_s, u"\u00A0"_s};
  // Taking remainders of the raw generator output, rather than using a library distribution, gives
  // the same texts with every standard library.
  std::mt19937 rng(99);
  for (int round = 0; round < 4000; ++round) {
    QString text;
    // From 0 to 23 pieces, so the empty text is covered too.
    const int n = int(rng() % 24);
    for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
    QList<std::pair<qsizetype, qsizetype>> expected;
    for (const RegexMatch &m : kPattern.matchAll(text)) expected.append({m.capturedStart(), m.capturedEnd()});
    QList<std::pair<qsizetype, qsizetype>> actual;
    qsizetype memo = 0;
    for (qsizetype pos = 0;;) {
      const LinkCandidate c = nextLinkCandidate(text, pos, memo);
      if (c.start < 0) break;
      actual.append({c.start, c.end});
      // Going on from the end of the match mirrors matchAll, whose matches do not overlap. A match
      // is never empty, so the loop advances.
      pos = c.end;
    }
    ASSERT_EQ(actual, expected) << text.toStdString();
  }
}

TEST(LinkCandidates, LongRunsDoNotBacktrack) {
  // Quadratic work would take minutes on these; linear work takes milliseconds.
  QString text;
  // Each label is a single letter while an ending needs two, so no part of this run is an address,
  // although every "a." looks like the start of one.
  for (int i = 0; i < 200000; ++i) text += u"a."_s;
  text += u" see example.com"_s;
  const LinkList dotted = detectLinks(text);
  ASSERT_EQ(dotted.size(), 1);
  EXPECT_EQ(dotted.front().text, u"example.com"_s);

  // All 200,000 brackets lack a partner and must go. Counting the brackets afresh for each one cut
  // would make this quadratic.
  const LinkList brackets = detectLinks(u"https://a.io/"_s + QString(200000, u')'));
  ASSERT_EQ(brackets.size(), 1);
  EXPECT_EQ(brackets.front().text, u"https://a.io/"_s);
}

// In the first case the comma and the period go first, moving the end from 7 to 5; the range
// "(a))" then has two closers for one opener, so the end drops to 4. When everything is cut, the
// end stops at the start.
TEST(TrimLinkEnd, CutsPunctuationThenUnbalancedClosers) {
  const QString t = u"x(a)).,"_s;
  EXPECT_EQ(trimLinkEnd(t, 1, t.size()), 4);  // "(a)": the second ")" has no partner
  EXPECT_EQ(trimLinkEnd(u"a{b}}"_s, 0, 5), 4);
  EXPECT_EQ(trimLinkEnd(u"..."_s, 0, 3), 0);
  EXPECT_EQ(trimLinkEnd(u"))"_s, 0, 2), 0);
}

TEST(MaskLinks, BlanksLinksAndKeepsTheRest) {
  const QString line = u"coffee 4.50 shop.example.com/menu"_s;
  const LinkList links = detectLinks(line);
  ASSERT_EQ(links.size(), 1);
  // The address is 21 units long and becomes 21 spaces, so offsets after it would still hold. The
  // amount "4.50" stays because a domain ending needs letters.
  EXPECT_EQ(maskLinks(line, links), u"coffee 4.50 "_s + QString(21, u' '));

  // Out-of-range links are clamped or skipped; nothing to replace gives the same string.
  const QString plain = u"1 + 2"_s;
  // One range ends where the text starts and the other begins beyond its 5 units. Comparing data
  // pointers proves that the string was shared, not rebuilt with equal content.
  const QString same = maskLinks(plain, {LinkMatch{-4, 0, {}, {}}, LinkMatch{9, 12, {}, {}}});
  EXPECT_EQ(same.constData(), plain.constData());
  // Clamping leaves [0, 1) and [4, 5), so both digits turn into spaces and the plus sign stays.
  EXPECT_EQ(maskLinks(plain, {LinkMatch{-2, 1, {}, {}}, LinkMatch{4, 99, {}, {}}}), u"  +  "_s);
}

TEST(CommentStart, SkipsSlashesInsideLinks) {
  const struct {
    QString line;
    qsizetype expected;
  } cases[] = {
      {u"4 * 2 // see https://shop.com/x"_s, 6},
      {u"https://example.com/a//b"_s, -1},
      {u"https://a.io/x // note"_s, 15},
      {u"https://a.io/x//"_s, -1},
      {u"no comment"_s, -1},
      {u"//"_s, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(commentStart(c.line, detectLinks(c.line)), c.expected) << c.line.toStdString();
}

TEST(LinkCache, KeepsLinksOfUntouchedLines) {
  LinkCache cache;
  const QString before = u"first https://a.io/one\nsecond b.org here\nthird www.c.net"_s;
  // This list must stay alive until the pointer checks below: it keeps the old strings allocated,
  // so a new string cannot land at the same address and pass for a reused one.
  const LinkList old = cache.update(before);
  ASSERT_EQ(old.size(), 3);
  QString after = before;
  after.insert(after.indexOf(u"here"), u"x"_s);
  const LinkList now = cache.update(after);
  ASSERT_EQ(now, detectLinks(after));
  // Reused links share their strings with the previous result; the edited line's are new.
  EXPECT_EQ(now[0].text.constData(), old[0].text.constData());
  // The link text is still "b.org", yet its line was edited, so it is found anew.
  EXPECT_NE(now[1].text.constData(), old[1].text.constData());
  EXPECT_EQ(now[2].text.constData(), old[2].text.constData());
  EXPECT_EQ(now[2].start, old[2].start + 1);
}

TEST(LinkCache, EqualsAFullScanAfterRandomEdits) {
  const QStringList pieces = {u"example.com"_s, u" "_s, u"\n"_s, u"https://a.io/x"_s,
                              u"("_s,           u")"_s, u"."_s,  u"www."_s,
                              u"a"_s,           u"@"_s, u"//"_s, u"ü"_s,
                              u"de"_s,          u"/"_s};
  std::mt19937 rng(1234);
  LinkCache cache;
  QString text;
  for (int step = 0; step < 3000; ++step) {
    // Takes a remainder by n, so n must not be zero; the empty check and the size + 1 below ensure
    // that.
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    if (!text.isEmpty() && pick(3) == 0) {
      const qsizetype at = pick(text.size());
      // Removes 1 to 6 units, but no more than remain after the position.
      text.remove(at, 1 + pick(std::min<qsizetype>(6, text.size() - at)));
    } else {
      text.insert(pick(text.size() + 1), pieces[pick(pieces.size())]);
    }
    // Drops up to 199 leading units, which keeps the full scans short and shifts all remaining
    // links at once.
    if (text.size() > 400) text = text.mid(pick(200));
    ASSERT_EQ(cache.update(text), detectLinks(text)) << "step " << step << ": " << text.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
