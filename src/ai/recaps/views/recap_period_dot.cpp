/*
 * Chooses a timeline dot's look from the kind of its period, then paints it. The look is a plain
 * value, so it can be compared or checked without a painter.
 */
#include "ai/recaps/views/recap_period_dot.h"

#include "kit/theme/ui_theme.h"

#include <QPen>

namespace tuvo {

Colour recapDotFill(const UiTheme &ui) { return blendOver(ui.surface, ui.background); }

RecapDotLook recapDotLook(RecapKind kind, bool current, const Colour &fill, const Colour &accentContainer,
                          const UiTheme &ui) {
  switch (kind) {
    case RecapKind::day:
      return current ? RecapDotLook{9, ui.text, 0, {}} : RecapDotLook{7, ui.textMuted, 0, {}};
    case RecapKind::week:
      return {9, fill, 1.5, ui.textMuted};
    case RecapKind::month:
      return {11, fill, 2, ui.text};
    case RecapKind::year:
      return {13, accentContainer, 2, ui.accent};
  }
  // Reached only by a value outside the enumerators; the empty look has diameter 0.
  return {};
}

void paintRecapPeriodDot(QPainter &p, QPointF centre, const RecapDotLook &look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(look.fill.toQColor());
  // The border lies inside the diameter.
  const double r = look.diameter / 2 - look.border / 2;
  // A QPen of width 0 would still draw a thin line, hence NoPen. For a week, the radius 4.5 - 0.75
  // = 3.75 plus half the 1.5 border reaches 4.5 again.
  p.setPen(look.border > 0 ? QPen(look.borderColour.toQColor(), look.border) : QPen(Qt::NoPen));
  p.drawEllipse(centre, r, r);
  p.restore();
}

}  // namespace tuvo
