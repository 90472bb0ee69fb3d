/*
 * Drives the popups of the note editor with simulated keys and mouse events, then checks the
 * resulting text, widgets, focus and geometry. Fixture tests build a real editor whose callbacks
 * read and write a store owned by the fixture, so the editor must be gone before teardown. Their
 * usual path is to open a note, place the caret or selection through the core, settle the event
 * loop, act, settle again and look widgets up by object name. Plain tests beside them check
 * layout, label and glyph functions by their return values. The last group grabs pictures under
 * two themes.
 */
#include "editor/note/views/note_editor.h"

#include "editor/field/link_editor_panel.h"
#include "editor/field/popup_host.h"
#include "editor/field/slash_command_menu.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/embedded_block_support.h"
#include "editor/field/views/flash_highlight.h"
#include "editor/field/views/selection_toolbar_overlay.h"
#include "editor/field/views/slash_command_views.h"
#include "editor/field/views/slash_menu_frame.h"
#include "editor/field/views/slash_menu_geometry.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/line_command_buttons.h"
#include "editor/note/views/note_formatting_bridge.h"
#include "editor/note/views/note_overlays.h"
#include "editor/note/views/voice_status_glyph.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "kit/icon_glyph.h"
#include "kit/views/key_cap_label.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The overlays over a note, through real editors on a note store in a temporary folder.
namespace tuvo {

// Holds the store objects a test's editors work on. The pane callbacks capture the fixture, so an
// editor has to die inside the test body; those from open() do, because the test holds them in a
// local unique_ptr. The folder is declared first and so outlives the file store writing into it.
class EditorMenusTest : public ::testing::Test {
public:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AppSettings> settings;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    // Waits for the load before going on, so a test's first createNote does not race with the
    // reading of the file.
    waitFor(store->load());
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
  }
  void TearDown() override {
    // The tooltip is shared by the whole application: one left showing would still count as
    // visible in the next test that asks QToolTip.
    QToolTip::hideText();
    // Pending writes are waited for while the store and the folder still exist. The resets then go
    // from the users to what they use: settings and store were built on the file store, so it goes
    // last.
    waitFor(file->flush());
    settings.reset();
    store.reset();
    file.reset();
  }

  // Wires a pane to a note that must already exist, since value() throws on an empty optional.
  // Markdown is read from the settings at this moment, so a test that wants it off sets that
  // before opening the editor.
  NoteEditorPane paneFor(const QString &id) {
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = store->findNote(id).value()->body;
    pane.markdownInNotes = settings->markdownInNotes();
    pane.dailySeparators = false;
    // Edits go straight into the fixture's store. The id is captured by value because the callback
    // runs long after this function has returned.
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    // Reads the note afresh on each call and answers nullopt once the store no longer finds it, so
    // the editor never gets stale content from the pane.
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      const std::optional<Note> n = store->findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    pane.turnOnMarkdown = [this](bool on) { settings->setMarkdownInNotes(on); };
    return pane;
  }

  // Creates a note, builds its pane and shows an editor on it as a window of its own. The edit
  // hook runs after the defaults are set and before the editor is constructed, so a test can
  // override a pane field such as readOnly or lastSlashCommand.
  std::unique_ptr<NoteEditor> open(const QString &text, const std::function<void(NoteEditorPane &)> &edit = {},
                                   NoteEditorContext context = {}) {
    const QString id = store->createNote(text)->id;
    NoteEditorPane pane = paneFor(id);
    if (edit) edit(pane);
    auto editor = std::make_unique<NoteEditor>(std::move(pane), std::move(context));
    editor->resize(640, 560);
    editor->show();
    // Focus checks need an active window. The wait lasts at most a second and its result is
    // dropped, so a platform that refuses activation shows up later as a failing focus check, not
    // here.
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    settle();
    // The rebuild and the focus come after the first settle, when the window has its size; the
    // second settle handles what they posted in turn.
    editor->rebuildNow();
    editor->textField().setFocus();
    settle();
    return editor;
  }

  // Posted events, 0 ms timers and deferred deletes, a few rounds deep.
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      settleEvents();
      // Qt does not run deferred deletes in plain event processing started at the same loop level,
      // so they are sent by hand. Without this a widget given to deleteLater() could still be
      // found by name after its overlay closed.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  static void caret(NoteEditor &editor, qsizetype offset) {
    // Sets the selection on the core rather than by a click, so the offset is exact. The rebuild
    // brings the field in line before a test asks for rectangles or types at the caret.
    editor.core().setSelection(markdown::EditorSelection::caret(offset));
    editor.rebuildNow();
    settle();
  }

  // The shown widget of that key in the editor's window; null when none shows.
  template <typename W = QWidget>
  static W *shown(NoteEditor &editor, const QString &key) {
    // The search starts at the window, because overlays are children of the window and not of the
    // editor inside it. Hidden widgets are skipped, so a null result means closed or merely not
    // visible.
    for (W *w : editor.window()->findChildren<W *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }

  static QString text(NoteEditor &editor) { return editor.core().value().text; }
};

}  // namespace tuvo

namespace tuvo {
namespace {

using SlashMenuTest = EditorMenusTest;

// Looks a command up in the real command table, so the label and hint checks use its actual words.
// A type missing from the table gives a default-constructed command.
SlashCommand commandOf(SlashCommandType type) {
  for (const SlashCommand &c : slashCommands())
    if (c.type == type) return c;
  return {};
}

// Types "/" at the end of the note and waits for the card.
SlashMenuFrame *typeSlash(NoteEditor &editor) {
  // The slash goes to the text field as a key press and becomes part of the note, so the caret
  // ends one offset further than before.
  QTest::keyClicks(&editor.textField(), u"/"_s);
  EditorMenusTest::settle();
  SlashMenuFrame *frame = nullptr;
  // The card may appear some event rounds later, so the frame is asked for anew on each poll.
  // Callers check the result for null before they use it.
  waitUntil([&] {
    frame = editor.overlays().slashFrame();
    return frame && frame->isVisible();
  });
  return frame;
}

// Goes through one whole use of the menu: open, compare the layout, filter by typing, pick with
// Enter. The window is made 900 high so that the groups, rows and tiles can be visible together; a
// short one makes the list scroll.
TEST_F(SlashMenuTest, TypingSlashOpensTheCardUnderTheCaretWithGroupsAndRows) {
  auto editor = open(u"Title\n\n"_s);
  editor->resize(640, 900);
  settle();
  caret(*editor, 7);
  SlashMenuFrame *frame = typeSlash(*editor);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), u"slash-command-menu"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), frame);
  // The note has 7 characters and the slash makes 8, so offset 8 is the caret after the slash. Its
  // rectangle is in content coordinates and passes through the viewport to the window, where the
  // card's own y is measured.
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
  for (int i = 0; i < written.size(); ++i) {
    auto *row = shown<SlashCommandRow>(*editor, slashEntryKey(written[i]));
    ASSERT_NE(row, nullptr) << i;
    // The scrolling computes row positions by formula instead of asking the widgets. Should the
    // layout's spacing drift from that formula, the list would scroll to the wrong place; this
    // check ties the two together.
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
  // The slash and the query were in the note while the menu was open. Picking replaces "/chec"
  // with the checklist marker, so none of the typed characters remain.
  EXPECT_EQ(text(*editor), u"Title\n\n- [ ] "_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), nullptr) << "the card went with the menu";
}

// The arrow keys go to the text field, which keeps the focus while the menu takes them as moves of
// the highlight. Escape also removes the typed slash, so the text is again exactly what it was
// before.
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
  // Rows are looked up again after each move, so the check holds whether the menu updates its rows
  // or makes new ones.
  EXPECT_FALSE(shown<SlashCommandRow>(*editor, u"slash-command-checklist"_s)->selected());
  EXPECT_TRUE(shown<SlashCommandRow>(*editor, u"slash-command-bulletedList"_s)->selected());
  QTest::keyClick(&editor->textField(), Qt::Key_Up);
  settle();
  EXPECT_EQ(menu.selectedIndex(), 0);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(menu.isShown());
  EXPECT_EQ(text(*editor), u"a\n"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-menu"_s), nullptr);
}

// The table command does not insert at once: Enter swaps the list for a size picker in the same
// menu, which starts at 2 × 2. The size is then changed by keys and by hover, and the click
// inserts.
TEST_F(SlashMenuTest, TablePickerHoverAndClickInsertTheTable) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  QTest::keyClicks(&editor->textField(), u"table"_s);
  settle();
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
  // Eight presses from 2 columns would reach 10, but the count stops at 6. The rows stay at 2, as
  // Right changes columns alone.
  EXPECT_EQ(label->text(), u"6 × 2"_s);

  // The key names the row first and the column second, while the label gives columns first: cell
  // 3-4 reads "4 × 3".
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
  // The chosen row count includes the header: 3 rows make a header and two body rows. With the
  // delimiter that is 4 lines joined by 3 breaks, plus the break after "a".
  EXPECT_EQ(body.count(u'\n'), 1 + 3) << "a header, the delimiter and two body rows";
}

// The query "tab" is enough to leave the table command highlighted for Enter. Going back closes
// the picker but not the menu, so the command's row is visible again.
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
  EXPECT_FALSE(editor->core().slashMenu().tablePickerOpen());
  EXPECT_NE(shown(*editor, u"slash-command-table"_s), nullptr);
}

// A row's label explains why it is there: "last used" while the query is empty, or the search word
// that matched when the title does not show it. The remembered command is also where the highlight
// starts.
TEST_F(SlashMenuTest, LastUsedOnlyWithAnEmptyQueryAndMatchLabels) {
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
  // "che" begins the title itself, so no label is needed. "ta" matches no title word and names the
  // search word it found, "task".
  EXPECT_EQ(slashMatchLabel(check, {u"che"_s}, std::nullopt), std::nullopt) << "the title explains the match";
  EXPECT_EQ(slashMatchLabel(check, {u"ta"_s}, std::nullopt), u"task"_s);
  EXPECT_EQ(slashMatchLabel(check, {}, SlashCommandType::checklist), u"last used"_s);
  EXPECT_EQ(slashMatchLabel(check, {u"t"_s}, SlashCommandType::checklist), u"todo"_s);
}

TEST_F(SlashMenuTest, MarkdownOffShowsTheWordAndAnnouncesIt) {
  // Has to come before open(), which copies the setting into the pane.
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
  // The bulleted list keeps its "-" hint and its normal description with Markdown off, unlike the
  // numbered list, so the marking is decided per command.
  EXPECT_EQ(bullets->trailingText(), u"-"_s);
  EXPECT_EQ(bullets->accessibleDescription(), u"Start an unordered list"_s);

  // A bound shortcut shows even where the hint needs Markdown.
  const SlashCommand h1 = commandOf(SlashCommandType::heading1);
  // A bound shortcut takes precedence over the Markdown hint. Without a binding the "#" appears
  // only if Markdown is on, which is why the row above has an empty trailing text.
  EXPECT_EQ(slashEntryHint(h1, {{SlashCommandType::heading1, u"Ctrl+1"_s}}, false), u"Ctrl+1"_s);
  EXPECT_EQ(slashEntryHint(h1, {}, true), u"#"_s);
}

// A press inside the card must neither close it nor move the focus, or typing would no longer
// reach the note. Two spots are tried, the card's edge and the strip of key hints; after that a
// press on the note body closes it.
TEST_F(SlashMenuTest, PressOutsideClosesPressOnTheCardKeepsTheFocus) {
  auto editor = open(u"a\n\nsome more text here\n"_s);
  caret(*editor, 2);
  SlashMenuFrame *frame = typeSlash(*editor);
  ASSERT_NE(frame, nullptr);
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
  // The bottom right corner of the body, five pixels in, is chosen to lie away from the card that
  // hangs at the caret near the top.
  const QPoint outside(body->width() - 5, body->height() - 5);
  QTest::mouseClick(body, Qt::LeftButton, {}, outside);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  QWidget *left = shown(*editor, u"slash-command-menu"_s);
  EXPECT_EQ(left, nullptr) << (left ? left->metaObject()->className() : "") << " " << editor->overlays().slashFrame();
}

// Opened by the button instead of a typed slash, the menu has its own search field. The query is
// typed there and never enters the note, unlike in the tests above.
TEST_F(SlashMenuTest, SearchFieldMenuFiltersAndShowsNoMatch) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  // The plus button of the caret's empty line opens the menu with its search field.
  QWidget *plus = nullptr;
  // The macro ends the test if the wait raised a fatal failure. A bare call would return and the
  // next line would use a null pointer.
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
    // Being visible is not enough: keys sent before the field has the focus would test a state
    // that a user typing cannot be in.
    return search && search->hasFocus();
  }));
  EXPECT_EQ(search->placeholderText(), u"Search commands"_s);
  QTest::keyClicks(search, u"zzz"_s);
  settle();
  auto *empty = shown<QLabel>(*editor, u"slash-command-empty"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), u"No matching commands"_s);
  EXPECT_EQ(shown(*editor, u"slash-command-list"_s), nullptr);
  // One Backspace for each typed "z". This empties the query again, so the list can come back for
  // the next one.
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClicks(search, u"div"_s);
  settle();
  EXPECT_NE(shown(*editor, u"slash-command-divider"_s), nullptr);
  QTest::keyClick(search, Qt::Key_Return);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  // The divider goes into the empty last line where the caret was, and a line break follows it. No
  // query text has to be removed, as it was typed outside the note.
  EXPECT_EQ(text(*editor), u"a\n---\n"_s);
}

// Here the editor is a child of a larger window, whereas open() makes it the window itself. The
// overlays belong to that window, so hiding the editor does not hide them by itself; the editor
// has to close its menu.
TEST_F(SlashMenuTest, HidingTheEditorTakesItsOverlaysAlong) {
  QWidget window;
  window.resize(700, 600);
  const QString id = store->createNote(u"a\n"_s)->id;
  // The window owns the editor as its parent and deletes it at the end of the test body, before
  // the fixture's teardown.
  auto *editor = new NoteEditor(paneFor(id), {}, &window);
  editor->resize(640, 560);
  window.show();
  settle();
  editor->textField().setFocus();
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  EXPECT_EQ(editor->overlays().slashFrame()->parentWidget(), &window) << "the card lies over the whole window";
  editor->hide();
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  EXPECT_EQ(window.findChild<QWidget *>(u"slash-command-menu"_s), nullptr);
}

TEST_F(SlashMenuTest, RowTopsAndScrollingJustEnough) {
  const SlashCommand w = commandOf(SlashCommandType::checklist);
  const SlashCommand b = commandOf(SlashCommandType::quote);
  // Rows are 32 high and the first starts at 31, below its group header. The fourth follows three
  // rows and a second header: 31 + 3 × 32 + 31 = 158.
  EXPECT_EQ(slashMenuRowTop({w, w, w, b}, 3), 158);
  EXPECT_EQ(slashMenuRowTop({w, w, w, b}, 0), 31);
  // A row ending below the view scrolls until its bottom fits: 158 + 32 − 100 = 90. A row starting
  // above the view scrolls to its top, here 31. A row from 120 to 152 inside a view from 100 to
  // 200 gives no target, so the list stays still.
  EXPECT_EQ(slashMenuScrollTarget(158, 0, 100), 158 + 32 - 100);
  EXPECT_EQ(slashMenuScrollTarget(31, 100, 100), 31);
  EXPECT_EQ(slashMenuScrollTarget(120, 100, 100), std::nullopt);
  // The side stops growing at 228 however much room there is. It shrinks with a narrow card and
  // becomes 0, not negative, when the height leaves nothing for the grid.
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
  // Checks the premise of the loop below: if all rows fitted, the bar would stay at 0 and the
  // scrolling would go untested.
  ASSERT_LT(visible, int(slashMenuRowTop(written, int(written.size()) - 1) + 32)) << "the list must scroll";
  QScrollBar *bar = list->verticalScrollBar();
  int expected = 0;
  for (int i = 1; i < written.size(); ++i) {
    QTest::keyClick(&editor->textField(), Qt::Key_Down);
    settle();
    const double top = slashMenuRowTop(written, i);
    // Repeats the scrolling rule on its own. On the way down only the lower edge matters: a row
    // that already fits leaves the expected value alone, otherwise its bottom is aligned with the
    // bottom of the view.
    if (top + 32 > expected + visible) expected = int(top + 32 - visible);
    ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return bar->value() == expected; })) << i << " " << bar->value();
  }
  // Back up to the first row: its top shows, the header over it does not.
  for (int i = int(written.size()) - 2; i >= 0; --i) QTest::keyClick(&editor->textField(), Qt::Key_Up);
  // The last position is the first row's top, 31, and not 0, because the scrolling goes no further
  // than the highlighted row needs.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return bar->value() == 31; })) << bar->value();
}

// Tiles have no visible text, so moving the highlight to one by keyboard shows the tooltip that a
// mouse would bring up. Going back to the rows has to take it away again.
TEST_F(SlashMenuTest, KeyboardHighlightedTileShowsItsTooltipOthersAreDismissed) {
  auto editor = open(u"a\n"_s);
  caret(*editor, 2);
  ASSERT_NE(typeSlash(*editor), nullptr);
  const int written = int(editor->core().slashMenu().upperEntries().size());
  // The highlight starts at row 0, so as many presses as there are rows move it just past the last
  // one, onto the first tile.
  for (int i = 0; i < written; ++i) QTest::keyClick(&editor->textField(), Qt::Key_Down);
  settle();
  ASSERT_EQ(editor->core().slashMenu().selectedIndex(), written);
  auto *photo = shown<SlashCommandTile>(*editor, u"slash-command-image"_s);
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->tooltipText(), u"Photo"_s) << "no hint: the title alone";
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), u"Photo"_s);
  // The hint follows the highlight: left and right among the tiles, up and down among the rows.
  EXPECT_EQ(shown(*editor, u"slash-command-keys"_s)->findChildren<KeyCapLabel *>().first()->text(), u"←→"_s);
  QTest::keyClick(&editor->textField(), Qt::Key_Right);
  settle();
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return QToolTip::text() == u"Video"_s; }));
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
  // The tiles continue the numbering of the rows, so the third tile has index written + 2. A
  // fourth tile would break both this count and the indexes checked here.
  ASSERT_EQ(entries.size(), written + 3) << "photo, video and file: this note records no voice";
  EXPECT_EQ(editor->core().slashMenu().selectedIndex(), written + 2);
  EXPECT_TRUE(editor->core().slashMenu().isShown());
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

using ToolbarTest = EditorMenusTest;

// --- placement ---

struct LayoutCase {
  const char *name;
  QRectF first;
  QRectF last;
  QRectF visible;
  // A height of 0 is turned into an empty optional before the call, and the expected menuTop is
  // then empty too.
  double menuHeight;  // 0: no menu
  QRectF bubble;
  std::optional<double> menuTop;
  // Tells on which side of the selection the bubble sits. The menu's side is not covered by it:
  // the menu can be above while this is false.
  bool above;
};

// Runs a table of placements through the layout function without any widgets. Each row gives the
// first and last line of the selection, the visible part and the result; the row's name is printed
// on failure.
TEST(SelectionToolbarLayoutTest, PlacesBubbleAndMenuInsideTheVisiblePart) {
  const QSizeF overlay(800, 600);
  const QRectF all(0, 0, 800, 600);
  const QSizeF bubble(200, 40);
  // Gaps are 6 and the margin at the edges is 8. First row: the selection ends at 120, the bubble
  // starts at 126 and ends at 166, the menu starts at 172. Second row: below, the bubble would end
  // at 626, so it goes above the first line, 500 − 6 − 40 = 454, and the menu to 454 − 6 − 300 =
  // 148. Right edge: 800 − 8 − 200 = 592.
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
    const std::optional<QSizeF> menu =
        c.menuHeight > 0 ? std::optional<QSizeF>(QSizeF(236, c.menuHeight)) : std::nullopt;
    // The menu is 236 wide in each case; just its height varies. The empty second argument puts
    // the overlay's origin at 0,0, so the rectangles in the table are already in overlay
    // coordinates.
    const SelectionToolbarPlacement p = selectionToolbarLayout(overlay, {}, c.first, c.last, c.visible, bubble, menu);
    EXPECT_EQ(p.bubble, c.bubble) << c.name;
    EXPECT_EQ(p.bubbleAbove, c.above) << c.name;
    EXPECT_EQ(p.menu ? std::optional<double>(p.menu->top()) : std::nullopt, c.menuTop) << c.name;
  }
}

// --- the overlay over a controller, with a fake host ---

class FakeHost final : public PopupHost {
public:
  // Tasks handed to afterFrame wait here until runFrame is called, so a test can decide when the
  // next frame happens.
  QList<std::function<void()>> frames;
  void insertEntry(const void *) override {}
  void removeEntry(const void *) override {}
  void registerPop(const void *, std::function<void()>) override {}
  void unregisterPop(const void *) override {}
  void afterFrame(std::function<void()> task) override { frames.append(std::move(task)); }
  void runFrame() {
    // The list is emptied before the tasks run. A task that asks for another frame is thus queued
    // for the next call, and the loop does not walk a list that is being appended to.
    const auto tasks = std::exchange(frames, {});
    for (const auto &t : tasks) t();
  }
};

// Uses the panel and overlay without an editor, so a turn-into entry can carry a callback that
// looks at the panel at the very moment it runs.
TEST_F(ToolbarTest, ATurnIntoChoiceClosesTheMenuBeforeItRuns) {
  QWidget window;
  window.resize(700, 500);
  window.show();
  FakeHost host;
  LinkEditorPanel panel;
  // Locals are destroyed in reverse order, so the overlay goes before the panel it shows and the
  // window it lies over.
  SelectionToolbarOverlay overlay(panel, &window);
  // Three states: empty if the choice never ran, otherwise whether the menu was still open when it
  // did. A plain bool could not tell "not run" from "menu closed".
  std::optional<bool> openWhenRun;
  SelectionToolbarRequest request;
  // The request carries global screen coordinates and the overlay turns them into its own. The
  // line ends at y 120 in the window, so the bubble is expected at 126.
  request.firstLineRect = QRectF(window.mapToGlobal(QPoint(40, 100)), QSizeF(80, 20));
  request.lastLineRect = request.firstLineRect;
  request.visibleRect = QRectF(window.mapToGlobal(QPoint(0, 0)), QSizeF(700, 500));
  request.blockLabel = u"Text"_s;
  request.markdownOn = false;
  request.turnIntoEntries = {{u"Text"_s, 0, std::nullopt, false, {}},
                             {u"Code block"_s, 0, u"```"_s, true, [&] { openWhenRun = panel.turnIntoOpen(); }}};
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
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge, then the
  // gap of 6. The bubble covers 126 to 165, which puts the menu at 172.
  EXPECT_EQ(menu->y(), bubble->geometry().bottom() + 1 + 6) << "on the far side of the bubble";
  QWidget *code = menu->findChild<QWidget *>(u"selection-block-Code block"_s);
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code->findChild<QWidget *>(u"selection-block-markdown"_s), nullptr) << "Markdown in place of ```";
  EXPECT_EQ(code->accessibleName(), u"Code block, Requires Markdown"_s);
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
  // The second line starts at 6 and "one " takes four characters, so 10 to 14 is exactly "word".
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  QWidget *bubble = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (bubble = shown(*editor, u"selection-bubble"_s)) != nullptr; }));
  EXPECT_TRUE(editor->textField().hasFocus());
  const std::optional<QRectF> box = editor->textField().caretRectFor({14});
  // The bottom of the caret at the selection's end, taken from content to viewport to editor
  // coordinates. The editor is the window here, so this can be compared with the bubble's y.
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
  // Part of the line was selected, but the turn-into entry works on the whole line: the quote
  // marker goes to its start, not to the selection.
  EXPECT_EQ(text(*editor), u"Title\n> one word here\n"_s);
  EXPECT_EQ(shown(*editor, u"selection-block-menu"_s), nullptr);
}

// Escape undoes one layer at a time: first the menu, with the bubble still there, then the bubble.
// Neither press changes the text.
TEST_F(ToolbarTest, EscapeClosesTheMenuThenTheToolbar) {
  auto editor = open(u"Title\none word here\n"_s);
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  QWidget *block = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (block = shown(*editor, u"selection-block"_s)) != nullptr; }));
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  settle();
  ASSERT_NE(shown(*editor, u"selection-block-menu"_s), nullptr);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(shown(*editor, u"selection-block-menu"_s), nullptr);
  EXPECT_NE(shown(*editor, u"selection-bubble"_s), nullptr);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(shown(*editor, u"selection-bubble"_s), nullptr);
  EXPECT_EQ(text(*editor), u"Title\none word here\n"_s);
}

// Follows the link row through its ways out: an address of spaces, Escape, then a real address.
// The row replaces the formatting buttons within the same toolbar, so leaving it must bring them
// back.
TEST_F(ToolbarTest, LinkRowKeepsBlankAddressesEscapesBackAndLinks) {
  auto editor = open(u"Title\nsee word here\n"_s);
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  QWidget *link = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return (link = shown(*editor, u"selection-link"_s)) != nullptr; }));
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  settle();
  QLineEdit *field = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    field = shown<QLineEdit>(*editor, u"selection-link-field"_s);
    return field && field->hasFocus();
  }));
  EXPECT_EQ(field->placeholderText(), u"Paste or type a link"_s);
  EXPECT_EQ(field->size(), QSize(230, 30));
  EXPECT_EQ(shown(*editor, u"selection-bold"_s), nullptr) << "the link row stands in for the buttons";
  EXPECT_EQ(shown(*editor, u"selection-link-cancel"_s)->toolTip(), u"Back to formatting  esc"_s);
  EXPECT_EQ(shown(*editor, u"selection-link-apply"_s)->accessibleName(), u"Link"_s);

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

  // The button is looked up again, because the pointer from before belongs to the toolbar as it
  // was before the link row took its place. The fixed point 15,15 lies inside the button.
  QTest::mouseClick(shown(*editor, u"selection-link"_s), Qt::LeftButton, {}, QPoint(15, 15));
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    field = shown<QLineEdit>(*editor, u"selection-link-field"_s);
    return field && field->hasFocus();
  }));
  EXPECT_EQ(field->text(), QString()) << "a new link editing starts empty";
  QTest::keyClicks(field, u" a b (c) "_s);
  QWidget *apply = shown(*editor, u"selection-link-apply"_s);
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
  settle();
  // The blanks around the address are trimmed and the inner ones become %20. The angle brackets
  // keep the parentheses in the address from ending the Markdown link early.
  EXPECT_EQ(text(*editor), u"Title\nsee [word](<a%20b%20(c)>) here\n"_s);
  EXPECT_FALSE(panel.isShown());
  EXPECT_EQ(shown(*editor, u"selection-bubble"_s), nullptr);
}

TEST_F(ToolbarTest, APressOutsideTheLinkRowHidesTheToolbar) {
  auto editor = open(u"Title\nsee word here\n\n\n"_s);
  editor->core().setSelection(markdown::EditorSelection::range(10, 14));
  editor->rebuildNow();
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return shown(*editor, u"selection-bubble"_s) != nullptr; }));
  // Opens the link row through the core instead of a click. The field then takes the focus from
  // the text, so this covers a press outside while the toolbar itself holds the focus.
  editor->core().startLink();
  settle();
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return shown(*editor, u"selection-link-field"_s) != nullptr; }));
  QWidget *viewport = editor->textField().viewport();
  // The blank lines at the end of the note and the corner position keep the press away from the
  // toolbar near the top.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 4, viewport->height() - 4));
  settle();
  EXPECT_FALSE(editor->core().linkPanel().isShown());
  EXPECT_EQ(shown(*editor, u"selection-bubble"_s), nullptr);
}

// --- line command buttons ---

TEST(EmptyLineTest, StartOfAnEmptyLineOnly) {
  // Offsets: "a" at 0, its break at 1, the empty line at 2, two blanks at 3 and 4, "b" at 6.
  // Positions before the text or beyond its end give no line instead of being clamped.
  const QString text = u"a\n\n  \nb"_s;
  EXPECT_EQ(emptyLineStartAt(text, 2), 2);
  EXPECT_EQ(emptyLineStartAt(text, 0), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(text, 4), std::nullopt) << "blanks are not empty";
  EXPECT_EQ(emptyLineStartAt(text, -1), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(text, 99), std::nullopt);
  EXPECT_EQ(emptyLineStartAt(u"a\n"_s, 2), 2) << "the empty last line";
  EXPECT_EQ(emptyLineStartAt(QString(), 0), 0);
}

// Adds helpers that turn text offsets into mouse positions and read back the marks beside the
// text, which is where the buttons come from.
class LineCommandTest : public EditorMenusTest {
protected:
  // The offset must have a caret rectangle, since the optional is read unchecked. The point is in
  // content coordinates, which hover() turns into viewport ones.
  static QPointF centreOf(NoteEditor &editor, qsizetype offset) {
    return editor.textField().caretRectFor({offset})->center();
  }
  static void hover(NoteEditor &editor, QPointF content) {
    EditorTextField &field = editor.textField();
    QTest::mouseMove(field.viewport(), field.toViewport(content).toPoint());
    settle();
  }
  static QList<GutterMark> marks(NoteEditor &editor) {
    // Settles first, as the marks are brought up to date by events after a caret or mouse change.
    // The list is returned by value, so an earlier result does not change with later moves.
    settle();
    return editor.overlays().lineCommands().marks();
  }
};

// The caret of an empty note stands on an empty line, which would otherwise earn a button; the
// intro is shown in its place.
TEST_F(LineCommandTest, EmptyNoteShowsNoMarker) {
  auto editor = open(QString());
  editor->textField().setFocus();
  settle();
  EXPECT_TRUE(editor->bodyState().introShown);
  EXPECT_TRUE(marks(*editor).isEmpty());
  EXPECT_EQ(shown(*editor, u"line-commands"_s), nullptr);
}

// Offset 10 is the empty line between "abc" and "xyz". The caret stays in a line with text, so a
// mark that appears can come from the hover alone.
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
  // The button stays 34 from the text while the padding is wide and is centred in it when narrow.
  // With 60 the choice is between 26 and 19, giving 26; with 40 between 6 and 9, giving 9. Both
  // agree at 46.
  EXPECT_EQ(button->x(), int(std::lround(std::max(padding - 34, (padding - 22) / 2))));
  // 11 is half of the button's 22, so y + 11 is its middle. One pixel of tolerance covers the
  // rounding to whole pixels.
  EXPECT_NEAR(button->y() + 11, editor->textField().toViewport(centre).y(), 1) << "centred on the line";

  // More than half a line from the centre, so the pointer has just left the empty line although it
  // is still close to it.
  hover(*editor, centre - QPointF(0, 0.6 * line));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "0.6 of a line above the centre";
  hover(*editor, centreOf(*editor, 7));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "a line with text";
  hover(*editor, centre);
  EXPECT_EQ(marks(*editor).size(), 1);
  // Moving the simulated mouse within the field does not produce a leave event, so one is sent to
  // the viewport directly.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(editor->textField().viewport(), &leave);
  EXPECT_TRUE(marks(*editor).isEmpty()) << "leaving the body clears it";
}

// Two sources give marks, the caret's line and the hovered line. Offsets 6 and 11 are the empty
// lines; 17 lies between the blanks of a line that looks empty but is not.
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

  // Both sources now name the same line. They merge into one mark, and it counts as hovered;
  // otherwise two buttons would lie on top of each other.
  hover(*editor, centreOf(*editor, 6));
  ASSERT_EQ(marks(*editor).size(), 1) << "one button when the caret's line is the hovered one";
  EXPECT_TRUE(marks(*editor).first().hovered);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(editor->textField().viewport(), &leave);
  caret(*editor, 17);  // the line of two blanks
  EXPECT_TRUE(marks(*editor).isEmpty());
}

// While the menu is open the caret's line loses its mark even though it is still empty, and gets
// it back when the menu closes.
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
  // Opening the menu by the button leaves the caret on its line, so the chosen command lands where
  // the button was.
  EXPECT_EQ(editor->core().value().selection, markdown::EditorSelection::caret(6));
  EXPECT_TRUE(marks(*editor).isEmpty()) << "the menu is open";
  QTest::keyClick(search, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(editor->core().slashMenu().isShown());
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return editor->textField().hasFocus(); }));
  EXPECT_EQ(marks(*editor).size(), 1) << "back with the menu closed";
}

TEST_F(LineCommandTest, ReadOnlyNotesHaveNoButtons) {
  auto editor = open(u"Title\n\nabc\n"_s, [](NoteEditorPane &p) { p.readOnly = true; });
  caret(*editor, 6);
  hover(*editor, centreOf(*editor, 6));
  EXPECT_TRUE(marks(*editor).isEmpty());
  // The hovered line is not even recorded, so a read-only note has no leftover hover that could
  // turn into a mark later.
  EXPECT_EQ(editor->overlays().lineCommands().hoverLine(), std::nullopt);
}

// --- flash, embedded blocks ---

TEST_F(ToolbarTest, AFlashOverLineBreaksCoversOnlyTheTextLines) {
  // The flashed range starts and ends with line breaks around two lines of text. The band has to
  // shrink to those lines, or it would also mark the blank space around them.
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
  // 11 is the length of "second line", so this is the offset just before its line break.
  const qsizetype secondEnd = body.indexOf(u"second line"_s) + 11;
  const double top = field.toViewport(field.rowRectAt({first})->topLeft()).y();
  // Upstream ties the offset to the character before it, so the row is the one on which the line's
  // text ends.
  const double bottom = field.toViewport(field.rowRectAt({secondEnd, TextAffinity::Upstream})->bottomLeft()).y();
  EXPECT_DOUBLE_EQ(band->top(), top);
  EXPECT_DOUBLE_EQ(band->bottom(), bottom);
  EXPECT_EQ(flashBandRect(field, {6, 8}, body), std::nullopt) << "only line breaks: nothing to point at";
  EXPECT_TRUE(flash->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Waits for the animation to reach its end, which also shows that it runs by itself after
  // flashRange.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return flash->progress() >= 1.0; }));
}

// The tooltip finds its scope from the widget it belongs to. The scope is added after the tooltip
// was made, so the shown text must be worked out when asked for and not fixed at construction.
TEST(EmbeddedBlockTest, TooltipScalesInsideAScopeAndScopesTellOnlyChanges) {
  QWidget block;
  QWidget outside;
  auto *button = new QWidget(&block);
  BlockTooltip plain(&outside, u"Remove <file>"_s);
  EXPECT_EQ(plain.shownText(), u"Remove <file>"_s) << "outside any block: a plain tooltip";
  BlockTooltip inner(button, u"Remove <file>"_s, TooltipTrigger::manual);
  EXPECT_EQ(inner.shownText(), u"Remove <file>"_s);
  auto *scope = new EmbeddedBlockScope(&block, 1.5);
  EXPECT_EQ(EmbeddedBlockScope::of(button), scope);
  // Scaled text needs markup for its font size, which turns it into rich text. The angle brackets
  // of the file name must then be escaped, or Qt would read them as a tag; the plain form above
  // keeps them as they are.
  EXPECT_EQ(inner.shownText(), u"<span style=\"font-size:20px\">Remove &lt;file&gt;</span>"_s);
  int told = 0;
  QObject::connect(scope, &EmbeddedBlockScope::changed, [&] { ++told; });
  // Setting the scale it already has sends no signal, so listeners are not made to lay out again
  // for nothing.
  scope->setTextScale(1.5);
  EXPECT_EQ(told, 0);
  scope->setTextScale(1.25);
  EXPECT_EQ(told, 1);
  block.resize(30, 20);
  EXPECT_EQ(ownRect(block), QRectF(0, 0, 30, 20));
}

// --- the field's blank room after the last line ---

TEST(TailSpaceTest, SpacerFollowsTheViewportAndExtendsTheScroll) {
  EXPECT_EQ(tailSpacerHeightFor(0, std::nullopt, 300), 0) << "no tail space, no spacer";
  EXPECT_EQ(tailSpacerHeightFor(120, std::nullopt, 300), 120);
  // The spacer takes up the difference since the measurement: 120 + (350 − 300) = 170. A viewport
  // that shrank by 200 would give −80, which becomes 0.
  EXPECT_EQ(tailSpacerHeightFor(120, 300, 350), 170) << "the viewport grew since the measurement";
  EXPECT_EQ(tailSpacerHeightFor(120, 300, 100), 0) << "never below 0";

  EditorTextField field;
  QString text;
  for (int i = 0; i < 60; ++i) text += u"line "_s + QString::number(i) + u'\n';
  field.setText(text);
  field.resize(400, 300);
  field.show();
  EditorMenusTest::settle();
  // The layout is brought up to date before the scroll range is read, since that value is the base
  // for each comparison below.
  field.layoutViewport();
  const double plain = field.maxScrollOffset();
  ASSERT_GT(plain, 0);
  field.setTailSpace(150, field.viewportHeight());
  EXPECT_DOUBLE_EQ(field.tailSpacerHeight(), 150);
  EXPECT_DOUBLE_EQ(field.maxScrollOffset(), plain + 150);
  // A target far past the end is clamped to the scroll range, so the view lands exactly at the end
  // of the blank room.
  field.jumpTo(1e9);
  EXPECT_NEAR(field.scrollOffset(), plain + 150, 0.5) << "the view scrolls into the blank room";
  field.setTailSpace(0);
  EXPECT_DOUBLE_EQ(field.maxScrollOffset(), plain);
  // The position was valid only with the blank room. It has to be clamped again when the range
  // shrinks, or the view would stay beyond the end of the text.
  EXPECT_NEAR(field.scrollOffset(), plain, 0.5) << "pulled back when the room goes";
}

TEST(VoiceStatusGlyphTest, GlyphPerState) {
  // Playing wins over a recorded failure, so a voice note that plays shows the pause sign. The
  // comparison is by address, which works because each icon function returns a reference to one
  // lasting glyph.
  EXPECT_EQ(voiceStatusGlyphFor(true, VoicePlaybackFailure::unreadable), &iconPause());
  EXPECT_EQ(voiceStatusGlyphFor(false, std::nullopt), &iconPlay());
  EXPECT_EQ(voiceStatusGlyphFor(false, VoicePlaybackFailure::notDownloaded), &iconCloudOff());
  EXPECT_EQ(voiceStatusGlyphFor(false, VoicePlaybackFailure::unreadable), &iconWarning());
  VoiceStatusGlyph glyph(16, Qt::black);
  glyph.setState(false, true, std::nullopt);
  EXPECT_EQ(glyph.glyph(), nullptr) << "busy: the spinning ring";
  glyph.setState(true, false, std::nullopt);
  EXPECT_EQ(glyph.glyph(), &iconPause());
}

}  // namespace
}  // namespace tuvo

// Screenshots of the overlays for a person to look at (artefacts/), not pixel assertions.

namespace tuvo {
namespace {

using OverlayScreenshotTest = EditorMenusTest;

// Saves a picture of the widget as it looks now. The test fails if the file cannot be written,
// whatever the picture shows.
void save(QWidget &window, const QString &name) {
  EditorMenusTest::settle();
  QTest::qWait(200);  // past the entrance
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(window.grab().save(dir + u'/' + name));
}

// Takes four pictures with one editor. The palette is installed before the editor is made, and the
// context carries the same theme, so the widgets and the note's own colours match.
void shoot(EditorMenusTest &test, const UiThemePtr &theme, const QString &suffix) {
  installToolkitPalette(toToolkitTheme(theme));
  NoteEditorContext context;
  context.theme = theme;
  auto editor = test.open(u"Groceries\nApples and pears for the weekend\n\nMilk\n"_s, {}, context);
  editor->setAutoFillBackground(true);
  QPalette pal = editor->palette();
  pal.setColor(QPalette::Window, theme->background.toQColor());
  editor->setPalette(pal);
  // The first line takes 10 characters and the second 33 with its break, so 43 is the empty line
  // before "Milk".
  EditorMenusTest::caret(*editor, 43);
  QTest::keyClicks(&editor->textField(), u"/"_s);
  waitUntil([&] { return editor->overlays().slashFrame() != nullptr; });
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  save(*editor, u"menus_slash_menu_"_s + suffix + u".png"_s);
  QTest::keyClicks(&editor->textField(), u"table"_s);
  EditorMenusTest::settle();
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  QTest::keyClick(&editor->textField(), Qt::Key_Right);
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  save(*editor, u"menus_table_picker_"_s + suffix + u".png"_s);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  EditorMenusTest::settle();

  // These offsets lie inside the second line, ahead of the spot where the slash and the query were
  // typed, so that editing has not shifted them.
  editor->core().setSelection(markdown::EditorSelection::range(20, 29));
  editor->rebuildNow();
  waitUntil([&] { return EditorMenusTest::shown(*editor, u"selection-block"_s) != nullptr; });
  QWidget *block = EditorMenusTest::shown(*editor, u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  save(*editor, u"menus_toolbar_turn_into_"_s + suffix + u".png"_s);
  // The bubble is made anew when its menu opens, so the earlier pointer may no longer be the
  // button on screen.
  block = EditorMenusTest::shown(*editor, u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  editor->core().startLink();
  waitUntil([&] { return EditorMenusTest::shown(*editor, u"selection-link-field"_s) != nullptr; });
  QTest::keyClicks(EditorMenusTest::shown(*editor, u"selection-link-field"_s), u"https://example.com"_s);
  save(*editor, u"menus_link_editor_"_s + suffix + u".png"_s);
}

TEST_F(OverlayScreenshotTest, LightAndDark) {
  shoot(*this, ThemePalettes::riverbankLight(), u"light"_s);
  shoot(*this, ThemePalettes::riverbankDark(), u"dark"_s);
  // The palette is not tied to an editor or a window and would outlast this test. Plain tests have
  // no SetUp to install it, so the light one is put back.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
