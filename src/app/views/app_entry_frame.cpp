// Work held back until the main view has painted its first frame.
#include "app/views/app_entry.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tuvo {

namespace {

// Tells once a widget the test accepts (the main view or a part of it) has painted.
class FirstPaintWatch final : public QObject {
public:
  FirstPaintWatch(std::function<bool(QWidget *)> counts, std::function<void()> painted, QObject *parent)
      : QObject(parent), m_counts(std::move(counts)), m_painted(std::move(painted)) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && m_painted && watched->isWidgetType() &&
        m_counts(static_cast<QWidget *>(watched))) {
      // Once the paint event is handled: the frame is done by then.
      QTimer::singleShot(0, parent(), std::exchange(m_painted, {}));
    }
    return false;
  }

private:
  std::function<bool(QWidget *)> m_counts;
  std::function<void()> m_painted;
};

}  // namespace

void AppEntry::afterFirstFrame(std::function<void()> action) {
  // Not the scheduler: a test's manual clock would hold this back until it is advanced.
  if (m_framePainted || !m_window) {
    QTimer::singleShot(0, this, std::move(action));
    return;
  }
  m_afterFrame.push_back(std::move(action));
  if (m_frameWatch) return;
  // A zero timer alone is not enough: a loaded machine, or a window the desktop has not yet
  // shown, paints after it.
  // The main view's frame: what the window showed before it (while the notes loaded) does not count.
  const auto mainView = [this](QWidget *painted) {
    QWidget *home = homeView();
    return home && home->isVisible() && (painted == home || home->isAncestorOf(painted));
  };
  m_frameWatch = new FirstPaintWatch(
      mainView, [this] { runAfterFrame(); }, this);
  qApp->installEventFilter(m_frameWatch);
  // A window that never paints (started hidden, or hidden while it is placed) holds nothing back.
  QTimer::singleShot(1000, this, [this] { runAfterFrame(); });
}

void AppEntry::runAfterFrame() {
  m_framePainted = true;
  if (m_frameWatch) {
    qApp->removeEventFilter(m_frameWatch);
    m_frameWatch->deleteLater();
    m_frameWatch = nullptr;
  }
  for (std::function<void()> &action : std::exchange(m_afterFrame, {})) action();
}

}  // namespace tuvo
