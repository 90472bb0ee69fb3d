#include "platform/desktop/views/qt_tray_host.h"

#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tuvo {

namespace {

// Used when the icon file is not where it should be: a plain mark, never an empty slot.
QIcon drawnTrayIcon() {
  QPixmap pixmap(36, 36);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x2b, 0x2b, 0x2b));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(2, 2, 32, 32), 8, 8);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(22);
  painter.setFont(font);
  painter.drawText(QRectF(2, 2, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
  return QIcon(pixmap);
}

// The menu's click may be what leads here (Quit): deleting the menu or the icon while the
// click is delivered corrupts the heap, so both go once the event loop is back.
template <typename T>
void dropLater(std::unique_ptr<T> object) {
  if (object) object.release()->deleteLater();
}

}  // namespace

QtTrayHost::QtTrayHost(QObject *parent) : QObject(parent) {}

QtTrayHost::~QtTrayHost() = default;

bool QtTrayHost::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QSystemTrayIcon &QtTrayHost::icon() {
  if (!m_icon) {
    m_icon = std::make_unique<QSystemTrayIcon>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (!m_onEvent) return;
      // The context menu opens by itself on a right press; a left press opens the window.
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        m_onEvent({TrayEvent::Kind::leftPress, 0});
      }
    });
  }
  return *m_icon;
}

void QtTrayHost::listen(std::function<void(const TrayEvent &)> onEvent) { m_onEvent = std::move(onEvent); }

void QtTrayHost::stopListening() { m_onEvent = {}; }

void QtTrayHost::setIcon(int, const QString &iconPath) {
  QIcon image = QFile::exists(iconPath) ? QIcon(iconPath) : QIcon();
  if (image.isNull()) image = drawnTrayIcon();
  icon().setIcon(image);
  icon().show();
}

void QtTrayHost::setTooltip(const QString &tooltip) { icon().setToolTip(tooltip); }

void QtTrayHost::setMenu(const QList<TrayMenuItem> &items) {
  auto menu = std::make_unique<QMenu>();
  for (const TrayMenuItem &item : items) {
    if (item.type == u"separator") {
      menu->addSeparator();
      continue;
    }
    QAction *action = menu->addAction(item.label);
    action->setObjectName(QStringLiteral("tray-") + item.key);
    action->setEnabled(!item.disabled);
    const int id = item.id;
    connect(action, &QAction::triggered, this, [this, id] {
      if (m_onEvent) m_onEvent({TrayEvent::Kind::menuClick, id});
    });
  }
  icon().setContextMenu(menu.get());
  dropLater(std::move(m_menu));
  m_menu = std::move(menu);
}

void QtTrayHost::popUpMenu() {
  if (m_menu) m_menu->popup(QCursor::pos());
}

std::optional<QRect> QtTrayHost::iconGeometry() {
  // An embedded icon is a window of ours; a StatusNotifier item's place is the desktop's.
  if (!m_icon || !m_icon->isVisible()) return std::nullopt;
  const QRect place = m_icon->geometry();
  if (!place.isValid() || place.isEmpty()) return std::nullopt;
  return place;
}

void QtTrayHost::destroyIcon() {
  if (m_icon) m_icon->hide();
  dropLater(std::move(m_icon));
  dropLater(std::move(m_menu));
}

}  // namespace tuvo
