/*
 * Drives a SaveIndicator with a fake scheduler and checks the label after each step of time. The
 * tests cover one complete run, edits that come during the hold and the fade, a failed write, and
 * an override. Time moves only through advance(), so the limits can be tested to the millisecond.
 */
#include "kit/save_indicator.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace std::chrono_literals;

class SaveIndicatorTest : public ::testing::Test {
protected:
  [[nodiscard]] QString shown() const {
    const auto status = indicator.iconFor(std::nullopt);
    return status ? status->label : QStringLiteral("none");
  }

  // The order matters: members are built from top to bottom, and each of the later two uses the
  // one before it.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SaveIndicator indicator{scheduler, StoreWrite::written};
};

TEST_F(SaveIndicatorTest, OneEditRunsThroughHoldSavedFadeAndRest) {
  EXPECT_EQ(shown(), "none");
  indicator.beginSaving();
  indicator.setWriteState(StoreWrite::pending);
  EXPECT_EQ(shown(), u"Saving…");
  scheduler.advance(250ms);
  indicator.setWriteState(StoreWrite::written);
  EXPECT_EQ(shown(), u"Saving…") << "the 1 s hold keeps the label";
  // 250 + 749 = 999 ms, one short of the hold, so the next millisecond ends it.
  scheduler.advance(749ms);
  EXPECT_EQ(indicator.phase(), SavePhase::saving);
  scheduler.advance(1ms);
  EXPECT_EQ(indicator.phase(), SavePhase::saved);
  EXPECT_EQ(shown(), "Saved");
  scheduler.advance(2000ms);
  EXPECT_EQ(indicator.phase(), SavePhase::fading);
  EXPECT_EQ(shown(), "Saved");
  scheduler.advance(300ms);
  EXPECT_EQ(indicator.phase(), SavePhase::rest);
  EXPECT_EQ(shown(), "none");
}

TEST_F(SaveIndicatorTest, TypingRestartsTheHoldAndAnEditDuringTheFadeReturnsToSaving) {
  // Edits come every 600 ms, before the 1000 ms hold runs out, so saving lasts all 3000 ms. The
  // last edit was at 2400, so its hold ends at 3400, after the 400 ms below.
  for (int i = 0; i < 5; ++i) {
    indicator.beginSaving();
    scheduler.advance(600ms);
  }
  EXPECT_EQ(indicator.phase(), SavePhase::saving);
  scheduler.advance(400ms);
  EXPECT_EQ(indicator.phase(), SavePhase::saved);
  // 2000 ms of "Saved" plus 100 ms of the fade, which leaves 200 ms. The 500 ms after the new edit
  // would pass the end of that fade but not the new hold.
  scheduler.advance(2100ms);
  EXPECT_EQ(indicator.phase(), SavePhase::fading);
  indicator.beginSaving();
  EXPECT_EQ(indicator.phase(), SavePhase::saving);
  scheduler.advance(500ms);
  EXPECT_EQ(indicator.phase(), SavePhase::saving) << "the pending fade was cancelled";
}

TEST_F(SaveIndicatorTest, FailureShowsAtOnceWinsOverOverrideAndClearsOnTheNextGoodWrite) {
  int notifications = 0;
  QObject::connect(&indicator, &SaveIndicator::changed, &indicator, [&] { ++notifications; });
  indicator.beginSaving();
  indicator.setWriteState(StoreWrite::failed);
  EXPECT_EQ(indicator.shownPhase(), SavePhase::failed);
  const SaveStatus override{iconTick(), QStringLiteral("Synced"), std::nullopt};
  const auto status = indicator.iconFor(override);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->label, "Couldn't save");
  EXPECT_EQ(status->detail, "Couldn't save on this device. It tries again in a few seconds.");
  EXPECT_EQ(status->icon, iconCloudOff());
  // One notice for the start of saving and one for the failure.
  EXPECT_GE(notifications, 2);

  scheduler.advance(5000ms);
  EXPECT_EQ(indicator.shownPhase(), SavePhase::failed) << "stays until a write succeeds";
  // A pending write already takes the failure away and uncovers the saving phase below it. The
  // good write then shows "Saved" without any time passing, since the failure ended the hold.
  indicator.setWriteState(StoreWrite::pending);
  EXPECT_EQ(shown(), u"Saving…");
  indicator.setWriteState(StoreWrite::written);
  EXPECT_EQ(shown(), "Saved");
}

// No edit was made, so without the override iconFor() would return nothing.
TEST_F(SaveIndicatorTest, OverrideIsShownEvenAtRest) {
  const SaveStatus override{iconTick(), QStringLiteral("Synced"), std::nullopt};
  EXPECT_EQ(indicator.iconFor(override), override);
}

}  // namespace
}  // namespace tuvo
