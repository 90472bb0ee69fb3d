/*
 * Plain arithmetic for the note body, without widgets or state: the base padding feeds the column
 * geometry, and the title's last line gives the vertical positions below it.
 */
#include "editor/note/views/editor_body_layout.h"

#include "kit/theme/ui_theme.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

EditorPadding basePadding(bool edgeToEdge, bool othersPresent, double windowZoom) {
  const double k = windowZoom > 0 && std::isfinite(windowZoom) ? windowZoom : 1;
  EditorPadding p{28, 47, 28, 20};
  if (edgeToEdge) {
    p.top = 0;
    p.bottom = 0;
  }
  // Added after the edge-to-edge reset, so such a note still gets 25 at the top when others are
  // present.
  if (othersPresent) p.top += kPresenceRoom;
  return {p.left * k, p.top * k, p.right * k, p.bottom * k};
}

BodyGeometry bodyGeometry(double width, const EditorPadding &base, double zoom, double textScale, double windowZoom) {
  const double k = windowZoom > 0 && std::isfinite(windowZoom) ? windowZoom : 1;
  BodyGeometry g;
  // At a width of 1000 the sides are (1000 - 680) / 2 = 160; at 600 that would be -40, so the base
  // 28 holds and the column is 544.
  g.sidePadding = std::max(base.left, (width - kMaxColumnWidth * k) / 2);
  g.columnWidth = std::max(0.0, width - 2 * g.sidePadding);
  g.mediaMaxWidth = std::max(1.0, g.columnWidth - 8 * k);
  g.lineHeight = textScale * 24 * zoom;
  g.titleGapUnit = textScale * 56.5 * zoom;
  return g;
}

double firstRuledLine(double topPadding, const std::optional<TitleLayout> &title, double titleGapUnit) {
  if (!title) return topPadding;
  return topPadding + title->lastLineRect.bottom() + titleGapUnit;
}

double infoRowTop(double topPadding, double scrollOffset, const TitleLayout &title) {
  return topPadding - scrollOffset + title.lastLineRect.bottom() + title.lastLineRect.height() / 3;
}

Colour editorBackground(const UiTheme &theme) {
  const double opacity = std::clamp(theme.surface.a * theme.glassOpacity, 0.0, 1.0);
  return theme.surface.withAlpha(opacity);
}

}  // namespace tuvo
