#pragma once

// Which events held the interface thread: every event the application delivers is timed from
// its start to the start of the next one (or to the loop going to sleep). `explain` prints
// those that lay inside one stretch of time with their receiver's class and the event's type,
// when TUVO_STALL_PROBE is set.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tuvo::bench {

[[nodiscard]] inline qint64 steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class EventStallProbe final : public QObject {
public:
  EventStallProbe() {
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(QThread::currentThread()))
      m_sleep = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] { close(); });
  }
  ~EventStallProbe() override {
    QCoreApplication::instance()->removeEventFilter(this);
    QObject::disconnect(m_sleep);
  }

  // The events that ran between `fromNs` and `toNs` (steady clock) and took 0.2 ms or more.
  void explain(qint64 fromNs, qint64 toNs) const {
    if (!qEnvironmentVariableIsSet("TUVO_STALL_PROBE")) return;
    std::fprintf(stderr, "stall of %.2f ms:\n", double(toNs - fromNs) / 1e6);
    for (const Held &h : m_held)
      if (h.endNs > fromNs && h.startNs < toNs)
        std::fprintf(stderr, "  +%6.2f ms held %6.2f ms  %s\n", double(h.startNs - fromNs) / 1e6,
                     double(h.endNs - h.startNs) / 1e6, h.what.c_str());
    std::vector<Held> longest = m_held;
    std::sort(longest.begin(), longest.end(),
              [](const Held &a, const Held &b) { return a.endNs - a.startNs > b.endNs - b.startNs; });
    if (longest.size() > 5) longest.resize(5);
    std::fprintf(stderr, "longest events of the whole watch:\n");
    for (const Held &h : longest)
      std::fprintf(stderr, "  held %6.2f ms  %s\n", double(h.endNs - h.startNs) / 1e6, h.what.c_str());
  }

protected:
  bool eventFilter(QObject *receiver, QEvent *event) override {
    if (QThread::currentThread() != thread()) return false;
    close();
    m_open = true;
    m_since = steadyNs();
    m_receiver = receiver->metaObject()->className();
    m_parent = receiver->parent() ? receiver->parent()->metaObject()->className() : "";
    m_type = int(event->type());
    return false;
  }

private:
  struct Held {
    qint64 startNs;
    qint64 endNs;
    std::string what;
  };

  void close() {
    if (!m_open) return;
    m_open = false;
    const qint64 now = steadyNs();
    if (now - m_since < 200'000) return;
    m_held.push_back({m_since, now, std::string(m_receiver) + " (of " + m_parent + ") event " + std::to_string(m_type)});
  }

  QMetaObject::Connection m_sleep;
  bool m_open = false;
  qint64 m_since = 0;
  const char *m_receiver = "";
  const char *m_parent = "";
  int m_type = 0;
  std::vector<Held> m_held;
};

}  // namespace tuvo::bench
