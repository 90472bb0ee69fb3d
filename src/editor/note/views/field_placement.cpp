/*
 * Turns the field's layout into coordinates for a layer painted along with its text.
 * fieldPlacementOf lays out the viewport first, then records offsets and the visible range, while
 * the line lookup and box callback it hands over go on reading the live field. fieldLinesOf gives
 * the line lookup alone.
 */
#include "editor/note/views/field_placement.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"

#include <QPointer>

#include <algorithm>

namespace tuvo {
namespace {

// The field's line index and heights as the decoration layer reads them. Offsets and lines
// beyond the text are clamped: the layer may paint a parse one keystroke older than the lines.
class FieldLines final : public markdown::FieldLineLayout {
public:
  explicit FieldLines(const EditorTextField &field) : m_field(field) {}

  [[nodiscard]] int lineOf(qsizetype offset) const override {
    const qsizetype count = m_field.lineIndex().lineCount();
    if (count == 0) return 0;
    return int(std::clamp<qsizetype>(m_field.lineIndex().lineOf(std::max<qsizetype>(offset, 0)), 0, count - 1));
  }
  [[nodiscard]] double lineTop(int line) const override {
    const qsizetype count = m_field.lineIndex().lineCount();
    // The line count itself is let through, one past the last line: with 3 lines, 3 stays 3 and 7
    // becomes 3. A top the field cannot give reads as 0.
    return m_field.lineTop(std::clamp<qsizetype>(line, 0, count)).value_or(0);
  }

private:
  // A plain reference, so the field must outlive this object however many callers share it.
  const EditorTextField &m_field;
};

}  // namespace

std::shared_ptr<const markdown::FieldLineLayout> fieldLinesOf(const EditorTextField &field) {
  return std::make_shared<FieldLines>(field);
}

std::optional<markdown::FieldPlacement> fieldPlacementOf(EditorTextField &field, double viewportTop) {
  field.layoutViewport();
  if (!field.lineLayout().hasHeights() || field.lineIndex().lineCount() == 0) return std::nullopt;
  const double scroll = field.scrollOffset();
  const double side = field.fieldStyle().sidePadding;
  markdown::FieldPlacement placement;
  placement.lines = std::make_shared<FieldLines>(field);
  // With viewportTop 10 and scroll 200 this is -190, so content at 230 falls at 40 in the layer.
  placement.yOffset = viewportTop - scroll;
  placement.left = side;
  placement.textWidth = field.lineLayout().width().value_or(std::max(0.0, field.viewport()->width() - 2 * side));
  // The callback may be kept longer than the field lives; it then gives no boxes.
  QPointer<EditorTextField> live(&field);
  placement.textBoxes = [live, side](qsizetype start, qsizetype end) {
    QList<QRectF> boxes;
    if (!live) return boxes;
    boxes = live->textBoxesFor({start, end});
    // The side padding is taken off because placement.left already carries it.
    for (QRectF &box : boxes) box.translate(-side, 0);
    return boxes;
  };
  placement.band = std::pair{viewportTop, viewportTop + field.viewportHeight()};
  placement.firstVisible = field.positionAt(QPointF(0, scroll)).offset;
  // One past the offset at the viewport's bottom right corner, so the text there stays inside the
  // range.
  placement.lastVisible =
      field.positionAt(QPointF(field.viewport()->width(), scroll + field.viewportHeight())).offset + 1;
  return placement;
}

}  // namespace tuvo
