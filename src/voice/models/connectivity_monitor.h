#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace tuvo {

enum class ConnectionKind { wifi, ethernet, mobile, vpn, bluetooth, other };

// True when the connections include Wi-Fi or Ethernet.
[[nodiscard]] bool isUnmetered(const QList<ConnectionKind> &active);

// The kinds of the active network connections, and their changes.
class ConnectivityMonitor : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  // Throws when the platform cannot tell.
  virtual QCoro::Task<QList<ConnectionKind>> activeConnections() = 0;

Q_SIGNALS:
  void connectionsChanged(const QList<tuvo::ConnectionKind> &active);
};

// NetworkManager on the system bus: the types of its active connections.
class NetworkManagerMonitor final : public ConnectivityMonitor {
  Q_OBJECT

public:
  explicit NetworkManagerMonitor(QObject *parent = nullptr);
  QCoro::Task<QList<ConnectionKind>> activeConnections() override;

private Q_SLOTS:
  void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
  QCoro::Task<void> announce();
};

}  // namespace tuvo
