/*
 * Turns pane weights into widths, moves a single divider, and turns widths back into fractions
 * that can serve as weights again, all as pure functions.
 */
#include "ui/home/pane_splitter_math.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

QList<double> paneWidths(const QList<double> &weights, double available) {
  const qsizetype n = weights.size();
  if (n == 0) return {};
  if (!std::isfinite(available) || available <= 0) return QList<double>(n, 0.0);
  const double least = std::min(available / double(n), kPaneMinWidth);
  QList<double> widths;
  widths.reserve(n);
  // A negative weight, or one that is not finite, counts as zero width.
  for (double w : weights) widths.append(std::max(0.0, std::isfinite(w) ? w * available : 0.0));
  double shortfall = 0;
  double surplus = 0;
  for (double w : widths) {
    if (w < least) shortfall += least - w;
    if (w > least) surplus += w - least;
  }
  if (shortfall <= 0) return widths;
  if (surplus <= 0) return QList<double>(n, available / double(n));
  // Wider panes pay in proportion to their surplus: weights 0.9 and 0.1 of 1000 give 900 and 100,
  // so a shortfall of 120 against a surplus of 680 brings the first to 780.
  for (double &w : widths) w = w > least ? w - (w - least) / surplus * shortfall : least;
  return widths;
}

std::optional<QList<double>> resizePanes(const QList<double> &widths, int divider, double dx) {
  if (divider < 0 || divider + 1 >= widths.size() || !std::isfinite(dx)) return std::nullopt;
  double total = 0;
  for (double w : widths) total += w;
  if (!(total > 0)) return std::nullopt;
  const double pair = widths[divider] + widths[divider + 1];
  // Half the pair as an upper bound keeps limit <= pair - limit, which std::clamp requires.
  const double limit = std::min({total / double(widths.size()), pair / 2, kPaneMinWidth});
  QList<double> out = widths;
  out[divider] = std::clamp(widths[divider] + dx, limit, pair - limit);
  out[divider + 1] = pair - out[divider];
  return out;
}

QList<double> paneFractions(const QList<double> &widths) {
  double total = 0;
  for (double w : widths) total += w;
  QList<double> out;
  for (double w : widths) out.append(total > 0 ? w / total : 0.0);
  return out;
}

}  // namespace tuvo
