#pragma once

#include "core/observable.h"
#include "editor/markdown/markdown_table_span.h"
#include "editor/markdown/parsed_note_queries.h"
#include "editor/markdown/styling/decoration_geometry.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>

class QPainter;

namespace tuvo::markdown {

class TableLayoutCache;

// Two layouts paint a table alike: the same one, or copies for text that moved (which share
// their measured rows).
[[nodiscard]] bool paintsSameTable(const TableLayoutCache *a, const TableLayoutCache *b);

// Where the text field's lines are, as the layer paints: its line layout, the field
// origin's vertical offset in the layer, the text's left edge and width. `textBoxes` gives
// the boxes of a text range in the lines' space, x from the text's left edge; without it
// no glyph, pill or chip is painted. Spans outside [firstVisible, lastVisible] are skipped.
struct FieldPlacement {
  std::shared_ptr<const FieldLineLayout> lines;
  double yOffset = 0;
  double left = 0;
  double textWidth = 0;
  std::function<QList<QRectF>(qsizetype start, qsizetype end)> textBoxes;
  qsizetype firstVisible = 0;
  qsizetype lastVisible = std::numeric_limits<qsizetype>::max();
  // The field's vertical extent in the layer: nothing is painted above or below it. None:
  // the layer's own height.
  std::optional<std::pair<double, double>> band;
};

// The vertical band of a block span in the layer: from the top of its first line to the top of
// the line after its last. None when a line top is missing or the band is empty.
struct SpanBand {
  double top = 0;
  double bottom = 0;
};

// One shape the layer paints, with everything its pixels depend on: two items that compare
// equal paint the same. `bounds` is what its paint may touch.
struct DecorationItem {
  enum class Kind { Rule, Quote, Code, Table, LinkChip, Checkbox, CodeSpan, Bullet };
  Kind kind = Kind::Rule;
  QList<QRectF> boxes;
  std::optional<double> ruleY;
  int value = 0;  // checked, or a bullet's nesting level
  // A table: its layout, its span from its own start and the bands of its rows (in boxes).
  std::shared_ptr<const TableLayoutCache> table;
  TableSpan span;
  qsizetype origin = 0;  // where the table starts in the note: not part of what it shows
  QRectF bounds;
  friend bool operator==(const DecorationItem &a, const DecorationItem &b) {
    return a.kind == b.kind && a.boxes == b.boxes && a.ruleY == b.ruleY && a.value == b.value &&
           paintsSameTable(a.table.get(), b.table.get()) && a.span == b.span && a.bounds == b.bounds;
  }
};

// Everything a frame of the layer showed.
struct DecorationFrame {
  std::pair<double, double> band;
  QSize size;
  DecorationColours colours;
  double listIndent = 0;
  double zoom = 1;
  QList<DecorationItem> items;
};

struct DecorationLayerConfig {
  ParsedNotePtr parsed;
  ConcealMask mask;
  std::function<std::optional<FieldPlacement>()> fieldLayout;
  DecorationColours colours;
  double listIndent = 0;
  // The window's zoom: the shapes are drawn at it (check boxes, bullets, bars, pills, chips and
  // the widest rule or code box), whatever the text's size.
  double zoom = 1;
  QList<InlineGlyphSpan> checkboxes;
  QList<TextRange> linkRanges;
  // The layout of a table on screen; a table without one is left to the text.
  std::function<std::shared_ptr<const TableLayoutCache>(const TableSpan &)> tableLayout;
};

// Paints behind the note text what text cannot show: code boxes with their header rule,
// tables, quote bars, rules, link chips, code-span pills and drawn bullets and check boxes. A rebuild repaints
// the items it changed; every scroll repaints the layer while it is shown (attached).
class DecorationLayer : public QWidget {
  Q_OBJECT

public:
  explicit DecorationLayer(QWidget *parent = nullptr);

  // Where a block span [start, end) lies, for painters of blocks drawn over its lines.
  [[nodiscard]] static std::optional<SpanBand> spanRect(const FieldLineLayout &lines, qsizetype start, qsizetype end,
                                                        double yOffset);

  void setConfig(DecorationLayerConfig config);
  // Moves the repaint listener to another scroll source; a detached layer listens to none.
  void setScrollController(Observable *scroll);
  [[nodiscard]] bool isListening() const { return static_cast<bool>(m_listener); }
  [[nodiscard]] int paintCount() const { return m_paintCount; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void attachListener();
  void detachListener();
  [[nodiscard]] std::optional<DecorationFrame> frameNow(std::optional<FieldPlacement> *placement = nullptr) const;
  void collectInline(const FieldPlacement &field, QList<DecorationItem> &items) const;
  void paintItem(QPainter &painter, const DecorationItem &item, const FieldPlacement &field);

  DecorationLayerConfig m_config;
  // What the last paint showed: a new configuration repaints only the items that differ.
  std::optional<DecorationFrame> m_painted;
  QPointer<Observable> m_scroll;
  QMetaObject::Connection m_listener;
  int m_paintCount = 0;
};

// Where `now` differs from `before`: the bounds of the items only one of them shows; none
// when the whole layer must be painted.
[[nodiscard]] std::optional<QRegion> changedDecorations(const DecorationFrame &before, const DecorationFrame &now);

// The name the table cell editor and the note editor know the painter by.
using BlockDecorationPainter = DecorationLayer;

void paintCodeBlockBox(QPainter &painter, const CodeBlockBox &box, const DecorationColours &colours);
// A round check box in `rect`: filled with a check mark, or a ring; its lengths at `zoom`.
void paintCheckbox(QPainter &painter, const QRectF &rect, bool checked, const DecorationColours &colours,
                   double zoom = 1);
// The side of the check box painted in `rect`; 0 or less paints none.
[[nodiscard]] double checkboxSide(const QRectF &rect, double zoom = 1);
// A dot, a ring or a square by nesting level, centred on `centre`; its lengths at `zoom`.
void paintBullet(QPainter &painter, QPointF centre, int level, const Colour &colour, double zoom = 1);
// The link icon of a chip, its 24-unit path drawn at 14 px from `origin`.
void paintLinkIcon(QPainter &painter, QPointF origin, const Colour &colour, double zoom = 1);

}  // namespace tuvo::markdown
