#pragma once

#include "editor/markdown/input_rules/auto_format_memo.h"
#include "editor/markdown/input_rules/proposed_edit.h"
#include "editor/markdown/markdown_spans.h"

#include <functional>
#include <optional>

namespace tuvo::markdown {

// Input rules on whole lines and blocks (markdown mode). Each gets the value before a change
// and the value the text field proposes, and answers the value to use instead or none. The
// forms with a ProposedEdit of the two texts read only what lies around the change.

// The editor's parse of a text.
using ParseAccess = std::function<ParsedNotePtr(const QString &)>;

// Enter on a list item or quote line continues it; Enter on an empty item ends the list or
// steps one level out.
[[nodiscard]] std::optional<EditorTextValue> listContinuationRule(const EditorTextValue &oldValue,
                                                                  const EditorTextValue &newValue);
[[nodiscard]] std::optional<EditorTextValue> listContinuationRule(const EditorTextValue &oldValue,
                                                                  const EditorTextValue &newValue,
                                                                  const ProposedEdit &edit);
// The space after a block marker, the third "-" of a divider and Enter after an opening code
// fence; a Backspace right after any of them writes the marker literally.
[[nodiscard]] std::optional<EditorTextValue> blockPrefixRule(const EditorTextValue &oldValue,
                                                             const EditorTextValue &newValue, const ParseAccess &parse,
                                                             AutoFormatMemo &memo);
[[nodiscard]] std::optional<EditorTextValue> blockPrefixRule(const EditorTextValue &oldValue,
                                                             const EditorTextValue &newValue, const ParseAccess &parse,
                                                             AutoFormatMemo &memo, const ProposedEdit &edit);
// Text typed at a table's first or last character, or on the empty line below it, stays out.
[[nodiscard]] std::optional<EditorTextValue> tableBoundaryRule(const EditorTextValue &oldValue,
                                                               const EditorTextValue &newValue,
                                                               const ParsedNote &oldParse);
[[nodiscard]] std::optional<EditorTextValue> tableBoundaryRule(const EditorTextValue &oldValue,
                                                               const EditorTextValue &newValue,
                                                               const ParsedNote &oldParse, const ProposedEdit &edit);
// Attachment characters typed or pasted next to text get lines of their own. Answers the new
// value itself when nothing applies.
[[nodiscard]] EditorTextValue attachmentLineRule(const QString &oldText, const EditorTextValue &newValue);
[[nodiscard]] EditorTextValue attachmentLineRule(const EditorTextValue &newValue, const ProposedEdit &edit);

// «12.» → «12\.», «-» → «\-»: the marker as literal text.
[[nodiscard]] QString escapeBlockMarker(const QString &marker);

}  // namespace tuvo::markdown
