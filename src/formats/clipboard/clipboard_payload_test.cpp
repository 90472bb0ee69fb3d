/*
 * Checks how a clipboard map becomes a paste, from reading the map to choosing the kind and text
 * of the result. Test payloads are built through fromMap, so they meet the same type and size
 * checks as a real read, and interpret or a future-returning reader then takes them on. The
 * envelope parser, the text helpers and the Markdown scanners are also tested on their own, the
 * scanners against the regular expressions they must match. A fake channel stands in for the
 * platform clipboard where the fallback order matters.
 */
#include "formats/clipboard/clipboard_payload.h"

#include "core/regex/regex.h"
#include "formats/blocks/markdown_patterns.h"
#include "platform/rich_clipboard_channel.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Goes through fromMap instead of setting the fields, so a test value of the wrong type or an
// empty one is dropped just as a platform value would be. A repeated key keeps its last value.
ClipboardPayload payloadOf(std::initializer_list<std::pair<QString, QVariant>> entries) {
  QVariantMap map;
  for (const auto &[k, v] : entries) map.insert(k, v);
  return ClipboardPayload::fromMap(map);
}

// Walks the choice between flavours: a code editor's mark or all-monospace HTML gives code,
// formatted HTML gives html, and otherwise the plain text decides between markdown and text.
TEST(ClipboardPayloadTest, InterpretTable) {
  struct Case {
    const char *name;
    ClipboardPayload payload;
    PasteKind kind;
    QString text;
  };
  // The expected text is the Markdown to be inserted. Code is trimmed before it is fenced, so
  // "\n\nint x;  \n" becomes a fence around "int x;". The mode " python " is trimmed to a fence
  // language, while "plaintext" gives a fence without one. A code editor's mark with only blank
  // text beside it gives nothing, not an empty fence.
  const QList<Case> cases{
      {"heading and list", payloadOf({{u"text"_s, u"# T\n- a\n- b"_s}}), PasteKind::markdown, u"# T\n- a\n- b"_s},
      {"lone asterisk", payloadOf({{u"text"_s, u"a * b"_s}}), PasteKind::text, u"a * b"_s},
      {"plain html paragraph", payloadOf({{u"html"_s, u"<p>x</p>"_s}, {u"text"_s, u"x"_s}}), PasteKind::text, u"x"_s},
      {"html alone without blocks", payloadOf({{u"html"_s, u"<div> </div><span></span>"_s}}), PasteKind::html, {}},
      {"monospace only",
       payloadOf({{u"html"_s, u"<span style=\"font-family: monospace\">int x;</span>"_s}, {u"text"_s, u"\n\nint x;  \n"_s}}),
       PasteKind::code, u"```\nint x;\n```"_s},
      {"code editor plaintext", payloadOf({{u"vscode"_s, u"{\"mode\":\"plaintext\"}"_s}, {u"text"_s, u"a = 1"_s}}),
       PasteKind::code, u"```\na = 1\n```"_s},
      {"code editor language", payloadOf({{u"vscode"_s, u"{\"mode\":\" python \"}"_s}, {u"text"_s, u"a = 1"_s}}),
       PasteKind::code, u"```python\na = 1\n```"_s},
      {"code editor without plain text", payloadOf({{u"vscode"_s, u"{\"mode\":\"cpp\"}"_s}, {u"text"_s, u"  "_s}}),
       PasteKind::nothing, {}},
      {"rich html", payloadOf({{u"html"_s, u"<h2>Title</h2><p><b>x</b></p>"_s}, {u"text"_s, u"Title\nx"_s}}),
       PasteKind::html, u"## Title\n\n**x**"_s},
      {"nothing at all", ClipboardPayload{}, PasteKind::nothing, {}},
  };
  // The trace names the failing row, since the expectations are shared by all of them.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const PasteContent got = c.payload.interpret();
    EXPECT_EQ(got.kind, c.kind) << pasteKindText(got.kind).toStdString();
    EXPECT_EQ(got.body.text, c.text);
  }
}

TEST(ClipboardPayloadTest, SourceUrlWithoutSchemeResolvesNothing) {
  const QString html = u"<p><a href=\"/docs/a\">link</a> and <b>bold</b></p>"_s;
  const PasteContent without = payloadOf({{u"html"_s, html}, {u"sourceUrl"_s, u"example.com/page"_s}}).interpret();
  EXPECT_FALSE(without.body.text.contains(u"example.com"_s)) << without.body.text.toStdString();
  const PasteContent with = payloadOf({{u"html"_s, html}, {u"sourceUrl"_s, u"https://example.com/page"_s}}).interpret();
  EXPECT_TRUE(with.body.text.contains(u"https://example.com/docs/a"_s)) << with.body.text.toStdString();
}

TEST(ClipboardPayloadTest, MarkdownRichPlainTextWinsOverFlatHtml) {
  // An editor that copies its markdown source rendered as plain paragraphs.
  const QString plain = u"## Plan\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n**bold** and `code`"_s;
  // The HTML does hold a heading, but it shows the table row as flat text and has neither the bold
  // nor the code. The plain text still carries those marks, so choosing the HTML would lose
  // structure.
  const PasteContent got =
      payloadOf({{u"html"_s, u"<h2>Plan</h2><p>| a | b |</p>"_s}, {u"text"_s, plain}}).interpret();
  EXPECT_EQ(got.kind, PasteKind::markdown);
}

TEST(ClipboardPayloadTest, FromMapDropsMalformedEntries) {
  // Two of the five entries survive. "a.png" has its type lower-cased and "c.bin" gets the default
  // type for want of one; empty data, a missing name and an entry that is no map are each dropped
  // without spoiling the rest.
  QVariantList resources{
      QVariantMap{{u"name"_s, u"a.png"_s}, {u"data"_s, QByteArray("1")}, {u"mime"_s, u"IMAGE/PNG"_s}},
      QVariantMap{{u"name"_s, u"b.png"_s}, {u"data"_s, QByteArray()}},
      QVariantMap{{u"data"_s, QByteArray("x")}},
      QVariantMap{{u"name"_s, u"c.bin"_s}, {u"data"_s, QByteArray("2")}},
      u"not a map"_s,
  };
  // Numbers are not turned into strings: 42 does not become HTML and 3 does not become a file
  // name. Empty text and empty image bytes count as absent, so callers can test the optional
  // alone.
  const ClipboardPayload p = payloadOf({{u"text"_s, QString()},
                                        {u"html"_s, 42},
                                        {u"resources"_s, resources},
                                        {u"files"_s, QVariantList{u"/tmp/a"_s, 3, u"/tmp/b"_s}},
                                        {u"image"_s, QByteArray()},
                                        {u"types"_s, QVariantList{u"text/plain"_s}}});
  EXPECT_FALSE(p.text);
  EXPECT_FALSE(p.html);
  EXPECT_FALSE(p.image);
  ASSERT_EQ(p.resources.size(), 2);
  EXPECT_EQ(p.resources.value(u"a.png"_s).mime, u"image/png"_s);
  EXPECT_EQ(p.resources.value(u"c.bin"_s).mime, u"application/octet-stream"_s);
  EXPECT_EQ(p.files, (QStringList{u"/tmp/a"_s, u"/tmp/b"_s}));
  // A value that is not a map at all gives an empty payload, not an error.
  EXPECT_TRUE(ClipboardPayload::fromMap(u"text"_s).files.isEmpty());
}

// Builds an envelope whose offsets are right unless told otherwise. startShift moves both ends,
// because the end is worked out from the start; endPast moves only the end, past the data when
// positive.
QString cfHtml(const QString &before, const QString &html, int startShift = 0, int endPast = 0) {
  // Offsets are bytes of the UTF-8 form; the header has a fixed width so they are known first.
  const QString header = u"Version:0.9\r\nStartHTML:%1\r\nEndHTML:%2\r\nSourceURL:https://ex.org/p\r\n"_s;
  // Ten zeros take the same room as the padded numbers filled in below, so the header's length is
  // final before the offsets are known.
  const QString probe = header.arg(u"0000000000"_s, u"0000000000"_s);
  const qsizetype start = (probe + before).toUtf8().size() + startShift;
  const qsizetype end = start + html.toUtf8().size() + endPast;
  return header.arg(start, 10, 10, QLatin1Char('0')).arg(end, 10, 10, QLatin1Char('0')) + before + html;
}

TEST(ClipboardPayloadTest, CfHtmlByteOffsets) {
  const QString html = u"<html><body>Grüße — 日本</body></html>"_s;
  // The text before the range is chosen to tell bytes from characters: its three non-ASCII
  // characters take 2 + 3 + 3 = 8 bytes, so offsets used as character positions would start 5
  // places too late.
  const CfHtml exact = parseCfHtml(cfHtml(u"<!-- é漢字 -->"_s, html));
  EXPECT_EQ(exact.html, html);
  EXPECT_EQ(exact.sourceUrl, u"https://ex.org/p"_s);

  // An end 5 bytes past the data makes the range unusable. The parser then starts at the first
  // "<", which here is the comment, so the comment is part of the result.
  const CfHtml past = parseCfHtml(cfHtml(u"<!-- é -->"_s, html, 0, 5));
  EXPECT_EQ(past.html, u"<!-- é -->"_s + html);

  // fromMap unwraps the envelope itself, and an address given in the map wins over the one in the
  // header.
  const ClipboardPayload p = payloadOf({{u"html"_s, cfHtml({}, u"<p>x</p>"_s)}, {u"sourceUrl"_s, u"https://a.b/"_s}});
  EXPECT_EQ(p.html, u"<p>x</p>"_s);
  EXPECT_EQ(p.sourceUrl, u"https://a.b/"_s);
  // With no usable offset and no "<" to fall back on, the HTML is empty.
  EXPECT_EQ(parseCfHtml(u"Version:1\r\nStartHTML:x"_s).html, QString());
}

TEST(ClipboardPayloadTest, SmallHelpers) {
  EXPECT_EQ(normaliseLineEnds(u"a\r\nb\rc\uFFFCd"_s), u"a\nb\ncd"_s);
  // Leading blank lines go, but the indent of the first code line stays, since it is part of the
  // code.
  EXPECT_EQ(trimCodeText(u"\n\n  x\n \t"_s), u"  x"_s);
  EXPECT_EQ(codeEditorLanguage(u"not json"_s), std::nullopt);
  EXPECT_EQ(codeEditorLanguage(u"{\"mode\":3}"_s), std::nullopt);
  // One "#", two "*", two backticks and one "|" make 6: the marks are counted singly, not as
  // pairs.
  EXPECT_EQ(countMarkdownMarks(u"# a *b* `c` |"_s), 6);
}

// Counts at most max matches, to compare with a scanner that is given the same limit.
int regexCount(const Regex &re, const QString &text, int max) {
  int count = 0;
  for (RegexMatchIterator it = re.globalMatch(text); count < max && it.hasNext(); it.next()) ++count;
  return count;
}

// The one-pass scanners must answer exactly as the patterns they stand in for.
TEST(ClipboardPayloadTest, MarkdownScannersAgreeWithTheirPatterns) {
  QStringList texts{
      u"[a](https://x.org) [b](mailto:c) [c](/d) [e](#f) [g](ftp://h)"_s,
      u"[a[](http://x) [](http://y) [x](http://a b) [y](http:x) [z](https://)"_s,
      u"![i](x.png) ![](y) ![a\nb](z) ![c]( d) ![e]()"_s,
      u"---|---"_s, u"|---|"_s, u"---\n|---"_s, u"   |---|:---:|\n"_s, u"    |---|---"_s, u"\t---|---"_s,
      u"-- |---"_s, u"---|---x"_s, u"---|--- |"_s, u"---|--- | x"_s, u"a\r---|---\r"_s, u"x\u2028:---|---:"_s,
      u"\n\n \n---\n\n|---"_s, u"|\n---|---"_s, u"---:|"_s, u"---|\n---"_s,
  };
  // Random texts over the units each pattern cares about.
  const QList<QStringList> alphabets{
      {u"|"_s, u"-"_s, u"---"_s, u":"_s, u" "_s, u"   "_s, u"\t"_s, u"\n"_s, u"\r"_s, u"x"_s, u"\u2028"_s},
      {u"["_s, u"]"_s, u"("_s, u")"_s, u"!["_s, u"]("_s, u" "_s, u"\n"_s, u"x"_s, u"http://"_s, u"https://"_s,
       u"mailto:"_s, u"/"_s, u"#"_s, u"\t"_s},
      {u"[x]"_s, u"![x]"_s, u"[]"_s, u"(http://y)"_s, u"(#a)"_s, u"(/p q)"_s, u"(z)"_s, u"["_s, u")"_s, u" "_s,
       u"\n"_s},
  };
  // The fixed seed gives the same texts on each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(78);
  std::uniform_int_distribution<int> length(0, 24);
  // Three alphabets of 10,000 texts each, every text 0 to 24 units long, so empty input is covered
  // too. Multi-character units such as "](" make near matches far more frequent than single
  // letters would.
  for (const QStringList &units : alphabets) {
    std::uniform_int_distribution<qsizetype> pick(0, units.size() - 1);
    for (int i = 0; i < 10000; ++i) {
      QString t;
      for (int n = length(random); n > 0; --n) t += units[pick(random)];
      texts.append(t);
    }
  }
  for (const QString &t : texts) {
    SCOPED_TRACE(t.toStdString());
    // Assertions stop at the first disagreement, which would otherwise be repeated for thousands
    // of texts.
    ASSERT_EQ(markdown_scan::hasTableDelimiterRow(t), MarkdownPatterns::tableDelimiter().test(t));
    ASSERT_EQ(markdown_scan::hasImage(t), MarkdownPatterns::image().test(t));
    // The limit of 2 tests the early stop. The limit of 100 cannot be reached by a random text, as
    // a link needs a "[" and 24 units hold at most 24, so it tests the full count.
    ASSERT_EQ(markdown_scan::countLinks(t, 2), regexCount(MarkdownPatterns::link(), t, 2));
    ASSERT_EQ(markdown_scan::countLinks(t, 100), regexCount(MarkdownPatterns::link(), t, 100));
  }
}

// Answers from its public fields, which a test may change between reads; writes are ignored.
class FakeChannel final : public RichClipboardChannel {
public:
  void write(const RichClipboardMap &) override {}
  RichClipboardRead read() override { return answer; }
  std::optional<QString> readHtml() override { return html; }
  std::optional<QString> plainText() override { return text; }
  RichClipboardRead answer;
  std::optional<QString> html;
  std::optional<QString> text;
};

TEST(ClipboardPayloadTest, ReadFallsBackWhenTheChannelCannot) {
  FakeChannel channel;
  channel.html = u"<b>h</b>"_s;
  channel.text = u"h"_s;
  // The answer is still in its default state here, which must lead to the separate HTML and plain
  // text readers.
  ClipboardPayload p = readRichClipboard(channel);
  EXPECT_EQ(p.html, u"<b>h</b>"_s);
  EXPECT_EQ(p.text, u"h"_s);

  // A platform error falls back in the same way as a channel that cannot read.
  channel.answer = {RichClipboardRead::Status::platformError, {}, u"busy"_s};
  EXPECT_EQ(readRichClipboard(channel).text, u"h"_s);

  // A successful read stands alone: the channel still offers HTML through readHtml, but it must
  // not be mixed into the answer.
  channel.answer = {RichClipboardRead::Status::ok, QVariantMap{{u"text"_s, u"t"_s}}, {}};
  p = readRichClipboard(channel);
  EXPECT_EQ(p.text, u"t"_s);
  EXPECT_FALSE(p.html);
}

TEST(ClipboardPayloadTest, PrivateFlavourThenHtmlMarker) {
  RichClipboard copy;
  copy.body = u"own words"_s;
  copy.formats = {};
  const RichClipboardMap written = copy.toPlatformMap();

  // Both flavours are present and the private one is intact, so the body must come back from it.
  QFuture<std::optional<RichClipboard>> own =
      readPrivateFlavour(payloadOf({{u"tuvo"_s, written.tuvo}, {u"html"_s, written.html}}));
  own.waitForFinished();
  ASSERT_TRUE(own.result());
  EXPECT_EQ(own.result()->body, u"own words"_s);

  // A damaged private flavour falls back to the marker in the HTML flavour.
  QFuture<std::optional<RichClipboard>> marker =
      readPrivateFlavour(payloadOf({{u"tuvo"_s, u"{broken"_s}, {u"html"_s, written.html}}));
  marker.waitForFinished();
  // The expectation is taken from fromHtmlMarker itself, so this checks that the fallback agrees
  // with it on whether a copy is found, not what the copy holds.
  EXPECT_EQ(marker.result().has_value(), RichClipboard::fromHtmlMarker(written.html).has_value());

  // HTML from elsewhere has no marker, so the future finishes with an empty optional instead of
  // failing.
  QFuture<std::optional<RichClipboard>> foreign = readPrivateFlavour(payloadOf({{u"html"_s, u"<p>x</p>"_s}}));
  foreign.waitForFinished();
  EXPECT_FALSE(foreign.result());
}

TEST(ClipboardPayloadTest, LargePayloadInterpretsOnAWorker) {
  // 17 characters of Markdown and 20,000 of filler make 20,017, past the 16,384 of
  // kWorkerInterpretChars.
  QString text = u"# Title\n- a\n- b\n\n"_s + QString(20000, u'x');
  QFuture<PasteContent> f = interpretPayload(payloadOf({{u"text"_s, text}}));
  // Blocks without running an event loop, so the work must be able to finish without one.
  f.waitForFinished();
  EXPECT_EQ(f.result().kind, PasteKind::markdown);
}

}  // namespace
}  // namespace tuvo
