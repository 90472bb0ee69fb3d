// A device killed while its edits are being pushed, on a slow disk and on a normal one: after
// its restart and one more edit, both devices hold the same notes byte for byte.
#include "testing/device/kill_rounds.h"

#include <gtest/gtest.h>

namespace tuvo::sync {
namespace {

TEST(SyncKillPushTest, AfterEveryKillDuringAPushBothDevicesEndByteIdentical) {
  tuvo::testing::KillRounds rounds;
  QString why;
  ASSERT_TRUE(rounds.open(&why)) << why.toStdString();
  const tuvo::testing::KillRound cases[] = {{100, 400}, {175, 400}, {250, 400}, {150, 0}};
  for (const tuvo::testing::KillRound &round : cases) {
    SCOPED_TRACE(::testing::Message() << "killed " << round.killAfterMs << " ms after the edits, disk writes "
                                      << round.slowDiskMs << " ms slower");
    const tuvo::testing::KillRoundOutcome outcome = rounds.run(round);
    EXPECT_TRUE(outcome.identical) << outcome.why.toStdString();
  }
  rounds.close();
}

}  // namespace
}  // namespace tuvo::sync
