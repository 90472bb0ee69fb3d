#pragma once

#include "core/time/scheduler.h"

#include <QPointF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

enum class BackForwardStep { back, forward };

// Tells the views inside a scope that a step was taken; every set notifies, also a repeat.
class BackForwardPulse {
public:
  using Listener = std::function<void(BackForwardStep)>;

  [[nodiscard]] std::optional<BackForwardStep> lastStep() const { return m_last; }
  void set(BackForwardStep step);
  [[nodiscard]] int subscribe(Listener listener);
  void unsubscribe(int id);

private:
  std::optional<BackForwardStep> m_last;
  std::vector<std::pair<int, Listener>> m_listeners;
  int m_nextId = 0;
};

class BackForwardRouter;

// An area that takes back and forward steps from side buttons and horizontal swipes.
// The host calls the on* hooks from the events the area hears (innermost scope first).
class GlobalPointerScope {
public:
  using NavigateCallback = std::function<bool(BackForwardStep)>;

  explicit GlobalPointerScope(BackForwardRouter &router, NavigateCallback onNavigate = {},
                              BackForwardPulse *pulse = nullptr);
  ~GlobalPointerScope();
  GlobalPointerScope(const GlobalPointerScope &) = delete;
  GlobalPointerScope &operator=(const GlobalPointerScope &) = delete;

  void show();
  void hide();
  [[nodiscard]] bool isShown() const { return m_shown; }
  [[nodiscard]] bool hasNavigate() const { return static_cast<bool>(m_onNavigate); }
  // The given pulse, else one of its own made on first need.
  [[nodiscard]] BackForwardPulse &pulse();

  void onPointerDown();
  void onGestureStart();
  void onPointerSignal();

  // Called by the router.
  void navigate(BackForwardStep step);

private:
  BackForwardRouter &m_router;
  NavigateCallback m_onNavigate;
  BackForwardPulse *m_givenPulse;
  std::unique_ptr<BackForwardPulse> m_ownPulse;
  bool m_shown = false;
};

// Recognises the gestures for every scope of the process and calls the scope each belongs to.
class BackForwardRouter {
public:
  static constexpr double kSwipeDistance = 90.0;
  static constexpr std::chrono::milliseconds kQuietTime{160};
  static constexpr int kBackButton = 8;
  static constexpr int kForwardButton = 16;

  explicit BackForwardRouter(Scheduler &scheduler) : m_scheduler(scheduler) {}
  [[nodiscard]] static BackForwardRouter &instance();

  void retain();
  void release();
  // True while pointer events are routed here (at least one scope is shown).
  [[nodiscard]] bool isRouting() const { return m_count > 0; }
  void claim(GlobalPointerScope *scope);
  // A scope going away must not be called later by a gesture that began over it.
  void forget(GlobalPointerScope *scope);

  void handlePointerDown(int buttons);
  void handleGestureStart(int pointerId);
  void handleGestureUpdate(int pointerId, QPointF panDelta);
  void handleGestureEnd(int pointerId);
  void handlePointerCancel(int pointerId);
  // `takenByScrollingView`: a view under the pointer asked for the signal before the router.
  void handleScrollSignal(QPointF scrollDelta, bool takenByScrollingView);
  // A scroll update from a view inside a scope.
  struct ScrollUpdate {
    bool causedByDrag = false;
    bool horizontal = false;
    double position = 0;
    double delta = 0;
    double minExtent = 0;
    double maxExtent = 0;
  };
  void handleScrollUpdate(const ScrollUpdate &update);

  [[nodiscard]] int activeSwipeCount() const { return static_cast<int>(m_swipes.size()); }
  [[nodiscard]] bool hasScrollGesture() const { return m_scrollSwipe.has_value(); }

private:
  struct SwipeTracker {
    GlobalPointerScope *scope = nullptr;
    QPointF offset;
    bool fired = false;
  };

  void accumulate(SwipeTracker &tracker, QPointF delta);
  GlobalPointerScope *takeTarget();
  static void navigate(GlobalPointerScope *scope, BackForwardStep step);

  Scheduler &m_scheduler;
  int m_count = 0;
  GlobalPointerScope *m_claimed = nullptr;
  std::map<int, SwipeTracker> m_swipes;
  std::optional<SwipeTracker> m_scrollSwipe;
  TimerHandle m_quietTimer;
  bool m_signalPending = false;
};

}  // namespace tuvo
