#pragma once

#include "model/format_span.h"

#include <optional>

namespace tuvo {

// One line text[start, end) of a rich body as a markdown line, headings, subtitles, bold
// and italic taken from the spans; every character of the line is kept.
[[nodiscard]] QString formatSpansToMarkdown(const QString &text, qsizetype start, qsizetype end,
                                            const QList<FormatSpan> &spans);
[[nodiscard]] bool escapeNeeded(const QString &text, qsizetype index, QChar c, bool hasInlineSpans);
[[nodiscard]] bool isWhitespaceAt(const QString &text, qsizetype index);
[[nodiscard]] bool isWordCharAt(const QString &text, qsizetype index);
[[nodiscard]] std::optional<std::pair<qsizetype, qsizetype>> trimRange(const QString &text, qsizetype start,
                                                                       qsizetype end);

}  // namespace tuvo
