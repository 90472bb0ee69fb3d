#pragma once
// Test notation for text values (defined in marked_text_test.cpp): "‸" marks a caret, "⟦" and
// "⟧" a selection from base to extent.
#include "editor/markdown/editing/editor_text_value.h"

namespace tuvo::markdown::test {

[[nodiscard]] EditorTextValue marked(QString s);
[[nodiscard]] QString shown(const EditorTextValue &v);

}  // namespace tuvo::markdown::test
