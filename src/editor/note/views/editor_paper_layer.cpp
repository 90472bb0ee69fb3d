/*
 * Paints the note's background and ruled lines from values pushed in by its setters, which store
 * what changed and schedule a repaint. paintEvent works out every line position from the stored
 * values alone, so the setters may run in any order.
 */
#include "editor/note/views/editor_paper_layer.h"

#include "editor/note/views/editor_body_layout.h"
#include "kit/theme/ui_theme.h"

#include <QPainter>

namespace tuvo {

EditorPaperLayer::EditorPaperLayer(QWidget *parent) : QWidget(parent) {
  // Mouse events pass through to the widgets around it, so the paper takes no click or drag.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditorPaperLayer::setTheme(const UiTheme &theme) {
  m_background = editorBackground(theme).toQColor();
  m_wash = theme.paperWash.toQColor();
  m_line = theme.paperLine.toQColor();
  update();
}

void EditorPaperLayer::setPaper(PaperStyle style, double spacing, double firstLine, double leftMargin) {
  // paintEvent divides by the spacing and steps its loop by it, so zero would keep that loop from
  // ending. Clamping before the comparison lets a repeated 0 match the stored 1.
  spacing = std::max(1.0, spacing);
  // Every build sets it: the paper lies under the whole editor, and painting it again
  // paints everything over it.
  if (style == m_style && spacing == m_spacing && firstLine == m_firstLine && leftMargin == m_leftMargin) return;
  m_style = style;
  m_spacing = spacing;
  m_firstLine = firstLine;
  m_leftMargin = leftMargin;
  update();
}

void EditorPaperLayer::setScrollOffset(double offset) {
  if (offset == m_scroll) return;
  m_scroll = offset;
  // Plain paper has no lines to move, but the offset is kept for a later switch to ruled paper.
  if (m_style != PaperStyle::plain) update();
}

void EditorPaperLayer::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), m_background);
  if (m_style == PaperStyle::plain) return;
  if (m_style == PaperStyle::notepad) painter.fillRect(rect(), m_wash);
  painter.setPen(QPen(m_line, 1));
  const double top = m_firstLine - m_scroll;
  // Only the lines on screen: the first at or below the top edge.
  const double skip = top < 0 ? std::ceil(-top / m_spacing) : 0;
  // With the first line at 10, scroll 100 and spacing 24, top is -90, skip is ceil(3.75) = 4 and
  // drawing starts at y = 6.
  for (double y = top + skip * m_spacing; y <= height(); y += m_spacing) {
    if (y < 0) continue;
    // The half centres the one-unit pen on a pixel row.
    const double snapped = std::round(y) + 0.5;
    painter.drawLine(QPointF(0, snapped), QPointF(width(), snapped));
  }
  if (m_style == PaperStyle::notepad && m_leftMargin > 0) {
    const double x = std::round(m_leftMargin / 2) + 0.5;
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
  }
}

}  // namespace tuvo
