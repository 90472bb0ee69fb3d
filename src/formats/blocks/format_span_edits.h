#pragma once

#include "attachments/attachment.h"
#include "model/format_span.h"

#include <QList>

namespace tuvo {

// The paragraph style of an editor line; declared in this order.
enum class LineStyle { heading, text, subtitle };

// Spans moved across the edit that turned oldText into newText; inserted text takes the
// typing formats.
[[nodiscard]] QList<FormatSpan> formatSpansForLines(const QList<FormatSpan> &spans, const QList<NoteFormat> &typing,
                                                    const QString &newText, const QString &oldText);
// Every line the selection touches gets the line style's paragraph format, and no other.
[[nodiscard]] QList<FormatSpan> shiftFormatSpansForEdit(const QList<FormatSpan> &spans, const QString &text,
                                                        qsizetype start, qsizetype end, LineStyle style);
// Removes the format from the selection when it covers it, otherwise adds it.
[[nodiscard]] QList<FormatSpan> toggleInlineFormat(const QList<FormatSpan> &spans, qsizetype start, qsizetype end,
                                                   NoteFormat format, qsizetype textLength);

[[nodiscard]] QList<qsizetype> lineRangesOf(const QString &text, qsizetype start, qsizetype end);
struct ContentRange {
  qsizetype start = 0;
  qsizetype end = 0;
  friend bool operator==(const ContentRange &, const ContentRange &) = default;
};
[[nodiscard]] QList<ContentRange> lineContentRangesOf(const QString &text, qsizetype start, qsizetype end);
struct GlyphAt {
  qsizetype offset = 0;
  QString marker;  // empty when the line has no glyph marker
};
[[nodiscard]] GlyphAt bulletGlyphForIndent(const QString &text, qsizetype offset);

}  // namespace tuvo
