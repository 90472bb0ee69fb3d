#pragma once

// The text field's inner state, shared by its two source files.

#include "editor/field/field_clipboard.h"
#include "editor/field/keyboard_actions.h"
#include "editor/field/pointer_selection.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/field_undo_history.h"
#include "editor/field/views/line_layout.h"
#include "editor/field/views/qt_plain_clipboard.h"
#include "editor/field/views/selection_overlay.h"
#include "kit/views/editor_context_menu_bar.h"

#include <QPointer>
#include <QRegion>

#include <memory>
#include <optional>
#include <tuple>

namespace tuvo {

// One line as a frame painted it: where, with which painter and what lay over it (find
// matches, the composing underline and spell marks, from the line's start). Two rows that compare equal
// paint the same pixels.
struct PaintedRow {
  double top = 0;
  double height = 0;
  std::shared_ptr<const LineLayout> painter;
  QList<std::tuple<qsizetype, qsizetype, bool>> matches;
  std::pair<qsizetype, qsizetype> composing{-1, -1};
  QList<std::pair<qsizetype, qsizetype>> spelling;
  friend bool operator==(const PaintedRow &, const PaintedRow &) = default;
};

// What the last frame showed, so that an edit repaints only the rows that differ from it.
struct PaintedFrame {
  double scroll = 0;
  QSize viewport;
  bool selectionShown = false;
  std::optional<QRectF> caret;  // viewport coordinates, as drawn
  QList<PaintedRow> rows;
};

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
  // Where a pending reveal goes when a pointer placed the caret; none: the selection then.
  std::optional<TextPosition> revealAt;

  QtPlainClipboard systemClipboard;
  FieldClipboard clipboard;
  KeyboardActions actions;
  SelectionGestureHandler gestures;
  // Made at the first selection change with focus, dropped when focus goes.
  std::unique_ptr<SelectionOverlay> overlay;
  FieldUndoHistory undo;
  // Readies a long text for the next key; the text the last frame showed (compared only).
  QTimer *readyTimer = nullptr;
  const QChar *readiedText = nullptr;
  std::function<void(bool redo)> historyOwner;
  bool restoring = false;
  std::optional<PaintedFrame> painted;
  // The edit being committed and the texts it joins (held by the commit anyway).
  struct Edit {
    QString before;
    QString after;
    ChangedRange range;
  };
  std::optional<Edit> edit;
  bool changePending = false;

  // The frame the field would paint now (its visible lines laid out).
  [[nodiscard]] static PaintedFrame frameOf(EditorTextField &field);
  // Where `now` differs from `before`; none when the whole viewport must be painted.
  [[nodiscard]] static std::optional<QRegion> changedRegion(const PaintedFrame &before, const PaintedFrame &now,
                                                            int width, double margin);
};

}  // namespace tuvo
