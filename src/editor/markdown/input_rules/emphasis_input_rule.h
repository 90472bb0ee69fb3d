#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/editing/emphasis_marker.h"
#include "editor/markdown/input_rules/proposed_edit.h"

#include <optional>

namespace tuvo::markdown {

class ParsedNote;

// The offset after every closing emphasis, strong or strikethrough marker that begins at
// `offset`, nested ones included.
[[nodiscard]] qsizetype skipClosingMarkers(const ParsedNote &parse, qsizetype offset);

// Typing with emphasis (markdown mode): a pending bold or italic wraps the next typed word; a
// space or Enter typed right before closing markers goes behind them, and the next word
// typed after that space moves back inside the run. Also drops the markers of a run whose
// whole content was just deleted. `oldParse` is the parse of the old text.
[[nodiscard]] std::optional<EditorTextValue> emphasisTypingRule(const EditorTextValue &oldValue,
                                                                const EditorTextValue &newValue,
                                                                const ParsedNote &oldParse, EmphasisMarker &marker);
// The same reading only what lies around the change of `edit` (the two values' texts).
[[nodiscard]] std::optional<EditorTextValue> emphasisTypingRule(const EditorTextValue &oldValue,
                                                                const EditorTextValue &newValue,
                                                                const ParsedNote &oldParse, EmphasisMarker &marker,
                                                                const ProposedEdit &edit);
// The typed-insertion part: `inserted` typed at caret `at` of `text`.
[[nodiscard]] std::optional<EditorTextValue> emphasisInsertRule(const QString &text, qsizetype at,
                                                                const QString &inserted, const ParsedNote &parse,
                                                                EmphasisMarker &marker);

}  // namespace tuvo::markdown
