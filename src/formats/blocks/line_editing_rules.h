#pragma once

#include "editor/markdown/editing/editor_text_value.h"

#include <optional>

namespace tuvo::markdown {
class ParsedNote;
}

// Plain keystrokes turned into the edit a note's line structure calls for: Backspace and
// Delete around prefixes the editor hides, Enter at a heading's text, and Enter,
// Shift+Enter and Backspace around checklist items with details. Each rule answers a new
// value, or nothing when the proposal stands.
namespace tuvo {

using markdown::EditorTextValue;

[[nodiscard]] std::optional<EditorTextValue> editAroundConcealedPrefix(const EditorTextValue &oldValue,
                                                                       const EditorTextValue &proposed,
                                                                       const markdown::ParsedNote &parse);
[[nodiscard]] std::optional<EditorTextValue> backspaceInEmptyChecklistItem(const EditorTextValue &oldValue,
                                                                           const EditorTextValue &proposed);
[[nodiscard]] std::optional<EditorTextValue> enterInChecklistItem(const EditorTextValue &oldValue,
                                                                  const EditorTextValue &proposed);
[[nodiscard]] std::optional<EditorTextValue> shiftEnterInChecklistItem(const EditorTextValue &oldValue);

// The line of `prefixLineStart`..`prefixLineEnd` replaced by `line`, caret after it.
[[nodiscard]] EditorTextValue replaceLineWith(const QString &text, qsizetype lineStart, qsizetype lineEnd,
                                              const QString &line);
[[nodiscard]] EditorTextValue insertLineAfter(const QString &text, qsizetype at, const QString &line,
                                              std::optional<qsizetype> caretOffset = std::nullopt);

}  // namespace tuvo
