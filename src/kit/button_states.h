#pragma once

namespace tuvo {

// The background of an icon button, by interaction state in this order of precedence.
enum class IconButtonFill { none, pressed, selected, hovered };

struct IconButtonState {
  bool enabled = true;
  bool pressed = false;
  bool selected = false;
  bool hovered = false;
};

// A disabled button shows no background at all, not even while selected.
[[nodiscard]] constexpr IconButtonFill iconButtonFill(IconButtonState s) {
  if (!s.enabled) return IconButtonFill::none;
  if (s.pressed) return IconButtonFill::pressed;
  if (s.selected) return IconButtonFill::selected;
  if (s.hovered) return IconButtonFill::hovered;
  return IconButtonFill::none;
}

}  // namespace tuvo
