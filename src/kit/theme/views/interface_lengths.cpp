/*
 * Applies margins, spacing and widget sizes at the current interface scale and remembers the
 * unscaled numbers as dynamic properties on the widget or layout. Each setter stores first and
 * applies second; refitLengths later reads the same properties and applies them again. Working
 * from the stored number each time keeps rounding from piling up over repeated zoom changes. Gaps
 * in box layouts store nothing of this kind: they compute their size whenever the layout asks.
 */
#include "kit/theme/views/interface_lengths.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_refit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QMargins>
#include <QSpacerItem>
#include <QWidget>

namespace tuvo {

namespace {

// The lengths before the scale, each under its own key.
constexpr char kMarginsKey[] = "tuvoScaledMargins";
constexpr char kSpacingKey[] = "tuvoScaledSpacing";
constexpr char kViewMarginsKey[] = "tuvoScaledViewMargins";
// A layout holding a gap that measures itself: it must measure again at a new scale.
constexpr char kHasGapsKey[] = "tuvoScaledGaps";

// Pairs a property key with the setter it feeds, so keep and refitLengths share one table and
// cannot disagree.
struct WidgetLength {
  const char *key;
  void (*apply)(QWidget &, int);
};

// Indexed by Length, so the rows must stand in the order of that enum. A new length needs an entry
// in both, at the same position.
constexpr WidgetLength kWidgetLengths[] = {
    {"tuvoScaledFixedWidth", [](QWidget &w, int px) { w.setFixedWidth(px); }},
    {"tuvoScaledFixedHeight", [](QWidget &w, int px) { w.setFixedHeight(px); }},
    {"tuvoScaledMinimumWidth", [](QWidget &w, int px) { w.setMinimumWidth(px); }},
    {"tuvoScaledMinimumHeight", [](QWidget &w, int px) { w.setMinimumHeight(px); }},
    {"tuvoScaledMaximumWidth", [](QWidget &w, int px) { w.setMaximumWidth(px); }},
    {"tuvoScaledIconSize",
     [](QWidget &w, int px) {
       if (auto *button = qobject_cast<QAbstractButton *>(&w)) button->setIconSize(QSize(px, px));
     }},
};

enum class Length { fixedWidth, fixedHeight, minimumWidth, minimumHeight, maximumWidth, iconSize };

// Stores `px` as given and applies the scaled value: a width of 24 at zoom 1.25 is kept as 24 and
// set as 30.
void keep(QWidget &view, Length which, int px) {
  refit::followInterfaceScale();
  const WidgetLength &length = kWidgetLengths[int(which)];
  view.setProperty(length.key, px);
  length.apply(view, interfaceScale().lengthPx(px));
}

QMargins scaled(const QMargins &m) { return interfaceScale().marginsPx(m); }

// Only lengths that were stored are touched, so a layout's plainly set margins stay as they are.
// isValid tells a stored 0 from nothing stored.
void refitLayout(QLayout &layout) {
  const QVariant margins = layout.property(kMarginsKey);
  if (margins.isValid()) layout.setContentsMargins(scaled(margins.value<QMargins>()));
  const QVariant spacing = layout.property(kSpacingKey);
  if (spacing.isValid()) layout.setSpacing(interfaceScale().lengthPx(spacing.toInt()));
  // Layouts cache their items' size hints; without this the gaps would keep their old size until
  // something else caused a new layout.
  if (layout.property(kHasGapsKey).toBool()) layout.invalidate();
}

// A spacer that holds its unscaled length and scales it on each query. The zero size given to the
// base is not used, since the size methods are overridden.
class ScaledGap final : public QSpacerItem {
public:
  ScaledGap(int px, bool across) : QSpacerItem(0, 0), m_px(px), m_across(across) {}

  [[nodiscard]] QSize sizeHint() const override {
    const int length = interfaceScale().lengthPx(m_px);
    return m_across ? QSize(length, 0) : QSize(0, length);
  }
  [[nodiscard]] QSize minimumSize() const override { return sizeHint(); }
  // Fixed along the layout's direction but unlimited across it, so the gap does not cap the height
  // of a row or the width of a column.
  [[nodiscard]] QSize maximumSize() const override {
    const int length = interfaceScale().lengthPx(m_px);
    return m_across ? QSize(length, QLAYOUTSIZE_MAX) : QSize(QLAYOUTSIZE_MAX, length);
  }
  [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }

private:
  int m_px;
  bool m_across;
};

}  // namespace

namespace refit {

void refitLengths(QWidget &view) {
  for (const WidgetLength &length : kWidgetLengths) {
    const QVariant px = view.property(length.key);
    if (px.isValid()) length.apply(view, interfaceScale().lengthPx(px.toInt()));
  }
  const QVariant margins = view.property(kViewMarginsKey);
  if (margins.isValid()) view.setContentsMargins(scaled(margins.value<QMargins>()));
  QLayout *top = view.layout();
  if (!top) return;
  refitLayout(*top);
  // The search is recursive and reaches layouts nested in this one. A child widget's own layout
  // belongs to that widget, so it needs its own refitLengths call.
  for (QLayout *inner : top->findChildren<QLayout *>()) refitLayout(*inner);
}

}  // namespace refit

void setScaledMargins(QLayout &layout, int left, int top, int right, int bottom) {
  refit::followInterfaceScale();
  const QMargins margins(left, top, right, bottom);
  layout.setProperty(kMarginsKey, QVariant::fromValue(margins));
  layout.setContentsMargins(scaled(margins));
}

void setScaledMargins(QWidget &view, int left, int top, int right, int bottom) {
  refit::followInterfaceScale();
  const QMargins margins(left, top, right, bottom);
  view.setProperty(kViewMarginsKey, QVariant::fromValue(margins));
  view.setContentsMargins(scaled(margins));
}

void setScaledSpacing(QLayout &layout, int px) {
  refit::followInterfaceScale();
  layout.setProperty(kSpacingKey, px);
  layout.setSpacing(interfaceScale().lengthPx(px));
}

void measuresAtInterfaceScale(QLayout &layout) {
  refit::followInterfaceScale();
  layout.setProperty(kHasGapsKey, true);
}

void addScaledSpacing(QBoxLayout &layout, int px) {
  measuresAtInterfaceScale(layout);
  // The axis is decided here, once, so the layout's direction must be set before gaps are added.
  // The layout takes ownership of the new item.
  const bool across = layout.direction() == QBoxLayout::LeftToRight || layout.direction() == QBoxLayout::RightToLeft;
  layout.addItem(new ScaledGap(px, across));
}

// Kept as two separate lengths, so a later setScaledFixedWidth replaces the width and leaves the
// height alone.
void setScaledFixedSize(QWidget &view, int width, int height) {
  keep(view, Length::fixedWidth, width);
  keep(view, Length::fixedHeight, height);
}

void setScaledFixedWidth(QWidget &view, int px) { keep(view, Length::fixedWidth, px); }
void setScaledFixedHeight(QWidget &view, int px) { keep(view, Length::fixedHeight, px); }
void setScaledMinimumWidth(QWidget &view, int px) { keep(view, Length::minimumWidth, px); }
void setScaledMinimumHeight(QWidget &view, int px) { keep(view, Length::minimumHeight, px); }
void setScaledMaximumWidth(QWidget &view, int px) { keep(view, Length::maximumWidth, px); }
void setScaledIconSize(QAbstractButton &button, int px) { keep(button, Length::iconSize, px); }

}  // namespace tuvo
