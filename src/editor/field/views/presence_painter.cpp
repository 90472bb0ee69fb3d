/*
 * Turns other people's carets into rectangles and labels, then paints them. plan() carries offsets
 * from the text they refer to onto the current one, asks the geometry callbacks for boxes and
 * collects fills and labels; paint() draws such a plan without further lookups. Laid-out names are
 * cached by name and dropped when font or zoom changes, so both should be set before planning.
 */
#include "editor/field/views/presence_painter.h"

#include "core/text/changed_range.h"
#include "kit/colours.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

constexpr double kLabelLineHeight = 1.25;
constexpr double kLabelPadX = 5;
constexpr double kLabelPadY = 1.5;
constexpr double kLabelRadius = 4;
constexpr double kHoverSlop = 6;

QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(float(opacity));
  return colour;
}

// A rounded box whose corner next to the caret stays square.
QPainterPath labelPath(const QRectF &box, bool above, double zoom) {
  const double radius = kLabelRadius * zoom;
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  QPainterPath corner;
  // The square covers the rounded corner at the caret: bottom left for a label above it, top left
  // for one below.
  const QPointF at = above ? box.bottomLeft() - QPointF(0, radius) : box.topLeft();
  corner.addRect(QRectF(at, QSizeF(radius, radius)));
  return path.united(corner);
}

}  // namespace

namespace {

// Offsets up to the change's start stay, those from its old end on shift by the difference in
// length, and those within are capped at the new end. With start 2, old end 6 and new end 4,
// offset 7 becomes 5, 5 becomes 4 and 3 stays. For a pure insertion start equals old end, so a
// caret exactly there moves behind the new text.
qsizetype mapThrough(qsizetype offset, const std::optional<ChangedRange> &change, qsizetype length) {
  qsizetype o = std::max<qsizetype>(offset, 0);
  if (change) {
    if (o >= change->oldEnd) {
      o += change->newEnd - change->oldEnd;
    } else if (o > change->start) {
      o = std::min(o, change->newEnd);
    }
  }
  // Offsets past the end of the current text are possible input; the clamp keeps the callbacks
  // from receiving them.
  return std::clamp<qsizetype>(o, 0, length);
}

}  // namespace

qsizetype mapPresenceOffset(qsizetype offset, QStringView presenceText, QStringView currentText) {
  const std::optional<ChangedRange> change =
      presenceText == currentText ? std::nullopt : std::optional(changedRange(presenceText, currentText));
  return mapThrough(offset, change, currentText.size());
}

void PresencePainter::setLabelFont(const QFont &font) {
  if (font == m_labelFont) return;
  m_labelFont = font;
  // Cached texts were elided and measured with the old font.
  m_labels.clear();
}

void PresencePainter::setZoom(double zoom) {
  // Zero, negative, infinite and NaN zooms fall back to 1, so lengths stay positive and finite.
  const double sane = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
  if (sane == m_zoom) return;
  m_zoom = sane;
  m_labels.clear();
}

// The reference points into the hash, so use it before the next call, whose insertion may move the
// entries.
const PresencePainter::LaidLabel &PresencePainter::label(const QString &name) {
  auto it = m_labels.find(name);
  if (it == m_labels.end()) {
    const QFontMetricsF metrics(m_labelFont);
    const double room = kLabelMaxWidth * m_zoom;
    const QString text = metrics.elidedText(name, Qt::ElideRight, room);
    // pixelSize() is -1 for a font set in points, and the metrics' height serves then. A font of
    // 12 pixels gives 12 * 1.25 = 15.
    const double height =
        std::round(m_labelFont.pixelSize() > 0 ? m_labelFont.pixelSize() * kLabelLineHeight : metrics.height());
    it = m_labels.insert(name, {text, QSizeF(std::min(room, metrics.horizontalAdvance(text)), height)});
  }
  return *it;
}

PresencePaintPlan PresencePainter::plan(const PresenceGeometry &g, QStringView currentText) {
  PresencePaintPlan out;
  // caretRect is the one callback that must be set, as the caret loop calls it untested; the
  // others may be empty.
  if (m_state.carets.isEmpty() || !g.caretRect) return out;
  const QRectF field = g.field;
  const double z = m_zoom;
  const double padX = kLabelPadX * z;
  const double slop = kHoverSlop * z;
  // One comparison of the texts serves every offset of the frame.
  const std::optional<ChangedRange> change =
      m_state.text == currentText ? std::nullopt : std::optional(changedRange(m_state.text, currentText));
  const auto mapped = [&](qsizetype o) { return mapThrough(o, change, currentText.size()); };

  for (const CoEditorCaret &c : std::as_const(m_state.carets)) {
    const qsizetype a = mapped(c.anchor);
    const qsizetype h = mapped(c.head);
    // A selection whose whole text was deleted collapses to one offset here and draws no fill.
    if (a == h) continue;
    const QColor colour =
        withOpacity(personColour(c.colourKey, m_dark), c.dimmed ? kDimmedSelectionOpacity : kSelectionOpacity);
    // Text boxes take the offsets in ascending order, while the table callback gets anchor and
    // head as they are and so can tell the direction.
    if (g.textBoxes)
      for (const QRectF &box : g.textBoxes(std::min(a, h), std::max(a, h))) {
        const QRectF clipped = box & field;
        if (!clipped.isEmpty()) out.selections.append({clipped, colour});
      }
    if (g.tableSelection)
      for (const QRectF &box : g.tableSelection(a, h)) {
        const QRectF clipped = box & field;
        if (!clipped.isEmpty()) out.selections.append({clipped, colour});
      }
  }

  for (const CoEditorCaret &c : std::as_const(m_state.carets)) {
    const qsizetype h = mapped(c.head);
    std::optional<QRectF> r = g.tableCaret ? g.tableCaret(h) : std::nullopt;
    // A table's own caret wins; outside tables it is none and the text's caret is used.
    if (!r) r = g.caretRect(h);
    if (!r || r->bottom() <= field.top() || r->top() >= field.bottom()) continue;
    const QColor paint = withOpacity(personColour(c.colourKey, m_dark), c.dimmed ? kDimmedCaretOpacity : 1.0);
    // The bar reaches one zoomed pixel to either side of the caret's left edge, cut to the visible
    // field.
    const double left = std::max(r->left() - z, field.left());
    const double right = std::min(r->left() + z, field.right());
    const double top = std::max(r->top(), field.top());
    const double bottom = std::min(r->bottom(), field.bottom());
    out.carets.append({QRectF(QPointF(left, top), QPointF(right, bottom)), paint});
    // The hover test uses the uncut rectangle plus the slop.
    const bool hovered = m_pointer && m_pointer->x() >= r->left() - slop && m_pointer->x() < r->right() + slop &&
                         m_pointer->y() >= r->top() - slop && m_pointer->y() < r->bottom() + slop;
    if (!c.dimmed && (m_named.contains(c.userKey) || hovered)) {
      const LaidLabel &laid = label(c.displayName);
      const double w = laid.size.width();
      const double lh = laid.size.height();
      const double x = std::max(0.0, std::min(r->left() - z, m_width - (w + 2 * padX)));
      double y = r->top() - (lh + 3 * z);
      const bool above = y >= 0;
      // A label that would start above the painter's top goes below the caret. At zoom 1 with a
      // line height of 15 the box is 18 high: a caret at 40 puts it at 22, one at 10 would give -8
      // and flips.
      if (!above) y = r->bottom();
      const QRectF box(x, y, w + 2 * padX, lh + 3 * z);
      out.labels.append({c.userKey, box, above, laid.text, QPointF(x + padX, y + kLabelPadY * z), paint});
    } else if (r->top() >= field.top()) {
      out.tabs.append(
          {QRectF(QPointF(r->left() - 2.5 * z, r->top() - 1.5 * z), QPointF(r->left() + 2.5 * z, r->top() + 2.5 * z)),
           paint});
    }
  }
  return out;
}

void PresencePainter::paint(QPainter &painter, const PresencePaintPlan &plan) const {
  // Tabs and labels need no test: plan() adds them only after a caret fill.
  if (plan.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Selections go first and labels last, so names stay readable over everything else.
  for (const auto &fill : plan.selections) painter.fillRect(fill.rect, fill.colour);
  for (const auto &fill : plan.carets) painter.fillRect(fill.rect, fill.colour);
  for (const auto &fill : plan.tabs) painter.fillRect(fill.rect, fill.colour);
  painter.setFont(m_labelFont);
  for (const auto &label : plan.labels) {
    // The previous label's text left a white pen, which would outline this box.
    painter.setPen(Qt::NoPen);
    painter.setBrush(label.colour);
    painter.drawPath(labelPath(label.box, label.above, m_zoom));
    painter.setPen(Qt::white);
    const QRectF textBox(label.textAt,
                         QSizeF(label.box.width() - 2 * kLabelPadX * m_zoom, label.box.height() - 3 * m_zoom));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
  }
  painter.restore();
}

void PresencePainter::paint(QPainter &painter, const PresenceGeometry &geometry, QStringView currentText) {
  // Planning may add to the label cache, so this overload is not const.
  paint(painter, plan(geometry, currentText));
}

}  // namespace tuvo
