/*
 * Turns keyboard requests and inset changes into timed calls on the ports. requestKeyboard asks at
 * once and starts a chain of retries that ends once an inset is found or focus is gone;
 * metricsChanged marks a keyboard settled after kSettle and drops focus only when a settled one
 * then stays away that long. cellClearOffset keeps no state and works on the numbers it is given.
 */
#include "editor/note/keyboard_inset.h"

#include <algorithm>

namespace tuvo {

namespace {
constexpr double kCellClearance = 12;
}

OnScreenKeyboard::OnScreenKeyboard(Scheduler &scheduler, const WindowMetricsSource &metrics, Ports ports)
    : m_scheduler(scheduler), m_metrics(metrics), m_ports(std::move(ports)) {}

void OnScreenKeyboard::requestKeyboard() {
  m_retry.cancel();
  if (!m_ports.editable() || !m_ports.showKeyboard()) return;
  m_showSkip = false;
  m_ports.askForKeyboard();
  armRetry(0);
}

// Each retry arms the next, so the delays add up: the second comes 650 ms after the request.
void OnScreenKeyboard::armRetry(std::size_t n) {
  if (n >= kRetries.size()) return;
  m_retry = m_scheduler.schedule(kRetries[n], nullptr, [this, n] {
    if (!m_ports.hasFocus() || m_metrics.bottomInset() > 0) return;
    // A metrics change since the last retry uses this one up without asking.
    if (m_showSkip) {
      m_showSkip = false;
    } else {
      m_ports.askForKeyboard();
    }
    armRetry(n + 1);
  });
}

void OnScreenKeyboard::metricsChanged() {
  m_showSkip = true;
  const bool wasVisible = m_visible;
  m_visible = m_metrics.bottomInset() > 0;
  if (m_visible) {
    if (m_ports.editingCell()) m_ports.scrollEditedCellIntoView();
    m_hidden.cancel();
    if (!m_settled) m_shown = m_scheduler.schedule(kSettle, nullptr, [this] { m_settled = true; });
    return;
  }
  m_shown.cancel();
  // Cleared before the checks below, so the next keyboard has to settle anew.
  const bool wasSettled = std::exchange(m_settled, false);
  const bool focused = m_ports.hasFocus() || m_ports.editingCell();
  if (!wasVisible || !wasSettled || !m_ports.editable() || !focused || !m_ports.resumed()) return;
  m_retry.cancel();
  m_hidden = m_scheduler.schedule(kSettle, nullptr, [this] {
    if (m_visible || !m_ports.editable() || !(m_ports.hasFocus() || m_ports.editingCell())) return;
    m_ports.dropFocus();
  });
}

std::optional<double> cellClearOffset(const QRectF &cell, const QRectF &field, double windowHeight, double bottomInset,
                                      double scroll, double maxScroll) {
  const double limit = std::min(field.bottom(), windowHeight - bottomInset);
  if (cell.bottom() <= limit - kCellClearance) return std::nullopt;
  double move = cell.bottom() - (limit - kCellClearance);
  // The cell's top stays clear of the field's top.
  move = std::min(move, cell.top() - (field.top() + kCellClearance));
  // Also catches a negative move, when the cell's top is already above its clear line.
  if (move < 1) return std::nullopt;
  return std::clamp(scroll + move, 0.0, maxScroll);
}

}  // namespace tuvo
