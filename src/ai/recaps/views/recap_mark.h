#pragma once

// The recap mark the sidebar's timeline rows and the recap sheet's badge draw.
#include <QPainter>
#include <QRectF>

namespace tuvo {

class UiTheme;

inline constexpr double kRecapMark = 18;
// The recap mark: three stacked rounded squares in a round badge.
void paintRecapMark(QPainter &p, const QRectF &box, const UiTheme &ui);

}  // namespace tuvo
