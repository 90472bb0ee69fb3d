/*
 * Builds the menu-bar panel's window, places it by the tray icon and tells the channel about its
 * view, frames and dismissal. Showing only prepares a hidden window and returns its id; the
 * channel hears of it in later event loop turns, and a separate reveal puts it on screen. An event
 * filter on the window starts the delayed rebuild after a palette change and hides the panel when
 * it loses the focus. The window may be deleted on close, so it is held by a guarded pointer.
 */
#include "platform/desktop/views/qt_panel_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace tuvo {

QPoint menuBarPanelPosition(QSize panel, QRect area, std::optional<QRect> icon) {
  const int gap = QtPanelHost::kGap;
  const int rightmost = area.left() + area.width() - gap - panel.width();
  if (!icon) return {std::max(area.left(), rightmost), area.top() + gap};
  const int middle = icon->left() + icon->width() / 2;
  // With an icon at 1577, 22 wide, on a 1600 wide area, the centred x of 1408 is pulled back to
  // 1232. The inner max keeps the upper bound from falling under the lower one, which std::clamp
  // requires.
  const int x = std::clamp(middle - panel.width() / 2, area.left() + gap, std::max(area.left() + gap, rightmost));
  const int below = icon->top() + icon->height() + gap / 2;
  const int above = icon->top() - gap / 2 - panel.height();
  const bool lowerHalf = icon->center().y() > area.center().y();
  int y = lowerHalf && above >= area.top() ? above : below;
  const int lowest = area.top() + area.height() - panel.height();
  // The top edge wins when the panel is taller than the area.
  y = std::max(area.top(), std::min(y, lowest));
  return {x, y};
}

QtPanelHost::QtPanelHost(bool isWayland, QObject *parent) : QObject(parent), m_wayland(isWayland) {
  // A theme change animates: the content is built once the colours have settled.
  m_rethemeTimer.setSingleShot(true);
  m_rethemeTimer.setInterval(60);
  connect(&m_rethemeTimer, &QTimer::timeout, this, &QtPanelHost::rebuild);
}

QtPanelHost::~QtPanelHost() { delete m_window.data(); }

std::optional<int> QtPanelHost::show(double height, bool key) {
  if (!isSupported()) return std::nullopt;
  delete m_window.data();
  auto *window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window->setObjectName(QStringLiteral("menu-bar-panel"));
  // Named for the window list and the desktop's tools; its frame shows no title.
  window->setWindowTitle(QStringLiteral("Menu bar panel"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(kWidth, int(height));
  window->installEventFilter(this);
  m_window = window;
  m_key = key;
  m_content(*window);
  window->ensurePolished();
  place();
  // Grows with each show, so turns still queued for an earlier window find another id and stop.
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
  m_revealed.start();
  m_reclaimed = false;
  if (m_key) window->activateWindow();
}

void QtPanelHost::hide() {
  if (QWidget *window = m_window.data()) window->hide();
}

void QtPanelHost::resize(double height) {
  if (QWidget *window = m_window.data()) {
    window->resize(kWidth, int(height));
    // A panel above its icon has to move when its height changes: for an icon top of 977, going
    // from 420 to 600 moves y from 553 to 373.
    place();
  }
}

void QtPanelHost::place() {
  QWidget *window = m_window.data();
  if (!window) return;
  const std::optional<QRect> icon = m_anchor ? m_anchor() : std::nullopt;
  const QScreen *screen = icon ? QGuiApplication::screenAt(icon->center()) : nullptr;
  // An icon that lies on no known screen still steers the position, but within the primary screen.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  window->move(menuBarPanelPosition(window->size(), screen->availableGeometry(), icon));
}

void QtPanelHost::rebuild() {
  QWidget *window = m_window.data();
  if (!window || !window->isVisible() || !m_content) return;
  const bool hadFocus = window->isActiveWindow();
  // Goes before the content is built, since Qt refuses a second layout on a widget that has one.
  delete window->layout();
  for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) delete child;
  m_content(*window);
  // Children added to a window already visible stay hidden until shown.
  for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) child->show();
  if (hadFocus) window->activateWindow();
}

bool QtPanelHost::eventFilter(QObject *watched, QEvent *event) {
  // Leaving the panel dismisses it, as a menu would be.
  QWidget *window = m_window.data();
  if (window && watched == window && window->isVisible() &&
      (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)) {
    // Restarts a running timer, so a burst of palette events ends in one rebuild, 60 ms after the
    // last.
    m_rethemeTimer.start();
  }
  if (window && watched == window && event->type() == QEvent::WindowDeactivate && window->isVisible()) {
    // Some window managers hand the focus straight back to the main window right after the
    // panel took it (openbox does so now and then): the panel takes it back once from it.
    const QWindow *focus = QGuiApplication::focusWindow();
    // Null when the focus went to another application; that dismisses the panel at once.
    const bool toOurs = focus && focus != window->windowHandle();
    if (m_key && toOurs && !m_reclaimed && m_revealed.isValid() && m_revealed.elapsed() < kReclaimMs) {
      m_reclaimed = true;
      QTimer::singleShot(0, window, [window] {
        if (!window->isVisible()) return;
        window->raise();
        window->activateWindow();
      });
      return QObject::eventFilter(watched, event);
    }
    // Hidden before the channel hears of it, so a further deactivation fails the visibility test
    // and is not reported again.
    window->hide();
    if (MenuBarPanelChannel *channel = m_channel.data()) channel->dismissed();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
