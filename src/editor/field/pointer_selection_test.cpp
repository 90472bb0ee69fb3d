/*
 * Feeds synthetic presses, moves and releases to SelectionGestureHandler, and raw points to
 * HandleDrag and the handle helpers, against a FakeFieldHost with fixed text metrics. Expected
 * offsets follow from arithmetic: y / 20 picks the row, x / 10 the column counted from the row's
 * first offset. Pointer joins the host, the handler and a clock moved by hand, so click sequences
 * do not depend on real time. Gesture results land in the host's selection, while HandleDrag hands
 * its proposal back to the test.
 */
#include "editor/field/pointer_selection.h"

#include "editor/field/selection_handles.h"
#include "testing/editor/field_test_support.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FakeFieldHost;

// Rows of 20 code units, 10 px each, 20 px high.
struct Pointer {
  explicit Pointer(QString text) : host(std::move(text), 20) {}
  FakeFieldHost host;
  // Built from host, so host must stay declared above it: members initialise in declaration order.
  SelectionGestureHandler gestures{host, ClickCounter(400, 4)};
  qint64 clock = 1000;

  void click(QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    gestures.press(at, button, mods, clock);
    gestures.release(at, button);
    // Clicks in a row lie 100 apart and count as one sequence; a test that needs a fresh one adds
    // 1000.
    clock += 100;
  }
  [[nodiscard]] EditorSelection selection() const {
    EditorSelection s = host.value().selection;
    s.affinity = TextAffinity::Downstream;
    return s;
  }
};

constexpr double kMid = 10;  // the middle of row 0

TEST(PointerSelectionTest, ClickCountsCycleCaretWordLine) {
  Pointer p("alpha beta gamma\nnext line");
  // 75 px is column 7.5 and resolves to offset 8, inside beta (6 to 10).
  const QPointF onBeta(75, kMid);
  const QList<EditorSelection> expected = {
      EditorSelection::caret(8), EditorSelection::range(6, 10), EditorSelection::range(0, 16),
      EditorSelection::caret(8), EditorSelection::range(6, 10), EditorSelection::range(0, 16),
  };
  for (int i = 0; i < expected.size(); ++i) {
    p.click(onBeta);
    EXPECT_EQ(p.selection(), expected[i]) << "click " << i + 1;
  }
  p.clock += 1000;  // a pause starts a new sequence
  p.click(onBeta);
  EXPECT_EQ(p.selection(), EditorSelection::caret(8));
  EXPECT_EQ(p.host.toolbarShows, 0) << "a mouse click never shows the toolbar";
  EXPECT_EQ(p.host.causes.last(), SelectionCause::tap);
}

TEST(PointerSelectionTest, SingleClickAsksForTheKeyboardOnly) {
  Pointer p("abc def");
  p.click({10, kMid});
  EXPECT_EQ(p.host.keyboardRequests, 1);
  p.click({10, kMid});
  EXPECT_EQ(p.host.keyboardRequests, 1);
}

TEST(PointerSelectionTest, ShiftClickExtendsAValidSelectionElsePlacesACaret) {
  Pointer p("alpha beta gamma");
  p.host.setSelection(2, 4);
  p.click({120, kMid}, Qt::ShiftModifier);
  EXPECT_EQ(p.selection(), EditorSelection::range(2, 12));
  p.host.setSelection(-1, -1);
  p.clock += 1000;
  p.click({120, kMid}, Qt::ShiftModifier);
  EXPECT_EQ(p.selection(), EditorSelection::caret(12));
}

TEST(PointerSelectionTest, DoubleClickDragSelectsWholeWordsBothWays) {
  Pointer p("alpha beta gamma delta");
  p.click({75, kMid});
  p.gestures.press({75, kMid}, Qt::LeftButton, {}, p.clock);
  p.gestures.move({145, kMid}, {});
  EXPECT_EQ(p.selection(), EditorSelection::range(6, 16));
  // Column 2 is in alpha, left of the word first taken. The base moves to beta's far end, 10, so
  // that beta stays selected whole, and the extent runs back to 0.
  p.gestures.move({20, kMid}, {});
  EXPECT_EQ(p.selection(), EditorSelection::range(10, 0));
  p.gestures.release({20, kMid}, Qt::LeftButton);
  EXPECT_EQ(p.host.causes.last(), SelectionCause::drag);
}

TEST(PointerSelectionTest, TripleClickDragSelectsRows) {
  Pointer p("first row\nsecond row\nthird");
  p.click({30, kMid});
  p.click({30, kMid});
  p.gestures.press({30, kMid}, Qt::LeftButton, {}, p.clock);
  // y = 50 is row 2, which starts at 10 + 11 = 21 and ends at 26.
  p.gestures.move({30, 50}, {});
  EXPECT_EQ(p.selection(), EditorSelection::range(0, 26));
}

TEST(PointerSelectionTest, DragKeepsItsOriginWhenTheViewScrolls) {
  QString text;
  for (int i = 0; i < 20; ++i) text += QStringLiteral("row %1\n").arg(i, 2, 10, QChar(u'0'));
  Pointer p(text);  // rows of 7 code units
  p.gestures.press({0, 30}, Qt::LeftButton, {}, p.clock);  // row 1
  p.gestures.move({0, 50}, {});
  EXPECT_EQ(p.selection(), EditorSelection::range(7, 14));
  p.host.jumpTo(40);  // the view scrolls two rows under the pointer
  // The unmoved pointer now lies over content y 50 + 40 = 90, row 4, whose first offset is 4 * 7 =
  // 28.
  p.gestures.move({0, 50}, {});
  EXPECT_EQ(p.selection(), EditorSelection::range(7, 28)) << "the base stays on row 1";
}

TEST(PointerSelectionTest, SecondaryClickTogglesTheToolbar) {
  Pointer p("alpha beta");
  p.host.setSelection(0, 5);
  p.click({75, kMid}, {}, Qt::RightButton);
  EXPECT_TRUE(p.host.toolbarShown());
  EXPECT_EQ(p.selection(), EditorSelection::range(0, 5)) << "a focused field keeps its selection";
  EXPECT_EQ(p.gestures.contextMenuAnchors(), QList<QPointF>{QPointF(75, kMid)});
  p.click({75, kMid}, {}, Qt::RightButton);
  EXPECT_FALSE(p.host.toolbarShown());
  p.host.m_focus = false;
  p.click({75, kMid}, {}, Qt::RightButton);
  EXPECT_EQ(p.selection(), EditorSelection::caret(8)) << "an unfocused field takes the caret first";
  EXPECT_TRUE(p.host.toolbarShown());
  p.click({10, kMid});
  EXPECT_FALSE(p.host.toolbarShown()) << "a press hides it";
  EXPECT_FALSE(p.gestures.lastSecondaryTap());
}

TEST(PointerSelectionTest, WordsAndRowsAtTheEdges) {
  Pointer p("one two\nlast");
  p.click({500, 30});
  p.click({500, 30});
  EXPECT_EQ(p.selection(), EditorSelection::caret(12)) << "double click past the end";
  EXPECT_EQ(p.gestures.wordAt({12, TextAffinity::Downstream}).affinity, TextAffinity::Upstream);
  EXPECT_EQ(p.gestures.wordAt({1, TextAffinity::Downstream}), EditorSelection::range(0, 3));
  EXPECT_EQ(p.gestures.lineRangeAt(12), (TextRange{8, 12}));
  // Offset 7 is the newline, which belongs to the row it ends but stays out of the range.
  EXPECT_EQ(p.gestures.lineRangeAt(7), (TextRange{0, 7}));
}

TEST(SelectionHandlesTest, DragStepsWholeLinesAndNeverCrosses) {
  FakeFieldHost host(QStringLiteral("aaaa\nbbbb\ncccc\ndddd"), 20);
  host.setSelection(6, 12);  // row 1 to row 2
  HandleDrag drag;
  // The end's line centre is y = 50, so the drag keeps a lead of 5. At 64 the pointer has moved 19
  // of the 20 px; at 65 the target is 70, row 3, column 2, offset 15 + 2 = 17.
  drag.start(host, false, {20, 45});
  EXPECT_FALSE(drag.update(host, {20, 64})) << "less than a line";
  const std::optional<EditorSelection> down = drag.update(host, {20, 65});
  ASSERT_TRUE(down);
  EXPECT_EQ(*down, EditorSelection::range(6, 17));
  host.setSelection(6, 12);
  HandleDrag start;
  start.start(host, true, {15, 25});
  // One line down gives offset 12, equal to the end, and equality is refused too. The step still
  // counts as travelled, so the next update measures 40 px up from 45, two lines, to row 0.
  EXPECT_FALSE(start.update(host, {15, 45})) << "the start handle may not pass the end";
  EXPECT_EQ(start.update(host, {15, 5}), EditorSelection::range(2, 12));
}

TEST(SelectionHandlesTest, HandlesShowOnlyInsideTheVisibleBox) {
  FakeFieldHost host(QStringLiteral("aaaa\nbbbb\ncccc\ndddd"), 20);
  host.setSelection(1, 16);  // row 0 to row 3
  const QRectF box(0, 0, 200, 50);  // rows 0 to 2 visible
  // The start's caret centre is at y = 10, the end's at 70, below the box; one visible end is
  // enough for the toolbar anchor.
  EXPECT_EQ(handleVisibility(host, true, false, box), (HandleVisibility{true, false, true}));
  EXPECT_EQ(handleVisibility(host, false, false, box), (HandleVisibility{false, false, true}));
  EXPECT_EQ(handleVisibility(host, true, false, QRectF(0, 200, 200, 50)), (HandleVisibility{false, false, false}));
  EXPECT_EQ(selectionEndpoints(host, EditorSelection::caret(2)).size(), 1);
  EXPECT_EQ(selectionEndpoints(host, EditorSelection::range(2, 7)).size(), 2);
}

}  // namespace
}  // namespace tuvo
