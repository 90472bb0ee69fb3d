/*
 * Drives the marker with a fake clock and with ports backed by plain fixture fields, so a test
 * sets a field, restarts the wait and moves time on by hand. The show port and its remover count
 * their calls, which tells a marker removed once from one removed twice.
 */
#include "editor/note/caret_marker.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tuvo {
namespace {

class CaretMarkerTest : public ::testing::Test {
protected:
  CaretIdleMarker::Ports ports() {
    return {[this] { return editable; }, [this] { return focused; }, [this] { return caret; },
            [this] { return reduced; },
            [this](QPointF at) {
              shownAt = at;
              ++shown;
              return CaretIdleMarker::Remover([this] { ++removed; });
            }};
  }
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  bool editable = true;
  bool focused = true;
  bool reduced = false;
  std::optional<QPointF> caret = QPointF(120, 40);
  std::optional<QPointF> shownAt;
  int shown = 0;
  int removed = 0;
  // Declared last so that it is built after the fields its ports read and destroyed before them;
  // its destructor may still run a remover that counts into removed.
  CaretIdleMarker marker{scheduler, ports()};
};

TEST_F(CaretMarkerTest, ShowsAfterFiveIdleSecondsAtTheCaretsTop) {
  marker.restartCaretIdle();
  scheduler.advance(4999ms);
  EXPECT_EQ(shown, 0);
  scheduler.advance(1ms);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(shownAt, QPointF(120, 40));
  EXPECT_TRUE(marker.showing());
}

TEST_F(CaretMarkerTest, AnyActivityRemovesItAndWaitsAgain) {
  // Keys, scrolls, text and selection changes all restart the wait.
  marker.restartCaretIdle();
  scheduler.advance(5s);
  ASSERT_EQ(shown, 1);
  marker.restartCaretIdle();
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(marker.showing());
  scheduler.advance(3s);
  marker.restartCaretIdle();
  // Six seconds have passed since the marker went, but only three since the last restart, so two
  // are still to come.
  scheduler.advance(3s);
  EXPECT_EQ(shown, 1) << "the wait started again";
  scheduler.advance(2s);
  EXPECT_EQ(shown, 2);
  marker.dismissCaretMarker();
  marker.dismissCaretMarker();
  EXPECT_EQ(removed, 2) << "removed once";
}

TEST_F(CaretMarkerTest, NoneWhileAnimationsAreReducedOrWithoutACaretOrFocus) {
  reduced = true;
  marker.restartCaretIdle();
  scheduler.advance(5s);
  EXPECT_EQ(shown, 0);
  reduced = false;
  caret.reset();  // a selection, or not laid out
  marker.restartCaretIdle();
  scheduler.advance(5s);
  EXPECT_EQ(shown, 0);
  caret = QPointF(1, 2);
  focused = false;
  marker.restartCaretIdle();
  // Without focus the restart returns before scheduling. The reduced and missing caret cases above
  // do wait and are turned away when the timer fires.
  EXPECT_FALSE(marker.waiting());
  focused = true;
  editable = false;
  marker.restartCaretIdle();
  EXPECT_FALSE(marker.waiting());
}

}  // namespace
}  // namespace tuvo
