#pragma once

// The pieces of configuration an outside assistant is connected with: pasted text or an install
// link, one form per client kind, from the connector's address and a fresh token. Pure values.
#include "core/json/json_value.h"

#include <QString>

namespace tuvo {

struct ConnectorInstaller {
  QString url;    // "http://127.0.0.1:<port>/mcp"
  QString token;

  [[nodiscard]] QString authorization() const { return u"Bearer "_qs + token; }
  [[nodiscard]] json::Object httpConfig() const;
  // {"mcpServers": {"tuvo-notes": …}}, indented by two spaces.
  [[nodiscard]] QString jsonSnippet() const;
  [[nodiscard]] QString codexSnippet() const;
  [[nodiscard]] QString claudeCodeCommand() const;
  [[nodiscard]] QString vsCodeLink() const;
  [[nodiscard]] QString cursorLink() const;
};

// What a box shows of a snippet: wherever the token stands, its first five characters,
// "••••••••••••" and its last three.
[[nodiscard]] QString maskedSnippet(const QString &snippet, const QString &token);

}  // namespace tuvo
