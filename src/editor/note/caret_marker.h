#pragma once

// A small marker at the caret after five seconds without typing, moving the caret, a key or
// a scroll, so the eye finds the caret again.

#include "core/time/scheduler.h"

#include <QPointF>

#include <chrono>
#include <functional>
#include <optional>

namespace tuvo {

class CaretIdleMarker {
public:
  static constexpr std::chrono::milliseconds kIdle{5000};
  using Remover = std::function<void()>;

  struct Ports {
    std::function<bool()> editable;
    std::function<bool()> hasFocus;
    // The caret's top centre in global coordinates; none without a collapsed, laid-out caret.
    std::function<std::optional<QPointF>()> caretTop;
    std::function<bool()> animationsDisabled;
    // Shows the marker at the point; the remover takes it away again.
    std::function<Remover(QPointF globalTop)> show;
  };

  CaretIdleMarker(Scheduler &scheduler, Ports ports);
  ~CaretIdleMarker();

  // Every text or selection change, key press and scroll.
  void restartCaretIdle();
  // Focus lost, turned read-only, or gone.
  void dismissCaretMarker();
  [[nodiscard]] bool showing() const { return bool(m_remove); }
  [[nodiscard]] bool waiting() const { return m_timer.isActive(); }

private:
  void fire();

  Scheduler &m_scheduler;
  Ports m_ports;
  TimerHandle m_timer;
  Remover m_remove;
};

}  // namespace tuvo
