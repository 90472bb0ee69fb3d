#pragma once

#include "editor/markdown/editing/editor_text_value.h"

#include <optional>

namespace tuvo::markdown {

// What the last block auto-format did, so that a Backspace (or Undo) right after it writes
// the marker literally instead. One per note editor.
struct AutoFormatMemo {
  std::optional<EditorTextValue> applied;  // right after the auto-format
  std::optional<EditorTextValue> literal;  // the same keystroke with the marker escaped
  std::optional<EditorTextValue> fence;    // when a line became an opening code fence

  // Same text and a caret at the recorded caret.
  [[nodiscard]] static bool matches(const std::optional<EditorTextValue> &recorded, const EditorTextValue &value) {
    return recorded && recorded->text == value.text && value.selection.isCollapsed() &&
           value.selection.base == recorded->selection.base;
  }
  [[nodiscard]] std::optional<EditorTextValue> literalFor(const EditorTextValue &value) const {
    return matches(applied, value) ? literal : std::nullopt;
  }
  void reset() { *this = AutoFormatMemo{}; }
};

}  // namespace tuvo::markdown
