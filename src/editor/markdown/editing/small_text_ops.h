#pragma once

#include "editor/markdown/editing/editor_text_value.h"

#include <optional>

namespace tuvo::markdown {

enum class NoteParagraphStyle : quint8 { Text, Heading, Subtitle };

// The paragraph style every line the selection touches shares (after each line's glyph
// prefix), from the heading and subtitle format ranges; none when lines differ.
[[nodiscard]] std::optional<NoteParagraphStyle> lineStyleOfRange(const QString &text,
                                                                 const QList<TextRange> &headingSpans,
                                                                 const QList<TextRange> &subtitleSpans,
                                                                 const EditorSelection &selection);

}  // namespace tuvo::markdown
