#pragma once

// The readers every connector tool takes its arguments through. Each refusal is a ToolError
// whose sentence names the argument; missing and null count alike as absent. A string holding
// half of a character (a lone surrogate sent as an escape) is refused.
#include "ai/connector/tool_error.h"
#include "core/json/json_value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

[[nodiscard]] QString requireText(const json::Object &arguments, const QString &name);
// The length is checked on the string as it arrived.
[[nodiscard]] std::optional<QString> readText(const json::Object &arguments, const QString &name,
                                              std::optional<qsizetype> max = std::nullopt);
[[nodiscard]] std::optional<bool> readBool(const json::Object &arguments, const QString &name);
// An integer, or a finite double without a fraction; nothing past ±2^53 (beyond that a double
// no longer tells whole numbers apart).
[[nodiscard]] std::optional<qint64> readWholeNumber(const json::Object &arguments, const QString &name, qint64 min,
                                                    std::optional<qint64> max = std::nullopt);
// Empty when absent; at most 100 strings.
[[nodiscard]] QStringList readNameList(const json::Object &arguments, const QString &name);

// Text meant for a note: line ends made line feeds, then the length and the characters a note
// body can't hold (controls but tab and line feed, DEL, the attachment placeholder, lone
// surrogates) refused.
[[nodiscard]] QString checkNoteText(const QString &text, qsizetype max, const QString &label);

// Offsets count UTF-16 code units; one between the two halves of a character is refused.
void checkCharacterBoundary(QStringView text, qsizetype offset);

}  // namespace tuvo
