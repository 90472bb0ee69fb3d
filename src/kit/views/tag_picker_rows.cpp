/*
 * Paints the tag picker's rows in one widget and turns mouse positions into row indexes. Painting
 * and hit testing both use rowRect(), so what is seen is what is hit. Mouse moves and clicks only
 * report an index through the callbacks; the highlight changes when the owner calls setRows() with
 * a new one.
 */
#include "kit/views/tag_picker_rows.h"

#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace tuvo {

namespace {

constexpr int kPadding = 8;
constexpr int kPickerRowHeight = 40;
constexpr int kRowPaddingX = 10;
constexpr double kPickerRowRadius = 10;
constexpr int kLeading = 14;
constexpr int kGap = 10;
constexpr int kTickSlot = 16;

}  // namespace

QString TagPickerRow::key() const {
  return isCreate() ? QStringLiteral("tag-create") : QStringLiteral("tag-row-") + tagId;
}

TagPickerRows::TagPickerRows(std::function<void(int)> onHighlight, std::function<void(int)> onActivate,
                             QWidget *parent)
    : QWidget(parent), m_onHighlight(std::move(onHighlight)), m_onActivate(std::move(onActivate)) {
  // Without tracking, moves arrive only while a button is held, and hovering would not highlight.
  setMouseTracking(true);
}

// The highlight is not checked against the list; an index outside it simply paints no highlighted
// row.
void TagPickerRows::setRows(const QList<TagPickerRow> &rows, int highlighted) {
  m_rows = rows;
  m_highlighted = highlighted;
  updateGeometry();
  update();
}

QRect TagPickerRows::rowRect(int index) const {
  if (index < 0 || index >= m_rows.size()) return {};
  // At width 320, row 2 starts at x 8 and y 8 + 2 * 40 = 88 and is 304 wide.
  return {kPadding, kPadding + index * kPickerRowHeight, width() - 2 * kPadding, kPickerRowHeight};
}

int TagPickerRows::indexOfKey(const QString &key) const {
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].key() == key) return i;
  return -1;
}

int TagPickerRows::rowAt(QPoint pos) const {
  for (int i = 0; i < m_rows.size(); ++i)
    if (rowRect(i).contains(pos)) return i;
  // The padding around the rows belongs to none of them.
  return -1;
}

QSize TagPickerRows::sizeHint() const {
  // Three rows give 16 + 120 = 136 in height; an empty list still keeps the padding.
  return {320, 2 * kPadding + int(m_rows.size()) * kPickerRowHeight};
}

void TagPickerRows::mouseMoveEvent(QMouseEvent *event) {
  const int i = rowAt(event->position().toPoint());
  // A move within the highlighted row is not reported again.
  if (i >= 0 && i != m_highlighted && m_onHighlight) m_onHighlight(i);
}

// The row under the release counts, even if the press began on another one.
void TagPickerRows::mouseReleaseEvent(QMouseEvent *event) {
  const int i = rowAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && i >= 0 && m_onActivate) m_onActivate(i);
}

void TagPickerRows::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont label = fontOf(makeTextStyle(ui.text, std::nullopt, 14, 400));
  const QFont hint = fontOf(makeTextStyle(ui.textMuted, std::nullopt, 12, 400));
  for (int i = 0; i < m_rows.size(); ++i) {
    const TagPickerRow &row = m_rows[i];
    const QRect r = rowRect(i);
    if (i == m_highlighted) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.hoverFill(ui.card).toQColor());
      p.drawRoundedRect(QRectF(r), kPickerRowRadius, kPickerRowRadius);
    }
    const double mid = r.center().y() + 0.5;
    double x = r.left() + kRowPaddingX;
    if (row.isCreate()) {
      paintGlyph(p, iconAdd(), QRectF(x, mid - 7, 14, 14), ui.textMuted.toQColor());
    } else {
      std::optional<QColor> c;
      if (row.colour) c = ui.tagColour(*row.colour).toQColor();
      paintColourDot(p, QPointF(x + kLeading / 2.0, mid), 8, c);
    }
    // Moves past the leading slot in both cases, so the labels of tags and of the create row start
    // at the same x.
    x += kLeading + kGap;
    // The tick's slot is kept free even without a tick, so hints line up across rows. At width 320
    // `right` is 311 - 10 - 16 = 285.
    double right = r.right() - kRowPaddingX - kTickSlot;
    if (row.ticked) paintGlyph(p, iconTick(), QRectF(right + 1, mid - 7, 14, 14), ui.text.toQColor());
    if (row.hint) {
      const double w = textWidth(*row.hint, hint);
      // A hint 30 wide moves `right` from 285 to 245, which leaves the label 245 - 10 - 42 = 193.
      right -= kGap + w;
      p.setFont(hint);
      p.setPen(ui.textMuted.toQColor());
      p.drawText(QRectF(right, r.top(), w + 1, r.height()), Qt::AlignVCenter, *row.hint);
    }
    p.setFont(label);
    p.setPen(ui.text.toQColor());
    const QString shown = QFontMetricsF(label).elidedText(row.label, Qt::ElideRight, right - kGap - x);
    p.drawText(QRectF(x, r.top(), right - kGap - x, r.height()), Qt::AlignVCenter, shown);
  }
}

}  // namespace tuvo
