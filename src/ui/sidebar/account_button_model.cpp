/*
 * Maps sync state and session data to the account button's texts, dot and picture, and computes
 * the flame's scale. Each result depends on the arguments alone, so the functions can be called in
 * any order. accountTooltip and accountSpokenLabel take a status text such as accountSyncLook
 * yields and append nothing when it is empty.
 */
#include "ui/sidebar/account_button_model.h"

#include "sync/engine/sync_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tuvo {

AccountSyncLook accountSyncLook(std::optional<sync::SyncStatus> status) {
  if (!status) return {};
  using S = sync::SyncStatus;
  switch (*status) {
    case S::idle: return {QStringLiteral("Synced"), AccountDot::none};
    case S::syncing: return {QStringLiteral("Syncing…"), AccountDot::none};
    case S::offline: return {QStringLiteral("Offline. Will retry"), AccountDot::muted};
    case S::signedOut: return {QStringLiteral("Checking your sign-in. Will retry"), AccountDot::error};
    case S::locked: return {QStringLiteral("Locked"), AccountDot::error};
    case S::outdated: return {QStringLiteral("Sync needs a newer version"), AccountDot::error};
    case S::keysChanged: return {QStringLiteral("Waiting for your new passphrase"), AccountDot::muted};
    case S::failed: return {QStringLiteral("Sync failed"), AccountDot::error};
  }
  // The switch has no default, so a compiler can warn when a status is added; a value outside the
  // enum ends here with no text and no dot.
  return {};
}

QString accountLabel(const std::optional<SessionUser> &user) {
  if (!user) return {};
  return user->name.isEmpty() ? user->email : user->name;
}

std::optional<QString> accountPicture(const std::optional<SessionUser> &user) {
  if (!user || !user->image || !user->image->startsWith(QLatin1String("data:image/"))) return std::nullopt;
  return user->image;
}

QString accountTooltip(const QString &label, const QString &statusText) {
  QString text = label.isEmpty() ? QStringLiteral("Account & sync") : label;
  if (!statusText.isEmpty()) text += QLatin1Char('\n') + statusText;
  return text;
}

QString accountSpokenLabel(const QString &statusText) {
  // The spoken text starts with this fixed label even where the tooltip shows the account's own.
  const QString label = QStringLiteral("Account & sync");
  return statusText.isEmpty() ? label : label + QStringLiteral(", ") + statusText;
}

QString writingDaysText(int days) {
  return days == 1 ? QStringLiteral("1 day") : QString::number(days) + QStringLiteral(" days");
}

double flameScale(double p, bool writtenToday) {
  if (!writtenToday) return 1;
  // Clamping p keeps the scale between 1 and 1.3: p = 0.5 gives 1.3, and both ends give the
  // resting size.
  return 1 + 0.3 * std::sin(std::clamp(p, 0.0, 1.0) * std::numbers::pi);
}

}  // namespace tuvo
