#pragma once

// The longest gap between 1 ms ticks of the interface thread while it watches.
#include "event_stall_probe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tuvo::bench {

class UiStallWatch {
public:
  UiStallWatch() {
    m_ticker.setInterval(1);
    QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
      const qint64 gap = m_sinceTick.nsecsElapsed();
      if (gap > m_longest) {
        m_longest = gap;
        m_longestEnded = steadyNs();
      }
      m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_ticker.start();
  }
  // The longest gap so far, in milliseconds; the watch stops.
  double stopMs() {
    m_ticker.stop();
    const qint64 gap = m_sinceTick.nsecsElapsed();
    if (gap > m_longest) {
      m_longest = gap;
      m_longestEnded = steadyNs();
    }
    return double(m_longest) / 1e6;
  }
  // The longest gap's stretch on the steady clock (after stopMs).
  [[nodiscard]] qint64 longestFromNs() const { return m_longestEnded - m_longest; }
  [[nodiscard]] qint64 longestToNs() const { return m_longestEnded; }

private:
  QTimer m_ticker;
  QElapsedTimer m_sinceTick;
  qint64 m_longest = 0;
  qint64 m_longestEnded = 0;
};

}  // namespace tuvo::bench
