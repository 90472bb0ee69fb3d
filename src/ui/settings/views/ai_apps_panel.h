#pragma once

// The "AI apps" panel that closes the Voice & AI section: the connector's two switches, a row
// per app to connect with its token handed over as copied text or an opened link, and what the
// connected apps did lately, with their undo.
#include "core/time/clock.h"
#include "ui/settings/settings_search.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace tuvo {

class ConnectorSettings;
class ConnectorSetupPanel;

// What the panel keeps while its page is open: the last connection's snippet and token. The
// page rebuilds its rows at will; every view drawn from here shows the same state.
class AiAppsPanel final : public QObject {
  Q_OBJECT

public:
  // `connector` null: the application made none, and the panel only says where assistants
  // connect. `openUrl` opens install links in the app that handles them; none: openAppLink.
  AiAppsPanel(ConnectorSettings *connector, std::function<bool(const QUrl &)> openUrl, QObject *parent = nullptr,
              const Clock &clock = SystemClock::instance());
  ~AiAppsPanel() override;

  // A new view of the panel; it redraws itself whenever the connector or the setup changes.
  [[nodiscard]] QWidget *view(QWidget *parent);
  [[nodiscard]] QList<SettingsSearchEntry> searchEntries() const;
  [[nodiscard]] ConnectorSetupPanel *setup() const { return m_setup.get(); }

private:
  friend class AiAppsPanelView;
  QPointer<ConnectorSettings> m_connector;
  std::unique_ptr<ConnectorSetupPanel> m_setup;
  const Clock &m_clock;
};

// The Voice & AI section's content: its groups (none without voice settings), 22 px after
// them, and the panel.
[[nodiscard]] QWidget *voiceSectionWithAiApps(QWidget *groups, AiAppsPanel &panel, QWidget *parent);

}  // namespace tuvo
