/*
 * Runs the account on this device as a state machine: restore or a sign-in supplies a token and
 * user, continueSession picks the next state, and changeState tells the observers. With a usable
 * master key stored, the path leads on to startSyncServices; without one, it stops in a state that
 * waits for the user. The vault keeps the token, user and keys, the settings keep flags tied to
 * one account, and the sync state keeps progress that must not pass from one account to another.
 * This object can be destroyed during a wait, so coroutines copy the shared m_alive flag first and
 * test it before they go on.
 */
#include "account/session/controller/session_controller.h"

#include "account/session/key_vault.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "sharing/engine_ports.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/records/record_chats.h"
#include "sync/client/service_error.h"
#include "sync/records/trust_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace tuvo::session {

Q_LOGGING_CATEGORY(lcSession, "tuvo.session")

namespace {

constexpr QStringView kDeviceReportedKey = u"keys.deviceReported.v1";
constexpr QStringView kRecoveryUnsavedKey = u"keys.recoveryUnsaved.v1";
constexpr QStringView kRecoveryNudgedKey = u"keys.recoveryNudged.v1";
constexpr QStringView kSeenKey = u"keys.seen.v1";
constexpr QStringView kStorageShownKey = u"storage.fullShown.v1";

// Inherits the call operators of several lambdas, so that std::visit can pick one by the type the
// variant holds.
template <class... Ts>
struct sessionOverloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

QString accountStateName(AccountState state) {
  switch (state) {
    case AccountState::signedOut: return QStringLiteral("signedOut");
    case AccountState::restoring: return QStringLiteral("restoring");
    case AccountState::needsAccountDecision: return QStringLiteral("needsAccountDecision");
    case AccountState::needsProfile: return QStringLiteral("needsProfile");
    case AccountState::needsPassphrase: return QStringLiteral("needsPassphrase");
    case AccountState::locked: return QStringLiteral("locked");
    case AccountState::keysChanged: return QStringLiteral("keysChanged");
    case AccountState::ready: return QStringLiteral("ready");
  }
  return {};
}

std::optional<QString> validProfileName(const QString &name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  qsizetype points = 0;
  // Counts code points rather than UTF-16 units, so 50 emoji pass although the QString may have a
  // size of 100. Control characters are refused inside the name, while a line break at either end
  // has already been trimmed away.
  for (const char32_t c : trimmed.toUcs4()) {
    if (c <= 0x1F || c == 0x7F) return std::nullopt;
    ++points;
  }
  if (points > 50) return std::nullopt;
  return trimmed;
}

std::chrono::seconds keyRetryDelay(int attempts) {
  // The wait doubles with each attempt and stops growing at the sixth: 0 gives the base, 3 gives 8
  // times the base, and 6 or 10 gives 64 times. The clamp also keeps a negative count out of the
  // shift.
  const int n = std::clamp(attempts, 0, 6);
  return SessionController::kKeyRetryBase * (1 << n);
}

// The scheduler is read from m_o because options has been moved from by then. This needs m_o to be
// declared before m_scheduler.
SessionController::SessionController(SessionControllerOptions options, QObject *parent)
    : Observable(parent), m_o(std::move(options)),
      m_scheduler(m_o.scheduler ? *m_o.scheduler : QtScheduler::instance()) {}

// The flag is cleared before anything is torn down. Suspended coroutines hold their own pointer to
// it, so they can read it after this object is gone.
SessionController::~SessionController() {
  *m_alive = false;
  tearDownServices(false);
}

// Notifies even when the state stays the same. A failed sign-in relies on this: it goes from
// signedOut to signedOut with a new error message to show.
void SessionController::changeState(AccountState state) {
  m_state = state;
  notifyChanged();
}

// Account settings ------------------------------------------------------------------------

std::optional<json::Value> SessionController::readAccountSetting(const QString &key) const {
  const std::optional<json::Object> stored = m_o.settings->getObject(key);
  if (!stored) return std::nullopt;
  const json::Value account = stored->value(u"account");
  const std::optional<QString> current = m_user ? std::optional<QString>(m_user->id) : std::nullopt;
  const std::optional<QString> owner = account.isString() ? std::optional<QString>(account.toString()) : std::nullopt;
  // A value counts only for the account that wrote it. Two absent ids match as well, so what was
  // written while signed out can be read while signed out.
  if (owner != current) return std::nullopt;
  if (!stored->contains(u"value")) return std::nullopt;
  return stored->value(u"value");
}

void SessionController::writeAccountSetting(const QString &key, std::optional<json::Value> value) {
  if (!value) {
    // The file store keeps a key once written; null reads as none.
    if (m_o.settings->get(key).isNull() && !m_o.settings->data().contains(key)) return;
    m_o.settings->put(key, json::Value());
    return;
  }
  // The value is stored together with the current user's id, or null when there is none;
  // readAccountSetting compares that id.
  m_o.settings->put(key, json::Object{{u"account"_qs, m_user ? json::Value(m_user->id) : json::Value()},
                                      {u"value"_qs, std::move(*value)}});
}

bool SessionController::recoveryUnsaved() const {
  const auto value = readAccountSetting(kRecoveryUnsavedKey.toString());
  return value && value->toBool(false);
}

bool SessionController::shouldNudgeRecovery() const {
  if (m_state != AccountState::ready || !m_keyBundle) return false;
  // A bundle with a recovery key still earns a reminder while that key is marked as unsaved. A
  // bundle without one always passes this line.
  if (m_keyBundle->recoveryWrappedMasterKey && !recoveryUnsaved()) return false;
  const auto nudged = readAccountSetting(kRecoveryNudgedKey.toString());
  // One reminder per account: once setRecoveryNudged has stored the flag, the answer stays false
  // for that user.
  return !(nudged && nudged->toBool(false));
}

void SessionController::setRecoveryNudged() {
  writeAccountSetting(kRecoveryNudgedKey.toString(), json::Value(true));
  notifyChanged();
}

void SessionController::acknowledgeKeys(const crypto::KeyBundle &bundle) {
  // Stores the version the user has now seen; unseenPassphraseChange measures later bundles
  // against it.
  writeAccountSetting(kSeenKey.toString(), json::Value(bundle.version));
}

std::optional<crypto::KeyChangeEvent> SessionController::unseenPassphraseChange() const {
  const auto seen = readAccountSetting(kSeenKey.toString());
  if (!seen || !seen->isInt() || !m_keyBundle) return std::nullopt;
  // With version 3 seen and a bundle at 5, the passphrase change recorded in the bundle is
  // returned, which may itself be empty. With 5 seen, nothing is. A device that has not
  // acknowledged any version reports nothing either.
  if (seen->toInt() >= m_keyBundle->version) return std::nullopt;
  return m_keyBundle->changes.passphrase;
}

std::optional<QDateTime> SessionController::archiveKeptUntil() const {
  // Thirty days from the day the archive was retired, so 1 March gives 31 March. Without that
  // date, the time of the reset recorded in the bundle is used.
  if (m_keyArchive && m_keyArchive->retiredAt) return m_keyArchive->retiredAt->addDays(30);
  if (m_keyBundle && m_keyBundle->changes.reset) return m_keyBundle->changes.reset->at.addDays(30);
  return std::nullopt;
}

std::optional<QString> SessionController::deviceLabel() const {
  const QString device = m_o.deviceName.trimmed();
  if (device.isEmpty()) return std::nullopt;
  const QString name = m_user ? m_user->name.trimmed() : QString();
  // Takes the first word of the name: "Ann Lee" on "Laptop" gives "Ann’s Laptop". Without a name
  // the device stands alone, and without a device name there is no label at all.
  const QString first = name.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
  if (first.isEmpty()) return device;
  return first + u"\u2019s "_qs + device;
}

std::unique_ptr<sync::SyncApiClient> SessionController::api() const {
  // Built for the token held now, so a client must not be kept across a change of session.
  return m_o.syncClientFor(m_token.value_or(QString()));
}

// Restore, sign-in and sign-out ----------------------------------------------------------

QCoro::Task<void> SessionController::restore() {
  const std::shared_ptr<bool> alive = m_alive;
  bool fresh = false;
  if (m_o.tasks) co_await m_o.tasks->ready();
  for (SyncedRecordStore *store : std::initializer_list<SyncedRecordStore *>{m_o.tags, m_o.folders, m_o.noteDays, m_o.dayTabs}) {
    if (!store) continue;
    const bool found = co_await store->load();
    if (!*alive) co_return;
    fresh = fresh || !found;
  }
  // One of the stores found nothing to load, so the cursor goes back to 0 and records it had
  // already passed can be read again.
  if (fresh && m_o.tasks && m_o.tasks->store().cursor() > 0) m_o.tasks->store().setCursor(0);

  const std::optional<QString> token = co_await m_o.vault->readSessionToken();
  if (!*alive) co_return;
  if (!token) {
    // A user without a token is what endSession leaves behind, while signOut clears the whole
    // vault. The stored user therefore tells a session that ended by itself from one the user
    // closed, and only the first gets a message.
    const std::optional<SessionUser> stored = co_await m_o.vault->readSessionUser();
    if (!*alive) co_return;
    if (stored) m_signedOutMessage = kSessionEndedMessage.toString();
    changeState(AccountState::signedOut);
    co_return;
  }
  const SessionCheck check = co_await checkSession(*token);
  if (!*alive) co_return;
  if (const auto *valid = std::get_if<SessionValid>(&check)) {
    m_token = token;
    m_user = valid->user;
    co_await m_o.vault->writeSessionUser(valid->user);
  } else if (std::holds_alternative<SessionRejected>(check)) {
    m_token = token;
    co_await endSession();
    co_return;
  } else {
    // The service gave no clear verdict, so the user saved earlier stands in and the app can start
    // offline.
    const std::optional<SessionUser> stored = co_await m_o.vault->readSessionUser();
    if (!*alive) co_return;
    if (!stored) {
      // Without a saved user there is nobody to go on as. The token stays in the vault, so a later
      // restore can ask again.
      changeState(AccountState::signedOut);
      co_return;
    }
    m_token = token;
    m_user = stored;
  }
  if (!*alive) co_return;
  if (needsProfile(*m_user)) {
    changeState(AccountState::needsProfile);
    co_return;
  }
  co_await continueSessionGuarded();
}

QCoro::Task<SessionCheck> SessionController::checkSession(QString token) {
  SessionCheck first = co_await m_o.auth->getSession(token);
  if (!std::holds_alternative<SessionRejected>(first)) co_return first;
  // One rejection is not enough: the service is asked a second time and that answer stands.
  // Rejected followed by unknown gives unknown, which keeps the session.
  co_return co_await m_o.auth->getSession(token);
}

QCoro::Task<void> SessionController::signInWithPassword(QString email, QString password) {
  co_await completeSignIn(m_o.auth->signInWithPassword(email, password));
}

QCoro::Task<void> SessionController::signInWithCode(QString code, QString email) {
  co_await completeSignIn(m_o.auth->signInWithCode(code, email));
}

QCoro::Task<void> SessionController::completeSignIn(QCoro::Task<AuthResult> step) {
  const std::shared_ptr<bool> alive = m_alive;
  m_errorMessage.reset();
  const AuthResult result = co_await std::move(step);
  if (!*alive) co_return;
  const auto *signedIn = std::get_if<SignedIn>(&result);
  if (!signedIn) {
    // The last lambda takes the types that have no handler of their own and leaves the message
    // empty. SignedIn does not get this far.
    std::visit(sessionOverloaded{
                   [this](const AuthFailure &f) { m_errorMessage = f.message; },
                   [this](const AuthError &e) { m_errorMessage = e.message; },
                   [this](const CodeSent &c) { m_errorMessage = u"A code is on its way to "_qs + c.email + u"."_qs; },
                   [this](const ConfirmEmail &c) { m_errorMessage = u"Confirm "_qs + c.email + u", then sign in."_qs; },
                   [](const auto &) {},
               },
               result);
    changeState(AccountState::signedOut);
    co_return;
  }
  // Must be read before writeSessionUser replaces it below, since the comparison decides what may
  // be kept.
  const std::optional<SessionUser> previous = co_await m_o.vault->readSessionUser();
  if (!*alive) co_return;
  // The stored master key survives only if the same user returns, so it is never tried on another
  // account.
  if (!previous || previous->id != signedIn->user.id) co_await m_o.vault->deleteMasterKey();
  // Progress is forgotten when a different user was here before. The same user coming back after
  // an ended session keeps it and need not sync from the start.
  if (previous && previous->id != signedIn->user.id) forgetSyncProgress();
  m_signedOutMessage.reset();
  m_token = signedIn->token;
  m_user = signedIn->user;
  co_await m_o.vault->writeSessionToken(signedIn->token);
  co_await m_o.vault->writeSessionUser(signedIn->user);
  if (!*alive) co_return;
  if (needsProfile(*m_user)) {
    changeState(AccountState::needsProfile);
    co_return;
  }
  co_await continueSessionGuarded();
}

QCoro::Task<bool> SessionController::runAuthStep(QCoro::Task<AuthResult> step) {
  m_errorMessage.reset();
  const AuthResult result = co_await std::move(step);
  // Only these two outcomes count as success. The account state is left alone; observers learn of
  // the error message, or of its removal, through the notification.
  bool ok = std::holds_alternative<AuthDone>(result) || std::holds_alternative<CodeSent>(result);
  if (!ok) {
    if (const auto *e = std::get_if<AuthError>(&result)) m_errorMessage = e->message;
    else if (const auto *f = std::get_if<AuthFailure>(&result)) m_errorMessage = f->message;
    else m_errorMessage = u"That did not work."_qs;
  }
  notifyChanged();
  co_return ok;
}

QCoro::Task<bool> SessionController::sendSignInCode(QString email) {
  co_return co_await runAuthStep(m_o.auth->sendSignInCode(email));
}

QCoro::Task<bool> SessionController::requestPasswordReset(QString email) {
  co_return co_await runAuthStep(m_o.auth->requestPasswordReset(email));
}

QCoro::Task<bool> SessionController::resetPassword(QString code, QString email, QString password) {
  co_return co_await runAuthStep(m_o.auth->resetPassword(code, email, password));
}

// A failed bundle fetch while continuing must not leave the state restoring: this device
// holds no master key, so it waits locked with the offline message.
QCoro::Task<void> SessionController::continueSessionGuarded() {
  const std::shared_ptr<bool> alive = m_alive;
  try {
    co_await continueSession();
  } catch (const sync::ServiceError &error) {
    if (!*alive) co_return;
    qCWarning(lcSession) << "VeveRized: key bundle not fetched:" << error.message();
    m_errorMessage = error.message();
    changeState(AccountState::locked);
  }
}

QCoro::Task<void> SessionController::continueSession() {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_user) co_return;
  SyncState &syncState = *m_o.syncState;
  // Notes synced under another account are still here, so the user must choose before the sync
  // state is switched. Without notes there is nothing to decide, and the switch happens silently.
  if (syncState.accountId() && *syncState.accountId() != m_user->id && !m_o.notes->notes().isEmpty()) {
    changeState(AccountState::needsAccountDecision);
    co_return;
  }
  syncState.switchAccount(m_user->id);
  syncState.save();
  const std::optional<QByteArray> stored = co_await m_o.vault->readMasterKey();
  if (!*alive) co_return;
  // A key of any other length is treated like a missing one and leads to the bundle below.
  if (stored && stored->size() == 32) {
    // A reset that stopped before its reply left the new key pending while the old one is
    // still stored: the pending key wins once the service's identity opens with it.
    if (co_await m_o.vault->readPendingMasterKey()) {
      std::optional<crypto::KeyBundle> current;
      // A failed fetch is swallowed here because this device already has a key and can start with
      // it offline. The pending key then waits for a later run.
      try {
        current = co_await fetchBundle();
      } catch (const sync::ServiceError &) {
      }
      if (!*alive) co_return;
      if (current) {
        // True ends the run here. On false, the stored key is used.
        const bool finished = co_await finishPendingReset(*current);
        if (finished) co_return;
      }
      if (!*alive) co_return;
    }
    co_await startSyncServices(crypto::MasterKey::fromBytes(*stored));
    co_return;
  }
  // Not guarded here: a ServiceError goes up to continueSessionGuarded, which locks the account.
  const std::optional<crypto::KeyBundle> bundle = co_await fetchBundle();
  if (!*alive) co_return;
  // The service holds no keys for this account yet, so a passphrase must be set up. If a bundle
  // exists, the keys are there and merely not open on this device.
  if (!bundle) {
    changeState(AccountState::needsPassphrase);
    co_return;
  }
  m_keyBundle = bundle;
  if (co_await finishPendingReset(*bundle)) co_return;
  if (!*alive) co_return;
  // Cursors show that this device has synced before. With generation 1 saved and a bundle at 2,
  // its keys were replaced since, hence keysChanged. A new device has no cursors and is just
  // locked.
  if (syncState.keyGeneration() < bundle->generation && !syncState.cursors().isEmpty())
    changeState(AccountState::keysChanged);
  else
    changeState(AccountState::locked);
}

QCoro::Task<void> SessionController::decideLocalNotes(bool keepLocalNotes) {
  // Ignores a late or repeated answer once the account has left this state.
  if (m_state != AccountState::needsAccountDecision || !m_user) co_return;
  // What the other account left is erased store by store, so that it cannot be uploaded to this
  // one. Apart from the notes, each store is optional.
  if (!keepLocalNotes) {
    m_o.notes->clearAll();
    if (m_o.tags) {
      m_o.tags->tagRecords().clear();
      m_o.tags->noteTagSets().clear();
      m_o.tags->commit();
    }
    if (m_o.folders) {
      m_o.folders->folders().clear();
      m_o.folders->entries().clear();
      m_o.folders->commit();
    }
    if (m_o.noteDays) {
      m_o.noteDays->collection().clear();
      m_o.noteDays->commit();
    }
    if (m_o.dayTabs) {
      m_o.dayTabs->collection().clear();
      m_o.dayTabs->commit();
    }
    if (m_o.tasks) m_o.tasks->store().clear();
    if (m_o.chats) m_o.chats->eraseAll();
  } else {
    // Kept notes must be seeded into the new account's personal space: they lose every
    // trace of having been synced under the other account.
    clearNoteSyncMarks();
    forgetSyncProgress();
  }
  // Must come before continuing. With the notes kept and the old id in place, continueSession
  // would ask for the same decision again.
  m_o.syncState->switchAccount(m_user->id);
  m_o.syncState->save();
  co_await continueSessionGuarded();
}

void SessionController::clearNoteSyncMarks() {
  // The ids are gathered first and updated in one batch, so the note list does not change while it
  // is being walked.
  QSet<QString> ids;
  for (const Note &note : m_o.notes->notes())
    if (note->syncedAt) ids.insert(note->id);
  if (!ids.isEmpty()) {
    m_o.notes->updateMany(ids, [](const Note &note) -> std::optional<Note> { return note.withSyncedAt(std::nullopt); });
  }
  DocStore *docs = m_o.tasks ? m_o.tasks->docs() : nullptr;
  if (!docs) return;
  for (const auto &[noteId, record] : docs->records()) {
    // Already in the shape of a note made offline and never synced, so it is neither altered nor
    // marked for writing.
    if (!record->seeded && record->offline && record->spaceId.isEmpty() && record->outbox.isEmpty()) continue;
    // Marked as made offline, so that the engine seeds it whole into the new space.
    record->seeded = false;
    record->offline = true;
    record->spaceId.clear();
    record->outbox.clear();
    record->unreadSpaceId.reset();
    record->unreadSeq.reset();
    // The keys and their generation belong to the space the note has just left.
    record->contentKeys.clear();
    record->keyGeneration.reset();
    docs->markDirty(noteId);
  }
}

QCoro::Task<bool> SessionController::updateProfileName(std::optional<QString> image, QString name, bool photoChanged) {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return false;
  // Checked before the request, and the trimmed form is what gets sent. A bad name costs no
  // network call.
  const std::optional<QString> valid = validProfileName(name);
  if (!valid) {
    m_errorMessage = kNameRule.toString();
    notifyChanged();
    co_return false;
  }
  m_errorMessage.reset();
  const AuthResult result = co_await m_o.auth->updateProfile(image, *valid, photoChanged, *m_token);
  if (!*alive) co_return false;
  if (const auto *saved = std::get_if<ProfileSaved>(&result)) {
    m_user = saved->user;
    co_await m_o.vault->writeSessionUser(saved->user);
    if (!*alive) co_return false;
    // A valid profile was the one thing holding the account in needsProfile, so saving it resumes
    // the sign-in. In other states only the display has to change.
    if (m_state == AccountState::needsProfile) co_await continueSessionGuarded();
    else notifyChanged();
    co_return true;
  }
  if (const auto *e = std::get_if<AuthError>(&result)) m_errorMessage = e->message;
  else if (const auto *f = std::get_if<AuthFailure>(&result)) m_errorMessage = f->message;
  else m_errorMessage = u"Could not update your profile."_qs;
  notifyChanged();
  co_return false;
}

QCoro::Task<void> SessionController::signOut() {
  const std::shared_ptr<bool> alive = m_alive;
  stopSyncServices();
  // Copied before the reset because the service still needs it. The device is cleared first, so
  // signing out takes effect here even if the request to the service fails.
  const std::optional<QString> token = m_token;
  m_token.reset();
  m_user.reset();
  m_signedOutMessage.reset();
  forgetSyncProgress();
  co_await m_o.vault->clearAll();
  if (!*alive) co_return;
  if (token) co_await m_o.auth->signOut(*token);
  if (!*alive) co_return;
  changeState(AccountState::signedOut);
}

QCoro::Task<void> SessionController::endSession() {
  const std::shared_ptr<bool> alive = m_alive;
  stopSyncServices();
  m_token.reset();
  m_user.reset();
  // Only the token and the master key go. The saved user and the sync progress stay, so the same
  // account can carry on after the next sign-in and restore can tell that the session ended.
  co_await m_o.vault->deleteSessionToken();
  co_await m_o.vault->deleteMasterKey();
  if (!*alive) co_return;
  m_signedOutMessage = kSessionEndedMessage.toString();
  changeState(AccountState::signedOut);
}

QCoro::Task<void> SessionController::verifySession() {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return;
  const QString token = *m_token;
  const SessionCheck check = co_await checkSession(token);
  if (!*alive) co_return;
  // The user may have signed in again during the check. The verdict concerns the old token and
  // must not end the new session.
  if (std::holds_alternative<SessionRejected>(check) && m_token == token) co_await endSession();
}

QCoro::Task<RevokeOthers> SessionController::signOutOtherDevices() {
  if (!m_token) co_return RevokeOthers::sessionEnded;
  const RevokeOthers answer = co_await m_o.auth->revokeOtherSessions(*m_token);
  // This answer alone does not end the session here; verifySession asks the service again first.
  // The caller gets the original answer either way.
  if (answer == RevokeOthers::sessionEnded) co_await verifySession();
  co_return answer;
}

QCoro::Task<std::optional<PasswordProblem>> SessionController::changePassword(QString code, QString newPassword) {
  if (!m_token || !m_user || m_user->email.isEmpty()) co_return PasswordProblem::offline;
  QString cleaned;
  // Removes white space inside the code as well as around it, so "123 456" is sent as "123456".
  for (const QChar c : code)
    if (!c.isSpace()) cleaned.append(c);
  const QString token = *m_token;
  const AuthResult result = co_await m_o.auth->resetPassword(cleaned, m_user->email, newPassword, token);
  const std::optional<PasswordProblem> problem = passwordProblemFromResult(result);
  // A successful change proves that the account has a password, so this is noted without asking
  // the service. The token check keeps the note from a session begun meanwhile.
  if (!problem && m_token == token) {
    m_passwordKnown = std::make_pair(true, token);
    notifyChanged();
  }
  co_return problem;
}

QCoro::Task<std::optional<PasswordProblem>> SessionController::sendPasswordCode() {
  if (!m_token || !m_user || m_user->email.isEmpty()) co_return PasswordProblem::offline;
  co_return passwordProblemFromResult(co_await m_o.auth->requestPasswordReset(m_user->email));
}

std::optional<bool> SessionController::hasPassword() const {
  // The answer is tied to the token it was learned under, so a new sign-in makes it unknown
  // without an explicit reset.
  if (!m_passwordKnown || !m_token || m_passwordKnown->second != *m_token) return std::nullopt;
  return m_passwordKnown->first;
}

QCoro::Task<void> SessionController::refreshPasswordState() {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return;
  const QString token = *m_token;
  const std::optional<bool> answer = co_await m_o.auth->listAccounts(token);
  // An unknown answer leaves the earlier one in place, and an answer for a token no longer in use
  // is dropped.
  if (!*alive || !answer || m_token != token) co_return;
  if (hasPassword() == answer) co_return;
  m_passwordKnown = std::make_pair(*answer, token);
  notifyChanged();
}

QCoro::Task<bool> SessionController::deleteAccount(QString typedEmail) {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return false;
  try {
    // The local pointer keeps the client alive until the request it started has finished.
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<void> request = client->deleteAccount(typedEmail);
    co_await std::move(request);
  } catch (const sync::ServerRefusal &refusal) {
    if (!*alive) co_return false;
    // Owned spaces block the deletion, and their names go into the message: "Home" and "Work"
    // appear as "Home, Work". Any other 4xx is reported as a wrong address, and the remaining
    // statuses get the same text as a failed connection.
    if (refusal.status() >= 400 && refusal.status() < 500 && refusal.code() == u"owned-spaces") {
      QStringList names;
      const json::Value spaces = refusal.body().value(u"spaces");
      for (const json::Value &space : spaces.toArray()) {
        const json::Value name = space.toObject().value(u"name");
        if (name.isString()) names.append(name.toString());
      }
      m_errorMessage = u"Hand over or stop sharing the spaces you own first: "_qs + names.join(u", "_qs) + u"."_qs;
    } else if (refusal.status() >= 400 && refusal.status() < 500) {
      m_errorMessage = u"That is not the email address on this account."_qs;
    } else {
      m_errorMessage = u"Couldn\u2019t reach Tuvo cloud. Try again when you\u2019re online."_qs;
    }
    notifyChanged();
    co_return false;
  } catch (const sync::ServiceError &) {
    if (!*alive) co_return false;
    m_errorMessage = u"Couldn\u2019t reach Tuvo cloud. Try again when you\u2019re online."_qs;
    notifyChanged();
    co_return false;
  }
  if (!*alive) co_return false;
  // Reached only after the service has accepted the deletion, so a refused attempt leaves the
  // session and its sync services running. No sign-out request follows, unlike in signOut.
  stopSyncServices();
  m_token.reset();
  m_user.reset();
  m_errorMessage.reset();
  m_signedOutMessage.reset();
  m_passwordKnown.reset();
  forgetSyncProgress();
  co_await m_o.vault->clearAll();
  if (!*alive) co_return false;
  changeState(AccountState::signedOut);
  co_return true;
}

QCoro::Task<void> SessionController::reportDevice() {
  if (!m_token) co_return;
  const qint64 now = m_scheduler.clock().now().toMillis();
  const auto last = readAccountSetting(kDeviceReportedKey.toString());
  // Due again once the full interval has passed: with an interval of 1000, a report 999 ms old is
  // skipped and one 1000 ms old is sent again.
  if (last && last->isInt() && now - last->toInt() <= kDeviceReportInterval - 1) co_return;
  const std::optional<QString> label = deviceLabel();
  if (!label) co_return;
  const QString token = *m_token;
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<void> request = client->putDevice(*label);
    co_await std::move(request);
    // Written only on success, so a failed report is tried again at the next call. The token check
    // keeps the time from being filed under a different user.
    if (m_token == token) writeAccountSetting(kDeviceReportedKey.toString(), json::Value(now));
  } catch (const sync::ServiceError &) {
  }
}

// Sync progress -----------------------------------------------------------------------------

void SessionController::flagRecordsForUpload() {
  if (m_o.tags) m_o.tags->resetLocal();
  if (m_o.folders) m_o.folders->resetLocal();
  if (m_o.noteDays) m_o.noteDays->resetForAccount();
  if (m_o.dayTabs) m_o.dayTabs->resetForAccount();
}

void SessionController::forgetSyncProgress() {
  m_o.syncState->reset();
  m_o.syncState->save();
  // This cursor lives in the task store, so resetting the sync state does not reach it. The
  // content of the stores is kept; what is forgotten is how far it had been synced.
  if (m_o.tasks) m_o.tasks->store().setCursor(0);
  flagRecordsForUpload();
}

void SessionController::adoptKeyGeneration(qint64 generation) {
  // Generations only move forward: with 2 saved, 1 and 2 change nothing, while 3 starts the
  // records over.
  if (m_o.syncState->keyGeneration() >= generation) return;
  m_o.syncState->setKeyGeneration(generation);
  m_o.syncState->save();
  // Unlike forgetSyncProgress, this leaves the rest of the sync state alone, as the account is the
  // same and only its keys are new. Records are read again from the start and flagged for upload.
  if (m_o.tasks) m_o.tasks->store().setCursor(0);
  if (m_o.chats) m_o.chats->resetSyncState();
  flagRecordsForUpload();
}

}  // namespace tuvo::session
