/*
 * Drives a PagePeekState through a fake scheduler, so waits of minutes pass at once and the
 * millisecond before and at a deadline can both be checked. Tests build a state with make(),
 * advance the scheduler, then read the phase, the visibility and the time until the next timer.
 * The state asks the fixture's flags through callbacks, so a test steers it by flipping busy or
 * covered. Tests that build several states let each one go out of scope first, because the pending
 * count and next due time belong to the shared scheduler.
 */
#include "ai/peeks/page_peek_state.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace tuvo {
namespace {

using Phase = PagePeekState::Phase;
using Pointer = PagePeekState::PointerChange;

class PagePeekStateTest : public ::testing::Test {
protected:
  testing::FakeClock clock;
  // Built on clock, so it must stay declared after it.
  testing::FakeScheduler scheduler{clock};
  bool busy = false;
  bool covered = false;
  int shows = 0;
  int hides = 0;

  // The callbacks capture the fixture and read its flags when called, so a flag changed after
  // make() still counts at the next attempt.
  std::unique_ptr<PagePeekState> make(std::uint32_t seed = 7) {
    auto state = std::make_unique<PagePeekState>(scheduler, [this] { return busy; }, [this] { return !covered; }, seed);
    QObject::connect(state.get(), &PagePeekState::shownChanged, [this](bool shown) { ++(shown ? shows : hides); });
    return state;
  }
};

TEST_F(PagePeekStateTest, OutAfterAMinuteInAfterThreePointSevenSecondsThenALongWait) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    auto state = make(seed);
    // One millisecond short of the minute; the next step lands exactly on 60 s. The 3.7 s on show
    // is split the same way below.
    scheduler.advance(59'999ms);
    EXPECT_FALSE(state->shown());
    scheduler.advance(1ms);
    EXPECT_TRUE(state->shown());
    EXPECT_EQ(state->phase(), Phase::Showing);
    scheduler.advance(3'699ms);
    EXPECT_TRUE(state->shown());
    scheduler.advance(1ms);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(state->phase(), Phase::LongWait);
    // The long wait is checked as a range for several seeds, then the exact value is read back
    // from the scheduler to step onto its end.
    const auto wait = scheduler.nextDueIn();
    EXPECT_GE(wait, 120'700ms);
    EXPECT_LE(wait, 300'700ms);
    scheduler.advance(wait);
    EXPECT_TRUE(state->shown());
  }
}

TEST_F(PagePeekStateTest, AnyInputHidesAtOnceAndRestartsTheMinute) {
  const std::function<void(PagePeekState &)> inputs[] = {
      [](PagePeekState &s) { s.keyEvent(); },
      [](PagePeekState &s) { s.pointerEvent(Pointer::Hover, 0); },
      [](PagePeekState &s) { s.pointerEvent(Pointer::Move, 0); },
      [](PagePeekState &s) { s.resetIdle(); },  // typing, through the activity object
  };
  for (const auto &input : inputs) {
    auto state = make();
    scheduler.advance(60s);
    ASSERT_TRUE(state->shown());
    input(*state);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(state->phase(), Phase::Waiting);
    // The timer that would hide the page 3.7 s after it was shown must be gone, or it would be due
    // before these 60 s.
    EXPECT_EQ(scheduler.nextDueIn(), 60s);
    EXPECT_EQ(scheduler.pendingCount(), 1);
  }
}

TEST_F(PagePeekStateTest, HeldButtonOrBusyAssistantTurnsAttemptsIntoRetries) {
  {
    auto state = make();
    state->pointerEvent(Pointer::Press, 1);
    scheduler.advance(60s);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(state->phase(), Phase::Retrying);
    EXPECT_EQ(scheduler.nextDueIn(), 10s);
    scheduler.advance(10s);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(scheduler.nextDueIn(), 10s);
    // Release restarts the full minute. Had the 10 s retry stayed, the page would have come out at
    // 10 s and gone in at 13.7 s, and would not be shown at 60 s.
    state->pointerEvent(Pointer::Release, 1);
    EXPECT_TRUE(state->pressed().empty());
    scheduler.advance(60s);
    EXPECT_TRUE(state->shown());
  }
  {
    busy = true;
    auto state = make();
    // Attempts at 60, 70, 80 and 90 s all find the assistant busy, which leaves the next one at
    // 100 s.
    scheduler.advance(60s + 30s);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(scheduler.nextDueIn(), 10s);
    busy = false;
    scheduler.advance(10s);
    EXPECT_TRUE(state->shown());
  }
  {
    // busy is false again here, so covered alone causes the retry.
    covered = true;
    auto state = make();
    scheduler.advance(60s);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(scheduler.nextDueIn(), 10s);
  }
}

TEST_F(PagePeekStateTest, PressedPointersFollowTheirEvents) {
  auto state = make();
  state->pointerEvent(Pointer::Press, 1);
  state->pointerEvent(Pointer::Press, 2);  // another pointer's event drops the first
  EXPECT_EQ(state->pressed(), std::set<int>{2});
  state->pointerEvent(Pointer::Move, 2);
  EXPECT_EQ(state->pressed(), std::set<int>{2});
  state->pointerEvent(Pointer::Cancel, 2);
  EXPECT_TRUE(state->pressed().empty());
  state->pointerEvent(Pointer::Press, 3);
  state->keyEvent();
  EXPECT_TRUE(state->pressed().empty());
  state->pointerEvent(Pointer::Press, 4);
  // A hover clears the set even for the pointer that was pressed, unlike the move above.
  state->pointerEvent(Pointer::Hover, 4);
  EXPECT_TRUE(state->pressed().empty());
}

TEST_F(PagePeekStateTest, BackgroundStopsEveryTimerUntilResumed) {
  for (const Qt::ApplicationState gone : {Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
    auto state = make();
    scheduler.advance(60s);
    ASSERT_TRUE(state->shown());
    state->applicationStateChanged(gone);
    EXPECT_FALSE(state->shown());
    EXPECT_EQ(state->phase(), Phase::Stopped);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(1h);
    EXPECT_FALSE(state->shown());
    // Inactive does not resume a stopped state; Active does, with a whole minute ahead.
    state->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    state->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(scheduler.nextDueIn(), 60s);
  }
  // Inactive (another window has the focus) changes nothing.
  auto state = make();
  scheduler.advance(30s);
  state->applicationStateChanged(Qt::ApplicationInactive);
  // 30 s of the minute had passed, so 30 s remain: the timer was neither stopped nor restarted.
  EXPECT_EQ(scheduler.nextDueIn(), 30s);
}

TEST_F(PagePeekStateTest, NoTimerOutlivesTheState) {
  auto state = make();
  // Destroyed with its first timer still pending; a callback left behind would run on a dead
  // object during the hour that follows.
  state.reset();
  scheduler.advance(1h);
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

}  // namespace
}  // namespace tuvo
