/*
 * Drives the slash command menu through a real note editor with simulated keys, clicks and mouse
 * moves, then checks the visible widgets, the menu's state in the core and the note's text. A case
 * puts the caret on an empty line and types "/"; the search field case clicks the plus button
 * instead. Some cases also call the label, hint and geometry functions directly with fixed values.
 * Results that may arrive later than one round of events, such as tooltips, focus and scrolling,
 * are waited for.
 */
#include "editor/note/views/editor_menus_fixture.h"

#include "editor/field/slash_command_menu.h"
#include "editor/field/views/slash_command_views.h"
#include "editor/field/views/slash_menu_frame.h"
#include "editor/field/views/slash_menu_geometry.h"
#include "editor/note/views/note_formatting_bridge.h"
#include "editor/note/views/note_overlays.h"
#include "ui/kit/views/key_cap_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using SlashMenuTest = EditorMenusTest;

// A type missing from the table gives a default command, so a mistake here shows up as a wrong
// value in the caller's check.
SlashCommand commandOf(SlashCommandType type) {
  for (const SlashCommand &c : slashCommands())
    if (c.type == type) return c;
  return {};
}

// Types "/" at the end of the note and waits for the card.
SlashMenuFrame *typeSlash(NoteEditor &editor) {
  QTest::keyClicks(&editor.textField(), u"/"_s);
  EditorMenusTest::settle();
  SlashMenuFrame *frame = nullptr;
  // The predicate stores the frame on each try, so the pointer returned is the one from the last
  // try; callers test it for null before use.
  waitUntil([&] {
    frame = editor.overlays().slashFrame();
    return frame && frame->isVisible();
  });
  return frame;
}

TEST_F(SlashMenuTest, TypingSlashOpensTheCardUnderTheCaretWithGroupsAndRows) {
  auto editor = open(u"Title\n\n"_s);
  // The extra height leaves room for the card below the caret, which the position check relies on.
  editor->resize(640, 900);
  settle();
  caret(*editor, 7);
  SlashMenuFrame *frame = typeSlash(*editor);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), u"slash-command-menu"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), frame);
  // The caret stood at 7, the end of the text, and the typed slash moved it to 8. Its rectangle is
  // in the field's own coordinates, so it goes through the viewport to the window, where the
  // card's y is measured.
  const QRectF caretRect = *editor->textField().caretRectFor({8});
  const QPoint caretBottom =
      editor->textField().viewport()->mapTo(editor->window(), editor->textField().toViewport(caretRect.bottomLeft()).toPoint());
  EXPECT_GE(frame->y(), caretBottom.y()) << "the card opens under the caret";
  EXPECT_NE(shown(*editor, u"slash-command-group-write"_s), nullptr);
  EXPECT_NE(shown(*editor, u"slash-command-group-blocks"_s), nullptr);
  EXPECT_NE(shown(*editor, u"slash-command-checklist"_s), nullptr);
  EXPECT_NE(shown(*editor, u"slash-command-inserts"_s), nullptr);
  EXPECT_NE(shown(*editor, u"slash-command-image"_s), nullptr) << "insert entries are tiles";
  EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(editor->textField().hasFocus()) << "typing goes on in the note";

  // Every row sits where the scrolling counts on it.
  const QList<SlashCommand> written = editor->core().slashMenu().upperEntries();
  // The keyboard scrolling computes row positions instead of asking the widgets. If a row's height
  // or a header's changed in the layout alone, the highlighted row would scroll to the wrong
  // place; this loop ties the two together.
  for (int i = 0; i < written.size(); ++i) {
    auto *row = shown<SlashCommandRow>(*editor, slashEntryKey(written[i]));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->y(), int(slashMenuRowTop(written, i))) << i;
    EXPECT_EQ(row->height(), 32);
  }

  // Typing filters the rows.
  QTest::keyClicks(&editor->textField(), u"chec"_s);
  settle();
  EXPECT_NE(shown(*editor, u"slash-command-checklist"_s), nullptr);
  EXPECT_EQ(shown(*editor, u"slash-command-quote"_s), nullptr);
  EXPECT_EQ(shown(*editor, u"slash-command-group-blocks"_s), nullptr);

  // Enter picks the highlighted row.
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  // The whole "/chec" is replaced by the checklist marker, not just the slash.
  EXPECT_EQ(text(*editor), u"Title\n\n- [ ] "_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), nullptr) << "the card went with the menu";
}

TEST_F(SlashMenuTest, ArrowsMoveTheHighlightAndEscapeClosesWithTheSlash) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  SlashCommandMenu &menu = editor->core().slashMenu();
  auto *first = shown<SlashCommandRow>(*editor, u"slash-command-checklist"_s);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->selected());
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  settle();
  EXPECT_EQ(menu.selectedIndex(), 1);
  // The rows are looked up again instead of reusing first, since settle delivers deferred deletes
  // and a rebuilt list would leave that pointer dangling.
  EXPECT_FALSE(shown<SlashCommandRow>(*editor, u"slash-command-checklist"_s)->selected());
  EXPECT_TRUE(shown<SlashCommandRow>(*editor, u"slash-command-bulletedList"_s)->selected());
  QTest::keyClick(&editor->textField(), Qt::Key_Up);
  settle();
  EXPECT_EQ(menu.selectedIndex(), 0);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(menu.isShown());
  // Escape takes the typed slash out as well, so the note is back to its text from before the
  // menu.
  EXPECT_EQ(text(*editor), u"a\n"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), nullptr);
}

TEST_F(SlashMenuTest, TablePickerHoverAndClickInsertTheTable) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  QTest::keyClicks(&editor->textField(), u"table"_s);
  settle();
  // Return on the table entry opens the size picker inside the same menu and inserts nothing yet.
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(editor->core().slashMenu().tablePickerOpen());
  auto *label = shown<QLabel>(*editor, u"table-size-label"_s);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), u"2 × 2"_s);
  auto *picker = shown<TableSizePicker>(*editor, u"table-size-picker"_s);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->gridSide(), 228) << "the grid keeps its cap in a roomy window";
  EXPECT_EQ(shown(*editor, u"slash-command-list"_s), nullptr);

  // Keys change the size within 1..6.
  for (int i = 0; i < 8; ++i) QTest::keyClick(&editor->textField(), Qt::Key_Right);
  settle();
  EXPECT_EQ(label->text(), u"6 × 2"_s);

  // The key names the row first and the column second, while the label puts columns first: cell
  // 3-4 reads as 4 × 3.
  QWidget *cell = shown(*editor, u"table-size-cell-3-4"_s);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->accessibleName(), u"4 columns by 3 rows"_s);
  QTest::mouseMove(cell, cell->rect().center());
  settle();
  EXPECT_EQ(label->text(), u"4 × 3"_s) << "hovering a cell sizes the table";
  QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  const QString body = text(*editor);
  EXPECT_TRUE(body.startsWith(u"a\n| Column 1 | Column 2 | Column 3 | Column 4 |\n"_s)) << body.toStdString();
  // Three rows were picked and the header counts as one of them, which leaves two body rows. With
  // the delimiter that makes four lines with three breaks between them, plus the break after "a";
  // the last row ends without one.
  EXPECT_EQ(body.count(u'\n'), 1 + 3) << "a header, the delimiter and two body rows";
}

TEST_F(SlashMenuTest, TablePickerBackButtonReturnsToTheList) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  QTest::keyClicks(&editor->textField(), u"tab"_s);
  settle();
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  settle();
  QWidget *back = shown(*editor, u"table-size-back"_s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->toolTip(), u"Back to commands"_s);
  QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
  settle();
  // Back closes the picker but not the menu, so the table entry is there to be chosen again.
  EXPECT_FALSE(editor->core().slashMenu().tablePickerOpen());
  EXPECT_NE(shown(*editor, u"slash-command-table"_s), nullptr);
}

TEST_F(SlashMenuTest, LastUsedOnlyWithAnEmptyQueryAndMatchLabels) {
  // The remembered command is set on the pane before the editor is built, so the first opening of
  // the menu already knows it.
  auto editor = open(u"a\n"_s, [](NoteEditorPane &p) { p.lastSlashCommand = u"quote"_s; });
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  auto *quote = shown<SlashCommandRow>(*editor, u"slash-command-quote"_s);
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->matchLabel(), u"last used"_s);
  EXPECT_TRUE(quote->selected()) << "the remembered command is highlighted";
  EXPECT_EQ(shown<SlashCommandRow>(*editor, u"slash-command-checklist"_s)->matchLabel(), std::nullopt);
  QTest::keyClicks(&editor->textField(), u"to"_s);
  settle();
  auto *checklist = shown<SlashCommandRow>(*editor, u"slash-command-checklist"_s);
  ASSERT_NE(checklist, nullptr);
  EXPECT_EQ(checklist->matchLabel(), u"todo"_s) << "no title word starts with the query";
  EXPECT_EQ(shown(*editor, u"slash-command-quote"_s), nullptr);

  // The label rules over the table, headless.
  const SlashCommand check = commandOf(SlashCommandType::checklist);
  EXPECT_EQ(slashMatchLabel(check, {u"che"_s}, std::nullopt), std::nullopt) << "the title explains the match";
  EXPECT_EQ(slashMatchLabel(check, {u"ta"_s}, std::nullopt), u"task"_s);
  EXPECT_EQ(slashMatchLabel(check, {}, SlashCommandType::checklist), u"last used"_s);
  EXPECT_EQ(slashMatchLabel(check, {u"t"_s}, SlashCommandType::checklist), u"todo"_s);
}

TEST_F(SlashMenuTest, MarkdownOffShowsTheWordAndAnnouncesIt) {
  // This has to come before open, because paneFor copies the setting into the pane when the editor
  // is made.
  settings->setMarkdownInNotes(false);
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  auto *numbered = shown<SlashCommandRow>(*editor, u"slash-command-numberedList"_s);
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->trailingText(), u"Markdown"_s);
  EXPECT_EQ(numbered->accessibleDescription(), u"Requires Markdown"_s);
  auto *heading = shown<SlashCommandRow>(*editor, u"slash-command-heading1"_s);
  EXPECT_EQ(heading->trailingText(), QString()) << "its hint needs Markdown";
  auto *bullets = shown<SlashCommandRow>(*editor, u"slash-command-bulletedList"_s);
  // The bulleted list keeps its hint and its ordinary description with Markdown off, unlike the
  // numbered list above.
  EXPECT_EQ(bullets->trailingText(), u"-"_s);
  EXPECT_EQ(bullets->accessibleDescription(), u"Start an unordered list"_s);

  // A bound shortcut shows even where the hint needs Markdown.
  const SlashCommand h1 = commandOf(SlashCommandType::heading1);
  EXPECT_EQ(slashEntryHint(h1, {{SlashCommandType::heading1, u"Ctrl+1"_s}}, false), u"Ctrl+1"_s);
  // With no shortcut bound, the hint falls back to the Markdown marker, here because the last
  // argument says Markdown is on.
  EXPECT_EQ(slashEntryHint(h1, {}, true), u"#"_s);
}

TEST_F(SlashMenuTest, PressOutsideClosesPressOnTheCardKeepsTheFocus) {
  auto editor = open(u"a\n\nsome more text here\n"_s);
  caret(*editor, 2);
  SlashMenuFrame *frame = typeSlash(*editor);
  ASSERT_NE(frame, nullptr);
  // A point 3 px from the card's corner hits the frame itself and not a row, so nothing is chosen.
  // The press must neither count as one outside the card nor take the focus from the note, or the
  // next key would miss the query.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  settle();
  EXPECT_TRUE(editor->core().slashMenu().isShown());
  EXPECT_TRUE(editor->textField().hasFocus());
  QWidget *keys = shown(*editor, u"slash-command-keys"_s);
  ASSERT_NE(keys, nullptr);
  QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(2, 2));
  settle();
  EXPECT_TRUE(editor->core().slashMenu().isShown());
  EXPECT_TRUE(editor->textField().hasFocus());

  QWidget *body = editor->findChild<QWidget *>(u"note-body"_s);
  // A point 5 px in from the body's lower right corner, which has to lie clear of the card for
  // this press to count as outside.
  const QPoint outside(body->width() - 5, body->height() - 5);
  QTest::mouseClick(body, Qt::LeftButton, {}, outside);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  QWidget *left = shown(*editor, u"slash-command-menu"_s);
  EXPECT_EQ(left, nullptr) << (left ? left->metaObject()->className() : "") << " " << editor->overlays().slashFrame();
}

TEST_F(SlashMenuTest, SearchFieldMenuFiltersAndShowsNoMatch) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  // The plus button of the caret's empty line opens the menu with its search field.
  QWidget *plus = nullptr;
  // A wait that ends in a fatal failure returns to this test, which would otherwise carry on with
  // a null pointer; the wrapper stops it here.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (plus = shown(*editor, u"line-commands"_s)) != nullptr; }));
  QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
  SlashMenuFrame *frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    frame = editor->overlays().slashFrame();
    return frame && frame->isVisible();
  }));
  QLineEdit *search = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    search = shown<QLineEdit>(*editor, u"slash-command-search"_s);
    // The keys below are sent straight to the search field, so the test goes on once it has the
    // focus. In the menu opened by typing a slash, the note keeps the focus instead.
    return search && search->hasFocus();
  }));
  EXPECT_EQ(search->placeholderText(), u"Search commands"_s);
  QTest::keyClicks(search, u"zzz"_s);
  settle();
  auto *empty = shown<QLabel>(*editor, u"slash-command-empty"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), u"No matching commands"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-list"_s), nullptr);
  // One Backspace for each "z", so that "div" starts from an empty query and the list comes back.
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClicks(search, u"div"_s);
  settle();
  EXPECT_NE(shown(*editor, u"slash-command-divider"_s), nullptr);
  QTest::keyClick(search, Qt::Key_Return);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  // The divider fills the caret's empty line and is followed by a line break; none of the search
  // text reaches the note.
  EXPECT_EQ(text(*editor), u"a\n---\n"_s);
}

TEST_F(SlashMenuTest, RowTopsAndScrollingJustEnough) {
  const SlashCommand w = commandOf(SlashCommandType::checklist);
  const SlashCommand b = commandOf(SlashCommandType::quote);
  // A group header takes 31 px and a row 32. The fourth row follows two headers and three rows: 31
  // + 3 × 32 + 31 = 158. The first row has just its own header above it, hence 31.
  EXPECT_EQ(slashMenuRowTop({w, w, w, b}, 3), 158);
  EXPECT_EQ(slashMenuRowTop({w, w, w, b}, 0), 31);
  // The arguments are the row's top, the present scroll offset and the height of the view. A row
  // from 158 to 190 in a view of 100 needs offset 90 to show its bottom edge. A row above the view
  // is scrolled to its top, and one from 120 to 152 already fits between 100 and 200, so there is
  // no target.
  EXPECT_EQ(slashMenuScrollTarget(158, 0, 100), 158 + 32 - 100);
  EXPECT_EQ(slashMenuScrollTarget(31, 100, 100), 31);
  EXPECT_EQ(slashMenuScrollTarget(120, 100, 100), std::nullopt);
  // The side is capped at 228 however much room there is, shrinks to 90 when the first argument is
  // 100, and ends at 0, not below, when the second is as small as 50.
  EXPECT_EQ(tableGridSide(252, 1000), 228);
  EXPECT_EQ(tableGridSide(100, 1000), 90);
  EXPECT_EQ(tableGridSide(252, 50), 0);

  // A short window: the list scrolls by just enough for the highlighted row.
  auto editor = open(u"a\n"_s);
  editor->resize(640, 330);
  settle();
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  auto *list = shown<QScrollArea>(*editor, u"slash-command-list"_s);
  ASSERT_NE(list, nullptr);
  const QList<SlashCommand> written = editor->core().slashMenu().upperEntries();
  const int visible = list->viewport()->height();
  // Without overflow the offset would stay at 0 and the loop below would prove nothing about
  // scrolling.
  ASSERT_LT(visible, int(slashMenuRowTop(written, int(written.size()) - 1) + 32)) << "the list must scroll";
  QScrollBar *bar = list->verticalScrollBar();
  int expected = 0;
  for (int i = 1; i < written.size(); ++i) {
    QTest::keyClick(&editor->textField(), Qt::Key_Down);
    settle();
    const double top = slashMenuRowTop(written, i);
    // The expected offset moves when a row's bottom edge passes the end of the view, and then by
    // just the missing part. In a view of 100, a row from 63 to 95 leaves it at 0, and the next
    // one, from 95 to 127, moves it to 27.
    if (top + 32 > expected + visible) expected = int(top + 32 - visible);
    ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return bar->value() == expected; })) << i << " " << bar->value();
  }
  // Back up to the first row: its top shows, the header over it does not.
  for (int i = int(written.size()) - 2; i >= 0; --i) QTest::keyClick(&editor->textField(), Qt::Key_Up);
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return bar->value() == 31; })) << bar->value();
}

TEST_F(SlashMenuTest, KeyboardHighlightedTileShowsItsTooltipOthersAreDismissed) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  const int written = int(editor->core().slashMenu().upperEntries().size());
  // The highlight starts on row 0 and the tiles are numbered on after the rows, so as many presses
  // as there are rows land on the first tile. With 8 rows, indexes 0 to 7, that tile is 8.
  for (int i = 0; i < written; ++i) QTest::keyClick(&editor->textField(), Qt::Key_Down);
  settle();
  ASSERT_EQ(editor->core().slashMenu().selectedIndex(), written);
  auto *photo = shown<SlashCommandTile>(*editor, u"slash-command-image"_s);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->tooltipText(), u"Photo"_s) << "no hint: the title alone";
  // No mouse is involved: moving the highlight onto the tile has to bring up the tooltip by
  // itself.
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), u"Photo"_s);
  // The key strip follows the highlight: left and right arrows while it is on a tile, up and down
  // once it is back on a row.
  EXPECT_EQ(shown(*editor, u"slash-command-keys"_s)->findChildren<KeyCapLabel *>().first()->text(), u"←→"_s);
  QTest::keyClick(&editor->textField(), Qt::Key_Right);
  settle();
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return QToolTip::text() == u"Video"_s; }));
  // Up leaves the tiles for the rows, and the tooltip must not stay behind.
  QTest::keyClick(&editor->textField(), Qt::Key_Up);
  settle();
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return !QToolTip::isVisible(); }));
  EXPECT_EQ(shown(*editor, u"slash-command-keys"_s)->findChildren<KeyCapLabel *>().first()->text(), u"↑↓"_s);

  // Hovering a tile highlights it without choosing it.
  auto *file = shown<SlashCommandTile>(*editor, u"slash-command-file"_s);
  ASSERT_NE(file, nullptr);
  QTest::mouseMove(file, file->rect().center());
  settle();
  const QList<SlashCommand> entries = editor->core().slashMenu().visibleCommands();
  ASSERT_EQ(entries.size(), written + 3) << "photo, video and file: this note records no voice";
  // Photo, video and file take the three indexes after the rows, so file is written + 2. The menu
  // is still open afterwards, which shows that the hover moved the highlight without running the
  // command.
  EXPECT_EQ(editor->core().slashMenu().selectedIndex(), written + 2);
  EXPECT_TRUE(editor->core().slashMenu().isShown());
}

}  // namespace
}  // namespace tuvo
