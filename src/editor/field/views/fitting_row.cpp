/*
 * Works out which children fit in a row and applies the result to real widgets. The layout
 * remembers the available width and the visibilities of its previous pass, so equal input can give
 * different results depending on what showed before. The widget therefore keeps one layout object
 * for its lifetime and runs it again after each added child, changed setting or resize.
 */
#include "editor/field/views/fitting_row.h"

#include <algorithm>

namespace tuvo {

QList<FittingRowLayout::Placement> FittingRowLayout::layout(const QList<QSizeF> &sizes, double maxWidth,
                                                              double height, bool trailing) {
  const qsizetype count = sizes.size();
  const qsizetype ordinary = trailing && count > 0 ? count - 1 : count;
  QList<Placement> out(count);
  const double trailingWidth = trailing && count > 0 ? sizes.last().width() : 0;
  const double available = std::max(0.0, maxWidth - trailingWidth);
  const double tolerance = m_lastAvailable && *m_lastAvailable == available ? kTolerance : 0;
  m_lastAvailable = available;
  // Entries for added children start as false, so a new child gets no tolerance on its first pass.
  m_visible.resize(count);

  double sum = 0;
  bool fitting = true;
  for (qsizetype i = 0; i < ordinary; ++i) {
    // Capped at the available width, the first child fits even in a row too narrow for it.
    const double width = i == 0 ? std::min(sizes[i].width(), available) : sizes[i].width();
    if (fitting) {
      const double allowed = m_visible[i] ? tolerance : 0;
      // With 100 available and children of 60 and 40 showing, the second may grow to 55 (115 - 100
      // = 15) but disappears at 56. Once one child fails, the later ones stay hidden too, however
      // narrow.
      fitting = sum + width - available <= allowed;
    }
    out[i].visible = fitting;
    out[i].width = width;
    out[i].offset = QPointF(sum, (height - sizes[i].height()) / 2);
    m_visible[i] = fitting;
    if (fitting) {
      sum += width;
    }
  }
  if (trailing && count > 0) {
    out.last().visible = true;
    out.last().width = trailingWidth;
    out.last().offset = QPointF(sum, (height - sizes.last().height()) / 2);
    m_visible.last() = true;
    sum += trailingWidth;
  }
  m_rowWidth = sum;
  return out;
}

FittingRow::FittingRow(QWidget *parent) : QWidget(parent) {}

void FittingRow::addChild(QWidget *child) {
  child->setParent(this);
  m_children.append(child);
  relayout();
}

void FittingRow::setTrailing(bool trailing) {
  m_trailing = trailing;
  relayout();
}

void FittingRow::setMaximumRowWidth(double width) {
  m_maxWidth = width;
  relayout();
}

QSize FittingRow::sizeHint() const {
  int width = 0;
  int height = 0;
  // Hidden children count as well, so the row asks for the room that would show them all.
  for (const QWidget *child : m_children) {
    width += child->sizeHint().width();
    height = std::max(height, child->sizeHint().height());
  }
  return {width, height};
}

void FittingRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

void FittingRow::relayout() {
  QList<QSizeF> sizes;
  for (const QWidget *child : m_children) {
    sizes.append(QSizeF(child->sizeHint()));
  }
  const QList<FittingRowLayout::Placement> placed =
      m_layout.layout(sizes, std::min(m_maxWidth, double(width())), height(), m_trailing);
  for (qsizetype i = 0; i < m_children.size(); ++i) {
    QWidget *child = m_children[i];
    const FittingRowLayout::Placement &p = placed[i];
    child->setVisible(p.visible);
    if (p.visible) {
      child->setGeometry(QRectF(p.offset, QSizeF(p.width, sizes[i].height())).toRect());
    }
  }
}

}  // namespace tuvo
