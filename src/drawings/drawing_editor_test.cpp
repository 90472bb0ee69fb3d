/*
 * Drives the drawing editor with made-up pointer, key, wheel and pinch input and checks the
 * drawing, undo steps, selection and view that result; a last test calls the hit test directly.
 * The fixture owns the editor and records the drawings its change hook hands out. Input is in
 * screen pixels, which equal canvas units as long as a test leaves pan at 0 and zoom at 1. An
 * editable editor starts with the pen, so tests of other tools choose them before pressing. The
 * focus and after-frame hooks stay unset, so work meant for the next frame runs at once.
 */
#include "drawings/drawing_editor.h"

#include "drawings/drawing_hits.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Defaults suit a lone shape: z 0, stroke width 2 and no colour of its own. Tests that stack
// elements pass rising z values, since the topmost one wins a hit.
DrawingElement element(const QString &id, DrawKind kind, QList<double> points, qint64 z = 0, double width = 2,
                       QString text = {}, double fontSize = 20) {
  return DrawingElement(id, kind, std::move(points), z, std::nullopt, width, std::move(text), fontSize);
}

// An editor with a host that counts what reaches it; pointer helpers in screen pixels.
class DrawingEditorTest : public ::testing::Test {
protected:
  // Replaces the whole editor, so tool, view, selection and undo start afresh and hooks set on the
  // old one are gone. The reported list is not cleared and carries over from one editor to the
  // next within a test.
  void make(QList<DrawingElement> elements = {}, bool readOnly = false) {
    editor = std::make_unique<DrawingEditor>(Drawing::create(std::move(elements)), readOnly);
    editor->onChanged = [this](const Drawing &d) { reported.append(d); };
  }
  void SetUp() override { make(); }

  // The device is mouse even where a test speaks of fingers; the pinch test tells its two contacts
  // apart by pointer id alone.
  DrawPointerEvent at(QPointF p, int pointer = 1, bool shift = false, Qt::MouseButtons buttons = Qt::LeftButton) {
    return DrawPointerEvent{pointer, DrawPointerDevice::mouse, buttons, p, shift};
  }
  // The path needs at least one point. With exactly one, no move is sent and the drag is a plain
  // click; otherwise the release repeats the position of the last move, so it adds no new point.
  void drag(QList<QPointF> path, bool shift = false, Qt::MouseButtons buttons = Qt::LeftButton) {
    editor->onPointerDown(at(path.first(), 1, shift, buttons));
    for (qsizetype i = 1; i < path.size(); ++i) editor->onPointerMove(at(path[i], 1, shift, buttons));
    editor->onPointerUp(at(path.last(), 1, shift, buttons));
  }
  // Sends the press without a release, so a key that acts while held, such as Space, stays held
  // afterwards. Letter shortcuts need the text argument as well as the key code.
  bool key(int k, Qt::KeyboardModifiers mods = {}, QString text = {}) {
    return editor->onKey(DrawKeyEvent{k, mods, std::move(text), DrawKeyAction::down});
  }
  // Reads through to the current working drawing, so call it again after a change instead of
  // keeping the reference.
  const QList<DrawingElement> &elements() const { return editor->working().elements(); }

  std::unique_ptr<DrawingEditor> editor;
  // One entry per call of onChanged, oldest first; an empty list proves that the host heard
  // nothing.
  QList<Drawing> reported;
};

TEST_F(DrawingEditorTest, UndoKeepsTwoHundredSteps) {
  // Each pen stroke is one undo step. The 201st pushes the oldest step off the stack but leaves
  // its stroke in the drawing, which is why undoing everything still ends with one element.
  for (int i = 0; i < 201; ++i) drag({{10.0 + i, 10}, {20.0 + i, 30}});
  EXPECT_EQ(elements().size(), 201);
  EXPECT_EQ(editor->undoStack().size(), 200);
  while (!editor->undoStack().isEmpty()) editor->undo();
  EXPECT_EQ(elements().size(), 1) << "the first stroke stays";
  EXPECT_EQ(editor->redoStack().size(), 200);
  editor->redo();
  EXPECT_EQ(elements().size(), 2);
  // 199 steps are still waiting for redo here, so the new stroke has something to discard.
  drag({{0, 0}, {50, 50}});
  EXPECT_TRUE(editor->redoStack().isEmpty()) << "a new change empties redo";
  EXPECT_EQ(reported.last(), editor->working());
  EXPECT_EQ(editor->committed(), editor->working());
}

TEST_F(DrawingEditorTest, AnEqualChangeAddsNoStepAndNoCallback) {
  make({element(u"a"_s, DrawKind::line, {0, 0, 10, 10})});
  int states = 0;
  // Set after make, because the hook belongs to the editor that make has just built.
  editor->onStateChanged = [&] { ++states; };
  // Three changes that alter nothing: a shift so small that the element still counts as equal, the
  // removal of an id the drawing does not have, and an empty map. None may cost the user an undo
  // step or wake the host or the view.
  editor->applyChanges({{u"a"_s, elements()[0].translate(0.01, 0.02)}});
  editor->applyChanges({{u"gone"_s, std::nullopt}});
  editor->applyChanges({});
  EXPECT_TRUE(editor->undoStack().isEmpty());
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_EQ(states, 0);
}

TEST_F(DrawingEditorTest, WidthAppliesToStrokesAndTextSizesInOneStep) {
  make({element(u"l"_s, DrawKind::line, {0, 0, 10, 10}), element(u"t"_s, DrawKind::text, {0, 0}, 1, 2, u"Hi"_s)});
  editor->setSelection({u"l"_s, u"t"_s});
  // One width means two things: the line gets stroke width 8, while the text gets font size 36 and
  // keeps its stroke width of 2. Both travel in one change, so a single undo takes them back
  // together.
  editor->setWidth(8);
  EXPECT_EQ(editor->working().elementById(u"l"_s)->strokeWidth(), 8);
  EXPECT_EQ(editor->working().elementById(u"t"_s)->fontSize(), 36);
  EXPECT_EQ(editor->working().elementById(u"t"_s)->strokeWidth(), 2);
  EXPECT_EQ(editor->undoStack().size(), 1);
  editor->setColour(0xFFD0663Bu);
  EXPECT_EQ(editor->undoStack().size(), 2);
  EXPECT_EQ(editor->working().elementById(u"t"_s)->colour(), 0xFFD0663Bu);
  // Emptying the selection first separates the two roles of setColour: restyling what is selected
  // and choosing the colour for elements still to come.
  editor->setSelection({});
  editor->setColour(std::nullopt);
  EXPECT_EQ(editor->undoStack().size(), 2) << "without a selection only the colour for new elements changes";
  EXPECT_FALSE(editor->colour());
}

// Trailing white space, line breaks included, is cut from a text, while leading blanks count as
// content. If nothing is left, a new text never enters the drawing and an existing one is removed.
TEST_F(DrawingEditorTest, CommittingTexts) {
  const struct {
    const char *name;
    QString typed;
    bool existing;
    std::optional<QString> stored;  // none: no element
  } cases[] = {
      {"blanks create nothing", u"   "_s, false, std::nullopt},
      {"trailing blanks go", u"Hi  "_s, false, u"Hi"_s},
      {"leading blanks stay", u"  Hi\n"_s, false, u"  Hi"_s},
      {"an existing text edited to blanks goes", u" \n "_s, true, std::nullopt},
      {"an existing text takes the edit", u"Bye"_s, true, u"Bye"_s},
  };
  for (const auto &c : cases) {
    make(c.existing ? QList<DrawingElement>{element(u"t"_s, DrawKind::text, {5, 6}, 0, 2, u"Old"_s, 24)}
                    : QList<DrawingElement>{});
    // Nothing is selected in a fresh editor, so this adds no undo step and only sets the size a
    // new text will get.
    editor->setWidth(2);
    if (c.existing)
      editor->beginTextEdit(elements()[0]);
    else
      editor->startNewText({5, 6});
    // A new text has an editing id from the start, although the drawing holds no element for it
    // until the commit.
    ASSERT_TRUE(editor->editingId()) << c.name;
    editor->setEditingText(c.typed);
    editor->commitTextEdit();
    EXPECT_FALSE(editor->editingId());
    if (!c.stored) {
      EXPECT_TRUE(elements().isEmpty()) << c.name;
      // Removing an existing text is a change and can be undone; giving up a new one leaves no
      // step, since the drawing never held it.
      EXPECT_EQ(editor->undoStack().size(), c.existing ? 1 : 0) << c.name;
      continue;
    }
    ASSERT_EQ(elements().size(), 1) << c.name;
    EXPECT_EQ(elements()[0].text(), *c.stored) << c.name;
    EXPECT_EQ(elements()[0].pointAt(0), QPointF(5, 6));
    EXPECT_EQ(editor->undoStack().size(), 1) << c.name;
    // Committing a new text also leaves the pen for the select tool and selects the text, so it
    // can be moved or restyled right away.
    if (!c.existing) {
      EXPECT_EQ(elements()[0].fontSize(), 16) << "width 2 gives 16";
      EXPECT_EQ(elements()[0].strokeWidth(), 2);
      EXPECT_EQ(editor->tool(), DrawTool::select);
      EXPECT_EQ(editor->selection(), QSet<QString>{elements()[0].id()});
    }
  }
  EXPECT_EQ(DrawingEditor::fontSizeForWidth(4), 24);
  EXPECT_EQ(DrawingEditor::fontSizeForWidth(8), 36);
}

TEST_F(DrawingEditorTest, ZoomToFitNeverEnlargesAndClamps) {
  // Extent 100 × 50 with the stroke width: a rect 96 × 46 of width 2.
  make({element(u"r"_s, DrawKind::rect, {2, 2, 98, 48})});
  // The first canvas size triggers the fit by itself. The fit would allow 904 of the 1000 pixels
  // for an extent of 100, a zoom of 9.04, but stops at 1. The extent's centre (50, 25) then lands
  // on (500, 368), 32 pixels above the middle of the canvas.
  editor->setCanvasSize({1000, 800});
  EXPECT_TRUE(editor->fittedOnce());
  EXPECT_EQ(editor->zoom(), 1) << "not 9.04";
  EXPECT_EQ(editor->pan(), QPointF(500 - 50, 368 - 25));
  // The extent is now 10000 wide, and 904 / 10000 gives 0.0904, below the smallest zoom. The clamp
  // wins over fitting, so this drawing is wider than the canvas.
  make({element(u"r"_s, DrawKind::rect, {2, 0, 9998, 40})});
  editor->setCanvasSize({1000, 800});
  EXPECT_DOUBLE_EQ(editor->zoom(), 0.1) << "0.0904 clamped";
  editor->zoomAt({100, 100}, 20);
  EXPECT_EQ(editor->zoom(), 8);
  // Taken at zoom 8 and mapped back at zoom 0.1: pan must be worked out from the clamped zoom, not
  // the requested 0.01, or the point under the cursor would drift.
  const QPointF world = editor->toWorld({300, 200});
  editor->zoomAt({300, 200}, 0.01);
  EXPECT_EQ(editor->zoom(), 0.1);
  EXPECT_NEAR(editor->toScreen(world).x(), 300, 1e-9) << "the focal point stays";
  EXPECT_NEAR(editor->toScreen(world).y(), 200, 1e-9);
}

// The return value matters as much as the effect: false lets the key travel on to whoever else
// wants it, so a key with nothing to act on must not be swallowed.
TEST_F(DrawingEditorTest, Keys) {
  make({element(u"t1"_s, DrawKind::text, {0, 0}, 0, 2, u"A"_s), element(u"t2"_s, DrawKind::text, {0, 50}, 1, 2, u"B"_s)});
  editor->setSelection({u"t1"_s});
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_EQ(editor->editingId(), u"t1"_s);
  editor->commitTextEdit();
  editor->setSelection({u"t1"_s, u"t2"_s});
  EXPECT_FALSE(key(Qt::Key_Return)) << "two texts selected";
  EXPECT_FALSE(editor->editingId());
  EXPECT_TRUE(key(Qt::Key_Delete));
  EXPECT_TRUE(elements().isEmpty());
  EXPECT_FALSE(key(Qt::Key_Delete)) << "nothing selected";
  EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(elements().size(), 2);
  EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(elements().isEmpty());
  // The redo before this one used up the only step, so there is nothing to redo, yet the shortcut
  // still counts as handled.
  EXPECT_TRUE(key(Qt::Key_Y, Qt::ControlModifier));
  EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(editor->selection().size(), 2);
  EXPECT_FALSE(key(Qt::Key_B, Qt::ControlModifier));
  // Tool letters work only without Ctrl or Alt, and the capital E below shows that case does not
  // matter.
  EXPECT_FALSE(key(Qt::Key_E, Qt::AltModifier, u"e"_s));
  EXPECT_TRUE(key(Qt::Key_E, {}, u"E"_s));
  EXPECT_EQ(editor->tool(), DrawTool::eraser);
  EXPECT_TRUE(key(Qt::Key_Escape));
  EXPECT_EQ(editor->tool(), DrawTool::select);
  // The first Escape went back to the select tool; the second finds nothing left to leave and is
  // passed on.
  EXPECT_FALSE(key(Qt::Key_Escape));
  EXPECT_FALSE(key(Qt::Key_Q, {}, u"q"_s));
  // Space needs both actions: the press starts the held state and only the release ends it.
  EXPECT_TRUE(editor->onKey({Qt::Key_Space, {}, u" "_s, DrawKeyAction::down}));
  EXPECT_TRUE(editor->spaceHeld());
  EXPECT_TRUE(editor->onKey({Qt::Key_Space, {}, u" "_s, DrawKeyAction::up}));
  EXPECT_FALSE(editor->spaceHeld());
  EXPECT_FALSE(editor->onKey({Qt::Key_Delete, {}, {}, DrawKeyAction::up}));
}

// Select and pan are the tools a read-only pane accepts; a request for the pen is ignored and the
// current tool stays. The view may still move, since panning does not touch the drawing.
TEST_F(DrawingEditorTest, ReadOnlyPanesOnlySelectAndPan) {
  make({element(u"l"_s, DrawKind::line, {0, 0, 100, 0})}, true);
  EXPECT_EQ(editor->tool(), DrawTool::select);
  editor->setTool(DrawTool::pen);
  EXPECT_EQ(editor->tool(), DrawTool::select);
  editor->onPointerDown(at({50, 1}));
  EXPECT_EQ(editor->selection(), QSet<QString>{u"l"_s});
  EXPECT_FALSE(editor->gesture()) << "no move in a read-only pane";
  editor->onPointerUp(at({50, 1}));
  // The line is still selected, so Delete has a target. The key is consumed even though the
  // drawing stays as it is.
  EXPECT_TRUE(key(Qt::Key_Delete)) << "handled";
  EXPECT_EQ(elements().size(), 1) << "but nothing changes";
  editor->onPointerDown(at({50, 60}));
  EXPECT_TRUE(editor->selection().isEmpty());
  EXPECT_FALSE(editor->gesture()) << "no marquee either";
  editor->onPointerUp(at({50, 60}));
  // The middle button pans, also here.
  drag({{0, 0}, {30, 40}}, false, Qt::MiddleButton);
  EXPECT_EQ(editor->pan(), QPointF(30, 40));
  editor->setTool(DrawTool::pan);
  EXPECT_EQ(editor->tool(), DrawTool::pan);
  drag({{0, 0}, {-10, 0}});
  EXPECT_EQ(editor->pan(), QPointF(20, 40));
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(DrawingEditorTest, ASyncChangeMidStrokeKeepsTheGestureAndPrunesTheSelection) {
  make({element(u"a"_s, DrawKind::line, {0, 0, 10, 10}), element(u"b"_s, DrawKind::line, {0, 50, 10, 60}, 1)});
  editor->setSelection({u"a"_s, u"b"_s});
  editor->setTool(DrawTool::select);
  editor->setSelection({u"a"_s, u"b"_s});
  editor->setTool(DrawTool::pen);
  EXPECT_TRUE(editor->selection().isEmpty()) << "another tool clears the selection";
  editor->setTool(DrawTool::select);
  editor->setSelection({u"a"_s, u"b"_s});
  editor->setTool(DrawTool::select);
  editor->onPointerDown(at({200, 200}));  // a marquee starts on empty canvas, selection cleared
  // The press on empty canvas has just cleared the selection. It is set again while the marquee is
  // open, so that the host's drawing, which lacks b, has something to prune.
  editor->setSelection({u"a"_s, u"b"_s});
  editor->setHostDrawing(Drawing::create({element(u"a"_s, DrawKind::line, {0, 0, 10, 10})}));
  EXPECT_TRUE(editor->gesture());
  EXPECT_EQ(editor->selection(), QSet<QString>{u"a"_s});
  EXPECT_EQ(elements().size(), 1);
  EXPECT_TRUE(reported.isEmpty()) << "a change from elsewhere is not reported back";
  EXPECT_TRUE(editor->undoStack().isEmpty());

  make({});
  editor->onPointerDown(at({0, 0}));
  editor->onPointerMove(at({20, 20}));
  // The unfinished stroke lives in the gesture and not in the working drawing, so replacing the
  // drawing cannot lose it. The release then adds it next to the host's x, which makes two
  // elements.
  editor->setHostDrawing(Drawing::create({element(u"x"_s, DrawKind::line, {0, 0, 10, 10})}));
  editor->onPointerMove(at({40, 30}));
  editor->onPointerUp(at({40, 30}));
  EXPECT_EQ(elements().size(), 2) << "the stroke survives the remote change";
}

// ---- gestures

TEST_F(DrawingEditorTest, ClicksAndTinyShapes) {
  editor->setTool(DrawTool::rect);
  drag({{10, 10}});
  EXPECT_TRUE(elements().isEmpty()) << "a rect click creates nothing";
  // Size is judged on both sides together: 1.5 by 1.5 is too small, but 3 by 1 below is kept
  // because one side is long enough. A flat or narrow shape is therefore not lost.
  drag({{10, 10}, {11.5, 11.5}});
  EXPECT_TRUE(elements().isEmpty()) << "1.5 × 1.5 px is dropped";
  drag({{10, 10}, {13, 11}});
  EXPECT_EQ(elements().size(), 1) << "3 × 1 px stays";
  editor->setTool(DrawTool::pen);
  drag({{50, 50}});
  ASSERT_EQ(elements().size(), 2);
  EXPECT_EQ(elements().last().points(), (QList<double>{50, 50})) << "a pen click leaves a dot";
  // At zoom 2 points closer than 0.75 canvas units (1.5 px) are skipped.
  editor->zoomAt({0, 0}, 2);
  // On the canvas these are (50, 50), (50.5, 50.5), (51, 50) and (52.5, 50). The second is 0.71
  // from the first and is skipped; the third is measured from the last kept point, 1 away, and
  // stays, as does the fourth at 1.5.
  drag({{100, 100}, {101, 101}, {102, 100}, {105, 100}});
  EXPECT_EQ(elements().last().points(), (QList<double>{50, 50, 51, 50, 52.5, 50}));
}

TEST_F(DrawingEditorTest, ShiftConstrainsShapes) {
  // The longer side sets the square and each direction is kept: 30 across and 10 up become 30 and
  // 30 up. In the ellipse case below, a side of zero length grows in the positive direction.
  EXPECT_EQ(constrainEndPoint(DrawKind::rect, {0, 0}, {30, -10}, true), QPointF(30, -30));
  EXPECT_EQ(constrainEndPoint(DrawKind::ellipse, {5, 5}, {5, 15}, true), QPointF(15, 15));
  // A line keeps its length and snaps its angle: (10, 3) is 10.44 long and turns onto the
  // horizontal.
  const QPointF line = constrainEndPoint(DrawKind::line, {0, 0}, {10, 3}, true);
  EXPECT_NEAR(line.x(), 10.44, 0.005);
  EXPECT_NEAR(line.y(), 0, 1e-12);
  EXPECT_EQ(constrainEndPoint(DrawKind::arrow, {0, 0}, {10, 3}, false), QPointF(10, 3));
  editor->setTool(DrawTool::rect);
  drag({{100, 100}, {130, 90}}, true);
  ASSERT_EQ(elements().size(), 1);
  EXPECT_EQ(elements()[0].points(), (QList<double>{100, 100, 130, 70}));
}

TEST_F(DrawingEditorTest, SelectMoveAndMarquee) {
  make({element(u"r"_s, DrawKind::rect, {0, 0, 100, 100}), element(u"a"_s, DrawKind::line, {200, 0, 300, 0}, 1),
        element(u"b"_s, DrawKind::line, {200, 50, 300, 50}, 2)});
  editor->setTool(DrawTool::select);
  editor->onPointerDown(at({50, 50}));
  EXPECT_TRUE(std::holds_alternative<MarqueeGesture>(*editor->gesture())) << "the inside of a rect is no hit";
  editor->onPointerUp(at({50, 50}), true);
  editor->onPointerDown(at({150, -10}));
  // The marquee encloses a, at y 0, but ends at y 40 and so leaves out b, at y 50.
  editor->onPointerMove(at({310, 40}));
  EXPECT_EQ(editor->marquee(), QRectF(QPointF(150, -10), QPointF(310, 40)));
  editor->onPointerUp(at({310, 40}));
  EXPECT_EQ(editor->selection(), QSet<QString>{u"a"_s}) << "only whole elements";

  drag({{190, -20}, {310, 60}}, true);
  EXPECT_EQ(editor->selection(), (QSet<QString>{u"a"_s, u"b"_s})) << "Shift adds";
  // Pressing one of the selected elements moves the whole selection.
  drag({{250, 50}, {260, 70}});
  EXPECT_EQ(editor->working().elementById(u"a"_s)->points(), (QList<double>{210, 20, 310, 20}));
  EXPECT_EQ(editor->working().elementById(u"b"_s)->points(), (QList<double>{210, 70, 310, 70}));
  EXPECT_EQ(editor->undoStack().size(), 1);
  // The offset is measured from the press and not summed up move by move, so returning to the
  // start gives exactly zero and the release has nothing to record.
  drag({{250, 70}, {280, 90}, {250, 70}});
  EXPECT_EQ(editor->undoStack().size(), 1) << "a move back to the start adds no step";
  // Shift-pressing a selected element drops it and moves the rest.
  drag({{250, 70}, {250, 80}}, true);
  EXPECT_EQ(editor->selection(), QSet<QString>{u"a"_s});
  EXPECT_EQ(editor->working().elementById(u"a"_s)->points(), (QList<double>{210, 30, 310, 30}));
  EXPECT_EQ(editor->working().elementById(u"b"_s)->points(), (QList<double>{210, 70, 310, 70}));
  // While moving, the originals are hidden and the moved copies are shown and framed.
  editor->onPointerDown(at({0, 50}));
  editor->onPointerMove(at({5, 50}));
  EXPECT_EQ(editor->hiddenIds(), QSet<QString>{u"r"_s});
  ASSERT_EQ(editor->previews().size(), 1);
  // Compares object identity, not values: repeated moves at one offset must hand out the same
  // preview object instead of building a new one for every event.
  const DrawingElementRef shown = editor->previews()[0];
  editor->onPointerMove(at({5, 50}));
  EXPECT_EQ(editor->previews()[0].get(), shown.get()) << "the same offset keeps the same object";
  // The frame follows the moved copy and spans its points alone, without the stroke width.
  EXPECT_EQ(editor->selectionFrames(), QList<QRectF>{QRectF(5, 0, 100, 100)});
  editor->onPointerUp(at({5, 50}), true);
  EXPECT_TRUE(editor->hiddenIds().isEmpty());
  EXPECT_EQ(editor->working().elementById(u"r"_s)->points(), (QList<double>{0, 0, 100, 100})) << "cancelled";
}

TEST_F(DrawingEditorTest, TheEraserTakesTheTopmostPerSampleAndCancelRestores) {
  // Three lines lie exactly on top of each other, so the number erased shows how many samples were
  // taken.
  make({element(u"a"_s, DrawKind::line, {0, 0, 100, 0}), element(u"b"_s, DrawKind::line, {0, 0, 100, 0}, 1),
        element(u"c"_s, DrawKind::line, {0, 0, 100, 0}, 2)});
  editor->setTool(DrawTool::eraser);
  editor->onPointerDown(at({50, 0}));
  EXPECT_EQ(editor->hiddenIds(), QSet<QString>{u"c"_s}) << "one sample, the topmost";
  // Erased ids gather in the gesture and are merely hidden; the elements stay in the working
  // drawing until the release, so a cancel has nothing to restore there.
  editor->onPointerMove(at({58, 0}));
  EXPECT_EQ(editor->hiddenIds(), (QSet<QString>{u"c"_s, u"b"_s})) << "the next sample, 8 px on";
  editor->onPointerMove(at({74, 0}));
  EXPECT_EQ(editor->hiddenIds(), (QSet<QString>{u"c"_s, u"b"_s, u"a"_s}));
  editor->onPointerUp(at({74, 0}), true);
  EXPECT_EQ(elements().size(), 3) << "a cancel brings them back";
  EXPECT_TRUE(editor->hiddenIds().isEmpty());
  // The press takes c and the move takes b, although it is only 1 pixel long. The release at the
  // same spot takes no further sample, so a remains, and both removals share one undo step.
  drag({{50, 0}, {50, 1}});
  EXPECT_EQ(elements().size(), 1) << "two samples: one element each";
  EXPECT_EQ(editor->undoStack().size(), 1);
  editor->undo();
  EXPECT_EQ(elements().size(), 3);
}

TEST_F(DrawingEditorTest, ASecondFingerDropsTheStrokeAndPinches) {
  editor->onPointerDown(at({100, 100}, 1));
  editor->onPointerMove(at({120, 100}, 1));
  // The first finger stands at x 120 by now, so the pinch starts with a distance of 80 around the
  // midpoint (160, 100).
  editor->onPointerDown(at({200, 100}, 2));
  EXPECT_FALSE(editor->gesture());
  EXPECT_TRUE(editor->pinch());
  // The fingers spread to twice the distance around the same midpoint.
  editor->onPointerMove(at({60, 100}, 1));
  // The distance is now 200, and 200 / 80 gives zoom 2.5. The midpoint is back at (160, 100) after
  // shifting while only one finger had moved, so the canvas point below it is the one from the
  // start.
  editor->onPointerMove(at({260, 100}, 2));
  EXPECT_DOUBLE_EQ(editor->zoom(), 2.5);
  EXPECT_EQ(editor->toWorld({160, 100}), QPointF(160, 100)) << "the midpoint stays put";
  editor->onPointerUp(at({260, 100}, 2));
  // Lifting one finger ends the pinch, but gestures stay suppressed until the other is up too;
  // otherwise the leftover finger would leave a stray stroke.
  editor->onPointerMove(at({70, 100}, 1));
  EXPECT_FALSE(editor->gesture()) << "the remaining finger does not draw";
  editor->onPointerUp(at({70, 100}, 1));
  EXPECT_TRUE(elements().isEmpty());
  drag({{10, 10}, {30, 30}});
  EXPECT_EQ(elements().size(), 1) << "a fresh press draws again";
}

TEST_F(DrawingEditorTest, RightButtonDoesNothingSpacePans) {
  for (DrawTool tool : allDrawTools()) {
    editor->setTool(tool);
    // The checks below cover what a press could start: an element, a text edit or a pan.
    drag({{10, 10}, {40, 40}}, false, Qt::RightButton);
    EXPECT_TRUE(elements().isEmpty()) << drawToolName(tool).toStdString();
    EXPECT_FALSE(editor->editingId());
    EXPECT_EQ(editor->pan(), QPointF());
  }
  editor->setTool(DrawTool::pen);
  // No release follows, so Space is still held during the drag, and panning takes precedence over
  // the pen.
  key(Qt::Key_Space);
  drag({{10, 10}, {40, 50}});
  EXPECT_EQ(editor->pan(), QPointF(30, 40));
  EXPECT_TRUE(elements().isEmpty());
}

TEST_F(DrawingEditorTest, WheelAndTrackpad) {
  editor->onScroll({0, 0}, {0, 100}, Qt::ControlModifier);
  // The zoom factor is exponential in the wheel distance: 100 down gives e to the power of -1/3,
  // about 0.7165. Equal steps down and up therefore cancel out, and the extra step up below ends
  // at 1.3956.
  EXPECT_NEAR(editor->zoom(), 0.7165, 1e-4);
  editor->onScroll({0, 0}, {0, -100}, Qt::ControlModifier);
  editor->onScroll({0, 0}, {0, -100}, Qt::MetaModifier);
  EXPECT_NEAR(editor->zoom(), 1.3956, 1e-4);
  for (int i = 0; i < 40; ++i) editor->onScroll({0, 0}, {0, 100}, Qt::ControlModifier);
  EXPECT_EQ(editor->zoom(), 0.1);
  make();
  editor->onScroll({0, 0}, {0, 30}, {});
  EXPECT_EQ(editor->pan(), QPointF(0, -30));
  // Shift turns the vertical wheel distance into a horizontal one, so x changes and y keeps its
  // -30.
  editor->onScroll({0, 0}, {0, 30}, Qt::ShiftModifier);
  EXPECT_EQ(editor->pan(), QPointF(-30, -30));
  editor->onScale({0, 0}, 2);
  EXPECT_EQ(editor->zoom(), 2);
  editor->onPanZoomStart();
  // The scale is relative to the zoom at the start of the gesture: 2 times 1.5 gives 3. A scale of
  // exactly 1 in the next update only pans and does not take the zoom back to 2.
  editor->onPanZoomUpdate({0, 0}, 1.5, {5, 0});
  EXPECT_EQ(editor->zoom(), 3);
  editor->onPanZoomUpdate({0, 0}, 1, {5, 0});
  EXPECT_EQ(editor->zoom(), 3);
}

TEST(DrawingHitTest, OutlinesAndTolerance) {
  const DrawingElement rect = element(u"r"_s, DrawKind::rect, {0, 0, 100, 100});
  EXPECT_TRUE(hitTestElement(rect, {100, 50}, 1));
  // The edge is at x 100 and reaches 1 further with half the stroke width, so tolerance 8 accepts
  // points up to 109. The middle of the shape is no hit, as only the outline counts.
  EXPECT_TRUE(hitTestElement(rect, {108.9, 50}, 8)) << "8 plus half the width";
  EXPECT_FALSE(hitTestElement(rect, {50, 50}, 8));
  const DrawingElement oval = element(u"o"_s, DrawKind::ellipse, {0, 0, 100, 50});
  EXPECT_TRUE(hitTestElement(oval, {50, 0}, 1));
  EXPECT_FALSE(hitTestElement(oval, {50, 25}, 8));
  const DrawingElement dot = element(u"p"_s, DrawKind::pen, {10, 10}, 0, 4);
  // The dot has radius 2, so tolerance 4 reaches 6 from its centre: 5 away hits and 7 away misses.
  EXPECT_TRUE(hitTestElement(dot, {15, 10}, 4));
  EXPECT_FALSE(hitTestElement(dot, {17, 10}, 4));
  const DrawingElement text = element(u"t"_s, DrawKind::text, {0, 0}, 0, 2, u"Hello"_s);
  // A text is hit anywhere inside its box, even with no tolerance, unlike the outlined shapes.
  EXPECT_TRUE(hitTestElement(text, {5, 5}, 0));
  // Both elements pass through (0, 0); the line has the higher z and wins.
  EXPECT_EQ(topElementAt({rect, element(u"l"_s, DrawKind::line, {0, 0, 100, 100}, 1)}, {0, 0}, 8)->id(), u"l"_s);
  EXPECT_FALSE(topElementAt({rect}, {50, 50}, 8));
}

}  // namespace
}  // namespace tuvo
