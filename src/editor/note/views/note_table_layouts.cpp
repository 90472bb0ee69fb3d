#include "editor/note/views/note_table_layouts.h"

#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/views/table_block_painter.h"
#include "editor/note/cell_styles.h"
#include "ui/theme/ui_theme.h"

#include <algorithm>

namespace tuvo {
namespace {

// Text the grid would not show keeps the whole table as text: a cell past the header's
// columns (as when typing after the last pipe), or rows inside a quote or a list item,
// whose markers the grid would cover.
bool gridShowsAll(const QString &text, const markdown::TableSpan &table) {
  const int columns = table.columnCount();
  for (const markdown::TableRowSpan &row : table.rows) {
    const qsizetype a = std::clamp<qsizetype>(row.start, 0, text.size());
    const qsizetype b = std::clamp<qsizetype>(row.end, a, text.size());
    if (a > 0 && text[a - 1] != u'\n') return false;
    if (markdown::tableRowCellCount(QStringView(text).mid(a, b - a)) > columns) return false;
  }
  return true;
}

}  // namespace

NoteTableLayouts::NoteTableLayouts(markdown::NoteTextController &controller,
                                   std::shared_ptr<const markdown::TextMeasurer> measurer)
    : m_controller(controller),
      m_registry(std::move(measurer),
                 [&controller](const markdown::RunStyle &base, const QList<markdown::MarkdownStyle> &styles,
                               const QString &text) {
                   const UiTheme &theme = controller.theme();
                   // The code string colour is the theme's sage made readable: the positive colour.
                   return numericCellStyle(
                       markdown::styleFor(base, styles, theme.accentText, {theme, controller.writingFont()}, text),
                       styles, text, {theme.codeString, theme.textSecondary});
                 }) {}

NoteTableLayouts::~NoteTableLayouts() { dispose(); }

void NoteTableLayouts::dispose() {
  *m_alive = false;
  m_registry.dispose();
  m_parsed.reset();
}

bool NoteTableLayouts::layOut(const markdown::RunStyle &body, double columnWidth, double minRowHeight,
                              quintptr themeKey) {
  markdown::TableLayoutSettings settings;
  settings.baseStyle = body;
  // Cell lines are 4/3 of the font size high.
  settings.baseStyle.text.height = 4.0 / 3;
  settings.availableWidth = columnWidth;
  settings.minRowHeight = minRowHeight;
  settings.themeKey = themeKey;
  m_settings = settings;
  m_parsed = m_controller.parsedNote(m_controller.text());
  QMap<qsizetype, double> heights;
  // Line heights go to the styling in units of the body's line, as its other metrics do.
  const double unit = markdown::lineScale(body);
  if (columnWidth > 0 && unit > 0) {
    for (const markdown::TableSpan &table : m_parsed->spans().tables) {
      if (!gridShowsAll(m_parsed->text(), table)) continue;
      const std::shared_ptr<const markdown::TableLayoutCache> layout = m_registry.lookup(m_parsed, table, settings);
      if (!layout || layout->columnCount() == 0) continue;
      for (int i = 0; i < table.rows.size() && i < layout->rowHeights.size(); ++i)
        heights.insert(heights.cend(), table.rows[i].start, layout->rowHeights[i] / unit);  // rows come in order
    }
  }
  if (heights == m_heights) return false;
  m_heights = heights;
  m_controller.setTableRowHeights(std::move(heights));
  return true;
}

std::shared_ptr<const markdown::TableLayoutCache> NoteTableLayouts::layoutOf(const markdown::TableSpan &table) {
  if (!m_parsed || !*m_alive) return nullptr;
  for (const markdown::TableRowSpan &row : table.rows)
    if (!m_heights.contains(row.start)) return nullptr;
  return m_registry.lookup(m_parsed, table, m_settings);
}

std::function<std::shared_ptr<const markdown::TableLayoutCache>(const markdown::TableSpan &)>
NoteTableLayouts::layoutSource() {
  std::weak_ptr<bool> alive = m_alive;
  return [this, alive](const markdown::TableSpan &table) -> std::shared_ptr<const markdown::TableLayoutCache> {
    const std::shared_ptr<bool> live = alive.lock();
    if (!live || !*live) return nullptr;
    return layoutOf(table);
  };
}

std::optional<TableCellHit> NoteTableLayouts::cellAt(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                     QPointF point) {
  if (!m_parsed) return std::nullopt;
  for (const markdown::TableSpan &table : m_parsed->spans().tables) {
    const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
    if (!layout || point.x() < left || point.x() >= left + layout->totalWidth()) continue;
    for (int i = 0; i < table.rows.size(); ++i) {
      const markdown::TableRowSpan &row = table.rows[i];
      const qsizetype end = row.isHeader ? std::max(row.end, table.delimiterEnd) : row.end;
      const auto band = markdown::tableRowBand(lines, yOffset, row.start, end);
      if (!band || point.y() < band->first || point.y() >= band->second) continue;
      double x = left;
      for (int j = 0; j < layout->columnCount(); ++j) {
        x += layout->columnWidths[j];
        if (point.x() < x) return TableCellHit{table.start, i, j};
      }
    }
  }
  return std::nullopt;
}

namespace {

RowBand rowBandOf(const markdown::FieldLineLayout &lines, double yOffset, const markdown::TableSpan &table, int row) {
  if (row < 0 || row >= table.rows.size()) return std::nullopt;
  const markdown::TableRowSpan &span = table.rows[row];
  // The header's band also covers the alignment row, which has no grid row of its own.
  const qsizetype end = span.isHeader ? std::max(span.end, table.delimiterEnd) : span.end;
  return markdown::tableRowBand(lines, yOffset, span.start, end);
}

}  // namespace

std::optional<QRectF> NoteTableLayouts::cellRect(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                 const markdown::TableSpan &table, int row, int column) {
  const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
  if (!layout) return std::nullopt;
  return cellRectOf(layout->columnWidths, rowBandOf(lines, yOffset, table, row), column, left);
}

namespace {

// Where a cell's paragraph is drawn within its column: the lead inset and the free room
// its alignment puts before it.
double cellTextShift(const markdown::TableLayoutCache &layout, const markdown::TableSpan &table, int column,
                     const markdown::CellTextLayout &cell) {
  const double free =
      std::max(0.0, layout.columnWidths.value(column) - markdown::TableLayoutCache::kCellInset - cell.width());
  const markdown::MarkdownCellAlign align = table.alignmentOf(column);
  const double shift = align == markdown::MarkdownCellAlign::Center ? free / 2
                       : align == markdown::MarkdownCellAlign::End  ? free
                                                                     : 0;
  return markdown::TableLayoutCache::kCellInset / 2 + shift;
}

// A note offset within a cell (relative to its start) as an offset of its painted text:
// hidden markers and escapes are not painted.
qsizetype paintedOffset(const QList<qsizetype> &sourceOffsets, qsizetype offset) {
  return std::lower_bound(sourceOffsets.begin(), sourceOffsets.end(), offset) - sourceOffsets.begin();
}

}  // namespace

std::optional<QList<QRectF>> NoteTableLayouts::rowSelectionRects(const markdown::FieldLineLayout &lines,
                                                                 double yOffset, double left, qsizetype lineStart,
                                                                 qsizetype from, qsizetype to) {
  if (!m_parsed) return std::nullopt;
  for (const markdown::TableSpan &table : m_parsed->spans().tables) {
    if (lineStart < table.start || lineStart >= table.end) continue;
    const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
    if (!layout) return std::nullopt;
    const auto it = std::find_if(table.rows.begin(), table.rows.end(),
                                 [lineStart](const markdown::TableRowSpan &r) { return r.start == lineStart; });
    if (it == table.rows.end()) return QList<QRectF>{};
    const int row = int(it - table.rows.begin());
    const RowBand band = rowBandOf(lines, yOffset, table, row);
    if (!band || row >= layout->rows.size()) return QList<QRectF>{};
    TableRowSelectionInput input;
    input.columnWidths = layout->columnWidths;
    input.left = left;
    input.top = band->first;
    input.rowHeight = band->second - band->first;
    input.rowLength = it->end - it->start;
    for (const markdown::TableCellSpan &cell : it->cells) input.cells.append({cell.start - it->start, cell.end - it->start});
    const std::shared_ptr<const markdown::TableRowLayout> cells = layout->rows[row];
    input.cellTextBoxes = [&](int column, qsizetype a, qsizetype b) {
      QList<QRectF> boxes;
      const markdown::CellTextLayout *cell = layout->cell(row, column);
      if (!cell || column >= cells->offsetMaps.size()) return boxes;
      const QList<qsizetype> &map = cells->offsetMaps[column];
      const double shift = cellTextShift(*layout, table, column, *cell);
      for (const QRectF &box : cell->boxesFor(paintedOffset(map, a), paintedOffset(map, b)))
        boxes.append(box.translated(shift, 0));
      return boxes;
    };
    input.cellTextHeight = [&](int column) {
      const markdown::CellTextLayout *cell = layout->cell(row, column);
      return cell ? cell->height() : 0.0;
    };
    return tableRowSelectionRects(input, from, to);
  }
  return std::nullopt;
}

std::optional<QRectF> NoteTableLayouts::caretRect(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                  qsizetype offset) {
  if (!m_parsed) return std::nullopt;
  for (const markdown::TableSpan &table : m_parsed->spans().tables) {
    if (offset < table.start || offset > table.end) continue;
    const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
    if (!layout) return std::nullopt;
    const markdown::CellRef ref = table.cellAt(offset).value_or(markdown::CellRef{0, 0});
    const std::optional<QRectF> rect =
        cellRectOf(layout->columnWidths, rowBandOf(lines, yOffset, table, ref.row), ref.column, left);
    const markdown::CellTextLayout *cell = layout->cell(ref.row, ref.column);
    if (!rect || !cell || ref.row >= layout->rows.size()) return std::nullopt;
    const markdown::TableRowSpan &row = table.rows[ref.row];
    const QList<QList<qsizetype>> &maps = layout->rows[ref.row]->offsetMaps;
    const qsizetype cellStart = ref.column < row.cells.size() ? row.cells[ref.column].start : row.start;
    const qsizetype painted = paintedOffset(maps.value(ref.column), std::max<qsizetype>(0, offset - cellStart));
    const std::optional<QRectF> caret = cell->caretRect(painted);
    if (!caret) return std::nullopt;
    const double centring = (rect->height() - cell->height()) / 2;
    return caret->translated(rect->left() + cellTextShift(*layout, table, ref.column, *cell), rect->top() + centring);
  }
  return std::nullopt;
}

QList<TableGeometry> NoteTableLayouts::tableBounds(const markdown::FieldLineLayout &lines, double yOffset,
                                                   double left, qsizetype firstVisible, qsizetype lastVisible) {
  QList<TableGeometry> bounds;
  if (!m_parsed) return bounds;
  // Tables are in text order and apart: only those on screen are measured.
  const QList<markdown::TableSpan> &tables = m_parsed->spans().tables;
  const auto first = std::partition_point(tables.cbegin(), tables.cend(), [firstVisible](const markdown::TableSpan &t) {
    return t.end < firstVisible;
  });
  for (auto it = first; it != tables.cend() && it->start <= lastVisible; ++it) {
    const markdown::TableSpan &table = *it;
    const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
    if (!layout) continue;
    QList<RowBand> bands;
    for (int i = 0; i < table.rows.size(); ++i) bands.append(rowBandOf(lines, yOffset, table, i));
    if (auto g = tableGeometryOf(table.start, layout->columnWidths, layout->minimumWidths, layout->availableWidth,
                                 bands, left))
      bounds.append(std::move(*g));
  }
  return bounds;
}

std::optional<markdown::TableSpan> NoteTableLayouts::tableAt(qsizetype tableStart) const {
  if (!m_parsed) return std::nullopt;
  for (const markdown::TableSpan &table : m_parsed->spans().tables)
    if (table.start == tableStart) return table;
  return std::nullopt;
}

std::optional<double> NoteTableLayouts::averageCharWidth(qsizetype tableStart) {
  if (!m_parsed) return std::nullopt;
  for (const markdown::TableSpan &table : m_parsed->spans().tables)
    if (table.start == tableStart)
      if (const auto layout = layoutOf(table)) return layout->charWidth;
  return std::nullopt;
}

}  // namespace tuvo
