#include "platform/qt_window_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

namespace tuvo {

QWindow &QtWindowManager::window() {
  if (!m_window) throw std::runtime_error("the window is gone");
  return *m_window;
}

QList<DisplayArea> QtWindowManager::displays() {
  QList<DisplayArea> out;
  for (const QScreen *screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    out.append({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
  }
  if (out.isEmpty()) throw std::runtime_error("no screens reported");
  return out;
}

// Positions are the client area's: a frame position set before the window is shown is
// taken as the client's (the frame's size is not known yet), so a frame position read back
// later would move the window up by its title bar at every start.
void QtWindowManager::setPosition(QPointF topLeft) {
  window().setPosition(topLeft.toPoint());
}

void QtWindowManager::alignRightMiddle() {
  QWindow &w = window();
  const QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  if (!screen) throw std::runtime_error("no screen for the window");
  const QRect area = screen->availableGeometry();
  const QRect frame = w.frameGeometry();
  // A window larger than the screen keeps its title strip on screen.
  w.setFramePosition(QPoint(std::max(area.x(), area.x() + area.width() - frame.width()),
                            std::max(area.y(), area.y() + (area.height() - frame.height()) / 2)));
}

WindowBounds QtWindowManager::bounds() {
  const QRect client = window().geometry();
  return {double(client.x()), double(client.y()), double(client.x() + client.width()),
          double(client.y() + client.height())};
}

}  // namespace tuvo
