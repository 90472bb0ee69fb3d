// Ticking and folding tasks by real clicks in a shown editor, pointer records, find in a
// folded task, the image viewer page, and the application on a note with tasks.
#include "editor/note/views/note_editor.h"

#include "core/json/json.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/checklist_taps.h"
#include "editor/note/find_in_note_state.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/task_folds.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/find_in_note_bar.h"
#include "editor/note/views/image_viewer_page.h"
#include "editor/note/views/task_details_overlay.h"
#include "tasks/task_hints.h"
#include "testing/app_process.h"
#include "testing/wait_for.h"
#include "kit/views/celebration_burst.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A fixture whose tests drive a real, shown NoteEditor with synthetic input and then read back its
// text, folds and child widgets. The task hints live in a temporary directory, so a test can drop
// them, load them again from disk and see what was kept.
class ChecklistEditorTest : public ::testing::Test {
protected:
  // Declared before the hints, so it is destroyed after them and the store never outlives its
  // directory.
  QTemporaryDir dir;
  std::unique_ptr<TaskHints> hints;
  // The text of each onChanged call, oldest first. The callback captures the fixture, so an editor
  // must be gone before the fixture is; the tests hold theirs in local variables.
  QStringList reported;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    hints = openHints();
  }

  // Returns only once loading has finished, so an editor made afterwards finds the stored fold
  // choices at its first layout.
  std::unique_ptr<TaskHints> openHints() {
    auto opened = std::make_unique<TaskHints>(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    QFuture<void> loading = opened->load();
    waitUntil([&] { return opened->isLoaded(); });
    return opened;
  }
  // Acts as a restart of the application: pending writes are flushed first, because the new store
  // knows only what is on disk. Editors hold a raw pointer to the old hints, so they must be
  // destroyed before this is called.
  void restartHints() {
    waitFor(hints->store().flush());
    hints = openHints();
  }

  // Builds an editor the way the workspace would, through a pane and a context, and returns it
  // laid out. The note id is fixed because it is part of the key under which folds are stored.
  std::unique_ptr<NoteEditor> show(const QString &text, bool markdown, bool readOnly = false) {
    NoteEditorPane pane;
    pane.noteId = u"note-1"_s;
    pane.text = text;
    pane.markdownInNotes = markdown;
    pane.readOnly = readOnly;
    pane.onChanged = [this](const QString &t, const QList<FormatSpan> &, const QList<Attachment> &,
                            std::optional<EditRange>) { reported.append(t); };
    NoteEditorContext context;
    context.taskHints = hints.get();
    auto editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(640, 520);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    settleEvents();
    // A resize is otherwise laid out on a later turn of the event loop. Building here, with events
    // settled before and after, lets the tests read line positions straight away.
    editor->rebuildNow();
    settleEvents();
    return editor;
  }

  // The centre of a character's box, in the field's viewport.
  static QPoint charCentre(NoteEditor &editor, qsizetype offset) {
    EditorTextField &field = editor.textField();
    const QList<QRectF> boxes = field.textBoxesFor({offset, offset + 1});
    // An EXPECT, since a fatal assertion cannot be used in a function that returns a value. The
    // test goes on with a null point and is already marked as failed.
    EXPECT_FALSE(boxes.isEmpty());
    return boxes.isEmpty() ? QPoint() : field.toViewport(boxes.first().center()).toPoint();
  }
  // The same box as in charCentre, but with its edges and fractions kept, for clicks aimed beside
  // a character. Only the vertical scroll is taken off; a character without a box gives an empty
  // rectangle.
  static QRectF charBox(NoteEditor &editor, qsizetype offset) {
    EditorTextField &field = editor.textField();
    const QList<QRectF> boxes = field.textBoxesFor({offset, offset + 1});
    return boxes.isEmpty() ? QRectF() : boxes.first().translated(0, -field.scrollOffset());
  }
  // A press and release sent to the viewport, which is where the field gets its mouse events. A
  // null `releaseAt` means the place of the press, and a delay of -1 leaves the timing to Qt Test.
  // The rebuild at the end makes the new layout readable at once.
  static void click(NoteEditor &editor, QPoint at, QPoint releaseAt = {}, int releaseDelay = -1) {
    QWidget *viewport = editor.textField().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, releaseAt.isNull() ? at : releaseAt, releaseDelay);
    settleEvents();
    editor.rebuildNow();
  }
  // Counts the bursts alive at this moment by object name, searching from the window because a
  // burst need not be a child of the editor.
  static int bursts(const NoteEditor &editor, const QString &key) {
    return int(editor.window()->findChildren<CelebrationBurst *>(key).size());
  }
  // Reads the core's value and not what the field displays, so it shows what the editor holds as
  // the note.
  static QString text(NoteEditor &editor) { return editor.core().value().text; }
};

TEST_F(ChecklistEditorTest, ClickingAGlyphBoxTicksItAndTheLastOneCelebratesTwice) {
  auto editor = show(u"☐ milk\n☐ eggs\n"_s, false);
  ASSERT_EQ(editor->checklistProgress(), (ChecklistProgress{0, 2}));
  click(*editor, charCentre(*editor, 0));
  EXPECT_EQ(text(*editor), u"☑ milk\n☐ eggs\n"_s);
  EXPECT_EQ(reported.last(), u"☑ milk\n☐ eggs\n"_s);
  EXPECT_EQ(bursts(*editor, u"celebration-burst"_s), 1);
  EXPECT_EQ(bursts(*editor, u"celebration-finale"_s), 0);
  EXPECT_EQ(editor->checklistProgress(), (ChecklistProgress{1, 2}));

  // The last open box, clicked just outside its left edge: a burst and the large one.
  const QRectF box = charBox(*editor, 7);
  // Offset 7 is the second box: a box, a space, four letters and a line break come before it. Five
  // pixels left of its edge must still count as a hit.
  click(*editor, QPointF(box.left() - 5, box.center().y()).toPoint());
  EXPECT_EQ(text(*editor), u"☑ milk\n☑ eggs\n"_s);
  EXPECT_EQ(bursts(*editor, u"celebration-finale"_s), 1);
  EXPECT_EQ(editor->checklistProgress(), (ChecklistProgress{2, 2}));

  // Unticking celebrates nothing.
  const int before = bursts(*editor, u"celebration-burst"_s);
  click(*editor, charCentre(*editor, 0));
  EXPECT_EQ(text(*editor), u"☐ milk\n☑ eggs\n"_s);
  // Compared with the count taken just before the click, since bursts from the earlier ticks may
  // still be running.
  EXPECT_EQ(bursts(*editor, u"celebration-burst"_s), before);
}

TEST_F(ChecklistEditorTest, SlowFarAwayOrWideClicksAndReadOnlyNotesTickNothing) {
  const QString note = u"☐ milk\n☐ eggs\n"_s;
  auto editor = show(note, false);
  const QPoint box = charCentre(*editor, 0);
  click(*editor, box, box, 500);                   // released 500 ms later
  click(*editor, box, box + QPoint(0, 19), 10);    // 19 px away
  click(*editor, charCentre(*editor, 2));          // two characters right of the box
  EXPECT_EQ(text(*editor), note);
  // A tick undone by a later click would leave the text as it was, so the bursts are checked as
  // well.
  EXPECT_EQ(bursts(*editor, u"celebration-burst"_s), 0);

  auto readOnly = show(note, false, true);
  click(*readOnly, charCentre(*readOnly, 0));
  EXPECT_EQ(text(*readOnly), note);
}

TEST_F(ChecklistEditorTest, AMarkdownTaskBoxTicksAndCounts) {
  auto editor = show(u"- [ ] call mum\n- [x] book room\n"_s, true);
  EXPECT_EQ(editor->checklistProgress(), (ChecklistProgress{1, 2}));
  // The box is drawn over "[ ]": a click on its middle character.
  click(*editor, charCentre(*editor, 3));
  EXPECT_EQ(text(*editor), u"- [x] call mum\n- [x] book room\n"_s);
  EXPECT_EQ(editor->checklistProgress(), (ChecklistProgress{2, 2}));
  // Ticking the last open markdown task brings the large celebration too, just as with glyph
  // boxes.
  EXPECT_EQ(bursts(*editor, u"celebration-finale"_s), 1);
}

// The count beside the note follows typing: after each of a run of random edits made in the
// field (boxes typed, lines joined and split, a fence opened), it is the count made afresh.
TEST_F(ChecklistEditorTest, TheFooterCountFollowsRandomEditsAsAFreshCountWould) {
  // Pieces that make, break or move tasks. "- [ ] a" is a task only where it lands at the start of
  // a line, and a fence can change how all the lines below it are read, so one edit may alter the
  // count far from the caret.
  const QStringList fragments = {u"☐ "_s, u"☑ "_s, u" "_s, u"\n"_s, u"- [ ] a"_s, u"- [x] b\n"_s, u"x"_s, u"```\n"_s, {}};
  // The fixed seed makes each run repeat the same edits, so a failing step can be reproduced.
  struct Case {
    const char *name;
    QString text;
    bool markdown;
    quint32 seed;
  };
  const Case cases[] = {
      {"markdown", u"Trip\n☐ tickets\n☑ bags\n- [x] visa\n- [ ] hotel\n"_s, true, 11},
      {"without markdown", u"Trip\n☐ tickets\n☑ bags\n- [x] visa\n"_s, false, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = show(c.text, c.markdown);
    EditorTextField &field = editor->textField();
    // The row is looked up once and read after every edit, so rebuilds have to update this widget
    // and not replace it.
    const EditorInfoRow *row = editor->findChild<EditorInfoRow *>();
    ASSERT_NE(row, nullptr);
    QRandomGenerator random(c.seed);
    for (int step = 0; step < 40; ++step) {
      const QString now = text(*editor);
      // Below the title line, which keeps the row shown.
      const qsizetype bodyStart = now.indexOf(u'\n') + 1;
      // The upper bound of bounded() is exclusive, hence the added one: with ten characters and a
      // body starting at 5 it draws 0 to 5, giving offsets 5 to 10, the end of the note included.
      const qsizetype at = bodyStart + random.bounded(int(now.size() - bodyStart) + 1);
      // About one step in three also deletes up to seven characters before the caret. The cap
      // keeps the title's line break: two characters into the body, a draw of 5 removes only 2.
      const int removed = int(std::min<qsizetype>(random.bounded(3) == 0 ? random.bounded(8) : 0, at - bodyStart));
      // The caret is collapsed first because the commit's replacement range is counted from it.
      field.setSelection(markdown::EditorSelection::caret(at), SelectionCause::tap);
      QInputMethodEvent commit;
      // Starting `removed` characters before the caret and spanning as many, the commit deletes
      // exactly those and puts the fragment in their place, as one edit.
      commit.setCommitString(fragments[random.bounded(int(fragments.size()))], -removed, removed);
      QApplication::sendEvent(&field, &commit);
      settleEvents();
      editor->rebuildNow();
      const QString &shown = editor->controller().text();
      // Counted from the text the controller shows now, with a parse of the whole text, so nothing
      // carried over from earlier edits can hide a mistake. The parse result is a temporary that
      // lives until the count has returned.
      const ChecklistProgress fresh = checklistProgress(shown, editor->controller().wholeParse(shown).get());
      // Fatal, because each step edits the text left by the one before it.
      ASSERT_EQ((ChecklistProgress{row->inputs().done, row->inputs().total}), fresh)
          << "step " << step << ": " << shown.toStdString();
    }
  }
}

TEST_F(ChecklistEditorTest, ADoneTaskWithDetailsStartsFoldedAndItsChevronChoiceIsKept) {
  const QString note = u"☑ pack bags\n  passport and tickets\n  charger\n☐ leave\n"_s;
  {
    // The inner scope destroys this editor before restartHints() replaces the hints it points to.
    auto editor = show(note, false);
    const QList<TaskLine> &tasks = editor->taskFolds().taskLines(text(*editor));
    // The two indented lines are details of the first task, not tasks of their own.
    ASSERT_EQ(tasks.size(), 2);
    ASSERT_TRUE(tasks[0].details);
    EXPECT_TRUE(editor->taskFolds().isTaskFolded(tasks[0]));
    // The details' first line shows the preview, the second takes no room.
    EditorTextField &field = editor->textField();
    // Lines count from zero: 1 is the passport line, 2 the charger line and 3 the next task.
    const std::optional<double> line1 = field.lineTop(1), line2 = field.lineTop(2), line3 = field.lineTop(3);
    ASSERT_TRUE(line1 && line2 && line3);
    EXPECT_NEAR(*line2 - *line1, 22, 1);
    EXPECT_EQ(*line3, *line2);
    const QList<TaskDetailsPreview *> previews = editor->taskDetailsOverlay().previews();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->text(), u"passport and tickets"_s);

    const QList<TaskFoldChevron *> chevrons = editor->taskDetailsOverlay().chevrons();
    ASSERT_EQ(chevrons.size(), 1);
    EXPECT_TRUE(chevrons[0]->folded());
    QTest::mouseClick(chevrons[0], Qt::LeftButton);
    settleEvents();
    editor->rebuildNow();
    EXPECT_TRUE(editor->taskDetailsOverlay().previews().isEmpty());
    // While folded these two tops were equal; now the charger line has its height back.
    EXPECT_GT(*field.lineTop(3), *field.lineTop(2));
    const QString key = u"note-1\n"_s + taskFoldKey(u"pack bags"_s);
    // False is a stored choice to keep the task open. It differs from a missing entry, with which
    // a done task that has details starts folded.
    EXPECT_EQ(hints->taskFolds().value(key), json::Value(false));
  }
  restartHints();
  // On disk: the note id, a line feed and the first 16 hex digits of SHA-256("pack bags").
  QFile stored(dir.filePath(u"task-folds.json"_s));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const json::Object folds = json::parseUtf8(stored.readAll()).toObject().value(u"taskFolds.v1").toObject();
  // The key is spelled out here and not made with taskFoldKey, so a change to the stored format
  // fails even if the writing and reading code still agree with each other.
  EXPECT_EQ(folds.value(u"note-1\n847b214837c0f380"_s), json::Value(false));
  auto again = show(note, false);
  EXPECT_FALSE(again->taskFolds().isTaskFolded(again->taskFolds().taskLines(text(*again))[0]));
  EXPECT_TRUE(again->taskDetailsOverlay().previews().isEmpty());
}

TEST_F(ChecklistEditorTest, TheCaretMovedIntoFoldedDetailsUnfoldsThem) {
  const QString note = u"☑ done\n  details here\nafter"_s;
  auto editor = show(note, false);
  ASSERT_EQ(editor->taskDetailsOverlay().previews().size(), 1);
  // Offsets inside folded details stay valid for the caret, although the text there is not drawn.
  editor->textField().setSelection(EditorSelection::caret(note.indexOf(u"details")), SelectionCause::keyboard);
  settleEvents();
  editor->rebuildNow();
  EXPECT_TRUE(editor->taskDetailsOverlay().previews().isEmpty());
  // Unfolding by the caret is remembered in the same way as a click on the chevron.
  EXPECT_EQ(hints->taskFolds().value(u"note-1\n"_s + taskFoldKey(u"done"_s)), json::Value(false));
}

TEST_F(ChecklistEditorTest, PreviewsKeepFortyTwoCharactersAndCutLongerOnes) {
  // Three words of ten letters, one of nine and three spaces: exactly 42 characters.
  const QString exact = u"abcdefghij abcdefghij abcdefghij abcdefghi"_s;
  auto editor = show(u"☑ a\n  "_s + exact + u"\n☑ b\n  "_s + exact + u"x\n"_s, false);
  const QList<TaskDetailsPreview *> previews = editor->taskDetailsOverlay().previews();
  ASSERT_EQ(previews.size(), 2);
  EXPECT_EQ(previews[0]->text(), exact);
  // With 43 characters the whole last word goes: three words, 32 characters, remain before the
  // ellipsis.
  EXPECT_EQ(previews[1]->text(), u"abcdefghij abcdefghij abcdefghij…"_s);
}

TEST_F(ChecklistEditorTest, TheDetailsHintShowsOnAnEmptyTaskLineUntilShiftEnterIsUsed) {
  auto editor = show(u"Plan\n☐ "_s, false);
  editor->textField().setFocus();
  waitUntil([&] { return editor->textField().hasFocus(); });
  // Offset 7 is the end of the note: five for "Plan" and its line break, two for the box and the
  // space.
  editor->textField().setSelection(EditorSelection::caret(7), SelectionCause::keyboard);
  settleEvents();
  editor->rebuildNow();
  QWidget *hint = editor->taskDetailsOverlay().hint();
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->accessibleName(), u"Shift+Enter adds details"_s);

  QTest::keyClick(&editor->textField(), Qt::Key_Return, Qt::ShiftModifier);
  settleEvents();
  editor->rebuildNow();
  EXPECT_TRUE(hints->detailsHintSeen());
  // The same widget is asked again, so the hint has to be hidden here and not deleted.
  EXPECT_FALSE(hint->isVisible());
}

TEST_F(ChecklistEditorTest, ATapBelowANoteEndingInADividerAddsAnEmptyLine) {
  // The second note ends in plain text and shows that the click alone adds nothing.
  for (const auto &[note, expected] : {std::pair{u"Intro\n\n---"_s, u"Intro\n\n---\n"_s},
                                       std::pair{u"Intro\n\nplain"_s, u"Intro\n\nplain"_s}}) {
    SCOPED_TRACE(note.toStdString());
    auto editor = show(note, true);
    EditorTextField &field = editor->textField();
    // The top of the line one past the last is the lower edge of the text; less the scroll offset,
    // it is a viewport position.
    const double bottom = *field.lineTop(field.lineIndex().lineCount()) - field.scrollOffset();
    click(*editor, QPoint(100, int(bottom) + 30));
    EXPECT_EQ(text(*editor), expected);
    if (expected != note) {
      EXPECT_EQ(editor->core().value().selection, EditorSelection::caret(expected.size()));
    }
  }
}

TEST_F(ChecklistEditorTest, AFindMatchInAFoldedTaskUnfoldsIt) {
  const QString note = u"☑ trip\n  the hidden passport\nend"_s;
  auto editor = show(note, false);
  // Proves that the task starts folded, so the checks after the search show a real change.
  ASSERT_EQ(editor->taskDetailsOverlay().previews().size(), 1);
  editor->openFind();
  editor->findState()->setQuery(u"passport"_s);
  settleEvents();
  editor->rebuildNow();
  ASSERT_EQ(editor->findState()->matches().size(), 1);
  EXPECT_TRUE(editor->taskDetailsOverlay().previews().isEmpty());
  EXPECT_FALSE(editor->taskFolds().isTaskFolded(editor->taskFolds().taskLines(text(*editor))[0]));
}

TEST_F(ChecklistEditorTest, PressesAreRecordedUntilReleasedButNotARightClickInATable) {
  auto editor = show(u"Intro\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\nafter"_s, true);
  QWidget *viewport = editor->textField().viewport();
  const QPoint intro = charCentre(*editor, 1);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, intro);
  EXPECT_EQ(editor->pointers().pointerDowns().size(), 1);
  ASSERT_TRUE(editor->pointers().activePointer());
  // A mouse that moves two pixels is dragging.
  QMouseEvent move(QEvent::MouseMove, QPointF(intro + QPoint(2, 0)), viewport->mapToGlobal(QPointF(intro + QPoint(2, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  // The move is built by hand so that it reports the left button as still held, which is what
  // makes it a drag.
  QApplication::sendEvent(viewport, &move);
  EXPECT_FALSE(editor->pointers().activePointer());
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, intro + QPoint(2, 0));
  settleEvents();
  EXPECT_TRUE(editor->pointers().pointerDowns().isEmpty());

  // A right-click on a cell belongs to the table's menu.
  const qsizetype cell = text(*editor).indexOf(u"| 1"_s) + 2;
  // Two characters past the bar is the digit itself, so the press lands inside a drawn cell.
  const QPoint inTable = charCentre(*editor, cell);
  QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, inTable);
  EXPECT_TRUE(editor->pointers().pointerDowns().isEmpty());
  EXPECT_FALSE(editor->pointers().activePointer());
  // The right click may have opened a menu window; it is closed so that it cannot take input from
  // later tests.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != editor.get() && w->isVisible()) w->close();
  settleEvents();
}

TEST_F(ChecklistEditorTest, TapHooksRunAfterTheBoxesAndOnlyForShortStillTaps) {
  auto editor = show(u"☐ milk\nplain words here\n"_s, false);
  QList<qsizetype> cellTaps;
  NoteTapHooks hooks;
  // The hook claims every tap it is given, on a table or not, so plain text is enough to see when
  // it runs.
  hooks.tableCellTap = [&](QPointF, qsizetype offset) {
    cellTaps.append(offset);
    return true;
  };
  editor->setTapHooks(hooks);
  click(*editor, charCentre(*editor, 0));  // the box: ticked, no hook
  EXPECT_TRUE(cellTaps.isEmpty());
  const QPoint words = charCentre(*editor, 10);
  click(*editor, words, words, 600);  // too slow: no tap at all
  EXPECT_TRUE(cellTaps.isEmpty());
  click(*editor, words);
  ASSERT_EQ(cellTaps.size(), 1);
  // The centre of a character lies between two caret positions, so a neighbouring offset is
  // accepted.
  EXPECT_NEAR(cellTaps[0], 10, 1);
  EXPECT_EQ(text(*editor), u"☑ milk\nplain words here\n"_s);
}

TEST_F(ChecklistEditorTest, LeavingTheNoteRestoresTheTextCursor) {
  auto editor = show(u"☐ milk\n"_s, false);
  QWidget *viewport = editor->textField().viewport();
  // updateHover takes content coordinates, while charCentre gives a viewport point.
  editor->updateHover(editor->textField().toContent(QPointF(charCentre(*editor, 0))));
  ASSERT_EQ(editor->mouseCursor(), EditorMouseCursor::click);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(viewport, &leave);
  EXPECT_EQ(editor->mouseCursor(), EditorMouseCursor::text);
  // Checks the cursor set on the widget, not just the state the editor reports.
  EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(ChecklistEditorTest, OpeningFindTakesOnlyAOneLineSelection) {
  auto editor = show(u"alpha beta\ngamma alpha\n"_s, true);
  editor->textField().setSelection(EditorSelection{0, 5}, SelectionCause::keyboard);
  settleEvents();
  editor->openFind();
  settleEvents();
  ASSERT_TRUE(editor->findBar());
  EXPECT_EQ(editor->findState()->query(), u"alpha"_s);
  // The word also occurs in the second line; the match under the selection is the current one.
  EXPECT_EQ(editor->findState()->countText(), u"1 of 2"_s);
  EXPECT_EQ(editor->findBar()->field().selectedText(), u"alpha"_s);
  // A selection over two lines keeps the query, selected again.
  editor->textField().setSelection(EditorSelection{6, 14}, SelectionCause::keyboard);
  // The range 6 to 14 spans the line break at offset 10.
  settleEvents();
  editor->openFind();
  settleEvents();
  EXPECT_EQ(editor->findState()->query(), u"alpha"_s);
  // The query is selected whole, so typing replaces it.
  EXPECT_EQ(editor->findBar()->field().selectedText(), u"alpha"_s);
  EXPECT_TRUE(editor->findBar()->field().hasFocus());
}

TEST_F(ChecklistEditorTest, TheImageViewerPageFadesInOverTheWindowAndOutOnEscape) {
  auto editor = show(u"note"_s, true);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // A QPointer turns null when the page is deleted, which is how the end of the test sees that the
  // page has gone.
  QPointer<ImageViewerPage> page = editor->openImageViewer(picture);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->geometry(), editor->window()->rect());
  // Read before the event loop has run again, so the fade has barely begun.
  EXPECT_LT(page->opacity(), 0.5);
  waitUntil([&] { return page->opacity() >= 1.0; });
  ASSERT_TRUE(page->viewer());
  QTest::keyClick(page, Qt::Key_Escape);
  // Closing is reported at once, but the page lives on until it has faded out.
  EXPECT_TRUE(page->isClosing());
  waitUntil([&] { return page.isNull(); });
}

// The application itself, on a settings file that opens a note with tasks and blocks.
class ChecklistAppProcessTest : public ::testing::Test, protected AppProcessHome {};

TEST_F(ChecklistAppProcessTest, ANoteWithTasksAndBlocksOpensAndIsKeptByteForByte) {
  if (!QFile::exists(program())) GTEST_SKIP() << "the application is not built";
  // Both kinds of task, details under done tasks, nested quotes, a divider and a fence, with no
  // line break at the end. Each is drawn differently from its characters, and none of that drawing
  // may reach the stored text.
  const QString body =
      u"Weekend\n\n- [ ] buy paint\n- [x] sand the door\n  with the fine paper\n☐ call Sam\n☑ book van\n  "
      "from 9 to 5\n\n> measure twice\n> > cut once\n\n---\n\n```sh\nmake all\n```\n\nDone"_s;
  // A fatal failure inside a helper ends only the helper, so this wrapper is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(prepareSelectedNote(u"task-note"_s, body));
  expectNoteKeptThroughARun(u"task-note"_s, body, 2500);
}

}  // namespace
}  // namespace tuvo
