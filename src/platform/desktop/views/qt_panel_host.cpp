#include "platform/desktop/views/qt_panel_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace tuvo {

QtPanelHost::QtPanelHost(bool isWayland, QObject *parent) : QObject(parent), m_wayland(isWayland) {}

QtPanelHost::~QtPanelHost() { delete m_window.data(); }

std::optional<int> QtPanelHost::show(double height, bool key) {
  if (!isSupported()) return std::nullopt;
  delete m_window.data();
  auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window->setObjectName(QStringLiteral("menu-bar-panel"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(kWidth, int(height));
  window->installEventFilter(this);
  m_window = window;
  m_key = key;
  m_content(*window);
  window->ensurePolished();
  place();
  const int viewId = ++m_viewId;
  // The view exists once the event loop has laid it out; each turn after that counts as a frame.
  QTimer::singleShot(0, this, [this, viewId] {
    if (m_viewId != viewId || !m_window) return;
    if (MenuBarPanelChannel *channel = m_channel.data()) channel->viewsChanged();
    QTimer::singleShot(0, this, [this, viewId] {
      if (MenuBarPanelChannel *c = m_channel.data(); c && m_viewId == viewId) c->frameDrawn();
      QTimer::singleShot(0, this, [this, viewId] {
        if (MenuBarPanelChannel *c = m_channel.data(); c && m_viewId == viewId) c->frameDrawn();
      });
    });
  });
  return viewId;
}

bool QtPanelHost::hasView(int viewId) { return m_window && viewId == m_viewId; }

void QtPanelHost::reveal() {
  QWidget *window = m_window.data();
  if (!window) return;
  window->show();
  window->raise();
  if (m_key) window->activateWindow();
}

void QtPanelHost::hide() {
  if (QWidget *window = m_window.data()) window->hide();
}

void QtPanelHost::resize(double height) {
  if (QWidget *window = m_window.data()) {
    window->resize(kWidth, int(height));
    place();
  }
}

void QtPanelHost::place() {
  QWidget *window = m_window.data();
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!window || !screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.right() - kWidth - 8, area.top() + 8);
}

bool QtPanelHost::eventFilter(QObject *watched, QEvent *event) {
  // Leaving the panel dismisses it, as a menu would be.
  QWidget *window = m_window.data();
  if (window && watched == window && event->type() == QEvent::WindowDeactivate && window->isVisible()) {
    window->hide();
    if (MenuBarPanelChannel *channel = m_channel.data()) channel->dismissed();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
