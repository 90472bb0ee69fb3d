#pragma once

#include "editor/markdown/styling/table_row_heights.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/note/cell_geometry.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <QPointF>

#include <optional>

namespace tuvo {
struct ChangedRange;
}

namespace tuvo::markdown {
class FieldLineLayout;
class NoteText;
class NoteTextController;
class TextMeasurer;
}  // namespace tuvo::markdown

namespace tuvo {

struct TableCellHit {
  qsizetype tableStart = 0;
  int row = 0;
  int column = 0;
};

// The note editor's table layouts: every table of the shown text is measured at the text
// column's width, its row heights go to the styling (which then hides the rows' text) and
// the decoration layer paints the grid from the same layouts. A table not laid out keeps
// its rows as text.
class NoteTableLayouts {
public:
  NoteTableLayouts(markdown::NoteTextController &controller, std::shared_ptr<const markdown::TextMeasurer> measurer);
  ~NoteTableLayouts();

  // Lays out the tables of the controller's text; true when a row's height changed other
  // than by the edit moving it, so the text field must style its lines again. Tables the
  // edit did not reach keep their layouts; only their rows' offsets move.
  bool layOut(const markdown::RunStyle &body, double columnWidth, double minRowHeight, quintptr themeKey);
  // Follows the edits of the note being shown: a lay-out of its text takes their union
  // rather than comparing the whole text with the last one. Without it (or for text that
  // is not the document's) the texts are compared.
  void follow(markdown::NoteText *document);
  // Lay-outs that had to compare whole texts to find the edit.
  [[nodiscard]] int textComparisons() const { return m_comparisons; }
  // The layout of a table of the last laid-out text; none for other tables.
  [[nodiscard]] std::shared_ptr<const markdown::TableLayoutCache> layoutOf(const markdown::TableSpan &table);
  [[nodiscard]] std::function<std::shared_ptr<const markdown::TableLayoutCache>(const markdown::TableSpan &)>
  layoutSource();
  [[nodiscard]] markdown::TableLayoutRegistry &registry() { return m_registry; }
  // The drawn cell under a point given in the lines' space moved by (left, yOffset).
  [[nodiscard]] std::optional<TableCellHit> cellAt(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                   QPointF point);
  // A cell's rectangle in the same space; none when it is not laid out.
  [[nodiscard]] std::optional<QRectF> cellRect(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                               const markdown::TableSpan &table, int row, int column);
  // The selection [from, to) (relative to `lineStart`) over the drawn row starting at a line:
  // an empty list on a line of a drawn table that starts no row (the alignment row); none
  // outside drawn tables, where the text's own boxes apply.
  [[nodiscard]] std::optional<QList<QRectF>> rowSelectionRects(const markdown::FieldLineLayout &lines, double yOffset,
                                                               double left, qsizetype lineStart, qsizetype from,
                                                               qsizetype to);
  // The caret (zero wide) at a note offset inside a drawn table, where its cell shows it.
  [[nodiscard]] std::optional<QRectF> caretRect(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                qsizetype offset);
  // Every fully laid-out table of the last laid-out text that reaches into [firstVisible,
  // lastVisible], in text order.
  [[nodiscard]] QList<TableGeometry> tableBounds(const markdown::FieldLineLayout &lines, double yOffset, double left,
                                                 qsizetype firstVisible = 0,
                                                 qsizetype lastVisible = std::numeric_limits<qsizetype>::max());
  // The table of the last laid-out text starting there.
  [[nodiscard]] std::optional<markdown::TableSpan> tableAt(qsizetype tableStart) const;
  // The average letter width of the laid-out table starting there.
  [[nodiscard]] std::optional<double> averageCharWidth(qsizetype tableStart);
  void dispose();

private:
  // What the last lay-out made of one table of `m_parsed`, at the same index.
  struct Laid {
    std::shared_ptr<markdown::TableLayoutCache> layout;
    bool measured = false;  // its rows have heights
    bool drawn = false;     // every row has one
    bool shared = false;  // the layout serves other tables with the same text too
  };
  [[nodiscard]] const Laid *laidOf(const markdown::TableSpan &table) const;
  void unfollow();
  void noteLaidText(const QString &text);
  [[nodiscard]] ChangedRange editSinceLastLayOut(const QString &oldText, const QString &text);

  markdown::NoteTextController &m_controller;
  markdown::TableLayoutRegistry m_registry;
  markdown::ParsedNotePtr m_parsed;
  markdown::TableLayoutSettings m_settings;
  double m_unit = 0;
  std::vector<Laid> m_laid;
  markdown::TableRowHeights m_heights;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  markdown::NoteText *m_document = nullptr;
  int m_listenToken = 0;
  // The last lay-out's text was the document's: the edits told since then lead to its text.
  bool m_laidDocument = false;
  bool m_edited = false;
  qsizetype m_editStart = 0, m_editOldEnd = 0, m_editNewEnd = 0;
  int m_comparisons = 0;
};

}  // namespace tuvo
