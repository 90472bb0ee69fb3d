#pragma once

#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/styling/run_style.h"

namespace tuvo {

// A cell reads as a number: an optional sign and currency, digits with separators, an
// optional percent sign. "12 kg" does not.
[[nodiscard]] bool isNumericCell(const QString &text);

struct NumericCellColours {
  Colour positive;
  Colour negative;
};

// A run of a drawn cell after its markdown styling: numbers outside the header row are set
// in the interface face a little smaller, signed ones coloured by their sign.
[[nodiscard]] markdown::RunStyle numericCellStyle(const markdown::RunStyle &styled,
                                                  const QList<markdown::MarkdownStyle> &styles, const QString &text,
                                                  const NumericCellColours &colours);

}  // namespace tuvo
