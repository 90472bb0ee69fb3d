#pragma once

// What a zoom change must scale in a shown view: its text and the lengths it is laid out with.

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace tuvo::testing {

// The largest text a screen shows, in pixels: what the whole window's zoom must scale.
inline int largestText(const QWidget &root) {
  int largest = 0;
  const auto consider = [&largest](const QWidget &w) {
    if (w.isVisible() && (qobject_cast<const QLabel *>(&w) || qobject_cast<const QAbstractButton *>(&w) ||
                          qobject_cast<const QLineEdit *>(&w)))
      largest = std::max(largest, QFontInfo(w.font()).pixelSize());
  };
  consider(root);
  for (const QWidget *w : root.findChildren<QWidget *>()) consider(*w);
  return largest;
}

// The lengths a view is laid out with that are not text and not the window's: its layouts'
// margins and fixed gaps, and the sizes of its small fixed-size controls (icons, buttons, bars),
// summed over what shows.
inline int keptLengths(const QWidget &root) {
  // Larger fixed sizes follow the window rather than the zoom.
  constexpr int kSmallPart = 120;
  int sum = 0;
  const auto layoutLengths = [&sum](const QLayout &layout) {
    const QMargins m = layout.contentsMargins();
    sum += m.left() + m.top() + m.right() + m.bottom();
    for (int i = 0; i < layout.count(); ++i)
      if (QSpacerItem *gap = layout.itemAt(i)->spacerItem(); gap && !gap->expandingDirections())
        sum += gap->sizeHint().width() + gap->sizeHint().height();
  };
  const auto consider = [&](const QWidget &w) {
    if (!w.isVisible()) return;
    if (w.minimumWidth() == w.maximumWidth() && w.width() < kSmallPart) sum += w.width();
    if (w.minimumHeight() == w.maximumHeight() && w.height() < kSmallPart) sum += w.height();
    if (const QLayout *top = w.layout()) {
      layoutLengths(*top);
      for (const QLayout *inner : top->findChildren<QLayout *>()) layoutLengths(*inner);
    }
  };
  consider(root);
  for (const QWidget *w : root.findChildren<QWidget *>()) consider(*w);
  return sum;
}

}  // namespace tuvo::testing
