#pragma once

#include <QString>

#include <optional>

namespace tuvo {

// The states the workspace tells the person about, as the session and the sync engine
// publish them.
enum class SyncStatus { idle, syncing, offline, signedOut, locked, keysChanged, outdated, failed };
enum class AccountState {
  signedOut,
  restoring,
  needsAccountDecision,
  needsProfile,
  needsPassphrase,
  locked,
  keysChanged,
  ready
};

// Shown over the notes while they are not syncing.
struct SyncBanner {
  QString icon;
  QString title;
  QString text;

  friend bool operator==(const SyncBanner &, const SyncBanner &) = default;
};

// None while notes sync as they should, and after a sign-out by choice.
[[nodiscard]] std::optional<SyncBanner> syncBannerText(SyncStatus status, bool sessionEnded);
// Why a note cannot be shared yet.
[[nodiscard]] QString shareBlocker(AccountState state);

// The account session as the workspace sees it.
class HomeSession {
public:
  virtual ~HomeSession() = default;
  [[nodiscard]] virtual AccountState accountState() const = 0;
  // The service rejected the session (a sign-out by choice is not an ended session).
  [[nodiscard]] virtual bool sessionEnded() const = 0;
  [[nodiscard]] virtual SyncStatus syncStatus() const = 0;
  // The session has a space store: notes can be shared.
  [[nodiscard]] virtual bool sharingReady() const = 0;
  // Ready, the key bundle known and without a recovery key, and not yet nudged for this
  // account ("keys.recoveryNudged.v1").
  [[nodiscard]] virtual bool shouldNudgeRecovery() const = 0;
  // Stores "keys.recoveryNudged.v1" true for the account; the session then notifies.
  virtual void setRecoveryNudged() = 0;
  // The key-change flow at the recovery-key step.
  virtual void openRecoveryKeyFlow() = 0;
  virtual void openShareDialog(const QString &noteId) = 0;
  // Settings at the Account section, with a message on top.
  virtual void openAccountSettings(const QString &message) = 0;
};

}  // namespace tuvo
