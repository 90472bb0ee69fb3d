#pragma once

// Where a recap heading's title goes, and with a trailing view (the period's recap
// icon) a dotted rule between them.
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tuvo {

inline constexpr double kRecapHeadingInset = 16;
inline constexpr double kRecapHeadingTitleRoom = 60;  // kept free of the title beside a trailing view
inline constexpr double kRecapHeadingRuleGap = 12;
inline constexpr double kRecapHeadingTrailingGap = 8;

// 28 px at the person's text scale.
[[nodiscard]] inline double recapHeadingHeight(double textScale) { return 28 * textScale; }

struct RecapHeadingLayout {
  QRectF title;
  QRectF rule;      // 1 px high through the middle; empty without a trailing view
  QRectF trailing;  // empty without a trailing view

  // `box` is the row's content beside its dot; the title's own width limits its room.
  [[nodiscard]] static RecapHeadingLayout of(const QRectF &box, double titleWidth,
                                             const std::optional<QSizeF> &trailing);
};

}  // namespace tuvo
