#include "editor/note/views/editor_mascot_peeks.h"

#include "ai/views/caret_peek_overlay.h"
#include "ai/views/page_mascot_peek.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover_card.h"
#include "testing/editor/paint_recorder.h"
#include "testing/fake_clock.h"

#include "editor/markdown/styling/note_text_controller.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QVariantAnimation>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The mascot's hooks through a real note editor on a fake clock.
namespace tuvo {
namespace {

class EditorMascotPeeksTest : public ::testing::Test {
protected:
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};

  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  std::unique_ptr<NoteEditor> open(const QString &text, bool readOnly = false, int width = 640) {
    NoteEditorPane pane;
    pane.noteId = u"n1"_s;
    pane.text = text;
    pane.readOnly = readOnly;
    pane.now = [this] { return clock.now(); };
    pane.lastEditedAt = clock.now();
    NoteEditorContext context;
    context.scheduler = &scheduler;
    auto editor = std::make_unique<NoteEditor>(std::move(pane), std::move(context));
    editor->resize(width, 480);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    editor->rebuildNow();
    editor->textField().setFocus();
    QCoreApplication::processEvents();
    return editor;
  }

  static void caretAt(NoteEditor &editor, qsizetype offset) {
    editor.core().setSelection(markdown::EditorSelection::caret(offset));
    editor.rebuildNow();
    QCoreApplication::processEvents();
  }
};

TEST_F(EditorMascotPeeksTest, PeeksAfterFiveSecondsOfCaretIdlenessAndAnyChangeRemovesIt) {
  auto editor = open(u"Groceries\nApples and pears\n"_s);
  caretAt(*editor, 5);
  EditorMascotPeeks &peeks = editor->mascotPeeks();
  ASSERT_TRUE(peeks.caretPeekPending());
  scheduler.advance(4'999ms);
  EXPECT_FALSE(peeks.caretPeekShown());
  scheduler.advance(1ms);
  ASSERT_TRUE(peeks.caretPeekShown());
  CaretPeekOverlay *peek = peeks.caretPeek();
  EXPECT_EQ(peek->objectName(), u"tuvo-cursor-idle-peek"_s);
  // The drawn caret's top-centre falls on the real caret's.
  const std::optional<QRectF> caret = editor->textField().caretRectFor({5});
  ASSERT_TRUE(caret);
  const QPoint viewport = editor->textField().viewport()->mapTo(editor->window(), QPoint(0, 0));
  const QPointF real = editor->textField().toViewport(QPointF(caret->center().x(), caret->top())) + viewport;
  const QPointF drawn = QPointF(peek->animation()->pos()) + QPointF(10.56, 9.68);
  EXPECT_NEAR(drawn.x(), real.x(), 1.0);
  EXPECT_NEAR(drawn.y(), real.y(), 1.0);

  // A tick repaints only the peek's own box, not the note under it.
  peek->controller()->pause();
  QTest::qWait(50);
  testsupport::PaintRecorder field;
  editor->textField().viewport()->installEventFilter(&field);
  testsupport::PaintRecorder box;
  peek->animation()->installEventFilter(&box);
  peek->controller()->setCurrentTime(800);
  QCoreApplication::processEvents();
  EXPECT_GT(box.paints, 0);
  const QRect peekBox(editor->textField().viewport()->mapFrom(editor->window(), peek->animation()->pos()),
                      peek->animation()->size());
  EXPECT_TRUE(peekBox.contains(field.painted.boundingRect()) || field.painted.isEmpty())
      << field.painted.boundingRect().x() << "," << field.painted.boundingRect().y() << " "
      << field.painted.boundingRect().width() << "x" << field.painted.boundingRect().height() << " box " << peekBox.x()
      << "," << peekBox.y();
  editor->textField().viewport()->removeEventFilter(&field);

  // Typing removes it and starts the wait again; the key lands in the note.
  QTest::keyClick(&editor->textField(), Qt::Key_X);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(peeks.caretPeekShown());
  EXPECT_TRUE(editor->controller().text().startsWith(u"Grocex"_s));
  EXPECT_TRUE(peeks.caretPeekPending());
}

TEST_F(EditorMascotPeeksTest, AScrollRemovesTheCaretPeekAtOnce) {
  QString text = u"Groceries\n"_s;
  for (int i = 0; i < 80; ++i) text += u"line %1\n"_s.arg(i);
  auto editor = open(text);
  caretAt(*editor, 3);
  EditorMascotPeeks &peeks = editor->mascotPeeks();
  scheduler.advance(5s);
  ASSERT_TRUE(peeks.caretPeekShown());
  QPointer<CaretPeekOverlay> peek = peeks.caretPeek();
  ASSERT_TRUE(peek && peek->isVisible());

  QWidget *viewport = editor->textField().viewport();
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  ASSERT_GT(editor->textField().scrollOffset(), 0) << "the wheel scrolled the note";
  // Gone from the screen before any further event: not after the rest of its 1.6 s run.
  EXPECT_FALSE(peeks.caretPeekShown());
  EXPECT_TRUE(!peek || !peek->isVisible());
}

TEST_F(EditorMascotPeeksTest, NoPeekInAViewOnlyNoteWithASelectionOrWithReducedMotion) {
  {
    auto editor = open(u"Groceries\nApples\n"_s, true);
    caretAt(*editor, 3);
    scheduler.advance(10s);
    EXPECT_FALSE(editor->mascotPeeks().caretPeekShown());
  }
  {
    auto editor = open(u"Groceries\nApples\n"_s);
    editor->core().setSelection(markdown::EditorSelection{2, 6});
    editor->rebuildNow();
    scheduler.advance(10s);
    EXPECT_FALSE(editor->mascotPeeks().caretPeekShown());
  }
  {
    setAnimationsDisabled(true);
    auto editor = open(u"Groceries\nApples\n"_s);
    caretAt(*editor, 3);
    scheduler.advance(10s);
    EXPECT_FALSE(editor->mascotPeeks().caretPeekShown());
    setAnimationsDisabled(false);
  }
}

TEST_F(EditorMascotPeeksTest, PagePeekOnlyFromEightHundredPixelsWide) {
  auto narrow = open(u"Groceries\n"_s, false, 799);
  EXPECT_EQ(narrow->mascotPeeks().pagePeek(), nullptr);
  narrow.reset();
  auto wide = open(u"Groceries\n"_s, false, 1000);
  PageMascotPeek *page = wide->mascotPeeks().pagePeek();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->parentWidget(), wide.get());
  // The editor is the window here: the 6 px past its edge would be off the window.
  EXPECT_EQ(page->x() + page->width(), wide->width());
  EXPECT_EQ(page->y() + page->height(), wide->height());
  scheduler.advance(60s);
  EXPECT_TRUE(page->state().shown());
  // Typing in the note counts as input.
  QTest::keyClick(&wide->textField(), Qt::Key_Z);
  EXPECT_FALSE(page->state().shown());
  wide->resize(799, 480);
  wide->rebuildNow();
  EXPECT_EQ(wide->mascotPeeks().pagePeek(), nullptr);
}

// In a window with room beside the editor the page peek stands 6 px past the body's edge and
// shows whole: nothing of the editor cuts it off. It follows the editor and goes with it.
TEST_F(EditorMascotPeeksTest, PagePeekStandsPastTheBodysEdgeWholeAndFollowsTheEditor) {
  QWidget window;
  window.resize(1300, 600);
  NoteEditorPane pane;
  pane.noteId = u"n1"_s;
  pane.text = u"Groceries\n"_s;
  pane.now = [this] { return clock.now(); };
  pane.lastEditedAt = clock.now();
  NoteEditorContext context;
  context.scheduler = &scheduler;
  auto *column = new QWidget(&window);
  column->setGeometry(40, 20, 1100, 560);
  auto *editor = new NoteEditor(std::move(pane), std::move(context), column);
  editor->setGeometry(0, 0, 1000, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  editor->rebuildNow();
  PageMascotPeek *page = editor->mascotPeeks().pagePeek();
  ASSERT_NE(page, nullptr);
  scheduler.advance(60s);
  ASSERT_TRUE(page->state().shown());
  QTest::qWait(800);  // the slide in
  ASSERT_TRUE(page->isVisible());
  const QRect inWindow(page->mapTo(&window, QPoint(0, 0)), page->size());
  EXPECT_EQ(inWindow.right() + 1, 40 + 1000 + 6);
  EXPECT_EQ(inWindow.bottom() + 1, 20 + 500);
  EXPECT_EQ(page->visibleRegion().boundingRect(), page->rect()) << "the editor's edge clips it";

  // A moved column carries the peek along; the editor's size stays.
  column->move(10, 30);
  EXPECT_EQ(page->mapTo(&window, QPoint(page->width(), page->height())), QPoint(10 + 1006, 30 + 500));
  // Hidden with the editor (another tab), and no attempt while it is.
  editor->hide();
  EXPECT_FALSE(page->isVisible());
  scheduler.advance(4s);
  scheduler.advance(301s);
  EXPECT_FALSE(page->state().shown());
  EXPECT_FALSE(page->isVisible());
  // Closing the note takes the peek away.
  QPointer<PageMascotPeek> gone = page;
  delete editor;
  EXPECT_TRUE(gone.isNull());
}

}  // namespace
}  // namespace tuvo
