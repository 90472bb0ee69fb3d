#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace tuvo {

// The routes an answer can take, in the order of their provider slots.
enum class TuvoModelKind { device, cloud, codex, claudeCode, openRouter };
[[nodiscard]] QString tuvoModelKindName(TuvoModelKind kind);
[[nodiscard]] std::optional<TuvoModelKind> tuvoModelKindNamed(QStringView name);

// The routes that need an outside account.
enum class TuvoAccountKind { codex, claudeCode, openRouter };
[[nodiscard]] QString tuvoAccountKindName(TuvoAccountKind kind);
// The account's name as people read it: "Codex", "Claude Code", "OpenRouter".
[[nodiscard]] QString tuvoAccountLabel(TuvoAccountKind kind);

// One model of one route.
struct ModelOption {
  TuvoModelKind kind = TuvoModelKind::cloud;
  QString id;
  QString label;

  // The label does not make an option another one.
  [[nodiscard]] bool sameAs(const ModelOption &other) const { return kind == other.kind && id == other.id; }
  [[nodiscard]] json::Object toJson() const;
  // None unless an object with a known "kind" and text "id" and "label".
  [[nodiscard]] static std::optional<ModelOption> fromJson(const json::Value &value);

  friend bool operator==(const ModelOption &, const ModelOption &) = default;
};

[[nodiscard]] ModelOption cloudModelOption();

}  // namespace tuvo
