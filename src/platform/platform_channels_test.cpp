#include "platform/linux_platform_channels.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <memory>

#include <sys/prctl.h>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/run_events_until.h"

namespace tuvo {
namespace {

template <typename T>
T waitFor(QFuture<T> future) {
  runEventsUntil([&future] { return future.isFinished(); }, 10000);
  return future.result();
}

TEST(LinuxPlatformChannelsTest, AnswersWithoutADisplayOrBus) {
  LinuxPlatformChannels channels;
  // The test main runs on the offscreen platform.
  EXPECT_EQ(waitFor(channels.isWayland()), std::optional<bool>(false));
  const std::optional<QString> region = waitFor(channels.region());
  if (region) {
    EXPECT_EQ(region->size(), 2);
  }
  EXPECT_THROW(waitFor(channels.setGlass(true, 0.5)), ChannelError);
  // The keyring question either answers or fails as a platform error, never hangs.
  try {
    (void)waitFor(channels.hasKeyring());
  } catch (const ChannelError &error) {
    EXPECT_EQ(error.kind(), ChannelFailure::platformError);
  }
}

// A bus daemon of the test's own, so a call can be left pending on it.
class PrivateBus {
public:
  PrivateBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return;
    runEventsUntil([this] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 10000);
    const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
    if (!address.isEmpty()) m_bus = QDBusConnection::connectToBus(address, QStringLiteral("tuvo-private-bus"));
  }
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("tuvo-private-bus"));
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
  }
  [[nodiscard]] const QDBusConnection &bus() const { return m_bus; }

private:
  QProcess m_daemon;
  QDBusConnection m_bus{QStringLiteral("tuvo-no-bus")};
};

// The app ends (a signal right after the window maps) while the keyring question is still out:
// the question fails, and the chain the app hangs on it goes on to its failure handler.
TEST(LinuxPlatformChannelsTest, ACallStillOutWhenTheChannelsGoFailsInsteadOfCrashing) {
  PrivateBus privateBus;
  if (!privateBus.bus().isConnected()) GTEST_SKIP() << "no dbus-daemon";
  auto channels = std::make_unique<LinuxPlatformChannels>(privateBus.bus(), nullptr);
  bool failureHandled = false;
  QFuture<bool> present = channels->hasKeyring()
                              .then([](std::optional<bool> answer) { return answer.value_or(true); })
                              .onFailed([&failureHandled] {
                                failureHandled = true;
                                return true;
                              });
  channels.reset();
  ASSERT_TRUE(runEventsUntil([&present] { return present.isFinished(); }, 10000));
  EXPECT_TRUE(failureHandled);
  EXPECT_FALSE(present.isCanceled());
  EXPECT_TRUE(present.result());
}

TEST(FakePlatformChannelsTest, RepliesAsScripted) {
  FakePlatformChannels channels;
  channels.regionReply = FakePlatformChannels::Reply<QString>::of(QStringLiteral("de"));
  channels.glass = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::missingHandler);
  EXPECT_EQ(waitFor(channels.region()), std::optional<QString>(QStringLiteral("de")));
  try {
    (void)waitFor(channels.setGlass(true, 1.0));
    FAIL() << "expected a channel error";
  } catch (const ChannelError &error) {
    EXPECT_EQ(error.kind(), ChannelFailure::missingHandler);
  }
  ASSERT_EQ(channels.glassCalls.size(), 1);
  EXPECT_EQ(channels.glassCalls[0], std::make_pair(true, 1.0));
}

}  // namespace
}  // namespace tuvo
