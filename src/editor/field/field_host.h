#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/editing/editor_text_value.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace tuvo {

using markdown::EditorSelection;
using markdown::EditorTextValue;
using markdown::TextAffinity;
using markdown::TextRange;

// Why the field's value changes; the field treats keyboard, long press and drag specially.
enum class SelectionCause : quint8 { keyboard, tap, doubleTap, longPress, drag, toolbar };

struct TextPosition {
  qsizetype offset = 0;
  TextAffinity affinity = TextAffinity::Downstream;
  friend bool operator==(const TextPosition &, const TextPosition &) = default;
};

// What the field's keyboard, pointer, clipboard and accessibility logic needs of the text
// field. The widget implements it; the tests use a fixed-width fake.
//
// Geometry is in content coordinates: field-local x, y with the scroll offset added, so line
// 0 starts at y = 0 whatever the scroll position.
class FieldHost {
public:
  virtual ~FieldHost() = default;

  // --- editing state ---
  [[nodiscard]] virtual const EditorTextValue &value() const = 0;
  [[nodiscard]] virtual bool readOnly() const = 0;
  [[nodiscard]] virtual bool hasFocus() const = 0;
  // The field's one entry for changes (formatters, reveal, overlay, input method).
  virtual void applyEditingValue(const EditorTextValue &value, SelectionCause cause) = 0;
  // The same for an edit of the current value whose whole change lies in `known` (the key's
  // range), so that neither the field nor what it tells has to compare the texts.
  virtual void applyEdit(const EditorTextValue &value, const ChangedRange &known, SelectionCause cause) {
    (void)known;
    applyEditingValue(value, cause);
  }

  // --- geometry over the line layout (content coordinates) ---
  // The text position under a point; at or below the last line, the text length.
  [[nodiscard]] virtual TextPosition positionAt(QPointF contentPoint) const = 0;
  // The caret rectangle of a position; none before the field is laid out.
  [[nodiscard]] virtual std::optional<QRectF> caretRectFor(TextPosition position) const = 0;
  // The visual row holding the position. Rows tile the content: the first row of a line
  // starts at the line's top and its last row ends at the line's bottom, so the point just
  // above or below a row lies in the neighbouring row. None before layout.
  [[nodiscard]] virtual std::optional<QRectF> rowRectAt(TextPosition position) const = 0;
  // [start, end] of the visual row around a downstream offset, in whole-text offsets.
  [[nodiscard]] virtual TextRange lineBoundaryAt(qsizetype offset) const = 0;
  // Height of all lines, tail space excluded.
  [[nodiscard]] virtual double contentHeight() const = 0;
  // Boxes of a range, line by line; empty when nothing of it is laid out.
  [[nodiscard]] virtual QList<QRectF> textBoxesFor(TextRange range) const = 0;

  // --- scrolling ---
  [[nodiscard]] virtual double scrollOffset() const = 0;
  [[nodiscard]] virtual double maxScrollOffset() const = 0;
  [[nodiscard]] virtual double viewportHeight() const = 0;
  // Jumps without animation; the host clamps.
  virtual void jumpTo(double offset) = 0;
  // Scrolls so that the position is visible (end of text: end of content, tail space too).
  virtual void revealPosition(TextPosition position) = 0;

  // --- context toolbar and keyboard ---
  [[nodiscard]] virtual bool toolbarShown() const = 0;
  virtual bool showToolbar() = 0;
  virtual void hideToolbar(bool hideHandles = true) = 0;
  // With focus: shows or connects platform text input; without: requests focus.
  virtual void requestKeyboard() = 0;
};

}  // namespace tuvo
