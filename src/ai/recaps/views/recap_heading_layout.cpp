/*
 * Splits a heading row into rectangles for the title, the rule and an optional trailing view, by
 * arithmetic alone: the title is sized first, and the rule takes what is left between the two.
 */
#include "ai/recaps/views/recap_heading_layout.h"

#include <algorithm>

namespace tuvo {

RecapHeadingLayout RecapHeadingLayout::of(const QRectF &box, double titleWidth, const std::optional<QSizeF> &trailing) {
  RecapHeadingLayout out;
  const QRectF content = box.adjusted(kRecapHeadingInset, 0, 0, 0);
  const double width = std::max(0.0, content.width());
  if (!trailing) {
    out.title = QRectF(content.left(), content.top(), std::min(titleWidth, width), content.height());
    return out;
  }
  // The floor at zero also keeps std::clamp valid, since its upper bound may not lie below its
  // lower one. A 300 px box has 284 px of content, so the title gets at most 224.
  const double room = std::max(0.0, width - kRecapHeadingTitleRoom);
  out.title = QRectF(content.left(), content.top(), std::clamp(titleWidth, 0.0, room), content.height());
  const double middle = content.center().y();
  out.trailing = QRectF(content.right() - trailing->width(), middle - trailing->height() / 2, trailing->width(),
                        trailing->height());
  const double ruleLeft = out.title.right() + kRecapHeadingRuleGap;
  const double ruleRight = out.trailing.left() - kRecapHeadingTrailingGap;
  out.rule = QRectF(ruleLeft, middle - 0.5, std::max(0.0, ruleRight - ruleLeft), 1);
  return out;
}

}  // namespace tuvo
