/*
 * Turns a parsed table into column widths, row heights and measured cell texts, and keeps the
 * result so that typing in a long note measures little again. A lookup tries the layouts of the
 * current parse first, then those of the parse before, and only then builds a new one, taking
 * unchanged rows from the layout the table had before the edit. A build measures cells, fits the
 * column widths and then wraps each cell to its column, in that order, because each step needs the
 * numbers of the one before. Rows are held by shared pointers and pass between layouts, while the
 * two generations decide when a layout lets go of them.
 */
#include "editor/markdown/table_layout_cache.h"

#include "editor/markdown/parsed_note_queries.h"
#include "editor/markdown/styling/find_in_note.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/table_geometry.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace tuvo::markdown {
namespace {

// Halvings of the search interval: 40 of them shrink a 1000 px range to about a billionth of a
// pixel.
constexpr int kFitSteps = 40;
constexpr double kRowPadding = 16;
// delimiterRow() never writes fewer than three dashes, so a count up to three cannot stand for a
// chosen width.
constexpr int kAutomaticDashes = 3;

double sumOf(const QList<double> &values) { return std::accumulate(values.cbegin(), values.cend(), 0.0); }

// The minimum wins over the cap, so a cap of 0 gives exactly the minimum widths. Both lists must
// have the same length.
QList<double> cappedWidths(const QList<double> &natural, const QList<double> &minimum, double cap) {
  QList<double> out;
  out.reserve(natural.size());
  for (qsizetype j = 0; j < natural.size(); ++j) out.append(std::max(minimum[j], std::min(natural[j], cap)));
  return out;
}

using DonorKey = std::pair<bool, QString>;

}  // namespace

double TableLayoutCache::totalWidth() const { return sumOf(columnWidths); }

// A row pointer is null once a successor layout has taken the row, and after dispose() there are
// no rows at all; both cases give null here.
const CellTextLayout *TableLayoutCache::cell(int row, int column) const {
  if (row < 0 || row >= rows.size() || !rows[row] || column < 0) return nullptr;
  const auto &cells = rows[row]->cells;
  return size_t(column) < cells.size() ? cells[size_t(column)].get() : nullptr;
}

// The copy has its own list of row pointers, so disposing the source later does not empty it.
std::shared_ptr<TableLayoutCache> TableLayoutCache::rebind(const TableLayoutCache &source, const TableSpan &table) {
  auto out = std::make_shared<TableLayoutCache>(source);
  out->table = table;
  return out;
}

// Whoever still holds this layout sees it without cells from here on, though its column widths
// stay. A text layout is freed only when no other layout shares its row.
void TableLayoutCache::dispose() {
  rows.clear();
  rowTexts.clear();
  rowHeights.clear();
}

QList<double> fitAutomaticWidths(const QList<double> &natural, const QList<double> &minimum, double available) {
  const qsizetype n = natural.size();
  if (n == 0) return {};
  if (sumOf(natural) <= available) return natural;
  const double minSum = sumOf(minimum);
  // Even the minimums do not fit. With more than 52 px a column they shrink in proportion:
  // minimums 100 and 200 in 150 px give 50 and 100. Otherwise all get an equal share: ten columns
  // in 500 px get 50 each.
  if (minSum > available) {
    QList<double> out;
    out.reserve(n);
    for (qsizetype j = 0; j < n; ++j)
      out.append(available > TableLayoutCache::kMinColumn * double(n) ? minimum[j] * available / minSum
                                                                      : available / double(n));
    return out;
  }
  // Finds the largest common cap that fits. The low end fits throughout, since a cap of 0 gives
  // the minimums, and the high end does not. Returning the low end therefore keeps the sum within
  // the available width.
  double low = 0, high = *std::max_element(natural.cbegin(), natural.cend());
  for (int i = 0; i < kFitSteps; ++i) {
    const double middle = (low + high) / 2;
    if (sumOf(cappedWidths(natural, minimum, middle)) <= available)
      low = middle;
    else
      high = middle;
  }
  return cappedWidths(natural, minimum, low);
}

QList<double> fitStoredWidths(const QList<double> &wanted, const QList<double> &minimum, double available) {
  const qsizetype n = wanted.size();
  QList<double> want;
  want.reserve(n);
  for (qsizetype j = 0; j < n; ++j) want.append(std::max(wanted[j], minimum[j]));
  const double wantSum = sumOf(want), minSum = sumOf(minimum);
  if (wantSum <= available) return want;
  QList<double> out;
  out.reserve(n);
  // Up to the minimums, each column shrinks in proportion but stops at 52 px, so the sum may
  // exceed the available width. Above them, every column gets the same fraction of what it wants
  // beyond its minimum; wantSum is then larger than minSum, so the division is never by zero.
  for (qsizetype j = 0; j < n; ++j) {
    if (available <= minSum)
      out.append(std::max(minSum > 0 ? minimum[j] * available / minSum : 0.0, TableLayoutCache::kMinColumn));
    else
      out.append(minimum[j] + (available - minSum) / (wantSum - minSum) * (want[j] - minimum[j]));
  }
  return out;
}

TableLayoutRegistry::TableLayoutRegistry(std::shared_ptr<const TextMeasurer> measurer, TableRunStyle runStyle)
    : m_measurer(std::move(measurer)), m_runStyle(std::move(runStyle)) {}

TableLayoutRegistry::~TableLayoutRegistry() { dispose(); }

void TableLayoutRegistry::dispose() {
  for (Entry &e : m_current.entries) e.cache->dispose();
  for (Entry &e : m_previous.entries)
    if (!e.taken) e.cache->dispose();
  m_current = {};
  m_previous = {};
  m_parsed.reset();
}

TableLayoutRegistry::Entry *TableLayoutRegistry::Generation::find(const TableLayoutKey &key) {
  // One text can have several entries with different settings. Taken entries are passed over,
  // because their rows already belong to another layout.
  for (auto it = bySource.constFind(key.source); it != bySource.cend() && it.key() == key.source; ++it) {
    Entry &e = entries[*it];
    if (!e.taken && e.key.settings == key.settings) return &e;
  }
  return nullptr;
}

void TableLayoutRegistry::Generation::add(TableLayoutKey key, std::shared_ptr<TableLayoutCache> cache) {
  // Stores an index and not a pointer, as the vector may move its entries when it grows. The
  // source is read before the key is moved away.
  bySource.insert(key.source, entries.size());
  entries.push_back({std::move(key), std::move(cache)});
}

std::shared_ptr<const TableLayoutCache> TableLayoutRegistry::lookup(const ParsedNotePtr &parsed, const TableSpan &table,
                                                                    const TableLayoutSettings &settings) {
  if (!parsed) return nullptr;
  if (parsed != m_parsed) {
    // Taken entries must be skipped: a cache that moved up is the same object as the one in
    // m_current, and disposing it would empty a layout still in use.
    for (Entry &e : m_previous.entries)
      if (!e.taken) e.cache->dispose();
    m_previous = std::move(m_current);
    m_current = {};
    m_parsed = parsed;
  }
  const QString &text = parsed->text();
  const qsizetype start = std::clamp<qsizetype>(table.start, 0, text.size());
  TableLayoutKey key{text.mid(start, std::clamp<qsizetype>(table.end, start, text.size()) - start), settings};
  // Two equal tables in one note share an entry; the second gets a rebound copy below.
  Entry *entry = m_current.find(key);
  if (!entry) {
    if (Entry *old = m_previous.find(key)) {
      old->taken = true;
      m_current.add(std::move(key), old->cache);
    } else {
      // The table the person just edited: same place, same settings, other text.
      const auto edited = std::find_if(m_previous.entries.begin(), m_previous.entries.end(), [&](const Entry &e) {
        // Settings must match too, as rows measured with another style or scale cannot be reused.
        return !e.taken && e.cache->table.start == table.start && e.key.settings == settings;
      });
      std::shared_ptr<TableLayoutCache> donor;
      if (edited != m_previous.entries.end()) {
        donor = edited->cache;
        edited->taken = true;
      }
      std::shared_ptr<TableLayoutCache> cache = build(*parsed, table, settings, donor.get());
      if (donor) donor->dispose();
      m_current.add(std::move(key), std::move(cache));
    }
    // Read only after add(), which may have moved the entries.
    entry = &m_current.entries.back();
  }
  if (entry->cache->table == table) return entry->cache;
  return TableLayoutCache::rebind(*entry->cache, table);
}

std::shared_ptr<TableLayoutCache> TableLayoutRegistry::build(const ParsedNote &parsed, const TableSpan &table,
                                                             const TableLayoutSettings &settings,
                                                             TableLayoutCache *donor) const {
  auto cache = std::make_shared<TableLayoutCache>();
  cache->table = table;
  cache->availableWidth = settings.availableWidth;
  cache->minRowHeight = settings.minRowHeight;
  const QString &text = parsed.text();
  const double scale = settings.textScale > 0 ? settings.textScale : 1;

  int columns = 0;
  for (const TableRowSpan &row : table.rows) columns = std::max(columns, int(row.cells.size()));
  QList<double> natural(columns, 0.0), minIntrinsic(columns, 0.0);

  QHash<DonorKey, QList<int>> donorRows;
  if (donor) {
    for (int i = 0; i < donor->rows.size() && i < donor->table.rows.size() && i < donor->rowTexts.size(); ++i)
      donorRows[{donor->table.rows[i].isHeader, donor->rowTexts[i]}].append(i);
  }

  cache->rows.reserve(table.rows.size());
  cache->rowTexts.reserve(table.rows.size());
  for (const TableRowSpan &row : table.rows) {
    const qsizetype a = std::clamp<qsizetype>(row.start, 0, text.size());
    const QString rowText = text.mid(a, std::clamp<qsizetype>(row.end, a, text.size()) - a);
    cache->rowTexts.append(rowText);
    std::shared_ptr<TableRowLayout> layout;
    if (donor) {
      // The header flag is part of the key because header cells are measured with an extra style.
      if (auto it = donorRows.find({row.isHeader, rowText}); it != donorRows.end() && !it->isEmpty()) {
        const int from = it->takeLast();
        // Leaves null in the donor, so that no row is handed out twice.
        layout = std::exchange(donor->rows[from], nullptr);
        if (layout && layout->cells.size() != size_t(row.cells.size())) layout.reset();
      }
    }
    if (!layout) {
      layout = std::make_shared<TableRowLayout>();
      layout->cells.reserve(size_t(row.cells.size()));
      for (const TableCellSpan &cell : row.cells) {
        QList<MeasureRun> runs;
        QString shown;
        for (StyledRun &run : spansInRange(parsed, cell.start, cell.end)) {
          QList<MarkdownStyle> styles = run.styles;
          if (row.isHeader && !styles.contains(MarkdownStyle::TableHeader)) styles.append(MarkdownStyle::TableHeader);
          RunStyle style = m_runStyle ? m_runStyle(settings.baseStyle, styles, run.text) : settings.baseStyle;
          shown += run.text;
          // Moves the text out of the run, so the style and the shown text must be taken before.
          runs.append({std::move(run.text), std::move(style)});
        }
        std::unique_ptr<CellTextLayout> painter =
            m_measurer->layoutParagraph(runs, scale, TableLayoutCache::kMeasureLimit);
        // Recorded before the cell is wrapped to its column, which may change what width()
        // returns; reused rows rely on these numbers.
        layout->widths.append({painter->minIntrinsicWidth(), std::min(painter->width(), TableLayoutCache::kMeasureLimit)});
        layout->offsetMaps.append(cellSourceOffsets(parsed, cell, shown));
        layout->cells.push_back(std::move(painter));
      }
    }
    for (qsizetype j = 0; j < layout->widths.size() && j < columns; ++j) {
      natural[j] = std::max(natural[j], layout->widths[j].natural);
      minIntrinsic[j] = std::max(minIntrinsic[j], layout->widths[j].minIntrinsic);
    }
    cache->rows.append(std::move(layout));
  }

  cache->charWidth =
      m_measurer->advance({MeasureRun{QStringLiteral("abcdefghijklmnopqrstuvwxyz"), settings.baseStyle}}, scale) / 26;
  const QList<int> dashes = delimiterWidths(text, table);
  bool anyStored = false;
  QList<double> wanted, automatic;
  for (int j = 0; j < columns; ++j) {
    const int count = j < dashes.size() ? dashes[j] : kAutomaticDashes;
    const bool stored = count > kAutomaticDashes;
    anyStored = anyStored || stored;
    wanted.append((stored ? count * cache->charWidth : natural[j]) + TableLayoutCache::kCellInset);
    automatic.append(natural[j] + TableLayoutCache::kCellInset);
    // Never more than the natural width, so a column of short texts may be narrower than 52 px:
    // one 8 px letter gives 36.
    cache->minimumWidths.append(std::min(natural[j] + TableLayoutCache::kCellInset,
                                         std::max(minIntrinsic[j] + TableLayoutCache::kCellInset,
                                                  TableLayoutCache::kMinColumn)));
  }
  cache->columnWidths = anyStored ? fitStoredWidths(wanted, cache->minimumWidths, settings.availableWidth)
                                  : fitAutomaticWidths(automatic, cache->minimumWidths, settings.availableWidth);
  // Columns of 44 and 52 px in 600 px leave 504, and the first becomes 548. Tables with a stored
  // width are not stretched.
  if (!anyStored && !cache->columnWidths.isEmpty()) {
    const double total = cache->totalWidth();
    if (total < settings.availableWidth) cache->columnWidths[0] += settings.availableWidth - total;
  }

  cache->rowHeights.reserve(cache->rows.size());
  for (const std::shared_ptr<TableRowLayout> &layout : std::as_const(cache->rows)) {
    double tallest = 0;
    for (size_t j = 0; j < layout->cells.size() && j < size_t(columns); ++j) {
      // Wraps the cell in place, so every layout sharing the row sees the new width. The floor of
      // 1 px covers columns narrower than the inset.
      layout->cells[j]->layout(std::max(cache->columnWidths[qsizetype(j)] - TableLayoutCache::kCellInset, 1.0));
      tallest = std::max(tallest, layout->cells[j]->height());
    }
    cache->rowHeights.append(std::max(settings.minRowHeight, tallest + kRowPadding));
  }
  return cache;
}

}  // namespace tuvo::markdown
