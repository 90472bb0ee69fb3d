// What the workspace tells of the account: the sync banner, why a note cannot be shared
// yet, and the one-time nudge towards a recovery key.
#include "ui/home/home_workspace.h"

namespace tuvo {

std::optional<SyncBanner> HomeWorkspace::syncBanner() const {
  const HomeSession *session = m_ports.session;
  if (!session) return std::nullopt;
  // A session the service ended wins over whatever the engine last said.
  if (session->accountState() == AccountState::signedOut && session->sessionEnded()) {
    return syncBannerText(SyncStatus::signedOut, true);
  }
  return syncBannerText(session->syncStatus(), false);
}

void HomeWorkspace::shareNote(const QString &noteId) {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note || note->hidden || note->archived) return;
  HomeSession *session = m_ports.session;
  if (session && session->sharingReady()) {
    session->openShareDialog(noteId);
    return;
  }
  const QString why = shareBlocker(session ? session->accountState() : AccountState::signedOut);
  if (session) {
    session->openAccountSettings(why);
  } else if (m_ports.openSettings) {
    m_ports.openSettings(QStringLiteral("account"), std::nullopt);
  }
}

void HomeWorkspace::sessionChanged() {
  emit changed();
  recoveryNudge();
}

void HomeWorkspace::recoveryNudge() {
  HomeSession *session = m_ports.session;
  if (!m_onScreen || !session || !session->shouldNudgeRecovery()) return;
  if (m_ports.scheduler->clock().now() < m_startedAt + kRecoveryNudgeDelay) return;
  // Not while the person types into a field or looks at a dialog: a later change asks again.
  if (m_ports.typingInTextInput && m_ports.typingInTextInput()) return;
  if (m_ports.pageCovered && m_ports.pageCovered()) return;
  session->setRecoveryNudged();
  if (!m_ports.toasts) return;
  HomeToast toast;
  toast.text = QStringLiteral("Add a recovery key, so a forgotten passphrase never locks you out.");
  toast.actionLabel = QStringLiteral("Set up");
  const std::shared_ptr<bool> alive = m_alive;
  toast.action = [this, alive] {
    if (*alive && m_ports.session) m_ports.session->openRecoveryKeyFlow();
  };
  m_ports.toasts->show(std::move(toast));
}

}  // namespace tuvo
