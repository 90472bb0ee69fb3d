/*
 * Answers questions about the Linux desktop from Qt, the file system and the session bus. Calls
 * that need no bus return a future that is already finished. hasKeyring and increaseContrast go
 * through askBus, which sends one message and turns the reply into a value with the caller's
 * converter. Changes of the contrast setting take the other direction: the constructor subscribes
 * to the portal's signal, and onPortalSettingChanged filters it into contrastChanged. An empty
 * optional means that no usable answer came, while a ChannelError means that the call itself
 * failed.
 */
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

// The error sits in a future that is already finished, so it is thrown when the caller reads the
// result, or passed to an onFailed handler, and never out of the call itself.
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
  // One layer goes per pass: a 1 wrapped twice takes two passes, and a plain 1 takes none. The
  // exact type check ends the loop as soon as the value is no longer a QDBusVariant.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

// An answer the bus still owes when its call is dropped (the channels go first) ends as a
// failure, never as a cancellation: a cancelled future has no result for a later onFailed
// handler to pass on, and reading it crashes.
template <typename T>
class OwedAnswer {
public:
  OwedAnswer() { m_promise.start(); }
  ~OwedAnswer() {
    // Reached unsettled when the slot holding the last reference is destroyed with its connection
    // before the reply came.
    if (!m_settled) fail(QStringLiteral("the channels closed before the bus answered"));
  }
  OwedAnswer(const OwedAnswer &) = delete;
  OwedAnswer &operator=(const OwedAnswer &) = delete;

  [[nodiscard]] QFuture<T> future() const { return m_promise.future(); }
  void answer(T value) {
    m_promise.addResult(std::move(value));
    settle();
  }
  void fail(const QString &message) {
    m_promise.setException(std::make_exception_ptr(ChannelError(ChannelFailure::platformError, message)));
    settle();
  }

private:
  // The flag keeps the destructor from failing a promise that already has its value or error.
  void settle() {
    m_settled = true;
    m_promise.finish();
  }

  QPromise<T> m_promise;
  bool m_settled = false;
};

// Sends `message` on `bus` and answers with `convert(reply)`; bus errors become platform errors.
template <typename T, typename Convert>
QFuture<T> askBus(const QDBusConnection &bus, const QDBusMessage &message, QObject *context, Convert convert) {
  // An OwedAnswer cannot be copied, so the slot below shares it. The slot's copy of the pointer
  // keeps the promise open after this function returns.
  auto owed = std::make_shared<OwedAnswer<T>>();
  if (!bus.isConnected()) {
    owed->fail(QStringLiteral("no session bus"));
    return owed->future();
  }
  // The call gives up after 5000 ms, and a timeout arrives as an error message like any other bus
  // error. The watcher is a child of `context`, so destroying the context also ends the wait. The
  // finished signal needs a running event loop, so blocking this thread on the future would hold
  // up its own answer.
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [owed, convert](QDBusPendingCallWatcher *w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
      owed->fail(reply.errorMessage());
    } else {
      owed->answer(convert(reply));
    }
  });
  return owed->future();
}

}  // namespace

LinuxPlatformChannels::LinuxPlatformChannels(QObject *parent)
    : LinuxPlatformChannels(QDBusConnection::sessionBus(), parent) {}

LinuxPlatformChannels::LinuxPlatformChannels(const QDBusConnection &bus, QObject *parent)
    : PlatformChannels(parent), m_bus(bus) {
  if (m_bus.isConnected()) {
    // QtDBus finds the slot by its signature text, so this string must change together with
    // onPortalSettingChanged; the compiler does not check it. The subscription covers every
    // setting the portal reports, which is why the slot filters by group and key.
    m_bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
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
      // Cuts one folder name per round: "/data/rec/new" becomes "/data/rec", then "/data", whose
      // only slash is at 0, so the root is asked next. A path without a slash gives -1 and ends at
      // the root too.
      if (slash <= 0) {
        storage.setPath(QStringLiteral("/"));
        break;
      }
      at.truncate(slash);
      storage.setPath(at);
    }
    // A volume that cannot be read gives no answer rather than an error, so callers must not take
    // the empty value for zero free bytes.
    if (!storage.isValid() || !storage.isReady()) return QtFuture::makeReadyFuture(std::optional<QVariant>());
    // bytesAvailable counts what the current user may write, which can be less than all the free
    // space of the volume.
    return QtFuture::makeReadyFuture(std::optional<QVariant>(QVariant(qint64(storage.bytesAvailable()))));
  }
  if (method == QLatin1String("inCall")) return QtFuture::makeReadyFuture(std::optional<QVariant>(QVariant(false)));
  if (method == QLatin1String("openSettings")) return QtFuture::makeReadyFuture(std::optional<QVariant>());
  return failed<std::optional<QVariant>>(ChannelFailure::missingHandler, QStringLiteral("no camera method ") + method);
}

QFuture<std::optional<QString>> LinuxPlatformChannels::region() {
  const QLocale locale = QLocale::system();
  // A locale that names no territory gives no region, instead of a guessed one.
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
  // The question goes to the bus daemon itself, so asking does not start a keyring service. One
  // that is installed but has not been started yet counts as absent.
  const QDBusMessage message =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
      << QStringLiteral("org.freedesktop.secrets");
  return askBus<std::optional<bool>>(m_bus, message, this, [](const QDBusMessage &reply) {
    if (reply.arguments().isEmpty()) return std::optional<bool>();
    return std::optional<bool>(reply.arguments().constFirst().toBool());
  });
}

QFuture<std::optional<bool>> LinuxPlatformChannels::increaseContrast() {
  const QDBusMessage message =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"))
      << kAppearance << kContrast;
  return askBus<std::optional<bool>>(m_bus, message, this, [](const QDBusMessage &reply) {
    if (reply.arguments().isEmpty()) return std::optional<bool>();
    const QVariant value = unwrap(reply.arguments().constFirst());
    bool ok = false;
    const uint contrast = value.toUInt(&ok);
    // Only 1 means increased contrast: 0 and 2 both give false, and a value that is not a number
    // gives no answer.
    return ok ? std::optional<bool>(contrast == 1) : std::optional<bool>();
  });
}

void LinuxPlatformChannels::onPortalSettingChanged(const QString &group, const QString &key,
                                                   const QDBusVariant &value) {
  if (group != kAppearance || key != kContrast) return;
  bool ok = false;
  const uint contrast = unwrap(value.variant()).toUInt(&ok);
  // A value that does not convert to a number is dropped without a signal, so listeners keep the
  // last state they were told.
  if (ok) emit contrastChanged(contrast == 1);
}

}  // namespace tuvo
