/*
 * Turns model and account kinds into text names and a ModelOption into JSON and back.
 * tuvoModelKindName holds the spelling of the model kinds: toJson writes it and tuvoModelKindNamed
 * searches by it, so a written kind can be read again.
 */
#include "ai/model_option.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString tuvoModelKindName(TuvoModelKind kind) {
  // There is no default case; a value outside the enum falls through to the empty string.
  switch (kind) {
    case TuvoModelKind::device: return u"device"_s;
    case TuvoModelKind::cloud: return u"cloud"_s;
    case TuvoModelKind::codex: return u"codex"_s;
    case TuvoModelKind::claudeCode: return u"claudeCode"_s;
    case TuvoModelKind::openRouter: return u"openRouter"_s;
  }
  return {};
}

std::optional<TuvoModelKind> tuvoModelKindNamed(QStringView name) {
  // A new kind must join this list too, or toJson would write a name that fromJson refuses. The
  // match is exact: "openRouter" is found, "openrouter" is not.
  for (const TuvoModelKind kind : {TuvoModelKind::device, TuvoModelKind::cloud, TuvoModelKind::codex,
                                   TuvoModelKind::claudeCode, TuvoModelKind::openRouter})
    if (name == tuvoModelKindName(kind)) return kind;
  return std::nullopt;
}

QString tuvoAccountKindName(TuvoAccountKind kind) {
  switch (kind) {
    case TuvoAccountKind::codex: return u"codex"_s;
    case TuvoAccountKind::claudeCode: return u"claudeCode"_s;
    case TuvoAccountKind::openRouter: return u"openRouter"_s;
  }
  return {};
}

QString tuvoAccountLabel(TuvoAccountKind kind) {
  switch (kind) {
    case TuvoAccountKind::codex: return u"Codex"_s;
    case TuvoAccountKind::claudeCode: return u"Claude Code"_s;
    case TuvoAccountKind::openRouter: return u"OpenRouter"_s;
  }
  return {};
}

json::Object ModelOption::toJson() const {
  return json::Object{{u"kind"_s, tuvoModelKindName(kind)}, {u"id"_s, id}, {u"label"_s, label}};
}

std::optional<ModelOption> ModelOption::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value kindValue = o.value(u"kind");
  const json::Value id = o.value(u"id");
  const json::Value label = o.value(u"label");
  // Only the types are checked, so an empty id or label passes.
  if (!kindValue.isString() || !id.isString() || !label.isString()) return std::nullopt;
  const std::optional<TuvoModelKind> kind = tuvoModelKindNamed(kindValue.stringView());
  if (!kind) return std::nullopt;
  return ModelOption{*kind, id.toString(), label.toString()};
}

// sameAs ignores the label, so rewording it keeps this option the same there; operator== would see
// a difference.
ModelOption cloudModelOption() { return {TuvoModelKind::cloud, u"cloud"_s, u"Tuvo AI Cloud"_s}; }

}  // namespace tuvo
