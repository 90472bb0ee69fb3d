/*
 * Runs short HTML snippets and three fixture files through the importer and compares the blocks
 * and runs that come back. Most tests go through import(), which builds a new importer for the
 * call, and state their expected runs with text(). The fixture tests flatten whole documents with
 * wordsOf() and look for phrases that must survive or must be gone. The limit tests feed oversized
 * or deeply nested input and check the words that remain. The last test covers the placeholder and
 * line end helpers, which work on plain strings without an importer.
 */
#include "formats/html_import/html_importer.h"
#include "formats/html_import/import_text.h"

#include "formats/html_dom.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// GoogleTest finds this through argument-dependent lookup, so it has to stay outside the unnamed
// namespace below, whose names that lookup ignores. The link is added when there is one; styles
// are not printed, so runs that differ in styles alone look the same in a failure message.
void PrintTo(const InlineRun &r, std::ostream *os) {
  *os << "run" << int(r.kind) << "(" << r.text.toStdString() << (r.link ? " -> " + r.link->toStdString() : "") << ")";
}

namespace {

// A new importer for every call keeps style sheets, font size and the office flag of one snippet
// from reaching the next. A test that needs that state after the import has to hold its own
// HtmlImporter.
Blocks import(const QString &html, std::optional<QUrl> base = {}) { return HtmlImporter(std::move(base)).importHtml(html); }

InlineRun text(const QString &t, PasteStyles s = {}, std::optional<QString> link = {}) {
  return InlineRun::textRun(t, s, std::move(link));
}

// All visible words of blocks, flattened, for "no text lost" checks.
QString wordsOf(const Blocks &blocks) {
  // A space follows every run and simplified() then collapses the doubles, so a phrase is found
  // even when bold or a link splits it between words. A word split inside by styling comes out as
  // two words.
  QString out;
  for (const InlineRun &r : inlineRunsOfBlocks(blocks)) {
    if (r.isText() || r.isCode() || r.isMath()) out += r.text + u' ';
    else if (r.isImage()) out += r.image.alt + u' ';
  }
  return out.simplified();
}

QString fixture(const char *name) {
  QFile f(QStringLiteral(TUVO_SOURCE_DIR "/src/formats/html_import/testdata/") + QLatin1String(name));
  // A file that cannot be opened reads as empty HTML, so a wrong path shows up as failed
  // expectations on the words and blocks, not as an error here.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

TEST(HtmlReadingRules, WhiteSpaceAndParagraphs) {
  EXPECT_EQ(import(u"<p>two  \n words</p>"_s)[0].runs, (InlineRuns{text(u"two words"_s)}));
  // With white-space:pre both spaces stay and the newline becomes a line break run of its own.
  const Blocks pre = import(u"<div style=\"white-space:pre\">a  b\nc</div>"_s);
  EXPECT_EQ(pre[0].runs, (InlineRuns{text(u"a  b"_s), InlineRun::lineBreak(), text(u"c"_s)}));
  // The soft hyphen and the zero width space vanish, joining the word. The two no-break spaces
  // both stay, as ordinary spaces, because blanks are collapsed before they are converted.
  EXPECT_EQ(import(u"<p>soft\u00ADhy\u200Bphen a\u00A0\u00A0b</p>"_s)[0].runs, (InlineRuns{text(u"softhyphen a  b"_s)}));
  // The space after the br is dropped as it starts a line, while the one before the bold word
  // stays at the end of the plain run. The change of style is what splits the runs.
  EXPECT_EQ(import(u"<p>a<br> b <b>c</b> d</p>"_s)[0].runs,
            (InlineRuns{text(u"a"_s), InlineRun::lineBreak(), text(u"b "_s), text(u"c"_s, {PasteStyle::bold}),
                        text(u" d"_s)}));
  EXPECT_EQ(import(u"<p>one</p><p>two</p>"_s).size(), 2);
  // Both breaks are kept between words: a, break, break, b make four runs.
  EXPECT_EQ(import(u"<p>a<br><br>b</p>"_s)[0].runs.size(), 4);
  EXPECT_EQ(import(u"<div>x <div style=\"display:inline\">y</div></div>"_s)[0].runs, (InlineRuns{text(u"x y"_s)}));
  // The blank paragraph yields no block of its own but is remembered, and the list that follows it
  // is marked separate.
  const Blocks blank = import(u"<p> <br> </p><ul><li>a</li></ul>"_s);
  ASSERT_EQ(blank.size(), 1);
  EXPECT_TRUE(blank[0].separate);
  // Breaks at either end of a paragraph are trimmed away, unlike those between words.
  EXPECT_EQ(import(u"<p><br>a<br></p>"_s)[0].runs, (InlineRuns{text(u"a"_s)}));
  EXPECT_EQ(import(u"<dl><dt>Term</dt><dd>def</dd></dl>"_s)[0].runs, (InlineRuns{text(u"Term"_s, {PasteStyle::bold})}));
  EXPECT_EQ(import(u"<p><ruby>漢<rt>kan</rt></ruby></p>"_s)[0].runs, (InlineRuns{text(u"漢(kan)"_s)}));
  EXPECT_TRUE(import(u"<script>x</script><svg><text>y</text></svg><button>b</button><textarea>t</textarea>"_s).isEmpty());
  EXPECT_TRUE(import(u"<span class=\"sr-only\">gone</span>"_s).isEmpty());
  EXPECT_TRUE(import(u"<style>.h{display:none}</style><span class=\"h\">gone</span>"_s).isEmpty());
}

TEST(HtmlReadingRules, PreAndCode) {
  const Blocks pre = import(u"<pre>  indented\n\n  kept</pre>"_s);
  ASSERT_EQ(pre.size(), 1);
  // Indentation and the empty line inside a pre are content and must come through unchanged.
  EXPECT_EQ(pre[0].code, u"  indented\n\n  kept"_s);
  EXPECT_EQ(import(u"<pre data-language=\"Python\">x</pre>"_s)[0].language, std::optional<QString>(u"python"_s));
  EXPECT_EQ(import(u"<pre><code class=\"language-c++\">x</code></pre>"_s)[0].language, std::optional<QString>(u"cpp"_s));
  // The text just before a pre may name its language, so a copy button's label there must not be
  // taken for one. The next case has the same markup with a real language name.
  EXPECT_EQ(import(u"<div><span>Copy code</span><pre><code>x</code></pre></div>"_s).back().language, std::nullopt);
  EXPECT_EQ(import(u"<div><span>python</span><pre><code>x</code></pre></div>"_s).back().language,
            std::optional<QString>(u"python"_s));
  // The line number span is a gutter; if it were kept, the code would read "1code".
  EXPECT_EQ(import(u"<pre><span class=\"linenumber\">1</span>code</pre>"_s)[0].code, u"code"_s);
  // Neighbouring one-line pre elements without a language are joined with newlines. The fourth has
  // a language, so it stays a block of its own and two blocks remain.
  const Blocks merged = import(u"<pre>a</pre><pre>b</pre><pre>c</pre><pre class=\"language-js\">d</pre>"_s);
  ASSERT_EQ(merged.size(), 2);
  EXPECT_EQ(merged[0].code, u"a\nb\nc"_s);
  // Inline code that holds a newline becomes a code block when it is all the paragraph has; the
  // single word in the next case stays an inline run.
  EXPECT_EQ(import(u"<p><code>x\ny</code></p>"_s)[0].kind, Block::Kind::code);
  EXPECT_EQ(import(u"<p><code>word</code></p>"_s)[0].runs, (InlineRuns{InlineRun::codeRun(u"word"_s)}));
  EXPECT_FALSE(isLanguageName(u"Copy code"_s));
  EXPECT_TRUE(isLanguageName(u"C#"_s));
  EXPECT_EQ(trimCodeText(u"\n\nx  \n"_s), u"x"_s);
}

TEST(HtmlReadingRules, ChecklistsAndLists) {
  // The two sources disagree on purpose: aria-checked says false, the input is checked, and the
  // input wins. The inner input must set the state of the inner item and leave the outer one
  // alone.
  const Blocks input = import(u"<ul><li role=\"checkbox\" aria-checked=\"false\"><input type=\"checkbox\" checked> done"
                              u"<ul><li><input type=\"checkbox\"> inner</li></ul></li></ul>"_s);
  ASSERT_EQ(input.size(), 1);
  EXPECT_EQ(input[0].items[0].checked, std::optional<bool>(true));
  EXPECT_EQ(input[0].items[0].blocks[1].items[0].checked, std::optional<bool>(false));
  // The typed marker turns into the checked state and is removed from the text, so it does not
  // appear twice.
  EXPECT_EQ(import(u"<ul><li>[x] shipped</li></ul>"_s)[0].items[0].blocks[0].runs, (InlineRuns{text(u"shipped"_s)}));
  EXPECT_EQ(import(u"<ul><li>✅ shipped</li></ul>"_s)[0].items[0].checked, std::optional<bool>(true));
  EXPECT_EQ(import(u"<ul><li>☒ x</li></ul>"_s)[0].items[0].checked, std::optional<bool>(true));
  // One li with three boxes separated by breaks is split into three items.
  const Blocks three = import(u"<ul><li><input type=\"checkbox\">a<br><input type=\"checkbox\" checked>b<br>"
                              u"<input type=\"checkbox\">c</li></ul>"_s);
  ASSERT_EQ(three.size(), 1);
  EXPECT_EQ(three[0].items.size(), 3);
  // The plain list has an item without a state, so the box paragraphs do not join it. They start a
  // second list, and the second paragraph then joins the first one there.
  const Blocks folded = import(u"<ul><li>plain</li></ul><p>☐ open</p><p>☑ done</p>"_s);
  ASSERT_EQ(folded.size(), 2);
  EXPECT_EQ(folded[1].items.size(), 2);
  EXPECT_EQ(folded[1].items[1].checked, std::optional<bool>(true));

  EXPECT_EQ(import(u"<ol start=\"3\"><li>a</li></ol>"_s)[0].start, 3);
  // A start value that is not a number falls back to 1.
  EXPECT_EQ(import(u"<ol start=\"abc\"><li>a</li></ol>"_s)[0].start, 1);
  // A list placed directly inside a list, without an li around it, belongs to the item before it
  // and becomes that item's second block.
  const Blocks nestedDirect = import(u"<ul><li>a</li><ul><li>b</li></ul></ul>"_s);
  EXPECT_EQ(nestedDirect[0].items.size(), 1);
  EXPECT_EQ(nestedDirect[0].items[0].blocks[1].kind, Block::Kind::list);
  // The markup is flat and the depth is given by aria-level alone. Items b and c go into a list
  // under a, and d returns to the top, which leaves two top items.
  const Blocks aria = import(u"<ul><li aria-level=\"1\">a</li><li aria-level=\"2\">b</li><li aria-level=\"2\">c</li>"
                             u"<li aria-level=\"1\">d</li></ul>"_s);
  ASSERT_EQ(aria[0].items.size(), 2);
  EXPECT_EQ(aria[0].items[0].blocks[1].items.size(), 2);
  EXPECT_EQ(import(u"<ul><li aria-level=\"1\">a</li><li>b</li></ul>"_s)[0].items.size(), 2);
}

TEST(HtmlReadingRules, Tables) {
  // Covers header bold, both kinds of span, two ways to align and an empty last row. Five rows go
  // in and four come out, because the row with nothing in it is dropped.
  const Blocks t = import(u"<table><tr><th><b>H1</b></th><th style=\"text-align:center\">H2</th><th>H3</th></tr>"
                          u"<tr><td colspan=\"2\"><b>x</b></td><td align=\"end\">y</td></tr>"
                          u"<tr><td rowspan=\"2\">r</td><td>s</td><td>t</td></tr><tr><td>u</td><td>v</td></tr>"
                          u"<tr><td></td><td></td></tr></table>"_s);
  ASSERT_EQ(t.size(), 1);
  const Block &table = t[0];
  ASSERT_EQ(table.rows.size(), 4);
  // Bold is removed in header cells, while the bold x in a body cell below keeps its style.
  EXPECT_EQ(table.rows[0][0], (InlineRuns{text(u"H1"_s)}));
  EXPECT_EQ(table.rows[1][0], (InlineRuns{text(u"x"_s, {PasteStyle::bold})}));
  // A cell covered by a colspan or rowspan is filled with an empty one, so the columns stay lined
  // up: u lands in column 1 because r still covers column 0.
  EXPECT_TRUE(table.rows[1][1].isEmpty());
  EXPECT_TRUE(table.rows[3][0].isEmpty());
  EXPECT_EQ(table.rows[3][1], (InlineRuns{text(u"u"_s)}));
  // The second column takes its alignment from the header cell. The header of the third has none,
  // so the "end" of a body cell decides and counts as right.
  EXPECT_EQ(table.aligns, (QList<PasteAlign>{PasteAlign::none, PasteAlign::center, PasteAlign::right}));

  // A table marked as presentation is layout and gives one paragraph per cell. A table of a single
  // column is read the same way in the next case.
  EXPECT_EQ(import(u"<table role=\"presentation\"><tr><td>a</td><td>b</td></tr></table>"_s).size(), 2);
  EXPECT_EQ(import(u"<table><tr><td>only</td></tr><tr><td>column</td></tr></table>"_s).size(), 2);
  // A colspan counts for at most 64 columns, so with the second cell the row has 64 + 1 = 65. An
  // unreadable colspan counts as 1, as the next case shows.
  EXPECT_EQ(import(u"<table><tr><td colspan=\"100\">a</td><td>b</td></tr></table>"_s)[0].rows[0].size(), 65);
  EXPECT_EQ(import(u"<table><tr><td colspan=\"x\">a</td><td>b</td></tr></table>"_s)[0].rows[0].size(), 2);
  const Blocks caption = import(u"<table><caption>Cap</caption><tr><td>a</td><td>b</td></tr></table>"_s);
  ASSERT_EQ(caption.size(), 2);
  EXPECT_EQ(caption[0].runs, (InlineRuns{text(u"Cap"_s, {PasteStyle::bold})}));
  // A cell holds runs and no blocks, so the list inside it is flattened into marker and text runs
  // with a line break between the items.
  const Blocks cellList =
      import(u"<table><tr><td>h</td><td>i</td></tr><tr><td><ul><li>a</li><li>b</li></ul></td><td>c</td></tr></table>"_s);
  EXPECT_EQ(cellList[0].rows[1][0],
            (InlineRuns{text(u"• "_s), text(u"a"_s), InlineRun::lineBreak(), text(u"• "_s), text(u"b"_s)}));
  EXPECT_TRUE(import(u"<table><tr><td> </td><td></td></tr></table>"_s).isEmpty());
}

TEST(HtmlReadingRules, InlineLinksMathImages) {
  const QUrl base(u"https://site.org/docs/page.html"_s);
  // Gives the link of the first run. A nullopt also comes back when the import yields no blocks,
  // so it does not prove that the text was kept.
  const auto linkOf = [&](const QString &href, std::optional<QUrl> b = {}) {
    const Blocks blocks = import(u"<p><a href=\""_s + href + u"\">t</a></p>"_s, b);
    return blocks.isEmpty() ? std::nullopt : blocks[0].runs[0].link;
  };
  EXPECT_EQ(linkOf(u"javascript:alert(1)"_s), std::nullopt);
  EXPECT_EQ(linkOf(u"#top"_s), std::nullopt);
  EXPECT_EQ(linkOf(u"ftp://f.org/x"_s), std::optional<QString>(u"ftp://f.org/x"_s));
  EXPECT_EQ(linkOf(u"tel:+123"_s), std::optional<QString>(u"tel:+123"_s));
  // Resolved from /docs/page.html, "../other" leaves the docs folder and gives /other. Without a
  // base the same link cannot be resolved and is dropped.
  EXPECT_EQ(linkOf(u"../other"_s, base), std::optional<QString>(u"https://site.org/other"_s));
  EXPECT_EQ(linkOf(u"../other"_s), std::nullopt);
  // The search redirect is replaced by its q parameter. The &amp; has to be decoded first, or the
  // sa parameter could not be told apart from the target.
  EXPECT_EQ(linkOf(u"https://www.google.com/url?q=https://a.org/b&amp;sa=D"_s), std::optional<QString>(u"https://a.org/b"_s));
  // Underline around a link is taken as the look of the link, not as a style of the text.
  EXPECT_EQ(import(u"<p><u><a href=\"https://a.org\">t</a></u></p>"_s)[0].runs[0].styles, PasteStyles());
  EXPECT_EQ(import(u"<p><span style=\"font-weight:700\">b</span></p>"_s)[0].runs[0].styles, PasteStyles{PasteStyle::bold});
  // The style attribute overrules the tag, so a b element with normal weight is not bold.
  EXPECT_EQ(import(u"<b style=\"font-weight:normal\">n</b>"_s)[0].runs[0].styles, PasteStyles());

  EXPECT_EQ(import(u"<p><span class=\"math-inline\" data-latex=\"x^2\"></span></p>"_s)[0].runs,
            (InlineRuns{InlineRun::mathRun(u"x^2"_s)}));
  // The TeX comes from the annotation and not from the mi element, otherwise x would appear twice.
  // The display wrapper makes it a math block, and the leading \displaystyle is stripped.
  const Blocks katex = import(u"<span class=\"katex-display\"><span class=\"katex\"><math><semantics><mi>x</mi>"
                              u"<annotation encoding=\"application/x-tex\">\\displaystyle x</annotation></semantics>"
                              u"</math></span></span>"_s);
  ASSERT_EQ(katex.size(), 1);
  EXPECT_EQ(katex[0], Block::math(u"x"_s));
  // aria-hidden normally hides content, but math inside it is still read, here from alttext.
  EXPECT_EQ(import(u"<span aria-hidden=\"true\"><math alttext=\"{\\displaystyle y}\"><mi>y</mi></math></span>"_s)[0].runs,
            (InlineRuns{InlineRun::mathRun(u"y"_s)}));
  EXPECT_EQ(cleanTex(u"{\\textstyle a+b}"_s), u"a+b"_s);

  // Returns no runs when the image was dropped. The checks below use value(0), which gives a
  // default run for an empty list, so a dropped image fails the check without reading out of
  // range.
  const auto imageRuns = [](const QString &img) {
    const Blocks b = import(u"<p>"_s + img + u"</p>"_s);
    return b.isEmpty() ? InlineRuns() : b[0].runs;
  };
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/i.png\" width=\"16\">"_s).isEmpty());
  // The cut between icon and picture lies above 1.5em and at or below 2em; the next case is the
  // one that is kept.
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/i.png\" style=\"width:1.5em\">"_s).isEmpty());
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/i.png\" style=\"width:2em\">"_s).value(0).isImage());
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/favicon.png\" alt=\"f\">"_s).isEmpty());
  // The word avatar in the alt text drops an image of unknown size, but a stated width of 96 keeps
  // it.
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/u.png\" alt=\"user avatar\">"_s).isEmpty());
  EXPECT_TRUE(imageRuns(u"<img src=\"https://a.org/u.png\" alt=\"user avatar\" width=\"96\">"_s).value(0).isImage());
  EXPECT_EQ(imageRuns(u"<img src=\"https://img.shields.io/build.png\" alt=\"build passing\">"_s),
            (InlineRuns{text(u"build passing"_s)}));
  // The file name 1f600 is the hexadecimal code point of the emoji, and that replaces the
  // shortcode. A name such as smile gives no code point, so the alt text stays as it is.
  EXPECT_EQ(imageRuns(u"<img src=\"https://e.org/1f600.png\" alt=\":grin:\">"_s), (InlineRuns{text(u"😀"_s)}));
  EXPECT_EQ(imageRuns(u"<img src=\"https://e.org/smile.png\" alt=\":smile:\">"_s), (InlineRuns{text(u":smile:"_s)}));
  // Here src is an inline placeholder for lazy loading, and the address in data-src is the real
  // picture.
  EXPECT_EQ(imageRuns(u"<img src=\"data:image/gif;base64,R0lG\" data-src=\"https://a.org/real.png\">"_s).value(0).image.url,
            std::optional<QString>(u"https://a.org/real.png"_s));
  // Without a src, the srcset candidate with the highest density is taken.
  EXPECT_EQ(imageRuns(u"<img srcset=\"https://a.org/1.png 1x, https://a.org/2.png 2x\">"_s).value(0).image.url,
            std::optional<QString>(u"https://a.org/2.png"_s));
  // An image from a data URI carries its type and has no address, so the run must not report a
  // url.
  const InlineRuns data = imageRuns(u"<img src=\"data:image/png;base64,iVBORw0K\" alt=\"d\">"_s);
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(data[0].image.mime, std::optional<QString>(u"image/png"_s));
  EXPECT_FALSE(data[0].image.url);
  // The asterisk is not in the Base64 alphabet, so decoding fails as a whole and yields no empty
  // image.
  EXPECT_EQ(decodeDataUri(u"data:image/png;base64,***"_s).has_value(), false);
}

TEST(HtmlImportFixtures, RealWorldPastesKeepTheirText) {
  const Blocks web = import(fixture("web_page.html"));
  const QString words = wordsOf(web);
  for (const char *w : {"Brewing better coffee", "Start with fresh beans.", "twice as fine", "full guide",
                        "this trick", "Water at 94°C", "Stronger: 1:14", "Bloom", "Coffee is a language",
                        "ratio = 16", "Grind sizes", "Espresso", "Coarse", "Footer with"})
    EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w << "\n" << words.toStdString();
  // Text that is hidden, belongs to navigation or labels a button must be gone, as must the
  // footnote mark.
  for (const char *gone : {"tracking", "secret text", "Ignored title", "[1]", "Home", "Copy code"})
    EXPECT_FALSE(words.contains(QString::fromUtf8(gone))) << gone;
  const auto code = std::find_if(web.begin(), web.end(), [](const Block &b) { return b.kind == Block::Kind::code; });
  ASSERT_NE(code, web.end());
  EXPECT_EQ(code->language, std::optional<QString>(u"python"_s));
  EXPECT_EQ(web.front().kind, Block::Kind::heading);
  EXPECT_EQ(web.back().runs.back().image.alt, u"Beans"_s);

  // Held in a variable because the office flag is read from the importer after the import.
  HtmlImporter office;
  const Blocks word = office.importHtml(fixture("word_export.html"));
  EXPECT_TRUE(office.fromOfficeOrDocs());
  ASSERT_GE(word.size(), 5);
  EXPECT_EQ(word[0], Block::heading(1, {text(u"Quarterly Report"_s)}));
  EXPECT_EQ(word[1].level, 3);
  const auto list = std::find_if(word.begin(), word.end(), [](const Block &b) { return b.kind == Block::Kind::list; });
  ASSERT_NE(list, word.end());
  EXPECT_TRUE(list->ordered);
  ASSERT_EQ(list->items.size(), 2);
  // The nested list is the second block of the first item, after the paragraph with the item's own
  // text.
  EXPECT_EQ(list->items[0].blocks[1].items.size(), 2);
  // Word writes list markers as text; they must be gone once the structure is rebuilt.
  EXPECT_FALSE(wordsOf(word).contains(u"a. "_s));
  const auto codeLine = std::find_if(word.begin(), word.end(), [](const Block &b) { return b.kind == Block::Kind::code; });
  ASSERT_NE(codeLine, word.end());
  EXPECT_EQ(codeLine->code, u"print(\"hello\")"_s);
  EXPECT_TRUE(wordsOf(word).contains(u"Closing words."_s));

  const Blocks chat = import(fixture("chat_message.html"));
  const QString chatWords = wordsOf(chat);
  for (const char *w : {"Ana", "Hey! Did you see", "this story", "😀", "npm install", "Write report", "Call Bob",
                        "E = mc^2"})
    EXPECT_TRUE(chatWords.contains(QString::fromUtf8(w))) << w << "\n" << chatWords.toStdString();
  EXPECT_FALSE(chatWords.contains(u"said:"_s));
  // The formula has to come from its TeX source, "E = mc^2"; the rendered form would show up as
  // "E=mc2".
  EXPECT_FALSE(chatWords.contains(u"E=mc2"_s));
  const auto tasks = std::find_if(chat.begin(), chat.end(), [](const Block &b) { return b.kind == Block::Kind::list; });
  ASSERT_NE(tasks, chat.end());
  EXPECT_EQ(tasks->items[0].checked, std::optional<bool>(true));
  EXPECT_EQ(tasks->items[1].checked, std::optional<bool>(false));
}

TEST(HtmlImportLimits, HostileInputStaysBounded) {
  // A table that would expand to millions of cells is read as paragraphs.
  QString row = u"<tr>"_s;
  // Each row spans 300 * 64 = 19,200 columns, far above kMaxTableColumns of 256.
  for (int c = 0; c < 300; ++c) row += u"<td colspan=\"64\">c</td>"_s;
  row += u"</tr>"_s;
  const Blocks wide = import(u"<table>"_s + row.repeated(40) + u"</table>"_s);
  EXPECT_TRUE(std::none_of(wide.begin(), wide.end(), [](const Block &b) { return b.kind == Block::Kind::table; }));
  // One paragraph comes from each source cell, 300 * 40 = 12,000; the columns a span covers add
  // nothing.
  EXPECT_EQ(wide.size(), 300 * 40);
}

TEST(HtmlImportLimits, DeepNesting) {
  // Deep nesting: the words survive, the walk stays bounded.
  const QString deep = u"<div><span>"_s.repeated(20000) + u"deep words"_s;
  // 40,000 open elements are far beyond kMaxNesting. Tags are dropped at that depth but text is
  // not, so the words at the very bottom must still arrive.
  EXPECT_TRUE(wordsOf(import(deep)).contains(u"deep words"_s));
}

TEST(HtmlImportLimits, DeepLists) {
  // 3,000 lists with an item each make 6,000 levels, so lists meet the same limit as other
  // elements.
  EXPECT_TRUE(wordsOf(import(u"<ul><li>"_s.repeated(3000) + u"item"_s)).contains(u"item"_s));
  // With a depth of 2 the start tag of c goes, while its end tag stays in the text. An end tag
  // with no open element to match is ignored by the parser.
  EXPECT_EQ(boundHtmlNesting(u"<a><b><c>x</c></b></a>"_s, 2), u"<a><b>x</c></b></a>"_s);
}

TEST(HtmlImportLimits, HugeAttributes) {
  // Huge attributes and style sheets.
  const QString hugeStyle = u"<p style=\""_s + u"color:red;"_s.repeated(200000) + u"\">styled</p>"_s;
  // Ten characters 200,000 times make 2,000,000 units, below kMaxHtmlUnits, so the attribute is
  // read in full and not cut off.
  EXPECT_EQ(wordsOf(import(hugeStyle)), u"styled"_s);
  // 50,000 equal rules meet 50,000 equal class names. Comparing them pair by pair would take 2.5
  // billion steps, so duplicates have to be handled without that.
  const QString hugeClass = u"<style>"_s + u".a{color:red}"_s.repeated(50000) + u"</style><p class=\""_s +
                            u"a "_s.repeated(50000) + u"\">x</p>"_s;
  EXPECT_EQ(wordsOf(import(hugeClass)), u"x"_s);
}

TEST(ImportText, PlaceholdersAndLineEnds) {
  // ▣ marks a placeholder in these literals. The body also holds U+E100 as ordinary text, which
  // the replacement characters must not collide with.
  const QString body = u"a▣b\uE100▣"_att;
  const ProtectedPlaceholders p = protectPlaceholders(body);
  EXPECT_EQ(p.positions, (QList<qsizetype>{1, 4}));
  // The base moves past the U+E100 already in the text. The two placeholders then become U+E102
  // and U+E103, one character each, so positions 1 and 4 fit both strings.
  EXPECT_EQ(p.base, 0xE102);
  EXPECT_EQ(p.text, u"a\uE102b\uE100\uE103"_s);
  EXPECT_EQ(protectPlaceholders(u"x"_s).base, 0xE100);
  // A CR LF pair and a lone CR both become one newline, and the placeholder is removed.
  EXPECT_EQ(normaliseLineEnds(u"a\r\nb\rc▣"_att), u"a\nb\nc"_s);
}

}  // namespace
}  // namespace tuvo
