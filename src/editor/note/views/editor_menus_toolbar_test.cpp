/*
 * Checks how the note editor's floating controls are placed and behave: the selection toolbar with
 * its menu and link row, the gutter button on empty lines, the flash highlight, tooltips in
 * embedded blocks, the blank room after the text and the voice icon. Pure functions are called
 * with fixed numbers, while the widget tests open a note through the shared fixture, send real
 * mouse and key events and then read back widgets, text and selection. Changes reach the widgets
 * through the event loop, so input is followed by settle() or waitUntil() before the result is
 * read. Widgets are found by object name, which makes those names part of what is tested. Offsets
 * passed to carets and selections count characters in the literal note text, so editing a literal
 * shifts them.
 */
#include "editor/note/views/editor_menus_fixture.h"

#include "editor/field/link_editor_panel.h"
#include "editor/field/popup_host.h"
#include "editor/field/views/embedded_block_support.h"
#include "editor/field/views/flash_highlight.h"
#include "editor/field/views/selection_toolbar_overlay.h"
#include "editor/note/views/line_command_buttons.h"
#include "editor/note/views/note_overlays.h"
#include "editor/note/views/voice_status_glyph.h"
#include "ui/kit/icon_glyph.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using ToolbarTest = EditorMenusTest;

// --- placement ---

struct LayoutCase {
  // Streamed into each expectation, so a failure tells which row of the table broke.
  const char *name;
  QRectF first;
  // Equal to the first rect when the selection sits on one line; a bubble below is measured from
  // this one, a bubble above from the first.
  QRectF last;
  QRectF visible;
  double menuHeight;  // 0: no menu
  QRectF bubble;
  // Empty exactly in the rows without a menu, so the check also proves that no menu rect is made
  // up.
  std::optional<double> menuTop;
  bool above;
};

// The expected numbers follow from a gap of 6 between selection, bubble and menu and a margin of 8
// inside the visible rect. The bubble's left edge sits 9 left of the selection, so x 100 gives 91,
// until the right margin stops it at 800 - 8 - 200 = 592.
TEST(SelectionToolbarLayoutTest, PlacesBubbleAndMenuInsideTheVisiblePart) {
  const QSizeF overlay(800, 600);
  const QRectF all(0, 0, 800, 600);
  const QSizeF bubble(200, 40);
  // First row: the line ends at 120, so the bubble starts at 126, ends at 166 and the menu starts
  // at 172. Second row: below would be 586 to 626, past 592, so the bubble goes to 500 - 6 - 40 =
  // 454 and the menu to 454 - 6 - 300 = 148. Fifth row: a menu of 350 fits neither 220 below the
  // bubble nor 286 above the selection, so it takes the upper side and is clamped to 8.
  const LayoutCase cases[] = {
      {"below the selection, menu under the bubble", {100, 100, 50, 20}, {100, 100, 50, 20}, all, 300,
       {91, 126, 200, 40}, 172, false},
      {"near the bottom: above the first line, menu above the bubble", {100, 500, 50, 20}, {100, 560, 50, 20}, all,
       300, {91, 454, 200, 40}, 148, true},
      {"neither side fits: clamped inside below", {100, 10, 50, 20}, {100, 30, 50, 20}, {0, 0, 800, 60}, 0,
       {91, 12, 200, 40}, std::nullopt, false},
      {"menu flips above the selection", {100, 400, 50, 20}, {100, 400, 50, 20}, all, 300, {91, 426, 200, 40}, 94,
       false},
      {"menu on the roomier side, clamped", {100, 300, 50, 20}, {100, 300, 50, 20}, all, 350, {91, 326, 200, 40}, 8,
       false},
      {"right edge clamps the bubble", {790, 100, 5, 20}, {790, 100, 5, 20}, all, 0, {592, 126, 200, 40},
       std::nullopt, false},
      {"selection scrolled above the visible part", {100, 100, 50, 20}, {100, 100, 50, 20}, {50, 150, 400, 100}, 0,
       {91, 158, 200, 40}, std::nullopt, false},
  };
  for (const LayoutCase &c : cases) {
    // The layout takes an absent menu as an empty optional, not as a size of zero height. The
    // width 236 is the one the real menu is checked for further down.
    const std::optional<QSizeF> menu =
        c.menuHeight > 0 ? std::optional<QSizeF>(QSizeF(236, c.menuHeight)) : std::nullopt;
    // The bubble and the menu are placed in one call because the menu's side depends on where the
    // bubble ended up.
    const SelectionToolbarPlacement p = selectionToolbarLayout(overlay, {}, c.first, c.last, c.visible, bubble, menu);
    EXPECT_EQ(p.bubble, c.bubble) << c.name;
    EXPECT_EQ(p.bubbleAbove, c.above) << c.name;
    EXPECT_EQ(p.menu ? std::optional<double>(p.menu->top()) : std::nullopt, c.menuTop) << c.name;
  }
}

// --- the overlay over a controller, with a fake host ---

class FakeHost final : public PopupHost {
public:
  // Tasks wait here until runFrame() is called; queuing one runs nothing by itself.
  QList<std::function<void()>> frames;
  void insertEntry(const void *) override {}
  void removeEntry(const void *) override {}
  void registerPop(const void *, std::function<void()>) override {}
  void unregisterPop(const void *) override {}
  void afterFrame(std::function<void()> task) override { frames.append(std::move(task)); }
  void runFrame() {
    // The list is emptied before the tasks run, so a task that queues another neither disturbs the
    // loop nor runs it in the same frame; it waits for the next runFrame().
    const auto tasks = std::exchange(frames, {});
    for (const auto &t : tasks) t();
  }
};

// The entry's callback records whether the menu was open at the moment it ran, which a check after
// the click could not tell.
TEST_F(ToolbarTest, ATurnIntoChoiceClosesTheMenuBeforeItRuns) {
  QWidget window;
  window.resize(700, 500);
  window.show();
  FakeHost host;
  LinkEditorPanel panel;
  // Declared after the window and the panel it is built on, so it is destroyed before both.
  SelectionToolbarOverlay overlay(panel, &window);
  // Three outcomes: empty means the choice never ran, true means it ran with the menu still open,
  // false means the menu was closed first.
  std::optional<bool> openWhenRun;
  SelectionToolbarRequest request;
  // The rects are given in global coordinates, while the bubble is checked in the window's own; a
  // line from 100 to 120 there puts the bubble at 126 wherever the window sits on screen.
  request.firstLineRect = QRectF(window.mapToGlobal(QPoint(40, 100)), QSizeF(80, 20));
  request.lastLineRect = request.firstLineRect;
  request.visibleRect = QRectF(window.mapToGlobal(QPoint(0, 0)), QSizeF(700, 500));
  request.blockLabel = u"Text"_s;
  // With Markdown off, the entry whose fourth value is true must show a Markdown note in place of
  // its shortcut hint, yet still be clickable.
  request.markdownOn = false;
  request.turnIntoEntries = {{u"Text"_s, 0, std::nullopt, false, {}},
                             {u"Code block"_s, 0, u"```"_s, true, [&] { openWhenRun = panel.turnIntoOpen(); }}};
  // One button has no shortcut and one has, to cover both tooltip forms: the label alone, and
  // label, two spaces, shortcut.
  request.buttons = {{u"bold"_s, u"Bold"_s, 0, false, std::nullopt, {}},
                     {u"italic"_s, u"Italic"_s, 0, true, u"Ctrl+I"_s, {}}};
  panel.show(&host, request);
  settle();
  QWidget *bubble = window.findChild<QWidget *>(u"selection-bubble"_s);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->height(), 40);
  EXPECT_EQ(bubble->y(), 126) << "under the selection";
  EXPECT_EQ(window.findChild<QWidget *>(u"selection-bold"_s)->toolTip(), u"Bold"_s);
  EXPECT_EQ(window.findChild<QWidget *>(u"selection-italic"_s)->toolTip(), u"Italic  Ctrl+I"_s);
  EXPECT_TRUE(window.findChild<FormatButton *>(u"selection-italic"_s)->active());

  QWidget *block = window.findChild<QWidget *>(u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  settle();
  ASSERT_TRUE(panel.turnIntoOpen());
  QWidget *menu = overlay.menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), u"selection-block-menu"_s);
  EXPECT_EQ(menu->width(), 236);
  bubble = overlay.bubble();  // made again with the button tinted
  // QRect::bottom() is y + height - 1, hence the + 1 before the gap of 6: 126 + 40 + 6 = 172.
  EXPECT_EQ(menu->y(), bubble->geometry().bottom() + 1 + 6) << "on the far side of the bubble";
  QWidget *code = menu->findChild<QWidget *>(u"selection-block-Code block"_s);
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code->findChild<QWidget *>(u"selection-block-markdown"_s), nullptr) << "Markdown in place of ```";
  EXPECT_EQ(code->accessibleName(), u"Code block, Requires Markdown"_s);
  // A menu that took the focus would pull it out of the text being edited.
  EXPECT_EQ(menu->focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(code, Qt::LeftButton, {}, code->rect().center());
  settle();
  ASSERT_TRUE(openWhenRun.has_value()) << "stays selectable without Markdown";
  EXPECT_FALSE(*openWhenRun) << "the menu closed before the choice ran";
  EXPECT_EQ(overlay.menu(), nullptr);
  panel.hide();
  settle();
  EXPECT_EQ(window.findChild<QWidget *>(u"selection-bubble"_s), nullptr);
}

// --- in the real editor ---

TEST_F(ToolbarTest, SelectingTextShowsTheToolbarAndTurnIntoChangesTheLine) {
  auto editor = open(u"Title\none word here\n"_s);
  // Offsets 10 to 14 cover "word": the title and its line break take 0 to 5 and "one " takes 6 to
  // 9.
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  QWidget *bubble = nullptr;
  // The macro ends the test if the wait fails fatally; otherwise the code below would go on with a
  // null bubble.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (bubble = shown(*editor, u"selection-bubble"_s)) != nullptr; }));
  EXPECT_TRUE(editor->textField().hasFocus());
  // The rect at the end of the selection is in content coordinates; it goes through the viewport
  // into the editor's coordinates before it is compared with the bubble.
  const std::optional<QRectF> box = editor->textField().caretRectFor({14});
  const int below = editor->textField().viewport()->mapTo(editor.get(),
                                                          editor->textField().toViewport(box->bottomLeft()).toPoint()).y();
  EXPECT_GE(bubble->y(), below) << "under the selection";
  for (const char *id : {"selection-block", "selection-bold", "selection-italic", "selection-strikethrough",
                         "selection-code", "selection-link"})
    EXPECT_NE(shown(*editor, QString::fromUtf8(id)), nullptr) << id;
  EXPECT_EQ(shown(*editor, u"selection-bold"_s)->toolTip(), u"Bold"_s) << "no binding handed over";

  QWidget *block = shown(*editor, u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  settle();
  QWidget *quote = shown(*editor, u"selection-block-Quote"_s);
  ASSERT_NE(quote, nullptr);
  EXPECT_TRUE(editor->textField().hasFocus()) << "the buttons never take the focus";
  QTest::mouseClick(quote, Qt::LeftButton, {}, quote->rect().center());
  settle();
  // Only part of the line was selected, but the quote mark goes to the start of the line, since
  // turning into a block works on whole lines.
  EXPECT_EQ(text(*editor), u"Title\n> one word here\n"_s);
  EXPECT_EQ(shown(*editor, u"selection-block-menu"_s), nullptr);
}

// Follows one panel through three rounds: a blank address that is refused, Escape back to the
// buttons, and a second link that is applied. The order matters, because the spaces left in the
// field by the first round are what the later empty-field check would catch.
TEST_F(ToolbarTest, LinkRowKeepsBlankAddressesEscapesBackAndLinks) {
  auto editor = open(u"Title\nsee word here\n"_s);
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  QWidget *link = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (link = shown(*editor, u"selection-link"_s)) != nullptr; }));
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  settle();
  QLineEdit *field = nullptr;
  // The field may appear before it has the focus, and the keys typed next need both.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    field = shown<QLineEdit>(*editor, u"selection-link-field"_s);
    return field && field->hasFocus();
  }));
  EXPECT_EQ(field->placeholderText(), u"Paste or type a link"_s);
  EXPECT_EQ(field->size(), QSize(230, 30));
  EXPECT_EQ(shown(*editor, u"selection-bold"_s), nullptr) << "the link row stands in for the buttons";
  EXPECT_EQ(shown(*editor, u"selection-link-cancel"_s)->toolTip(), u"Back to formatting  esc"_s);
  EXPECT_EQ(shown(*editor, u"selection-link-apply"_s)->accessibleName(), u"Link"_s);

  // Three spaces are not an empty string, so this catches a check that looks only at the length.
  QTest::keyClicks(field, u"   "_s);
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  LinkEditorPanel &panel = editor->core().linkPanel();
  EXPECT_TRUE(panel.linkEditorOpen()) << "an address of spaces keeps the panel";
  EXPECT_EQ(field->text(), u"   "_s);
  EXPECT_EQ(text(*editor), u"Title\nsee word here\n"_s);

  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(panel.linkEditorOpen());
  EXPECT_TRUE(panel.isShown()) << "Escape steps back to the buttons, the toolbar stays";
  EXPECT_NE(shown(*editor, u"selection-bold"_s), nullptr);
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return editor->textField().hasFocus(); }));

  // The button is looked up again, since the link row had replaced the button row after `link` was
  // found.
  QTest::mouseClick(shown(*editor, u"selection-link"_s), Qt::LeftButton, {}, QPoint(15, 15));
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    field = shown<QLineEdit>(*editor, u"selection-link-field"_s);
    return field && field->hasFocus();
  }));
  EXPECT_EQ(field->text(), QString()) << "a new link editing starts empty";
  // The outer spaces are dropped, the two inner ones become %20, and the angle brackets let the
  // parentheses stand in the Markdown target as typed: " a b (c) " becomes <a%20b%20(c)>.
  QTest::keyClicks(field, u" a b (c) "_s);
  QWidget *apply = shown(*editor, u"selection-link-apply"_s);
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
  settle();
  EXPECT_EQ(text(*editor), u"Title\nsee [word](<a%20b%20(c)>) here\n"_s);
  EXPECT_FALSE(panel.isShown());
  EXPECT_EQ(shown(*editor, u"selection-bubble"_s), nullptr);
}

TEST_F(ToolbarTest, APressOutsideTheLinkRowHidesTheToolbar) {
  auto editor = open(u"Title\nsee word here\n\n\n"_s);
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return shown(*editor, u"selection-bubble"_s) != nullptr; }));
  // Opens the link row straight from the core, so this test does not depend on the button click
  // covered above.
  editor->core().startLink();
  settle();
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return shown(*editor, u"selection-link-field"_s) != nullptr; }));
  QWidget *viewport = editor->textField().viewport();
  // The bottom right corner of the viewport is inside the text field but away from the link row,
  // so the press counts as one outside.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, viewport->height() - 4));
  settle();
  EXPECT_FALSE(editor->core().linkPanel().isShown());
  EXPECT_EQ(shown(*editor, u"selection-bubble"_s), nullptr);
}

// --- line command buttons ---

TEST(EmptyLineTest, StartOfAnEmptyLineOnly) {
  // Offsets: "a" is 0, the empty line starts at 2, the line of two spaces covers 3 and 4, and "b"
  // is 6. So 4 lies between two blanks, and 99 is past the end.
  const QString text = u"a\n\n  \nb"_s;
  EXPECT_EQ(emptyLineStartAt(text, 2), 2);
  EXPECT_EQ(emptyLineStartAt(text, 0), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(text, 4), std::nullopt) << "blanks are not empty";
  EXPECT_EQ(emptyLineStartAt(text, -1), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(text, 99), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(u"a\n"_s, 2), 2) << "the empty last line";
  // An empty text is one empty line, and its answer is offset 0, which must not be confused with
  // no answer.
  EXPECT_EQ(emptyLineStartAt(QString(), 0), 0);
}

class LineCommandTest : public EditorMenusTest {
protected:
  // The result is in content coordinates, as hover() expects. The offset must have a caret rect,
  // because the optional is dereferenced unchecked.
  static QPointF centreOf(NoteEditor &editor, qsizetype offset) {
    return editor.textField().caretRectFor({offset})->center();
  }
  // Takes a content position and converts it with the current scroll, so a point found by
  // centreOf() can be passed straight in.
  static void hover(NoteEditor &editor, QPointF content) {
    EditorTextField &field = editor.textField();
    QTest::mouseMove(field.viewport(), field.toViewport(content).toPoint());
    settle();
  }
  // Settles first, so the marks belong to the latest caret, hover or menu change, and returns a
  // list of its own that later changes leave alone.
  static QList<GutterMark> marks(NoteEditor &editor) {
    settle();
    return editor.overlays().lineCommands().marks();
  }
};

// The caret stands on an empty line here, which would normally bring up the button; the intro
// shown in an empty note takes its place.
TEST_F(LineCommandTest, EmptyNoteShowsNoMarker) {
  auto editor = open(QString());
  editor->textField().setFocus();
  settle();
  EXPECT_TRUE(editor->bodyState().introShown);
  EXPECT_TRUE(marks(*editor).isEmpty());
  EXPECT_EQ(shown(*editor, u"line-commands"_s), nullptr);
}

// The empty line is at offset 10: "abc" covers 6 to 8 and its line break is 9. With the caret kept
// in "abc", a mark can come only from the pointer.
TEST_F(LineCommandTest, HoverShowsTheButtonOnlyNearAnEmptyLinesCentre) {
  auto editor = open(u"Title\nabc\n\nxyz\n"_s);
  caret(*editor, 7);  // inside "abc": the caret's line is not empty
  const double line = editor->textField().lineHeightAt(10);
  const QPointF centre = centreOf(*editor, 10);
  hover(*editor, centre);
  ASSERT_EQ(marks(*editor).size(), 1);
  EXPECT_EQ(marks(*editor).first().offset, 10);
  EXPECT_TRUE(marks(*editor).first().hovered);
  LineCommandButton *button = shown<LineCommandButton>(*editor, u"line-commands"_s);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isSelected());
  EXPECT_EQ(button->toolTip(), u"Commands"_s);
  EXPECT_EQ(button->accessibleName(), u"Commands"_s);
  const double padding = editor->bodyState().geometry.sidePadding;
  // The larger value wins, and both are equal at a padding of 46. A padding of 60 gives 26 rather
  // than 19; a padding of 30 gives 4, where the first formula would put the button at -4, off the
  // left edge.
  EXPECT_EQ(button->x(), int(std::lround(std::max(padding - 34, (padding - 22) / 2))));
  // 11 is half of the button's 22, and one pixel of slack allows for rounding to whole pixels.
  EXPECT_NEAR(button->y() + 11, editor->textField().toViewport(centre).y(), 1) << "centred on the line";

  hover(*editor, centre - QPointF(0, 0.6 * line));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "0.6 of a line above the centre";
  hover(*editor, centreOf(*editor, 7));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "a line with text";
  hover(*editor, centre);
  EXPECT_EQ(marks(*editor).size(), 1);
  // The event is sent by hand, so the result does not depend on where the pointer really is.
  // sendEvent() delivers it at once and does not take ownership, so it can live on the stack.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(editor->textField().viewport(), &leave);
  EXPECT_TRUE(marks(*editor).isEmpty()) << "leaving the body clears it";
}

// Empty lines start at 6 and 11, and offset 17 lies between the two blanks of the last line of
// text. The caret and the pointer each give a mark, and they merge into one when they meet.
TEST_F(LineCommandTest, CaretLineAndHoveredLine) {
  auto editor = open(u"Title\n\nabc\n\nxyz\n  \n"_s);
  caret(*editor, 6);
  ASSERT_EQ(marks(*editor).size(), 1);
  EXPECT_FALSE(marks(*editor).first().hovered);
  EXPECT_FALSE(shown<LineCommandButton>(*editor, u"line-commands"_s)->isSelected());

  hover(*editor, centreOf(*editor, 11));
  QList<GutterMark> both = marks(*editor);
  ASSERT_EQ(both.size(), 2) << "the caret's line and the hovered one";
  EXPECT_EQ(both[0].offset, 6);
  EXPECT_FALSE(both[0].hovered);
  EXPECT_EQ(both[1].offset, 11);
  EXPECT_TRUE(both[1].hovered);

  hover(*editor, centreOf(*editor, 6));
  ASSERT_EQ(marks(*editor).size(), 1) << "one button when the caret's line is the hovered one";
  EXPECT_TRUE(marks(*editor).first().hovered);

  // The hover mark has to go first; otherwise it would remain at 6 and hide whether the caret on a
  // line of blanks gives one.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(editor->textField().viewport(), &leave);
  caret(*editor, 17);  // the line of two blanks
  EXPECT_TRUE(marks(*editor).isEmpty());
}

TEST_F(LineCommandTest, NoButtonOnTheCaretLineWhileTheMenuIsOpenAndPressingOpensIt) {
  auto editor = open(u"Title\n\nabc\n"_s);
  caret(*editor, 6);
  LineCommandButton *button = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      waitUntil([&] { return (button = shown<LineCommandButton>(*editor, u"line-commands"_s)) != nullptr; }));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return editor->core().slashMenu().isShown(); }));
  QLineEdit *search = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    search = shown<QLineEdit>(*editor, u"slash-command-search"_s);
    return search && search->hasFocus();
  }));
  // The search field has the focus now, but the note's caret must stay on its line, since that is
  // where a command would apply.
  EXPECT_EQ(editor->core().value().selection, markdown::EditorSelection::caret(6));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "the menu is open";
  QTest::keyClick(search, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return editor->textField().hasFocus(); }));
  EXPECT_EQ(marks(*editor).size(), 1) << "back with the menu closed";
}

// Both sources of a mark are tried at once, caret and pointer on the same empty line. The hover
// line itself must be empty too, not just left undrawn.
TEST_F(LineCommandTest, ReadOnlyNotesHaveNoButtons) {
  auto editor = open(u"Title\n\nabc\n"_s, [](NoteEditorPane &p) { p.readOnly = true; });
  caret(*editor, 6);
  hover(*editor, centreOf(*editor, 6));
  EXPECT_TRUE(marks(*editor).isEmpty());
  EXPECT_EQ(editor->overlays().lineCommands().hoverLine(), std::nullopt);
}

// --- flash, embedded blocks ---

TEST_F(ToolbarTest, AFlashOverLineBreaksCoversOnlyTheTextLines) {
  auto editor = open(u"Title\n\n\nfirst line\nsecond line\n\n\nafter\n"_s);
  const QString body = text(*editor);
  const qsizetype from = 6;
  const qsizetype to = body.indexOf(u"after"_s);
  editor->flashRange({from, to});
  settle();
  FlashHighlight *flash = editor->overlays().flash();
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->objectName(), u"note-flash"_s);
  const std::optional<QRectF> band = flash->shownBand();
  ASSERT_TRUE(band.has_value());
  EditorTextField &field = editor->textField();
  const qsizetype first = body.indexOf(u"first"_s);
  // 11 is the length of "second line", which gives the offset just behind its last letter.
  const qsizetype secondEnd = body.indexOf(u"second line"_s) + 11;
  const double top = field.toViewport(field.rowRectAt({first})->topLeft()).y();
  // Upstream affinity asks for the row that ends at this offset, not one that begins there.
  const double bottom = field.toViewport(field.rowRectAt({secondEnd, TextAffinity::Upstream})->bottomLeft()).y();
  EXPECT_DOUBLE_EQ(band->top(), top);
  EXPECT_DOUBLE_EQ(band->bottom(), bottom);
  // Offsets 6 and 7 are both line breaks, so nothing is left once they are trimmed.
  EXPECT_EQ(flashBandRect(field, {6, 8}, body), std::nullopt) << "only line breaks: nothing to point at";
  EXPECT_TRUE(flash->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return flash->progress() >= 1.0; }));
}

// The inner tooltip is made before its block has a scope and must still pick the scope up
// afterwards. Inside a scope the text becomes HTML to carry the font size, so the angle brackets
// of the file name have to be escaped; outside it stays as given.
TEST(EmbeddedBlockTest, TooltipScalesInsideAScopeAndScopesTellOnlyChanges) {
  QWidget block;
  QWidget outside;
  auto *button = new QWidget(&block);
  BlockTooltip plain(&outside, u"Remove <file>"_s);
  EXPECT_EQ(plain.shownText(), u"Remove <file>"_s) << "outside any block: a plain tooltip";
  BlockTooltip inner(button, u"Remove <file>"_s, TooltipTrigger::manual);
  EXPECT_EQ(inner.shownText(), u"Remove <file>"_s);
  // Owned by the block through its parent, so it needs no delete; the button finds it by way of
  // the same block.
  auto *scope = new EmbeddedBlockScope(&block, 1.5);
  EXPECT_EQ(EmbeddedBlockScope::of(button), scope);
  EXPECT_EQ(inner.shownText(), u"<span style=\"font-size:20px\">Remove &lt;file&gt;</span>"_s);
  int told = 0;
  QObject::connect(scope, &EmbeddedBlockScope::changed, [&] { ++told; });
  // Setting the same scale again must stay silent, so listeners do no work for nothing.
  scope->setTextScale(1.5);
  EXPECT_EQ(told, 0);
  scope->setTextScale(1.25);
  EXPECT_EQ(told, 1);
  block.resize(30, 20);
  EXPECT_EQ(ownRect(block), QRectF(0, 0, 30, 20));
}

// --- the field's blank room after the last line ---

TEST(TailSpaceTest, SpacerFollowsTheViewportAndExtendsTheScroll) {
  // The arguments are the wanted room, the viewport height when it was measured, if known, and the
  // height now. The spacer grows or shrinks with the difference: 120 + (350 - 300) = 170, while
  // 120 + (100 - 300) would be -80 and stops at 0.
  EXPECT_EQ(tailSpacerHeightFor(0, std::nullopt, 300), 0) << "no tail space, no spacer";
  EXPECT_EQ(tailSpacerHeightFor(120, std::nullopt, 300), 120);
  EXPECT_EQ(tailSpacerHeightFor(120, 300, 350), 170) << "the viewport grew since the measurement";
  EXPECT_EQ(tailSpacerHeightFor(120, 300, 100), 0) << "never below 0";

  EditorTextField field;
  QString text;
  // Sixty lines are taller than the 300 high field, so there is already a scroll range to compare
  // with.
  for (int i = 0; i < 60; ++i) text += u"line "_s + QString::number(i) + u'\n';
  field.setText(text);
  field.resize(400, 300);
  field.show();
  EditorMenusTest::settle();
  field.layoutViewport();
  const double plain = field.maxScrollOffset();
  ASSERT_GT(plain, 0);
  // Passing the current height as the measured one makes the difference zero, so the spacer is
  // exactly 150.
  field.setTailSpace(150, field.viewportHeight());
  EXPECT_DOUBLE_EQ(field.tailSpacerHeight(), 150);
  EXPECT_DOUBLE_EQ(field.maxScrollOffset(), plain + 150);
  // Far past any possible end, so the view lands on the largest offset allowed.
  field.jumpTo(1e9);
  EXPECT_NEAR(field.scrollOffset(), plain + 150, 0.5) << "the view scrolls into the blank room";
  field.setTailSpace(0);
  EXPECT_DOUBLE_EQ(field.maxScrollOffset(), plain);
  EXPECT_NEAR(field.scrollOffset(), plain, 0.5) << "pulled back when the room goes";
}

TEST(VoiceStatusGlyphTest, GlyphPerState) {
  // Playing wins over a failure that is still set. Icons are compared by address, so the same icon
  // object must be returned on both sides.
  EXPECT_EQ(voiceStatusGlyphFor(true, VoicePlaybackFailure::unreadable), &iconPause());
  EXPECT_EQ(voiceStatusGlyphFor(false, std::nullopt), &iconPlay());
  EXPECT_EQ(voiceStatusGlyphFor(false, VoicePlaybackFailure::notDownloaded), &iconCloudOff());
  EXPECT_EQ(voiceStatusGlyphFor(false, VoicePlaybackFailure::unreadable), &iconWarning());
  VoiceStatusGlyph glyph(16, Qt::black);
  // The second argument is busy; with it set there is no icon at all, and null stands for the
  // ring.
  glyph.setState(false, true, std::nullopt);
  EXPECT_EQ(glyph.glyph(), nullptr) << "busy: the spinning ring";
  glyph.setState(true, false, std::nullopt);
  EXPECT_EQ(glyph.glyph(), &iconPause());
}

}  // namespace
}  // namespace tuvo
