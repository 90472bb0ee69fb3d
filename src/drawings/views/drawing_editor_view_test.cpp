/*
 * Drives a real DrawingEditorView through mouse, key and wheel events and through its editor, then
 * checks the widgets, the drawings reported to the host and the canvas paint counters. The
 * fixture's show method builds a pane whose onChanged appends to the changes list and never
 * answers through setPane, so the view has to stay correct from its own record. Buttons are found
 * by object name, which makes those names part of what the tests fix. The paint tests depend on
 * exact frame counts, so the order of their repaint and wait calls matters.
 */
#include "drawings/views/drawing_editor_view.h"

#include "drawings/views/drawing_canvas_view.h"
#include "drawings/views/drawing_style_panel.h"
#include "kit/views/app_icon_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

DrawingElement viewElement(const QString &id, DrawKind kind, QList<double> points, qint64 z = 0, QString text = {},
                           double fontSize = 20) {
  return DrawingElement(id, kind, std::move(points), z, std::nullopt, 2, std::move(text), fontSize);
}

class DrawingEditorViewTest : public ::testing::Test {
protected:
  // The view reads its colours from the installed palette, so each test starts from the same one.
  DrawingEditorViewTest() { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  std::unique_ptr<DrawingEditorView> show(QList<DrawingElement> elements = {}, bool readOnly = false,
                                          QSize size = {700, 500}) {
    DrawingEditorPane pane;
    pane.key = u"drawing-d"_s;
    pane.noteId = u"d"_s;
    pane.drawing = Drawing::create(std::move(elements));
    pane.title = u"Sketch"_s;
    pane.subtitle = u"Edited today, 09:41"_s;
    pane.readOnly = readOnly;
    // The callback refers to the fixture, which outlives the views made in a test body. A view
    // destroyed at the end of a test can therefore still report a last change.
    pane.onChanged = [this](const Drawing &d) { changes.append(d); };
    auto view = std::make_unique<DrawingEditorView>(pane);
    view->resize(size);
    view->show();
    // Lets the work that waits on zero timers and the first layout happen before a test looks at
    // the view.
    QApplication::processEvents();
    return view;
  }
  template <typename T = QWidget>
  static T *child(QWidget &view, const QString &key) {
    // Gives null when no child has that name and type; the read-only test uses this to prove that
    // a button was not made.
    return view.findChild<T *>(key);
  }
  // Sends two moves, one to the midpoint and one to the end, so the canvas sees a real drag. From
  // (200, 200) to (260, 240) the midpoint is (230, 220).
  static void strokeOn(DrawingEditorView &view, QPoint from, QPoint to) {
    QWidget *canvas = view.canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  }

  QList<Drawing> changes;
};

TEST_F(DrawingEditorViewTest, ToolbarRowsFollowTheWidth) {
  // The exact limit for nine tools at zoom 1: (9 + 6) * 34 + 120 = 630, and one pixel less fails.
  // With two tools it is 8 * 34 + 120 = 392.
  EXPECT_TRUE(DrawingEditorView::toolbarFitsOneRow(630, 9));
  EXPECT_FALSE(DrawingEditorView::toolbarFitsOneRow(629, 9));
  EXPECT_TRUE(DrawingEditorView::toolbarFitsOneRow(392, 2));
  auto wide = show({}, false, {700, 500});
  EXPECT_EQ(wide->toolbarRows(), 1);
  auto narrow = show({}, false, {600, 500});
  EXPECT_EQ(narrow->toolbarRows(), 2);
  // The row count is read right after the resize with no events processed in between, so the
  // rebuild has to happen in resizeEvent itself.
  narrow->resize(700, 500);
  EXPECT_EQ(narrow->toolbarRows(), 1);
  for (DrawTool tool : allDrawTools()) {
    auto *button = child<AppIconButton>(*wide, u"draw-tool-"_s + drawToolName(tool));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), drawToolLabel(tool) + u" · "_s + drawToolLetter(tool));
  }
}

TEST_F(DrawingEditorViewTest, ReadOnlyShowsSelectPanAndZoomOnly) {
  auto view = show({viewElement(u"l"_s, DrawKind::line, {0, 0, 50, 50})}, true);
  QStringList keys;
  for (auto *b : view->findChildren<AppIconButton *>()) keys.append(b->objectName());
  // Sorted so that the comparison does not depend on the order of buttons in the widget tree. An
  // exact list also proves that undo, redo and delete are absent.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{u"draw-tool-pan"_s, u"draw-tool-select"_s}));
  // The zoom button is a QPushButton and so not in the list above; it needs its own check.
  EXPECT_NE(child(*view, u"draw-zoom"_s), nullptr);
  EXPECT_EQ(child(*view, u"draw-style"_s), nullptr);
  EXPECT_TRUE(view->titleField()->isReadOnly());
  EXPECT_FALSE(view->hint()->isVisible());
}

TEST_F(DrawingEditorViewTest, EmptyDrawingFirstStrokeUndoAndDelete) {
  auto view = show();
  EXPECT_EQ(view->titleField()->placeholderText(), u"Untitled drawing"_s);
  EXPECT_EQ(view->titleField()->objectName(), u"drawing-title"_s);
  EXPECT_FALSE(view->subtitle()->isVisible());
  EXPECT_TRUE(view->hint()->isVisible());
  EXPECT_EQ(view->hint()->text(), u"Draw anywhere · scroll to pan · Ctrl-scroll to zoom"_s);
  // These pointers are used until the end of the test. That works because state changes update the
  // buttons in place, and nothing here triggers a toolbar rebuild.
  auto *undo = child<AppIconButton>(*view, u"draw-undo"_s);
  auto *redo = child<AppIconButton>(*view, u"draw-redo"_s);
  auto *trash = child<AppIconButton>(*view, u"draw-delete"_s);
  ASSERT_TRUE(undo && redo && trash);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(trash->isVisible());

  strokeOn(*view, {200, 200}, {260, 240});
  // The whole drag reports one change, however many moves it had.
  ASSERT_EQ(changes.size(), 1);
  EXPECT_FALSE(view->hint()->isVisible());
  EXPECT_TRUE(view->subtitle()->isVisible());
  EXPECT_EQ(view->subtitle()->text(), u"Edited today, 09:41 · 1 shape"_s);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // The stroke does not have to be selected after drawing, so the test selects it by id; the
  // delete button is hidden as long as the selection is empty.
  view->editor().setSelection({view->editor().working().elements()[0].id()});
  EXPECT_TRUE(trash->isVisible());
  trash->click();
  EXPECT_TRUE(view->editor().working().isEmpty());
  // Deleting empties the selection as well, which hides the button again.
  EXPECT_FALSE(trash->isVisible());
  // One undo takes back only the deletion: the stroke returns, and its own step stays on the undo
  // stack.
  undo->click();
  EXPECT_EQ(view->editor().working().elements().size(), 1);
  EXPECT_TRUE(redo->isEnabled());
}

TEST_F(DrawingEditorViewTest, ZoomLabelAndFit) {
  auto view = show({viewElement(u"r"_s, DrawKind::rect, {0, 0, 100, 50})});
  auto *zoom = child<QPushButton>(*view, u"draw-zoom"_s);
  ASSERT_NE(zoom, nullptr);
  QApplication::processEvents();
  // The 100 by 50 rectangle is much smaller than the canvas, and fitting does not enlarge it
  // beyond zoom 1.
  EXPECT_EQ(zoom->text(), u"100%"_s);
  view->editor().zoomAt({0, 0}, 0.356);
  // The label rounds to the nearest percent: 0.356 * 100 = 35.6 shows as 36. It is read without
  // processing events, so the editor's callback must update it directly.
  EXPECT_EQ(zoom->text(), u"36%"_s);
  zoom->click();
  EXPECT_EQ(zoom->text(), u"100%"_s);
}

TEST_F(DrawingEditorViewTest, ClayRecoloursTheSelectionInOneStep) {
  auto view = show({viewElement(u"a"_s, DrawKind::line, {0, 0, 50, 50}),
                    viewElement(u"b"_s, DrawKind::line, {0, 60, 50, 90}, 1)});
  auto *style = child<QAbstractButton>(*view, u"draw-style"_s);
  ASSERT_NE(style, nullptr);
  style->click();
  // The number in the name is the colour as a decimal ARGB value: 4291847739 is 0xFFD0663B, the
  // value checked below.
  auto *clay = child<QAbstractButton>(*view, u"draw-color-4291847739"_s);
  ASSERT_NE(clay, nullptr);
  clay->click();
  EXPECT_EQ(view->editor().colour(), 0xFFD0663Bu);
  EXPECT_TRUE(view->editor().undoStack().isEmpty()) << "nothing selected: only the colour for new elements";
  EXPECT_EQ(child<QAbstractButton>(*view, u"draw-style"_s)->isVisible(), true);
  view->editor().setTool(DrawTool::select);
  view->editor().setSelection({u"a"_s, u"b"_s});
  view->editor().toggleStylePanel();
  QApplication::processEvents();
  // Looked up again instead of using the earlier pointer, because choosing a colour replaces the
  // panel and its buttons.
  child<QAbstractButton>(*view, u"draw-color-4291847739"_s)->click();
  EXPECT_EQ(view->editor().undoStack().size(), 1) << "one step for both";
  for (const DrawingElement &e : view->editor().working().elements()) EXPECT_EQ(e.colour(), 0xFFD0663Bu);
  QApplication::processEvents();
  ASSERT_TRUE(view->editor().stylePanelOpen()) << "the panel stays open while choosing";
  child<QAbstractButton>(*view, u"draw-width-8"_s)->click();
  for (const DrawingElement &e : view->editor().working().elements()) EXPECT_EQ(e.strokeWidth(), 8);
  // The width change adds its own single step for both elements, after the one for the colour.
  EXPECT_EQ(view->editor().undoStack().size(), 2);
}

TEST_F(DrawingEditorViewTest, TheTextFieldFollowsZoomAndKeepsItsWidth) {
  auto view = show({viewElement(u"t"_s, DrawKind::text, {100, 100}, 0, u"Hello"_s, 24)});
  DrawingEditor &editor = view->editor();
  editor.zoomAt({0, 0}, 0.5);
  editor.beginTextEdit(editor.working().elements()[0]);
  QApplication::processEvents();
  QPlainTextEdit *field = view->textField();
  ASSERT_TRUE(field->isVisible());
  EXPECT_EQ(field->objectName(), u"drawing-text-field"_s);
  // Font size 24 at zoom 0.5 gives 12 pixels.
  EXPECT_EQ(field->font().pixelSize(), 12);
  EXPECT_EQ(field->toPlainText(), u"Hello"_s);
  EXPECT_EQ(field->pos(), editor.toScreen({100, 100}).toPoint());
  // The editor lists the element as hidden while the field stands in its place, so the text is not
  // meant to show twice.
  EXPECT_TRUE(view->editor().hiddenIds().contains(u"t"_s));
  // Near the right edge the field still takes 120 pixels.
  editor.commitTextEdit();
  // startNewText takes drawing coordinates. Converting from screen x 680 keeps the field 20 pixels
  // from the right edge of the 700 wide view, whatever the zoom.
  editor.startNewText(editor.toWorld({680, 300}));
  QApplication::processEvents();
  field->setPlainText(u"A long line of text"_s);
  // Only 700 - 680 - 16 = 4 pixels are left, so the lower limit decides the width.
  EXPECT_GE(field->width(), 120) << field->geometry().x() << " in " << view->width();
  // A press on the canvas commits it.
  QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, QPoint(300, 400));
  EXPECT_FALSE(field->isVisible());
  // The original text and the newly typed one; committing the first without a change neither
  // removed nor doubled it.
  EXPECT_EQ(editor.working().elements().size(), 2);
}

TEST_F(DrawingEditorViewTest, KeysAndWheelReachTheEditor) {
  auto view = show();
  QWidget *canvas = view->canvas();
  // Tool letters are key events of the canvas, so it needs the keyboard first; the view's own
  // focus goes to the title.
  canvas->setFocus();
  QTest::keyClick(canvas, Qt::Key_R, Qt::NoModifier);
  EXPECT_EQ(view->editor().tool(), DrawTool::rect);
  EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
  QTest::keyClick(canvas, Qt::Key_V);
  EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
  // An angle of -120 is one wheel notch towards the user, and with Ctrl held it zooms out instead
  // of panning.
  QWheelEvent wheel(QPointF(100, 100), canvas->mapToGlobal(QPointF(100, 100)), {}, {0, -120}, Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_NEAR(view->editor().zoom(), 0.7165, 1e-4);
  // The right button draws nothing.
  QTest::keyClick(canvas, Qt::Key_P);
  QTest::mousePress(canvas, Qt::RightButton, {}, {50, 50});
  QTest::mouseMove(canvas, {90, 90});
  QTest::mouseRelease(canvas, Qt::RightButton, {}, {90, 90});
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(DrawingEditorViewTest, WhileDrawingOnlyTheStrokeIsPaintedAgain) {
  auto view = show({viewElement(u"r"_s, DrawKind::rect, {0, 0, 100, 50})});
  DrawingCanvasView *canvas = view->canvas();
  // Painted once up front, so that the counters read below do not still have a first frame to
  // come.
  canvas->repaint();
  const int bases = canvas->basePaintCount();
  const int frames = canvas->paintCount();
  QTest::mousePress(canvas, Qt::LeftButton, {}, {200, 200});
  for (int i = 1; i <= 5; ++i) {
    QTest::mouseMove(canvas, {200 + 10 * i, 200 + 5 * i});
    // repaint paints at once, where update could merge several moves into one frame. Other paints
    // may still slip in, so the frame count is checked as a minimum, while the base count must
    // match exactly.
    canvas->repaint();
  }
  EXPECT_GE(canvas->paintCount(), frames + 5);
  EXPECT_EQ(canvas->basePaintCount(), bases) << "the elements under the stroke stay as painted";
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, {250, 225});
  canvas->repaint();
  EXPECT_EQ(canvas->basePaintCount(), bases + 1) << "the finished stroke joins the elements";
  // Nothing changed: no repaint is asked for.
  canvas->refresh();
  // The renderer is compared with itself, the plainest case of nothing having changed.
  EXPECT_FALSE(canvas->renderer().shouldRepaint(canvas->renderer()));
}

TEST_F(DrawingEditorViewTest, TheFirstFrameCopiesTheImagesMadeForTheFittedCanvas) {
  // Wider than the canvas: the drawing opens fitted below zoom 1.
  QList<DrawingElement> elements;
  // The last rectangle ends at 29 * 60 + 40 = 1780, and 700 / 1780 is about 0.39, which is why the
  // zoom is expected below 0.5.
  for (int i = 0; i < 30; ++i) {
    elements.append(viewElement(u"r%1"_s.arg(i), DrawKind::rect, {i * 60.0, 10, i * 60.0 + 40, 40}, i));
  }
  // Built by hand because the fixture's show processes events, which could paint the first frame
  // before the images are ready. This pane has no onChanged; the view checks for that before
  // calling it.
  DrawingEditorPane pane;
  pane.key = u"drawing-d"_s;
  pane.noteId = u"d"_s;
  pane.drawing = Drawing::create(elements);
  pane.title = u"Sketch"_s;
  auto view = std::make_unique<DrawingEditorView>(pane);
  view->resize(700, 500);
  view->show();  // lays the canvas out, not yet painted
  DrawingCanvasView *canvas = view->canvas();
  ASSERT_EQ(canvas->paintCount(), 0);
  // Must come before events are processed: the first frame can only copy images that are finished
  // by then.
  canvas->renderer().sprites->finishPreparing();
  waitUntil([&] { return canvas->basePaintCount() > 0; });
  // Gives an unwanted second frame the chance to happen, so that the exact count below means
  // something.
  settleEvents();
  EXPECT_LT(canvas->renderer().zoom, 0.5);
  EXPECT_EQ(canvas->basePaintCount(), 1) << "no second frame: the first copied every element's image";
  EXPECT_FALSE(canvas->renderer().sprites->paintedScaled());
  EXPECT_FALSE(canvas->renderer().sprites->wantsRestingFrame());
  EXPECT_GE(canvas->renderer().sprites->spriteCount(), 30);
}

TEST_F(DrawingEditorViewTest, AZoomThatRestsIsPaintedAgainSharp) {
  QList<DrawingElement> elements;
  for (int i = 0; i < 20; ++i) elements.append(viewElement(u"r%1"_s.arg(i), DrawKind::rect, {i * 20.0, 10, i * 20.0 + 15, 40}));
  auto view = show(elements);
  DrawingCanvasView *canvas = view->canvas();
  canvas->repaint();
  // The first frame copies the element images made on worker threads while the pane opened;
  // if they were not ready it strokes the elements, and a frame once the view rests copies them.
  waitUntil([&] {
    return canvas->renderer().sprites->spriteCount() >= 20 && !canvas->renderer().sprites->wantsRestingFrame();
  });
  // Taken only after the opening frames are over; a late one would otherwise be counted as a
  // result of the zoom.
  const int bases = canvas->basePaintCount();
  view->editor().zoomAt({100, 100}, view->editor().zoom() * 1.1);
  canvas->refresh();
  canvas->repaint();
  // The first frame after the zoom reuses the existing images at the new scale, which is quick but
  // less sharp.
  EXPECT_EQ(canvas->basePaintCount(), bases + 1);
  EXPECT_TRUE(canvas->renderer().sprites->paintedScaled());
  // Nothing else changes; once the zoom has rested the elements are painted once more.
  waitUntil([&] { return canvas->basePaintCount() == bases + 2; });
  EXPECT_FALSE(canvas->renderer().sprites->paintedScaled());
}

TEST_F(DrawingEditorViewTest, ATextBeingTypedIsKeptWhenThePaneCloses) {
  auto view = show();
  view->editor().startNewText({40, 40});
  QApplication::processEvents();
  view->textField()->setPlainText(u"Half typed"_s);
  // Nothing has committed the text so far, so the one change checked below must come from the
  // view's destructor.
  view.reset();
  ASSERT_EQ(changes.size(), 1);
  ASSERT_EQ(changes[0].elements().size(), 1);
  EXPECT_EQ(changes[0].elements()[0].text(), u"Half typed"_s);
}

TEST_F(DrawingEditorViewTest, ScreenshotsLightAndDark) {
  const QList<DrawingElement> elements{
      viewElement(u"p"_s, DrawKind::pen, {40, 60, 80, 40, 120, 80, 160, 50}),
      viewElement(u"r"_s, DrawKind::rect, {200, 40, 320, 120}, 1),
      viewElement(u"e"_s, DrawKind::ellipse, {360, 40, 460, 120}, 2),
      viewElement(u"a"_s, DrawKind::arrow, {40, 180, 200, 220}, 3),
      viewElement(u"t"_s, DrawKind::text, {240, 180}, 4, u"Hello drawing"_s, 24),
  };
  QList<QImage> shots;
  for (const auto &[theme, name] : {std::pair{ThemePalettes::riverbankLight(), u"drawing_editor_light.png"_s},
                                    std::pair{ThemePalettes::riverbankDark(), u"drawing_editor_dark.png"_s}}) {
    // Installed before the view is made, since toolbar parts such as the dividers take their
    // colour when they are built.
    installToolkitPalette(toToolkitTheme(theme));
    auto view = show(elements);
    view->editor().setTool(DrawTool::select);
    view->editor().setSelection({u"r"_s});
    view->editor().toggleStylePanel();
    // Lets the opened panel be laid out before the picture is taken.
    QApplication::processEvents();
    const QImage image = view->grab().toImage();

    const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + u"/"_s + name));
    shots.append(image);
  }
  // Compares one point near the left edge in both pictures, to prove that the palette reaches the
  // painting and not only the controls.
  EXPECT_NE(shots[0].pixel(5, 300), shots[1].pixel(5, 300));
  // Leaves the light palette in place for whatever runs next in the same process.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
