#pragma once

// The sentences and small rules the account screens show, kept apart from the views so that
// they can be checked without a window.
#include "account/crypto/key_bundle.h"
#include "account/crypto/reset_preview.h"
#include "account/session/controller/session_controller.h"
#include "account/session/session_user.h"
#include "sync/engine/sync_engine.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tuvo::accountui {

// "4 Mar", or "17 Nov 2024" when the year is not the current one; local time.
[[nodiscard]] QString formatChangeDate(const QDateTime &at, const QDateTime &now);
// "a•••@example.org"; an address without "@" or starting with it stays as it is.
[[nodiscard]] QString maskedEmail(const QString &email);
// The trimmed name unless empty or the e-mail; else the e-mail's part before "@"; else the e-mail.
[[nodiscard]] QString displayName(const SessionUser &user);
// The name a profile editor starts with: empty when the name is blank or the e-mail.
[[nodiscard]] QString editableName(const SessionUser &user);
// The name field as typed: control characters dropped, at most 50 code points.
[[nodiscard]] QString cleanNameInput(const QString &typed);
// Control characters dropped, nothing cut: a pasted name too long for the field stays whole,
// to be refused in words rather than saved cut short.
[[nodiscard]] QString withoutNameControls(const QString &typed);
inline constexpr int kMaxNameLength = 50;

[[nodiscard]] QString lastSyncedText(const std::optional<QDateTime> &lastSyncedAt, const QDateTime &now);
// Without a status (no engine) the last sync time speaks.
[[nodiscard]] QString syncRowText(std::optional<sync::SyncStatus> status, const std::optional<QString> &message,
                                     const std::optional<QDateTime> &lastSyncedAt, const QDateTime &now);

// Why the Sharing section cannot share yet, by the account's state.
[[nodiscard]] QString sharingReadinessText(session::AccountState state);

// The unlock screen.
struct UnlockFacts {
  session::AccountState state = session::AccountState::locked;
  bool recoveryMode = false;
  std::optional<crypto::KeyBundle> bundle;
  std::optional<crypto::KeyChangeEvent> unseenPassphraseChange;
  bool matchedOldKey = false;
  QDateTime now;
};
[[nodiscard]] QString unlockTitle(const UnlockFacts &facts);
[[nodiscard]] QString unlockDescription(const UnlockFacts &facts);
[[nodiscard]] QString unlockFailureText(const UnlockFacts &facts);
[[nodiscard]] QString deviceOrAnother(const std::optional<QString> &device);

[[nodiscard]] QString keyCodeProblemText(session::KeyCodeProblem problem);

// The reset preview's device lines.
[[nodiscard]] QString deviceTitle(const crypto::DeviceInfo &device);
[[nodiscard]] QString deviceSyncLine(const crypto::DeviceInfo &device, const std::optional<QString> &release,
                                     const QDateTime &now);

// The encryption panel's subtitles.
[[nodiscard]] QString passphraseRowText(const crypto::KeyChanges &changes, const QDateTime &now);
[[nodiscard]] QString recoveryRowText(const crypto::KeyChanges &changes, bool recoveryUnsaved, bool noRecoveryKey,
                                      const QDateTime &now);
[[nodiscard]] QString restoreRowText(const std::optional<QDateTime> &keptUntil, const QDateTime &now);
[[nodiscard]] QString restoreResultText(session::RestoreResult::Kind kind);
[[nodiscard]] QString broughtBackText(int count);

// Which screen the account section shows for a state.
enum class AccountScreen { busy, signIn, profileSetup, passphraseSetup, unlock, keepLocalNotes, signedIn };
[[nodiscard]] AccountScreen accountScreenFor(session::AccountState state);

}  // namespace tuvo::accountui
