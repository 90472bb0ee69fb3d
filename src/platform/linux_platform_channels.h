#pragma once

#include "platform/platform_channels.h"

#include <QDBusConnection>

class QDBusVariant;

namespace tuvo {

// The channels on a Linux desktop: Wayland from the Qt platform plugin, the keyring from
// the session bus (someone owns org.freedesktop.secrets), the region from the locale, the
// contrast preference from the desktop portal. Window glass has no native handler here.
class LinuxPlatformChannels final : public PlatformChannels {
  Q_OBJECT

public:
  explicit LinuxPlatformChannels(QObject *parent = nullptr);
  // On another bus than the session's (a private one in tests).
  LinuxPlatformChannels(const QDBusConnection &bus, QObject *parent);

  [[nodiscard]] QFuture<std::optional<bool>> setGlass(bool enabled, double amount) override;
  [[nodiscard]] QFuture<std::optional<QString>> region() override;
  [[nodiscard]] QFuture<std::optional<bool>> isWayland() override;
  [[nodiscard]] QFuture<std::optional<bool>> hasKeyring() override;
  [[nodiscard]] QFuture<std::optional<bool>> increaseContrast() override;
  // freeBytes: the free space of the volume holding `recordingFolder` (the application-support
  // folder); inCall: false, a Linux desktop has no call state; openSettings: nothing to open.
  [[nodiscard]] QFuture<std::optional<QVariant>> cameraCall(const QString &method) override;
  void setRecordingFolder(const QString &folder) { m_recordingFolder = folder; }

private:
  QDBusConnection m_bus;
  QString m_recordingFolder;

private slots:
  void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

}  // namespace tuvo
