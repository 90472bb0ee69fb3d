/*
 * Turns the sync status and the account state into the texts the person reads: a banner while
 * notes are not syncing, and the reason a note cannot be shared yet. Both functions are plain
 * mappings that keep no state, so the same input gives the same text.
 */
#include "ui/home/home_session.h"

namespace tuvo {

std::optional<SyncBanner> syncBannerText(SyncStatus status, bool sessionEnded) {
  const QString icon = QStringLiteral("cloudOff");
  const QString notSyncing = QStringLiteral("Not syncing");
  switch (status) {
    case SyncStatus::signedOut:
      // Without an ended session this is a sign-out by choice, so no banner appears. With one, the
      // person is asked to sign in again.
      if (!sessionEnded) return std::nullopt;
      return SyncBanner{icon, QStringLiteral("Signed out"),
                        QStringLiteral("Saved on this device. Sign in again to keep syncing.")};
    case SyncStatus::offline:
      return SyncBanner{icon, QStringLiteral("Offline"),
                        QStringLiteral("Saved on this device. It syncs once you are back online.")};
    case SyncStatus::keysChanged:
      return SyncBanner{icon, notSyncing,
                        QStringLiteral("Saved on this device. It syncs once you enter your new passphrase.")};
    case SyncStatus::locked:
      return SyncBanner{icon, notSyncing,
                        QStringLiteral("Saved on this device. It syncs once you unlock your notes in Account & sync.")};
    case SyncStatus::outdated:
      return SyncBanner{icon, notSyncing, QStringLiteral("Saved on this device. It syncs once you update Tuvo Notes.")};
    case SyncStatus::failed:
      return SyncBanner{icon, QStringLiteral("Sync failed"),
                        QStringLiteral("Saved on this device. Open Account & sync to see what went wrong.")};
    case SyncStatus::idle:
    case SyncStatus::syncing:
      return std::nullopt;
  }
  // Reached by a value outside the enumerators; it shows no banner, like idle.
  return std::nullopt;
}

QString shareBlocker(AccountState state) {
  switch (state) {
    case AccountState::needsProfile:
      return QStringLiteral("Choose your name first to share this note");
    case AccountState::needsPassphrase:
      return QStringLiteral("Choose a passphrase first to share this note");
    case AccountState::locked:
    case AccountState::keysChanged:
      return QStringLiteral("Unlock first to share this note");
    case AccountState::needsAccountDecision:
      return QStringLiteral("Finish signing in first to share this note");
    case AccountState::restoring:
    case AccountState::signedOut:
    case AccountState::ready:
      // These states share the sign-in text below, ready included. The result is therefore never
      // empty and cannot tell whether sharing is possible; HomeSession::sharingReady() answers
      // that.
      break;
  }
  return QStringLiteral("Sign in first to share this note");
}

}  // namespace tuvo
