// The text field's geometry over its line layout, in content coordinates.

#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"

#include <algorithm>

namespace tuvo {

using markdown::EditorSelection;
using markdown::TextAffinity;

// --- geometry ---

double EditorTextField::layoutWidth() const {
  if (m_wrapWidth) {
    return std::max(*m_wrapWidth, 0.0);
  }
  return std::max(double(viewport()->width()) - 2 * m_style.sidePadding, 0.0);
}

std::optional<double> EditorTextField::lineTop(qsizetype line) const {
  if (!m_layout->hasHeights() || line < 0 || line > m_lines->lineCount()) {
    return std::nullopt;
  }
  return m_layout->heights().prefixSum(line);
}

std::optional<QRectF> EditorTextField::caretRectFor(TextPosition position) const {
  if (!m_layout->hasHeights()) {
    return std::nullopt;
  }
  const qsizetype offset = std::clamp<qsizetype>(position.offset, 0, m_value.text.size());
  const qsizetype line = m_lines->lineOf(offset);
  if (m_layout->lineInfo(line).hidden) {
    return std::nullopt;
  }
  m_layout->measureLine(line);
  const LineLayout &painter = m_layout->linePainter(line);
  QRectF rect = painter.caretRect(int(offset - m_lines->lineStart(line)),
                                  position.affinity == TextAffinity::Upstream);
  if (m_style.caretHeight) {
    const double centre = rect.center().y();
    rect.setTop(centre - *m_style.caretHeight / 2);
    rect.setHeight(*m_style.caretHeight);
  }
  rect.setWidth(m_style.caretWidth);
  const double x = std::clamp(rect.left(), 0.0, std::max(layoutWidth() - m_style.caretWidth, 0.0));
  rect.moveLeft(x + m_style.sidePadding);
  rect.translate(0, m_layout->heights().prefixSum(line));
  return rect;
}

std::optional<QRectF> EditorTextField::rowRectAt(TextPosition position) const {
  if (!m_layout->hasHeights()) {
    return std::nullopt;
  }
  const qsizetype offset = std::clamp<qsizetype>(position.offset, 0, m_value.text.size());
  const qsizetype line = m_lines->lineOf(offset);
  const double height = m_layout->measureLine(line);
  const double top = m_layout->heights().prefixSum(line);
  if (height <= 0) {
    return QRectF(m_style.sidePadding, top, layoutWidth(), 0);
  }
  const LineLayout &painter = m_layout->linePainter(line);
  const int local = int(offset - m_lines->lineStart(line));
  int row = painter.rowOf(local);
  if (position.affinity == TextAffinity::Upstream && row > 0) {
    const QRectF previous = painter.caretRect(local, true);
    const QRectF current = painter.caretRect(local, false);
    if (previous.top() < current.top()) {
      --row;
    }
  }
  QRectF band = painter.rowRect(row);
  // Rows tile the line: the first starts at its top, the last ends at its bottom.
  double bandTop = band.top();
  double bandBottom = band.bottom();
  if (row == 0) {
    bandTop = 0;
  }
  if (row == painter.lineCount() - 1) {
    bandBottom = height;
  }
  return QRectF(m_style.sidePadding, top + bandTop, layoutWidth(), bandBottom - bandTop);
}

TextRange EditorTextField::lineBoundaryAt(qsizetype offset) const {
  offset = std::clamp<qsizetype>(offset, 0, m_value.text.size());
  const qsizetype line = m_lines->lineOf(offset);
  const qsizetype start = m_lines->lineStart(line);
  const qsizetype end = m_lines->lineEnd(line);
  if (!m_layout->hasHeights() || m_layout->lineInfo(line).hidden) {
    return {start, end};
  }
  m_layout->measureLine(line);
  const LineLayout &painter = m_layout->linePainter(line);
  const int row = painter.rowOf(int(offset - start));
  // Row starts of the line's own text: the painter's rows in committed offsets.
  qsizetype rowStart = start;
  qsizetype rowEnd = end;
  for (qsizetype o = start; o <= end; ++o) {
    const int r = painter.rowOf(int(o - start));
    if (r < row) {
      rowStart = o + 1;
    } else if (r > row) {
      rowEnd = o;
      break;
    }
  }
  return {std::min(rowStart, end), rowEnd};
}

TextPosition EditorTextField::positionAt(QPointF contentPoint) const {
  if (!m_layout->hasHeights() || m_lines->lineCount() == 0) {
    return {m_value.text.size(), TextAffinity::Downstream};
  }
  BlockHeightIndex &heights = m_layout->heights();
  double y = contentPoint.y();
  if (y >= heights.total()) {
    return {m_value.text.size(), TextAffinity::Downstream};
  }
  y = std::max(y, 0.0);
  qsizetype line = heights.blockAt(y);
  m_layout->measureLine(line);
  // Measuring may have changed the line's height: ask again with true heights.
  line = heights.blockAt(y);
  while (line + 1 < m_lines->lineCount() && heights.heightAt(line) <= 0) {
    ++line;
  }
  m_layout->measureLine(line);
  const LineLayout &painter = m_layout->linePainter(line);
  const QPointF local(contentPoint.x() - m_style.sidePadding, y - heights.prefixSum(line));
  const qsizetype length = m_lines->line(line).size();
  const qsizetype hit = std::min<qsizetype>(painter.hitTest(local), length);
  return {m_lines->lineStart(line) + hit, TextAffinity::Downstream};
}

QList<QRectF> EditorTextField::textBoxesFor(TextRange range) const {
  QList<QRectF> boxes;
  const qsizetype start = std::clamp<qsizetype>(std::min(range.start, range.end), 0, m_value.text.size());
  const qsizetype end = std::clamp<qsizetype>(std::max(range.start, range.end), 0, m_value.text.size());
  if (!m_layout->hasHeights() || start >= end) {
    return boxes;
  }
  BlockHeightIndex &heights = m_layout->heights();
  const double vh = viewportHeight();
  const double low = scrollOffset() - vh;
  const double high = scrollOffset() + 2 * vh;
  qsizetype first = m_lines->lineOf(start);
  first = std::max(first, heights.blockAt(low));
  const qsizetype last = m_lines->lineOf(end);
  for (qsizetype line = first; line <= last && line < m_lines->lineCount(); ++line) {
    if (heights.prefixSum(line) > high) {
      break;
    }
    if (m_layout->lineInfo(line).hidden) {
      continue;
    }
    const qsizetype a = m_lines->lineStart(line);
    const qsizetype e = m_lines->lineEnd(line);
    const qsizetype s = std::max(start, a) - a;
    const qsizetype t = std::min(end, e) - a;
    m_layout->measureLine(line);
    const double top = heights.prefixSum(line);
    const LineLayout &painter = m_layout->linePainter(line);
    if (s == t) {
      // An empty line inside a multi-line range shows a band one space wide.
      if (a == e && end > e && line + 1 < m_lines->lineCount()) {
        const QRectF row = painter.rowRect(0);
        const double space = m_layout->measureText(QStringLiteral(" ")).width();
        boxes.append(QRectF(row.left() + m_style.sidePadding, top + row.top(), space, row.height()));
      }
      continue;
    }
    for (QRectF box : painter.boxesFor(int(s), int(t))) {
      boxes.append(box.translated(m_style.sidePadding, top));
    }
  }
  return boxes;
}

QList<QRectF> EditorTextField::selectionRects() const {
  return textBoxesFor({selection().start(), selection().end()});
}

double EditorTextField::lineHeightAt(qsizetype offset) const {
  if (!m_layout->hasHeights()) {
    return 0;
  }
  const qsizetype line = m_lines->lineOf(std::clamp<qsizetype>(offset, 0, m_value.text.size()));
  const LineLayout &painter = m_layout->linePainter(line);
  const QRectF row = painter.rowRect(painter.rowOf(int(offset - m_lines->lineStart(line))));
  return row.height();
}

std::optional<std::pair<double, double>> EditorTextField::lineSpan(const markdown::TableSpan &table, int row) const {
  if (row < 0 || row >= table.rows.size() || !m_layout->hasHeights()) {
    return std::nullopt;
  }
  const markdown::TableRowSpan &span = table.rows[row];
  const qsizetype start = std::clamp<qsizetype>(span.start, 0, m_value.text.size());
  qsizetype end = span.isHeader ? table.delimiterEnd : span.end;
  end = std::clamp<qsizetype>(end, 0, m_value.text.size());
  const std::optional<double> top = lineTop(m_lines->lineOf(start));
  const std::optional<double> bottom = lineTop(m_lines->lineOf(std::max(start, end - 1)) + 1);
  if (!top || !bottom || *top >= *bottom) {
    return std::nullopt;
  }
  const double y = viewport()->mapTo(window(), QPoint(0, 0)).y() - scrollOffset();
  return std::pair(*top + y, *bottom + y);
}

QRectF EditorTextField::cursorRectangle() const {
  const EditorSelection s = m_value.selection;
  if (!s.isValid()) {
    return {};
  }
  const std::optional<QRectF> rect = caretRectFor({s.extent, s.affinity});
  return rect ? rect->translated(0, -scrollOffset()) : QRectF();
}

}  // namespace tuvo
