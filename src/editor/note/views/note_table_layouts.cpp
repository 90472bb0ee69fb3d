#include "editor/note/views/note_table_layouts.h"

#include "core/text/changed_range.h"
#include "editor/markdown/editing/note_text.h"
#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/views/table_block_painter.h"
#include "editor/note/cell_styles.h"
#include "kit/theme/ui_theme.h"

#include <QHash>

#include <algorithm>
#include <tuple>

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
      m_registry(std::move(measurer), [&controller](const markdown::RunStyle &base,
                                                    const QList<markdown::MarkdownStyle> &styles, const QString &text) {
        const UiTheme &theme = controller.theme();
        // The code string colour is the theme's sage made readable: the positive colour.
        return numericCellStyle(
            markdown::styleFor(base, styles, theme.accentText, {theme, controller.writingFont()}, text), styles, text,
            {theme.codeString, theme.textSecondary});
      }) {}

NoteTableLayouts::~NoteTableLayouts() {
  dispose();
}

void NoteTableLayouts::follow(markdown::NoteText *document) {
  unfollow();
  m_document = document;
  if (!document) return;
  m_listenToken = document->listen([this](const markdown::TextChange &change) {
    if (!m_edited) {
      m_edited = true;
      m_editStart = change.start;
      m_editOldEnd = change.oldEnd;
      m_editNewEnd = change.newEnd();
      return;
    }
    // The union of the edits so far, in the text of the last lay-out and in the text now.
    const qsizetype shiftBefore = m_editNewEnd - m_editOldEnd;
    m_editOldEnd = std::max(m_editOldEnd, change.oldEnd - shiftBefore);
    m_editNewEnd = std::max(change.newEnd(), m_editNewEnd + change.shift());
    m_editStart = std::min(m_editStart, change.start);
  });
}

void NoteTableLayouts::unfollow() {
  if (m_document) m_document->unlisten(m_listenToken);
  m_document = nullptr;
  m_laidDocument = false;
  m_edited = false;
}

ChangedRange NoteTableLayouts::editSinceLastLayOut(const QString &oldText, const QString &text) {
  const bool known = m_laidDocument && m_document && text.isSharedWith(m_document->text());
  if (known && !m_edited) return {text.size(), text.size(), text.size()};
  if (known && m_editStart >= 0 && m_editStart <= m_editOldEnd && m_editOldEnd <= oldText.size() &&
      m_editStart <= m_editNewEnd && m_editNewEnd <= text.size() &&
      oldText.size() - m_editOldEnd == text.size() - m_editNewEnd)
    return {m_editStart, m_editOldEnd, m_editNewEnd};
  ++m_comparisons;
  return changedRange(oldText, text);
}

void NoteTableLayouts::noteLaidText(const QString &text) {
  m_laidDocument = m_document && text.isSharedWith(m_document->text());
  m_edited = false;
}

void NoteTableLayouts::dispose() {
  unfollow();
  *m_alive = false;
  for (Laid &l : m_laid)
    if (l.layout) l.layout->dispose();
  m_laid.clear();
  m_heights = {};
  m_registry.dispose();
  m_parsed.reset();
}

namespace {

// `a` moved by `shift` is `b`: a table after the edit that the edit left alone.
bool sameTableMoved(const markdown::TableSpan &a, const markdown::TableSpan &b, qsizetype shift) {
  if (a.start + shift != b.start || a.end + shift != b.end || a.delimiterStart + shift != b.delimiterStart ||
      a.delimiterEnd + shift != b.delimiterEnd || a.alignments != b.alignments)
    return false;
  // Rows the parse moved with the text share their list: compared without reading a row.
  return a.rows.shiftedBy(shift) == b.rows;
}

QStringView tableTextOf(const QString &text, const markdown::TableSpan &table) {
  const qsizetype a = std::clamp<qsizetype>(table.start, 0, text.size());
  return QStringView(text).mid(a, std::clamp<qsizetype>(table.end, a, text.size()) - a);
}

using HeightRow = markdown::TableRowHeights::Row;

const HeightRow *firstRowFrom(const markdown::TableRowHeights &heights, qsizetype start) {
  const HeightRow *rows = heights.data();
  return std::lower_bound(rows, rows + heights.size(), start,
                          [](const HeightRow &r, qsizetype s) { return r.first < s; });
}

// The old rows [a, b), moved by the edit, are the new rows [c, d): nothing but offsets changed.
bool sameRowsMoved(const HeightRow *a, const HeightRow *b, const HeightRow *c, const HeightRow *d,
                   const ChangedRange &edit) {
  if (b - a != d - c) return false;
  for (; a != b; ++a, ++c) {
    if (a->first >= edit.start && a->first < edit.oldEnd) return false;
    const qsizetype moved = a->first < edit.start ? a->first : a->first + edit.shift();
    if (moved != c->first || a->second != c->second) return false;
  }
  return true;
}

// How many tables at the head and at the tail the parse took over from the last one
// (before the stretch it made anew, and after it, moved), less those the edit reaches.
std::pair<qsizetype, qsizetype> keptByParse(const markdown::SpanList<markdown::TableSpan> &oldTables,
                                            const markdown::SpanList<markdown::TableSpan> &tables,
                                            const ChangedRange &stretch, const ChangedRange &edit) {
  const qsizetype oldCount = oldTables.size(), newCount = tables.size();
  const auto leading = [&tables](auto &&test) {
    return qsizetype(std::partition_point(tables.cbegin(), tables.cend(), test) - tables.cbegin());
  };
  const qsizetype head =
      leading([&](const markdown::TableSpan &t) { return t.start < stretch.start && t.end <= edit.start; });
  const qsizetype tailFrom =
      leading([&](const markdown::TableSpan &t) { return t.start < stretch.newEnd || t.start <= edit.newEnd; });
  const qsizetype tail = newCount - tailFrom;
  // Both parses hold them, in the same places: anything else is left to the comparisons.
  if (head + tail > std::min(oldCount, newCount)) return {0, 0};
  if (head > 0 && oldTables[head - 1].start != tables[head - 1].start) return {0, 0};
  if (tail > 0 && (oldTables[oldCount - tail].start < stretch.oldEnd ||
                   oldTables[oldCount - tail].start + edit.shift() != tables[tailFrom].start))
    return {0, 0};
  return {head, tail};
}

}  // namespace

bool NoteTableLayouts::layOut(const markdown::RunStyle &body, double columnWidth, double minRowHeight,
                              quintptr themeKey) {
  markdown::TableLayoutSettings settings;
  settings.baseStyle = body;
  // Cell lines are 4/3 of the font size high.
  settings.baseStyle.text.height = 4.0 / 3;
  settings.availableWidth = columnWidth;
  settings.minRowHeight = minRowHeight;
  settings.themeKey = themeKey;
  // Line heights go to the styling in units of the body's line, as its other metrics do.
  const double unit = markdown::lineScale(body);
  const markdown::ParsedNotePtr parsed = m_controller.parsedNote(m_controller.text());
  const bool sameSettings =
      m_parsed && settings == m_settings && unit == m_unit && m_laid.size() == size_t(m_parsed->spans().tables.size());
  if (sameSettings && parsed == m_parsed) {
    noteLaidText(parsed->text());
    return false;
  }
  if (!sameSettings) {
    for (Laid &l : m_laid)
      if (l.layout) l.layout->dispose();
    m_laid.clear();
  }

  static const markdown::SpanList<markdown::TableSpan> kNoTables;
  const QString &text = parsed->text();
  const QString oldText = m_parsed ? m_parsed->text() : QString();
  const auto &tables = parsed->spans().tables;
  const auto &oldTables = sameSettings ? m_parsed->spans().tables : kNoTables;
  const ChangedRange edit = editSinceLastLayOut(oldText, text);
  const qsizetype oldCount = oldTables.size(), newCount = tables.size();

  // Tables before and after the edit whose text and rows it left alone keep their layouts.
  // Any of them may parse otherwise (a fence or a quote the edit opened or closed): those
  // outside what the parse made anew are the old ones, moved; the others are compared.
  qsizetype head = 0;
  qsizetype tail = 0;
  if (const std::optional<ChangedRange> stretch =
          sameSettings ? m_controller.parseStretch(m_parsed, parsed) : std::nullopt;
      stretch && stretch->shift() == edit.shift())
    std::tie(head, tail) = keptByParse(oldTables, tables, *stretch, edit);
  while (head < oldCount && head < newCount && tables[head].end <= edit.start && oldTables[head] == tables[head])
    ++head;
  while (tail < oldCount - head && tail < newCount - head) {
    const markdown::TableSpan &now = tables[newCount - 1 - tail];
    if (now.start <= edit.newEnd || !sameTableMoved(oldTables[oldCount - 1 - tail], now, edit.shift())) break;
    ++tail;
  }

  // The tables in between: a layout of the same text is taken over, else the table is built,
  // with the unchanged rows of the edited table at the same place.
  // Those before and after them stay where they are: the middle is spliced in.
  std::vector<Laid> &old = m_laid;
  std::vector<Laid> middle;
  middle.reserve(size_t(newCount - tail - head));
  const qsizetype oldEnd = oldCount - tail;
  std::vector<bool> taken(size_t(std::max<qsizetype>(0, oldEnd - head)), false);
  QMultiHash<size_t, qsizetype> oldByText;  // old index by its table text's hash
  for (qsizetype j = head; j < oldEnd; ++j)
    if (old[size_t(j)].layout) oldByText.insert(qHash(tableTextOf(oldText, oldTables[j])), j);
  QMultiHash<size_t, qsizetype> newByText;  // new index, among those laid out in this pass
  const bool measures = columnWidth > 0 && unit > 0;
  qsizetype donorScan = head;  // new tables come in text order, as the old ones do
  for (qsizetype i = head; i < newCount - tail; ++i) {
    const markdown::TableSpan &table = tables[i];
    Laid next;
    if (measures && gridShowsAll(text, table)) {
      const QStringView source = tableTextOf(text, table);
      const size_t hash = qHash(source);
      for (auto it = newByText.constFind(hash); it != newByText.cend() && it.key() == hash; ++it) {
        if (tableTextOf(text, tables[*it]) != source) continue;
        Laid &twin = middle[size_t(*it - head)];
        twin.shared = next.shared = true;
        next.layout = twin.layout;
        break;
      }
      for (auto it = oldByText.constFind(hash); !next.layout && it != oldByText.cend() && it.key() == hash; ++it) {
        if (taken[size_t(*it - head)] || tableTextOf(oldText, oldTables[*it]) != source) continue;
        taken[size_t(*it - head)] = true;
        next.layout = old[size_t(*it)].layout;
        next.shared = old[size_t(*it)].shared;
      }
      if (!next.layout) {
        // The table the person just edited: same place, other text. A layout other tables
        // still show is not taken apart.
        Laid *donor = nullptr;
        while (donorScan < oldEnd && oldTables[donorScan].start < table.start) ++donorScan;
        if (donorScan < oldEnd && oldTables[donorScan].start == table.start && !taken[size_t(donorScan - head)]) {
          Laid &candidate = old[size_t(donorScan)];
          if (candidate.layout && !candidate.shared) {
            taken[size_t(donorScan - head)] = true;
            donor = &candidate;
          }
        }
        next.layout = m_registry.build(*parsed, table, settings, donor ? donor->layout.get() : nullptr);
        if (donor) donor->layout->dispose();
      }
      newByText.insert(hash, i);
    }
    next.measured = next.layout && next.layout->columnCount() > 0;
    next.drawn = next.measured && next.layout->rowHeights.size() >= table.rows.size();
    middle.push_back(std::move(next));
  }
  for (qsizetype j = head; j < oldEnd; ++j) {
    Laid &gone = old[size_t(j)];
    if (gone.layout && !gone.shared && !taken[size_t(j - head)]) gone.layout->dispose();
  }
  const auto from = old.begin() + ptrdiff_t(head);
  const qsizetype grown = qsizetype(middle.size()) - (oldEnd - head);
  if (grown > 0) old.insert(from + ptrdiff_t(oldEnd - head), size_t(grown), Laid{});
  if (grown < 0) old.erase(from + ptrdiff_t(middle.size()), from + ptrdiff_t(oldEnd - head));
  std::move(middle.begin(), middle.end(), old.begin() + ptrdiff_t(head));

  // The heights: those of the tables before the edit as they were, the rebuilt ones', and
  // those after the edit moved by it.
  const HeightRow *wasBegin = m_heights.data();
  const HeightRow *wasEnd = wasBegin + m_heights.size();
  const HeightRow *wasMiddle = head < oldCount ? firstRowFrom(m_heights, oldTables[head].start) : wasEnd;
  const HeightRow *wasTail = tail > 0 ? firstRowFrom(m_heights, oldTables[oldEnd].start) : wasEnd;
  if (!sameSettings) {
    wasMiddle = wasBegin;
    wasTail = wasEnd;
  }
  std::vector<HeightRow> rows;
  rows.reserve(size_t(m_heights.size() + 16));
  rows.insert(rows.end(), wasBegin, wasMiddle);
  const size_t middleStart = rows.size();
  for (qsizetype i = head; i < newCount - tail; ++i) {
    const Laid &l = m_laid[size_t(i)];
    if (!l.measured) continue;
    const markdown::TableSpan &table = tables[i];
    for (qsizetype r = 0; r < table.rows.size() && r < l.layout->rowHeights.size(); ++r)
      rows.emplace_back(table.rows[r].start, l.layout->rowHeights[r] / unit);
  }
  const size_t middleEnd = rows.size();
  for (const HeightRow *r = wasTail; r != wasEnd; ++r) rows.emplace_back(r->first + edit.shift(), r->second);
  const bool changed = !sameRowsMoved(wasMiddle, wasTail, rows.data() + middleStart, rows.data() + middleEnd, edit);

  m_settings = settings;
  m_unit = unit;
  m_parsed = parsed;
  m_heights = markdown::TableRowHeights(std::move(rows));
  m_controller.setTableRowHeights(m_heights);
  noteLaidText(text);
  return changed;
}

const NoteTableLayouts::Laid *NoteTableLayouts::laidOf(const markdown::TableSpan &table) const {
  if (!m_parsed) return nullptr;
  const auto &tables = m_parsed->spans().tables;
  const auto it = std::partition_point(tables.cbegin(), tables.cend(),
                                       [&table](const markdown::TableSpan &t) { return t.start < table.start; });
  if (it == tables.cend() || *it != table) return nullptr;
  const size_t index = size_t(it - tables.cbegin());
  return index < m_laid.size() ? &m_laid[index] : nullptr;
}

std::shared_ptr<const markdown::TableLayoutCache> NoteTableLayouts::layoutOf(const markdown::TableSpan &table) {
  if (!*m_alive) return nullptr;
  const Laid *laid = laidOf(table);
  if (!laid || !laid->drawn) return nullptr;
  if (laid->layout->table == table) return laid->layout;
  return markdown::TableLayoutCache::rebind(*laid->layout, table);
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

std::optional<TableCellHit> NoteTableLayouts::cellAt(const markdown::FieldLineLayout &lines, double yOffset,
                                                     double left, QPointF point) {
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

// The first table ending at or after `offset`: tables come in text order and apart.
std::optional<markdown::TableSpan> firstTableReaching(const markdown::SpanList<markdown::TableSpan> &tables,
                                                      qsizetype offset) {
  const auto it = std::partition_point(tables.cbegin(), tables.cend(),
                                       [offset](const markdown::TableSpan &t) { return t.end < offset; });
  if (it == tables.cend()) return std::nullopt;
  return *it;
}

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

std::optional<QList<QRectF>> NoteTableLayouts::rowSelectionRects(const markdown::FieldLineLayout &lines, double yOffset,
                                                                 double left, qsizetype lineStart, qsizetype from,
                                                                 qsizetype to) {
  if (!m_parsed) return std::nullopt;
  if (const std::optional<markdown::TableSpan> found = firstTableReaching(m_parsed->spans().tables, lineStart + 1)) {
    const markdown::TableSpan &table = *found;
    if (lineStart < table.start) return std::nullopt;
    const std::shared_ptr<const markdown::TableLayoutCache> layout = layoutOf(table);
    if (!layout) return std::nullopt;
    const auto it = std::find_if(table.rows.begin(), table.rows.end(),
                                 [lineStart](const markdown::TableRowSpan &r) { return r.start == lineStart; });
    if (it == table.rows.end()) return QList<QRectF>{};
    const int row = int(it - table.rows.begin());
    const markdown::TableRowSpan span = *it;  // rows are read by value
    const RowBand band = rowBandOf(lines, yOffset, table, row);
    if (!band || row >= layout->rows.size()) return QList<QRectF>{};
    TableRowSelectionInput input;
    input.columnWidths = layout->columnWidths;
    input.left = left;
    input.top = band->first;
    input.rowHeight = band->second - band->first;
    input.rowLength = span.end - span.start;
    for (const markdown::TableCellSpan &cell : span.cells)
      input.cells.append({cell.start - span.start, cell.end - span.start});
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
  if (const std::optional<markdown::TableSpan> found = firstTableReaching(m_parsed->spans().tables, offset)) {
    const markdown::TableSpan &table = *found;
    if (offset < table.start) return std::nullopt;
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

QList<TableGeometry> NoteTableLayouts::tableBounds(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                   qsizetype firstVisible, qsizetype lastVisible) {
  QList<TableGeometry> bounds;
  if (!m_parsed) return bounds;
  // Tables are in text order and apart: only those on screen are measured.
  const auto &tables = m_parsed->spans().tables;
  const auto first = std::partition_point(
      tables.cbegin(), tables.cend(), [firstVisible](const markdown::TableSpan &t) { return t.end < firstVisible; });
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
