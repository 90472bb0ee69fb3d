/*
 * Checks the HTML written for a copied note, both as exact strings and by reading it back. The
 * golden cases fix the markup of single blocks, and the placeholder test covers how attachments
 * are put in by position. The two round-trip tests send the writer's output through the importer,
 * one from hand-built blocks and one from note text. A change of markup therefore has to suit the
 * golden strings and the importer together.
 */
#include "formats/blocks/block_builder.h"
#include "formats/blocks/html_writer.h"
#include "formats/html_import/html_importer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

InlineRuns textRuns(const QString &t) { return {InlineRun::textRun(t)}; }
// Without a value the item is a plain bullet or number; true and false make it a ticked or an open
// task, so "no value" and false are different.
ListItem item(const QString &t, std::optional<bool> checked = {}) {
  return {{Block::paragraph(textRuns(t))}, checked};
}

// The opening tag shared by the expected tables, down to the one with no rows.
const QString kTable = u"<table border=\"1\" cellpadding=\"4\" style=\"border-collapse:collapse\">"_s;

TEST(HtmlCopyWriterTest, GoldenStrings) {
  ImageRef png;
  // The four bytes 89 50 4E 47 encode to "iVBORw==". No type is set on the reference, yet the
  // expected address says image/png.
  png.bytes = QByteArray("\x89PNG");
  png.alt = u"a \"pic\""_s;
  // The width is rounded to a whole number, 120.5 to 121, and the height of 0 is left out instead
  // of being written.
  png.width = 120.5;
  png.height = 0;
  const PasteStyles boldItalic{PasteStyle::bold, PasteStyle::italic};
  struct Case {
    const char *name;
    Blocks blocks;
    QString html;
  };
  // Some rules the rows fix: adjacent runs with the same address share one link, which inline math
  // does not close but a line break does. In a run of three spaces the first stays plain and the
  // other two become &nbsp;. A heading level of 8 is held to h6. A row may have more cells than
  // there are alignments, and the extra cells get no style.
  const QList<Case> cases{
      {"separated lists",
       {Block::list(false, 1, {item(u"a"_s)}), Block::list(false, 1, {item(u"b"_s)}, true)},
       u"<ul><li>a</li></ul><p><br></p><ul><li>b</li></ul>"_s},
      {"lists without the flag",
       {Block::list(false, 1, {item(u"a"_s)}), Block::list(true, 1, {item(u"b"_s)})},
       u"<ul><li>a</li></ul><ol><li>b</li></ol>"_s},
      {"ordered from 3", {Block::list(true, 3, {item(u"c"_s)})}, u"<ol start=\"3\"><li>c</li></ol>"_s},
      {"checklist",
       {Block::list(false, 1, {item(u"done"_s, true), item(u"open"_s, false)})},
       u"<ul><li style=\"list-style-type:none\">☑ done</li><li style=\"list-style-type:none\">☐ open</li></ul>"_s},
      {"code language", {Block::codeBlock(u"a  <b>"_s, u"c++"_s)},
       u"<pre><code class=\"language-c++\">a  &lt;b&gt;</code></pre>"_s},
      {"code cpp", {Block::codeBlock(u"x"_s, u"cpp"_s)}, u"<pre><code class=\"language-cpp\">x</code></pre>"_s},
      {"spaces", {Block::paragraph(textRuns(u" a   b"_s))}, u"<p> a &nbsp;&nbsp;b</p>"_s},
      {"styled link",
       {Block::paragraph({InlineRun::textRun(u"x"_s, boldItalic, u"https://a.b/"_s),
                          InlineRun::textRun(u"y"_s, {}, u"https://a.b/"_s), InlineRun::lineBreak(),
                          InlineRun::textRun(u"z"_s, {}, u"https://a.b/"_s)})},
       u"<p><a href=\"https://a.b/\"><b><i>x</i></b>y</a><br><a href=\"https://a.b/\">z</a></p>"_s},
      {"unsafe link as text",
       {Block::paragraph({InlineRun::textRun(u"run"_s, {}, u"javascript:alert(1)"_s)})}, u"<p>run</p>"_s},
      {"math keeps the open link",
       {Block::paragraph({InlineRun::textRun(u"e"_s, {}, u"mailto:a@b.c"_s), InlineRun::mathRun(u" x<1 "_s),
                          InlineRun::textRun(u"f"_s, {}, u"mailto:a@b.c"_s)})},
       u"<p><a href=\"mailto:a@b.c\">e<span class=\"math math-inline\" data-latex=\"x&lt;1\">$x&lt;1$</span>f</a></p>"_s},
      {"image", {Block::paragraph({InlineRun::imageRun(png)})},
       u"<p><img src=\"data:image/png;base64,iVBORw==\" alt=\"a &quot;pic&quot;\" width=\"121\"></p>"_s},
      {"image without source", {Block::paragraph({InlineRun::imageRun(ImageRef{{}, {}, {}, u"<alt>"_s, {}, {}})})},
       u"<p>&lt;alt&gt;</p>"_s},
      {"heading 8", {Block::heading(8, textRuns(u"h"_s))}, u"<h6>h</h6>"_s},
      {"one-row table", {Block::table({{textRuns(u"a"_s), textRuns(u"b"_s)}}, {PasteAlign::right})},
       kTable + u"<thead><tr><th style=\"text-align:right\">a</th><th>b</th></tr></thead></table>"_s},
      {"two-row table", {Block::table({{textRuns(u"a"_s)}, {textRuns(u"1"_s)}}, {PasteAlign::center})},
       kTable + u"<thead><tr><th style=\"text-align:center\">a</th></tr></thead><tbody><tr>"
                u"<td style=\"text-align:center\">1</td></tr></tbody></table>"_s},
      {"empty table", {Block::table({}, {})}, kTable + u"</table>"_s},
      {"quote rule math",
       {Block::quote({Block::paragraph({})}), Block::rule(), Block::math(u" \\frac{a}{b} "_s)},
       u"<blockquote><p></p></blockquote><hr><div class=\"math math-display\" data-latex=\"\\frac{a}{b}\">$$\\frac{a}{b}$$</div>"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison is exact, so attribute order and spacing count as well. A new writer is used
    // for each row.
    EXPECT_EQ(HtmlWriter().write(c.blocks), c.html);
  }
}

TEST(HtmlCopyWriterTest, Placeholders) {
  const QChar obj(0xFFFC);
  const QString text = u"a"_s + obj + u"b"_s + obj + u"c"_s;
  // Keys are positions in the text. The placeholders stand at 1 and 3, and only 1 has a
  // replacement, so the one at 3 disappears without a trace.
  const QMap<qsizetype, QString> replacements{{1, u"<img src=\"data:x\">"_s}};
  EXPECT_EQ(writeNoteHtml(text, replacements, {}, false), u"<p>a<img src=\"data:x\">bc</p>"_s);

  // Inside math and inside an attribute a placeholder vanishes even with a replacement.
  const QString md = u"$x"_s + obj + u"$ [l](https://a.b/"_s + obj + u")"_s;
  // Position 2 is inside the formula and 21 is just before the closing bracket of the address.
  // Markup put in at either place would end up inside an attribute value.
  const QString html = writeNoteHtml(md, {{2, u"R1"_s}, {21, u"R2"_s}}, {}, true);
  EXPECT_FALSE(html.contains(u"R1"_s)) << html.toStdString();
  EXPECT_FALSE(html.contains(u"R2"_s)) << html.toStdString();
  EXPECT_TRUE(html.contains(u"href=\"https://a.b/\""_s)) << html.toStdString();

  // A note already using U+E100 gets its placeholders in the next free block.
  const QString used = QString(QChar(0xE100)) + obj;
  const ProtectedPlaceholders p = protectPlaceholders(used);
  EXPECT_EQ(p.base, 0xE101);
  // The note's own U+E100 comes out unchanged while the attachment beside it is replaced, which
  // shows that the two are not confused.
  EXPECT_EQ(writeNoteHtml(used, {{1, u"IMG"_s}}, {}, false), QString(QChar(0xE100)).prepend(u"<p>"_s) + u"IMG</p>"_s);
}

TEST(HtmlCopyWriterTest, RoundTripThroughTheImporter) {
  // Each sample carries something that is easily lost on the way: a list starting at 4, ticked and
  // open tasks, two lists kept apart by the flag, a code language and its indent, and one
  // alignment per column.
  const QList<Blocks> corpus{
      {Block::heading(1, textRuns(u"Title"_s)), Block::heading(3, textRuns(u"Sub"_s))},
      {Block::list(true, 4, {item(u"four"_s), item(u"five"_s)})},
      {Block::list(false, 1, {item(u"done"_s, true), item(u"open"_s, false)})},
      {Block::list(false, 1, {item(u"a"_s)}), Block::list(false, 1, {item(u"b"_s)}, true)},
      {Block::codeBlock(u"int main() {\n  return 0;\n}"_s, u"cpp"_s)},
      {Block::table({{textRuns(u"a"_s), textRuns(u"b"_s), textRuns(u"c"_s)},
                     {textRuns(u"1"_s), textRuns(u"2"_s), textRuns(u"3"_s)}},
                    {PasteAlign::none, PasteAlign::center, PasteAlign::right})},
      {Block::math(u"\\sum_{i=1}^{n} i"_s), Block::paragraph({InlineRun::textRun(u"so "_s), InlineRun::mathRun(u"x^2"_s)})},
  };
  for (const Blocks &blocks : corpus) {
    const QString html = HtmlWriter().write(blocks);
    SCOPED_TRACE(html.toStdString());
    HtmlImporter importer;
    // Whole block trees are compared, so a lost start number or alignment fails even where the
    // text is the same.
    EXPECT_EQ(importer.importHtml(html), blocks);
  }
}

// Starts from note text, so the Markdown reader, the writer and the importer are tested as one
// chain.
TEST(HtmlCopyWriterTest, NoteCopiesComeBackThroughTheImporter) {
  // What another program sees of a copied note, read back the way a paste reads it.
  const QList<QString> notes{
      u"# Plan\n\n## Week *one*\n\nText with **bold**, `code` and [a link](https://a.b/c)."_s,
      u"3. three\n4. four\n   - nested\n   - more\n5. five"_s,
      u"- [x] done\n- [ ] open"_s,
      u"- a\n- b\n\n\n- c\n- d"_s,
      u"- a\n1. one\n- [ ] task"_s,
      u"```python\nprint(1 < 2)\n    indented\n```"_s,
      u"| left | centre | right |\n|:-----|:------:|------:|\n| 1 | 2 | 3 |"_s,
      u"$$\n\\int_0^1 x\\,dx\n$$\n\nInline $a^2+b^2$ too."_s,
      u"> quoted **words**\n\n---\n\nafter"_s,
  };
  for (const QString &note : notes) {
    SCOPED_TRACE(note.toStdString());
    const QString html = writeNoteHtml(note, {}, {}, true);
    SCOPED_TRACE(html.toStdString());
    HtmlImporter importer;
    // The expected blocks come from reading the same note directly, so the trip through HTML may
    // neither add nor lose anything compared with that reading.
    EXPECT_EQ(importer.importHtml(html), blocksFromNote(note, {}, true));
  }
}

}  // namespace
}  // namespace tuvo
