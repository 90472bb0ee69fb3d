/*
 * Drives KeyboardActions through a fake host and an in-memory clipboard. Most tests build a Field,
 * place a caret or range, send keys through handleKey() or raise operations through invoke(), and
 * then read back the text, selection, scroll offset or clipboard content. Offsets count UTF-16
 * units, so one emoji spans two or more. Rows wrap at the Field's column count, which decides
 * where row-based keys land. The last test calls the boundary functions directly, without a Field.
 */
#include "editor/field/keyboard_actions.h"

#include "editor/field/field_clipboard.h"
#include "editor/field/text_boundaries.h"
#include "testing/editor/field_test_support.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FakeFieldHost;
using testing::MemoryClipboard;

// The member order matters: clipboard is built from host and system, and actions from host and
// clipboard, so each must be constructed before its user. The default of 10 columns makes short
// texts wrap.
struct Field {
  explicit Field(QString text, int columns = 10) : host(std::move(text), columns) {}
  FakeFieldHost host;
  MemoryClipboard system;
  FieldClipboard clipboard{host, system};
  KeyboardActions actions{host, clipboard};

  void caret(qsizetype at) { host.setSelection(at, at); }
  // Returns what handleKey() returns, so false means the key was left to someone else, not that
  // the text stayed the same.
  bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
    return actions.handleKey(k, mods, text);
  }
  [[nodiscard]] const QString &text() const { return host.value().text; }
  [[nodiscard]] EditorSelection selection() const { return host.value().selection; }
};

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// base may lie after extent, as in the "range" case (3 to 1), which checks that a reversed
// selection deletes the same text and leaves the caret at its lower end.
struct DeleteCase {
  const char *name;
  QString text;
  qsizetype base;
  qsizetype extent;
  int key;
  Qt::KeyboardModifiers mods;
  QString expected;
  qsizetype caret;
};

// Deletes remove whole graphemes, whatever the script.
TEST(KeyboardActionsTest, DeletesByGraphemeWordAndLineEdge) {
  // Three emoji of two units each and two joiners make 8 units that one Backspace must take
  // together.
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
  // Four regional indicators of two units each: a flag is 4 units, so caret 4 stands between the
  // two flags and Backspace must take exactly the first.
  const QString flags = QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7");
  // In the half-pair case the selection 1..2 covers only the first unit of an emoji at 1..3;
  // deleting just that would leave a lone surrogate, so the whole pair must go. The row-end case
  // stops before the newline, while a plain Backspace at 3 in "ab\ncd" joins the lines.
  const QList<DeleteCase> cases = {
      {"family emoji", "a" + family + "b", 1 + family.size(), 1 + family.size(), Qt::Key_Backspace, {}, "ab", 1},
      {"family emoji forward", "a" + family + "b", 1, 1, Qt::Key_Delete, {}, "ab", 1},
      {"skin tone", thumb, thumb.size(), thumb.size(), Qt::Key_Backspace, {}, "", 0},
      {"one flag of two", flags, 4, 4, Qt::Key_Backspace, {}, flags.mid(4), 0},
      {"combining accent", QStringLiteral("cafe\u0301"), 5, 5, Qt::Key_Backspace, {}, "caf", 3},
      {"combining accent forward", QStringLiteral("e\u0301x"), 0, 0, Qt::Key_Delete, {}, "x", 0},
      {"CJK", QStringLiteral("日本語"), 3, 3, Qt::Key_Backspace, {}, QStringLiteral("日本"), 2},
      {"RTL letter", QStringLiteral("שלום"), 4, 4, Qt::Key_Backspace, {}, QStringLiteral("שלו"), 3},
      {"range widened over half a pair", QStringLiteral("a\U0001F600b"), 1, 2, Qt::Key_Backspace, {}, "ab", 1},
      {"range", "abcdef", 3, 1, Qt::Key_Delete, {}, "adef", 1},
      {"word backward", "hello world", 11, 11, Qt::Key_Backspace, kCtrl, "hello ", 6},
      {"word backward takes the space", "hello world", 6, 6, Qt::Key_Backspace, kCtrl, "world", 0},
      {"word forward", "hello world", 0, 0, Qt::Key_Delete, kCtrl, " world", 0},
      {"RTL word", QStringLiteral("שלום עולם"), 9, 9, Qt::Key_Backspace, kCtrl, QStringLiteral("שלום "), 5},
      {"to row start", "abc def\nxyz", 4, 4, Qt::Key_Backspace, kCtrlShift, "def\nxyz", 0},
      {"to row end", "abc def\nxyz", 4, 4, Qt::Key_Delete, kCtrlShift, "abc \nxyz", 4},
      {"backspace at 0", "abc", 0, 0, Qt::Key_Backspace, {}, "abc", 0},
      {"delete at end", "abc", 3, 3, Qt::Key_Delete, {}, "abc", 3},
      {"newline", "ab\ncd", 3, 3, Qt::Key_Backspace, {}, "abcd", 2},
  };
  // With 40 columns none of these texts wraps, so row edges are line edges. The key must count as
  // handled even where nothing can be deleted, as with Backspace at 0.
  for (const DeleteCase &c : cases) {
    Field f(c.text, 40);
    f.host.setSelection(c.base, c.extent);
    EXPECT_TRUE(f.key(c.key, c.mods)) << c.name;
    EXPECT_EQ(f.text(), c.expected) << c.name;
    EXPECT_EQ(f.selection(), EditorSelection::caret(c.caret)) << c.name;
  }
}

TEST(KeyboardActionsTest, ReadOnlyRefusesEveryEdit) {
  Field f("abc");
  f.host.m_readOnly = true;
  f.caret(2);
  f.key(Qt::Key_Backspace);
  f.key(Qt::Key_Delete, kCtrl);
  f.actions.invoke({.kind = EditingOperationKind::swapAdjacentCharacters});
  f.key(Qt::Key_X, Qt::NoModifier, "x");
  f.key(Qt::Key_Return);
  EXPECT_EQ(f.text(), "abc");
  // Unchanged text alone could hide an edit that put back the same characters; the empty list
  // shows that the host recorded no cause for any of the five attempts.
  EXPECT_TRUE(f.host.causes.isEmpty());
  f.key(Qt::Key_Left);  // moving still works
  EXPECT_EQ(f.selection(), EditorSelection::caret(1));
}

struct MoveCase {
  const char *name;
  qsizetype base;
  qsizetype extent;
  int key;
  Qt::KeyboardModifiers mods;
  EditorSelection expected;
};

// The words of the text lie at 0..5, 6..11, 12..15 and 16..19. Paragraph down stops at 15, before
// the newline, and Home from 13 stops at the wrap at 10 instead of the paragraph start at 0.
TEST(KeyboardActionsTest, HorizontalMovesAndShiftSelection) {
  // Rows of 10: "hello worl" | "d foo" (one paragraph), then "bar".
  const QList<MoveCase> cases = {
      {"collapse left", 2, 5, Qt::Key_Left, {}, EditorSelection::caret(2)},
      {"collapse right", 5, 2, Qt::Key_Right, {}, EditorSelection::caret(5)},
      {"shift grows", 2, 5, Qt::Key_Right, kShift, EditorSelection::range(2, 6)},
      {"shift shrinks", 2, 5, Qt::Key_Left, kShift, EditorSelection::range(2, 4)},
      {"shift back to the base gives a caret", 2, 3, Qt::Key_Left, kShift, EditorSelection::caret(2)},
      {"word right", 0, 0, Qt::Key_Right, kCtrl, EditorSelection::caret(5)},
      {"word right again", 5, 5, Qt::Key_Right, kCtrl, EditorSelection::caret(11)},
      {"word left", 15, 15, Qt::Key_Left, kCtrl, EditorSelection::caret(12)},
      {"word left over space", 12, 12, Qt::Key_Left, kCtrl, EditorSelection::caret(6)},
      {"select word right", 0, 0, Qt::Key_Right, kCtrlShift, EditorSelection::range(0, 5)},
      {"document end", 3, 3, Qt::Key_End, kCtrl, EditorSelection::caret(19)},
      {"select to document start", 3, 5, Qt::Key_Home, kCtrlShift, EditorSelection::range(3, 0)},
      {"paragraph down", 2, 2, Qt::Key_Down, kCtrl, EditorSelection::caret(15)},
      {"row start", 13, 13, Qt::Key_Home, {}, EditorSelection::caret(10)},
  };
  for (const MoveCase &c : cases) {
    Field f("hello world foo\nbar");
    f.host.setSelection(c.base, c.extent);
    f.key(c.key, c.mods);
    EditorSelection got = f.selection();
    // Only the offsets are compared here, so the side of a wrap is levelled out first; the next
    // test checks it.
    got.affinity = TextAffinity::Downstream;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Offset 10 is both the end of the first row and the start of the second, and only the affinity
// tells them apart. Upstream keeps the caret on the first row: a second End stays at 10 instead of
// running to 15, and Home goes back to 0 instead of staying at 10.
TEST(KeyboardActionsTest, EndGoesToTheRowEndUpstreamAndStaysThere) {
  Field f("hello world foo");
  f.caret(3);
  f.key(Qt::Key_End);
  EXPECT_EQ(f.selection().base, 10);
  EXPECT_EQ(f.selection().affinity, TextAffinity::Upstream);
  f.key(Qt::Key_End);
  EXPECT_EQ(f.selection().base, 10);
  f.key(Qt::Key_Home);
  EXPECT_EQ(f.selection(), EditorSelection::caret(0));
  f.key(Qt::Key_End, kShift);
  EXPECT_EQ(f.selection().base, 0);
  EXPECT_EQ(f.selection().extent, 10);
}

TEST(KeyboardActionsTest, ExpandingOperationsAnchorOnTheFarSide) {
  using K = EditingOperationKind;
  Field f("hello world");
  // A reversed selection expanding to the row start moves its extent, to the end its base.
  f.host.setSelection(8, 3);
  f.actions.invoke({.kind = K::expandToLineEdge, .forward = false, .collapseSelection = false});
  EXPECT_EQ(f.selection(), EditorSelection::range(8, 0));
  f.host.setSelection(8, 3);
  f.actions.invoke({.kind = K::expandToLineEdge, .forward = true, .collapseSelection = false});
  // The row ends at 10, not 11, because the 11-character text wraps after ten columns.
  EXPECT_EQ(f.selection().base, 10);
  EXPECT_EQ(f.selection().extent, 3);
  // extentAtIndex puts the base on the selection's near side.
  f.host.setSelection(8, 3);
  // The reversed selection 8 to 3 comes out running forward, 3 to 11, so the text already selected
  // stays covered.
  f.actions.invoke({.kind = K::expandToDocumentEdge, .forward = true, .collapseSelection = false});
  EXPECT_EQ(f.selection().base, 3);
  EXPECT_EQ(f.selection().extent, 11);
  // collapseAtReversal: crossing the base gives a caret there.
  f.host.setSelection(5, 6);
  // The extent would go from 6 to the word start at 0, past the base at 5. Without
  // collapseAtReversal the result would be the range 5 to 0.
  f.actions.invoke({.kind = K::moveByWord, .forward = false, .collapseSelection = false, .collapseAtReversal = true});
  EXPECT_EQ(f.selection(), EditorSelection::caret(5));
}

// The rows start at 0, 10, 14 and 17. From column 8 the caret is held to the row ends at 13 and
// 16, then lands on 17 + 8 = 25; taking the column anew from "xy" would give 19. Down on the last
// row goes to the end of the text, and Up on the first row to 0.
TEST(KeyboardActionsTest, VerticalMovesKeepTheColumnAndStopAtTheEdges) {
  // Rows: "0123456789" | "abc" | "xy" | "0123456789".
  Field f("0123456789abc\nxy\n0123456789");
  f.caret(8);
  f.key(Qt::Key_Down);
  EXPECT_EQ(f.selection().base, 13);
  f.key(Qt::Key_Down);
  EXPECT_EQ(f.selection().base, 16);
  f.key(Qt::Key_Down);
  EXPECT_EQ(f.selection().base, 25) << "the first x is kept through short rows";
  f.key(Qt::Key_Down);
  EXPECT_EQ(f.selection(), EditorSelection::caret(27));
  f.caret(4);
  f.key(Qt::Key_Up);
  EXPECT_EQ(f.selection(), EditorSelection::caret(0));
  f.caret(4);
  f.key(Qt::Key_Down, kShift);
  EXPECT_EQ(f.selection(), EditorSelection::range(4, 13));
  // Without a layout nothing moves.
  f.host.m_laidOut = false;
  f.caret(4);
  f.key(Qt::Key_Down);
  EXPECT_EQ(f.selection(), EditorSelection::caret(4));
}

TEST(KeyboardActionsTest, PagesMoveByTheViewport) {
  QString text;
  for (int i = 0; i < 30; ++i) text += QStringLiteral("line%1\n").arg(i, 2, 10, QChar(u'0'));
  Field f(text);
  f.caret(0);
  f.key(Qt::Key_PageDown);  // 100 px: five rows of 20
  EXPECT_EQ(f.selection().base, 5 * 7);
  f.key(Qt::Key_PageUp);
  EXPECT_EQ(f.selection().base, 0);
  // From the last numbered line a page reaches past the text, so the caret must stop at its end,
  // 210.
  f.caret(29 * 7);
  f.key(Qt::Key_PageDown);
  EXPECT_EQ(f.selection().base, text.size());
}

// The viewport is 100 px high, so a step is 80. From 700 a full step would reach 780 and is cut to
// 720; going up from there gives 640.
TEST(KeyboardActionsTest, ScrollByPageMovesEightTenthsAndStopsAtTheExtent) {
  Field f(QString(40, u'\n'));  // 41 rows, 820 px, extent 720
  f.actions.invoke({.kind = EditingOperationKind::scrollByPage, .direction = ScrollDirection::down});
  EXPECT_DOUBLE_EQ(f.host.scrollOffset(), 80);
  f.host.jumpTo(700);
  f.actions.invoke({.kind = EditingOperationKind::scrollByPage, .direction = ScrollDirection::down});
  EXPECT_DOUBLE_EQ(f.host.scrollOffset(), 720);
  f.actions.invoke({.kind = EditingOperationKind::scrollByPage, .direction = ScrollDirection::up});
  EXPECT_DOUBLE_EQ(f.host.scrollOffset(), 640);
}

TEST(KeyboardActionsTest, SwapsAdjacentGraphemes) {
  struct Case {
    QString text;
    qsizetype caret;
    QString expected;
    qsizetype caretAfter;
  };
  // The graphemes on either side of the caret change places and the caret ends after both. At the
  // end of the text the last two are swapped instead. With a single grapheme, or none before the
  // caret, nothing changes.
  const QList<Case> cases = {
      {"ab", 2, "ba", 2},
      {"abc", 1, "bac", 2},
      {QStringLiteral("a\U0001F600"), 3, QStringLiteral("\U0001F600a"), 3},
      {QStringLiteral("e\u0301x"), 2, QStringLiteral("xe\u0301"), 3},
      {"a", 1, "a", 1},
      {"ab", 0, "ab", 0},
  };
  for (const Case &c : cases) {
    Field f(c.text);
    f.caret(c.caret);
    f.actions.invoke({.kind = EditingOperationKind::swapAdjacentCharacters});
    EXPECT_EQ(f.text(), c.expected) << c.text.toStdString();
    EXPECT_EQ(f.selection(), EditorSelection::caret(c.caretAfter)) << c.text.toStdString();
  }
}

TEST(KeyboardActionsTest, TypesTextAndLeavesShortcutsAlone) {
  Field f("ac");
  f.caret(1);
  EXPECT_TRUE(f.key(Qt::Key_B, Qt::NoModifier, "b"));
  // No text is passed with Return, so the newline has to come from the key itself.
  EXPECT_TRUE(f.key(Qt::Key_Return));
  EXPECT_EQ(f.text(), "ab\nc");
  EXPECT_EQ(f.selection(), EditorSelection::caret(3));
  // Ctrl+B carries a control character as its text, which must not be inserted.
  EXPECT_FALSE(f.key(Qt::Key_B, kCtrl, "\x02"));
  EXPECT_FALSE(f.key(Qt::Key_4, Qt::AltModifier, "4")) << "an Alt chord is a command";
  EXPECT_FALSE(f.key(Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier, " "));
  EXPECT_FALSE(f.key(Qt::Key_Tab, Qt::NoModifier, "\t"));
  EXPECT_TRUE(f.key(Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@")) << "AltGr types";
  EXPECT_EQ(f.text(), "ab\n@c");
  // Typing over the selection 0..2 replaces "ab" with "z" instead of inserting beside it.
  f.host.setSelection(0, 2);
  f.key(Qt::Key_Z, Qt::NoModifier, "z");
  EXPECT_EQ(f.text(), "z\n@c");
  EXPECT_EQ(f.host.causes.last(), SelectionCause::keyboard);
}

// What the text is readied for between keys: the key the last one was, unless the last two
// went back and forth (a key typed and taken back, again and again).
TEST(KeyboardActionsTest, TheNextKeyForeseenFollowsTheLastTwo) {
  // Both rules together foresee the kind of the last key but one. In "bbbt" the last two differ,
  // so the opposite of t is expected and the shift is -1; "ttb" gives 1 in the same way. Before
  // any key the answer is typing.
  struct Case {
    const char *keys;  // t: a key typed, b: one taken back
    qsizetype shift;
  };
  const Case cases[] = {{"", 1}, {"t", 1}, {"tt", 1}, {"ttb", 1}, {"ttbb", -1}, {"tbtb", 1}, {"tbt", -1}, {"bbbt", -1}};
  for (const Case &c : cases) {
    Field f(QStringLiteral("some text to type into"));
    // Caret 10 leaves enough text before it for each Backspace in the cases to take a character.
    f.caret(10);
    for (const char *k = c.keys; *k; ++k)
      *k == 't' ? f.key(Qt::Key_X, {}, QStringLiteral("x")) : f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.actions.nextKeyShift(), c.shift) << c.keys;
  }
}

TEST(KeyboardActionsTest, EscapeDismissesTheToolbarOnly) {
  Field f("abc");
  EXPECT_FALSE(f.key(Qt::Key_Escape));
  f.host.showToolbar();
  EXPECT_TRUE(f.key(Qt::Key_Escape));
  EXPECT_FALSE(f.host.toolbarShown());
  // Escape closes the toolbar but must leave the selection handles alone.
  EXPECT_FALSE(f.host.handlesHidden);
}

TEST(KeyboardActionsTest, ClipboardKeysAndOverrides) {
  Field f("hello");
  f.key(Qt::Key_A, kCtrl);
  EXPECT_EQ(f.selection(), EditorSelection::range(0, 5));
  f.key(Qt::Key_C, kCtrl);
  EXPECT_EQ(f.system.content, "hello");
  f.key(Qt::Key_X, kCtrl);
  EXPECT_EQ(f.text(), "");
  // The cut left "hello" on the clipboard and an empty field, so the two pastes, one per binding,
  // give the word twice.
  f.key(Qt::Key_Insert, kShift);
  f.key(Qt::Key_V, kCtrl);
  EXPECT_EQ(f.text(), "hellohello");
  int overridden = 0;
  f.actions.setOverride(EditingOperationKind::pasteText, [&](const EditingOperation &) {
    ++overridden;
    return true;
  });
  // This override would report success if it were called, so the false below shows that it was
  // ignored.
  f.actions.setOverride(EditingOperationKind::dismissMenus, [&](const EditingOperation &) { return true; });
  f.key(Qt::Key_V, kCtrl);
  EXPECT_EQ(overridden, 1);
  EXPECT_EQ(f.text(), "hellohello");
  EXPECT_FALSE(f.key(Qt::Key_Escape)) << "dismissal is not overridable";
}

// A step that starts on an edge goes on to the next one: 7 leads to 13, and 8, a paragraph start,
// back to 0. At the end of the document it stays put. A space is a range of its own, and the end
// of the text gives an empty range.
TEST(TextBoundariesTest, StepsAndWordRanges) {
  const QString text = QStringLiteral("one two\nthree");
  const ParagraphBoundary paragraphs(text);
  EXPECT_EQ(stepBeyond(paragraphs, {2, TextAffinity::Downstream}, true, text.size()).offset, 7);
  EXPECT_EQ(stepBeyond(paragraphs, {7, TextAffinity::Downstream}, true, text.size()).offset, 13);
  EXPECT_EQ(stepBeyond(paragraphs, {8, TextAffinity::Downstream}, false, text.size()).offset, 0);
  const DocumentBoundary document(text.size());
  EXPECT_EQ(stepBeyond(document, {13, TextAffinity::Downstream}, true, text.size()).offset, 13);
  EXPECT_EQ(wordRangeIn(u"one two", 5), (TextRange{4, 7}));
  EXPECT_EQ(wordRangeIn(u"one two", 3), (TextRange{3, 4}));
  EXPECT_EQ(wordRangeIn(u"one two", 7), (TextRange{7, 7}));
  EXPECT_EQ(previousGrapheme(QStringLiteral("x\U0001F600"), 3), 1);
  EXPECT_EQ(nextGrapheme(QStringLiteral("x\U0001F600"), 1), 3);
}

}  // namespace
}  // namespace tuvo
