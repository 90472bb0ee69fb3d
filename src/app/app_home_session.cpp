/*
 * Condenses the session controller into one comparable State, and passes requests from the home
 * side on to replaceable actions. homeSessionStateOf takes the snapshot; setState stores it and
 * notifies listeners if it differs from the last one. Nothing in these functions watches the
 * controller, so a new snapshot has to be handed in after a change. A request whose action is not
 * set falls back to another one or does nothing.
 */
#include "app/app_home_session.h"

#include "account/session/controller/session_controller.h"

namespace tuvo {

namespace {

// Maps value by value instead of casting, so the two enums need not agree in their order or
// numbers.
AccountState homeAccountState(session::AccountState state) {
  switch (state) {
    case session::AccountState::signedOut: return AccountState::signedOut;
    case session::AccountState::restoring: return AccountState::restoring;
    case session::AccountState::needsAccountDecision: return AccountState::needsAccountDecision;
    case session::AccountState::needsProfile: return AccountState::needsProfile;
    case session::AccountState::needsPassphrase: return AccountState::needsPassphrase;
    case session::AccountState::locked: return AccountState::locked;
    case session::AccountState::keysChanged: return AccountState::keysChanged;
    case session::AccountState::ready: return AccountState::ready;
  }
  // Reached only by a value outside the cases above, which counts as signed out.
  return AccountState::signedOut;
}

SyncStatus homeSyncStatus(sync::SyncStatus status) {
  switch (status) {
    case sync::SyncStatus::idle: return SyncStatus::idle;
    case sync::SyncStatus::syncing: return SyncStatus::syncing;
    case sync::SyncStatus::offline: return SyncStatus::offline;
    case sync::SyncStatus::signedOut: return SyncStatus::signedOut;
    case sync::SyncStatus::locked: return SyncStatus::locked;
    case sync::SyncStatus::keysChanged: return SyncStatus::keysChanged;
    case sync::SyncStatus::outdated: return SyncStatus::outdated;
    case sync::SyncStatus::failed: return SyncStatus::failed;
  }
  // An unmapped value shows as a failure, not as a sync at rest.
  return SyncStatus::failed;
}

}  // namespace

AppHomeSession::State homeSessionStateOf(const session::SessionController &controller) {
  AppHomeSession::State state;
  state.account = homeAccountState(controller.state());
  // While there is an engine, its own status decides. Without one, locked and keysChanged keep
  // their reason and the other account states, such as restoring or needsProfile, come out as
  // signedOut.
  if (const sync::SyncEngine *engine = controller.engine()) {
    state.sync = homeSyncStatus(engine->status());
  } else if (controller.state() == session::AccountState::locked) {
    state.sync = SyncStatus::locked;
  } else if (controller.state() == session::AccountState::keysChanged) {
    state.sync = SyncStatus::keysChanged;
  } else {
    state.sync = SyncStatus::signedOut;
  }
  // Being signed out is not enough: the message must also equal kSessionEndedMessage, which tells
  // an ended session from other ways of being signed out.
  state.sessionEnded = controller.state() == session::AccountState::signedOut &&
                       controller.signedOutMessage() == session::kSessionEndedMessage.toString();
  state.sharingReady = controller.spaces() != nullptr;
  state.nudgeRecovery = controller.shouldNudgeRecovery();
  return state;
}

AppHomeSession::AppHomeSession(std::function<void()> openAccountSettings, QObject *parent)
    : Observable(parent), m_openAccountSettings(std::move(openAccountSettings)) {}

void AppHomeSession::setRecoveryNudged() {
  if (m_actions.setRecoveryNudged) m_actions.setRecoveryNudged();
}

void AppHomeSession::openRecoveryKeyFlow() {
  // Without a recovery action the account settings open instead. That function is called without a
  // check, so the constructor must be given a non-empty one.
  if (m_actions.openRecoveryKeyFlow) m_actions.openRecoveryKeyFlow();
  else m_openAccountSettings();
}

void AppHomeSession::openShareDialog(const QString &noteId) {
  // Tries the dialog for this note first, then the general sharing action, which does not receive
  // the note id. With neither set the request does nothing.
  if (m_actions.openShareDialog) m_actions.openShareDialog(noteId);
  else if (m_actions.openSharing) m_actions.openSharing();
}

void AppHomeSession::setState(const State &state) {
  // An equal snapshot ends here, so handing one in repeatedly causes no notifications. Otherwise
  // the state is stored before notifying, and listeners read the new one.
  if (state == m_state) return;
  m_state = state;
  notifyChanged();
}

}  // namespace tuvo
