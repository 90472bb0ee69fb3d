/*
 * Splits a script into typed text and keys named in braces, in order: "Peeks{Return}Milk" gives
 * text "Peeks", key "Return", text "Milk".
 */
#include "testing/journeys/script_keys.h"

namespace tuvo::journeys {

QList<ScriptPart> parseScript(const QString &script) {
  QList<ScriptPart> parts;
  QString text;
  auto flushText = [&] {
    if (!text.isEmpty()) parts.append({false, text});
    text.clear();
  };
  for (qsizetype i = 0; i < script.size(); ++i) {
    const QChar c = script.at(i);
    if (c != QLatin1Char('{')) {
      text += c;
      continue;
    }
    // A doubled brace types one: "a{{b" gives the text "a{b".
    if (i + 1 < script.size() && script.at(i + 1) == QLatin1Char('{')) {
      text += c;
      ++i;
      continue;
    }
    const qsizetype end = script.indexOf(QLatin1Char('}'), i + 1);
    if (end < 0) {  // an unclosed brace is typed as it stands
      text += script.mid(i);
      break;
    }
    // Text gathered so far goes first, or it would land after the key.
    flushText();
    parts.append({true, script.mid(i + 1, end - i - 1).trimmed()});
    i = end;
  }
  flushText();
  return parts;
}

}  // namespace tuvo::journeys
