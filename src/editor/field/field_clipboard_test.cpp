/*
 * Exercises the field's clipboard commands and the window of text that input methods and assistive
 * technology get. The clipboard tests drive a FieldClipboard over a fake host and an in-memory
 * clipboard and read the outcome from those two, so within a test each step starts from what the
 * one before left. The window tests call free functions on hand-made values. The last test keeps
 * one PlatformInputSync throughout, as the edits it remembers decide the later outcomes.
 */
#include "editor/field/field_clipboard.h"

#include "editor/field/input_window.h"
#include "testing/attachment_text.h"
#include "testing/editor/field_test_support.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FakeFieldHost;
using testing::MemoryClipboard;

// The member order matters: clipboard is built from host and system, so both must be declared
// before it.
struct Clip {
  explicit Clip(QString text) : host(std::move(text)) {}
  FakeFieldHost host;
  MemoryClipboard system;
  FieldClipboard clipboard{host, system};
};

TEST(FieldClipboardTest, CopyCutPasteAndReadOnly) {
  Clip c("hello world");
  c.host.setSelection(6, 11);
  c.clipboard.copySelection(SelectionCause::keyboard);
  EXPECT_EQ(c.system.content, "world");
  EXPECT_EQ(c.clipboard.status(), ClipboardStatus::pasteable);
  // Read-only blocks cut and paste but not copy. The commands refuse by themselves too, whether or
  // not a caller asked the predicates first.
  c.host.m_readOnly = true;
  EXPECT_TRUE(c.clipboard.copyEnabled());
  EXPECT_FALSE(c.clipboard.cutEnabled());
  EXPECT_FALSE(c.clipboard.pasteEnabled());
  c.clipboard.cutSelection(SelectionCause::keyboard);
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "hello world");
  c.host.m_readOnly = false;
  // Cuts 6 to 11 and leaves the caret where the removed text began.
  c.clipboard.cutSelection(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "hello ");
  EXPECT_EQ(c.host.value().selection, EditorSelection::caret(6));
  c.host.setSelection(0, 5);
  // The pasted "world" replaces the selected 0 to 5 and the caret lands behind it, at 0 + 5.
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "world ");
  EXPECT_EQ(c.host.value().selection, EditorSelection::caret(5));
  // A caret copies nothing.
  c.clipboard.copySelection(SelectionCause::keyboard);
  // The two writes are the first copy and the cut that went through; the cut refused as read-only
  // and the copy at a caret add none.
  EXPECT_EQ(c.system.writes, 2);
}

TEST(FieldClipboardTest, PasteNormalisesAndBoundsOutsideText) {
  Clip c("");
  // A CR LF pair must give one line end, not two, and a lone CR gives one as well.
  c.system.content = u"a\r\nb\rc▣d"_att;
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "a\nb\ncd");
  // One character over the limit; the paste is refused whole instead of being cut to length.
  c.system.content = QString(FieldClipboard::kMaxPasteLength + 1, u'x');
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "a\nb\ncd") << "too long: nothing pasted";
  c.system.content.reset();
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "a\nb\ncd");
  c.host.setSelection(-1, -1);
  c.system.content = "x";
  c.clipboard.paste(SelectionCause::keyboard);
  EXPECT_EQ(c.host.value().text, "a\nb\ncd") << "no selection: no paste";
  // The status depends on the clipboard alone: it is pasteable here although the field has no
  // selection to paste at.
  c.clipboard.refreshStatus();
  EXPECT_EQ(c.clipboard.status(), ClipboardStatus::pasteable);
  c.system.content = "";
  c.clipboard.refreshStatus();
  EXPECT_EQ(c.clipboard.status(), ClipboardStatus::notPasteable);
}

TEST(FieldClipboardTest, SelectAllAndItsPredicate) {
  Clip empty("");
  EXPECT_FALSE(empty.clipboard.selectAllEnabled());
  empty.clipboard.selectAll(SelectionCause::keyboard);
  EXPECT_EQ(empty.host.value().selection, EditorSelection::caret(0));
  Clip c("abc");
  // Base 3 and extent 0 already cover the whole text, so the direction must not matter to the
  // predicate.
  c.host.setSelection(3, 0);
  EXPECT_FALSE(c.clipboard.selectAllEnabled()) << "a backward selection over everything";
  c.host.setSelection(1, 3);
  EXPECT_TRUE(c.clipboard.selectAllEnabled());
  c.host.showToolbar();
  // Select all from the toolbar hides both the toolbar and the handles, while the copy below hides
  // only the toolbar.
  c.clipboard.selectAll(SelectionCause::toolbar);
  EXPECT_EQ(c.host.value().selection, EditorSelection::range(0, 3));
  EXPECT_FALSE(c.host.toolbarShown());
  EXPECT_TRUE(c.host.handlesHidden);
  c.host.showToolbar();
  c.clipboard.copySelection(SelectionCause::toolbar);
  EXPECT_FALSE(c.host.toolbarShown());
  EXPECT_FALSE(c.host.handlesHidden) << "copy keeps the handles";
}

TEST(InputWindowTest, WindowAroundTheSelectionSnapsToLinesAndPairs) {
  // One line without breaks: no line edge lies within reach, so the window stays at exactly 2048
  // on either side.
  QString longLine(100000, u'x');
  EditorTextValue value = EditorTextValue::withCaret(longLine, 50000);
  EXPECT_EQ(computeInputWindow(value), (TextRange{50000 - 2048, 50000 + 2048}));
  value.selection = EditorSelection::caret(0);
  EXPECT_EQ(computeInputWindow(value).start, 0);
  // Lines of 100: the window snaps to the line edges near it.
  QString lines;
  for (int i = 0; i < 1000; ++i) lines += QString(99, u'a') + u'\n';
  value = EditorTextValue::withCaret(lines, 50050);
  // The plain window is 48002 to 52098. The line around its start begins at 48000, and the line
  // around its end has its break at 52099, which stays outside.
  const TextRange w = computeInputWindow(value);
  EXPECT_EQ(w.start, 48000);
  EXPECT_EQ(w.end, 52099);
  EXPECT_LE(w.end - w.start, 2 * 2048 + 2 * 2048);
  // An emoji straddling the start is taken whole.
  QString emoji = QString(10000, u'x');
  // The pair takes units 2999 and 3000. With the caret at 5048 the window would start at 3000, the
  // second half, so it moves back by one.
  emoji.replace(2999, 2, QStringLiteral("\U0001F600"));
  value = EditorTextValue::withCaret(emoji, 3000 + 2048);
  EXPECT_EQ(computeInputWindow(value).start, 2999);
  value = EditorTextValue::withCaret(QString(), 0);
  EXPECT_EQ(computeInputWindow(value), (TextRange{0, 0}));
  value.selection = EditorSelection();
  value.text = "abc";
  EXPECT_EQ(computeInputWindow(value), (TextRange{0, 3}));
  // The composing range widens the window.
  value = EditorTextValue::withCaret(longLine, 50000);
  // The start is measured from the composing range at 40000 and no longer from the caret at 50000.
  value.composing = {40000, 40005};
  EXPECT_EQ(computeInputWindow(value).start, 40000 - 2048);
}

TEST(InputWindowTest, AssistiveSelectionAndTextMapIntoTheNote) {
  const EditorTextValue value = EditorTextValue::withCaret(QStringLiteral("0123456789"), 5);
  const TextRange window{3, 8};
  EXPECT_EQ(windowedValue(value, window).text, "34567");
  EXPECT_EQ(windowedValue(value, window).selection, EditorSelection::caret(2));
  // Window offset 1 becomes 3 + 1 = 4, and 3 + 100 is clamped to the note's length of 10, not to
  // the window's end at 8.
  EXPECT_EQ(accessibleSetSelection(value, window, 1, 100).selection, EditorSelection::range(4, 10));
  // Units 3 to 8 give way to "ab", and the caret goes behind it, at 3 + 2 = 5.
  const std::optional<EditorTextValue> set = accessibleSetText(value, window, "34567", "ab");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->text, "012ab89");
  EXPECT_EQ(set->selection, EditorSelection::caret(5));
  EXPECT_FALSE(accessibleSetText(value, window, "34x67", "ab")) << "the text under the window changed";
  EXPECT_FALSE(accessibleSetText(value, {3, 20}, "34567", "ab"));
}

TEST(InputWindowTest, StalePlatformEditsAreDroppedAndResent) {
  EditorTextValue current = EditorTextValue::withCaret(QStringLiteral("hello world"), 5);
  const TextRange window{0, 11};
  PlatformInputSync sync;
  sync.windowSent(0, windowedValue(current, window));
  EditorTextValue edit = EditorTextValue::withCaret(QStringLiteral("hello, world"), 6);
  EditorTextValue result;
  ASSERT_EQ(sync.apply(current, window, edit, false, &result), PlatformInputSync::Outcome::applied);
  EXPECT_EQ(result.text, "hello, world");
  EXPECT_EQ(result.selection, EditorSelection::caret(6));
  // Meanwhile the note changed elsewhere: the pending edit's text is gone.
  current = EditorTextValue::withCaret(QStringLiteral("HELLO world"), 5);
  edit = EditorTextValue::withCaret(QStringLiteral("hello,, world"), 7);
  // The reference is now the text of the applied edit, "hello, world", which the note no longer
  // holds. Only one window was sent, so there is no earlier one to fall back on.
  EXPECT_EQ(sync.apply(current, window, edit, false, &result), PlatformInputSync::Outcome::resend);
  // Read-only is decided before any text is compared, so the same stale edit is ignored and asks
  // for no resend.
  EXPECT_EQ(sync.apply(current, window, edit, true, &result), PlatformInputSync::Outcome::ignored);
}

}  // namespace
}  // namespace tuvo
