#pragma once

#include "platform/desktop/tray_icon.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace tuvo {

// The tray over Qt's tray icon: a StatusNotifierItem where the desktop registers one,
// else the older embedding protocol.
class QtTrayHost final : public QObject, public TrayHost {
  Q_OBJECT

public:
  explicit QtTrayHost(QObject *parent = nullptr);
  ~QtTrayHost() override;

  [[nodiscard]] bool isAvailable() override;
  void listen(std::function<void(const TrayEvent &)> onEvent) override;
  void stopListening() override;
  void setIcon(int id, const QString &iconPath) override;
  void setTooltip(const QString &tooltip) override;
  void setMenu(const QList<TrayMenuItem> &items) override;
  void popUpMenu() override;
  void destroyIcon() override;
  [[nodiscard]] std::optional<QRect> iconGeometry() override;

private:
  QSystemTrayIcon &icon();

  std::unique_ptr<QSystemTrayIcon> m_icon;
  std::unique_ptr<QMenu> m_menu;
  std::function<void(const TrayEvent &)> m_onEvent;
};

}  // namespace tuvo
