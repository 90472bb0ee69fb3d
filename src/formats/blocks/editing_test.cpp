/*
 * Checks the editing rules for note text with literal inputs and exact results: pasting,
 * keystrokes around hidden prefixes and checklist items, Markdown in both directions, and format
 * spans. The keystroke tests share one pattern: a value before the key and a value after the plain
 * edit go in, and the rule returns a corrected value or nothing. Offsets count UTF-16 units and
 * ranges exclude their end, so inserting or removing a marker in an input moves the numbers
 * expected after it. The tests share no state beyond small builders.
 */
#include "editor/markdown/markdown_span_parse.h"
#include "formats/blocks/format_span_edits.h"
#include "formats/blocks/line_editing_rules.h"
#include "formats/blocks/markdown_note_text.h"
#include "formats/blocks/markdown_patterns.h"
#include "formats/blocks/paste_planner.h"
#include "formats/blocks/span_line_markdown.h"
#include "model/text_replacements.h"
#include "testing/attachment_text.h"
#include "testing/model/attachment_keys.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

ConvertedBody body(const QString &t, QList<PlacedImage> images = {}) { return {t, {}, std::move(images)}; }

// Each row gives the note, the selected range, the pasted text and the edit expected back. In the
// first row the caret stands at 8, the end of "1. first", so the first pasted line joins that item
// and the next two get "2. " and "3. ". The edit may differ from the selection: a caret at 0
// before "- " is moved to 2, so the text lands behind the marker.
TEST(PastePlanner, FitsPastedLinesToTheirLine) {
  const struct {
    const char *what;
    QString note;
    qsizetype start, end;
    QString pasted;
    PasteTarget target;
    PasteEdit expected;
  } cases[] = {
      {"numbered continuation", u"1. first"_s, 8, 8, u"a\nb\nc"_s, PasteTarget::text, {8, 8, u"a\n2. b\n3. c"_s, {}}},
      {"done markdown task continues open", u"- [x] done"_s, 10, 10, u"a\nb"_s, PasteTarget::text,
       {10, 10, u"a\n- [ ] b"_s, {}}},
      {"done glyph task continues open", u"☑ done"_s, 6, 6, u"a\nb"_s, PasteTarget::text, {6, 6, u"a\n☐ b"_s, {}}},
      {"quote markers", u"> > q"_s, 5, 5, u"a\n\nb"_s, PasteTarget::text, {5, 5, u"a\n> >\n> > b"_s, {}}},
      {"blank lines dropped in a list", u"• x"_s, 3, 3, u"a\n\nb"_s, PasteTarget::text, {3, 3, u"a\n• b"_s, {}}},
      {"pasted marker fills an empty item", u"- "_s, 2, 2, u"- item"_s, PasteTarget::text, {2, 2, u"item"_s, {}}},
      {"fence in an item", u"  - x"_s, 5, 5, u"a\n```\ncode\n```"_s, PasteTarget::text,
       {5, 5, u"a\n  ```\n  code\n  ```"_s, {}}},
      {"table row after text", u"text"_s, 2, 2, u"| a |"_s, PasteTarget::text, {2, 2, u"\n| a |\n"_s, {}}},
      {"link over a word", u"see docs"_s, 4, 8, u"https://a.org/x(1)"_s, PasteTarget::text,
       {4, 8, u"[docs](<https://a.org/x(1)>)"_s, {}}},
      {"address over lines stays text", u"a\nb"_s, 0, 3, u"https://a.org"_s, PasteTarget::text,
       {0, 3, u"https://a.org"_s, {}}},
      {"caret before the marker", u"- item"_s, 0, 0, u"x"_s, PasteTarget::text, {2, 2, u"x"_s, {}}},
      {"table cell", u"| a |"_s, 3, 3, u"one|two\\|\n\n three "_s, PasteTarget::table,
       {3, 3, u"one\\|two\\|<br>three"_s, {}}},
      {"code block", u"```\n\n```"_s, 4, 4, u"a\r\nb"_s, PasteTarget::code, {4, 4, u"a\nb"_s, {}}},
  };
  for (const auto &c : cases) {
    // The label is streamed into each check because all rows share these lines, and a failure
    // would otherwise not tell which row broke.
    const PasteEdit edit = planPaste(std::nullopt, c.note, body(c.pasted), c.start, c.end, c.target);
    EXPECT_EQ(edit.start, c.expected.start) << c.what;
    EXPECT_EQ(edit.end, c.expected.end) << c.what;
    EXPECT_EQ(edit.text, c.expected.text) << c.what << ": " << edit.text.toStdString();
  }

  // An image pasted into an empty list item replaces the item's marker and lands on its placeholder.
  const ImageRef img{u"https://a.org/i.png"_s, {}, {}, {}, {}, {}};
  // The placeholder at offset 0 of the pasted body is tied to the image entry with the same
  // offset. The edit starts at 0, not at the caret 2, because the marker is replaced too.
  const PasteEdit image = planPaste(std::nullopt, u"- "_s, body(QString(kAttachmentChar), {{0, img}}), 2, 2);
  EXPECT_EQ(image.start, 0);
  EXPECT_EQ(image.text, QString(kAttachmentChar));
  // This has to be an ASSERT: the next line indexes the list, which must not happen when it is
  // empty.
  ASSERT_EQ(image.images.size(), 1);
  EXPECT_EQ(image.images[0].offset, 0);
  // The second pasted line gains a list marker, so the image offset 3 from the body no longer
  // fits. The check looks up the character at the returned offset, which ties text and offset
  // together without fixing a number.
  const PasteEdit later = planPaste(std::nullopt, u"1. x"_s, body(u"a\nb"_s + kAttachmentChar, {{3, img}}), 4, 4);
  ASSERT_EQ(later.images.size(), 1);
  EXPECT_EQ(later.text[later.images[0].offset], kAttachmentChar);
  EXPECT_TRUE(isBlockLine(u"---"_s));
  EXPECT_TRUE(isBlockLine(u"$$x"_s));
  EXPECT_FALSE(isBlockLine(u"- a"_s));
}

EditorTextValue caretValue(const QString &text, qsizetype caret) { return EditorTextValue::withCaret(text, caret); }
EditorTextValue typed(const QString &text, qsizetype at, const QString &insert) {
  QString t = text;
  t.insert(at, insert);
  return caretValue(t, at + insert.size());
}
// Needs a caret of at least 1, since the character before it is the one removed.
EditorTextValue backspaced(const QString &text, qsizetype at) {
  QString t = text;
  t.remove(at - 1, 1);
  return caretValue(t, at - 1);
}

TEST(LineEditingRules, ConcealedPrefixes) {
  // Parses the text as it was before the key; the rules get this parse beside both values.
  const auto parse = [](const QString &t) {
    return std::make_shared<markdown::ParsedNote>(t, markdown::parseMarkdownSpans(t));
  };
  const QString heading = u"# Title"_s;
  // Plain backspace at 2 would leave "#Title". The rule takes away the whole "# " instead, so the
  // caret ends at 0.
  const auto h = editAroundConcealedPrefix(caretValue(heading, 2), backspaced(heading, 2), *parse(heading));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->text, u"Title"_s);
  EXPECT_EQ(h->selection.base, 0);
  const QString task = u"- [ ] todo"_s;
  // The concealed prefix "- [ ] " is six characters long, and one backspace behind it removes all
  // of them.
  const auto t = editAroundConcealedPrefix(caretValue(task, 6), backspaced(task, 6), *parse(task));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->text, u"todo"_s);
  const QString joined = u"a\n- b"_s;
  QString afterDelete = joined;
  // Forward delete at the line end removes only the newline and gives "a- b". The rule also drops
  // the marker of the joined line, which leaves "ab".
  afterDelete.remove(1, 1);
  const auto j = editAroundConcealedPrefix(caretValue(joined, 1), caretValue(afterDelete, 1), *parse(joined));
  ASSERT_TRUE(j);
  EXPECT_EQ(j->text, u"ab"_s);
  // Enter at the start of the content moves the heading down together with its prefix. The caret
  // becomes 3: one for the newline and two for "# ".
  const auto enter = editAroundConcealedPrefix(caretValue(heading, 2), typed(heading, 2, u"\n"_s), *parse(heading));
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->text, u"\n# Title"_s);
  EXPECT_EQ(enter->selection.base, 3);
  const QString emptyHeading = u"# "_s;
  // No result means the rule does not step in. That holds for Enter in a heading without content,
  // and below for an insertion of two ordinary characters.
  EXPECT_FALSE(editAroundConcealedPrefix(caretValue(emptyHeading, 2), typed(emptyHeading, 2, u"\n"_s),
                                         *parse(emptyHeading)));
  EXPECT_FALSE(editAroundConcealedPrefix(caretValue(heading, 2), typed(heading, 2, u"xy"_s), *parse(heading)));
}

TEST(LineEditingRules, ChecklistItemsWithDetails) {
  const QString text = u"☐ plan\n  one\n  two\nafter"_s;
  // Enter at the end of the first line, offset 6, does not split the item from its details. The
  // new item goes below the last detail, whose newline is at 18, so the box takes 19 and 20 and
  // the caret is 21.
  const auto enter = enterInChecklistItem(caretValue(text, 6), typed(text, 6, u"\n"_s));
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->text, u"☐ plan\n  one\n  two\n☐ \nafter"_s);
  EXPECT_EQ(enter->selection.base, 21);

  const QString emptyDetail = u"☐ plan\n  one\n  \nafter"_s;
  // Enter on a detail line that holds only its indent ends the details: the two spaces are
  // replaced by a new box instead of a further line being added.
  const auto ends = enterInChecklistItem(caretValue(emptyDetail, 15), typed(emptyDetail, 15, u"\n"_s));
  ASSERT_TRUE(ends);
  EXPECT_EQ(ends->text, u"☐ plan\n  one\n☐ \nafter"_s);

  // Takes only the value before the key. The caret is in the middle of the item text, yet the new
  // indented line is added after the last detail.
  const auto shift = shiftEnterInChecklistItem(caretValue(text, 3));
  ASSERT_TRUE(shift);
  EXPECT_EQ(shift->text, u"☐ plan\n  one\n  two\n  \nafter"_s);

  const QString empty = u"☐ task\n☐ "_s;
  // Backspace in an empty item turns it into a detail line of the item above. The single item
  // below has nothing above it, so the rule returns nothing.
  const auto back = backspaceInEmptyChecklistItem(caretValue(empty, 9), backspaced(empty, 9));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, u"☐ task\n  "_s);
  const QString alone = u"☐ "_s;
  EXPECT_FALSE(backspaceInEmptyChecklistItem(caretValue(alone, 2), backspaced(alone, 2)));
  EditorTextValue selected = caretValue(text, 6);
  // Enter over a selected range is not handled by the rule, even though the edited text is the
  // same as in the first case.
  selected.selection = markdown::EditorSelection::range(2, 6);
  EXPECT_FALSE(enterInChecklistItem(selected, typed(text, 6, u"\n"_s)));
}

TEST(SpanLineMarkdown, WritesOneRichLine) {
  const QString line = u"bold  and italic words"_s;
  const auto md = [&](const QList<FormatSpan> &spans) { return formatSpansToMarkdown(line, 0, line.size(), spans); };
  // Paragraph formats apply to the line as a whole: a heading span over 0 to 3 prefixes all of it,
  // heading wins over subtitle, and an empty line gets no prefix.
  EXPECT_EQ(formatSpansToMarkdown(u""_s, 0, 0, {{0, 0, NoteFormat::heading}}), u""_s);
  EXPECT_EQ(md({{0, 3, NoteFormat::heading}}), u"# "_s + line);
  EXPECT_EQ(md({{0, 3, NoteFormat::subtitle}, {0, 3, NoteFormat::heading}}), u"# "_s + line);
  // The span covers "bold" and both spaces after it, but the closing stars stand directly behind
  // the word, because Markdown does not close emphasis after a space.
  EXPECT_EQ(md({{0, 6, NoteFormat::bold}}), u"**bold**  and italic words"_s);
  EXPECT_EQ(md({{0, line.size(), NoteFormat::bold}, {10, 16, NoteFormat::italic}}),
            u"**bold  and *italic* words**"_s);
  // Only characters that could act as markup are escaped. A star between spaces and an underscore
  // inside a word stay, while the star directly before "d" could open emphasis.
  EXPECT_EQ(formatSpansToMarkdown(u"a * b_c *d"_s, 0, 10, {}), u"a * b_c \\*d"_s);
  // The spaced star left bare above is escaped here, where the line also carries a bold span.
  EXPECT_EQ(formatSpansToMarkdown(u"a * b x"_s, 0, 7, {{6, 7, NoteFormat::bold}}), u"a \\* b **x**"_s);
  EXPECT_EQ(formatSpansToMarkdown(u"#tag"_s, 0, 4, {}), u"\\#tag"_s);
  EXPECT_EQ(formatSpansToMarkdown(u"x  "_s, 0, 3, {{0, 3, NoteFormat::italic}}), u"*x*  "_s);
}

TEST(MarkdownPatterns, LooksLikeMarkdown) {
  // One weak sign is not enough: a lone heading or link is rejected, while a heading with two
  // items, or three items, is accepted. An opening fence or an image suffices by itself.
  const struct {
    QString text;
    bool markdown;
  } cases[] = {
      {u"# T\n- a\n- b"_s, true},   {u"a * b"_s, false},          {u"```\ncode"_s, true},
      {u"| a | b |\n|---|---|"_s, true}, {u"|---|"_s, false},     {u"- a\n- b\n- c"_s, true},
      {u"**x** and `y`"_s, true},   {u"[a](https://x.org)"_s, false}, {u"# only"_s, false},
      {u"         - nine"_s, false}, {u"![i](x.png)"_s, true},
  };
  for (const auto &c : cases) EXPECT_EQ(looksLikeMarkdown(c.text), c.markdown) << c.text.toStdString();
}

TEST(MarkdownNoteText, PastedMarkdownAndArchives) {
  // An image inside a line is moved to a line of its own and the spaces around it go. "word" and
  // the newline take 0 to 4, so the placeholder is at 5. The CRLF becomes a single newline.
  const ConvertedBody lifted = markdownToConvertedBody(u"word ![i](https://a.org/i.png) more\r\nend"_s);
  EXPECT_EQ(lifted.text, u"word\n"_s + kAttachmentChar + u"\nmore\nend"_s);
  ASSERT_EQ(lifted.images.size(), 1);
  EXPECT_EQ(lifted.images[0].offset, 5);
  // An image that already has its own line gets no extra breaks.
  EXPECT_EQ(markdownToConvertedBody(u"a\n![i](https://a.org/i.png)\nb"_s).text, u"a\n"_s + kAttachmentChar + u"\nb"_s);
  EXPECT_EQ(markdownToConvertedBody(u"![r](rel.png) x▣"_att).text, u"![r](rel.png) x"_s);
  const ConvertedBody data = markdownToConvertedBody(u"![d](data:image/png;base64,iVBORw0K)"_s);
  ASSERT_EQ(data.images.size(), 1);
  EXPECT_EQ(data.images[0].image.mime, std::optional<QString>(u"image/png"_s));
  // Delimiters inside a code span must stay as typed, so only the first formula is converted.
  EXPECT_EQ(markdownToConvertedBody(u"\\(x^2\\) and `\\(y\\)`"_s).text, u"$x^2$ and `\\(y\\)`"_s);
  EXPECT_EQ(convertMathDelimiters(u"\\[a\nb\\]"_s), u"$$\na\nb\n$$"_s);

  // Two heading levels map to formats; the third stays literal text. The empty heading leaves a
  // blank line without a span. "b" is at 15 because 3, 9 and 0 characters plus three newlines come
  // before it.
  const RichText archive = markdownToFormatSpans(u"## Sub\n### three\n# \n**b** and *i*"_s);
  EXPECT_EQ(archive.text, u"Sub\n### three\n\nb and i"_s);
  EXPECT_EQ(archive.formats, (QList<FormatSpan>{{0, 3, NoteFormat::subtitle}, {15, 16, NoteFormat::bold},
                                                {21, 22, NoteFormat::italic}}));
}

TEST(FormatSpanEdits, EditsToggleAndLines) {
  const QList<FormatSpan> bold{{0, 4, NoteFormat::bold}};
  // The X is inserted at 2. With bold among the typing formats the pieces 0-2, 2-3 and 3-5 join
  // into one span; without it, a gap remains at 2-3.
  EXPECT_EQ(formatSpansForLines(bold, {NoteFormat::bold}, u"abXcd"_s, u"abcd"_s),
            (QList<FormatSpan>{{0, 5, NoteFormat::bold}}));
  EXPECT_EQ(formatSpansForLines(bold, {}, u"abXcd"_s, u"abcd"_s),
            (QList<FormatSpan>{{0, 2, NoteFormat::bold}, {3, 5, NoteFormat::bold}}));
  EXPECT_EQ(formatSpansForLines(bold, {}, u"d"_s, u"abcd"_s), (QList<FormatSpan>{{0, 1, NoteFormat::bold}}));

  const QString text = u"☐ task\nsecond"_s;
  // A caret at 0 styles the whole line, but the span starts at 2, behind the box.
  EXPECT_EQ(shiftFormatSpansForEdit({}, text, 0, 0, LineStyle::heading),
            (QList<FormatSpan>{{2, 6, NoteFormat::heading}}));
  EXPECT_EQ(shiftFormatSpansForEdit({}, text, 0, 9, LineStyle::subtitle),
            (QList<FormatSpan>{{2, 6, NoteFormat::subtitle}, {7, 13, NoteFormat::subtitle}}));
  // The selection ends just after the newline at 6, so the second line does not count as touched
  // and keeps its heading from 7 to 13.
  EXPECT_EQ(shiftFormatSpansForEdit({{2, 13, NoteFormat::heading}}, text, 0, 7, LineStyle::text),
            (QList<FormatSpan>{{6, 13, NoteFormat::heading}}));
  EXPECT_EQ(lineRangesOf(u"ab\ncd"_s, 0, 3), (QList<qsizetype>{0}));

  const QList<FormatSpan> half{{0, 3, NoteFormat::bold}};
  const QList<FormatSpan> on = toggleInlineFormat(half, 0, 6, NoteFormat::bold, 10);
  EXPECT_EQ(on, (QList<FormatSpan>{{0, 6, NoteFormat::bold}}));
  EXPECT_EQ(toggleInlineFormat({{0, 10, NoteFormat::bold}}, 2, 6, NoteFormat::bold, 10),
            (QList<FormatSpan>{{0, 2, NoteFormat::bold}, {6, 10, NoteFormat::bold}}));

  const Attachment image(6, u"h"_s, {}, u"image/png"_s, 1, std::nullopt, ImageAttachment{});
  // Both replacements use offsets of the original text. Each adds one character, so the image
  // moves from 6 to 8, and the bold span 3-5 becomes 4-7 as "c" grows to "CC".
  const ReplacedText edited = applyTextReplacements(u"ab cd "_s + kAttachmentChar, {{3, 5, NoteFormat::bold}}, {image},
                                                    {{0, 2, u"xyz"_s}, {3, 4, u"CC"_s}});
  EXPECT_EQ(edited.body, u"xyz CCd "_s + kAttachmentChar);
  EXPECT_EQ(edited.spans, (QList<FormatSpan>{{4, 7, NoteFormat::bold}}));
  ASSERT_EQ(edited.attachments.size(), 1);
  EXPECT_EQ(edited.attachments[0].offset(), 8);
}

}  // namespace
}  // namespace tuvo
