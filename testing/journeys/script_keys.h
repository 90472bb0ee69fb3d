#pragma once

#include <QString>
#include <QStringList>

namespace tuvo::journeys {

// A line of typing as a journey writes it: plain text typed key by key, with named keys in
// braces ("# Title{Return}body{ctrl+z}"); "{{" types a brace.
struct ScriptPart {
  bool isKey = false;
  QString text;  // the text to type, or xdotool key names
};
[[nodiscard]] QList<ScriptPart> parseScript(const QString &script);

}  // namespace tuvo::journeys
