#pragma once

// Moving a media line by dragging its tile: which line it would land before and how fast the
// note scrolls while the pointer is near an edge. Pure; the view feeds it pointer positions.

#include <QStringView>

#include <functional>
#include <optional>

namespace tuvo {

inline constexpr double kMediaDragSlop = 18;       // pixels before a press becomes a drag
inline constexpr double kMediaScrollBand = 56;     // pixels at each edge that scroll
inline constexpr double kMediaScrollMaxStep = 16;  // pixels per tick at the edge
inline constexpr int kMediaScrollTickMs = 16;

struct MediaDropQuery {
  qsizetype sourceLine = 0;
  qsizetype pointerLine = 0;  // the line of the offset under the pointer
  // The tops of the pointer's line and the next, when laid out, and the pointer's y.
  std::optional<double> lineTop;
  std::optional<double> nextLineTop;
  double y = 0;
  // True when the start offset of a line lies inside a table or a fenced code block.
  std::function<bool(qsizetype lineStart)> insideBlock;
};

// The line the dragged line would be put before; none for no move.
[[nodiscard]] std::optional<qsizetype> mediaDropTarget(QStringView text, const MediaDropQuery &query);

// Scroll step per tick for a pointer at `y` in a field `height` high: negative near the top.
[[nodiscard]] double mediaAutoScrollStep(double y, double height);

// The start offset of line `line` (the text's end past the last line).
[[nodiscard]] qsizetype mediaLineStart(QStringView text, qsizetype line);

}  // namespace tuvo
