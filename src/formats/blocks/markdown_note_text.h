#pragma once

#include "formats/blocks/block.h"

namespace tuvo {

// Pasted markdown that stays markdown: images written in markdown syntax are lifted out
// onto lines of their own as placeholders, bracket-delimited LaTeX becomes dollar math.
[[nodiscard]] ConvertedBody markdownToConvertedBody(const QString &text);
[[nodiscard]] QString convertMathDelimiters(QStringView text);

struct RichText {
  QString text;
  QList<FormatSpan> formats;
};
// The markdown of an archived note into rich text: "# " and "## " lines become heading
// and subtitle spans, emphasis becomes bold and italic spans.
[[nodiscard]] RichText markdownToFormatSpans(const QString &text);

// One markdown line without its paired emphasis delimiters and backslash escapes, with a
// span for each pair (double delimiters bold, single italic).
[[nodiscard]] RichText readEmphasis(QStringView line);

}  // namespace tuvo
