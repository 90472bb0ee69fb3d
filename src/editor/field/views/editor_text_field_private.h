#pragma once

// The text field's inner state, shared by its two source files.

#include "editor/field/field_clipboard.h"
#include "editor/field/keyboard_actions.h"
#include "editor/field/pointer_selection.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/field_undo_history.h"
#include "editor/field/views/qt_plain_clipboard.h"
#include "editor/field/views/selection_overlay.h"
#include "ui/kit/views/editor_context_menu_bar.h"

#include <QPointer>

namespace tuvo {

struct EditorTextField::Private {
  explicit Private(EditorTextField &field) : clipboard(field, systemClipboard), actions(field, clipboard), gestures(field) {}

  LineInfoSource source;
  // Set while the field moves its own scroll bar: the bar's moves are not scrolls then.
  bool syncingBar = false;
  // The scroll position is kept as the line at the viewport's top and how far into it the
  // top lies, so lines above that change height never move what is on screen.
  qsizetype anchorLine = 0;
  double anchorWithin = 0;
  bool echo = false;
  bool revealBase = false;

  QtPlainClipboard systemClipboard;
  FieldClipboard clipboard;
  KeyboardActions actions;
  SelectionGestureHandler gestures;
  // Made at the first selection change with focus, dropped when focus goes.
  std::unique_ptr<SelectionOverlay> overlay;
  FieldUndoHistory undo;
  std::function<void(bool redo)> historyOwner;
  bool restoring = false;
};

}  // namespace tuvo
