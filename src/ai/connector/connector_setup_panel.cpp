/*
 * Connects an outside app by turning a fresh token and the server's address into a link to open or
 * a text to paste. connectClient does the work, one run at a time under m_busy, and stores its
 * result in the members at the end. Copying again, the masked text and each row's action are then
 * answered from those members.
 */
#include "ai/connector/connector_setup_panel.h"

#include "ai/connector/connector_installer.h"

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace tuvo {

// The settings are held by reference and must outlive the panel.
ConnectorSetupPanel::ConnectorSetupPanel(ConnectorSettings &settings, ConnectorSetupEnvironment environment,
                                         QObject *parent)
    : QObject(parent), m_settings(settings), m_env(std::move(environment)) {}

ConnectorSetupPanel::~ConnectorSetupPanel() { *m_alive = false; }

// Without a listening server there is no address to put in the snippet.
bool ConnectorSetupPanel::canConnect() const { return !m_busy && m_settings.server().port().has_value(); }

ConnectorSetupPanel::RowAction ConnectorSetupPanel::rowAction(McpClientKind kind) const {
  // Checked first, because the kind just connected also has a token. If it was connected through a
  // link there is no snippet, and its row offers connect, not revoke.
  if (m_kind == kind && m_snippet) return RowAction::copyAgain;
  if (m_kind != kind && m_settings.clients().count(kind)) return RowAction::revoke;
  return RowAction::connect;
}

std::optional<QString> ConnectorSetupPanel::shownSnippet() const {
  if (!m_snippet) return std::nullopt;
  // Masked for display only; copyAgain hands out the full text.
  return m_token ? maskedSnippet(*m_snippet, *m_token) : *m_snippet;
}

QCoro::Task<void> ConnectorSetupPanel::connectClient(McpClientKind kind) {
  if (m_busy) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  m_busy = true;
  emit changed();
  // Clears busy on every way out, also when a step throws.
  struct Done {
    ConnectorSetupPanel *panel;
    std::shared_ptr<bool> alive;
    ~Done() {
      if (!*alive) return;
      panel->m_busy = false;
      emit panel->changed();
    }
  } done{this, alive};

  const QString token = co_await m_settings.makeConnectorToken(kind);
  if (!*alive) co_return;
  // Asked after the wait, since the server may have stopped in the meantime.
  const std::optional<QString> url = m_settings.endpointUrl();
  if (!url) co_return;
  const ConnectorInstaller installer{*url, token};
  std::optional<QString> snippet;
  QString message;
  const QString label = mcpClientLabel(kind);
  switch (kind) {
    case McpClientKind::claudeCode:
      snippet = installer.claudeCodeCommand();
      message = u"Copied. Paste it in Terminal, then ask Claude about your notes"_s;
      break;
    case McpClientKind::codex:
      snippet = installer.codexSnippet();
      message = u"Copied. Add it to Codex’s config file, then start Codex"_s;
      break;
    case McpClientKind::cursor:
    case McpClientKind::vsCode: {
      const QString link = kind == McpClientKind::cursor ? installer.cursorLink() : installer.vsCodeLink();
      // An opened link leaves the snippet empty, so nothing is copied. A missing opener counts as
      // one that failed and leads to the JSON.
      if (m_env.tryOpenExternal && m_env.tryOpenExternal(link)) {
        message = u"Opened "_s + label + u". Confirm there to finish"_s;
      } else {
        snippet = installer.jsonSnippet();
        message = label + u" didn’t open, so its JSON is copied instead"_s;
      }
      break;
    }
    case McpClientKind::claudeDesktop:
    case McpClientKind::other:
      snippet = installer.jsonSnippet();
      message = u"Copied. Add it where that app connects to other apps"_s;
      break;
  }
  if (snippet && m_env.copy) {
    QFuture<void> copying = m_env.copy(*snippet);
    co_await copying;
    if (!*alive) co_return;
  }
  // Set only once copying has finished and with no wait in between. Done then clears busy and
  // emits changed, so listeners see the whole result together.
  m_kind = kind;
  m_snippet = snippet;
  m_token = token;
  m_message = message;
}

QFuture<void> ConnectorSetupPanel::copyAgain() {
  if (!m_snippet || !m_env.copy) return QtFuture::makeReadyFuture();
  return m_env.copy(*m_snippet);
}

void ConnectorSetupPanel::revoke(McpClientKind kind) {
  (void)m_settings.forgetClient(kind);
  // A QCoro task runs at once up to its first wait, so the client is already erased here while the
  // keyring write may still be going on.
  emit changed();
}

}  // namespace tuvo
