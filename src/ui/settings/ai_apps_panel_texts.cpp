/*
 * Supplies the AI apps panel's wording from one constant table and a few functions of their
 * arguments, and describes the same panel to the settings search. The table's order is the row
 * order, and hints and button labels are looked up in it by kind. The status functions return the
 * first sentence that applies, so the order of their checks is their priority. Search entries go
 * through one helper that fixes their section, icon and group.
 */
#include "ui/settings/ai_apps_panel_texts.h"

#include "core/time/relative_time.h"
#include "ui/settings/settings_section.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct AppRowWords {
  McpClientKind kind;
  // The views own no text. They stay valid because the table fills them from string literals; a
  // view of a temporary QString would dangle.
  QStringView hint;
  QStringView button;
};

// A kind gets its panel row, hint and button from one line here; the array's size follows from the
// number of lines.
constexpr std::array kAppRows{
    AppRowWords{McpClientKind::claudeCode, u"Paste one command in Terminal", u"Copy command"},
    AppRowWords{McpClientKind::cursor, u"Opens Cursor to confirm", u"Add to Cursor"},
    AppRowWords{McpClientKind::codex, u"Paste into Codex’s config file", u"Copy config"},
    AppRowWords{McpClientKind::vsCode, u"Opens VS Code to confirm", u"Add to VS Code"},
    AppRowWords{McpClientKind::other, u"Any other app that can connect on this computer", u"Copy JSON"},
};

// Returns a pointer into the static table, or null for a kind without a row, which the callers
// turn into an empty string.
const AppRowWords *wordsOf(McpClientKind kind) {
  for (const AppRowWords &row : kAppRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

const QStringList &connectorWords() {
  // Built on the first call and kept until the program ends, so returning a reference is sound.
  static const QStringList words{u"assistants"_s, u"AI"_s,     u"MCP"_s,   u"model context protocol"_s,
                                 u"Claude"_s,     u"Claude Code"_s, u"Claude Desktop"_s, u"Cursor"_s,
                                 u"Codex"_s,      u"VS Code"_s};
  return words;
}

SettingsSearchEntry panelEntry(const QString &title, const QString &key, QStringList keywords) {
  SettingsSearchEntry entry;
  entry.section = SettingsSection::voice;
  entry.sectionTitle = settingsSectionTitle(entry.section);
  // The entry keeps just the address, so the icon must outlive the entry.
  entry.icon = &settingsSectionIcon(entry.section);
  entry.title = title;
  entry.key = key;
  entry.group = u"AI apps"_s;
  entry.keywords = std::move(keywords);
  return entry;
}

}  // namespace

QList<McpClientKind> aiAppsPanelKinds() {
  QList<McpClientKind> kinds;
  for (const AppRowWords &row : kAppRows) kinds.append(row.kind);
  return kinds;
}

QString connectorClientHint(McpClientKind kind) {
  const AppRowWords *words = wordsOf(kind);
  return words ? words->hint.toString() : QString();
}

QString connectorConnectLabel(McpClientKind kind) {
  const AppRowWords *words = wordsOf(kind);
  return words ? words->button.toString() : QString();
}

QString connectorStateText(bool enabled, const std::optional<QString> &startMessage, bool portMoved) {
  // Off is tested first, so a start message or moved port passed along with it is not shown.
  if (!enabled) return u"Off. No assistant can reach your notes"_s;
  if (startMessage) return *startMessage;
  if (portMoved) return u"Moved, because the old spot was taken. Connect your apps again"_s;
  return u"On this computer only"_s;
}

QString connectorClientSubtitle(McpClientKind kind, const std::optional<ConnectorClient> &client,
                                const std::optional<QString> &setupStatus, Instant now) {
  // A setup sentence wins even over a client that has already been used.
  if (setupStatus) return *setupStatus;
  if (client && client->lastUsed) return u"Connected · used "_s + relativeTimeLabel(*client->lastUsed, now);
  // A client without a last use passes this check and gets the waiting text below; the hint is for
  // no client at all.
  if (!client) return connectorClientHint(kind);
  return u"Waiting for the app to connect"_s;
}

QList<SettingsSearchEntry> aiAppsSearchEntries(const ConnectorSettings *connector) {
  // Without a connector there is no switch state to report, so a single descriptive entry without
  // a value stands for the panel.
  if (!connector) {
    SettingsSearchEntry apps = panelEntry(u"AI assistants"_s, u"mcp-apps"_s, connectorWords());
    apps.description = u"Assistants connect through Tuvo Notes on this computer"_s;
    return {apps};
  }
  SettingsSearchEntry enabled = panelEntry(u"Let assistants use Tuvo Notes"_s, u"mcp-enabled"_s, connectorWords());
  enabled.value = connector->enabled() ? u"On"_s : u"Off"_s;
  SettingsSearchEntry writes =
      panelEntry(u"Allow changes"_s, u"mcp-allow-changes"_s,
                 {u"assistants"_s, u"AI"_s, u"MCP"_s, u"write"_s, u"edit"_s, u"create"_s, u"tag"_s, u"archive"_s,
                  u"draw"_s});
  writes.value = connector->writes() ? u"On"_s : u"Off"_s;
  const SettingsSearchEntry connect =
      panelEntry(u"Connect an app"_s, u"mcp-connect"_s,
                 {u"assistants"_s, u"AI"_s, u"MCP"_s, u"connect"_s, u"token"_s, u"revoke"_s, u"Claude"_s,
                  u"Claude Code"_s, u"Claude Desktop"_s, u"Cursor"_s, u"Codex"_s, u"VS Code"_s});
  return {enabled, writes, connect};
}

}  // namespace tuvo
