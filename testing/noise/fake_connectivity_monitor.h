/*
 * Stands in for the system's connectivity monitor with a list the test controls, and can be told
 * to fail when asked for it.
 */
#pragma once

#include "voice/models/connectivity_monitor.h"

namespace tuvo::testing {

// Connections set by the test; set() announces a change.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
public:
  explicit FakeConnectivityMonitor(QList<ConnectionKind> active = {ConnectionKind::ethernet})
      : m_active(std::move(active)) {}

  QCoro::Task<QList<ConnectionKind>> activeConnections() override {
    // Thrown inside the coroutine, so it reaches the caller on awaiting the task.
    if (m_failing) throw std::runtime_error("no network manager");
    co_return m_active;
  }
  void set(QList<ConnectionKind> active) {
    // Stored before the signal, so a slot that asks again gets the new list.
    m_active = std::move(active);
    Q_EMIT connectionsChanged(m_active);
  }
  void setFailing(bool failing) { m_failing = failing; }

private:
  QList<ConnectionKind> m_active;
  bool m_failing = false;
};

}  // namespace tuvo::testing
