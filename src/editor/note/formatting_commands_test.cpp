/*
 * Drives the note editor through a fixture and checks what inline and block formatting commands do
 * to the text, the format spans, the selection and the store. With Markdown on, a command writes
 * markers into the text; with it off, it changes spans, line styles or list glyphs, or asks to
 * turn Markdown on when the format needs it. Most tests open a text, place the selection, run one
 * command and compare. Offsets count characters of the text before the command, and range ends are
 * exclusive.
 */
#include "testing/editor/formatting_test_support.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FormattingFixture;

// Drops spans of other formats, so a comparison looks at bold alone and keeps the order of the
// spans.
QList<FormatSpan> boldSpans(const QList<FormatSpan> &spans) {
  QList<FormatSpan> out;
  for (const FormatSpan &s : spans)
    if (s.format == NoteFormat::bold) out.append(s);
  return out;
}

TEST(InlineFormattingTest, PendingBoldAtACaretWithMarkdownOff) {
  FormattingFixture f;
  f.open(QStringLiteral("ab cd"), false);
  f.caret(2);
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_TRUE(f.editor->isFormatActive(NoteFormat::bold));
  // With only a caret there is nothing to format, so the first toggle arms bold for the next typed
  // text and the second disarms it. Neither may touch the text or leave an empty span behind.
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_FALSE(f.editor->isFormatActive(NoteFormat::bold));
  EXPECT_EQ(f.text(), u"ab cd");
  EXPECT_TRUE(f.editor->formatSpans().isEmpty());
  f.editor->toggleInlineFormat(NoteFormat::bold);
  f.type(QStringLiteral("x"));
  EXPECT_EQ(f.text(), u"abx cd");
  // "x" goes in at offset 2, so the armed bold covers exactly 2 to 3 and does not spread to the
  // letters around it.
  EXPECT_EQ(boldSpans(f.editor->formatSpans()), (QList<FormatSpan>{{2, 3, NoteFormat::bold}}));
}

TEST(InlineFormattingTest, PartlyBoldRangeWithMarkdownOff) {
  FormattingFixture f;
  f.open(QStringLiteral("one two three"), false);
  // Bold covers "two three" while the selection 0 to 7 is "one two". A range counts as bold only
  // when all of it is, so the first toggle fills the gap and the spans join to 0 to 13.
  f.editor->setFormatSpans({{4, 13, NoteFormat::bold}});
  f.select(0, 7);
  EXPECT_FALSE(f.editor->isFormatActive(NoteFormat::bold));
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_EQ(f.editor->formatSpans(), (QList<FormatSpan>{{0, 13, NoteFormat::bold}}));
  EXPECT_TRUE(f.editor->isFormatActive(NoteFormat::bold));
  // The whole selection is bold now, so this toggle clears 0 to 7 only and the old span keeps its
  // tail, 7 to 13.
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_EQ(f.editor->formatSpans(), (QList<FormatSpan>{{7, 13, NoteFormat::bold}}));
  EXPECT_EQ(f.store.content.spans, f.editor->formatSpans()) << "the store hears of span changes";
  EXPECT_EQ(f.text(), u"one two three");
}

TEST(InlineFormattingTest, MarkdownBoldAndItalicCases) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype from, to;
    NoteFormat format;
    const char16_t *expected;
    const char16_t *selected;  // the selected text after (a caret: empty)
  };
  // A caret inside a word acts on the whole word, and doing it again takes the markers off. In the
  // last row the selection "one** two" runs across a closing marker; that marker moves behind
  // "two" instead of a second pair being nested inside the first.
  const Case cases[] = {
      {"caret inside a word", u"say word now", 6, 6, NoteFormat::bold, u"say **word** now", u""},
      {"range", u"say word now", 4, 8, NoteFormat::bold, u"say **word** now", u"word"},
      {"bold word again", u"say **word** now", 8, 8, NoteFormat::bold, u"say word now", u""},
      {"italic", u"say word now", 4, 8, NoteFormat::italic, u"say *word* now", u"word"},
      {"partly bold range", u"**one** two", 2, 11, NoteFormat::bold, u"**one two**", u"one two"},
  };
  // A new fixture for each case, so that no armed format, selection or Markdown setting carries
  // over from the row before.
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QString::fromUtf16(c.text));
    f.select(c.from, c.to);
    f.editor->toggleInlineFormat(c.format);
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expected)) << c.name;
    EXPECT_EQ(f.selectedText(), QString::fromUtf16(c.selected)) << c.name;
  }
  // The caret keeps its place in the word: between "wo" and "rd".
  FormattingFixture f;
  f.open(QStringLiteral("say word now"));
  f.caret(6);
  f.editor->toggleInlineFormat(NoteFormat::bold);
  // The caret was at 6 and the two opening asterisks went in ahead of it, so it must move to 8 to
  // stay between the same letters.
  EXPECT_EQ(f.selection(), EditorSelection::caret(8));
  EXPECT_EQ(f.store.content.text, u"say **word** now");
}

TEST(InlineFormattingTest, MarkdownBoldBetweenBlanksOnlyArmsIt) {
  FormattingFixture f;
  f.open(QStringLiteral("a  b"));
  // Offset 2 lies between the two blanks, so there is no word to wrap. Writing markers here would
  // leave an empty "****" in the note.
  f.caret(2);
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_EQ(f.text(), u"a  b");
  EXPECT_TRUE(f.editor->isFormatActive(NoteFormat::bold));
  EXPECT_FALSE(f.editor->isFormatActive(NoteFormat::italic));
  const QList<ToolbarButton> buttons = f.editor->toolbarButtons();
  ASSERT_EQ(buttons.size(), 5);
  EXPECT_TRUE(buttons[0].active) << "the Bold button shows active";
  f.editor->toggleInlineFormat(NoteFormat::bold);
  EXPECT_FALSE(f.editor->isFormatActive(NoteFormat::bold));
}

TEST(InlineFormattingTest, WrapMarkersBothWaysAndUnwrap) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype from, to;
    const char16_t *marker;
    const char16_t *expected;
    const char16_t *selected;
  };
  // Unwrapping works from either side: 2 to 7 selects "~~b~~" with its markers, 4 to 5 selects
  // just the "b" between them. Both end with "b" selected, so the same command can be run again to
  // wrap it.
  const Case cases[] = {
      {"selection holds the markers", u"a ~~b~~ c", 2, 7, u"~~", u"a b c", u"b"},
      {"markers around the selection", u"a ~~b~~ c", 4, 5, u"~~", u"a b c", u"b"},
      {"wrap", u"a b c", 2, 3, u"~~", u"a ~~b~~ c", u"b"},
      {"inline code", u"call f now", 5, 6, u"`", u"call `f` now", u"f"},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QString::fromUtf16(c.text));
    f.select(c.from, c.to);
    // One label serves all rows, the inline code one too, because nothing in this test looks at
    // it; it is the name that the Markdown question shows.
    f.editor->toggleMarkdownWrap(QString::fromUtf16(c.marker), QStringLiteral("Strikethrough"));
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expected)) << c.name;
    EXPECT_EQ(f.selectedText(), QString::fromUtf16(c.selected)) << c.name;
  }
}

TEST(InlineFormattingTest, MarkdownOnlyCommandsAskFirst) {
  FormattingFixture f;
  f.open(QStringLiteral("call f now"), false);
  f.select(5, 6);
  f.editor->toggleMarkdownWrap(QStringLiteral("`"), QStringLiteral("Inline code"));
  EXPECT_EQ(f.view.prompts, QStringList{QStringLiteral("Inline code")});
  EXPECT_EQ(f.text(), u"call f now") << "declined: untouched";
  EXPECT_TRUE(f.markdownTurnedOn.isEmpty());

  f.view.promptAnswer.reset();  // the prompt stays open while the text changes
  f.editor->toggleMarkdownWrap(QStringLiteral("`"), QStringLiteral("Inline code"));
  // The typed "g" replaces the selected "f" while the question is still open. The yes that follows
  // belongs to the old text, so the command must not apply its markers to the new one.
  f.type(QStringLiteral("g"));
  f.view.openPrompt(true);
  EXPECT_EQ(f.text(), u"call g now") << "a changed text cancels the command";

  f.view.promptAnswer = true;
  f.select(5, 6);
  f.editor->toggleMarkdownWrap(QStringLiteral("`"), QStringLiteral("Inline code"));
  EXPECT_EQ(f.text(), u"call `g` now");
  EXPECT_TRUE(f.editor->pane().markdownInNotes);
  // A yes does two things in order: Markdown goes on for the pane and is reported, then the
  // command that asked carries on by itself.
  EXPECT_EQ(f.markdownTurnedOn.last(), true);
}

TEST(InlineFormattingTest, CycleTextStyle) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype from, to;
    const char16_t *expected;
  };
  // One press moves on from the level found: none, 1 and 2 go up, 3 and deeper drop the heading.
  // Lines of the same level step together, while lines of different levels all become plain text
  // first, so that the next press starts them from a common state.
  const Case cases[] = {
      {"none to 1", u"A", 0, 0, u"# A"},
      {"1 to 2", u"# A", 3, 3, u"## A"},
      {"3 to none", u"### A", 5, 5, u"A"},
      {"4 to none", u"#### A", 6, 6, u"A"},
      {"levels 1 and 2 to none", u"# A\n## B", 0, 8, u"A\nB"},
      {"two level-1 lines to 2", u"# A\n# B", 0, 7, u"## A\n## B"},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QString::fromUtf16(c.text));
    f.select(c.from, c.to);
    f.editor->cycleTextStyle();
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expected)) << c.name;
  }
  // Markdown off: text, heading, subtitle, text as line styles.
  FormattingFixture f;
  f.open(QStringLiteral("A\nB"), false);
  f.select(0, 3);
  const std::optional<NoteParagraphStyle> expected[] = {NoteParagraphStyle::heading, NoteParagraphStyle::subtitle,
                                                        NoteParagraphStyle::text};
  for (const auto &style : expected) {
    f.editor->cycleTextStyle();
    EXPECT_EQ(f.editor->currentLineStyle(), style);
  }
  // Line styles are kept apart from inline spans, so going through all of them adds no span, and
  // no "#" is written into the text either.
  EXPECT_TRUE(f.editor->formatSpans().isEmpty());
  EXPECT_EQ(f.text(), u"A\nB");
}

TEST(BlockFormattingTest, GlyphListsWithMarkdownOff) {
  FormattingFixture f;
  // The middle line already has its box. Turning the range into a checklist must leave that line
  // alone and not produce "☐ ☐ b".
  f.open(QStringLiteral("a\n☐ b\nc"), false);
  f.select(0, 7);
  f.editor->turnInto(SlashCommandType::checklist);
  EXPECT_EQ(f.text(), u"☐ a\n☐ b\n☐ c");
  EXPECT_EQ(f.editor->currentBlockLabel(), u"Checklist");
  // All three lines are checklist lines now, so the toggle takes the box off each, including the
  // one that had it before the test began.
  f.editor->toggleChecklist();
  EXPECT_EQ(f.text(), u"a\nb\nc");

  FormattingFixture g;
  // The glyph follows the depth at two blanks a level, and the three glyphs repeat: the line with
  // six blanks is at depth 3 and gets "•" again, like depth 0.
  g.open(QStringLiteral("a\n  b\n    c\n      d"), false);
  g.select(0, g.text().size());
  g.editor->turnInto(SlashCommandType::bulletedList);
  EXPECT_EQ(g.text(), u"• a\n  ◦ b\n    ▪ c\n      • d");
  EXPECT_EQ(g.editor->currentBlockLabel(), u"Bulleted list");
}

TEST(BlockFormattingTest, LineCommandsWithMarkdownOn) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype caret;
    SlashCommandType type;
    const char16_t *expected;
  };
  using T = SlashCommandType;
  // A new list type replaces the old list marker but keeps what stands before it, the indent or
  // the quote sign. Turning a line into what it already is changes nothing, so "3. x" keeps its
  // number and "> x" does not become "> > x"; this command is no toggle.
  const Case cases[] = {
      {"numbered over a task line", u"- [ ] task", 10, T::numberedList, u"1. task"},
      {"numbered inside a quote", u"> quoted", 8, T::numberedList, u"> 1. quoted"},
      {"numbered over a bullet", u"  - x", 5, T::numberedList, u"  1. x"},
      {"numbered stays", u"3. x", 4, T::numberedList, u"3. x"},
      {"quote", u"  x", 3, T::quote, u"  > x"},
      {"quote on a quoted line", u"> x", 3, T::quote, u"> x"},
      {"checklist", u"x", 1, T::checklist, u"- [ ] x"},
      {"checklist stays a checklist", u"- [ ] x", 7, T::checklist, u"- [ ] x"},
      {"bullets", u"x", 1, T::bulletedList, u"- x"},
      {"heading 2", u"x", 1, T::heading2, u"## x"},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QString::fromUtf16(c.text));
    f.caret(c.caret);
    f.editor->turnInto(c.type);
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expected)) << c.name;
    // Each row starts with the caret at the end of its line, and it has to follow the text when
    // the marker changes length: "- [ ] task" has it at 10, "1. task" at 7.
    EXPECT_EQ(f.selection().extent, f.text().size()) << c.name << ": the caret stays at the line's end";
  }
}

TEST(BlockFormattingTest, CodeBlockOverPartialLines) {
  FormattingFixture f;
  f.open(QStringLiteral("ab\ncd\nef"));
  // The selection 1 to 4 is "b\nc", parts of two lines. Fences need lines of their own, so the
  // range first grows to the whole lines "ab" and "cd", and these stay selected without the
  // fences.
  f.select(1, 4);
  f.editor->codeBlockFromSelection();
  EXPECT_EQ(f.text(), u"```\nab\ncd\n```\nef");
  EXPECT_EQ(f.selectedText(), u"ab\ncd");

  FormattingFixture off;
  off.open(QStringLiteral("ab"), false);
  off.select(0, 1);
  off.editor->codeBlockFromSelection();
  EXPECT_EQ(off.view.prompts, QStringList{QStringLiteral("Code blocks")});
  EXPECT_EQ(off.text(), u"ab");
}

TEST(BlockFormattingTest, BlockLabels) {
  struct Case {
    const char16_t *text;
    qsizetype from, to;
    bool markdown;
    const char16_t *label;
  };
  // Three heading labels exist, so level 4 reads as "Heading 3". A selection over different levels
  // has no common label and falls back to "Text", whereas checked and unchecked boxes together
  // still count as one checklist.
  const Case cases[] = {
      {u"#### four", 2, 2, true, u"Heading 3"},
      {u"## two", 2, 2, true, u"Heading 2"},
      {u"# a\n## b", 0, 8, true, u"Text"},
      {u"- [ ] x", 7, 7, true, u"Checklist"},
      {u"1. x", 4, 4, true, u"Numbered list"},
      {u"- x", 3, 3, true, u"Bulleted list"},
      {u"> x", 3, 3, true, u"Quote"},
      {u"x", 1, 1, true, u"Text"},
      {u"☐ x\n☑ y", 0, 7, false, u"Checklist"},
      {u"◦ x", 3, 3, false, u"Bulleted list"},
      {u"x", 1, 1, false, u"Text"},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QString::fromUtf16(c.text), c.markdown);
    f.select(c.from, c.to);
    EXPECT_EQ(f.editor->currentBlockLabel(), QString::fromUtf16(c.label)) << QString::fromUtf16(c.text).toStdString();
  }
  FormattingFixture f;
  f.open(QStringLiteral("A"), false);
  f.caret(1);
  // Without Markdown the label comes from the line style and not from "#" signs: the subtitle
  // style is shown under the same name as a second-level heading.
  f.editor->setLineStyle(NoteParagraphStyle::subtitle);
  EXPECT_EQ(f.editor->currentBlockLabel(), u"Heading 2");
  const QList<TurnIntoEntry> menu = f.editor->blockTypeMenu();
  ASSERT_EQ(menu.size(), 9);
  EXPECT_EQ(menu[1].hint, std::nullopt) << "no \"#\" hint with Markdown off";
  EXPECT_TRUE(menu[3].requiresMarkdown);
}

}  // namespace
}  // namespace tuvo
