#pragma once

#include <QMargins>

namespace tuvo {

// Sizes of the kit's painted widgets; colours come from the current UiTheme.
struct MenuStyle {
  int minWidth = 144;
  int padding = 4;
  int radius = 20;
  int iconSize = 16;
  int iconGap = 8;
  int hintGap = 10;
  int textSize = 13;
  int rowRadius = 10;
  double borderWidth = 0.75;
};

struct ToastStyle {
  int maxWidth = 400;
  int minHeight = 40;
  int paddingX = 10;
  int paddingY = 8;
  int badgeSize = 22;
  int iconSize = 14;
  int badgeGap = 9;
  int actionGap = 4;
  int actionPadding = 8;
  int textSize = 13;
  double borderWidth = 0.75;
};

struct IconButtonStyle {
  int height = 24;
  int width = 0;  // 0: the height
  int radius = 6;
  int iconSize = 16;
};

}  // namespace tuvo
