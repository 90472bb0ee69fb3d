#pragma once

#include "core/text/attachment_char.h"

#include <QList>
#include <QString>

namespace tuvo::markdown {

// 0 for offset 0, else one past the last "\n" before the offset (clamped to the text).
[[nodiscard]] qsizetype lineStartAt(QStringView text, qsizetype offset);
// The first "\n" at or after the offset (clamped), or the text end.
[[nodiscard]] qsizetype lineEndAt(QStringView text, qsizetype offset);
// The starts of the lines [start, end) touches; a non-empty range ending just after a
// "\n" does not reach the line behind it.
[[nodiscard]] QList<qsizetype> lineStartsOfRange(QStringView text, qsizetype start, qsizetype end);

// A glyph list prefix "• ", "◦ ", "▪ ", "☐ " or "☑ " right after a line's indentation.
struct GlyphPrefix {
  qsizetype offset = 0;  // after the spaces and tabs
  QString glyph;         // empty when the line has none
};
[[nodiscard]] GlyphPrefix bulletGlyphForIndent(QStringView text, qsizetype lineStart);

}  // namespace tuvo::markdown
