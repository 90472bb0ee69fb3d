// The note text controller: the held table line, the parse readers see, derived links and
// the ranges shown as nothing.
#include "editor/markdown/styling/note_text_controller.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::makeController;

const QString kTable = u"| a | b |\n| - | - |\n| 1 | 2 |"_s;

void type(NoteTextController &c, const QString &text, qsizetype caret) {
  c.setValue({text, {caret, caret}, {-1, -1}});
}

// Reads the parse the controller hands out, so a held line shows as a table end that stays put; -1
// means no table.
qsizetype tableEnd(NoteTextController &c) {
  const ParsedNotePtr p = c.parsedNote(c.text());
  return p->spans().tables.isEmpty() ? -1 : p->spans().tables.first().end;
}

TEST(NoteTextController, RowTypedUnderTableIsHeldUntilCaretLeaves) {
  auto c = makeController(kTable, kTable.size());
  const qsizetype oldEnd = tableEnd(*c);
  // Newline and pipe come as two edits, as from a keyboard. kTable has 29 characters, so the new
  // line starts at 30.
  type(*c, kTable + u"\n"_s, kTable.size() + 1);
  const QString typed = kTable + u"\n|"_s;
  type(*c, typed, typed.size());
  ASSERT_EQ(c->heldLineStart(), kTable.size() + 1);
  EXPECT_EQ(tableEnd(*c), oldEnd);

  // Typing on in the held line keeps it held.
  const QString more = typed + u" 3"_s;
  type(*c, more, more.size());
  EXPECT_EQ(c->heldLineStart(), kTable.size() + 1);
  EXPECT_EQ(tableEnd(*c), oldEnd);

  // An edit before the held line, caret still on it, moves the hold.
  const QString before = u"x\n\n"_s + more;
  // Three characters in front move the held line's start from 30 to 33, which is kTable.size() +
  // 4.
  c->setValue({before, {before.size(), before.size()}, {-1, -1}});
  EXPECT_EQ(c->heldLineStart(), kTable.size() + 4);

  // Moving the caret off the line releases it without any change of text, and the table then
  // reaches the end of the note at 36.
  type(*c, before, 0);
  EXPECT_FALSE(c->heldLineStart().has_value());
  EXPECT_EQ(tableEnd(*c), before.size());
}

TEST(NoteTextController, NothingHeldWithoutPipeOrAcrossLines) {
  auto c = makeController(kTable, kTable.size());
  const QString plain = kTable + u"\nplain"_s;
  type(*c, plain, plain.size());
  EXPECT_FALSE(c->heldLineStart().has_value());

  auto d = makeController(kTable, kTable.size());
  const QString typed = kTable + u"\n|"_s;
  type(*d, typed, typed.size());
  ASSERT_TRUE(d->heldLineStart().has_value());
  // The text is unchanged, but the selection now runs from the header row to the held line, which
  // ends the hold although one end is still on that line.
  d->setValue({typed, {2, typed.size()}, {-1, -1}});
  EXPECT_FALSE(d->heldLineStart().has_value());
}

TEST(NoteTextController, TablesOnlyWithoutMarkdownDisplay) {
  // The bold text is there to show that its inline style is left out while the table is still
  // found.
  const QString text = u"**bold**\n\n"_s + kTable;
  auto c = makeController(text, 0, false);
  const ParsedNotePtr p = c->parsedNote(text);
  EXPECT_EQ(p->spans().tables.size(), 1);
  for (const MarkdownSpan &s : p->spans().spans) EXPECT_NE(s.style, MarkdownStyle::Strong);
  EXPECT_EQ(c->parsedNote(text).get(), p.get());  // stable identity keeps the memos
}

TEST(NoteTextController, NotifiesOnlyOnRealChanges) {
  auto c = makeController(u"a"_s);
  int told = 0;
  QObject::connect(c.get(), &Observable::changed, c.get(), [&] { ++told; });
  c->setFormatSpans({});
  EXPECT_EQ(told, 0);
  c->setFormatSpans({FormatSpan{0, 1, NoteFormat::bold}});
  EXPECT_EQ(told, 1);
  c->setCalculationScanner(nullptr);
  EXPECT_EQ(told, 1);
  // Text and caret equal the current value, so nothing is told; the next call moves just the
  // caret, and that counts as a change.
  type(*c, u"a"_s, 0);
  EXPECT_EQ(told, 1);
  type(*c, u"a"_s, 1);
  EXPECT_EQ(told, 2);
}

TEST(NoteTextController, SchemeOfDetectedAddressHiddenAwayFromCaret) {
  const QString text = u"title https://a.org\nsee https://example.org now"_s;
  // Searching for the longer string skips the address on the first line. The match is at 24, its
  // scheme covers 24 to 32 and the whole address ends at 43.
  const qsizetype link = text.indexOf(u"https://example"_s);
  auto c = makeController(text, 0);
  EXPECT_TRUE(c->hiddenRanges(text).contains(TextRange{link, link + 8}));
  EXPECT_EQ(c->detectedLinkRanges(text), (QList<TextRange>{{link, link + 19}}));
  // Neither on the first line nor with the caret inside.
  EXPECT_FALSE(c->hiddenRanges(text).contains(TextRange{6, 14}));
  type(*c, text, link + 3);
  EXPECT_FALSE(c->hiddenRanges(text).contains(TextRange{link, link + 8}));
}

// The label at 7 to 26 is itself an address, so detection must leave it to the markdown link or
// the same text would give two links.
TEST(NoteTextController, AddressAsLinkTextGivesOneLink) {
  const QString text = u"title\n[https://example.com](https://example.com) after"_s;
  auto c = makeController(text, 0);
  const LinkList links = c->linksAt(text, 0, text.size());
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0].start, 7);
  EXPECT_EQ(links[0].end, 26);
  EXPECT_EQ(links[0].text, u"https://example.com"_s);
  EXPECT_TRUE(c->detectedLinkRanges(text).isEmpty());
}

TEST(NoteTextController, PlainCheckboxesAtLineStarts) {
  // The boxes at 0 and 6 count, the second as ticked. The tab before the third and the missing
  // space after the fourth rule those out.
  const QString text = u"\u2610 a\n  \u2611 b\n\t\u2610 c\n\u2610d"_s;
  auto c = makeController(text);
  const QList<InlineGlyphSpan> boxes = c->plainCheckboxes(text);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0], (InlineGlyphSpan{MarkdownOrnamentKind::Checkbox, 0, 1, 0, false}));
  EXPECT_EQ(boxes[1], (InlineGlyphSpan{MarkdownOrnamentKind::Checkbox, 6, 7, 0, true}));
}

}  // namespace
}  // namespace tuvo::markdown
