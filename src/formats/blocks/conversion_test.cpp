/*
 * Checks the conversions between rich text, blocks and markdown, both step by step and as round
 * trips. The BodyConversion tests go through convertNoteBody and compare text, spans and
 * placeholder offsets; the others feed one reader or writer with handmade input and compare its
 * exact result. GoogleTest finds the PrintTo overloads by argument-dependent lookup, so they have
 * to stay in the namespace of the types they print.
 */
#include "core/text/attachment_char.h"
#include "formats/blocks/block_builder.h"
#include "formats/blocks/body_conversion.h"
#include "formats/blocks/markdown_reader.h"
#include "formats/blocks/markdown_writer.h"
#include "formats/blocks/plain_text_writer.h"
#include "testing/model/attachment_keys.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {

void PrintTo(const FormatSpan &s, std::ostream *os) {
  *os << noteFormatName(s.format).toStdString() << ' ' << s.start << '-' << s.end;
}

// The kind appears as its number in InlineRun::Kind. Styles are left out, so runs that differ only
// in style look alike in a failure message.
void PrintTo(const InlineRun &r, std::ostream *os) {
  *os << "run" << int(r.kind) << "(" << r.text.toStdString() << (r.link ? " -> " + r.link->toStdString() : "") << ")";
}

namespace {

constexpr auto B = NoteFormat::bold;
constexpr auto I = NoteFormat::italic;

// Marks the first occurrence, so the word must be in the text; a missing one would give a span
// starting at -1.
QList<FormatSpan> spanOf(const QString &text, const QString &word, NoteFormat f) {
  const qsizetype at = text.indexOf(word);
  return {{at, at + word.size(), f}};
}

TEST(BodyConversion, RichBodySurvivesMarkdownRoundTrip) {
  // The text comes back unchanged only because it is already written the way PlainTextWriter
  // writes it: a glyph for each depth, one blank line between blocks and the same table layout.
  // The ordered list starts at 3 to show that its first number survives.
  const QString rich = u"Shopping\n\n• milk\n  ◦ whole\n    ▪ organic\n• bread\n\n3. third\n4. fourth\n\n"
                       u"☐ open task\n☑ done task\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n"
                       u"Some bold and italic words"_s;
  QList<FormatSpan> spans = spanOf(rich, u"bold"_s, B) + spanOf(rich, u"italic"_s, I);
  spans.append({0, 8, NoteFormat::heading});
  // The heading was added last although it starts first, and the comparison at the end depends on
  // order, so the list is normalised before it serves as the expected value.
  spans = normalizeFormatSpans(spans, rich.size());

  const ConvertedNoteBody markdown = convertNoteBody(rich, spans, true);
  EXPECT_TRUE(markdown.formats.isEmpty());
  EXPECT_TRUE(markdown.text.startsWith(u"# Shopping\n\n- milk\n  - whole\n    - organic\n- bread"_s)) << markdown.text.toStdString();
  EXPECT_TRUE(markdown.text.contains(u"3. third\n4. fourth"_s)) << markdown.text.toStdString();
  EXPECT_TRUE(markdown.text.contains(u"- [ ] open task\n- [x] done task"_s)) << markdown.text.toStdString();
  EXPECT_TRUE(markdown.text.contains(u"Some **bold** and *italic* words"_s)) << markdown.text.toStdString();

  // No spans are passed in, so the formats that come back can only stem from the markdown markup.
  const ConvertedNoteBody back = convertNoteBody(markdown.text, {}, false);
  EXPECT_EQ(back.text, rich);
  EXPECT_EQ(back.formats, spans);
}

TEST(BodyConversion, PlaceholdersKeepTheirAttachments) {
  const QString rich = u"Photo "_s + kAttachmentChar + u" here\n\n• item with "_s + kAttachmentChar;
  const ConvertedNoteBody md = convertNoteBody(rich, {}, true);
  ASSERT_EQ(md.offsets.size(), 2);
  for (auto it = md.offsets.begin(); it != md.offsets.end(); ++it) EXPECT_EQ(md.text[it.value()], kAttachmentChar);
  // "Photo " has six characters, so the first placeholder sits at input offset 6 and must map to
  // the first one in the markdown.
  EXPECT_EQ(md.offsets.value(6), md.text.indexOf(kAttachmentChar));
  const ConvertedNoteBody back = convertNoteBody(md.text, {}, false);
  EXPECT_EQ(back.text, rich);
  ASSERT_EQ(back.offsets.size(), 2);
  // Chains the two maps: rich offset 6 to its markdown offset, and from there back to 6.
  EXPECT_EQ(back.offsets.value(md.offsets.value(6)), 6);
}

TEST(BodyConversion, FormsAndConversionImages) {
  EXPECT_EQ(convertNoteBody(u"Title"_s, {{0, 5, NoteFormat::heading}}, true).text, u"# Title"_s);
  const ConvertedNoteBody bold = convertNoteBody(u"**word**"_s, {}, false);
  EXPECT_EQ(bold.text, u"word"_s);
  EXPECT_EQ(bold.formats, (QList<FormatSpan>{{0, 4, B}}));
  // An image written in markdown is not an attachment of the note: no placeholder.
  const ConvertedNoteBody image = convertNoteBody(u"see ![x](https://e.org/a.png) now"_s, {}, false);
  EXPECT_FALSE(image.text.contains(kAttachmentChar));
  // Private-use characters already in the text are left alone.
  const QString mixed = u"\uE100\uE101 "_s + kAttachmentChar;
  const ConvertedNoteBody kept = convertNoteBody(mixed, {}, true);
  EXPECT_TRUE(kept.text.startsWith(u"\uE100\uE101"_s));
  EXPECT_EQ(kept.offsets.value(3), kept.text.indexOf(kAttachmentChar));
}

TEST(BlockBuilder, ReadsTheRichForm) {
  // Takes a new builder for each text, since build() adds to its members and would repeat earlier
  // lines.
  const auto build = [](const QString &t, const QList<FormatSpan> &s = {}) { return BlockBuilder(t, s).build(); };
  EXPECT_TRUE(build(u""_s).isEmpty());
  EXPECT_TRUE(build(u"  \n\n"_s).isEmpty());
  const Blocks two = build(u"a\nb"_s);
  ASSERT_EQ(two.size(), 1);
  EXPECT_EQ(two[0].runs, (InlineRuns{InlineRun::textRun(u"a"_s), InlineRun::lineBreak(), InlineRun::textRun(u"b"_s)}));
  EXPECT_EQ(build(u"a\n\nb"_s).size(), 2);

  const Blocks nested = build(u"• a\n  ◦ b\n• c"_s);
  ASSERT_EQ(nested.size(), 1);
  ASSERT_EQ(nested[0].items.size(), 2);
  // The item "a" holds its own paragraph and then the nested list, which closeList puts there once
  // "c" arrives at level 0.
  ASSERT_EQ(nested[0].items[0].blocks.size(), 2);
  EXPECT_EQ(nested[0].items[0].blocks[1].kind, Block::Kind::list);

  const Blocks numbered = build(u"3. x\n7. y"_s);
  ASSERT_EQ(numbered.size(), 1);
  EXPECT_TRUE(numbered[0].ordered);
  // Only the first number counts: 7 neither starts a new list nor is kept.
  EXPECT_EQ(numbered[0].start, 3);
  EXPECT_EQ(numbered[0].items.size(), 2);

  EXPECT_EQ(build(u"• a\n1. b"_s).size(), 2);
  // A blank line closes the open lists, so even items of the same kind end up in two.
  EXPECT_EQ(build(u"• a\n\n• b"_s).size(), 2);
  EXPECT_EQ(build(u"☑ done"_s)[0].items[0].checked, std::optional<bool>(true));
  // A glyph without its space and a number with a parenthesis are not markers, so both lines are
  // paragraph text.
  EXPECT_EQ(build(u"•x\n1) y"_s)[0].kind, Block::Kind::paragraph);
  // A bare marker gives an item with no blocks rather than one with an empty paragraph.
  EXPECT_TRUE(build(u"• "_s)[0].items[0].blocks.isEmpty());
  // List items are recognised before paragraph formats are looked up, so the heading span has no
  // effect here.
  EXPECT_EQ(build(u"• a"_s, {{0, 3, NoteFormat::heading}})[0].kind, Block::Kind::list);
  // Heading beats subtitle even though the subtitle span comes first.
  EXPECT_EQ(build(u"t"_s, {{0, 1, NoteFormat::subtitle}, {0, 1, NoteFormat::heading}})[0].level, 1);
  EXPECT_EQ(build(u"| a |"_s)[0].kind, Block::Kind::paragraph);
  // Two pipe lines are not enough: the second has no dash and contains a letter, so it is no
  // delimiter row.
  EXPECT_EQ(build(u"| a |\n| b |"_s)[0].kind, Block::Kind::paragraph);
  EXPECT_EQ(build(u"| a | b |\n|---|---|\n| 1 | 2 |"_s)[0].kind, Block::Kind::table);

  const Blocks crossing = build(u"ab\ncd"_s, {{1, 4, B}});
  EXPECT_EQ(crossing[0].runs, (InlineRuns{InlineRun::textRun(u"a"_s), InlineRun::textRun(u"b"_s, {PasteStyle::bold}),
                                          InlineRun::lineBreak(), InlineRun::textRun(u"c"_s, {PasteStyle::bold}),
                                          InlineRun::textRun(u"d"_s)}));
  // An end beyond the text adds no cut but still covers the last piece, so "b" is italic.
  EXPECT_EQ(build(u"ab"_s, {{1, 40, I}})[0].runs.back(), InlineRun::textRun(u"b"_s, {PasteStyle::italic}));
}

TEST(PlainTextWriter, WritesTheRichForm) {
  const auto p = [](const QString &t, PasteStyles s = {}, std::optional<QString> link = {}) {
    return InlineRun::textRun(t, s, std::move(link));
  };
  PlainTextWriter w;
  const ConvertedBody body = w.write({
      Block::heading(3, {p(u"Head"_s)}),
      Block::paragraph({p(u"see "_s), p(u"docs"_s, {}, u"https://x.org"_s), p(u" and "_s),
                        p(u"https://y.org"_s, {}, u"https://y.org"_s), p(u" x"_s), p(u"2"_s, {PasteStyle::superscript}),
                        p(u" m"_s), p(u"q2"_s, {PasteStyle::subscript})}),
      Block::rule(),
      Block::list(true, 5, {{{Block::paragraph({p(u"five"_s)})}, {}}, {{Block::paragraph({p(u"six"_s)})}, true}}),
      Block::list(false, 1,
                  {{{Block::paragraph({p(u"l0"_s)}),
                     Block::list(false, 1,
                                 {{{Block::paragraph({p(u"l1"_s)}),
                                    Block::list(false, 1,
                                                {{{Block::paragraph({p(u"l2"_s)}),
                                                   Block::list(false, 1, {{{Block::paragraph({p(u"l3"_s)})}, {}}})},
                                                  {}}})},
                                   {}}})},
                    {}}}),
  });
  // A link is followed by its address in parentheses unless its text is already the address.
  // Superscript 2 becomes a character of its own, while the subscript "q2" stays as it is. The
  // rule leaves no text, the checked item shows its box instead of the number 6, and the fourth
  // list level starts over with the first glyph.
  EXPECT_EQ(body.text, u"Head\n\nsee docs (https://x.org) and https://y.org x² mq2\n\n5. five\n☑ six\n\n"
                       u"• l0\n  ◦ l1\n    ▪ l2\n      • l3"_s);
  // A level 3 heading comes back as a subtitle, as the rich form has just two heading formats
  // here.
  EXPECT_EQ(body.formats, (QList<FormatSpan>{{0, 4, NoteFormat::subtitle}}));

  const ImageRef img{u"https://i.org/a.png"_s, {}, {}, {}, {}, {}};
  const ConvertedBody withImage =
      PlainTextWriter().write({Block::paragraph({p(u"before"_s), InlineRun::imageRun(img), p(u"after"_s)})});
  // An image gets a line to itself: "before" and the newline take seven characters, so it lands at
  // offset 7.
  EXPECT_EQ(withImage.text, u"before\n"_s + kAttachmentChar + u"\nafter"_s);
  ASSERT_EQ(withImage.images.size(), 1);
  EXPECT_EQ(withImage.images[0].offset, 7);

  const ConvertedBody table = PlainTextWriter().write(
      {Block::table({{{p(u"a|b"_s)}, {InlineRun::imageRun(img)}}, {{p(u"1"_s)}, {p(u"2"_s)}}},
                    {PasteAlign::none, PasteAlign::right})});
  // A table cell cannot hold the image, so its cell stays empty and the placeholder follows after
  // the table. The pipe inside the text is escaped because it would otherwise split the cell.
  EXPECT_EQ(table.text, u"| a\\|b |  |\n| --- | --: |\n| 1 | 2 |\n\n"_s + kAttachmentChar);

  const ConvertedBody trailing = PlainTextWriter().write({Block::paragraph({p(u"  bold  "_s, {PasteStyle::bold})}),
                                                          Block::paragraph({p(u"next"_s)})});
  // The outer blanks of the bold run are dropped and the span shrinks with them, to 0-4.
  EXPECT_EQ(trailing.text, u"bold\n\nnext"_s);
  EXPECT_EQ(trailing.formats, (QList<FormatSpan>{{0, 4, B}}));
}

TEST(MarkdownWriter, EscapesByNeighbours) {
  const auto md = [](const Blocks &blocks) { return MarkdownWriter().write(blocks).text; };
  const auto para = [&](const QString &t) { return md({Block::paragraph({InlineRun::textRun(t)})}); };
  // A character is escaped only where its neighbours would give it a meaning. The star in "2*3*4"
  // stays, while the one in "a *b" could open emphasis. A lone dollar stays, a pair would make a
  // formula. A backslash is doubled only before a character it would escape, which is why the last
  // case ends in three backslashes and a star.
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {u"2*3*4"_s, u"2*3*4"_s},
      {u"a *b"_s, u"a \\*b"_s},
      {u"snake_case _x"_s, u"snake_case \\_x"_s},
      {u"$x$ and $y$"_s, u"\\$x\\$ and \\$y\\$"_s},
      {u"costs $5"_s, u"costs $5"_s},
      {u"# not a heading"_s, u"\\# not a heading"_s},
      {u"> no quote"_s, u"\\> no quote"_s},
      {u"- no item"_s, u"\\- no item"_s},
      {u"1. no item"_s, u"1\\. no item"_s},
      {u"[x] box and [a](b)"_s, u"\\[x] box and \\[a](b)"_s},
      {u"a <b> &amp;"_s, u"a \\<b> \\&amp;"_s},
      {u"back\\slash \\*"_s, u"back\\slash \\\\\\*"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(para(c.in), c.out) << c.in.toStdString();

  // The code contains three backticks, so the fence needs four. Only the first word of the
  // language is written.
  EXPECT_EQ(md({Block::codeBlock(u"a ``` b"_s, u"js extra"_s)}), u"````js\na ``` b\n````"_s);
  // A closing run of # after a space belongs to the heading markup, so an unescaped one would
  // vanish on reading.
  EXPECT_EQ(md({Block::heading(2, {InlineRun::textRun(u"Issue #"_s)})}), u"## Issue \\#"_s);
  // The empty second item is not written but still uses up its number, so the third stays 3.
  EXPECT_EQ(md({Block::list(true, 1,
                            {{{Block::paragraph({InlineRun::textRun(u"a"_s)})}, {}},
                             {{}, {}},
                             {{Block::paragraph({InlineRun::textRun(u"c"_s)})}, {}}})}),
            u"1. a\n3. c"_s);
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"bold"_s, {PasteStyle::bold}), InlineRun::textRun(u" plain"_s)})}),
            u"**bold** plain"_s);
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"x"_s, {PasteStyle::bold, PasteStyle::italic})})}), u"***x***"_s);
  // The nesting order is the writer's own: PasteStyles is a bit set and does not remember the
  // order in which styles were given.
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"x"_s, {PasteStyle::strike, PasteStyle::underline})})}),
            u"~~<u>x</u>~~"_s);
  // Neighbouring runs with the same link share one pair of brackets. The space is percent-encoded
  // because a bare link target ends at a space.
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"b"_s, {PasteStyle::bold}, u"https://a.org/x y"_s),
                                  InlineRun::textRun(u" p"_s, {}, u"https://a.org/x y"_s)})}),
            u"[**b** p](https://a.org/x%20y)"_s);
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"https://a.org"_s, {}, u"https://a.org"_s)})}),
            u"<https://a.org>"_s);
  EXPECT_EQ(markdownLinkTarget(u"https://w.org/A_(b)"_s), u"<https://w.org/A_(b)>"_s);
  EXPECT_EQ(md({Block::paragraph({InlineRun::codeRun(u"a`b"_s)})}), u"``a`b``"_s);
  // A delimiter of two backticks would merge with the leading one in the code, so a space is added
  // on both sides; markdown strips that pair again.
  EXPECT_EQ(md({Block::paragraph({InlineRun::codeRun(u"`x"_s)})}), u"`` `x ``"_s);
  EXPECT_EQ(md({Block::math(u"a\nb"_s)}), u"$$\na\nb\n$$"_s);
  EXPECT_EQ(md({Block::math(u"x"_s)}), u"$$x$$"_s);
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"  "_s)})}), u""_s);
  // Right below a line of text, an unescaped "===" would turn that line into a heading.
  EXPECT_EQ(md({Block::paragraph({InlineRun::textRun(u"a"_s), InlineRun::lineBreak(), InlineRun::textRun(u"==="_s)})}),
            u"a\n\\==="_s);
  // Lists: two in a row stay together unless the second is separate.
  const Block l1 = Block::list(false, 1, {{{Block::paragraph({InlineRun::textRun(u"a"_s)})}, {}}});
  const Block l2 = Block::list(true, 1, {{{Block::paragraph({InlineRun::textRun(u"b"_s)})}, {}}});
  // The copy differs in this flag alone, so the blank line expected below can only come from it.
  Block l2separate = l2;
  l2separate.separate = true;
  EXPECT_EQ(md({l1, l2}), u"- a\n1. b"_s);
  EXPECT_EQ(md({l1, l2separate}), u"- a\n\n1. b"_s);
}

TEST(MarkdownReader, MathListsAndFallback) {
  // Dollar signs inside a code span or a fence are code; only the pair outside becomes a formula.
  const Blocks inCode = markdownToBlocks(u"`$x$` and $y$\n\n```\n$z$\n```"_s);
  ASSERT_EQ(inCode.size(), 2);
  ASSERT_GE(inCode[0].runs.size(), 3);
  EXPECT_EQ(inCode[0].runs[0], InlineRun::codeRun(u"$x$"_s));
  EXPECT_EQ(inCode[0].runs.back(), InlineRun::mathRun(u"y"_s));
  EXPECT_EQ(inCode[1].code, u"$z$"_s);
  EXPECT_EQ(markdownToBlocks(u"$$\n\\int x\n$$"_s)[0].kind, Block::Kind::math);
  // With 4001 characters between the dollar signs the text is not taken as a formula and stays a
  // paragraph.
  EXPECT_EQ(markdownToBlocks(u"$$"_s + QString(4001, u'x') + u"$$"_s)[0].kind, Block::Kind::paragraph);

  const Blocks lists = markdownToBlocks(u"- a\n- b\n\n1. one\n2. two"_s);
  ASSERT_EQ(lists.size(), 2);
  EXPECT_FALSE(lists[0].ordered);
  EXPECT_TRUE(lists[1].ordered);
  EXPECT_TRUE(lists[1].separate);  // the blank line between them is kept
  EXPECT_FALSE(markdownToBlocks(u"- a\n1. b"_s).value(1).separate);
  // Lines that look like lists inside a fence are code, so no separation may be worked into them.
  EXPECT_EQ(separateListKinds(u"```\n- a\n\n1. b\n```"_s), u"```\n- a\n\n1. b\n```"_s);

  // CommonMark would read both as emphasis; here stars between word characters stay text.
  EXPECT_EQ(markdownToBlocks(u"2*3*4 and a**b**c"_s)[0].runs, (InlineRuns{InlineRun::textRun(u"2*3*4 and a**b**c"_s)}));
  EXPECT_EQ(markdownToBlocks(u"one\ntwo"_s)[0].runs,
            (InlineRuns{InlineRun::textRun(u"one"_s), InlineRun::lineBreak(), InlineRun::textRun(u"two"_s)}));
  // U+E001 ends the reader's own formula placeholders, so such characters are removed from the
  // input before they can be mistaken for one.
  EXPECT_EQ(markdownToBlocks(u"a\uE001b\uE003"_s)[0].runs, (InlineRuns{InlineRun::textRun(u"ab"_s)}));

  // The parser never fails; this is what a failure falls back to.
  const Blocks plain = plainParagraphBlocks(u"# one\n\n\n**two**"_s);
  // Several blank lines count as one gap, and the markup characters stay as plain text.
  ASSERT_EQ(plain.size(), 2);
  EXPECT_EQ(plain[1].runs, (InlineRuns{InlineRun::textRun(u"**two**"_s)}));
}

// The rendered HTML is finished in one pass over it: formulas by index, star marks, also
// percent-encoded in a link, and the renderer's line breaks only before block tags.
TEST(MarkdownReader, FinishingTheRenderedHtml) {
  QString many;
  // Twelve formulas bring in the two-digit indexes 10 and 11, which would show up wrong if only
  // the first digit were read.
  for (int i = 0; i < 12; ++i) many += QStringLiteral("$x_%1$ ").arg(i);
  const Blocks formulas = markdownToBlocks(many);
  ASSERT_EQ(formulas.size(), 1);
  QStringList tex;
  for (const InlineRun &run : formulas[0].runs)
    if (run.isMath()) tex << run.text;
  ASSERT_EQ(tex.size(), 12);
  EXPECT_EQ(tex[0], u"x_0"_s);
  EXPECT_EQ(tex[11], u"x_11"_s);

  const Blocks link = markdownToBlocks(u"[l](https://a.org/x*y) 2*3"_s);
  ASSERT_EQ(link.size(), 1);
  ASSERT_EQ(link[0].runs.size(), 2);
  // The star in the address has to come back as a star, just like the one in the text after the
  // link.
  EXPECT_EQ(link[0].runs[0].link, std::optional<QString>(u"https://a.org/x*y"_s));
  EXPECT_EQ(link[0].runs[1].text, u" 2*3"_s);

  // The newline stands before an inline tag, so it is a line break of the text and must be kept.
  EXPECT_EQ(markdownToBlocks(u"one\n<span>two</span>"_s)[0].runs,
            (InlineRuns{InlineRun::textRun(u"one"_s), InlineRun::lineBreak(), InlineRun::textRun(u"two"_s)}));
  const Blocks blocks = markdownToBlocks(u"# h\n\n- a\n\n> q\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n```\nc\n```\n\n---\np"_s);
  QList<Block::Kind> kinds;
  for (const Block &b : blocks) kinds << b.kind;
  // One block of each of these kinds in a row: a renderer newline kept by mistake would show as an
  // extra paragraph in the list.
  EXPECT_EQ(kinds, (QList<Block::Kind>{Block::Kind::heading, Block::Kind::list, Block::Kind::quote, Block::Kind::table,
                                       Block::Kind::code, Block::Kind::rule, Block::Kind::paragraph}));
}

TEST(MarkdownReader, HelpersOfThePreparation) {
  QList<MathEntry> entries;
  EXPECT_EQ(insertMathPlaceholders(u"$5 and $6"_s, entries), u"$5 and $6"_s);
  EXPECT_TRUE(entries.isEmpty());
  EXPECT_EQ(insertMathPlaceholders(u"a $x^2$ b $$y$$"_s, entries), u"a \uE0001\uE001 b \uE0000\uE001"_s);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_TRUE(entries[0].display);
  EXPECT_EQ(entries[1].latex, u"x^2"_s);
  // Only markers with word characters on both sides are replaced by the given mark; those at the
  // edge of a word can still form emphasis.
  EXPECT_EQ(scanInlineMarkers(u"*a* 2*3 x**y**z*"_s, u'#'), u"*a* 2#3 x##y##z*"_s);
  const MarkdownScan scan = scanMarkdownNodes(u"x `c` ![i](https://a.org/i.png) ![r](rel.png)"_s);
  ASSERT_EQ(scan.ranges.size(), 3);
  EXPECT_EQ(scan.images.size(), 1);
  // All three nodes get a range, so ranges[0] is the code span and ranges[1] the first image. The
  // image with a relative address has a range but no entry in the map, which is keyed by start
  // offset.
  EXPECT_EQ(scan.images.value(scan.ranges[1].start).url, std::optional<QString>(u"https://a.org/i.png"_s));
}

}  // namespace
}  // namespace tuvo
