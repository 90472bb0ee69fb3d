#pragma once

// The words of the "AI apps" panel: the connector switch's subtitle, each app's hint, button
// and status line, and the panel's entries in the settings search.
#include "ai/connector/connector_settings.h"
#include "ui/settings/settings_search.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// The apps the panel offers, in their order; Claude Desktop has no row on this platform.
[[nodiscard]] QList<McpClientKind> aiAppsPanelKinds();
// What a row says before the app is connected, and its connect button.
[[nodiscard]] QString connectorClientHint(McpClientKind kind);
[[nodiscard]] QString connectorConnectLabel(McpClientKind kind);
// The subtitle of the connector switch: off, why it did not start, moved, or on.
[[nodiscard]] QString connectorStateText(bool enabled, const std::optional<QString> &startMessage, bool portMoved);
// A row's subtitle: the last connection's sentence for its app, else when it was used, else
// the hint for an app never connected, else that the app has not used its token yet.
[[nodiscard]] QString connectorClientSubtitle(McpClientKind kind, const std::optional<ConnectorClient> &client,
                                              const std::optional<QString> &setupStatus, Instant now);
// The panel's rows in the settings search; `connector` null when the application made none.
[[nodiscard]] QList<SettingsSearchEntry> aiAppsSearchEntries(const ConnectorSettings *connector);

}  // namespace tuvo
