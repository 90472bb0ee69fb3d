/*
 * Asks NetworkManager over the system bus for its active connections and turns their type names
 * into kinds. A change signal from the bus does not carry those types, so it only triggers a fresh
 * read, whose result is then emitted. A direct caller gets read errors as exceptions, while the
 * signal path turns them into an empty list, which `isUnmetered` answers with false.
 */
#include "voice/models/connectivity_monitor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qcoro/qcorodbuspendingreply.h>

#include <stdexcept>

namespace tuvo {

namespace {

const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Takes both the long and the short type names. An unknown type becomes `other`, which never makes
// a connection count as unmetered.
ConnectionKind connectionKindOfNmType(const QString &type) {
  if (type == u"802-11-wireless" || type == u"wifi") return ConnectionKind::wifi;
  if (type == u"802-3-ethernet" || type == u"ethernet") return ConnectionKind::ethernet;
  if (type == u"gsm" || type == u"cdma") return ConnectionKind::mobile;
  if (type == u"vpn" || type == u"wireguard") return ConnectionKind::vpn;
  if (type == u"bluetooth") return ConnectionKind::bluetooth;
  return ConnectionKind::other;
}

// Only builds the message; the caller sends it. The value comes back wrapped in a variant.
QDBusMessage nmGetProperty(const QString &path, const QString &interface, const QString &name) {
  return QDBusMessage::createMethodCall(kNmService, path, kPropertiesInterface, QStringLiteral("Get"))
         << interface << name;
}

}  // namespace

// One Wi-Fi or Ethernet entry is enough: mobile with Wi-Fi gives true, while a VPN alone or an
// empty list gives false.
bool isUnmetered(const QList<ConnectionKind> &active) {
  return active.contains(ConnectionKind::wifi) || active.contains(ConnectionKind::ethernet);
}

NetworkManagerMonitor::NetworkManagerMonitor(QObject *parent) : ConnectivityMonitor(parent) {
  // The slot is matched by its text at run time, so its name and parameter types must stay in step
  // with the declaration.
  QDBusConnection::systemBus().connect(kNmService, kNmPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                                       this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

QCoro::Task<QList<ConnectionKind>> NetworkManagerMonitor::activeConnections() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) throw std::runtime_error("no system bus");
  QDBusPendingReply<QDBusVariant> listReply = bus.asyncCall(
      nmGetProperty(kNmPath, QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("ActiveConnections")));
  co_await listReply;
  if (listReply.isError()) throw std::runtime_error(listReply.error().message().toStdString());
  QList<QDBusObjectPath> paths;
  // The list of object paths arrives still in its bus encoding inside the variant, so it has to be
  // streamed out rather than cast.
  listReply.value().variant().value<QDBusArgument>() >> paths;
  QList<ConnectionKind> kinds;
  for (const QDBusObjectPath &path : paths) {
    QDBusPendingReply<QDBusVariant> typeReply = bus.asyncCall(
        nmGetProperty(path.path(), QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                      QStringLiteral("Type")));
    co_await typeReply;
    if (typeReply.isError()) continue;  // it went away meanwhile
    kinds.append(connectionKindOfNmType(typeReply.value().variant().toString()));
  }
  co_return kinds;
}

void NetworkManagerMonitor::onPropertiesChanged(const QString &, const QVariantMap &changed, const QStringList &) {
  // The signal covers other properties too; only a changed connection list is worth the new
  // queries. The task is not awaited, so `announce` must catch its own errors.
  if (changed.contains(QStringLiteral("ActiveConnections"))) announce();
}

QCoro::Task<void> NetworkManagerMonitor::announce() {
  // The monitor may be destroyed while the replies are awaited; the guarded pointer then reads
  // null and nothing is emitted.
  QPointer<NetworkManagerMonitor> self(this);
  QList<ConnectionKind> kinds;
  try {
    kinds = co_await activeConnections();
  } catch (const std::exception &) {
    kinds.clear();  // counts as metered
  }
  if (self) Q_EMIT self->connectionsChanged(kinds);
}

}  // namespace tuvo
