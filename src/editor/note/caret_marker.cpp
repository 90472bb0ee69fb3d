/*
 * Runs a one-shot idle wait that ends in a marker shown through the ports, with m_remove holding
 * the way to take the current marker down.
 */
#include "editor/note/caret_marker.h"

#include <utility>

namespace tuvo {

CaretIdleMarker::CaretIdleMarker(Scheduler &scheduler, Ports ports)
    : m_scheduler(scheduler), m_ports(std::move(ports)) {}

CaretIdleMarker::~CaretIdleMarker() {
  m_timer.cancel();
  dismissCaretMarker();
}

void CaretIdleMarker::restartCaretIdle() {
  m_timer.cancel();
  dismissCaretMarker();
  if (!m_ports.editable() || !m_ports.hasFocus()) return;
  m_timer = m_scheduler.schedule(kIdle, nullptr, [this] { fire(); });
}

void CaretIdleMarker::dismissCaretMarker() {
  // Emptying m_remove before the call makes a second dismissal do nothing.
  if (Remover remove = std::exchange(m_remove, nullptr)) remove();
}

void CaretIdleMarker::fire() {
  // Focus is asked for again because it may have gone during the wait.
  if (!m_ports.hasFocus()) return;
  const std::optional<QPointF> at = m_ports.caretTop();
  if (!at || (m_ports.animationsDisabled && m_ports.animationsDisabled())) return;
  dismissCaretMarker();
  m_remove = m_ports.show(*at);
}

}  // namespace tuvo
