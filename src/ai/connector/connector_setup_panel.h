#pragma once

// The live state behind the settings section for AI apps: connecting a client with a fresh
// token handed over as copied text or an opened install link, copying it again, revoking.
// Nothing of it is saved: the token lives here and on the clipboard only.
#include "ai/connector/connector_settings.h"

#include <QFuture>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

struct ConnectorSetupEnvironment {
  // Puts plain text on the clipboard.
  std::function<QFuture<void>(const QString &text)> copy;
  // Opens a link in the application that handles it; false when nothing did.
  std::function<bool(const QString &link)> tryOpenExternal;
};

class ConnectorSetupPanel final : public QObject {
  Q_OBJECT

public:
  enum class RowAction { connect, copyAgain, revoke };

  ConnectorSetupPanel(ConnectorSettings &settings, ConnectorSetupEnvironment environment, QObject *parent = nullptr);
  ~ConnectorSetupPanel() override;

  QCoro::Task<void> connectClient(McpClientKind kind);
  QFuture<void> copyAgain();
  void revoke(McpClientKind kind);
  // What a kind's row offers now.
  [[nodiscard]] RowAction rowAction(McpClientKind kind) const;
  [[nodiscard]] bool canConnect() const;

  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] std::optional<McpClientKind> kind() const { return m_kind; }
  [[nodiscard]] const std::optional<QString> &snippet() const { return m_snippet; }
  [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
  // The snippet as its box shows it, the token masked.
  [[nodiscard]] std::optional<QString> shownSnippet() const;

signals:
  void changed();

private:
  ConnectorSettings &m_settings;
  ConnectorSetupEnvironment m_env;
  bool m_busy = false;
  std::optional<McpClientKind> m_kind;
  std::optional<QString> m_snippet;
  std::optional<QString> m_token;
  std::optional<QString> m_message;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
