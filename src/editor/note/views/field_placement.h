#pragma once

#include "editor/markdown/views/decoration_layer.h"

#include <optional>

namespace tuvo {

class EditorTextField;

// Where the field's lines and characters are for a layer whose top lies `viewportTop` above
// the field's viewport: the field's viewport is laid out first, so the layer paints from
// the same line heights as the text. None before the field has line heights.
[[nodiscard]] std::optional<markdown::FieldPlacement> fieldPlacementOf(EditorTextField &field,
                                                                        double viewportTop = 0);

// The field's lines as they are laid out now, read without laying anything out (safe while
// the field paints).
[[nodiscard]] std::shared_ptr<const markdown::FieldLineLayout> fieldLinesOf(const EditorTextField &field);

}  // namespace tuvo
