#pragma once

#include "kit/theme/colour.h"

#include <QRectF>

#include <optional>

namespace tuvo {

class UiTheme;

struct EditorPadding {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const EditorPadding &, const EditorPadding &) = default;
};

// The title line as the text field lays it out, relative to the top of the text.
struct TitleLayout {
  double extraHeight = 0;  // room left under the title for the info row
  double titleHeight = 0;
  QRectF lastLineRect;     // left 0, right the column width
  friend bool operator==(const TitleLayout &, const TitleLayout &) = default;
};

// What one build of the body derives from the available width. `textScale` is the window's
// text scaling (1 when it gives none).
struct BodyGeometry {
  double sidePadding = 0;
  double columnWidth = 0;
  double mediaMaxWidth = 1;
  double lineHeight = 24;
  double titleGapUnit = 56.5;
  friend bool operator==(const BodyGeometry &, const BodyGeometry &) = default;
};

inline constexpr double kMaxColumnWidth = 680;
inline constexpr double kAssistantCornerMinWidth = 800;
inline constexpr double kPresenceRoom = 25;  // 16 + 9 above the text for the presence line

// Left 28, top 47, right 28, bottom 20; no vertical room edge to edge; room for the
// presence line when someone else is in the note. All at the window's zoom: the note's frame
// grows with the window, its text with the note's own zoom.
[[nodiscard]] EditorPadding basePadding(bool edgeToEdge, bool othersPresent, double windowZoom = 1);
// `zoom` is the note text's; the column's widest and the media's gap follow `windowZoom`.
[[nodiscard]] BodyGeometry bodyGeometry(double width, const EditorPadding &base, double zoom, double textScale = 1,
                                        double windowZoom = 1);
[[nodiscard]] inline bool showsAssistantCorner(double width) { return width >= kAssistantCornerMinWidth; }

// The paper's first ruled line below the title's info row, or the top padding alone.
[[nodiscard]] double firstRuledLine(double topPadding, const std::optional<TitleLayout> &title, double titleGapUnit);
// Where the info row sits in body coordinates.
[[nodiscard]] double infoRowTop(double topPadding, double scrollOffset, const TitleLayout &title);

// The surface colour with its opacity scaled by the theme's surface opacity, clamped.
[[nodiscard]] Colour editorBackground(const UiTheme &theme);

}  // namespace tuvo
