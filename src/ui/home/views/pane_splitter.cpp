/*
 * Places panes next to each other and lets the dividers between them change their widths. setPanes
 * and resize events go through layoutFromWeights, which turns weights into pixel widths that place
 * then applies. A drag runs from a divider's mouse events to resizeAt, which stores the new widths
 * and weights and then reports the fractions. Which divider is hovered or dragged is kept in the
 * splitter, and the dividers write it directly as friends.
 */
#include "ui/home/views/pane_splitter.h"

#include "ui/home/pane_splitter_math.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tuvo {

// Keeps a reference to the style, which must outlive the divider. setPanes passes the splitter's
// own member.
PaneDivider::PaneDivider(PaneSplitter &splitter, int index, const PaneSplitterStyle &style)
    : QWidget(&splitter), m_splitter(splitter), m_index(index), m_style(style) {
  setObjectName(QStringLiteral("editor-split-divider-%1").arg(index));
  setCursor(Qt::SplitHCursor);
  setAttribute(Qt::WA_Hover);
  setToolTip(QStringLiteral("Drag to resize. Double click for equal widths."));
  setAccessibleName(QStringLiteral("Resize panes"));
  setAccessibleDescription(QStringLiteral("Drag to resize. Double click to make every pane the same width."));
  m_highlight = new QVariantAnimation(this);
  m_highlight->setDuration(m_style.animationMs);
  m_highlight->setStartValue(0.0);
  m_highlight->setEndValue(0.0);
  connect(m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool PaneDivider::isHighlighted() const {
  return m_splitter.m_hovered == m_index || m_splitter.m_dragged == m_index;
}

// Call it after each change of the hovered or dragged mark. A divider still being dragged stays
// highlighted when the pointer leaves it.
void PaneDivider::animate() {
  const double target = isHighlighted() ? 1.0 : 0.0;
  if (m_highlight->endValue().toDouble() == target) return;
  const double now = m_highlight->currentValue().toDouble();
  m_highlight->stop();
  m_highlight->setStartValue(now);
  m_highlight->setEndValue(target);
  m_highlight->start();
}

void PaneDivider::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  const double t = m_highlight->currentValue().toDouble();
  const double w = m_style.line + (m_style.highlightedLine - m_style.line) * t;
  const QColor colour = lerpColour(ui.divider, ui.accent, t).toQColor();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF((width() - w) / 2.0, 0, w, height()), w / 2, w / 2);
}

void PaneDivider::enterEvent(QEnterEvent *) {
  m_splitter.m_hovered = m_index;
  animate();
}

void PaneDivider::leaveEvent(QEvent *) {
  // Clears only its own mark, so it cannot wipe one set by another divider.
  if (m_splitter.m_hovered == m_index) m_splitter.m_hovered.reset();
  animate();
}

void PaneDivider::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  m_splitter.m_dragged = m_index;
  // Global, because the divider follows the pointer and its local x would hardly change during a
  // drag.
  m_lastX = event->globalPosition().x();
  animate();
}

void PaneDivider::mouseMoveEvent(QMouseEvent *event) {
  if (!m_lastX || m_splitter.m_dragged != m_index) return;
  const double x = event->globalPosition().x();
  const double dx = x - *m_lastX;
  // Advances even when the resize is clamped, so turning back moves the divider at once.
  m_lastX = x;
  if (dx != 0) m_splitter.resizeAt(m_index, dx);
}

void PaneDivider::mouseReleaseEvent(QMouseEvent *) {
  m_lastX.reset();
  if (m_splitter.m_dragged == m_index) m_splitter.m_dragged.reset();
  animate();
}

void PaneDivider::mouseDoubleClickEvent(QMouseEvent *) {
  if (m_splitter.onEqualise) m_splitter.onEqualise();
}

PaneSplitter::PaneSplitter(PaneSplitterStyle style, QWidget *parent) : QWidget(parent), m_style(style) {}

void PaneSplitter::setPanes(const QList<QWidget *> &panes, const QList<double> &weights) {
  for (const QPointer<QWidget> &old : std::as_const(m_panes)) {
    // A deleted pane reads as null here, and one that already has another parent is left alone.
    if (old && !panes.contains(old.data()) && old->parentWidget() == this) old->hide();
  }
  m_panes.clear();
  for (QWidget *pane : panes) m_panes.append(pane);
  m_weights = weights;
  for (QWidget *pane : panes) {
    if (pane->parentWidget() != this) pane->setParent(this);
    // Needed after setParent, which hides the widget.
    pane->show();
  }
  // One divider fewer than panes. Removing from the end keeps the index of each remaining divider
  // equal to its place in the list.
  const int wanted = std::max(0, int(panes.size()) - 1);
  while (m_dividers.size() > wanted) delete m_dividers.takeLast();
  while (m_dividers.size() < wanted) {
    auto *d = new PaneDivider(*this, int(m_dividers.size()), m_style);
    d->show();
    m_dividers.append(d);
  }
  // A mark on a divider just deleted would otherwise pass to a later one with the same index.
  if (m_hovered && *m_hovered >= wanted) m_hovered.reset();
  if (m_dragged && *m_dragged >= wanted) m_dragged.reset();
  layoutFromWeights();
}

QList<QWidget *> PaneSplitter::panes() const {
  QList<QWidget *> out;
  for (const QPointer<QWidget> &pane : m_panes) {
    if (pane) out.append(pane);
  }
  return out;
}

void PaneSplitter::resizeEvent(QResizeEvent *) { layoutFromWeights(); }

void PaneSplitter::layoutFromWeights() {
  QList<double> weights = m_weights;
  // Weights that do not match the pane count are replaced by equal shares for this layout only;
  // m_weights stays as given.
  if (weights.size() != m_panes.size()) weights = QList<double>(m_panes.size(), 1.0 / std::max<qsizetype>(1, m_panes.size()));
  m_widths = paneWidths(weights, width());
  place();
}

void PaneSplitter::place() {
  const int h = height();
  double left = 0;
  for (int i = 0; i < m_panes.size(); ++i) {
    const bool last = i == m_panes.size() - 1;
    const double w = last ? std::max(0.0, width() - left) : m_widths.value(i);
    // Rounds the edges, not the widths, so panes meet without gaps: three widths of 333.33 in 1000
    // give edges 333, 667 and 1000. The last pane takes whatever remains.
    const int x0 = int(std::lround(left));
    const int x1 = int(std::lround(left + w));
    if (QWidget *pane = m_panes[i]) pane->setGeometry(x0, 0, std::max(0, x1 - x0), h);
    left += w;
  }
  double edge = 0;
  for (int j = 0; j < m_dividers.size(); ++j) {
    edge += m_widths.value(j);
    m_dividers[j]->setGeometry(int(std::lround(edge - m_style.strip / 2.0)), 0, m_style.strip, h);
    // Raised above the panes, since the strip overlaps both neighbours.
    m_dividers[j]->raise();
  }
}

void PaneSplitter::resizeAt(int j, double dx) {
  const std::optional<QList<double>> widths = resizePanes(m_widths, j, dx);
  if (!widths) return;
  m_widths = *widths;
  // Kept as the weights too, so that a later resize without a rebuild keeps the drag.
  m_weights = paneFractions(m_widths);
  place();
  // Runs last, so a callback that calls setPanes finds the widths and weights already updated.
  if (onResize) onResize(m_weights);
}

}  // namespace tuvo
