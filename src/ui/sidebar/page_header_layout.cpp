/*
 * Builds the header's action and tooltip texts and places its slots by plain arithmetic. The
 * actions take their width first, the lead gets what is left, and the centred week view fits
 * between them.
 */
#include "ui/sidebar/page_header_layout.h"

#include <algorithm>

namespace tuvo {

NewItemAction makeNewItemAction(const QString &kind, const QString &shortcutText, std::function<void()> run) {
  NewItemAction action;
  action.label = QStringLiteral("New ") + kind;
  action.tooltip = action.label;
  if (!shortcutText.isEmpty()) action.tooltip += QStringLiteral("  ") + shortcutText;
  action.run = std::move(run);
  return action;
}

QString showNotesTooltip(const QString &hint) {
  const QString text = QStringLiteral("Show notes");
  return hint.isEmpty() ? text : text + QStringLiteral("  ") + hint;
}

double headerLeadInset(bool sidebarShown, bool customTitle) {
  if (!sidebarShown) return 8;
  return customTitle ? 14 : 18;
}

HeaderSlots layoutHeaderSlots(QSizeF size, double leadInset, QSizeF lead, QSizeF actions,
                              std::optional<QSizeF> week) {
  const double w = size.width();
  const double h = size.height();
  const double right = w - 10;
  HeaderSlots placed;
  // The inner max keeps the upper bound from going below 0, which std::clamp must not be given.
  const double actionsWidth = std::clamp(actions.width(), 0.0, std::max(right - leadInset, 0.0));
  const double actionsHeight = std::min(actions.height(), h);
  placed.actions = QRectF(right - actionsWidth, (h - actionsHeight) / 2, actionsWidth, actionsHeight);
  const double leadWidth = std::clamp(lead.width(), 0.0, std::max(right - actionsWidth - 16 - leadInset, 0.0));
  const double leadHeight = std::min(lead.height(), h);
  placed.lead = QRectF(leadInset, (h - leadHeight) / 2, leadWidth, leadHeight);
  if (week) {
    // Equal room is kept on both sides to hold the middle: at width 800, inset 18, lead 200 and
    // actions 150 it is max(218, 160, 208) = 218, which leaves week at most 800 - 2 * 230 = 340.
    const double reserved = std::max({leadInset + leadWidth, 10 + actionsWidth, 208.0});
    const double weekWidth = std::clamp(week->width(), 0.0, std::max(w - 2 * (reserved + 12), 0.0));
    const double weekHeight = std::min(week->height(), h);
    placed.week = QRectF((w - weekWidth) / 2, (h - weekHeight) / 2, weekWidth, weekHeight);
  }
  return placed;
}

}  // namespace tuvo
