/*
 * Runs the Hidden Notes lock against an in-memory keyring, a scripted system authenticator, a fake
 * clock and a fake view, checking its yes or no, the messages shown and what stays stored. Tests
 * that need a PIN or a failure script it in the fixture first, then start a call on the lock and
 * take its answer through resultOf. Most go through LockFixture's lock with a quick hash. The last
 * two differ: one holds the hash open to destroy the view in the middle, the other calls the real
 * hashPin.
 */
#include "account/crypto/primitives.h"
#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/lock_secure_store.h"
#include "account/hidden/system_authenticator.h"
#include "account/session/keyring_warning.h"
#include "testing/account/fake_lock_view.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// The lock reads and writes its credential under this key, so entries planted here are the ones it
// finds, and the failure sets use it to hit the credential alone.
const QString kCredentialName = u"veverized.hiddenNotesCredential"_s;

// Both answers come as futures that are already finished, so a test sets the two fields before it
// calls the lock.
class ScriptedSystemAuth final : public SystemAuthentication {
public:
  bool supported = false;
  std::optional<bool> answer;  // none: a platform error
  QFuture<bool> isSupported() override { return QtFuture::makeReadyFuture(supported); }
  QFuture<bool> authenticate(const QString &) override {
    if (!answer) {
      // The error has to travel inside the future: whoever awaits it gets PlatformAuthError
      // rethrown, which is how SystemAuthenticator comes to report a failure.
      QPromise<bool> failing;
      failing.start();
      failing.setException(std::make_exception_ptr(PlatformAuthError("no agent")));
      failing.finish();
      return failing.future();
    }
    return QtFuture::makeReadyFuture(*answer);
  }
};

// A quick stand-in for Argon2id: the lock's logic does not depend on the hash's cost.
QFuture<QByteArray> quickPinHash(QString pin, QByteArray salt) {
  // The order, PIN text and then salt, must stay the same as in storePin, or a planted PIN would
  // never match a typed one.
  return QtFuture::makeReadyFuture(crypto::sha256(pin.toUtf8() + salt));
}

// Later members hold references to earlier ones, so the order of declaration matters: the lock
// needs the store, authenticator and clock built before it and destroyed after it.
struct LockFixture {
  MemorySecureStorage storage;
  KeyringWarning state;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  ScriptedSystemAuth platform;
  SystemAuthenticator authenticator{platform};
  LockSecureStore store{storage, state};
  HiddenNotesLock lock{store, authenticator, clock, quickPinHash};
  FakeLockView view{scheduler};

  // Plants a finished credential without going through the lock's set-up, so a test can begin with
  // a PIN in place and no form recorded by the view.
  void storePin(const QString &pin) {
    HiddenNotesCredential credential;
    credential.salt = QByteArray(16, 's');
    credential.verifier = crypto::sha256(pin.toUtf8() + credential.salt);
    storage.entries.insert(kCredentialName, credential.toJson());
  }
};

TEST(HiddenNotesLock, FirstOpeningCreatesThePinAndOpensAtOnce) {
  LockFixture f;
  f.view.newPins = {u"1234"_s};
  EXPECT_TRUE(resultOf(f.lock.unlock(&f.view)));
  // One form, in its create version, and no PIN entry: a PIN that was just created is not asked
  // for again in the same opening.
  EXPECT_EQ(f.view.setupForms, QList<bool>{false});
  EXPECT_EQ(f.view.entriesShown, 0);
  // The salt is not known in advance, so the expected verifier is worked out from the salt read
  // back from storage.
  const std::optional<HiddenNotesCredential> saved =
      HiddenNotesCredential::fromJson(f.storage.entries.value(kCredentialName));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->verifier, crypto::sha256("1234" + saved->salt));
  EXPECT_TRUE(resultOf(f.lock.hasPin()));

  // The wrong PIN comes first on purpose. It counts as a try and the right one puts the count
  // back, so the stored record ends at zero wrong tries.
  f.view.typedPins = {u"0000"_s, u"1234"_s};
  EXPECT_TRUE(resultOf(f.lock.unlock(&f.view)));  // asks every time
  EXPECT_EQ(f.storage.entries.value(u"veverized.hiddenNotesAttempts"_s), uR"({"wrong":0,"lockouts":0})"_s);
}

TEST(HiddenNotesLock, DamagedCredentialsStayLocked) {
  // The third text has a salt of 15 bytes and the fourth a verifier of 31, one byte less than the
  // 16 and 32 used for the other part. The last is no JSON at all.
  const QList<QString> damaged{
      uR"({"v":2,"method":"pin","salt":"c3NzcnNzc3Nzc3Nzc3Nzcw==","verifier":"")"_s,
      uR"({"v":1,"method":"face"})"_s,
      uR"({"v":1,"method":"pin","salt":")"_s + QString::fromLatin1(QByteArray(15, 's').toBase64()) +
          uR"(","verifier":")"_s + QString::fromLatin1(QByteArray(32, 'v').toBase64()) + uR"("})"_s,
      uR"({"v":1,"method":"pin","salt":")"_s + QString::fromLatin1(QByteArray(16, 's').toBase64()) +
          uR"(","verifier":")"_s + QString::fromLatin1(QByteArray(31, 'v').toBase64()) + uR"("})"_s,
      u"not json"_s,
  };
  for (const QString &text : damaged) {
    SCOPED_TRACE(text.toStdString());
    // A new fixture for each text keeps the message list down to what this one text caused.
    LockFixture f;
    f.storage.entries.insert(kCredentialName, text);
    EXPECT_FALSE(resultOf(f.lock.unlock(&f.view)));
    EXPECT_EQ(f.view.messages,
              QStringList{u"The Hidden Notes credential on this device is damaged. Hidden Notes stayed locked."_s});
    EXPECT_EQ(f.storage.entries.value(kCredentialName), text);  // never repaired or deleted
  }
}

TEST(HiddenNotesLock, SystemCredentialAsksTheSystem) {
  // An empty message means that nothing may be shown. That is the case when the person cancels:
  // they know why it stayed locked.
  struct Case {
    bool supported;
    std::optional<bool> answer;
    bool unlocked;
    QString message;
  };
  // The first row would authenticate if it were asked, so its refusal shows that missing support
  // decides the outcome. The third row has no answer, which makes the platform throw.
  const QList<Case> cases{
      {false, true, false, u"This device's authentication is no longer available. Hidden Notes stayed locked."_s},
      {true, false, false, {}},
      {true, std::nullopt, false, u"Authentication failed. Hidden Notes stayed locked."_s},
      {true, true, true, {}},
  };
  for (const Case &c : cases) {
    LockFixture f;
    f.storage.entries.insert(kCredentialName, uR"({"v":1,"method":"system"})"_s);
    f.platform.supported = c.supported;
    f.platform.answer = c.answer;
    EXPECT_EQ(resultOf(f.lock.unlock(&f.view)), c.unlocked);
    EXPECT_EQ(f.view.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
  }
}

TEST(HiddenNotesLock, KeyringFailuresExplainThemselves) {
  {
    LockFixture f;
    // With the keyring flagged missing beforehand, the lock must explain itself without touching
    // the storage, hence the zero reads below.
    f.state.warnKeyringMissing();
    EXPECT_FALSE(resultOf(f.lock.unlock(&f.view)));
    EXPECT_EQ(f.view.messages, QStringList{u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so Hidden "
                                           u"Notes can't be set up or opened on this computer."_s});
    EXPECT_EQ(f.storage.reads, 0);
  }
  {
    LockFixture f;
    // Here the keyring is present and a single read fails. That gets a different message from a
    // missing keyring.
    f.storage.failReadsOf.insert(kCredentialName);
    EXPECT_FALSE(resultOf(f.lock.unlock(&f.view)));
    EXPECT_EQ(f.view.messages,
              QStringList{u"The secure credential store could not be read. Hidden Notes stayed locked."_s});
    EXPECT_TRUE(f.state.available());  // the lock never turns the keyring off
  }
  {
    LockFixture f;
    // Reads still work and find nothing, so set-up gets as far as saving the new PIN before it
    // fails.
    f.storage.failWritesOf.insert(kCredentialName);
    f.view.newPins = {u"1234"_s};
    EXPECT_FALSE(resultOf(f.lock.setUp(&f.view)));
    EXPECT_EQ(f.view.messages,
              QStringList{u"The secure credential store could not save the Hidden Notes credential."_s});
  }
}

TEST(HiddenNotesLock, ChangingThePinKeepsTheOldOneWhenTheKeyringRefuses) {
  LockFixture f;
  f.storePin(u"1234"_s);
  const QString old = f.storage.entries.value(kCredentialName);
  // Just the credential's write fails. The old PIN is still checked and the change form still
  // opens, so the refusal comes at the last step.
  f.storage.failWritesOf.insert(kCredentialName);
  f.view.typedPins = {u"1234"_s};
  f.view.newPins = {u"5678"_s};
  EXPECT_FALSE(resultOf(f.lock.changePin(&f.view)));
  EXPECT_EQ(f.view.setupForms, QList<bool>{true});
  EXPECT_EQ(f.view.messages, QStringList{u"The new PIN could not be saved. Your old PIN still works."_s});
  EXPECT_EQ(f.storage.entries.value(kCredentialName), old);

  f.storage.failWritesOf.clear();
  // The old PIN is typed once more: that it is accepted proves the message above true. The new PIN
  // must then open the lock.
  f.view.typedPins = {u"1234"_s};
  f.view.newPins = {u"5678"_s};
  EXPECT_TRUE(resultOf(f.lock.changePin(&f.view)));
  f.view.typedPins = {u"5678"_s};
  EXPECT_TRUE(resultOf(f.lock.unlock(&f.view)));
}

TEST(HiddenNotesLock, ClosingTheScreenWhileTheHashRunsLeavesTheCredentialAlone) {
  LockFixture f;
  // The test finishes this promise itself, which keeps the set-up waiting on the hash for as long
  // as it needs.
  QPromise<QByteArray> slowHash;
  slowHash.start();
  HiddenNotesLock lock(f.store, f.authenticator, f.clock,
                       [&slowHash](QString, QByteArray) { return slowHash.future(); });
  // Made on the heap because the test has to destroy it while the lock is still using it.
  auto *view = new FakeLockView(f.scheduler);
  view->newPins = {u"1234"_s};
  QFuture<bool> setUp = lock.setUp(view);
  // Lets the set-up take the PIN from the view and reach the wait for the hash. Without this the
  // view could go before the hash was even asked for.
  settleEvents();
  delete view;
  // The hash succeeds after the view has gone. The lock must notice the lost view when it resumes,
  // answer false and write nothing.
  slowHash.addResult(QByteArray(32, 'h'));
  slowHash.finish();
  EXPECT_FALSE(resultOf(setUp));
  EXPECT_FALSE(f.storage.entries.contains(kCredentialName));
}

TEST(HiddenNotesLock, HashesPinsWithArgon2idOffTheCallingThread) {
  const QByteArray salt(16, '\x01');
  QFuture<QByteArray> hashing = HiddenNotesLock::hashPin(u"1234"_s, salt);
  // Started on a worker: the calling (interface) thread did not compute it.
  EXPECT_FALSE(hashing.isFinished());
  // A credential keeps no cost parameters beside its salt and verifier, and hashPin takes none.
  // Changing these numbers would make PINs that are already stored stop matching.
  EXPECT_EQ(resultOf(hashing), crypto::argon2id("1234", salt, crypto::Argon2Params{19456, 2, 1}));
}

}  // namespace
}  // namespace tuvo
