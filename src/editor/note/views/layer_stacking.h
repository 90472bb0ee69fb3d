#pragma once

class QWidget;

namespace tuvo {

// Raises `widget` over its siblings when a shown later sibling overlaps it. Restacking
// repaints the widget's whole rectangle (and what lies under it), so a widget placed on
// every key is only restacked when something covers it. `over`: a sibling that stays above
// it (two layers each raised on every key would otherwise swap places every time).
void raiseOverSiblings(QWidget *widget, const QWidget *over = nullptr);

}  // namespace tuvo
