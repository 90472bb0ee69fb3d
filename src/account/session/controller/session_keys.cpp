// Key set-up, unlock, following key changes made elsewhere, passphrase and recovery key
// changes, resets, proof codes and notes from before a reset.
#include "account/crypto/identity_keys.h"
#include "account/crypto/recovery_key.h"
#include "account/session/controller/session_controller.h"
#include "account/session/key_vault.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/store/sync_state.h"

#include <QCoroFuture>
#include <QLoggingCategory>

namespace tuvo::session {

namespace {

Q_LOGGING_CATEGORY(lcSessionKeys, "tuvo.session.keys")

const QString kUnsavedKey = QStringLiteral("keys.recoveryUnsaved.v1");

// The 32-byte checks before and after opening keep input of any other length away from fromBytes.
// Each later call of fromBytes in this code has the same guard. A wrong key and a box that does
// not open both give nullopt, so callers cannot tell them apart.
std::optional<crypto::MasterKey> openWithRecoveryKey(const QByteArray &key, const crypto::SealedBox &box) {
  if (key.size() != 32) return std::nullopt;
  std::optional<QByteArray> bytes = crypto::openSealedBox(box, key);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  crypto::MasterKey master = crypto::MasterKey::fromBytes(*bytes);
  // The opened bytes are a second copy of the master key, so they are overwritten once the
  // MasterKey has been built from them.
  bytes->fill('\0');
  return master;
}

// Tells whether a master key belongs to this bundle by trying to unwrap the identity with it. The
// unwrapped keys are wiped at once because only the yes or no matters. A bundle without an
// identity gives false, so callers treat it like a key that does not fit.
bool identityOpens(const crypto::KeyBundle &bundle, const crypto::MasterKey &key) {
  if (!bundle.identity) return false;
  std::optional<crypto::IdentityKeys> keys = bundle.identity->unwrap(key.bytes());
  if (!keys) return false;
  keys->wipe();
  return true;
}

// Makes a deep copy, because this QByteArray constructor copies the data. The result stays intact
// if the MasterKey is wiped while the vault is still writing.
QByteArray keyBytes(const crypto::MasterKey &key) {
  return QByteArray(key.bytes().data(), key.bytes().size());
}

}  // namespace

// Lets service errors pass to the caller: refreshKeyState and refreshKeyBundle catch them,
// unlockWith does not. An empty optional is a normal answer and means that the account has no key
// bundle.
QCoro::Task<std::optional<crypto::KeyBundle>> SessionController::fetchBundle() {
  // The client and the request are named: GCC 12 may destroy a temporary of a co_await
  // expression twice when the awaited call throws.
  std::unique_ptr<sync::SyncApiClient> client = api();
  QCoro::Task<std::optional<crypto::KeyBundle>> request = client->getKeyBundle();
  co_return co_await std::move(request);
}

std::optional<crypto::KeyChangeEvent> SessionController::lastChangeOf(const crypto::KeyBundle &bundle,
                                                                       bool passphrase) {
  return passphrase ? bundle.changes.passphrase : bundle.changes.recoveryKey;
}

// Set-up ------------------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>> SessionController::createKeys(QString passphrase) {
  // The copy of the shared flag lives in the coroutine frame, so it can be read even if the
  // controller goes away during an await. Once it reads false, no member may be touched. The other
  // coroutines here that use members after an await follow the same pattern.
  const std::shared_ptr<bool> alive = m_alive;
  crypto::NewKeyMaterial material = co_await crypto::createKeyMaterial(passphrase);
  if (!*alive) co_return std::nullopt;
  // The same value is sent to the service and then kept as m_keyBundle, so both sides start at
  // version 1 and generation 1. Generation 1 stands for keys that were never reset, which
  // unlockWith and refreshKeyBundle rely on when they compare with 2.
  crypto::KeyBundle bundle{.wrappedMasterKey = material.passphraseBox,
                           .kdf = material.kdf,
                           .recoveryWrappedMasterKey = material.recoveryBox,
                           .identity = std::nullopt,
                           .version = 1,
                           .changes = {},
                           .generation = 1};
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<void> request = client->createKeyBundle(bundle);
    co_await std::move(request);
  } catch (const sync::ServiceError &error) {
    if (!*alive) co_return std::nullopt;
    // A refused or failed request ends here before anything is written to the vault or the
    // settings, so set-up can be started again with fresh material.
    m_errorMessage = error.message();
    notifyChanged();
    material.masterKey.wipe();
    co_return std::nullopt;
  }
  if (!*alive) co_return std::nullopt;
  m_keyBundle = bundle;
  // Set before the recovery key is shown, so that a crash while it shows still leaves the
  // nudge to make a new one.
  writeAccountSetting(kUnsavedKey, json::Value(true));
  // The vault is written only after the service has accepted the bundle, and before sync starts.
  // The other order could leave a stored master key that matches no bundle on the service.
  co_await m_o.vault->writeMasterKey(keyBytes(material.masterKey));
  if (!*alive) co_return std::nullopt;
  co_await startSyncServices(material.masterKey);
  co_return material.recoveryKey;
}

// Removes the setting instead of storing false. The nudge for a first recovery key ends here,
// while recoveryKeySaved does the same for keys made by a later change or reset.
void SessionController::firstRecoveryKeySaved() {
  writeAccountSetting(kUnsavedKey, std::nullopt);
  notifyChanged();
}

// Unlock ------------------------------------------------------------------------------------

QCoro::Task<bool> SessionController::unlockWithPassphrase(QString passphrase) {
  // Named: GCC 12 destroys a closure temporary of a co_await expression twice.
  Opener opener = [passphrase](const crypto::KeyBundle &bundle) -> QCoro::Task<std::optional<crypto::MasterKey>> {
    // Reads only the kdf and the passphrase box of the bundle it is given, so the same closure
    // works on the current bundle and on the archived one.
    co_return co_await crypto::unlockWithPassphrase(bundle.kdf, passphrase, bundle.wrappedMasterKey);
  };
  const bool opened = co_await unlockWith(std::move(opener));
  co_return opened;
}

// Text that does not parse as a recovery key returns false before any request is made. Otherwise
// the parsed bytes are captured in an opener, and unlockWith does the rest as for a passphrase.
QCoro::Task<bool> SessionController::unlockWithRecoveryKey(QString text) {
  const std::optional<QByteArray> key = crypto::parseRecoveryKey(text);
  if (!key) co_return false;
  Opener opener = [key = *key](const crypto::KeyBundle &bundle) -> QCoro::Task<std::optional<crypto::MasterKey>> {
    // The recovery box is optional, and a bundle without one simply counts as not opened.
    if (!bundle.recoveryWrappedMasterKey) co_return std::nullopt;
    co_return openWithRecoveryKey(key, *bundle.recoveryWrappedMasterKey);
  };
  const bool opened = co_await unlockWith(std::move(opener));
  co_return opened;
}

// Shared path of both unlock methods: fetch the bundle, let the opener try it, then store the key
// and start sync. The opener is taken by value because it makes coroutines that read its captures
// after suspending, so the closure must live in this frame until they end.
QCoro::Task<bool> SessionController::unlockWith(Opener opener) {
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<crypto::KeyBundle> bundle = co_await fetchBundle();
  if (!*alive) co_return false;
  // Cleared on each attempt, so that a match with the old keys found earlier does not colour the
  // result of this one.
  m_matchedOldKey = false;
  if (!bundle) {
    changeState(AccountState::needsPassphrase);
    co_return false;
  }
  m_keyBundle = bundle;
  std::optional<crypto::MasterKey> key = co_await opener(*bundle);
  if (!*alive) co_return false;
  if (key) {
    acknowledgeKeys(*bundle);
    co_await m_o.vault->writeMasterKey(keyBytes(*key));
    if (!*alive) co_return false;
    // The generation is adopted before sync starts. refreshKeyState compares this number with the
    // bundle, so a device that has unlocked generation 2 is not taken for one that is behind.
    adoptKeyGeneration(bundle->generation);
    co_await startSyncServices(*key);
    co_return true;
  }
  bool matched = false;
  // Only a failed attempt on a bundle that has been reset looks at the archive. At generation 1
  // there are no earlier keys, so no request is made. A match does not unlock anything: the method
  // still returns false and only m_matchedOldKey records that the secret was the old one.
  if (bundle->generation >= 2) matched = co_await opensArchive(opener);
  m_matchedOldKey = matched;
  if (!*alive) co_return false;
  notifyChanged();
  co_return false;
}

// Tests a secret against the keys from before a reset by dressing the archive up as a KeyBundle,
// so that the same opener can be used. A missing archive and a service error both count as no
// match.
QCoro::Task<bool> SessionController::opensArchive(Opener opener) {
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<std::optional<crypto::ArchivedBundle>> request = client->getKeyArchive();
    const std::optional<crypto::ArchivedBundle> archive = co_await std::move(request);
    if (!archive) co_return false;
    // Version and generation are set to 1 only to complete the struct; the openers read just the
    // kdf and the two boxes.
    const crypto::KeyBundle old{.wrappedMasterKey = archive->wrappedMasterKey,
                                .kdf = archive->kdf,
                                .recoveryWrappedMasterKey = archive->recoveryWrappedMasterKey,
                                .identity = std::nullopt,
                                .version = 1,
                                .changes = {},
                                .generation = 1};
    std::optional<crypto::MasterKey> key = co_await opener(old);
    if (!key) co_return false;
    // Only the fact that the archive opened is needed, so the old master key is wiped and never
    // reaches the vault.
    key->wipe();
    co_return true;
  } catch (const sync::ServiceError &) {
    co_return false;
  }
}

// Settles a reset whose answer was lost. applyReset stores the new master key as pending before it
// sends, so if the bundle's identity opens with that key, the reset did arrive and the key is
// promoted. If it does not open, the pending key is dropped and the result is false.
QCoro::Task<bool> SessionController::finishPendingReset(crypto::KeyBundle bundle) {
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<QByteArray> pending = co_await m_o.vault->readPendingMasterKey();
  if (!*alive || !pending || pending->size() != 32) co_return false;
  crypto::MasterKey key = crypto::MasterKey::fromBytes(*pending);
  const bool ok = identityOpens(bundle, key);
  // The key is written to its final place before the pending entry is deleted, so a stop between
  // the two steps still leaves one copy in the vault.
  if (ok) co_await m_o.vault->writeMasterKey(*pending);
  co_await m_o.vault->deletePendingMasterKey();
  if (!*alive || !ok) co_return false;
  m_keyBundle = bundle;
  acknowledgeKeys(bundle);
  writeAccountSetting(kUnsavedKey, json::Value(true));
  adoptKeyGeneration(bundle.generation);
  co_await startSyncServices(key);
  co_return true;
}

// Following changes made elsewhere --------------------------------------------------------

void SessionController::armKeyRetry() {
  // The delay is computed from the count before it goes up, so the first retry asks for attempt 0,
  // the next for attempt 1. refreshKeyState sets the count back to 0 once a fetch succeeds.
  const auto delay = keyRetryDelay(m_keyRetryAttempts);
  ++m_keyRetryAttempts;
  const std::shared_ptr<bool> alive = m_alive;
  m_keyRetryTimer = m_scheduler.schedule(delay, this, [this, alive] {
    // The returned task is dropped on purpose: QCoro tasks start at once and run on without an
    // owner.
    if (*alive) refreshKeyState();
  });
}

// Finds out whether the keys were reset elsewhere. If the stored master key already fits the new
// bundle, sync goes on with it; if not, sync stops, the stored key is deleted and the state
// becomes keysChanged.
QCoro::Task<void> SessionController::refreshKeyState() {
  const std::shared_ptr<bool> alive = m_alive;
  // A direct call takes the place of a waiting retry, so the two do not both fetch.
  m_keyRetryTimer.cancel();
  if (!m_token) co_return;
  // The token is copied so that a sign-out or a new sign-in during the fetch can be noticed. An
  // answer for the earlier session must not change the keys of the present one.
  const QString token = *m_token;
  std::optional<crypto::KeyBundle> bundle;
  try {
    bundle = co_await fetchBundle();
  } catch (const sync::ServiceError &) {
    // An overlapping call may have armed the timer already, and a second arming would push the
    // delay up for the same outage.
    if (!*alive || m_token != token || m_keyRetryTimer.isActive()) co_return;
    armKeyRetry();
    co_return;
  }
  if (!*alive) co_return;
  m_keyRetryAttempts = 0;
  // Only a higher generation goes further. With a local generation of 1 and a bundle at 2 the
  // check continues; with 2 and 2 it stops, so a mere passphrase or recovery key change does not
  // disturb a working device.
  if (m_token != token || !bundle || m_o.syncState->keyGeneration() >= bundle->generation) co_return;
  m_keyBundle = bundle;
  const std::optional<QByteArray> stored = co_await m_o.vault->readMasterKey();
  if (!*alive) co_return;
  if (stored && stored->size() == 32) {
    crypto::MasterKey key = crypto::MasterKey::fromBytes(*stored);
    if (identityOpens(*bundle, key)) {
      acknowledgeKeys(*bundle);
      adoptKeyGeneration(bundle->generation);
      co_await startSyncServices(key);
      co_return;
    }
  }
  // Sync is stopped before its key is deleted, so nothing goes on working with keys the account no
  // longer uses.
  stopSyncServices();
  co_await m_o.vault->deleteMasterKey();
  if (!*alive) co_return;
  changeState(AccountState::keysChanged);
}

// Brings m_keyBundle and m_keyArchive up to date without touching the vault or sync. Service
// errors are swallowed, so callers such as applyKeyChange can await it after a success without
// risking that result.
QCoro::Task<void> SessionController::refreshKeyBundle() {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return;
  const QString token = *m_token;
  try {
    const std::optional<crypto::KeyBundle> bundle = co_await fetchBundle();
    if (!*alive || !bundle || m_token != token) co_return;
    m_keyBundle = bundle;
    acknowledgeKeys(*bundle);
    // Without a reset there can be no archive, so the field is cleared and the second request is
    // saved.
    if (bundle->generation < 2) m_keyArchive.reset();
    else {
      std::unique_ptr<sync::SyncApiClient> client = api();
      QCoro::Task<std::optional<crypto::ArchivedBundle>> request = client->getKeyArchive();
      m_keyArchive = co_await std::move(request);
    }
    if (!*alive) co_return;
    notifyChanged();
  } catch (const sync::ServiceError &) {
  }
}

// Preparing changes -----------------------------------------------------------------------

QCoro::Task<std::optional<KeyChangePlan>> SessionController::prepareNewRecoveryKey() {
  // Wraps the master key already in the vault under a new recovery key; the master key itself
  // stays the same. Nothing is sent here, so the recovery key can be shown before applyKeyChange
  // makes it valid. A vault without a 32-byte key gives nullopt.
  const std::optional<QByteArray> stored = co_await m_o.vault->readMasterKey();
  if (!stored || stored->size() != 32) co_return std::nullopt;
  crypto::MasterKey key = crypto::MasterKey::fromBytes(*stored);
  crypto::RecoveryWrap wrap = key.wrapForRecovery();
  key.wipe();
  co_return KeyChangePlan(NewRecoveryKeyPlan{wrap.recoveryKey, wrap.box});
}

QCoro::Task<std::optional<KeyChangePlan>> SessionController::preparePassphraseChange(QString passphrase) {
  const std::optional<QByteArray> stored = co_await m_o.vault->readMasterKey();
  if (!stored || stored->size() != 32) co_return std::nullopt;
  crypto::MasterKey key = crypto::MasterKey::fromBytes(*stored);
  // Wrapping can throw, and the catch exists only to wipe the master key before the error moves
  // on. The key is thus cleared on both ways out.
  try {
    crypto::PassphraseWrap wrap = co_await key.wrapWithPassphrase(passphrase);
    key.wipe();
    co_return KeyChangePlan(PassphrasePlan{wrap.box, wrap.kdf});
  } catch (...) {
    key.wipe();
    throw;
  }
}

QCoro::Task<KeyChangePlan> SessionController::prepareReset(QString passphrase) {
  // Held by shared_ptr, so copies of the plan refer to one set of key material, and
  // recoveryKeySaved can clear the recovery key in it for all of them.
  auto material = std::make_shared<crypto::NewKeyMaterial>(co_await crypto::createKeyMaterial(passphrase));
  crypto::IdentityKeys identity = crypto::generateIdentityKeys();
  // The new identity is wrapped under the new master key. This is the link that identityOpens
  // tests later, when finishPendingReset has to decide whether the reset arrived.
  crypto::IdentityRecord record = identity.wrap(material->masterKey.bytes());
  identity.wipe();
  co_return KeyChangePlan(ResetPlan{material, record, material->recoveryKey});
}

// Puts the unsaved flag back as it was before applyKeyChange raised it. If it was set, it stays
// true; if not, the entry is removed. Passphrase changes never touch the flag, so they return at
// once.
void SessionController::restoreRecoveryFlag(bool isRecovery, bool wasUnsaved) {
  if (!isRecovery) return;
  writeAccountSetting(kUnsavedKey, wasUnsaved ? std::optional<json::Value>(json::Value(true)) : std::nullopt);
}

// Sending changes ----------------------------------------------------------------------------

// The kind of failure a request ended with, caught where no await may follow.
namespace {
// The code is filled in only for refused; the other kinds leave it empty.
struct SessionRequestOutcome {
  enum class Kind { ok, refused, unreachable, other } kind = Kind::ok;
  QString code;
};
// Turns exceptions into a value, so that callers can go on awaiting after a failure, which C++
// forbids inside a catch block. The task's own result is discarded, so a caller that needs it
// passes an out parameter. The specific handlers stand before ServiceError, which would otherwise
// take their cases.
template <typename T>
QCoro::Task<SessionRequestOutcome> sessionOutcomeOf(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
    co_return SessionRequestOutcome{};
  } catch (const sync::ServerRefusal &refusal) {
    co_return SessionRequestOutcome{SessionRequestOutcome::Kind::refused, refusal.code()};
  } catch (const sync::UnreachableError &) {
    co_return SessionRequestOutcome{SessionRequestOutcome::Kind::unreachable, {}};
  } catch (const sync::ServiceError &) {
    co_return SessionRequestOutcome{SessionRequestOutcome::Kind::other, {}};
  }
}
}  // namespace

// Sends a prepared passphrase or recovery key change against the bundle version just fetched. If
// another change got in between, it fetches again and retries once. Reset plans are turned away as
// failed, since applyReset handles those.
QCoro::Task<KeyChangeResult> SessionController::applyKeyChange(KeyChangePlan plan, std::optional<QString> proof) {
  using Kind = KeyChangeResult::Kind;
  using Outcome = SessionRequestOutcome::Kind;
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return keyChangeResult(Kind::offline);
  const auto *passphrasePlan = std::get_if<PassphrasePlan>(&plan);
  const auto *recoveryPlan = std::get_if<NewRecoveryKeyPlan>(&plan);
  if (!passphrasePlan && !recoveryPlan) co_return keyChangeResult(Kind::failed);
  const bool isRecovery = recoveryPlan != nullptr;
  // Must be read before the next line raises the flag, or restoreRecoveryFlag could no longer tell
  // what to go back to.
  const bool wasUnsaved = recoveryUnsaved();
  if (isRecovery) writeAccountSetting(kUnsavedKey, json::Value(true));
  const std::optional<QString> label = deviceLabel();
  std::unique_ptr<sync::SyncApiClient> client = api();
  // An unreachable service leaves the flag as it is: the change may have arrived.
  auto ended = [&](Outcome outcome) {
    if (outcome == Outcome::unreachable) {
      notifyChanged();
      return keyChangeResult(Kind::offline);
    }
    restoreRecoveryFlag(isRecovery, wasUnsaved);
    return keyChangeResult(Kind::failed);
  };
  std::optional<crypto::KeyBundle> bundle;
  // The closure captures nothing and gets references to locals of this frame, which outlive the
  // await. The bundle comes back through the out parameter because sessionOutcomeOf drops return
  // values.
  SessionRequestOutcome fetched = co_await sessionOutcomeOf(
      [](sync::SyncApiClient &c, std::optional<crypto::KeyBundle> &out) -> QCoro::Task<void> {
        out = co_await c.getKeyBundle();
      }(*client, bundle));
  if (!*alive) co_return keyChangeResult(Kind::failed);
  if (fetched.kind != Outcome::ok) co_return ended(fetched.kind);
  int attempt = 0;
  while (bundle) {
    m_keyBundle = bundle;
    // Recognises a change that already arrived, for example when an earlier try with the same plan
    // ended as offline because the answer was lost. The box on the service then equals the one in
    // the plan, and sending it again would be pointless.
    const bool applied = isRecovery ? (bundle->recoveryWrappedMasterKey &&
                                       bundle->recoveryWrappedMasterKey->sameAs(recoveryPlan->box))
                                    : bundle->wrappedMasterKey.sameAs(passphrasePlan->box);
    if (applied) {
      notifyChanged();
      co_return keyChangeResult(Kind::done);
    }
    // No co_await inside a conditional expression: GCC 12 miscompiles it.
    SessionRequestOutcome sent;
    if (isRecovery) {
      QCoro::Task<qint64> request = client->setRecoveryKey(bundle->version, proof, recoveryPlan->box, label);
      sent = co_await sessionOutcomeOf(std::move(request));
    } else {
      QCoro::Task<qint64> request = client->setPassphrase(bundle->version, proof.value_or(QString()),
                                                          passphrasePlan->box, passphrasePlan->kdf, label);
      sent = co_await sessionOutcomeOf(std::move(request));
    }
    if (!*alive) co_return keyChangeResult(Kind::failed);
    if (sent.kind == Outcome::ok) {
      // The new version number was dropped by sessionOutcomeOf, so the bundle is fetched again.
      // The change counts as done even if this fetch fails.
      co_await refreshKeyBundle();
      if (*alive) notifyChanged();
      co_return keyChangeResult(Kind::done);
    }
    if (sent.kind != Outcome::refused) co_return ended(sent.kind);
    // The flag goes back because the service did not take the change. The caller can get a proof
    // and call again with the same plan.
    if (sent.code == u"proof-required") {
      restoreRecoveryFlag(isRecovery, wasUnsaved);
      notifyChanged();
      co_return keyChangeResult(Kind::proofRequired);
    }
    // Allows one retry. Say version 5 is sent and refused, and the new fetch gives version 6:
    // attempt becomes 1 and the change is sent with 6. A second bundle-changed then ends as
    // failed, so the loop cannot run on.
    if (sent.code != u"bundle-changed" || attempt > 0) co_return ended(Outcome::other);
    const std::optional<crypto::KeyChangeEvent> before = lastChangeOf(*bundle, !isRecovery);
    // Emptied so that a fetch that finds no bundle ends the loop instead of reusing the stale one.
    bundle.reset();
    fetched = co_await sessionOutcomeOf(
        [](sync::SyncApiClient &c, std::optional<crypto::KeyBundle> &out) -> QCoro::Task<void> {
          out = co_await c.getKeyBundle();
        }(*client, bundle));
    if (!*alive) co_return keyChangeResult(Kind::failed);
    if (fetched.kind != Outcome::ok) co_return ended(fetched.kind);
    if (bundle) {
      const std::optional<crypto::KeyChangeEvent> after = lastChangeOf(*bundle, !isRecovery);
      // A new event of the same kind means that the same secret was changed elsewhere, and that
      // change wins. If only the other kind changed, for example the recovery key during a
      // passphrase change, the events are equal and the loop sends again with the new version.
      if (after && after != before) {
        m_keyBundle = bundle;
        acknowledgeKeys(*bundle);
        restoreRecoveryFlag(isRecovery, wasUnsaved);
        co_return keyChangeResult(Kind::changedElsewhere, after, false);
      }
    }
    ++attempt;
  }
  restoreRecoveryFlag(isRecovery, wasUnsaved);
  co_return keyChangeResult(Kind::failed);
}

// Common end of a reset, whether the service confirmed it or a later fetch showed that it had
// arrived. The plan is a reference, so the caller must keep it alive until this task ends;
// applyReset does so by awaiting it with its own copy.
QCoro::Task<KeyChangeResult> SessionController::finishReset(const ResetPlan &plan, crypto::KeyBundle bundle) {
  const std::shared_ptr<bool> alive = m_alive;
  notifyChanged();
  m_keyBundle = bundle;
  acknowledgeKeys(bundle);
  writeAccountSetting(kUnsavedKey, json::Value(true));
  // Final key first, pending key second, so the new master key is in the vault at each moment
  // between the two.
  co_await m_o.vault->writeMasterKey(keyBytes(plan.material->masterKey));
  co_await m_o.vault->deletePendingMasterKey();
  if (!*alive) co_return keyChangeResult(KeyChangeResult::Kind::failed);
  adoptKeyGeneration(bundle.generation);
  co_await startSyncServices(plan.material->masterKey);
  co_return keyChangeResult(KeyChangeResult::Kind::done);
}

QCoro::Task<KeyChangeResult> SessionController::applyReset(KeyChangePlan plan, std::optional<QString> proof) {
  using Kind = KeyChangeResult::Kind;
  using Outcome = SessionRequestOutcome::Kind;
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return keyChangeResult(Kind::offline);
  const auto *reset = std::get_if<ResetPlan>(&plan);
  if (!reset || !m_keyBundle) co_return keyChangeResult(Kind::failed);
  // The copy shares the key material through its shared_ptr, so the reference on the next line
  // holds as long as this frame lives.
  const ResetPlan kept = *reset;
  const crypto::NewKeyMaterial &material = *kept.material;
  // Stored before the request goes out. If the service performs the reset but the answer is lost,
  // this entry is the only lasting copy of the new master key, and finishPendingReset picks it up.
  co_await m_o.vault->writePendingMasterKey(keyBytes(material.masterKey));
  if (!*alive) co_return keyChangeResult(Kind::failed);
  std::unique_ptr<sync::SyncApiClient> client = api();
  const crypto::KeyBundle old = *m_keyBundle;
  // Unreachable keeps the pending key for the next start; other failures drop it.
  auto ended = [&](Outcome outcome) -> QCoro::Task<KeyChangeResult> {
    if (outcome == Outcome::unreachable) {
      notifyChanged();
      co_return keyChangeResult(Kind::offline);
    }
    co_await m_o.vault->deletePendingMasterKey();
    if (*alive) notifyChanged();
    co_return keyChangeResult(Kind::failed);
  };
  sync::SyncApiClient::ResetOutcome outcome;
  const SessionRequestOutcome sent = co_await sessionOutcomeOf(
      [](sync::SyncApiClient &c, sync::SyncApiClient::ResetOutcome &out, qint64 version, QString proofText,
         const crypto::NewKeyMaterial &m, crypto::IdentityRecord identity,
         std::optional<QString> label) -> QCoro::Task<void> {
        out = co_await c.resetKeys(version, proofText, m.passphraseBox, m.kdf, m.recoveryBox, identity, label);
      }(*client, outcome, old.version, proof.value_or(QString()), material, kept.identity, deviceLabel()));
  if (!*alive) co_return keyChangeResult(Kind::failed);
  if (sent.kind == Outcome::ok) {
    crypto::KeyBundle bundle{.wrappedMasterKey = material.passphraseBox,
                             .kdf = material.kdf,
                             .recoveryWrappedMasterKey = material.recoveryBox,
                             .identity = kept.identity,
                             .version = outcome.version,
                             .changes = {},
                             .generation = outcome.generation};
    // The answer carries only the version and the generation, so the reset event is filled in here
    // from this device's clock and label.
    bundle.changes.reset = crypto::KeyChangeEvent{QDateTime::currentDateTimeUtc(), deviceLabel()};
    co_return co_await finishReset(kept, bundle);
  }
  if (sent.kind != Outcome::refused) co_return co_await ended(sent.kind);
  // This way out does not go through ended, so the pending key stays in the vault. The next
  // applyReset writes the entry again before it sends.
  if (sent.code == u"proof-required") {
    notifyChanged();
    co_return keyChangeResult(Kind::proofRequired);
  }
  if (sent.code != u"bundle-changed") co_return co_await ended(Outcome::other);
  std::optional<crypto::KeyBundle> fetched;
  const SessionRequestOutcome refetch = co_await sessionOutcomeOf(
      [](sync::SyncApiClient &c, std::optional<crypto::KeyBundle> &out) -> QCoro::Task<void> {
        out = co_await c.getKeyBundle();
      }(*client, fetched));
  if (!*alive) co_return keyChangeResult(Kind::failed);
  if (refetch.kind != Outcome::ok) co_return co_await ended(refetch.kind);
  // Our own reset went through although the answer said otherwise.
  if (fetched && fetched->wrappedMasterKey.sameAs(material.passphraseBox)) co_return co_await finishReset(kept, *fetched);
  co_await m_o.vault->deletePendingMasterKey();
  if (!*alive || !fetched) co_return keyChangeResult(Kind::failed);
  m_keyBundle = fetched;
  // A higher generation means that another device reset the keys. With an old generation of 1 and
  // a fetched one of 2 the reset event is reported; with 1 and 1 it is the passphrase event. If
  // that event is absent, the result is failed.
  const bool wasReset = old.generation < fetched->generation;
  const std::optional<crypto::KeyChangeEvent> event = wasReset ? fetched->changes.reset : fetched->changes.passphrase;
  if (!event) co_return keyChangeResult(Kind::failed);
  co_return keyChangeResult(Kind::changedElsewhere, event, wasReset);
}

// An empty result means that the code was requested. Status 429 is looked for in both error types
// and becomes tooSoon; other service errors are reported as offline.
QCoro::Task<std::optional<KeyCodeProblem>> SessionController::requestProof(sync::KeyProofAction action) {
  if (!m_token) co_return KeyCodeProblem::offline;
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<void> request = client->requestProof(action);
    co_await std::move(request);
    co_return std::nullopt;
  } catch (const sync::UnreachableError &error) {
    co_return error.status() == 429 ? KeyCodeProblem::tooSoon : KeyCodeProblem::offline;
  } catch (const sync::ServerRefusal &refusal) {
    co_return refusal.status() == 429 ? KeyCodeProblem::tooSoon : KeyCodeProblem::offline;
  } catch (const sync::ServiceError &) {
    co_return KeyCodeProblem::offline;
  }
}

QCoro::Task<std::optional<QString>> SessionController::verifyProof(sync::KeyProofAction action, QString code) {
  if (!m_token) co_return std::nullopt;
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<QString> request = client->verifyProof(action, code);
    co_return co_await std::move(request);
  } catch (const sync::ServiceError &) {
    co_return std::nullopt;
  }
}

QCoro::Task<ProofCheck> SessionController::checkProofCode(sync::KeyProofAction action, QString code) {
  if (!m_token) co_return ProofCheck{KeyCodeProblem::offline, std::nullopt};
  QString cleaned;
  // Drops spaces anywhere in the code, so "12 34 56" is sent as "123456".
  for (const QChar c : code)
    if (!c.isSpace()) cleaned.append(c);
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<QString> request = client->verifyProof(action, cleaned);
    QString proof = co_await std::move(request);
    // An empty proof is not passed on as a success, because applyReset and the passphrase request
    // use an empty string to mean that there is no proof.
    if (proof.isEmpty()) co_return ProofCheck{KeyCodeProblem::offline, std::nullopt};
    co_return ProofCheck{std::nullopt, std::move(proof)};
  } catch (const sync::ServerRefusal &refusal) {
    // Rate limits and server faults say nothing about the code itself, so they are sorted out
    // before a refusal can be reported as expired, out of tries or wrong.
    if (refusal.status() == 429 || refusal.status() >= 500) co_return ProofCheck{KeyCodeProblem::offline, std::nullopt};
    if (refusal.code() == u"code-expired") co_return ProofCheck{KeyCodeProblem::expired, std::nullopt};
    if (refusal.code() == u"code-tries") co_return ProofCheck{KeyCodeProblem::tooManyTries, std::nullopt};
    co_return ProofCheck{KeyCodeProblem::wrong, std::nullopt};
  } catch (const sync::ServiceError &) {
    co_return ProofCheck{KeyCodeProblem::offline, std::nullopt};
  }
}

QCoro::Task<std::optional<crypto::ResetPreview>> SessionController::loadResetPreview() {
  if (!m_token) co_return std::nullopt;
  try {
    std::unique_ptr<sync::SyncApiClient> client = api();
    QCoro::Task<crypto::ResetPreview> request = client->getResetPreview();
    co_return co_await std::move(request);
  } catch (const sync::ServiceError &) {
    co_return std::nullopt;
  }
}

// Counts the personal notes listed in the preview that this device does not hold. Notes without a
// space count as personal. If the preview lists a, b and c, and a and c are here, the result is 1.
int SessionController::notesMissingHere(const crypto::ResetPreview &preview) const {
  const std::optional<QString> personal = m_o.syncState->personalSpaceId();
  QSet<QString> here;
  for (const Note &note : m_o.notes->notes())
    if (!note->spaceId || note->spaceId == personal) here.insert(note->id);
  int missing = 0;
  for (const QString &id : preview.personalNoteIds)
    if (!here.contains(id)) ++missing;
  return missing;
}

void SessionController::recoveryKeySaved(KeyChangePlan &plan) {
  if (auto *recovery = std::get_if<NewRecoveryKeyPlan>(&plan)) recovery->recoveryKey.fill('\0');
  if (auto *reset = std::get_if<ResetPlan>(&plan)) {
    // The plan and its material each hold a QByteArray of the recovery key. Filling one detaches
    // it from the other, so both have to be overwritten.
    reset->recoveryKey.fill('\0');
    reset->material->recoveryKey.fill('\0');
  }
  writeAccountSetting(kUnsavedKey, std::nullopt);
  notifyChanged();
}

// Notes from before a reset -----------------------------------------------------------------

namespace {

// Takes the key and the page source by value, so they live in this frame until the engine is done.
// Without an engine the result is nullopt, which the caller reports as locked.
QCoro::Task<std::optional<std::pair<int, int>>> restoreThroughEngine(sync::SyncEngine *engine, crypto::MasterKey key,
                                                                      ArchivePageSource pages) {
  if (!engine) co_return std::nullopt;
  QCoro::Task<std::optional<std::pair<int, int>>> restoring = engine->restoreArchived(std::move(key), std::move(pages));
  co_return co_await std::move(restoring);
}

}  // namespace

// Opens the archived keys with the old passphrase or recovery key and has the engine bring the
// notes back. It needs a running engine and the ready state, because the current keys must be in
// use first.
QCoro::Task<RestoreResult> SessionController::restoreFromBeforeReset(QString secret) {
  using Kind = RestoreResult::Kind;
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token) co_return restoreResult(Kind::offline);
  if (!m_engine || m_state != AccountState::ready) co_return restoreResult(Kind::locked);
  // Shared and not unique, because the page source below captures the client and goes on fetching
  // with it.
  std::shared_ptr<sync::SyncApiClient> client = api();
  try {
    QCoro::Task<std::optional<crypto::ArchivedBundle>> request = client->getKeyArchive();
    m_keyArchive = co_await std::move(request);
    if (!*alive) co_return restoreResult(Kind::failed);
    if (!m_keyArchive) {
      notifyChanged();
      co_return restoreResult(Kind::gone);
    }
    std::optional<crypto::MasterKey> key;
    // One text field serves both kinds of secret. It is tried as a recovery key first, and if it
    // does not parse or does not open the box, as a passphrase, so a passphrase that happens to
    // look like a recovery key still works.
    const std::optional<QByteArray> recovery = crypto::parseRecoveryKey(secret);
    if (recovery && m_keyArchive->recoveryWrappedMasterKey)
      key = openWithRecoveryKey(*recovery, *m_keyArchive->recoveryWrappedMasterKey);
    if (!key)
      key = co_await crypto::unlockWithPassphrase(m_keyArchive->kdf, secret, m_keyArchive->wrappedMasterKey);
    if (!*alive) co_return restoreResult(Kind::failed);
    if (!key) co_return restoreResult(Kind::wrongSecret);
    ArchivePageSource pages = [client](qint64 after) -> QCoro::Task<std::optional<sync::PullPage>> {
      QCoro::Task<std::optional<sync::PullPage>> fetching = client->getArchiveLog(after);
      co_return co_await std::move(fetching);
    };
    std::optional<std::pair<int, int>> counts;
    try {
      // The engine of the moment: the services may have been built again meanwhile.
      QCoro::Task<std::optional<std::pair<int, int>>> restoring =
          m_archiveRestorer ? m_archiveRestorer(*key, pages) : restoreThroughEngine(m_engine.get(), *key, pages);
      // The conditional above only creates the task, and the await stands on its own line, as in
      // applyKeyChange.
      counts = co_await std::move(restoring);
    } catch (...) {
      // Wipes the old master key before the error goes on to the outer handlers, which turn it
      // into offline or failed.
      key->wipe();
      throw;
    }
    key->wipe();
    if (!counts) co_return restoreResult(Kind::locked);
    co_return restoreResult(Kind::restored, counts->first, counts->second);
  } catch (const sync::UnreachableError &) {
    co_return restoreResult(Kind::offline);
  } catch (const sync::ServiceError &error) {
    qCWarning(lcSessionKeys) << "VeveRized: restore failed:" << error.message();
    co_return restoreResult(Kind::failed);
  }
}

}  // namespace tuvo::session
