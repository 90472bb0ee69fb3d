/*
 * Drives the router the way a host would: a scope's hook claims the event, then the matching
 * handler is called. Panes record the steps they receive, and a fake scheduler moves time by hand,
 * so the quiet period of wheel gestures can be tested to the millisecond. The tests cover who gets
 * a step, when a gesture counts as horizontal, how scrolling views suppress it, and what remains
 * once scopes are hidden or destroyed.
 */
#include "kit/back_forward_router.h"

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <vector>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

class BackForwardRouterTest : public ::testing::Test {
protected:
  // A scope that records every step it is asked to take and takes it.
  struct Pane {
    // The callback captures this, so a pane has to stay at one address; the test that destroys one
    // early holds it by pointer.
    explicit Pane(BackForwardRouter &router)
        : scope(router, [this](BackForwardStep step) {
            steps.push_back(step);
            return true;
          }) {
      scope.show();
    }
    // Declared before the scope so that it outlives it and the callback never writes to a
    // destroyed vector.
    std::vector<BackForwardStep> steps;
    GlobalPointerScope scope;
  };

  // Leaves the gesture open, so a test can send more updates and must end it itself.
  void swipe(GlobalPointerScope &scope, int pointer, std::initializer_list<QPointF> moves) {
    scope.onGestureStart();
    router.handleGestureStart(pointer);
    for (const QPointF &move : moves) router.handleGestureUpdate(pointer, move);
  }
  void wheel(GlobalPointerScope &scope, QPointF delta, bool takenByScrollingView = false) {
    scope.onPointerSignal();
    router.handleScrollSignal(delta, takenByScrollingView);
  }

  testing::FakeClock clock;
  // The scheduler refers to the clock and the router to the scheduler, so this order matters for
  // construction and for destruction.
  testing::FakeScheduler scheduler{clock};
  BackForwardRouter router{scheduler};
};

using Steps = std::vector<BackForwardStep>;
constexpr auto kBack = BackForwardStep::back;
constexpr auto kForward = BackForwardStep::forward;

TEST_F(BackForwardRouterTest, SideButtonsStepTheInnermostScopeOnly) {
  Pane outer(router);
  Pane inner(router);
  struct Case {
    int buttons;
    Steps expected;
  };
  // 24 holds both side button bits and 1 neither, and in both cases no step is expected.
  for (const Case &c : {Case{8, {kBack}}, Case{16, {kForward}}, Case{24, {}}, Case{1, {}}}) {
    inner.steps.clear();
    inner.scope.onPointerDown();
    // The outer scope claims second and is refused; its list stays empty through all the cases.
    outer.scope.onPointerDown();
    router.handlePointerDown(c.buttons);
    EXPECT_EQ(inner.steps, c.expected) << c.buttons;
  }
  EXPECT_TRUE(outer.steps.empty());
}

TEST_F(BackForwardRouterTest, EveryEventMustBeClaimedAnew) {
  Pane pane(router);
  pane.scope.onPointerDown();
  // Button 1 steps nowhere but still uses up the claim, so the press of 8 finds no target.
  router.handlePointerDown(1);
  router.handlePointerDown(8);
  EXPECT_TRUE(pane.steps.empty());
}

TEST_F(BackForwardRouterTest, TakenStepFiresThePulseEvenWhenRepeated) {
  BackForwardPulse pulse;
  bool take = true;
  GlobalPointerScope scope(router, [&](BackForwardStep) { return take; }, &pulse);
  scope.show();
  int fired = 0;
  const int listener = pulse.subscribe([&](BackForwardStep) { ++fired; });
  for (int i = 0; i < 2; ++i) {
    scope.onPointerDown();
    router.handlePointerDown(16);
  }
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(pulse.lastStep(), kForward);
  // A refused step must not reach the pulse, neither its listeners nor the last step.
  take = false;
  scope.onPointerDown();
  router.handlePointerDown(8);
  EXPECT_EQ(fired, 2);
  take = true;
  pulse.unsubscribe(listener);
  scope.onPointerDown();
  router.handlePointerDown(8);
  EXPECT_EQ(fired, 2);
  // The listener is gone and its count stays at 2, yet the pulse still records the new step.
  EXPECT_EQ(pulse.lastStep(), kBack);
}

TEST_F(BackForwardRouterTest, SwipeNavigatesOnceWhenClearlyHorizontal) {
  Pane pane(router);
  // 60 alone is under the 90 limit; the second move brings the sum to 100.
  swipe(pane.scope, 1, {{60, 0}, {40, 0}});
  EXPECT_EQ(pane.steps, Steps{kBack});
  // The same gesture goes on for another 200, but it has already fired.
  router.handleGestureUpdate(1, {200, 0});
  EXPECT_EQ(pane.steps, Steps{kBack});
  router.handleGestureEnd(1);

  pane.steps.clear();
  swipe(pane.scope, 1, {{-95, 10}});
  EXPECT_EQ(pane.steps, Steps{kForward});
  router.handleGestureEnd(1);

  pane.steps.clear();
  // These gestures all add up to (120, 130), reached through different moves. The vertical part is
  // larger each time, so the order and number of updates must not matter.
  swipe(pane.scope, 1, {{0, 130}, {120, 0}});
  swipe(pane.scope, 2, {{60, 130}, {60, 0}});
  swipe(pane.scope, 3, {{120, 130}});
  EXPECT_TRUE(pane.steps.empty());
  EXPECT_EQ(router.activeSwipeCount(), 3);
  router.handleGestureEnd(3);
  // A cancelled pointer drops its tracker just like an ended one.
  router.handlePointerCancel(1);
  router.handleGestureEnd(2);
  EXPECT_EQ(router.activeSwipeCount(), 0);
}

TEST_F(BackForwardRouterTest, SwipeThatScrollsAListDoesNotNavigate) {
  Pane pane(router);
  // Dragged, horizontal, at 50 with delta -10 in a range from 0 to 300. Both 40 and 50 lie inside,
  // so the list is moving and the swipe is given up before it reaches 130.
  BackForwardRouter::ScrollUpdate update{true, true, 50, -10, 0, 300};
  swipe(pane.scope, 1, {{30, 0}});
  router.handleScrollUpdate(update);
  router.handleGestureUpdate(1, {100, 0});
  EXPECT_TRUE(pane.steps.empty());
  router.handleGestureEnd(1);

  // A list already at its start, pushed further towards it, leaves the swipe free.
  update.position = 0;
  update.delta = -10;
  swipe(pane.scope, 1, {{30, 0}});
  router.handleScrollUpdate(update);
  router.handleGestureUpdate(1, {100, 0});
  // Here -10 and 0 are both outside the open range, so the sum of 130 counts as back.
  EXPECT_EQ(pane.steps, Steps{kBack});
}

TEST_F(BackForwardRouterTest, WheelGestureEndsAfterQuiet) {
  Pane pane(router);
  wheel(pane.scope, {-100, 0});
  EXPECT_EQ(pane.steps, Steps{kBack});
  scheduler.advance(100ms);
  wheel(pane.scope, {-100, 0});
  scheduler.advance(100ms);
  // Signals at 0, 100 and 200 ms form one gesture, as no gap reaches 160 ms. It has already fired,
  // so turning round adds no step.
  wheel(pane.scope, {100, 0});
  EXPECT_EQ(pane.steps, Steps{kBack});
  // One millisecond short of the quiet time after the last signal.
  scheduler.advance(159ms);
  EXPECT_TRUE(router.hasScrollGesture());
  scheduler.advance(1ms);
  EXPECT_FALSE(router.hasScrollGesture());
  wheel(pane.scope, {100, 0});
  EXPECT_EQ(pane.steps, (Steps{kBack, kForward}));
}

TEST_F(BackForwardRouterTest, WheelGestureTakenByAScrollingViewNeverNavigates) {
  Pane pane(router);
  wheel(pane.scope, {-50, 0}, true);
  // The earlier signal went to the view, so this one marks the gesture as scrolling although it
  // would be long enough by itself.
  wheel(pane.scope, {-100, 0});
  EXPECT_TRUE(pane.steps.empty());
  scheduler.advance(160ms);
  // Vertical scrolling counts against a later horizontal trigger.
  wheel(pane.scope, {0, 120});
  // The offset is now 100 across against 120 down, so nothing fires; 40 more makes 140 and tips
  // it.
  wheel(pane.scope, {-100, 0});
  EXPECT_TRUE(pane.steps.empty());
  wheel(pane.scope, {-40, 0});
  EXPECT_EQ(pane.steps, Steps{kBack});
}

TEST_F(BackForwardRouterTest, LastScopeGoingStopsRouting) {
  {
    Pane pane(router);
    EXPECT_TRUE(router.isRouting());
    // Both gestures are left unfinished on purpose, so that the pane's destruction has a tracker,
    // a wheel gesture and a timer to clear.
    swipe(pane.scope, 1, {{30, 0}});
    wheel(pane.scope, {-30, 0});
  }
  EXPECT_FALSE(router.isRouting());
  EXPECT_EQ(router.activeSwipeCount(), 0);
  EXPECT_FALSE(router.hasScrollGesture());
  // The quiet timer must be cancelled too, not just left to run out.
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(BackForwardRouterTest, GestureOverAScopeThatWentAwayCallsNothing) {
  // Keeps routing on while the other pane goes; otherwise the release of the last scope would
  // clear the swipe and forget() would go untested.
  Pane keeper(router);
  auto gone = std::make_unique<Pane>(router);
  swipe(gone->scope, 1, {{50, 0}});
  gone.reset();
  // The sum reaches 100 and fires, but the tracker's scope was set to null.
  router.handleGestureUpdate(1, {50, 0});
  EXPECT_TRUE(keeper.steps.empty());
  // A hidden scope takes no steps either.
  keeper.scope.hide();
  // Another shown scope is needed here, since with none the router would ignore the press before
  // it got to the hidden one.
  Pane other(router);
  keeper.scope.onPointerDown();
  router.handlePointerDown(8);
  EXPECT_TRUE(keeper.steps.empty());
}

}  // namespace
}  // namespace tuvo
