#pragma once

// The editor's side of an on-screen keyboard: asking for one when it takes focus, following
// the window's bottom inset, giving up focus when a settled keyboard is dismissed, and
// keeping an edited table cell above it. On a desktop the inset stays 0 and nothing happens.

#include "core/time/scheduler.h"

#include <QRectF>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace tuvo {

// The window's bottom inset, the height an on-screen keyboard covers; 0 without one.
class WindowMetricsSource {
public:
  virtual ~WindowMetricsSource() = default;
  [[nodiscard]] virtual double bottomInset() const = 0;
};

class OnScreenKeyboard {
public:
  static constexpr std::chrono::milliseconds kSettle{500};
  static constexpr std::array<std::chrono::milliseconds, 7> kRetries{
      std::chrono::milliseconds(400), std::chrono::milliseconds(250), std::chrono::milliseconds(400),
      std::chrono::milliseconds(600), std::chrono::milliseconds(900), std::chrono::milliseconds(1200),
      std::chrono::milliseconds(1500)};

  struct Ports {
    std::function<bool()> editable;
    std::function<bool()> hasFocus;
    std::function<bool()> showKeyboard;  // the pane's setting
    std::function<bool()> editingCell;
    // The app is resumed or has not said yet.
    std::function<bool()> resumed;
    // Asks the platform's text input to show its keyboard.
    std::function<void()> askForKeyboard;
    // The focused element gives up focus.
    std::function<void()> dropFocus;
    // After the next frame, the edited cell is scrolled clear of the keyboard.
    std::function<void()> scrollEditedCellIntoView;
  };

  OnScreenKeyboard(Scheduler &scheduler, const WindowMetricsSource &metrics, Ports ports);

  void requestKeyboard();
  void metricsChanged();
  // Focus lost or read-only: the retries stop.
  void cancelRetries() { m_retry.cancel(); }

  [[nodiscard]] bool visible() const { return m_visible; }
  [[nodiscard]] bool settled() const { return m_settled; }
  [[nodiscard]] bool showSkip() const { return m_showSkip; }

private:
  void armRetry(std::size_t n);

  Scheduler &m_scheduler;
  const WindowMetricsSource &m_metrics;
  Ports m_ports;
  bool m_showSkip = false;
  bool m_visible = false;
  bool m_settled = false;
  TimerHandle m_hidden;
  TimerHandle m_shown;
  TimerHandle m_retry;
};

// The scroll offset that brings an edited cell 12 px clear of the keyboard and the field's
// bottom while its top stays 12 px below the field's top; none when it is clear already or
// the move is under a pixel. Global coordinates, except the offsets.
[[nodiscard]] std::optional<double> cellClearOffset(const QRectF &cell, const QRectF &field, double windowHeight,
                                                    double bottomInset, double scroll, double maxScroll);

}  // namespace tuvo
