#pragma once

#include "formats/blocks/block.h"

#include <optional>

namespace tuvo {

// What replaces the selection [start, end) when content is pasted into a note, so that
// pasted lines fit the line they land in (list items continue, quotes keep their markers,
// blocks start on their own line, an address over a selection becomes a link).
// `plainText` is the clipboard's own plain-text flavour, when there is one.
[[nodiscard]] PasteEdit planPaste(const std::optional<QString> &plainText, const QString &noteText,
                                  const ConvertedBody &content, qsizetype start, qsizetype end,
                                  PasteTarget target = PasteTarget::text);

// A line that must stand on its own: placeholders only, a table row, display math, a
// fence or a rule.
[[nodiscard]] bool isBlockLine(QStringView line);

}  // namespace tuvo
