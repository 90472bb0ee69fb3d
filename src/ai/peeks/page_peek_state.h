#pragma once

// When the page mascot comes out: a minute after the last input, for 3.7 s, then again two
// to five minutes later while nothing happens. The view animates what `shown` asks for.
#include "core/time/scheduler.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <set>

namespace tuvo {

class PagePeekState final : public QObject {
  Q_OBJECT

public:
  enum class Phase { Waiting, Showing, LongWait, Retrying, Stopped };
  enum class PointerChange { Hover, Press, Move, Release, Cancel };

  static constexpr std::chrono::milliseconds kIdle{60'000};
  static constexpr std::chrono::milliseconds kShowFor{3'700};
  static constexpr std::chrono::milliseconds kRetry{10'000};
  static constexpr std::chrono::milliseconds kLongWaitMin{120'700};
  static constexpr int kLongWaitSpreadMillis = 180'000;

  // The wait without input before a peek: kIdle, or the whole milliseconds in
  // TUVO_PEEK_IDLE_MS (1 to 60000, read once per process) so that a run of the real app need
  // not sit idle a whole minute. The waits after a peek are as usual.
  [[nodiscard]] static std::chrono::milliseconds idleWait();

  // `mayShow` is false while something covers the page (a dialog or a menu's layer).
  PagePeekState(Scheduler &scheduler, std::function<bool()> isBusy, std::function<bool()> mayShow,
                std::uint32_t seed, QObject *parent = nullptr);

  // Any input: hides at once and waits a fresh minute.
  void resetIdle();
  void keyEvent();
  void pointerEvent(PointerChange change, int pointerId);
  void applicationStateChanged(Qt::ApplicationState state);
  void setBusyCheck(std::function<bool()> isBusy) { m_isBusy = std::move(isBusy); }

  [[nodiscard]] bool shown() const { return m_shown; }
  [[nodiscard]] Phase phase() const { return m_phase; }
  [[nodiscard]] bool timerPending() const { return m_timer.isActive(); }
  [[nodiscard]] const std::set<int> &pressed() const { return m_pressed; }

signals:
  void shownChanged(bool shown);

private:
  void attempt();
  void hide();
  void setShown(bool shown);
  void arm(std::chrono::milliseconds delay, Phase phase, void (PagePeekState::*then)());

  Scheduler &m_scheduler;
  std::function<bool()> m_isBusy;
  std::function<bool()> m_mayShow;
  std::mt19937 m_random;
  TimerHandle m_timer;
  std::set<int> m_pressed;
  std::chrono::milliseconds m_idle = idleWait();
  Phase m_phase = Phase::Stopped;
  bool m_shown = false;
};

}  // namespace tuvo
