#pragma once

#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/styling/run_style.h"

#include <QList>

#include <functional>
#include <QHash>
#include <memory>
#include <vector>

namespace tuvo::markdown {

class CellTextLayout;
class TextMeasurer;

// The style of one run of a cell: (base style, the run's markdown styles, run text).
using TableRunStyle = std::function<RunStyle(const RunStyle &, const QList<MarkdownStyle> &, const QString &)>;

struct TableCellWidths {
  double minIntrinsic = 0;
  double natural = 0;
};

// One row's measured cells. Rows are shared between a layout and its rebound copies, and
// handed from a donor layout to its successor; the last holder releases the text layouts.
struct TableRowLayout {
  std::vector<std::unique_ptr<CellTextLayout>> cells;
  QList<QList<qsizetype>> offsetMaps;
  QList<TableCellWidths> widths;
};

// What a table's layout depends on besides its text. `themeKey` is any value that changes
// when the table's look does.
struct TableLayoutSettings {
  RunStyle baseStyle;
  double textScale = 1;
  double availableWidth = 0;
  double minRowHeight = 0;
  quintptr themeKey = 0;
  friend bool operator==(const TableLayoutSettings &, const TableLayoutSettings &) = default;
};

struct TableLayoutKey {
  QString source;
  TableLayoutSettings settings;
  friend bool operator==(const TableLayoutKey &, const TableLayoutKey &) = default;
};

// The measured layout of one table: column widths with the 28 px cell inset, each row's
// height and its laid-out cells. Rows are addressed by their index in `table.rows`.
class TableLayoutCache {
public:
  static constexpr double kCellInset = 28;
  static constexpr double kMeasureLimit = 320;
  static constexpr double kMinColumn = 52;

  TableSpan table;
  double availableWidth = 0;
  double minRowHeight = 0;
  double charWidth = 0;
  QList<double> minimumWidths;
  QList<double> columnWidths;
  QList<std::shared_ptr<TableRowLayout>> rows;
  QStringList rowTexts;
  QList<double> rowHeights;

  [[nodiscard]] double totalWidth() const;
  [[nodiscard]] int columnCount() const { return int(columnWidths.size()); }
  // The laid-out text of a cell; null when the row has no such cell.
  [[nodiscard]] const CellTextLayout *cell(int row, int column) const;
  // A copy for the same table text at another place: shares the rows, measures nothing.
  [[nodiscard]] static std::shared_ptr<TableLayoutCache> rebind(const TableLayoutCache &source, const TableSpan &table);
  void dispose();
};

// Column widths when no column has a stored width.
[[nodiscard]] QList<double> fitAutomaticWidths(const QList<double> &natural, const QList<double> &minimum,
                                               double available);
// Column widths when some column has one.
[[nodiscard]] QList<double> fitStoredWidths(const QList<double> &wanted, const QList<double> &minimum,
                                            double available);

// The note editor's layouts of the tables of one parse, kept for two generations so that a
// table whose text did not change is not measured again and an edited one re-measures only
// its changed rows.
class TableLayoutRegistry {
public:
  TableLayoutRegistry(std::shared_ptr<const TextMeasurer> measurer, TableRunStyle runStyle);
  ~TableLayoutRegistry();
  TableLayoutRegistry(const TableLayoutRegistry &) = delete;
  TableLayoutRegistry &operator=(const TableLayoutRegistry &) = delete;

  // The layout of `table` in `parsed`: kept, moved up from the previous generation, or built.
  [[nodiscard]] std::shared_ptr<const TableLayoutCache> lookup(const ParsedNotePtr &parsed, const TableSpan &table,
                                                               const TableLayoutSettings &settings);
  // A new layout, taking unchanged rows from `donor` when given.
  [[nodiscard]] std::shared_ptr<TableLayoutCache> build(const ParsedNote &parsed, const TableSpan &table,
                                                        const TableLayoutSettings &settings,
                                                        TableLayoutCache *donor = nullptr) const;
  void dispose();

private:
  struct Entry {
    TableLayoutKey key;
    std::shared_ptr<TableLayoutCache> cache;
    bool taken = false;  // of the previous generation: moved up or given as a donor
  };
  // One generation's entries, found by their table's text: a long note has many tables and
  // every keystroke asks for each.
  struct Generation {
    std::vector<Entry> entries;
    QMultiHash<QString, size_t> bySource;
    [[nodiscard]] Entry *find(const TableLayoutKey &key);
    void add(TableLayoutKey key, std::shared_ptr<TableLayoutCache> cache);
  };
  std::shared_ptr<const TextMeasurer> m_measurer;
  TableRunStyle m_runStyle;
  ParsedNotePtr m_parsed;
  Generation m_current;
  Generation m_previous;
};

}  // namespace tuvo::markdown
