#pragma once

#include "editor/note/note_editor_services.h"

#include <memory>

namespace tuvo {

namespace markdown {
class MarkdownInputRules;
class NoteTextController;
struct NoteTextValue;
}  // namespace markdown

// The styling's value and the editing value hold the same text, selection and composing
// range; the editing value's affinity is not kept by the styling.
[[nodiscard]] EditorTextValue toEditingValue(const markdown::NoteTextValue &value);
[[nodiscard]] markdown::NoteTextValue toStylingValue(const EditorTextValue &value);

// The editor core's hooks over the markdown input rules (block prefixes, emphasis typing,
// list continuation, table edges), the line continuation rules of checklist details and the
// line commands. One parse serves the rules and the core: the controller's when given.
[[nodiscard]] NoteEditorServices noteEditorServices(std::shared_ptr<markdown::MarkdownInputRules> rules,
                                                    markdown::NoteTextController *controller = nullptr);

}  // namespace tuvo
