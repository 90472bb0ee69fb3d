#include "platform/linux_platform_channels.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLocale>
#include <QPromise>
#include <QStandardPaths>
#include <QStorageInfo>

#include <memory>

namespace tuvo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kContrast = QStringLiteral("contrast");

template <typename T>
QFuture<T> failed(ChannelFailure kind, const QString &message) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(ChannelError(kind, message)));
  promise.finish();
  return promise.future();
}

// The portal wraps the value once more in older versions; unwrap until it is plain.
QVariant unwrap(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

// Sends `message` and answers with `convert(reply)`; bus errors become platform errors.
template <typename T, typename Convert>
QFuture<T> askBus(const QDBusMessage &message, QObject *context, Convert convert) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    promise->setException(
        std::make_exception_ptr(ChannelError(ChannelFailure::platformError, QStringLiteral("no session bus"))));
    promise->finish();
    return promise->future();
  }
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [promise, convert](QDBusPendingCallWatcher *w) {
                     w->deleteLater();
                     const QDBusMessage reply = w->reply();
                     if (reply.type() == QDBusMessage::ErrorMessage) {
                       promise->setException(
                           std::make_exception_ptr(ChannelError(ChannelFailure::platformError, reply.errorMessage())));
                     } else {
                       promise->addResult(convert(reply));
                     }
                     promise->finish();
                   });
  return promise->future();
}

}  // namespace

LinuxPlatformChannels::LinuxPlatformChannels(QObject *parent) : PlatformChannels(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
  }
}

QFuture<std::optional<bool>> LinuxPlatformChannels::setGlass(bool, double) {
  return failed<std::optional<bool>>(ChannelFailure::missingHandler,
                                     QStringLiteral("no window material handler on this platform"));
}

QFuture<std::optional<QVariant>> LinuxPlatformChannels::cameraCall(const QString &method) {
  if (method == QLatin1String("freeBytes")) {
    const QString folder = m_recordingFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : m_recordingFolder;
    QStorageInfo storage(folder);
    // The folder may not exist yet: its volume is the nearest existing parent's.
    QString at = folder;
    for (int up = 0; up < 64 && !storage.isValid(); ++up) {
      const qsizetype slash = at.lastIndexOf(u'/');
      if (slash <= 0) {
        storage.setPath(QStringLiteral("/"));
        break;
      }
      at.truncate(slash);
      storage.setPath(at);
    }
    if (!storage.isValid() || !storage.isReady()) return QtFuture::makeReadyFuture(std::optional<QVariant>());
    return QtFuture::makeReadyFuture(std::optional<QVariant>(QVariant(qint64(storage.bytesAvailable()))));
  }
  if (method == QLatin1String("inCall")) return QtFuture::makeReadyFuture(std::optional<QVariant>(QVariant(false)));
  if (method == QLatin1String("openSettings")) return QtFuture::makeReadyFuture(std::optional<QVariant>());
  return failed<std::optional<QVariant>>(ChannelFailure::missingHandler, QStringLiteral("no camera method ") + method);
}

QFuture<std::optional<QString>> LinuxPlatformChannels::region() {
  const QLocale locale = QLocale::system();
  if (locale.territory() == QLocale::AnyTerritory) return QtFuture::makeReadyFuture(std::optional<QString>());
  const QString code = QLocale::territoryToCode(locale.territory());
  return QtFuture::makeReadyFuture(code.isEmpty() ? std::optional<QString>() : std::optional<QString>(code));
}

QFuture<std::optional<bool>> LinuxPlatformChannels::isWayland() {
  // Under XWayland the X11 plugin runs, but positions and grabs still follow Wayland's rules.
  const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland") ||
                       qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
  return QtFuture::makeReadyFuture(std::optional<bool>(wayland));
}

QFuture<std::optional<bool>> LinuxPlatformChannels::hasKeyring() {
  const QDBusMessage message =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
      << QStringLiteral("org.freedesktop.secrets");
  return askBus<std::optional<bool>>(message, this, [](const QDBusMessage &reply) {
    if (reply.arguments().isEmpty()) return std::optional<bool>();
    return std::optional<bool>(reply.arguments().constFirst().toBool());
  });
}

QFuture<std::optional<bool>> LinuxPlatformChannels::increaseContrast() {
  const QDBusMessage message =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"))
      << kAppearance << kContrast;
  return askBus<std::optional<bool>>(message, this, [](const QDBusMessage &reply) {
    if (reply.arguments().isEmpty()) return std::optional<bool>();
    const QVariant value = unwrap(reply.arguments().constFirst());
    bool ok = false;
    const uint contrast = value.toUInt(&ok);
    return ok ? std::optional<bool>(contrast == 1) : std::optional<bool>();
  });
}

void LinuxPlatformChannels::onPortalSettingChanged(const QString &group, const QString &key,
                                                   const QDBusVariant &value) {
  if (group != kAppearance || key != kContrast) return;
  bool ok = false;
  const uint contrast = unwrap(value.variant()).toUInt(&ok);
  if (ok) emit contrastChanged(contrast == 1);
}

}  // namespace tuvo
