#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/lines/line_prefix.h"

#include <optional>

namespace tuvo::markdown {

// The list kind a command asks for.
enum class NoteLineStyle : quint8 { Bullet, Checklist };

// Markdown-mode line commands on the selected lines (`LinePrefix::forLines`). None reads the
// parse: a line in a code block or a table row is treated like any other line.

// Sets the heading marks of every selected line; level 0 removes them, above 6 writes six.
[[nodiscard]] EditResult toggleHeading(const EditorTextValue &value, int level);
// Turns the lines into a bullet list or a checklist, or back to text when all already are.
[[nodiscard]] EditResult toggleBullets(const EditorTextValue &value, NoteLineStyle kind);
[[nodiscard]] bool allLinesAre(const EditorTextValue &value, NoteLineStyle kind);
// Ticks or unticks the markdown box whose "[" stands at `offset`.
[[nodiscard]] EditorTextValue toggleTaskBoxAt(const EditorTextValue &value, qsizetype offset);

[[nodiscard]] std::optional<LinePrefix> firstListLine(const EditorTextValue &value);
[[nodiscard]] bool firstListLineIsGlyph(const EditorTextValue &value);
// Columns the list lines move by on Tab (positive) or Shift+Tab (negative); 0 when they cannot.
[[nodiscard]] int listIndentStep(const EditorTextValue &value, bool outdent);
[[nodiscard]] inline bool canIndentListItems(const EditorTextValue &value, bool outdent) {
  return listIndentStep(value, outdent) != 0;
}
[[nodiscard]] EditResult indentListItems(const EditorTextValue &value, bool outdent);
// Tab or Shift+Tab on a line without a marker: lines it up as a detail line of the task above.
[[nodiscard]] std::optional<EditorTextValue> alignContinuationLine(const EditorTextValue &value, bool outdent);

}  // namespace tuvo::markdown
