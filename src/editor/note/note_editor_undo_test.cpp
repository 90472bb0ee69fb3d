/*
 * Checks the note editor through a fixture: moving attachment lines with undo and redo, applying
 * formatting results, inserting attachments and using the find bar. A test opens a pane, places
 * the caret, calls the editor and compares its value, attachments or spans, and in several tests
 * also what reached the fixture's store. The undo tests turn on the split between the editor's own
 * history and the text field's: undo() returns false once the editor has no step of its own that
 * still fits the note. Offsets count UTF-16 units, and a placeholder takes one.
 */
#include "testing/attachment_text.h"
#include "testing/editor/note_editor_test_support.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::EditorFixture;

// Hash and key both come from `key`: "a" gives the hash "h-a" and the key "a". The tests tell
// attachments apart by key alone.
Attachment media(qsizetype offset, const char *key) {
  return Attachment(offset, QStringLiteral("h-%1").arg(QLatin1String(key)), QByteArray(key), QStringLiteral("image/png"),
                    10, std::nullopt, ImageAttachment{});
}

// Keeps the list's order, which is the one thing that shows a swap of two neighbouring media
// lines.
QList<QByteArray> keysOf(const QList<Attachment> &attachments) {
  QList<QByteArray> keys;
  for (const Attachment &a : attachments) keys.append(a.key());
  return keys;
}

// Two media lines one after the other: swapping them leaves the text as it was, so only the
// editor's own history can undo it.
struct TwoMediaLines : EditorFixture {
  // The placeholders sit at 0 and 2, the breaks at 1 and 3, and "end" fills 4 to 7. The
  // attachments in openNote() must use the same two offsets.
  const QString text = u"▣\n▣\nend"_att;
  void openNote() {
    NoteEditorPane pane;
    pane.text = text;
    pane.attachments = {media(0, "a"), media(2, "b")};
    open(std::move(pane));
    caret(text.size());
  }
};

TEST(UndoTest, AttachmentEditsUndoAndRedo) {
  TwoMediaLines f;
  f.openNote();
  f.editor->moveAttachmentLine(1, 0);
  EXPECT_EQ(f.editor->value().text, f.text);
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"b", "a"}));
  // The store has to follow the move and the undo, or the saved note would keep another order than
  // the one on screen.
  EXPECT_EQ(keysOf(f.store.content.attachments), (QList<QByteArray>{"b", "a"}));
  ASSERT_TRUE(f.editor->undo());
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"a", "b"}));
  EXPECT_EQ(keysOf(f.store.content.attachments), (QList<QByteArray>{"a", "b"}));
  EXPECT_FALSE(f.editor->undo());  // nothing more of its own: the text field undoes
  ASSERT_TRUE(f.editor->redo());
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"b", "a"}));
}

TEST(UndoTest, AutomaticChangeUndoesBeforeAttachmentEdits) {
  TwoMediaLines f;
  NoteEditorPane pane;
  pane.text = f.text;
  pane.attachments = {media(0, "a"), media(2, "b")};
  NoteEditorServices services;
  // For a text of 10 units ending in "-- " this drops 3 and adds 2, so the result has 9 units and
  // the caret goes to 10 - 1 = 9, its end. Other input, such as the first dash, passes unchanged
  // through nullopt.
  services.markdownShortcut = [](const EditorTextValue &, const EditorTextValue &p,
                                 const ParsedNote &) -> std::optional<EditorTextValue> {
    if (!p.text.endsWith(u"-- ")) return std::nullopt;
    return EditorTextValue::withCaret(p.text.chopped(3) + QStringLiteral("— "), p.text.size() - 1);
  };
  f.open(std::move(pane), std::move(services));
  f.caret(f.text.size());
  f.editor->moveAttachmentLine(1, 0);
  // Typing goes in at the caret, so it is put back at the end for the text to close with "-- ".
  f.caret(f.text.size());
  f.type(QStringLiteral("-"));
  f.type(QStringLiteral("-"));
  f.type(QStringLiteral(" "));
  EXPECT_TRUE(f.editor->value().text.endsWith(u"end— "));
  // One undo takes back just the replacement: the dashes return while the older move stays in
  // force, so the keys still read b, a.
  ASSERT_TRUE(f.editor->undo());
  EXPECT_TRUE(f.editor->value().text.endsWith(u"end-- "));
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"b", "a"}));
}

TEST(UndoTest, NewerRecordFirstAndStaleRecordsSkipped) {
  TwoMediaLines f;
  f.openNote();
  f.editor->moveAttachmentLine(1, 0);  // b a
  f.editor->moveAttachmentLine(1, 0);  // a b
  ASSERT_TRUE(f.editor->undo());
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"b", "a"}));
  // Attachments changed by other means no longer match the remaining record.
  f.editor->applyAttachments({media(0, "c"), media(2, "a")});
  // The remaining record can be reverted from the order b, a. The note now holds c, a, so the
  // record is passed over and the attachments stay untouched.
  EXPECT_FALSE(f.editor->undo());
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"c", "a"}));
}

TEST(UndoTest, TextFieldUndoOfAMovedLineBringsItsAttachmentsBack) {
  EditorFixture f;
  NoteEditorPane pane;
  // The placeholders are at 4 and 10, and "one" fills 0 to 3. Unlike a swap of neighbours, the
  // move below changes the text itself.
  const QString text = u"one\n▣\ntwo\n▣"_att;
  pane.text = text;
  pane.attachments = {media(4, "a"), media(10, "b")};
  pane.formatSpans = {{0, 3, NoteFormat::bold}};
  pane.markdownInNotes = false;
  f.open(std::move(pane));
  f.caret(0);
  f.editor->moveAttachmentLine(3, 0);  // the last media line to the top
  EXPECT_EQ(f.editor->value().text, u"▣\none\n▣\ntwo"_att);
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"b", "a"}));
  // The moved placeholder and its break put two units ahead of "one", which shifts the bold span
  // from 0-3 to 2-5.
  EXPECT_EQ(f.editor->formatSpans(), (QList<FormatSpan>{{2, 5, NoteFormat::bold}}));
  // setValue() carries text and selection but no attachments. The editor has to recognise the
  // earlier text and bring back the keys, offsets and spans that belonged to it.
  f.editor->setValue(EditorTextValue::withCaret(text, 0));  // the field's own undo
  EXPECT_EQ(keysOf(f.editor->attachments()), (QList<QByteArray>{"a", "b"}));
  EXPECT_EQ(f.editor->attachments()[1].offset(), 10);
  EXPECT_EQ(f.editor->formatSpans(), (QList<FormatSpan>{{0, 3, NoteFormat::bold}}));
}

TEST(UndoTest, MovingALineBelowItselfDoesNothing) {
  TwoMediaLines f;
  f.openNote();
  f.editor->moveAttachmentLine(0, 1);
  f.editor->moveAttachmentLine(2, 0);  // "end" is no media line
  // A move without effect must leave no record, or a later undo would be spent on nothing, and it
  // must not reach the store.
  EXPECT_FALSE(f.editor->history().canUndo());
  EXPECT_TRUE(f.store.reported.isEmpty());
}

// After a change from elsewhere was merged in, no undo step of the editor brings back the
// text from before the merge.
TEST(UndoTest, UndoAfterARemoteMergeDoesNotResurrectText) {
  TwoMediaLines f;
  f.openNote();
  // Leaves a record in the history from a time when the text still had "end".
  f.editor->moveAttachmentLine(1, 0);
  f.store.content.text = u"▣\n▣\n"_att;  // "end" deleted on another device
  f.store.content.attachments = {media(0, "b"), media(2, "a")};
  NoteEditorPane pane = f.editor->pane();
  pane.text = f.store.content.text;
  pane.attachments = f.store.content.attachments;
  f.editor->configure(pane);
  EXPECT_EQ(f.editor->value().text, u"▣\n▣\n"_att);
  EXPECT_FALSE(f.editor->undo());
  EXPECT_FALSE(f.editor->value().text.contains(u"end"));
}

TEST(FormattingResultTest, SelectionOnlyResultMovesTheSelection) {
  EditorFixture f;
  f.open(QStringLiteral("hello"));
  f.caret(1);
  // Counted after caret(), so reports made while setting up do not matter.
  const qsizetype reports = f.store.reported.size();
  f.editor->applyFormattingResult(markdown::EditResult::caretAt(f.editor->value(), 4));
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(4));
  EXPECT_EQ(f.store.reported.size(), reports);
}

TEST(FormattingResultTest, SpansAndAttachmentsStayBehindInsertedMarkers) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = u"task\n▣\nnext"_att;
  pane.formatSpans = {{0, 4, NoteFormat::bold}, {7, 11, NoteFormat::italic}};
  pane.attachments = {media(5, "img")};
  f.open(std::move(pane));
  f.caret(2);
  // The offsets of the edits refer to the text before any of them is applied: 0 is the start of
  // "task", 5 the placeholder and 7 the start of "next".
  const markdown::EditResult result = f.editor->value().applyEdits(
      {{0, 0, QStringLiteral("- [ ] ")}, {5, 5, QStringLiteral("  ")}, {7, 7, QStringLiteral("- ")}});
  f.editor->applyFormattingResult(result);
  EXPECT_EQ(f.editor->value().text, u"- [ ] task\n  ▣\n- next"_att);
  // Text inserted exactly at a span's start stays outside it. Bold moves by 6, and italic by 6 + 2
  // + 2 = 10, from 7-11 to 17-21.
  EXPECT_EQ(f.editor->formatSpans(),
            (QList<FormatSpan>{{6, 10, NoteFormat::bold}, {17, 21, NoteFormat::italic}}));
  ASSERT_EQ(f.editor->attachments().size(), 1);
  // 5 + 6 + 2 = 13: the indent inserted at the placeholder's own offset lands before it.
  EXPECT_EQ(f.editor->attachments().front().offset(), 13);
  EXPECT_EQ(f.store.content.text, f.editor->value().text);
}

TEST(FormattingResultTest, ListCommandsPickTheWritingMode) {
  NoteEditorServices services;
  // The hooks hold this list by reference, so it is declared before both editors and outlives
  // them.
  QStringList calls;
  services.toggleGlyphList = [&](const EditorTextValue &v, bool checklist) {
    calls << (checklist ? QStringLiteral("glyph box") : QStringLiteral("glyph bullet"));
    return v.replaceRange({0, 0}, checklist ? QStringLiteral("☐ ") : QStringLiteral("• "));
  };
  services.toggleBullets = [&](const EditorTextValue &v, bool checklist) {
    calls << (checklist ? QStringLiteral("md box") : QStringLiteral("md bullet"));
    return v.applyEdits({{0, 0, checklist ? QStringLiteral("- [ ] ") : QStringLiteral("- ")}});
  };
  EditorFixture off;
  NoteEditorPane plain;
  plain.text = QStringLiteral("a");
  plain.markdownInNotes = false;
  off.open(std::move(plain), services);
  off.caret(1);
  off.editor->toggleChecklist();
  EXPECT_EQ(off.editor->value().text, u"☐ a");
  EditorFixture on;
  NoteEditorPane md;
  // markdownInNotes keeps its default here, and the expected "md bullet" depends on that default
  // being on.
  md.text = QStringLiteral("a");
  on.open(std::move(md), services);
  on.caret(1);
  on.editor->toggleBulletList();
  EXPECT_EQ(on.editor->value().text, u"- a");
  EXPECT_EQ(calls, (QStringList{QStringLiteral("glyph box"), QStringLiteral("md bullet")}));
}

TEST(AttachmentInsertTest, RecordingLandsOnALineOfItsOwn) {
  EditorFixture f;
  f.open(QStringLiteral("ab"));
  f.caret(1);
  // The caret decides the place, not the offset 0 in the attachment. Splitting "ab" at 1 adds a
  // break on both sides, so the placeholder lands at 2 and the caret at 4, before "b".
  f.editor->insertAttachmentsAtCaret(media(0, "voice"));
  EXPECT_EQ(f.editor->value().text, u"a\n▣\nb"_att);
  ASSERT_EQ(f.editor->attachments().size(), 1);
  EXPECT_EQ(f.editor->attachments().front().offset(), 2);
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(4));
  f.editor->removeAttachmentAt(2);
  // Removal takes out the placeholder alone; both breaks stay and leave an empty line.
  EXPECT_EQ(f.editor->value().text, u"a\n\nb");
  EXPECT_TRUE(f.editor->attachments().isEmpty());
}

TEST(FindBarTest, NextPreviousAndClose) {
  EditorFixture f;
  f.open(QStringLiteral("ab ab ab"));
  f.caret(6);
  EXPECT_TRUE(f.editor->openFind(QStringLiteral("ab")));
  ASSERT_EQ(f.editor->findState()->matches().size(), 3);
  // The matches start at 0, 3 and 6, and the one at the caret becomes current. Going next from the
  // last wraps to the first, and going back wraps to the last again.
  EXPECT_EQ(f.editor->findState()->current(), 2);
  f.editor->findNext();
  EXPECT_EQ(f.editor->findState()->current(), 0);
  f.editor->findPrevious();
  EXPECT_EQ(f.editor->findState()->current(), 2);
  // Cleared first, so that the final check shows closeFind() giving the focus back.
  f.view.focused = false;
  f.editor->closeFind();
  EXPECT_FALSE(f.editor->findOpen());
  EXPECT_EQ(f.editor->value().selection, EditorSelection::range(6, 8));
  EXPECT_TRUE(f.view.focused);
}

}  // namespace
}  // namespace tuvo
