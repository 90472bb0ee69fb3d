/*
 * Accepts TCP connections on the loopback address and feeds their HTTP requests to one Service. An
 * HttpConnection is put around each accepted socket; a socket that is to be upgraded goes on to
 * m_ws, which does the WebSocket handshake and whose finished sockets the Service adopts. m_ws
 * never listens itself, so both kinds of traffic share one port.
 */
#include "testing/stand_in/stand_in_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace tuvo::standin {

StandInServer::StandInServer(QObject *parent)
    : QObject(parent),
      m_tcp(new QTcpServer(this)),
      m_ws(new QWebSocketServer(u"tuvo-stand-in"_qs, QWebSocketServer::NonSecureMode, this)),
      m_service(new Service(this)) {
  connect(m_tcp, &QTcpServer::newConnection, this, &StandInServer::onNewConnection);
  connect(m_ws, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket *ws = m_ws->nextPendingConnection()) m_service->adoptSocket(ws);
  });
}

StandInServer::~StandInServer() {
  // Must run while m_service still exists, since the connections' callbacks call into it.
  close();
}

bool StandInServer::listen(quint16 port) {
  // Never on another interface: the stand-in trusts whatever a test tells it.
  if (!m_tcp->listen(QHostAddress::LocalHost, port)) return false;
  // With port 0 the real port is known only once listening has begun.
  m_service->setBaseUrl(baseUrl());
  return true;
}

void StandInServer::close() {
  m_tcp->close();
  m_service->dropSockets();
  // Deleting a connection closes its socket at once; nothing is left to time out.
  qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

quint16 StandInServer::port() const {
  return m_tcp->serverPort();
}

QUrl StandInServer::baseUrl() const {
  return QUrl(u"http://127.0.0.1:%1/"_qs.arg(port()));
}

void StandInServer::onNewConnection() {
  while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
    new HttpConnection(
        socket, HttpConnection::Limits{}, [this](const HttpRequest &r) { return m_service->bodyLimit(r); },
        [this](const HttpRequest &r) { return m_service->handle(r); },
        [this, socket](const HttpRequest &r, HttpResponse *refusal) {
          return m_service->checkUpgrade(r, socket->peerPort(), refusal);
        },
        [this](QTcpSocket *s) {
          s->setParent(this);
          m_ws->handleConnection(s);
          // The client has sent its handshake and now waits, so no new data would raise this
          // signal; m_ws reads the handshake when it fires.
          Q_EMIT s->readyRead();
        },
        this);
  }
}

}  // namespace tuvo::standin
