/*
 * Drives a NoteEditor window over a NoteStore and AppSettings that share one JSON file in a
 * temporary folder, and checks what reaches the store, the core, the text field and the layout. A
 * typical test creates a note, builds its pane with paneFor, opens it with show, sends keys
 * through type and reads the editor back. Edits travel through the pane's onChanged into the
 * store, and the caret through rememberCaret into the settings. Two tests close and reopen the
 * stores between two editors. An editor has to be gone before the stores close, because its
 * callbacks reach them through the fixture.
 */
#include "core/text/attachment_char.h"
#include "attachments/views/attachment_chrome.h"
#include "editor/note/views/note_editor.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/editor_info_row.h"
#include "model/note_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs events while it waits, because loading, flushing and focus changes need the event loop to
// finish. The result is false when the condition still fails after ms milliseconds.
template <typename Pred>
bool waitUntil(Pred pred, int ms = 5000) {
  return runEventsUntil(pred, ms);
}

// One attachment character as a string. In a note's text it holds the place of an attachment,
// whose offset is the index of that character.
QString mark() { return QString(QChar(kAttachmentChar)); }

// The hash follows the offset, so two images in one note differ: image(0) gets h0 and image(1)
// gets h1. The parsed result is dereferenced at once, so the fields must stay ones that fromJson
// accepts.
Attachment image(qsizetype offset) {
  return *Attachment::fromJson(json::Object{{u"offset"_s, qint64(offset)},
                                            {u"hash"_s, u"h"_s + QString::number(offset)},
                                            {u"key"_s, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                                            {u"mime"_s, u"image/png"_s},
                                            {u"width"_s, 4},
                                            {u"height"_s, 3}});
}

// A settings file in a temporary folder with the note store and app settings on it, opened
// again from the file as after a restart.
class NoteEditorViewTest : public ::testing::Test {
protected:
  // Declared first and so destroyed last: the folder is deleted only after the stores that write
  // into it are gone. GoogleTest makes a new fixture for each test, so no test sees the notes of
  // another.
  QTemporaryDir dir;
  // The note store and the settings are both built on this object, so it is made before them and
  // released after them.
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AppSettings> settings;

  void SetUp() override { openStores(); }
  void TearDown() override { closeStores(); }

  // Also called in the middle of a test after closeStores. The folder and file name stay the same,
  // so the new stores read what the old ones wrote.
  void openStores() {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    // Loading finishes later, and a test that looked up a note before then could miss it.
    QFuture<void> loading = store->load();
    ASSERT_TRUE(waitUntil([&] { return loading.isFinished(); }));
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
  }
  // Waits for the flush before anything is released, so a following openStores finds the last
  // edits on disk. The settings and the note store go before the file they refer to.
  void closeStores() {
    if (!file) return;
    QFuture<bool> flushed = file->flush();
    EXPECT_TRUE(waitUntil([&] { return flushed.isFinished(); }));
    settings.reset();
    store.reset();
    file.reset();
  }

  // The workspace's side of a pane, as far as these tests need it.
  NoteEditorPane paneFor(const QString &id, bool markdown = true) {
    // The id must belong to a stored note, since the result is dereferenced without a check.
    const std::optional<Note> note = store->findNote(id);
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = (*note)->body;
    pane.formatSpans = (*note)->formats;
    pane.attachments = (*note)->attachments;
    pane.markdownInNotes = markdown;
    pane.readyToType = true;
    pane.focusOnOpen = true;
    pane.lastEditedAt = (*note)->updatedAt;
    // savedCaret stays empty when the settings hold no caret for this note, as with a note that
    // was just created.
    for (const auto &[noteId, caret] : settings->caretPositions())
      if (noteId == id) pane.savedCaret = caret.offset;
    // The three callbacks copy the id but look up the store or settings through the fixture on
    // each call, so they outlive this function but not the fixture's stores.
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      // An empty answer tells the editor that the note is no longer in the store.
      const std::optional<Note> n = store->findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    // The caret is kept in the settings and not in the note, so a test of its return needs both
    // read back from the file.
    pane.rememberCaret = [this, id](qsizetype offset) { settings->setCaret(id, offset); };
    return pane;
  }

  // Opens the editor in a state a test can read at once. The result of the wait for activation is
  // dropped, so a platform that does not activate the window costs up to a second here instead of
  // failing; tests that depend on focus wait for it themselves.
  static std::unique_ptr<NoteEditor> show(NoteEditorPane pane, QSize size = {640, 560}) {
    auto editor = std::make_unique<NoteEditor>(std::move(pane));
    editor->resize(size);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    settleEvents();
    // Rebuilds right away, so that bodyState matches the text before the test reads it.
    editor->rebuildNow();
    return editor;
  }

  // Sends a line break as the Return key and not as a character, so the editor's own handling of
  // Enter runs, such as continuing a list. The text that results can therefore be longer than the
  // text passed in.
  static void type(NoteEditor &editor, const QString &text) {
    for (const QChar c : text) {
      if (c == u'\n') {
        QTest::keyClick(&editor.textField(), Qt::Key_Return);
      } else {
        QTest::keyClicks(&editor.textField(), QString(c));
      }
    }
    settleEvents();
    editor.rebuildNow();
  }
};

// The same text is compared in the core, the store, the controller and the text field, so a break
// in any one of these links shows up by itself. The typed "eggs" has no dash; the editor adds it
// on Return.
TEST_F(NoteEditorViewTest, TypedMarkdownNoteComesBackFromTheSettingsFile) {
  const QString id = store->createNote()->id;
  QString typed;
  {
    auto editor = show(paneFor(id));
    EXPECT_TRUE(waitUntil([&] { return editor->textField().hasFocus(); }));
    type(*editor, u"Groceries\n- milk\neggs"_s);
    typed = editor->core().value().text;
    // The list continued on Enter.
    EXPECT_EQ(typed, u"Groceries\n- milk\n- eggs"_s);
    EXPECT_EQ(store->findNote(id).value()->body, typed);
    EXPECT_EQ(editor->controller().text(), typed);
    EXPECT_EQ(editor->textField().value().text, typed);
  }
  // The first editor went out of scope above, so its last changes have reached the stores before
  // they are flushed and released.
  closeStores();
  openStores();

  const std::optional<Note> back = store->findNote(id);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->body, typed);
  auto editor = show(paneFor(id));
  // paneFor took this offset from the reloaded settings, so it went through the file. The text is
  // 9 + 1 + 6 + 1 + 6 = 23 characters long, and the caret was left at its end.
  ASSERT_TRUE(editor->pane().savedCaret);
  EXPECT_EQ(*editor->pane().savedCaret, typed.size());
  EXPECT_TRUE(waitUntil([&] { return editor->textField().hasFocus(); }));
  EXPECT_EQ(editor->core().value().text, typed);
  EXPECT_EQ(editor->core().value().selection, EditorSelection::caret(typed.size()));
  EXPECT_EQ(editor->textField().selection().extent, typed.size());
}

// Covers a pane with Markdown off, where formats are kept as spans beside the text. The typed "- "
// turns into a bullet character, so the stored body holds the bullet and no dash.
TEST_F(NoteEditorViewTest, RichTextSpansAndCaretComeBack) {
  const QString id = store->createNote(u"Plan\n"_s)->id;
  QList<FormatSpan> spans;
  qsizetype caret = 0;
  {
    auto editor = show(paneFor(id, false));
    // Ready to type: a blank line below the content, the caret on it.
    EXPECT_EQ(editor->core().value().text, u"Plan\n\n"_s);
    type(*editor, u"- one "_s);
    // Nothing is selected here, so the toggle waits and applies to the characters typed next.
    editor->core().setPendingToggle(NoteFormat::bold, true);
    type(*editor, u"bold"_s);
    EXPECT_EQ(editor->core().value().text, u"Plan\n\n• one bold"_s);
    spans = editor->core().formatSpans();
    ASSERT_EQ(spans.size(), 1);
    // "Plan" and two line breaks take offsets 0 to 5 and "• one " takes 6 to 11, so "bold" starts
    // at 12. The end, 16, is the offset after its last letter.
    EXPECT_EQ(spans[0], (FormatSpan{12, 16, NoteFormat::bold}));
    // Move the caret into the middle: it is remembered.
    editor->textField().setSelection(EditorSelection::caret(9), SelectionCause::tap);
    settleEvents();
    // Offset 9 lies between the "o" and the "n" of "one", well away from the end at 16, so it
    // cannot be mistaken for the place where typing stopped.
    caret = editor->core().value().selection.extent;
    EXPECT_EQ(caret, 9);
    EXPECT_EQ(editor->controller().formatSpans(), spans);
  }
  closeStores();
  openStores();

  const std::optional<Note> back = store->findNote(id);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->body, u"Plan\n\n• one bold"_s);
  EXPECT_EQ((*back)->formats, spans);
  auto editor = show(paneFor(id, false));
  // Waits because the caret may be set only after the editor is shown. Offset 9 shows that the
  // saved caret wins over the end of the text, even though the pane asks to be ready to type.
  ASSERT_TRUE(waitUntil([&] { return editor->core().value().selection == EditorSelection::caret(caret); }));
  EXPECT_EQ(editor->core().formatSpans(), spans);
  EXPECT_EQ(editor->controller().formatSpans(), spans);
}

// The intro widget is looked up once and checked again after typing and after Backspace, so the
// editor has to hide and show this one widget and not replace it.
TEST_F(NoteEditorViewTest, EmptyNoteShowsTheIntroductionUntilSomethingIsTyped) {
  const QString id = store->createNote()->id;
  auto editor = show(paneFor(id));
  EXPECT_TRUE(editor->bodyState().introShown);
  auto *intro = editor->findChild<QWidget *>(u"calculation-intro"_s);
  ASSERT_TRUE(intro);
  EXPECT_TRUE(intro->isVisible());
  // The introduction lies over the text, so mouse events must pass through it for a click to place
  // the caret.
  EXPECT_TRUE(intro->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(editor->bodyState().title);  // an empty first line has no info row

  type(*editor, u"x"_s);
  EXPECT_FALSE(editor->bodyState().introShown);
  EXPECT_FALSE(intro->isVisible());
  QTest::keyClick(&editor->textField(), Qt::Key_Backspace);
  settleEvents();
  editor->rebuildNow();
  EXPECT_TRUE(editor->bodyState().introShown);
  EXPECT_TRUE(intro->isVisible());
}

// Checks the arithmetic that ties the title, the gap, the info row and the first ruled line
// together. The title fits on one row here, so its last row starts at 0 and the gap is exactly the
// extra height.
TEST_F(NoteEditorViewTest, TitleLineLeavesRoomForTheInfoRow) {
  const QString id = store->createNote(u"Weekend trip\nPack the tent"_s)->id;
  auto editor = show(paneFor(id));
  const NoteEditorBodyState state = editor->bodyState();
  ASSERT_TRUE(state.title);
  ASSERT_TRUE(state.titleGap);
  EXPECT_DOUBLE_EQ(*state.titleGap, state.title->extraHeight);
  EXPECT_DOUBLE_EQ(state.title->extraHeight, state.geometry.titleGapUnit);
  EXPECT_DOUBLE_EQ(state.title->lastLineRect.top(), 0);
  ASSERT_TRUE(state.infoRow);
  // The info row starts a third of a title row below the title. With a top padding of 20 and a
  // title row from 0 to 30, that is 20 + 30 + 10 = 60.
  const double top = state.padding.top + state.title->lastLineRect.bottom() + state.title->lastLineRect.height() / 3;
  EXPECT_DOUBLE_EQ(state.infoRow->top(), top);
  EXPECT_DOUBLE_EQ(state.infoRow->left(), state.geometry.sidePadding);
  // Measured from the bottom of the title and not from the info row: with the same numbers the
  // first rule lies at 20 + 30 + 56.5 = 106.5.
  EXPECT_DOUBLE_EQ(state.firstRuledLine, state.padding.top + state.title->lastLineRect.bottom() + 56.5);
  auto *row = editor->findChild<EditorInfoRow *>();
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->isVisible());
  EXPECT_FALSE(row->text().isEmpty());

  // The text field leaves the room under line 0: line 1 starts below the title and the gap.
  editor->textField().layoutViewport();
  const std::optional<double> line1 = editor->textField().lineTop(1);
  ASSERT_TRUE(line1);
  EXPECT_GE(*line1, *state.titleGap);

  // Typing in a later line leaves the title's measurement alone.
  editor->textField().setSelection(EditorSelection::caret(editor->core().value().text.size()), SelectionCause::tap);
  settleEvents();
  editor->rebuildNow();
  // Taken after the caret has moved to the last line, so the comparison covers the typing alone.
  const std::optional<TitleLayout> before = editor->bodyState().title;
  type(*editor, u" and stove"_s);
  EXPECT_EQ(editor->bodyState().title, before);
}

// The pane is only 320 wide to force a wrap. A last row that starts below 0 proves there is more
// than one row, and the info row has to follow that last row and not the first.
TEST_F(NoteEditorViewTest, LongTitleWrapsAndPutsTheInfoRowUnderItsLastRow) {
  const QString id = store->createNote(u"A title long enough to wrap onto a second row in a narrow pane\nbody"_s)->id;
  auto editor = show(paneFor(id), {320, 480});
  const NoteEditorBodyState state = editor->bodyState();
  ASSERT_TRUE(state.title);
  EXPECT_GT(state.title->lastLineRect.top(), 0);
  EXPECT_GT(state.title->titleHeight, state.title->lastLineRect.height());
  ASSERT_TRUE(state.infoRow);
  EXPECT_GT(state.infoRow->top(), state.padding.top + state.title->lastLineRect.top());
}

// Walks through first lines that hold no title text. The placeholder appears over leading media in
// an editable note; it is absent when the note is read-only, or when the first line is blank but
// no media follows.
TEST_F(NoteEditorViewTest, PlaceholderTitleOverLeadingMedia) {
  struct Case {
    QString text;
    QList<Attachment> attachments;
    bool readOnly;
    bool placeholder;
    bool gap;
    bool infoRow;
  };
  const QString m = mark();
  // In the third case the line break takes offset 0, so the mark and its image are at offset 1.
  // This is the one case with a gap, since its first line is empty and the media starts on the
  // next.
  const QList<Case> cases = {
      {m + m + u"\nafter"_s, {image(0), image(1)}, false, true, false, true},
      {m + m + u"\nafter"_s, {image(0), image(1)}, true, false, false, false},
      {u"\n"_s + m + u"\nafter"_s, {image(1)}, false, true, true, true},
      {u"   \nbody"_s, {}, false, false, false, false},
  };
  for (const Case &c : cases) {
    Note note = store->createNote(c.text);
    // createNote is given only the text, so the attachments are added here, before paneFor copies
    // the note into the pane.
    store->updateContent(note->id, c.text, {}, c.attachments, std::nullopt, false);
    NoteEditorPane pane = paneFor(note->id);
    pane.readOnly = c.readOnly;
    // Being ready to type can add a blank line to the content; with it off, the text stays as the
    // case gives it.
    pane.readyToType = false;
    auto editor = show(std::move(pane));
    const NoteEditorBodyState &state = editor->bodyState();
    SCOPED_TRACE(c.text.toStdString() + (c.readOnly ? " read-only" : ""));
    EXPECT_EQ(state.placeholderTitleShown, c.placeholder);
    EXPECT_EQ(state.titleGap.has_value(), c.gap);
    EXPECT_EQ(state.infoRow.has_value(), c.infoRow);
    // The widget has to exist in each case, also where it is not shown; only its visibility
    // differs.
    auto *title = editor->findChild<QWidget *>(u"title-over-card"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->isVisible(), c.placeholder);
    EXPECT_TRUE(title->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The empty first line already takes one line height, so the gap adds only what the
    // placeholder needs beyond it. With an extra height of 30, a title of 40 and a line of 24, the
    // gap is 30 + 40 - 24 = 46.
    if (c.gap) {
      EXPECT_DOUBLE_EQ(*state.titleGap,
                       state.title->extraHeight + state.title->titleHeight - state.geometry.lineHeight);
    }
  }
}

TEST_F(NoteEditorViewTest, FindKeysMoveThroughMatchesOnlyWhileTheBarIsOpen) {
  const QString id = store->createNote(u"tea\ntea\ntea"_s)->id;
  auto editor = show(paneFor(id));
  const QString text = editor->core().value().text;
  QTest::keyClick(&editor->textField(), Qt::Key_F3);
  EXPECT_FALSE(editor->core().findOpen());
  editor->core().openFind(u"tea"_s);
  ASSERT_EQ(editor->core().findState()->matches().size(), 3);
  // Read and not assumed to be 0, so the test holds whichever match the search starts from.
  const int first = editor->core().findState()->current();
  // Focus goes back to the text, so F3 is tested where the person edits and not in the find bar.
  editor->textField().setFocus();
  QTest::keyClick(&editor->textField(), Qt::Key_F3);
  // The index wraps around: with three matches, the one after index 2 is index 0.
  EXPECT_EQ(editor->core().findState()->current(), (first + 1) % 3);
  QTest::keyClick(&editor->textField(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(editor->core().findState()->current(), first);
  EXPECT_EQ(editor->core().value().text, text);
}

// Where Qt delivers a drag at a point of the editor: the deepest widget there that takes drops.
QWidget *dragReceiverAt(QWidget *editor, QPoint point) {
  // Climbs from the deepest child to the editor itself and stops there. The result is null when no
  // child lies at the point, or when nothing on the way up takes drops.
  QWidget *w = editor->childAt(point);
  while (w && !w->acceptDrops()) w = w == editor ? nullptr : w->parentWidget();
  return w;
}

TEST_F(NoteEditorViewTest, FilesDropOnlyOnEditableNotes) {
  const QString id = store->createNote(u"Drop here"_s)->id;
  for (const bool readOnly : {false, true}) {
    NoteEditorPane pane = paneFor(id);
    pane.readOnly = readOnly;
    auto editor = show(std::move(pane));
    QSignalSpy dropped(editor.get(), &NoteEditor::filesDropped);
    QWidget *target = dragReceiverAt(editor.get(), QPoint(50, 50));
    // A read-only note must offer no receiver at all, so its pass ends here without sending any
    // event.
    ASSERT_EQ(target != nullptr, !readOnly);
    if (!target) continue;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(u"/tmp/a.png"_s)});
    // The event goes straight to the target, so the position has to be in the target's coordinates
    // and not the editor's.
    const QPoint at = target->mapFrom(editor.get(), QPoint(50, 50));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The drop lands on an inner widget, yet the editor itself has to report it, and exactly once.
    EXPECT_EQ(dropped.count(), 1);
  }
}

TEST_F(NoteEditorViewTest, FilesDraggedOverTheNoteShowTheHintCardUntilTheyLeave) {
  auto editor = show(paneFor(store->createNote(u"Trip\nPack the tent"_s)->id));
  const QPoint point(120, 200);
  QWidget *target = dragReceiverAt(editor.get(), point);
  ASSERT_NE(target, nullptr);
  auto *drops = qobject_cast<FileDropTarget *>(target);
  ASSERT_NE(drops, nullptr) << "the note's body sits in the file drop target";
  // Asks for both the hover state and a visible card, so neither can change without the other
  // unnoticed.
  const auto hintShown = [drops] { return drops->hovering() && drops->hintCard()->isVisible(); };
  EXPECT_FALSE(hintShown()) << "nothing hovers when the editor is made";
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(u"/tmp/plan.pdf"_s)});
  const QPoint at = target->mapFrom(editor.get(), point);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(hintShown()) << "the drop hint card covers the note";
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(target, &leave);
  EXPECT_FALSE(hintShown());
}

// Puts the editor inside the workspace's shortcut layer and presses the same key twice, first with
// the focus in the text and then on the layer, to show that focus decides who gets it.
TEST_F(NoteEditorViewTest, ReturnTypedInTheNoteNeverReachesTheWorkspaceKeys) {
  QStringList workspaceKeys;
  ShortcutSettings shortcuts(*file);
  shortcuts.load();
  WorkspaceShortcutActions actions;
  // Records the call and returns true to claim the key, so the list shows whether the layer ever
  // acted on it.
  actions.escapeOrReturn = [&workspaceKeys] {
    workspaceKeys << u"escape or return"_s;
    return true;
  };
  auto *editor = new NoteEditor(paneFor(store->createNote(u"Line"_s)->id));
  WorkspaceShortcutLayer layer(editor, actions, shortcuts);
  layer.resize(640, 560);
  layer.show();
  layer.activateWindow();
  (void)QTest::qWaitForWindowActive(&layer, 1000);
  settleEvents();
  editor->textField().setFocus();
  // Moves the caret to the end first, so Return leaves "Line" whole and puts the break after it.
  QTest::keyClick(&editor->textField(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  EXPECT_TRUE(workspaceKeys.isEmpty());
  EXPECT_TRUE(editor->core().value().text.startsWith(u"Line\n"_s)) << "the note took the Return";
  // With the focus on the layer itself, the same key is the workspace's.
  layer.setFocus();
  QTest::keyClick(&layer, Qt::Key_Return);
  EXPECT_EQ(workspaceKeys, QStringList{u"escape or return"_s});
}

// Saves one picture for each theme. It checks that the focus arrives and that the files can be
// written, but compares no pixels.
TEST_F(NoteEditorViewTest, ScreenshotOfANoteBeingEdited) {
  const QString body =
      u"Weekend trip\nPack by **Friday** evening, the *early* train leaves at 7.\n\n## Checklist\n- [x] tent\n- [ ] "
      "stove and `gas`\n- [ ] maps\n\nTickets at https://example.com/trip\n- water\n  - bottles\n\n> Leave the spare key "
      "with Anna.\n\n```python\nprint(\"bon voyage\")\n```\n"_s;
  // The build has to define this macro as a string literal, as it is pasted into QStringLiteral.
  const QString outDir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(outDir));
  // Each pass creates its own note, so the words typed in the light pass do not show up in the
  // dark picture.
  for (const bool dark : {false, true}) {
    NoteEditorPane pane = paneFor(store->createNote(body)->id);
    pane.paperStyle = PaperStyle::ruled;
    NoteEditorContext context;
    context.theme = dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight();
    // Built directly and not with show, because that helper takes no context and so could not set
    // the theme.
    NoteEditor editor(std::move(pane), context);
    editor.resize(720, 640);
    editor.show();
    editor.activateWindow();
    (void)QTest::qWaitForWindowActive(&editor, 1000);
    EXPECT_TRUE(waitUntil([&] { return editor.textField().hasFocus(); }));
    type(editor, u"Bring snacks"_s);
    settleEvents();
    const QString path = outDir + (dark ? u"/note-editor-dark.png"_s : u"/note-editor-light.png"_s);
    EXPECT_TRUE(editor.grab().save(path));
  }
}

}  // namespace
}  // namespace tuvo
