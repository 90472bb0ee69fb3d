/*
 * Fills the editor core's table of hooks with functions that forward to the markdown rules, the
 * checklist line rules and the list and heading commands. The hooks share ownership of the rules
 * but hold the controller weakly, so they can be called after it is gone. With a controller, the
 * core and the input rules both take their parse from it; otherwise the rules parse for
 * themselves. The rules must not be null.
 */
#include "editor/note/note_editor_wiring.h"

#include "editor/field/slash_command_menu.h"
#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/line_prefix_ops.h"
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "formats/blocks/line_editing_rules.h"

#include <QPointer>

namespace tuvo {

// Base and extent are copied one by one, not as start and end, so a selection dragged backwards,
// say base 5 and extent 2, keeps its direction.
EditorTextValue toEditingValue(const markdown::NoteTextValue &value) {
  return {value.text, {value.selection.base, value.selection.extent}, value.composing};
}

markdown::NoteTextValue toStylingValue(const EditorTextValue &value) {
  return {value.text, {value.selection.base, value.selection.extent}, value.composing};
}

NoteEditorServices noteEditorServices(std::shared_ptr<markdown::MarkdownInputRules> rules,
                                      markdown::NoteTextController *controller) {
  using markdown::NoteLineStyle;
  NoteEditorServices s;
  if (controller) {
    // The pointer turns null when the controller is destroyed, so the hooks below look it up at
    // the time of the call and have an answer ready without it.
    QPointer<markdown::NoteTextController> guard(controller);
    s.parsedNote = [guard, rules](const QString &text, TextRange around) {
      if (markdown::NoteTextController *c = guard.data()) return c->parsedNote(text, around);
      return rules->parse(text);
    };
    s.plainReading = [guard](const QString &text, const ParsedNotePtr &note) -> std::optional<QString> {
      if (markdown::NoteTextController *c = guard.data()) return c->plainReading(text, note);
      return std::nullopt;
    };
    // The input rules read the note at the caret.
    rules->shareParses([guard](const QString &text) -> ParsedNotePtr {
      // Captures the guard alone: a callback kept by the rules that also held `rules` would keep
      // them alive for good. An invalid selection gives no range to parse around, so a constant
      // takes its place.
      if (markdown::NoteTextController *c = guard.data()) {
        const markdown::TextSelection caret = c->selection();
        return c->wholeParse(text, caret.isValid() ? TextRange{caret.start(), caret.end()}
                                                   : markdown::NoteTextController::kWindowsSuffice);
      }
      // Parses directly from the spans and not through `rules`, which are the ones asking here.
      return std::make_shared<const ParsedNote>(text, markdown::parseMarkdownSpans(text));
    });
  } else {
    s.parsedNote = [rules](const QString &text, TextRange) { return rules->parse(text); };
  }
  s.markdownShortcut = [rules](const EditorTextValue &before, const EditorTextValue &proposed,
                               const ParsedNote &) -> std::optional<EditorTextValue> {
    EditorTextValue out = rules->apply(before, proposed);
    // An unchanged value means that no rule applied. The core learns this from nullopt and need
    // not compare the values itself.
    if (out == proposed) return std::nullopt;
    return out;
  };
  s.markdownShortcutWithin = [rules](const EditorTextValue &before, const EditorTextValue &proposed,
                                     const ChangedRange &known) -> std::optional<EditorTextValue> {
    // Same contract as above, but the changed range is already known and is handed on to the
    // rules.
    EditorTextValue out = rules->apply(before, proposed, known);
    if (out == proposed) return std::nullopt;
    return out;
  };
  s.continuationEnter = [](const EditorTextValue &before, const EditorTextValue &proposed) {
    return enterInChecklistItem(before, proposed);
  };
  // Needs just the value before the key press; the proposed one is ignored.
  s.continuationShiftEnter = [](const EditorTextValue &before, const EditorTextValue &) {
    return shiftEnterInChecklistItem(before);
  };
  s.continuationBackspace = [](const EditorTextValue &before, const EditorTextValue &proposed) {
    return backspaceInEmptyChecklistItem(before, proposed);
  };
  s.alignContinuationLine = [](const EditorTextValue &value, bool outdent) {
    return markdown::alignContinuationLine(value, outdent);
  };
  s.canChangeListLevel = [](const EditorTextValue &value, bool outdent) {
    return markdown::canIndentListItems(value, outdent);
  };
  s.changeListLevel = [](const EditorTextValue &value, bool outdent) {
    return markdown::indentListItems(value, outdent);
  };
  s.toggleBullets = [](const EditorTextValue &value, bool checklist) {
    return markdown::toggleBullets(value, checklist ? NoteLineStyle::Checklist : NoteLineStyle::Bullet);
  };
  // Both list kinds go through toggleChecklist() here, and the style argument picks the glyph.
  // toggleBullets() above is the counterpart for markdown notes.
  s.toggleGlyphList = [](const EditorTextValue &value, bool checklist) {
    return markdown::toggleChecklist(value, checklist ? NoteLineStyle::Checklist : NoteLineStyle::Bullet);
  };
  s.toggleHeading = [](const EditorTextValue &value, int level) { return markdown::toggleHeading(value, level); };
  s.slashQueryMatches = [](const QString &query, bool imageAvailable, bool voiceAvailable) {
    using T = SlashCommandType;
    // These commands are offered whatever the note can take in; image and voice note join when
    // their flags say so, so a query does not match a command that cannot run.
    QSet<T> available{T::checklist, T::bulletedList, T::table, T::divider, T::video, T::file, T::numberedList,
                      T::heading1, T::heading2, T::heading3, T::formula, T::quote, T::codeBlock};
    if (imageAvailable) available.insert(T::image);
    if (voiceAvailable) available.insert(T::voiceNote);
    return commandMatchesQuery(query, available);
  };
  return s;
}

}  // namespace tuvo
