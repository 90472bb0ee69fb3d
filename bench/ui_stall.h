#pragma once

// The longest gap between 1 ms ticks of the interface thread while it watches.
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
      m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
      m_sinceTick.restart();
    });
    m_sinceTick.start();
    m_ticker.start();
  }
  // The longest gap so far, in milliseconds; the watch stops.
  double stopMs() {
    m_ticker.stop();
    m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
    return double(m_longest) / 1e6;
  }

private:
  QTimer m_ticker;
  QElapsedTimer m_sinceTick;
  qint64 m_longest = 0;
};

}  // namespace tuvo::bench
