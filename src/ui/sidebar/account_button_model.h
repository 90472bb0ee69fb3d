#pragma once

#include "account/session/session_user.h"

#include <QString>

#include <optional>

namespace tuvo::sync {
enum class SyncStatus;
}

namespace tuvo {

// How serious the sync state is, as the account button's dot shows it.
enum class AccountDot { none, muted, error };

struct AccountSyncLook {
  QString text;  // empty: no status text
  AccountDot dot = AccountDot::none;

  friend bool operator==(const AccountSyncLook &, const AccountSyncLook &) = default;
};

// None: no sync engine runs.
[[nodiscard]] AccountSyncLook accountSyncLook(std::optional<sync::SyncStatus> status);
// The name, else the e-mail; empty when signed out.
[[nodiscard]] QString accountLabel(const std::optional<SessionUser> &user);
// A picture is used only as a data URL of an image.
[[nodiscard]] std::optional<QString> accountPicture(const std::optional<SessionUser> &user);
[[nodiscard]] QString accountTooltip(const QString &label, const QString &statusText);
[[nodiscard]] QString accountSpokenLabel(const QString &statusText);

// "1 day", "2 days".
[[nodiscard]] QString writingDaysText(int days);
// The flame's swell at progress `p` while today counts: 1 + 0.3 sin(pi p).
[[nodiscard]] double flameScale(double p, bool writtenToday);

}  // namespace tuvo
