#pragma once

#include <QList>

#include <optional>

namespace tuvo {

inline constexpr double kPaneMinWidth = 220;

// Pane widths for an available width from their weights, every pane at least
// min(width / n, 220) wide where the others can give up room.
[[nodiscard]] QList<double> paneWidths(const QList<double> &weights, double available);

// Dragging divider j (between panes j and j + 1) by dx: the new widths, or none when
// nothing can move.
[[nodiscard]] std::optional<QList<double>> resizePanes(const QList<double> &widths, int divider, double dx);

// Widths as fractions of their sum.
[[nodiscard]] QList<double> paneFractions(const QList<double> &widths);

}  // namespace tuvo
