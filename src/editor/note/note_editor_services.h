#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_spans.h"

#include <QRectF>

#include <functional>
#include <optional>

namespace tuvo {

class PopupHost;
enum class SlashCommandType;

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

  // `around`: where the editor reads the parse (its selection); {-1, -1}: nowhere in particular.
  std::function<ParsedNotePtr(const QString &text, TextRange around)> parsedNote;
  // The plain reading of `note`, a parse of `text`, kept up to date by the styling; none:
  // the note's own is computed.
  std::function<std::optional<QString>(const QString &text, const ParsedNotePtr &note)> plainReading;
  // The atomic block range (rule, formula, media line) holding the offset.
  std::function<std::optional<TextRange>(const ParsedNote &, qsizetype offset)> blockRangeAt;

  Formatter markdownShortcut;
  // The same for a proposal whose whole change from `before` lies in `known`: used instead of
  // markdownShortcut when the edit's range is known, so the texts are not compared whole.
  std::function<std::optional<EditorTextValue>(const EditorTextValue &before, const EditorTextValue &proposed,
                                               const ChangedRange &known)>
      markdownShortcutWithin;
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

// The selection's first and last line boxes and the editor's visible rectangle, in global
// coordinates; no boxes when the selection lies outside the laid-out lines.
struct SelectionLineRects {
  std::optional<QRectF> firstLine;
  std::optional<QRectF> lastLine;
  QRectF editor;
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
  // Once laid out, the first header cell of the table at the offset, its text selected.
  virtual void openFirstCell(qsizetype /*offset*/) {}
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

  // Formatting, slash palette and links. None when the field is not laid out.
  [[nodiscard]] virtual std::optional<QRectF> caretRectAt(qsizetype /*offset*/) const { return std::nullopt; }
  [[nodiscard]] virtual std::optional<SelectionLineRects> selectionLineRects(EditorSelection /*selection*/) const {
    return std::nullopt;
  }
  // The window's overlay for the palette and the selection toolbar; null without one.
  [[nodiscard]] virtual PopupHost *popupHost() { return nullptr; }
  // The Markdown prompt; the answer is true only for "Turn on and continue".
  virtual void askToTurnOnMarkdown(const QString & /*feature*/, std::function<void(bool)> answer) { answer(false); }
  // Markdown was turned on from the prompt before the workspace handed over the new pane.
  virtual void markdownTurnedOn() {}
  // Hands the address to the system; false when it could not be opened.
  [[nodiscard]] virtual bool openExternally(const QString & /*address*/) { return false; }
  // Shows the whole address and asks before opening it; Cancel is the default.
  virtual void confirmOpenAddress(const QString & /*address*/, std::function<void(bool)> answer) { answer(false); }
  virtual void copyPlainText(const QString & /*text*/) {}
  virtual void showNoteToast(const QString & /*text*/, bool /*error*/) {}
  virtual void closeContextMenu() {}
  virtual void closeLinkPopup() {}
  // Camera, photo, video or file picking for the palette; the files-and-videos side implements it.
  virtual void pickMedia(SlashCommandType /*type*/) {}
};

}  // namespace tuvo
