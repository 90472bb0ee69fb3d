#pragma once

// The recap icon at the end of a timeline heading or group: the recap state of its period at
// a glance, drawn centred in a 24 px square.
#include "ai/recaps/recap_period.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace tuvo {

class UiTheme;

inline constexpr double kRecapStageIcon = 24;

// The recap glyph: three stacked rounded squares, `size` px across, centred on `centre`.
void paintRecapGlyph(QPainter &p, QPointF centre, double size, const QColor &colour);
// `fraction`: a going period's share passed, or a making's parts done; `backdrop` is the
// surface behind the icon, which a going icon's small pie stands out from.
void paintRecapStageIcon(QPainter &p, const QRectF &box, RecapStage stage, double fraction, const UiTheme &ui,
                         const QColor &backdrop);

}  // namespace tuvo
