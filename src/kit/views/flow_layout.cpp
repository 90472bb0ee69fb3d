/*
 * Places items left to right and wraps them into rows. One routine, arrange(), both measures and
 * places, so the height promised for a width matches the rows that setGeometry() makes at that
 * width.
 */
#include "kit/views/flow_layout.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"

#include <QWidget>

namespace tuvo {

FlowLayout::FlowLayout(int gap, QWidget *parent) : QLayout(parent), m_gap(gap) {
  setContentsMargins(0, 0, 0, 0);
  measuresAtInterfaceScale(*this);
}

// Scaled on each call, so the gap follows a change of the interface scale.
int FlowLayout::gap() const { return interfaceScale().lengthPx(m_gap); }

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
  // The null past the end is also what stops the destructor's loop.
  if (index < 0 || index >= m_items.size()) return nullptr;
  return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Asks for the width of a single row: items 40 and 60 wide with a gap of 8 give 108. Empty items
// add neither width nor gap.
QSize FlowLayout::sizeHint() const {
  const int spacing = gap();
  int width = 0;
  for (const QLayoutItem *item : m_items) {
    if (!item->isEmpty()) width += item->sizeHint().width() + (width ? spacing : 0);
  }
  return {width, heightForWidth(width)};
}

// The largest single item, since rows can wrap down to one item each.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : m_items) size = size.expandedTo(item->minimumSize());
  return size;
}

int FlowLayout::arrange(const QRect &rect, bool place) const {
  const int spacing = gap();
  int x = rect.x();
  int y = rect.y();
  int rowHeight = 0;
  for (QLayoutItem *item : m_items) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The first item of a row never wraps, even when too wide, which would only leave an empty
    // row. With width 100, gap 8 and items 40, 50 and 30, the second ends at 98 and stays; the
    // third would end at 136 and wraps.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += rowHeight + spacing;
      rowHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y();
}

}  // namespace tuvo
