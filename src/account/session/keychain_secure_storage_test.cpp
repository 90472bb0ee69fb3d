#include "account/hidden/hidden_notes_attempts.h"
#include "account/hidden/lock_secure_store.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "testing/account/log_capture.h"
#include "testing/account/private_keyring.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QProcess>

#include <cstdio>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The real keyring over a private bus; one for the whole program, as the keyring library
// keeps its bus connection for the process.
PrivateKeyring &testKeyring() {
  static PrivateKeyring keyring;
  return keyring;
}

// A child started by a test runs on its parent's keyring instead of starting its own.
bool testKeyringStarted() { return qEnvironmentVariableIsSet("TUVO_TEST_KEYRING_CHILD"); }

TEST(KeychainSecureStorage, KeepsEntriesAcrossStoresAndRuns) {
  ASSERT_TRUE(testKeyring().running());
  KeychainSecureStorage storage;
  KeyringWarning state;
  SecureStore writer(storage, state);
  EXPECT_EQ(resultOf(writer.read(u"veverized.test"_s)), std::nullopt);
  EXPECT_TRUE(state.available());  // absent is no failure
  waitFor(writer.write(u"veverized.test"_s, u"value ü 1"_s));

  KeychainSecureStorage otherStorage;
  SecureStore reader(otherStorage, state);
  EXPECT_EQ(resultOf(reader.read(u"veverized.test"_s)), u"value ü 1"_s);

  // The next run of the application: another process on the same keyring.
  QProcess nextRun;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(u"TUVO_TEST_KEYRING_CHILD"_s, u"1"_s);
  nextRun.setProcessEnvironment(env);
  nextRun.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=KeychainNextRun.*"_s});
  ASSERT_TRUE(nextRun.waitForFinished(30000));
  EXPECT_TRUE(nextRun.readAllStandardOutput().contains("next run read: value \xc3\xbc 1\n"));
  waitFor(reader.remove(u"veverized.test"_s));
  EXPECT_EQ(resultOf(writer.read(u"veverized.test"_s)), std::nullopt);
  waitFor(reader.remove(u"veverized.test"_s));  // deleting what is gone is fine
  EXPECT_TRUE(state.available());
}

TEST(KeychainSecureStorage, KeepsTheHiddenNotesAttemptsRecord) {
  ASSERT_TRUE(testKeyring().running());
  KeychainSecureStorage storage;
  KeyringWarning state;
  LockSecureStore store(storage, state);
  testing::FakeClock clock(Instant::fromMillis(1'700'000'000'000));
  HiddenNotesAttempts attempts(store, clock);
  for (int i = 0; i < 5; ++i) waitFor(attempts.recordResult(false));
  EXPECT_EQ(resultOf(store.read(u"veverized.hiddenNotesAttempts"_s)).value,
            uR"({"wrong":0,"lockouts":1,"until":1700000030000})"_s);
  HiddenNotesAttempts nextRun(store, clock);
  waitFor(nextRun.load());
  EXPECT_EQ(nextRun.remainingLockout(), std::chrono::seconds(30));
  waitFor(nextRun.recordResult(true));
  EXPECT_EQ(resultOf(store.read(u"veverized.hiddenNotesAttempts"_s)).value, uR"({"wrong":0,"lockouts":0})"_s);
}

TEST(KeychainSecureStorage, AStoppedDaemonWarnsOnceDropsWritesAndStillTriesDeletes) {
  ASSERT_TRUE(testKeyring().running());
  KeychainSecureStorage storage;
  KeyringWarning state;
  SecureStore store(storage, state);
  waitFor(store.write(u"veverized.kept"_s, u"secret-text"_s));
  testKeyring().killDaemon();
  LogCapture log;
  EXPECT_EQ(resultOf(store.read(u"veverized.kept"_s)), std::nullopt);
  EXPECT_FALSE(state.available());
  waitFor(store.write(u"veverized.kept"_s, u"secret-text-2"_s));
  waitFor(store.remove(u"veverized.kept"_s));
  EXPECT_EQ(log.count(u"keyring is not running"_s), 1);
  EXPECT_EQ(log.count(u"keystore unreadable (veverized.kept)"_s), 1);
  EXPECT_EQ(log.count(u"keystore not writable"_s), 0);       // dropped, not tried
  EXPECT_EQ(log.count(u"keystore not clearable (veverized.kept)"_s), 1);  // tried
  EXPECT_FALSE(log.joined().contains(u"secret-text"_s));
}

// The reading side of the next-run check; started by the test above with its keyring.
TEST(KeychainNextRun, ReadsWhatTheFirstRunWrote) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !testKeyringStarted())
    GTEST_SKIP() << "run by KeepsEntriesAcrossStoresAndRuns";
  KeychainSecureStorage storage;
  KeyringWarning state;
  SecureStore store(storage, state);
  const std::optional<QString> text = resultOf(store.read(u"veverized.test"_s));
  std::fputs(("next run read: " + text.value_or(u"(none)"_s).toStdString() + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace
}  // namespace tuvo
