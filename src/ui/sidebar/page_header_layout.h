#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// The workspace's new-item action: "New note", "New drawing" or "New task".
struct NewItemAction {
  QString label;
  QString tooltip;
  std::function<void()> run;
};

// The tooltip carries the shortcut after two blanks when it is bound.
[[nodiscard]] NewItemAction makeNewItemAction(const QString &kind, const QString &shortcutText,
                                              std::function<void()> run);
// "Show notes", and the shortcut after two blanks when given.
[[nodiscard]] QString showNotesTooltip(const QString &hint);

// Where the lead starts: further in beside a shown sidebar, less with a custom title.
[[nodiscard]] double headerLeadInset(bool sidebarShown, bool customTitle);

// The header's three slots for a header of `size`: actions at the right edge, the lead
// at the inset, an optional centre view kept clear of both.
struct HeaderSlots {
  QRectF lead;
  QRectF actions;
  std::optional<QRectF> week;
};
[[nodiscard]] HeaderSlots layoutHeaderSlots(QSizeF size, double leadInset, QSizeF lead, QSizeF actions,
                                            std::optional<QSizeF> week = std::nullopt);

inline constexpr double kHeaderHeight = 52;
inline constexpr double kNewButtonAllowance = 32;

}  // namespace tuvo
