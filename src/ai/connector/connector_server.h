#pragma once

// The loopback JSON-RPC 2.0 server outside assistants reach the notes through: one message a
// POST at "/mcp" on 127.0.0.1, a bearer token per client, every request checked in a fixed
// order before a tool runs. UI thread only.
#include "ai/connector/connector_tool_port.h"
#include "core/net/http_request_parser.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tuvo {

class Clock;
class ConnectorConnection;
class Scheduler;

inline constexpr QStringView kConnectorInstructions =
    u"Tuvo Notes is the person’s notes app. list_notes and read_note find what they wrote; list_tasks reads their "
    u"checklists; list_folders reads their folders. Hidden notes are never available. The write tools appear only "
    u"while the person allows changes. Folders are theirs alone and never enter a shared space, and nothing of a note "
    u"can be deleted.";

struct ConnectorServerOptions {
  ConnectorToolPort *tools = nullptr;
  std::function<std::optional<QString>(const QString &token)> clientForToken;
  std::function<bool()> writesAllowed;
  std::function<void(const QString &client, const std::optional<QString> &text, bool refused,
                     std::shared_ptr<ToolUndo> undo)>
      recordUse;
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null; its clock times the windows
  // The bind; tests make ports taken. Null: QTcpServer::listen on 127.0.0.1.
  std::function<bool(QTcpServer &server, quint16 port)> listen;
};

class ConnectorServer final : public QObject {
  Q_OBJECT

public:
  static constexpr qint64 kMaxBody = 1'048'576;
  static constexpr int kMaxInFlight = 16;
  static constexpr int kMaxConnections = 64;
  // One program (the peer: its address and its user) holds at most this many connections,
  // and one client's token at most this many requests in flight.
  static constexpr int kMaxConnectionsPerPeer = 16;
  static constexpr int kMaxInFlightPerClient = 8;
  static constexpr int kGeneralLimit = 120;
  static constexpr int kWriteLimit = 30;
  // A new connection sends its whole head within kHeadWait, a kept one within kIdle of the
  // last answer; a body, however it trickles in, ends within kBodyWait of its head.
  static constexpr std::chrono::seconds kHeadWait{3};
  static constexpr std::chrono::seconds kIdle{5};
  static constexpr std::chrono::seconds kBodyWait{10};
  static constexpr QStringView kVersion = u"1.0.0";

  explicit ConnectorServer(ConnectorServerOptions options, QObject *parent = nullptr);
  ~ConnectorServer() override;

  // Stops first; false when the port cannot be bound.
  bool listen(quint16 port);
  void stop();
  [[nodiscard]] std::optional<quint16> port() const { return m_port; }
  [[nodiscard]] int inFlight() const { return m_inFlight; }
  [[nodiscard]] int openConnections() const { return int(m_open.size()); }

private:
  friend class ConnectorConnection;
  struct Answer {
    int status = 200;
    std::optional<json::Object> body;
    QList<std::pair<QByteArray, QByteArray>> headers;
  };
  // Steps that need only the head; none when the request may go on to its body.
  [[nodiscard]] std::optional<Answer> checkHead(const HttpHead &head, QTcpSocket &socket, QString *client) const;
  [[nodiscard]] Answer handleBody(const QString &client, const QByteArray &body);
  [[nodiscard]] Answer dispatch(const QString &client, const json::Object &message);
  bool allow(QHash<QString, QList<qint64>> &windows, const QString &client, int limit);
  void onNewConnection();
  // The connection a newcomer from `peer` takes the place of when the caps are reached: the
  // oldest that waits for a request, of that peer when it is at its own cap, else of the peer
  // holding the most. Null when every candidate is busy with a request.
  [[nodiscard]] ConnectorConnection *connectionToDrop(const QString &peer) const;
  void forget(ConnectorConnection *connection);

  ConnectorServerOptions m_o;
  Scheduler &m_scheduler;
  std::unique_ptr<QTcpServer> m_server;
  std::optional<quint16> m_port;
  int m_inFlight = 0;
  QHash<QString, int> m_clientInFlight;
  QList<ConnectorConnection *> m_open;  // in the order they came
  QHash<QString, QList<qint64>> m_generalWindows;
  QHash<QString, QList<qint64>> m_writeWindows;
};

[[nodiscard]] json::Object rpcResult(const json::Value &id, json::Value result);
[[nodiscard]] json::Object rpcError(const json::Value &id, int code, const QString &message);

}  // namespace tuvo
