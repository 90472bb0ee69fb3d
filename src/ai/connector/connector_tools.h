#pragma once

// What the connector's server asks of its tools: the catalogue it lists and one call run to its
// end. The tools themselves live beside it.
#include "core/json/json_value.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

// How a change made through the connector is taken back from the activity list.
struct ToolUndo {
  std::function<bool()> canUndo;
  std::function<void()> undo;
};

struct ToolOutcome {
  QString text;                          // the activity line
  std::optional<QString> error;          // the sentence for the assistant when refused or failed
  std::optional<json::Object> result;    // absent when refused or failed
  std::shared_ptr<ToolUndo> undo;        // only some write tools give one
};

class ConnectorTools {
public:
  virtual ~ConnectorTools() = default;
  [[nodiscard]] virtual json::Array listedTools(bool writesAllowed) const = 0;
  [[nodiscard]] virtual ToolOutcome call(const QString &name, const json::Object &arguments, bool writesAllowed) = 0;
};

// The catalogue while no tool is built: every call names a tool there is none of.
class NoConnectorTools final : public ConnectorTools {
public:
  [[nodiscard]] json::Array listedTools(bool) const override { return {}; }
  [[nodiscard]] ToolOutcome call(const QString &name, const json::Object &arguments, bool writesAllowed) override;
};

// The twelve tools that change notes; the server charges them to the write window.
[[nodiscard]] bool isWriteTool(QStringView name);

}  // namespace tuvo
