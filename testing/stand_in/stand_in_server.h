#pragma once

// The local stand-in for the service host, for tests: HTTP and the sync socket on
// 127.0.0.1 only, on a free port unless one is given. Its state lives in memory and goes
// with the object.
#include "testing/stand_in/service.h"

#include <QObject>
#include <QUrl>

class QTcpServer;
class QWebSocketServer;

namespace tuvo::standin {

class StandInServer : public QObject {
  Q_OBJECT
public:
  explicit StandInServer(QObject *parent = nullptr);
  ~StandInServer() override;

  // Listens on 127.0.0.1; port 0 picks a free one. False when the port is taken.
  bool listen(quint16 port = 0);
  void close();
  [[nodiscard]] quint16 port() const;
  // "http://127.0.0.1:<port>/", the base address the clients resolve their paths against.
  [[nodiscard]] QUrl baseUrl() const;
  [[nodiscard]] Service &service() { return *m_service; }

private:
  void onNewConnection();

  QTcpServer *m_tcp = nullptr;
  QWebSocketServer *m_ws = nullptr;
  Service *m_service = nullptr;
};

}  // namespace tuvo::standin
