#pragma once

#include "editor/markdown/editing/editor_text_value.h"

namespace tuvo::markdown {

class ParsedNote;

// Word characters of emphasis: letters, digits, "_", "'" and "’". A surrogate is never one,
// so characters outside the Basic Multilingual Plane end words.
[[nodiscard]] bool isWordCharAt(QStringView text, qsizetype offset);
[[nodiscard]] TextRange expandToWords(QStringView text, TextRange range);

// The Bold (strong) or Italic command in markdown mode: adds, removes or merges "**" / "*"
// runs over whole words, or only steps the caret across a marker. `parsed` must be the parse
// of exactly the value's text. A caret in empty space answers fallback, so that the editor
// makes the style pending instead.
[[nodiscard]] EditResult toggleEmphasis(const EditorTextValue &value, const ParsedNote &parsed, bool strong);

}  // namespace tuvo::markdown
