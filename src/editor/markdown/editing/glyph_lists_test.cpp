// Plain-mode glyph lists, format coverage and the small text operations around them.
#include "editor/markdown/editing/attachment_placeholders.h"
#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/small_text_ops.h"

#include <gtest/gtest.h>

#include "editor/markdown/editing/marked_text.h"

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
using test::marked;
using test::shown;
namespace {

// Text before and after an operation, with "‸" as the caret and "⟦", "⟧" as the ends of the
// selection.
struct GlyphCase {
  QString before;
  QString after;
};

TEST(GlyphLists, ToggleChecklist) {
  // A selection starting at 0 ends up behind the added glyph, as mapThroughGlyphEdits() moves a
  // touched offset past the replacement. The blank line gets a bullet too, and a bullet of the
  // wrong level, "▪" at level 1, still counts as a bullet and is removed.
  const GlyphCase bullets[] = {
      {u"⟦a\n  b\n    c⟧"_s, u"• ⟦a\n  ◦ b\n    ▪ c⟧"_s},
      {u"⟦• a\n  ◦ b\n    ▪ c⟧"_s, u"⟦a\n  b\n    c⟧"_s},
      {u"⟦• a\n☐ b⟧"_s, u"⟦• a\n• b⟧"_s},
      {u"⟦a\n\nb⟧"_s, u"• ⟦a\n• \n• b⟧"_s},
      {u"  • a‸"_s, u"  a‸"_s},
      {u"  ▪ a‸"_s, u"  a‸"_s},
  };
  for (const GlyphCase &c : bullets)
    EXPECT_EQ(shown(toggleChecklist(marked(c.before), NoteLineStyle::Bullet)), c.after) << c.before.toStdString();
  // Ticked and open boxes are the same kind, so a mix of them is removed. With a plain line in the
  // selection boxes are added instead, and the ticked one is reset. An empty text still has one
  // line to receive a box.
  const GlyphCase boxes[] = {
      {u"⟦☑ a\n☐ b⟧"_s, u"⟦a\nb⟧"_s},
      {u"⟦☑ a\nc⟧"_s, u"☐ ⟦a\n☐ c⟧"_s},
      {u"‸"_s, u"☐ ‸"_s},
  };
  for (const GlyphCase &c : boxes)
    EXPECT_EQ(shown(toggleChecklist(marked(c.before), NoteLineStyle::Checklist)), c.after) << c.before.toStdString();
  EXPECT_TRUE(allLinesHaveGlyph(marked(u"⟦☑ a\n☐ b⟧"_s), NoteLineStyle::Checklist));
  EXPECT_FALSE(allLinesHaveGlyph(marked(u"⟦• a\n☐ b⟧"_s), NoteLineStyle::Bullet));
  // The default selection is invalid, so the answer is false although the only line has a bullet.
  EXPECT_FALSE(allLinesHaveGlyph(EditorTextValue{u"• a"_s, {}, {-1, -1}}, NoteLineStyle::Bullet));
}

TEST(GlyphLists, Indent) {
  struct IndentCase {
    QString before;
    bool outdent;
    QString after;
  };
  // Four columns are level 2, so indenting gives level 3 and the glyph starts over at "•". Eight
  // columns are the limit and stay. Boxes keep their glyph, and a plain line in the selection is
  // not indented.
  const IndentCase cases[] = {
      {u"    ▪ x‸"_s, false, u"      • x‸"_s},
      {u"        • x‸"_s, false, u"        • x‸"_s},
      {u" • x‸"_s, true, u"• x‸"_s},
      {u"☐ x‸"_s, true, u"☐ x‸"_s},
      {u"‸☐ x"_s, false, u"  ‸☐ x"_s},
      {u"‸• x"_s, false, u"  ‸◦ x"_s},
      {u"⟦• a\nplain⟧"_s, false, u"  ⟦◦ a\nplain⟧"_s},
  };
  for (const IndentCase &c : cases) {
    const EditorTextValue v = marked(c.before);
    EXPECT_EQ(shown(indentGlyphLines(v, c.outdent)), c.after) << c.before.toStdString();
    // Ties the query to the command: it must be true exactly where the text or selection changes.
    EXPECT_EQ(canIndentGlyphLines(v, c.outdent), c.before != c.after) << c.before.toStdString();
  }
  EXPECT_TRUE(hasGlyphLines(marked(u"⟦a\n☐ b⟧"_s)));
  EXPECT_FALSE(hasGlyphLines(marked(u"a‸"_s)));
}

TEST(GlyphLists, BoxesAndMarkdown) {
  EXPECT_EQ(toggleBoxGlyphAt(marked(u"☐ a‸"_s), 0).text, u"☑ a"_s);
  EXPECT_EQ(toggleBoxGlyphAt(marked(u"☑ a‸"_s), 0).text, u"☐ a"_s);
  // Offset 1 is the space behind the box and 9 lies past the end; neither changes anything.
  EXPECT_EQ(toggleBoxGlyphAt(marked(u"☐ a‸"_s), 1).text, u"☐ a"_s);
  EXPECT_EQ(toggleBoxGlyphAt(marked(u"☐ a‸"_s), 9).text, u"☐ a"_s);
  // Indentation is kept, tabs included. "•x" has no space after the bullet and therefore remains
  // ordinary text.
  const GlyphCase lines[] = {
      {u"    ☑ done"_s, u"    - [x] done"_s},
      {u"☐ open"_s, u"- [ ] open"_s},
      {u"\t◦ b"_s, u"\t- b"_s},
      {u"•x"_s, u"•x"_s},
      {u"text"_s, u"text"_s},
  };
  for (const GlyphCase &c : lines) EXPECT_EQ(glyphLineToMarkdown(c.before), c.after);
}

TEST(GlyphLists, GlyphEditsHelpers) {
  QList<TextEdit> edits;
  // Of the four calls only this one adds an edit. The second already has the glyph of level 1, the
  // third is a box, and level -3 counts as 0, for which "• " is right.
  bulletGlyphFix(edits, {2, u"• "_s}, 1);
  bulletGlyphFix(edits, {2, u"◦ "_s}, 1);
  bulletGlyphFix(edits, {2, u"☐ "_s}, 1);
  bulletGlyphFix(edits, {2, u"• "_s}, -3);
  ASSERT_EQ(edits.size(), 1);
  EXPECT_EQ(edits[0], (TextEdit{2, 4, u"◦ "_s}));
  const QList<TextEdit> sorted{{0, 0, u"  "_s}, {5, 7, u"▪ "_s}};
  // Offset 0 goes behind the insertion there and 3 shifts by its two characters. Offset 6 lies
  // inside the replaced glyph and goes to its end, 7 + 2, while 9 shifts only by 2 because the
  // second edit keeps the length.
  EXPECT_EQ(mapThroughGlyphEdits(0, sorted), 2);
  EXPECT_EQ(mapThroughGlyphEdits(3, sorted), 5);
  EXPECT_EQ(mapThroughGlyphEdits(6, sorted), 9);
  EXPECT_EQ(mapThroughGlyphEdits(9, sorted), 11);
}

TEST(GlyphLists, FormatCoverage) {
  const QList<TextRange> bold{{0, 3}};
  EXPECT_TRUE(formatCoversSelection(bold, EditorSelection::caret(3)));
  EXPECT_FALSE(formatCoversSelection(bold, EditorSelection::caret(0)));
  // Spans that merely touch cover the range, whereas the missing character at 2 in the next check
  // breaks it.
  EXPECT_TRUE(formatCoversSelection({{0, 3}, {3, 6}}, EditorSelection::range(0, 6)));
  EXPECT_FALSE(formatCoversSelection({{0, 2}, {3, 6}}, EditorSelection::range(0, 6)));
  EXPECT_FALSE(formatCoversSelection(bold, EditorSelection{}));
}

TEST(SmallTextOps, LineStyleOfRange) {
  const QString text = u"Title\nbody\n\n• Head"_s;
  // The second heading span starts at 14, behind the "• " at 12, so a span need not begin at the
  // start of its line.
  const QList<TextRange> headings{{0, 5}, {14, 18}};
  // The range reaches from the heading into "body", and two different styles have no common
  // answer.
  EXPECT_EQ(lineStyleOfRange(text, headings, {}, EditorSelection::range(0, 7)), std::nullopt);
  EXPECT_EQ(lineStyleOfRange(text, headings, {}, EditorSelection::caret(2)), NoteParagraphStyle::Heading);
  // Offset 11 is the blank line, which counts as plain text, as does an invalid selection in the
  // last check.
  EXPECT_EQ(lineStyleOfRange(text, headings, {}, EditorSelection::caret(11)), NoteParagraphStyle::Text);
  EXPECT_EQ(lineStyleOfRange(text, headings, {}, EditorSelection::caret(16)), NoteParagraphStyle::Heading);
  EXPECT_EQ(lineStyleOfRange(text, {}, {{6, 10}}, EditorSelection::range(6, 8)), NoteParagraphStyle::Subtitle);
  EXPECT_EQ(lineStyleOfRange(text, {}, {}, EditorSelection{}), NoteParagraphStyle::Text);
}

// A stand-in for the attachment record: an offset and a name.
struct FakeAttachment {
  qsizetype at = 0;
  QString name;
  [[nodiscard]] qsizetype offset() const { return at; }
  // Returns a moved copy and leaves the original as it was.
  [[nodiscard]] FakeAttachment withOffset(qsizetype o) const { return {o, name}; }
  friend bool operator==(const FakeAttachment &, const FakeAttachment &) = default;
};

// Kept when on a placeholder, the first per offset, by offset.
QList<FakeAttachment> attachmentOffsets(const QList<FakeAttachment> &list, QStringView body) {
  QList<FakeAttachment> out;
  for (const FakeAttachment &a : list) {
    // The bounds are tested first, since body[a.at] may only be read inside the text.
    if (a.at < 0 || a.at >= body.size() || body[a.at] != QChar(kAttachmentChar)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const FakeAttachment &o) { return o.at == a.at; })) continue;
    out.append(a);
  }
  std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
  return out;
}

TEST(AttachmentPlaceholders, Insert) {
  const QString line = u"hello world"_s;
  // The placeholder gets a line of its own: a line break at 5, the placeholder at 6, another break
  // at 7, and the caret behind that at 8. The offset 0 given with the new attachment is replaced
  // by 6.
  const auto one = insertAttachmentPlaceholder(line, 5, QList<FakeAttachment>{}, FakeAttachment{0, u"img"_s});
  EXPECT_EQ(one.text, u"hello\n▣\n world"_att);
  EXPECT_EQ(one.attachments, (QList<FakeAttachment>{{6, u"img"_s}}));
  EXPECT_EQ(one.caret, 8);

  // Both start at offset 0, so the distinct offsets expected below must come from the insertion.
  const QList<FakeAttachment> two{{0, u"a"_s}, {0, u"b"_s}};
  // Images share one line and end in a single break, so the caret is at 3. Files get a break each,
  // which puts the second at 2 and the caret at 4.
  const auto images = insertAttachmentPlaceholders(QString(), 0, QList<FakeAttachment>{}, two);
  EXPECT_EQ(images.text, u"▣▣\n"_att);
  EXPECT_EQ(images.attachments, (QList<FakeAttachment>{{0, u"a"_s}, {1, u"b"_s}}));
  EXPECT_EQ(images.caret, 3);
  const auto files = insertFilePlaceholders(QString(), 0, QList<FakeAttachment>{}, two);
  EXPECT_EQ(files.text, u"▣\n▣\n"_att);
  EXPECT_EQ(files.attachments, (QList<FakeAttachment>{{0, u"a"_s}, {2, u"b"_s}}));
  EXPECT_EQ(files.caret, 4);

  // Existing attachments behind the insertion point move along.
  const auto moved = insertAttachmentPlaceholder(images.text, 0, images.attachments, FakeAttachment{0, u"c"_s});
  EXPECT_EQ(moved.text, u"▣\n▣▣\n"_att);
  EXPECT_EQ(moved.attachments, (QList<FakeAttachment>{{0, u"c"_s}, {2, u"a"_s}, {3, u"b"_s}}));
  // The pair holds the attachments first and the text second.
  const auto [appended, text] =
      appendAttachmentPlaceholders(u"x"_s, QList<FakeAttachment>{}, FakeAttachment{0, u"d"_s});
  EXPECT_EQ(text, u"x\n▣\n"_att);
  EXPECT_EQ(appended, (QList<FakeAttachment>{{2, u"d"_s}}));
  // Offset 9 is past the end and is brought back to 2. The attachment at 1 is dropped because that
  // character is "b" and not a placeholder.
  const auto none = insertAttachmentPlaceholders(u"ab"_s, 9, QList<FakeAttachment>{{1, u"gone"_s}}, {});
  EXPECT_TRUE(none.attachments.isEmpty());
  EXPECT_EQ(none.caret, 2);
}

TEST(AttachmentPlaceholders, StaysInsideATaskItem) {
  const QString old = u"- [ ] task"_s;
  // The task line has 10 characters, so the placeholder first lands at 11. Indenting by 6, the
  // width of "- [ ] ", moves it to 17 and the caret by the same amount, which keeps it under the
  // text of the item.
  const auto inserted = insertAttachmentPlaceholder(old, old.size(), QList<FakeAttachment>{}, FakeAttachment{});
  const auto indented = indentPlaceholderLine(old, inserted);
  EXPECT_EQ(indented.text, u"- [ ] task\n      ▣\n"_att);
  EXPECT_EQ(indented.attachments, (QList<FakeAttachment>{{17, QString()}}));
  EXPECT_EQ(indented.caret, inserted.caret + 6);
  // Below a plain line nothing changes.
  const auto plain = insertAttachmentPlaceholder(u"x"_s, 1, QList<FakeAttachment>{}, FakeAttachment{});
  EXPECT_EQ(indentPlaceholderLine(u"x", plain).text, plain.text);
  // Comparing old and new text finds the added placeholder at 1; one present in both is not new
  // and gives no result.
  EXPECT_EQ(firstNewPlaceholder(u"ab", u"a▣b"_att), 1);
  EXPECT_EQ(firstNewPlaceholder(u"a▣"_att, u"a▣"_att), std::nullopt);
}

}  // namespace
}  // namespace tuvo::markdown
