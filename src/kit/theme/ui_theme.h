#pragma once

#include "core/tag_colour.h"
#include "kit/theme/colour.h"
#include "kit/theme/text_style.h"
#include "kit/theme/theme_decoration.h"
#include "kit/theme/ui_theme_roles.h"

#include <functional>
#include <memory>

namespace tuvo {

class UiTheme;
using UiThemePtr = std::shared_ptr<const UiTheme>;

// The colour roles every view draws with. Immutable once shared: the operations return a
// new record or, where nothing changes, the very same one, which the toolkit uses to skip
// rebuilding.
class UiTheme : public std::enable_shared_from_this<UiTheme> {
public:
#define TUVO_DECLARE_ROLE(name) Colour name;
  TUVO_UI_THEME_ROLES(TUVO_DECLARE_ROLE)
#undef TUVO_DECLARE_ROLE
  ColourList tagColours;
  bool isHighContrast = false;
  double glassSideOpacity = 1.0;
  double glassOpacity = 1.0;

  // Visits every colour role by name, in record order.
  template <typename Fn>
  void forEachRole(Fn &&fn) const {
#define TUVO_VISIT_ROLE(name) fn(QLatin1String(#name), name);
    TUVO_UI_THEME_ROLES(TUVO_VISIT_ROLE)
#undef TUVO_VISIT_ROLE
  }

  // A copy changed by `edit`; whatever `edit` leaves alone is copied.
  [[nodiscard]] UiThemePtr copyWith(const std::function<void(UiTheme &)> &edit) const;
  // Channels interpolate as reals (clamped); the flag switches at t = 0.5.
  [[nodiscard]] UiThemePtr lerp(const UiTheme *other, double t) const;
  [[nodiscard]] UiThemePtr highContrast() const;
  [[nodiscard]] UiThemePtr withGlass(double amount) const;
  [[nodiscard]] UiThemePtr withoutGlass() const;

  [[nodiscard]] bool isDark() const {
    return isDarkColour(surface);
  }
  [[nodiscard]] Colour hoverTint() const {
    return text.withAlpha(isDark() ? 0.07 : 0.078);
  }
  [[nodiscard]] Colour hoverFill(const Colour &base) const {
    return blendOver(hoverTint(), base);
  }
  [[nodiscard]] Colour subtleFill() const {
    return text.withAlpha(0.07);
  }
  [[nodiscard]] Colour rowHoverTint() const {
    return text.withAlpha(0.04);
  }
  [[nodiscard]] Colour rowFill(bool hovered, bool selected) const;
  [[nodiscard]] Colour panelFill() const {
    return isDark() ? fill : surface;
  }
  [[nodiscard]] Colour raisedFill() const {
    return isDark() ? border : fill;
  }
  [[nodiscard]] Colour dimAccent() const {
    return accent.withAlpha(0.55);
  }
  [[nodiscard]] Colour dangerColour() const {
    return Colour::rgb(isDark() ? 0xEB534E : 0xC0332E);
  }
  [[nodiscard]] Colour ringColour() const;
  [[nodiscard]] Colour scrimColour(int alpha) const;
  [[nodiscard]] Colour tagColour(TagColour tag) const;
  [[nodiscard]] Colour speakerColour(int speaker) const;
  [[nodiscard]] BorderSide borderSide() const {
    return {isDark() ? hairline : border, 1.0};
  }
  [[nodiscard]] BorderSide focusBorderSide() const {
    return {focusOutline, isHighContrast ? 1.5 : 1.0};
  }
  [[nodiscard]] std::optional<BorderSide> selectionBorder(bool selected) const;
  [[nodiscard]] BoxDecoration cardDecoration() const {
    return outlinedDecoration(12);
  }
  [[nodiscard]] BoxDecoration outlinedDecoration(double radius) const {
    return {card, borderSide(), radius, {}};
  }
  [[nodiscard]] BoxDecoration raisedDecoration() const {
    return {card, std::nullopt, 14, popoverShadows()};
  }
  [[nodiscard]] QList<BoxShadow> popoverShadows() const;
  [[nodiscard]] TextStyle titleStyle() const;
  [[nodiscard]] TextStyle captionStyle(double lineHeight = 16) const;
  [[nodiscard]] TextStyle numberStyle() const;
  [[nodiscard]] TextStyle handwrittenStyle() const;

  // Every role and field as "name #hex" lines, for golden files and debugging.
  [[nodiscard]] QString debugDump() const;
};

}  // namespace tuvo
