#pragma once

// The owner of the assistant connector: on or off, whether assistants may change notes, the
// port, the tokens handed to outside assistants (only their hashes are kept, in the keyring),
// the log of what they did, and the server. Observable; UI thread only.
#include "ai/connector/connector_server.h"
#include "ai/connector/connector_tool_port.h"
#include "core/observable.h"
#include "core/time/instant.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;

namespace tuvo {

class JsonFileStore;
class Scheduler;
class SecureStore;

enum class McpClientKind { claudeCode, cursor, claudeDesktop, codex, vsCode, other };
[[nodiscard]] QString mcpClientKindName(McpClientKind kind);
[[nodiscard]] std::optional<McpClientKind> mcpClientKindNamed(QStringView name);
[[nodiscard]] QString mcpClientLabel(McpClientKind kind);

struct ConnectorClient {
  Instant created;
  std::optional<Instant> lastUsed;
  QString hash;  // SHA-256 of the token, lower-case hex; the token itself is never kept
};

struct ConnectorActivity {
  Instant at;
  McpClientKind client = McpClientKind::other;
  bool refused = false;
  QString text;
  quint64 serial = 0;  // tells two equal lines apart for their undo
};

// Lower-case hex SHA-256 of the token's UTF-8 bytes.
[[nodiscard]] QString hashConnectorToken(const QString &token);

struct ConnectorSettingsOptions {
  JsonFileStore *file = nullptr;
  SecureStore *secrets = nullptr;
  ConnectorToolPort *tools = nullptr;
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
  // A uniform number below the bound; the system's secure source when null.
  std::function<quint32(quint32 bound)> random;
  // The bind of the server, for tests that make ports taken.
  std::function<bool(QTcpServer &server, quint16 port)> listen;
};

class ConnectorSettings final : public Observable {
  Q_OBJECT

public:
  static constexpr QStringView kSettingsKey = u"mcp.v1";
  static constexpr QStringView kActivityKey = u"mcp.activity.v1";
  static constexpr QStringView kClientsEntry = u"mcp.clients.v1";
  static constexpr int kActivityKept = 50;
  static constexpr int kRandomPorts = 12;

  explicit ConnectorSettings(ConnectorSettingsOptions options, QObject *parent = nullptr);
  ~ConnectorSettings() override;

  QCoro::Task<void> load();
  QCoro::Task<void> startServer();
  QCoro::Task<void> setEnabled(bool on);
  void setWrites(bool on);
  void clearActivity();
  void undoActivity(const ConnectorActivity &entry);
  [[nodiscard]] bool canUndo(const ConnectorActivity &entry) const;
  // The token, handed only to the caller; an earlier token of the kind stops working.
  QCoro::Task<QString> makeConnectorToken(McpClientKind kind);
  QCoro::Task<void> forgetClient(McpClientKind kind);
  void recordUse(const QString &client, const std::optional<QString> &text, bool refused,
                 std::shared_ptr<ToolUndo> undo);
  [[nodiscard]] std::optional<QString> clientForToken(const QString &token) const;
  [[nodiscard]] std::optional<QString> endpointUrl() const;
  [[nodiscard]] std::optional<QString> hostAndPort() const;
  void dispose();

  [[nodiscard]] bool enabled() const { return m_enabled; }
  [[nodiscard]] bool writes() const { return m_writes; }
  [[nodiscard]] std::optional<quint16> savedPort() const { return m_port; }
  [[nodiscard]] bool portMoved() const { return m_portMoved; }
  [[nodiscard]] const std::optional<QString> &startError() const { return m_startError; }
  [[nodiscard]] const std::map<McpClientKind, ConnectorClient> &clients() const { return m_clients; }
  [[nodiscard]] const QList<ConnectorActivity> &activity() const { return m_activity; }
  [[nodiscard]] ConnectorServer &server() { return *m_server; }

private:
  void save(bool debounced = false);
  QCoro::Task<void> saveClients();
  void saveActivity(bool now);
  [[nodiscard]] quint32 draw(quint32 bound) const;

  ConnectorSettingsOptions m_o;
  std::unique_ptr<ConnectorServer> m_server;
  bool m_enabled = false;
  bool m_writes = false;
  std::optional<quint16> m_port;
  bool m_portMoved = false;
  std::optional<QString> m_startError;
  std::map<McpClientKind, ConnectorClient> m_clients;
  QList<ConnectorActivity> m_activity;
  QHash<quint64, std::shared_ptr<ToolUndo>> m_undo;
  quint64 m_serial = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
