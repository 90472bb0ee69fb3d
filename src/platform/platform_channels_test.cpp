#include "platform/linux_platform_channels.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
