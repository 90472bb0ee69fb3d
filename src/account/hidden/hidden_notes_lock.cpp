/*
 * Runs the Hidden Notes lock as coroutines, which the public methods start and turn into a
 * QFuture. Unlocking, setting up and changing the PIN begin with runReadCredential(), and a broken
 * answer ends them with false. A new PIN is salted and hashed by newPinCredential() before it is
 * written to the secure store. A PIN check loads the attempts record first, then hands it to the
 * view with a callback that compares hashes. The lock and the view are held by QPointer, because
 * either may go while a coroutine waits.
 */
#include "account/hidden/hidden_notes_lock.h"

#include "account/crypto/crypto_worker.h"
#include "account/crypto/primitives.h"
#include "account/hidden/lock_secure_store.h"
#include "account/hidden/system_authenticator.h"
#include "account/session/keyring_warning.h"

#include <QCoroFuture>
#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kCredentialEntry = u"veverized.hiddenNotesCredential"_s;

// Bridges a coroutine to a QFuture. The callback shares ownership of the promise, which therefore
// lives until the task delivers its value, even though this function has long returned.
template <typename T>
QFuture<T> futureOfTask(QCoro::Task<T> &&task) {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  task.then([promise](T value) {
    promise->addResult(std::move(value));
    promise->finish();
  });
  return future;
}

// The future's answer, or none when it was dropped unanswered (its dialog or keyring call
// went with the application): reading a cancelled future's result is undefined.
template <typename T>
QCoro::Task<std::optional<T>> settled(QFuture<T> future) {
  // Waiting through a QFuture<void> takes no result, so a cancelled future gets as far as the
  // check below.
  co_await QFuture<void>(future);
  if (future.isCanceled() || future.resultCount() == 0) co_return std::nullopt;
  co_return future.result();
}

}  // namespace

// An empty hashPin falls back to the Argon2id function below. Both creating and verifying a
// credential go through m_hashPin, so the two agree whichever function is given.
HiddenNotesLock::HiddenNotesLock(LockSecureStore &store, SystemAuthenticator &authenticator, const Clock &clock,
                                 HashPin hashPin, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_authenticator(authenticator),
      m_clock(clock),
      m_hashPin(hashPin ? std::move(hashPin) : HashPin(&HiddenNotesLock::hashPin)) {}

HiddenNotesLock::~HiddenNotesLock() = default;

QFuture<QByteArray> HiddenNotesLock::hashPin(QString pin, QByteArray salt) {
  // Argon2id takes tens of milliseconds and 19 MiB: never on the interface thread.
  return crypto::runOnWorker([pin = std::move(pin), salt = std::move(salt)] {
    // The credential stores the salt but not these parameters: with other values, the verifiers
    // already saved would no longer match their PINs. 19456 is in KiB, which makes the 19 MiB.
    return crypto::argon2id(pin.toUtf8(), salt, crypto::Argon2Params{19456, 2, 1});
  });
}

QFuture<bool> HiddenNotesLock::verifyPin(const QString &pin, const HiddenNotesCredential &credential) {
  const QByteArray verifier = credential.verifier;
  // Runs on whichever thread finishes the hash, so it uses only its own copy of the verifier and
  // nothing of the lock. The constant-time comparison doesn't show by its duration how many bytes
  // agree.
  return m_hashPin(pin, credential.salt).then(QtFuture::Launch::Sync, [verifier](const QByteArray &hash) {
    return crypto::constantTimeEquals(hash, verifier);
  });
}

// Made on first use and then kept, so that all checks of this lock count in the same place. The
// member is destroyed before the QObject base, which takes it off the list of children and avoids
// a second delete.
HiddenNotesAttempts &HiddenNotesLock::attempts() {
  if (!m_attempts) m_attempts = std::make_unique<HiddenNotesAttempts>(m_store, m_clock, this);
  return *m_attempts;
}

// A missing keyring explains any store failure better than the caller's own text, so it takes
// precedence.
QString HiddenNotesLock::keyringOrStoreText(const QString &storeText) const {
  if (m_store.keyringState().available()) return storeText;
  return u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so Hidden Notes can't be set up or opened on this computer."_s;
}

// The message is taken by value and lives in the coroutine until the view is done with it. With
// the view gone there is nobody to tell, and the caller simply goes on.
QCoro::Task<void> HiddenNotesLock::tell(QPointer<HiddenLockView> view, QString message) {
  if (!view) co_return;
  co_await view->showLockMessage(message);
}

QFuture<bool> HiddenNotesLock::unlock(HiddenLockView *view) { return futureOfTask(runUnlock(view)); }
QFuture<bool> HiddenNotesLock::setUp(HiddenLockView *view) { return futureOfTask(runSetUp(view)); }
QFuture<bool> HiddenNotesLock::changePin(HiddenLockView *view) { return futureOfTask(runChangePin(view)); }
QFuture<bool> HiddenNotesLock::checkPin(HiddenLockView *view, HiddenNotesCredential credential) {
  return futureOfTask(runCheckPin(view, std::move(credential)));
}
QFuture<CredentialRead> HiddenNotesLock::readCredential(HiddenLockView *view) {
  return futureOfTask(runReadCredential(view));
}
QFuture<bool> HiddenNotesLock::saveCredential(HiddenLockView *view, HiddenNotesCredential credential) {
  return futureOfTask(runSaveCredential(view, std::move(credential)));
}

// False also covers a store that can't be read, a damaged entry and the system method, so it
// doesn't mean that no credential exists. It shows no message.
QFuture<bool> HiddenNotesLock::hasPin() {
  return m_store.read(kCredentialEntry).then(QtFuture::Launch::Sync, [](const LockStoreResult &result) {
    if (result.kind != LockStoreResult::Kind::ok) return false;
    const std::optional<HiddenNotesCredential> credential = HiddenNotesCredential::fromJson(result.value);
    return credential && credential->method == HiddenNotesCredential::Method::pin;
  });
}

// Each run may outlive the lock and its window: after every wait it goes on only while
// both are there, and a dropped answer counts as no.

QCoro::Task<CredentialRead> HiddenNotesLock::runReadCredential(QPointer<HiddenLockView> view) {
  QPointer<HiddenNotesLock> self(this);
  const CredentialRead broken{CredentialRead::Kind::broken, std::nullopt};
  const std::optional<LockStoreResult> result = co_await settled(m_store.read(kCredentialEntry));
  if (!self || !result) co_return broken;
  // An absent entry must stay distinct from broken: runSetUp() goes on to create a credential in
  // this case, and a mere read failure must not lead it to replace an existing one.
  if (result->kind == LockStoreResult::Kind::absent) co_return CredentialRead{};
  if (result->kind == LockStoreResult::Kind::ok) {
    std::optional<HiddenNotesCredential> credential = HiddenNotesCredential::fromJson(result->value);
    if (credential) co_return CredentialRead{CredentialRead::Kind::found, std::move(credential)};
    co_await tell(view, u"The Hidden Notes credential on this device is damaged. Hidden Notes stayed locked."_s);
    co_return broken;
  }
  co_await tell(view, keyringOrStoreText(u"The secure credential store could not be read. Hidden Notes stayed locked."_s));
  co_return broken;
}

QCoro::Task<bool> HiddenNotesLock::runSaveCredential(QPointer<HiddenLockView> view, HiddenNotesCredential credential) {
  QPointer<HiddenNotesLock> self(this);
  const std::optional<LockStoreResult> result = co_await settled(m_store.write(kCredentialEntry, credential.toJson()));
  if (!self || !result) co_return false;
  if (result->succeeded()) co_return true;
  co_await tell(view, keyringOrStoreText(u"The secure credential store could not save the Hidden Notes credential."_s));
  co_return false;
}

QCoro::Task<std::optional<HiddenNotesCredential>> HiddenNotesLock::newPinCredential(QPointer<HiddenLockView> view,
                                                                                   QString pin) {
  QPointer<HiddenNotesLock> self(this);
  HiddenNotesCredential credential;
  // Each new credential gets a fresh salt, so choosing the same PIN again still gives a different
  // verifier.
  credential.salt = crypto::randomBytes(HiddenNotesCredential::kSaltBytes);
  std::optional<QByteArray> verifier = co_await settled(m_hashPin(pin, credential.salt));
  // An empty hash counts as a failure. The view is checked here too, so that a window closed
  // during hashing leaves nothing saved; the callers rely on this and test only the credential.
  if (!self || !view || !verifier || verifier->isEmpty()) co_return std::nullopt;
  credential.verifier = std::move(*verifier);
  co_return credential;
}

QCoro::Task<bool> HiddenNotesLock::runUnlock(QPointer<HiddenLockView> view) {
  QPointer<HiddenNotesLock> self(this);
  const CredentialRead read = co_await runReadCredential(view);
  if (!self || !view || read.kind == CredentialRead::Kind::broken) co_return false;
  // On first use, unlocking turns into setting up, and a saved new PIN counts as unlocked without
  // being asked for again.
  if (read.kind == CredentialRead::Kind::none) co_return co_await runSetUp(view);
  if (read.credential->method == HiddenNotesCredential::Method::pin) co_return co_await runCheckPin(view, *read.credential);
  const std::optional<DeviceAuthenticationResult> result = co_await settled(m_authenticator.authenticate());
  if (!self || !view || !result) co_return false;
  switch (*result) {
  case DeviceAuthenticationResult::authenticated:
    co_return true;
  case DeviceAuthenticationResult::failed:
    co_await tell(view, u"Authentication failed. Hidden Notes stayed locked."_s);
    break;
  case DeviceAuthenticationResult::unavailable:
    co_await tell(view, u"This device's authentication is no longer available. Hidden Notes stayed locked."_s);
    break;
  // Cancelling shows no message, but the answer is still false.
  case DeviceAuthenticationResult::canceled:
    break;
  }
  co_return false;
}

QCoro::Task<bool> HiddenNotesLock::runSetUp(QPointer<HiddenLockView> view) {
  QPointer<HiddenNotesLock> self(this);
  const CredentialRead read = co_await runReadCredential(view);
  if (!self || !view || read.kind == CredentialRead::Kind::broken) co_return false;
  // An existing credential is left untouched and no new PIN is asked for.
  if (read.kind == CredentialRead::Kind::found) co_return true;
  const std::optional<std::optional<QString>> pin = co_await settled(view->askNewPin(false));
  // Two levels of none: the outer one means the question was dropped unanswered, the inner one
  // that the view answered without a PIN. Either ends the set-up before anything is written.
  if (!self || !view || !pin || !*pin) co_return false;
  const std::optional<HiddenNotesCredential> credential = co_await newPinCredential(view, **pin);
  if (!self || !credential) co_return false;
  co_return co_await runSaveCredential(view, *credential);
}

QCoro::Task<bool> HiddenNotesLock::runCheckPin(QPointer<HiddenLockView> view, HiddenNotesCredential credential) {
  QPointer<HiddenNotesLock> self(this);
  // Loading comes before the question, so that a lock-out stored by an earlier run is known when
  // the view receives the attempts.
  co_await attempts().load();
  if (!self || !view) co_return false;
  // The view may call this after the lock is gone, hence the weak pointer and the ready answer of
  // false. It only compares: neither it nor verifyPin() records the result in the attempts.
  auto check = [self, credential](QString pin) {
    return self ? self->verifyPin(pin, credential) : QtFuture::makeReadyFuture(false);
  };
  const std::optional<bool> right = co_await settled(view->askPin(attempts(), check));
  co_return self && right.value_or(false);
}

// Asks for the old PIN before the new one, then replaces the entry and reads it back. Success is
// reported only when the keyring returns exactly the text written; after a mismatch the old
// credential is written again.
QCoro::Task<bool> HiddenNotesLock::runChangePin(QPointer<HiddenLockView> view) {
  QPointer<HiddenNotesLock> self(this);
  const CredentialRead read = co_await runReadCredential(view);
  if (!self || !view || read.kind != CredentialRead::Kind::found) co_return false;
  // This copy serves twice: to check the old PIN, and to restore the entry if the new one doesn't
  // read back.
  const HiddenNotesCredential old = *read.credential;
  if (old.method != HiddenNotesCredential::Method::pin) co_return false;
  const bool right = co_await runCheckPin(view, old);
  if (!self || !view || !right) co_return false;
  const std::optional<std::optional<QString>> pin = co_await settled(view->askNewPin(true));
  if (!self || !view || !pin || !*pin) co_return false;
  const std::optional<HiddenNotesCredential> credential = co_await newPinCredential(view, **pin);
  if (!self || !credential) co_return false;
  // Kept as text so that the same string can be written and then compared with what comes back.
  const QString text = credential->toJson();
  const std::optional<LockStoreResult> written = co_await settled(m_store.write(kCredentialEntry, text));
  if (!self) co_return false;
  if (written && written->succeeded()) {
    // A write that reports success isn't enough here, since a new PIN that was not really stored
    // would lock the user out.
    const std::optional<LockStoreResult> back = co_await settled(m_store.read(kCredentialEntry));
    if (!self) co_return false;
    if (back && back->kind == LockStoreResult::Kind::ok && back->value == text) co_return true;
    // Whatever the keyring holds now, the old PIN must keep working.
    (void)co_await settled(m_store.write(kCredentialEntry, old.toJson()));
    if (!self) co_return false;
  }
  co_await tell(view, u"The new PIN could not be saved. Your old PIN still works."_s);
  co_return false;
}

}  // namespace tuvo
