#pragma once

// A loopback TCP relay in front of a service: a device's network that a test can cut and
// restore. While cut, open connections are dropped and new ones are closed at once, so the
// device sees what a lost network gives it, over HTTP and the socket alike.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tuvo::standin {

class SwitchableLink : public QObject {
public:
  explicit SwitchableLink(quint16 targetPort, QObject *parent = nullptr) : QObject(parent), m_target(targetPort) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
  }
  bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
  [[nodiscard]] QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
  [[nodiscard]] bool online() const { return m_online; }
  // Bytes the device sent through the link since it was made.
  [[nodiscard]] qint64 bytesSent() const { return m_sent; }
  void setOnline(bool online) {
    m_online = online;
    if (online) return;
    for (const Pair &pair : std::as_const(m_pairs)) {
      if (pair.inner) pair.inner->abort();
      if (pair.outer) pair.outer->abort();
    }
    m_pairs.clear();
  }

private:
  struct Pair {
    QPointer<QTcpSocket> inner;  // from the device
    QPointer<QTcpSocket> outer;  // to the service
  };

  void accept() {
    while (QTcpSocket *inner = m_server.nextPendingConnection()) {
      if (!m_online) {
        inner->abort();
        inner->deleteLater();
        continue;
      }
      auto *outer = new QTcpSocket(this);
      inner->setParent(this);
      m_pairs.append(Pair{inner, outer});
      connect(inner, &QTcpSocket::readyRead, outer, [this, inner, outer] {
        const QByteArray bytes = inner->readAll();
        m_sent += bytes.size();
        outer->write(bytes);
      });
      connect(outer, &QTcpSocket::readyRead, inner, [inner, outer] { inner->write(outer->readAll()); });
      // What one side sent before it closed still reaches the other.
      connect(inner, &QTcpSocket::disconnected, outer, [outer] { outer->disconnectFromHost(); });
      connect(outer, &QTcpSocket::disconnected, inner, [inner] { inner->disconnectFromHost(); });
      connect(outer, &QTcpSocket::connected, inner, [this, inner, outer] {
        const QByteArray early = inner->readAll();
        m_sent += early.size();
        outer->write(early);
      });
      connect(inner, &QTcpSocket::disconnected, inner, &QObject::deleteLater);
      connect(outer, &QTcpSocket::disconnected, outer, &QObject::deleteLater);
      outer->connectToHost(QHostAddress::LocalHost, m_target);
    }
  }

  QTcpServer m_server;
  quint16 m_target;
  bool m_online = true;
  qint64 m_sent = 0;
  QList<Pair> m_pairs;
};

}  // namespace tuvo::standin
