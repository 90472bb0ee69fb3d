#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_spans.h"

#include <functional>
#include <optional>

namespace tuvo {

using markdown::EditResult;
using markdown::EditorSelection;
using markdown::EditorTextValue;
using markdown::ParsedNote;
using markdown::ParsedNotePtr;
using markdown::TextRange;

// The operations of the markdown editing operations, input rules and block model that the
// editor logic calls. Each is optional: an absent one answers "nothing" (the rule does not
// apply), so the editor works with any subset wired in.
struct NoteEditorServices {
  using Formatter = std::function<std::optional<EditorTextValue>(const EditorTextValue &before,
                                                                 const EditorTextValue &proposed,
                                                                 const ParsedNote &parsedBefore)>;
  using PlainRule =
      std::function<std::optional<EditorTextValue>(const EditorTextValue &before, const EditorTextValue &proposed)>;

  std::function<ParsedNotePtr(const QString &text)> parsedNote;
  // The atomic block range (rule, formula, media line) holding the offset.
  std::function<std::optional<TextRange>(const ParsedNote &, qsizetype offset)> blockRangeAt;

  Formatter markdownShortcut;
  Formatter markerEdit;
  Formatter blockEdge;
  Formatter markdownListContinuation;
  Formatter tableEdge;
  Formatter placeholderLine;
  PlainRule continuationShiftEnter;
  PlainRule continuationEnter;
  PlainRule continuationBackspace;

  std::function<std::optional<EditorTextValue>(const EditorTextValue &, bool outdent)> alignContinuationLine;
  std::function<bool(const EditorTextValue &, bool outdent)> canChangeListLevel;
  std::function<EditResult(const EditorTextValue &, bool outdent)> changeListLevel;
  // Markdown lists ("- ", "- [ ] ") and glyph lists.
  std::function<EditResult(const EditorTextValue &, bool checklist)> toggleBullets;
  std::function<EditorTextValue(const EditorTextValue &, bool checklist)> toggleGlyphList;
  std::function<EditResult(const EditorTextValue &, int level)> toggleHeading;
  // The slash menu's matching rule over the available commands.
  std::function<bool(const QString &query, bool imageAvailable, bool voiceAvailable)> slashQueryMatches;
};

// Keys held while a selection change arrives.
struct HeldKeys {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;
  bool left = false;
  bool up = false;
  bool down = false;
};

// What the logic asks of the view around it; the widget implements it, tests fake it.
class NoteEditorView {
public:
  virtual ~NoteEditorView() = default;
  [[nodiscard]] virtual bool hasFocus() const = 0;
  virtual void requestFocus() = 0;
  virtual void releaseFocus() {}
  [[nodiscard]] virtual HeldKeys heldKeys() const { return {}; }
  // A pointer is pressed on the text and has not become a drag.
  [[nodiscard]] virtual bool pointerPressedOnText() const { return false; }
  virtual void rebuild() {}
  virtual void openCellEditor(qsizetype /*tableStart*/, int /*row*/, int /*column*/) {}
  virtual void showSelectionToolbar() {}
  virtual void hideSelectionToolbar() {}
  // Whether the caret's rectangle is known; the menu opens there.
  virtual bool openSlashMenu(TextRange /*range*/, const QString & /*query*/) { return false; }
  virtual void closeSlashMenu() {}
  [[nodiscard]] virtual bool slashMenuOpenedByButton() const { return false; }
  virtual void restartCaretIdle() {}
  virtual void scrollToEnd() {}
  virtual void revealMatch(TextRange /*match*/) {}
  // The ranges the view shows as nothing: find in note skips them.
  [[nodiscard]] virtual QList<TextRange> findHiddenRanges(const QString & /*text*/) { return {}; }
};

}  // namespace tuvo
