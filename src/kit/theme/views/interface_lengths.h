#pragma once

class QAbstractButton;
class QBoxLayout;
class QLayout;
class QWidget;

namespace tuvo {

// Lengths given before the window's zoom. Each is kept on its view or layout and set again when
// the zoom changes, so a view made once keeps its proportions without being built again.
void setScaledMargins(QLayout &layout, int left, int top, int right, int bottom);
// The view's own contents margins.
void setScaledMargins(QWidget &view, int left, int top, int right, int bottom);
void setScaledSpacing(QLayout &layout, int px);
// A fixed gap in a box layout that measures itself at the current zoom.
void addScaledSpacing(QBoxLayout &layout, int px);
// A layout that measures its own lengths at the current zoom: laid out again when it changes.
void measuresAtInterfaceScale(QLayout &layout);
void setScaledFixedSize(QWidget &view, int width, int height);
void setScaledFixedWidth(QWidget &view, int px);
void setScaledFixedHeight(QWidget &view, int px);
void setScaledMinimumWidth(QWidget &view, int px);
void setScaledMinimumHeight(QWidget &view, int px);
void setScaledMaximumWidth(QWidget &view, int px);
// The button's icon `px` square; an icon that draws itself at any size stays sharp.
void setScaledIconSize(QAbstractButton &button, int px);

}  // namespace tuvo
