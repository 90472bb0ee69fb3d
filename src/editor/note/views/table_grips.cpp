/*
 * Overlays the note's tables with grips, insert buttons, resize handles and add bars, and turns
 * presses on them into calls through the ports. Everything shown comes from rebuild, which reads
 * the table geometry, the model's highlight, the hovered point and the running gesture, and fills
 * the lists that painting and hit testing share. A press either stays a click, handled on release,
 * or becomes a move or a resize, which ends on release or Escape. The table itself is changed only
 * through the ports, once the gesture is over.
 */
#include "editor/note/views/table_grips.h"

#include "kit/theme/interface_scale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tuvo {

namespace {

// Lengths before the window's zoom: the grips sit beside the table, in the window's margin.
constexpr double kGripStrip = 18;
constexpr double kGapButton = 18;
constexpr double kHandleWidth = 8;
// The pointer must travel further than this for a press to become a move; up to it, the press
// stays a click.
constexpr double kDragStart = 4;
// The add bars reach from 4 to 20 beyond the table's edge, so they are 16 thick.
constexpr double kAddBarGap = 4;
constexpr double kAddBarEnd = 20;
constexpr QSizeF kRowChip(12, 20);
constexpr double kChipRadius = 6;
constexpr double kAddBarRadius = 4;
constexpr double kGapCross = 4;

double zoomed(double px) { return interfaceScale().length(px); }

}  // namespace

TableGrips::TableGrips(QWidget *parent, TableHoverState &model, Scheduler &scheduler, TableGripPorts ports)
    : QWidget(parent), m_model(model), m_scheduler(scheduler), m_ports(std::move(ports)) {
  setObjectName(QStringLiteral("table-grips"));
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, moves with no button held would not arrive and the hover would go stale over
  // the pieces.
  setMouseTracking(true);
  connect(&m_model, &Observable::changed, this, [this] { rebuild(); });
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] { rebuild(); });
}

TableGrips::~TableGrips() {
  if (m_escapeInstalled) qApp->removeEventFilter(this);
}

// During a drag the point is only stored; the rebuild in endGesture then shows the pieces that
// belong to it.
void TableGrips::setHover(std::optional<QPointF> point) {
  if (m_hover == point) return;
  m_hover = point;
  if (!dragging()) rebuild();
}

std::optional<TableGripItem> TableGrips::item(const QString &key) const {
  for (const TableGripItem &i : m_items)
    if (i.key == key) return i;
  return std::nullopt;
}

std::optional<TableGripItem> TableGrips::itemAt(QPointF point) const {
  // Later pieces lie over earlier ones.
  for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
    if (it->rect.contains(point)) return *it;
  return std::nullopt;
}

// Looks in the geometry of the last rebuild; none when no table starts at that offset any more.
std::optional<TableGeometry> TableGrips::tableOf(qsizetype tableStart) const {
  for (const TableGeometry &g : m_tables)
    if (g.tableStart == tableStart) return g;
  return std::nullopt;
}

void TableGrips::addItem(TableGripItem item) { m_items.append(std::move(item)); }

// Starts from empty lists each time, so no piece outlives the state that called for it. The order
// of adding matters, as it decides which of two overlapping pieces is painted on top and takes the
// pointer.
void TableGrips::rebuild() {
  m_tables = m_ports.bounds ? m_ports.bounds() : QList<TableGeometry>{};
  m_items.clear();
  m_lines.clear();
  m_bands.clear();
  const std::optional<TableHighlight> selected = m_model.highlight();
  const double zoom = interfaceScale().zoom;
  const double strip = zoomed(kGripStrip);
  const double gapButton = zoomed(kGapButton);
  const double handle = zoomed(kHandleWidth);
  const double edge = GripZones::kEdge * zoom;
  for (const TableGeometry &g : m_tables) {
    // One row and one column need two edges each; the front, back and i + 1 look-ups below rely on
    // it.
    if (g.rowEdges.size() < 2 || g.columnEdges.size() < 2) continue;
    const double l = g.columnEdges.front(), r = g.columnEdges.back();
    const double t = g.rowEdges.front(), b = g.rowEdges.back();
    // There is one more edge than there are bands: four row edges enclose three rows.
    const int rows = int(g.rowEdges.size()) - 1;
    const int columns = int(g.columnEdges.size()) - 1;
    auto rowBand = [&](int i) { return QRectF(QPointF(l, g.rowEdges[i]), QPointF(r, g.rowEdges[i + 1])); };
    auto columnBand = [&](int j) { return QRectF(QPointF(g.columnEdges[j], t), QPointF(g.columnEdges[j + 1], b)); };
    // The grip lies half inside and half outside the table's left edge, over the row's full
    // height. Row 0 is the header, so the rows below it are named from 1 without an offset, while
    // columns need j + 1.
    auto rowGrip = [&](int i) {
      addItem({TableGripItem::rowGrip, i, g.tableStart,
               QRectF(l - strip / 2, g.rowEdges[i], strip, g.rowEdges[i + 1] - g.rowEdges[i]),
               QStringLiteral("table-row-grip-%1").arg(i),
               i == 0 ? QStringLiteral("Header row") : QStringLiteral("Row %1").arg(i)});
    };
    auto columnGrip = [&](int j) {
      // The hit area starts at the top edge; the chip is drawn centred on it.
      addItem({TableGripItem::columnGrip, j, g.tableStart,
               QRectF(g.columnEdges[j], t - strip / 2, g.columnEdges[j + 1] - g.columnEdges[j], strip),
               QStringLiteral("table-column-grip-%1").arg(j), QStringLiteral("Column %1").arg(j + 1)});
    };
    if (selected && selected->tableStart == g.tableStart) {
      // The highlight is held by the model and may name a row or column the current geometry
      // lacks; the check keeps the band within the edges.
      if (selected->axis == TableAxis::row && selected->index < rows) m_bands.append(rowBand(selected->index));
      if (selected->axis == TableAxis::column && selected->index < columns) m_bands.append(columnBand(selected->index));
    }
    // A table with a move running shows only the moved band, its grip and the drop line; the
    // continue skips its hover pieces.
    if (m_move && m_move->tableStart == g.tableStart) {
      const bool row = m_move->axis == TableAxis::row;
      m_bands.append(row ? rowBand(m_move->from) : columnBand(m_move->from));
      const int to = moveDropIndex(g, m_move->axis, m_move->from, m_move->position);
      if (to != m_move->from) {
        const QList<double> &edges = row ? g.rowEdges : g.columnEdges;
        // Moving towards the end, the band lands behind the one at `to`, so the line goes to that
        // band's far edge: from 1 to 3 it lies on edge 4, from 3 to 1 on edge 1.
        const double at = edges[to > m_move->from ? to + 1 : to];
        m_lines.append(row ? QRectF(l, at - 1, r - l, 2) : QRectF(at - 1, t, 2, b - t));
      }
      row ? rowGrip(m_move->from) : columnGrip(m_move->from);
      continue;
    }
    if (m_resize && m_resize->tableStart == g.tableStart) {
      // The guide previews the limited width measured from the column's left edge, while the
      // handle added below stays at the edge the geometry gives.
      const double x = g.columnEdges[m_resize->column] + resizedWidth(m_resize->limit, m_resize->startWidth, m_delta);
      m_lines.append(QRectF(x - 1, t, 2, b - t));
      const int j = m_resize->column + 1;
      addItem({TableGripItem::resizeHandle, j - 1, g.tableStart,
               QRectF(g.columnEdges[j] - handle / 2, t + edge, handle, b - t - edge),
               QStringLiteral("table-resize-%1").arg(j - 1), QStringLiteral("Resize column")});
      continue;
    }
    const std::optional<GripHover> hover = m_hover ? gripHoverAt(g, *m_hover, zoom) : std::nullopt;
    for (int i = 0; i < rows; ++i) {
      // The grip of the highlighted row stays up without any hover, so it remains visible while
      // the pointer is elsewhere.
      const bool open = selected && selected->tableStart == g.tableStart && selected->axis == TableAxis::row &&
                        selected->index == i;
      if (open || (hover && hover->showsRowGrip(i))) rowGrip(i);
    }
    for (int j = 0; j < columns; ++j) {
      const bool open = selected && selected->tableStart == g.tableStart && selected->axis == TableAxis::column &&
                        selected->index == j;
      if (open || (hover && hover->showsColumnGrip(j))) columnGrip(j);
    }
    if (!hover) continue;
    if (hover->rowGap) {
      const double y = g.rowEdges[*hover->rowGap];
      m_lines.append(QRectF(l, y - 1, r - l, 2));
      addItem({TableGripItem::rowGap, *hover->rowGap, g.tableStart,
               QRectF(l - gapButton / 2, y - gapButton / 2, gapButton, gapButton),
               QStringLiteral("table-row-gap-%1").arg(*hover->rowGap), QStringLiteral("Insert row here")});
    }
    if (hover->columnGap) {
      const double x = g.columnEdges[*hover->columnGap];
      m_lines.append(QRectF(x - 1, t, 2, b - t));
      addItem({TableGripItem::columnGap, *hover->columnGap, g.tableStart,
               QRectF(x - gapButton / 2, t - gapButton / 2, gapButton, gapButton),
               QStringLiteral("table-column-gap-%1").arg(*hover->columnGap), QStringLiteral("Insert column here")});
    }
    if (hover->resizeEdge) m_lines.append(QRectF(g.columnEdges[*hover->resizeEdge] - 1, t, 2, b - t));
    // Each handle straddles the right edge of column j - 1. It starts a little below the table's
    // top, which leaves the top edge itself to the column pieces.
    for (int j = 1; j <= columns; ++j)
      addItem({TableGripItem::resizeHandle, j - 1, g.tableStart,
               QRectF(g.columnEdges[j] - handle / 2, t + edge, handle, b - t - edge),
               QStringLiteral("table-resize-%1").arg(j - 1), QStringLiteral("Resize column")});
    addItem({TableGripItem::addRow, rows, g.tableStart, QRectF(QPointF(l, b + zoomed(kAddBarGap)), QPointF(r, b + zoomed(kAddBarEnd))),
             QStringLiteral("table-add-row"), QStringLiteral("Add row")});
    addItem({TableGripItem::addColumn, columns, g.tableStart, QRectF(QPointF(r + zoomed(kAddBarGap), t), QPointF(r + zoomed(kAddBarEnd), b)),
             QStringLiteral("table-add-column"), QStringLiteral("Add column")});
  }
  // Only the pieces take the pointer; the text below gets everything else.
  QRegion mask;
  // Rounding outwards keeps fractional piece edges inside the mask.
  for (const TableGripItem &i : m_items) mask += i.rect.toAlignedRect();
  // The mask clips painting as well as input, so a drag opens the whole widget for its band and
  // line.
  if (dragging()) mask = QRegion(rect());
  // Qt takes an empty region as no mask at all, which would make the overlay catch the pointer
  // everywhere. One pixel outside the widget avoids that.
  if (mask.isEmpty()) mask = QRegion(-1, -1, 1, 1);
  setMask(mask);
  QList<QRectF> global;
  for (const TableGripItem &i : m_items) global.append(QRectF(mapToGlobal(i.rect.topLeft()), i.rect.size()));
  // Sent before the early return below, because the screen positions can change while the
  // overlay's own picture stays the same.
  m_model.setGripRects(std::move(global));
  // Rebuilt on every key: repainting the unchanged overlay would repaint the text beneath it too.
  Drawn drawn{m_items, m_lines, m_bands, m_highlightColour, m_model.highlight(),
              m_move ? std::optional<int>(m_move->from) : std::nullopt};
  // The colour, the highlight and the moved index are compared too, since paintEvent picks the
  // chip colours from them even when the pieces are equal.
  if (drawn == m_drawn) return;
  m_drawn = std::move(drawn);
  update();
}

void TableGrips::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor band = m_highlightColour;
  band.setAlphaF(0.12);
  for (const QRectF &r : m_bands) p.fillRect(r, band);
  for (const QRectF &r : m_lines) p.fillRect(r, m_highlightColour);
  const std::optional<TableHighlight> selected = m_model.highlight();
  for (const TableGripItem &i : m_items) {
    switch (i.kind) {
    case TableGripItem::rowGrip:
    case TableGripItem::columnGrip: {
      const bool row = i.kind == TableGripItem::rowGrip;
      // The chip is 12 by 20 for a row and 20 by 12 for a column, centred in a hit area that spans
      // the whole band.
      const QSizeF chip = (row ? kRowChip : kRowChip.transposed()) * interfaceScale().zoom;
      const QRectF pill(i.rect.center() - QPointF(chip.width() / 2, chip.height() / 2), chip);
      const bool on = (selected && selected->tableStart == i.tableStart &&
                       selected->axis == (row ? TableAxis::row : TableAxis::column) && selected->index == i.index) ||
                      (m_move && m_move->from == i.index);
      p.setPen(Qt::NoPen);
      p.setBrush(on ? m_highlightColour : palette().color(QPalette::Mid));
      p.drawRoundedRect(pill, zoomed(kChipRadius), zoomed(kChipRadius));
      break;
    }
    case TableGripItem::rowGap:
    case TableGripItem::columnGap: {
      p.setPen(Qt::NoPen);
      p.setBrush(m_highlightColour);
      p.drawEllipse(i.rect);
      p.setPen(QPen(Qt::white, zoomed(1.5)));
      const QPointF c = i.rect.center();
      const double arm = zoomed(kGapCross);
      p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
      break;
    }
    case TableGripItem::addRow:
    case TableGripItem::addColumn: {
      QColor fill = palette().color(QPalette::Mid);
      fill.setAlphaF(0.35);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(i.rect, zoomed(kAddBarRadius), zoomed(kAddBarRadius));
      break;
    }
    // Handles only take the pointer; the visible guide is one of the lines painted earlier.
    case TableGripItem::resizeHandle:
      break;
    }
  }
}

void TableGrips::mousePressEvent(QMouseEvent *event) {
  const QPointF pos = event->position();
  if (event->button() == Qt::RightButton) {
    // The cell under the pointer, in the first table that has both.
    for (const TableGeometry &g : m_tables) {
      const std::optional<int> row = bandAt(g.rowEdges, pos.y());
      const std::optional<int> column = bandAt(g.columnEdges, pos.x());
      if (row && column) {
        if (m_ports.menu) m_ports.menu(g.tableStart, event->globalPosition(), row, column);
        break;
      }
    }
    // Taken even when no cell was found, so a right press on a piece does not go on to the parent.
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const std::optional<TableGripItem> hit = itemAt(pos);
  if (!hit) {
    event->ignore();
    return;
  }
  // The piece is kept by value because a rebuild before the release replaces the list it came
  // from.
  m_press = Press{*hit, pos};
  if (hit->kind == TableGripItem::resizeHandle) {
    const std::optional<TableGeometry> g = tableOf(hit->tableStart);
    // The limits are looked up by column; a column without one starts no resize.
    if (g && hit->index < g->limits.size()) {
      m_resize = Resize{hit->index, g->limits[hit->index], pos.x(), hit->tableStart,
                        g->columnEdges[hit->index + 1] - g->columnEdges[hit->index]};
      m_delta = 0;
      // Keys go to the focused widget, not to this overlay, so Escape has to be caught at the
      // application. The flag records that the filter must be removed again.
      if (!m_escapeInstalled) qApp->installEventFilter(this);
      m_escapeInstalled = true;
      rebuild();
    }
  }
  event->accept();
}

void TableGrips::mouseMoveEvent(QMouseEvent *event) {
  const QPointF pos = event->position();
  if (m_resize) {
    // Measured from the press rather than added up, so moving from 100 to 130 gives 30 and
    // returning to 100 gives 0, whatever the limit held back in between.
    m_delta = pos.x() - m_resize->startX;
    rebuild();
    return;
  }
  if (m_move) {
    m_move->position = pos;
    // The step is worked out anew from the pointer's height on each move; the timer goes on
    // scrolling with it while the pointer rests.
    setScrollStep(dragScrollStep(pos.y(), height(), interfaceScale().zoom));
    rebuild();
    return;
  }
  if (m_press && (event->buttons() & Qt::LeftButton) &&
      QLineF(m_press->position, pos).length() > zoomed(kDragStart)) {
    const TableGripItem &item = m_press->item;
    // Row 0, the header, cannot be dragged, but its grip still takes clicks.
    const bool draggable = item.kind == TableGripItem::columnGrip || (item.kind == TableGripItem::rowGrip && item.index > 0);
    if (draggable) {
      m_model.setHighlight(std::nullopt);
      m_move = Move{item.kind == TableGripItem::rowGrip ? TableAxis::row : TableAxis::column, item.index, pos,
                    item.tableStart};
      if (!m_escapeInstalled) qApp->installEventFilter(this);
      m_escapeInstalled = true;
      // `item` refers into m_press, so this may only come after its last use.
      m_press.reset();
      rebuild();
    }
    // On a piece that cannot be dragged the press is kept, so a release back inside it still
    // counts as a click.
    return;
  }
  if (event->buttons() == Qt::NoButton) setHover(pos);
}

void TableGrips::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_move) {
    // Copied first because endGesture clears m_move. Ending the gesture before calling the port
    // also means that the port runs with no drag state left.
    const Move move = *m_move;
    endGesture();
    // endGesture has just read the geometry again, so the drop is judged by the current edges and
    // is dropped altogether if the table is gone.
    if (const std::optional<TableGeometry> g = tableOf(move.tableStart)) {
      const int to = moveDropIndex(*g, move.axis, move.from, move.position);
      if (to != move.from && m_ports.move) m_ports.move(move.tableStart, move.axis, move.from, to);
    }
    return;
  }
  if (m_resize) {
    const Resize resize = *m_resize;
    const double delta = m_delta;
    endGesture();
    // A press and release without sideways movement leaves the column's width alone.
    if (delta != 0 && tableOf(resize.tableStart) && m_ports.resize)
      m_ports.resize(resize.tableStart, resize.column, resizedWidth(resize.limit, resize.startWidth, delta));
    return;
  }
  if (!m_press) return;
  const TableGripItem item = m_press->item;
  m_press.reset();
  // Letting go outside the pressed piece cancels the click.
  if (!item.rect.contains(event->position())) return;
  switch (item.kind) {
  case TableGripItem::rowGrip:
  case TableGripItem::columnGrip: {
    const bool row = item.kind == TableGripItem::rowGrip;
    m_model.setHighlight(TableHighlight{row ? TableAxis::row : TableAxis::column, item.index, item.tableStart});
    // The menu opens at the grip's lower left corner and gets either a row or a column, unlike a
    // right press on a cell, which passes both.
    if (m_ports.menu)
      m_ports.menu(item.tableStart, mapToGlobal(item.rect.bottomLeft()), row ? std::optional(item.index) : std::nullopt,
                   row ? std::nullopt : std::optional(item.index));
    break;
  }
  case TableGripItem::rowGap:
  case TableGripItem::addRow:
    // The index is the edge to insert at: in a table of three rows, the gap below the header sends
    // 1 and the add bar sends 3.
    if (m_ports.add) m_ports.add(item.tableStart, TableAxis::row, item.index);
    break;
  case TableGripItem::columnGap:
  case TableGripItem::addColumn:
    if (m_ports.add) m_ports.add(item.tableStart, TableAxis::column, item.index);
    break;
  case TableGripItem::resizeHandle:
    break;
  }
}

void TableGrips::mouseDoubleClickEvent(QMouseEvent *event) {
  const std::optional<TableGripItem> hit = itemAt(event->position());
  if (hit && hit->kind == TableGripItem::resizeHandle) {
    endGesture();
    // No width is passed here, in contrast to a drag, which sends the limited one. The release
    // that follows finds no press and does nothing.
    if (m_ports.resize) m_ports.resize(hit->tableStart, hit->index, std::nullopt);
    return;
  }
  // Qt sends this event in place of the second press, so passing it on lets two quick clicks on an
  // add bar add twice.
  mousePressEvent(event);
}

void TableGrips::leaveEvent(QEvent *) {
  // A drag may wander off the widget without losing its hover point.
  if (!dragging()) setHover(std::nullopt);
}

// Sees the application's events while a gesture has it installed. Only an Escape press during a
// drag is swallowed, which keeps it from the focused widget; with the gesture cleared, the later
// button release changes nothing.
bool TableGrips::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && dragging() && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    endGesture();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Shared by finishing and cancelling, so it calls no port that changes the table; callers that
// need the gesture's values copy them beforehand.
void TableGrips::endGesture() {
  if (m_escapeInstalled) qApp->removeEventFilter(this);
  m_escapeInstalled = false;
  setScrollStep(0);
  m_move.reset();
  m_resize.reset();
  m_press.reset();
  m_delta = 0;
  // Comes last because it reads the state cleared above.
  rebuild();
}

void TableGrips::setScrollStep(double step) {
  m_scrollStep = step;
  if (step == 0) {
    m_scrollTimer.cancel();
    return;
  }
  // A running timer is left alone, as it reads m_scrollStep at each tick and so picks up the new
  // step without restarting.
  if (m_scrollTimer.isActive()) return;
  m_scrollTimer = m_scheduler.scheduleRepeating(std::chrono::milliseconds(16), this, [this] {
    if (m_scrollStep != 0 && m_ports.scrollBy) m_ports.scrollBy(m_scrollStep);
  });
}

}  // namespace tuvo
