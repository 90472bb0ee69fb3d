#pragma once

// What the connector's server asks of its tools: the catalogue it lists and one call run to its
// end (ConnectorTools answers it from the person's stores).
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
  // A second text for the assistant beside the result: what a bounded answer left out.
  std::optional<QString> notice = std::nullopt;
};

class ConnectorToolPort {
public:
  virtual ~ConnectorToolPort() = default;
  [[nodiscard]] virtual json::Array listedTools(bool writesAllowed) const = 0;
  [[nodiscard]] virtual ToolOutcome call(const QString &name, const json::Object &arguments, bool writesAllowed) = 0;
};

// The catalogue while no tool is built: every call names a tool there is none of.
class NoConnectorTools final : public ConnectorToolPort {
public:
  [[nodiscard]] json::Array listedTools(bool) const override { return {}; }
  [[nodiscard]] ToolOutcome call(const QString &name, const json::Object &arguments, bool writesAllowed) override;
};

}  // namespace tuvo
