#pragma once

#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"

#include <QTextCharFormat>

namespace tuvo::markdown {
struct RunStyle;
}

namespace tuvo {

// The field's styled lines from the note's text controller: styled runs become character
// formats, hidden markers near-zero spacers, inline views placeholders, and indents and line
// heights (in 24-pixel-line units) pixels. The styling is rebuilt when the controller's
// value changed since the last line was asked for.
[[nodiscard]] EditorTextField::LineInfoSource controllerLineSource(markdown::NoteTextController &controller,
                                                                   const markdown::RunStyle &base,
                                                                   double textScale = 1);

// One run style as a character format that sets only what the style sets, so the field's
// base font fills in the rest.
[[nodiscard]] QTextCharFormat partialRunFormat(const markdown::RunStyle &style, double textScale);

}  // namespace tuvo
