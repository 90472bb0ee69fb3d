/*
 * Sets a view's font at the current interface scale and stores the unscaled size on the view as
 * dynamic properties, from which refitFont works out the font again later.
 */
#include "kit/theme/views/interface_font.h"

#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_refit.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// The size before the scale, and whether it is kept in whole pixels or, as a text style's, in points.
constexpr char kInterfaceTextPxKey[] = "tuvoInterfaceTextPx";
constexpr char kInterfaceTextInPointsKey[] = "tuvoInterfaceTextInPoints";

// Points assume 96 pixels to the inch, so 16 px gives 12 pt, unrounded; pixel sizes round to whole
// numbers. The lower bounds are there because QFont rejects sizes of zero or less.
void sizeInterfaceFont(QFont &font, double px, bool inPoints) {
  const double scaled = interfaceScale().textSize(px);
  if (inPoints)
    font.setPointSizeF(std::max(0.01, scaled * 72.0 / 96.0));
  else
    font.setPixelSize(std::max(1, int(std::lround(scaled))));
}

void keepInterfaceFont(QWidget &view, QFont font, double px, bool inPoints) {
  refit::followInterfaceScale();
  view.setProperty(kInterfaceTextPxKey, px);
  view.setProperty(kInterfaceTextInPointsKey, inPoints);
  sizeInterfaceFont(font, px, inPoints);
  view.setFont(font);
}

}  // namespace

void refit::refitFont(QWidget &view) {
  const QVariant px = view.property(kInterfaceTextPxKey);
  if (!px.isValid()) return;
  QFont font = view.font();
  sizeInterfaceFont(font, px.toDouble(), view.property(kInterfaceTextInPointsKey).toBool());
  // Setting an equal font is skipped to spare the view a needless update.
  if (font != view.font()) view.setFont(font);
}

void setInterfaceFont(QWidget &view, QFont font, double px) {
  keepInterfaceFont(view, std::move(font), px, false);
}

void setInterfaceFont(QWidget &view, const TextStyle &style) {
  const QFont font = FontLibrary::fontFor(style);
  // Without a positive size there is nothing to scale, so the font is set as it is and no size is
  // stored.
  if (style.fontSize && *style.fontSize > 0)
    keepInterfaceFont(view, font, *style.fontSize, true);
  else
    view.setFont(font);
}

}  // namespace tuvo
