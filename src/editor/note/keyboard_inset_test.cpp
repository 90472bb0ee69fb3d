/*
 * Drives OnScreenKeyboard with a fake scheduler and a settable inset, and counts the calls its
 * ports receive. setInset changes the metrics and then reports the change, while scheduler.advance
 * runs the timers, so a test reads as a sequence of insets and waits. The last test also checks
 * cellClearOffset on plain rectangles.
 */
#include "editor/note/keyboard_inset.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tuvo {
namespace {

struct FakeMetrics final : WindowMetricsSource {
  double inset = 0;
  [[nodiscard]] double bottomInset() const override { return inset; }
};

class KeyboardTest : public ::testing::Test {
protected:
  OnScreenKeyboard::Ports ports() {
    return {[this] { return editable; },
            [this] { return focused; },
            [this] { return showKeyboard; },
            [this] { return editingCell; },
            [] { return true; },
            [this] { ++asked; },
            [this] {
              // The fixture loses focus as well, so a later dismissal would find none to drop.
              ++dropped;
              focused = false;
            },
            [this] { ++cellScrolls; }};
  }
  void setInset(double inset) {
    metrics.inset = inset;
    keyboard.metricsChanged();
  }
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeMetrics metrics;
  bool editable = true;
  bool focused = true;
  bool showKeyboard = false;
  bool editingCell = false;
  int asked = 0;
  int dropped = 0;
  int cellScrolls = 0;
  // Declared last: it keeps references to the scheduler and metrics above, and its ports read this
  // fixture's flags.
  OnScreenKeyboard keyboard{scheduler, metrics, ports()};
};

TEST_F(KeyboardTest, NoRequestWhileTheSettingIsOff) {
  keyboard.requestKeyboard();
  scheduler.advance(10s);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(KeyboardTest, SevenRetriesThenNone) {
  showKeyboard = true;
  keyboard.requestKeyboard();
  EXPECT_EQ(asked, 1);
  scheduler.advance(400ms);
  EXPECT_EQ(asked, 2);
  // Retries two to six fall within this sum, each armed by the one before it: five more requests,
  // from 2 to 7.
  scheduler.advance(250ms + 400ms + 600ms + 900ms + 1200ms);
  EXPECT_EQ(asked, 7);
  scheduler.advance(1500ms);
  EXPECT_EQ(asked, 8);
  scheduler.advance(60s);
  EXPECT_EQ(asked, 8) << "no retry after the seventh";
}

TEST_F(KeyboardTest, RetriesStopWhenTheKeyboardShowsAndSkipAfterAMetricsChange) {
  showKeyboard = true;
  keyboard.requestKeyboard();
  setInset(0);  // a metrics change without a keyboard: the next retry only clears the skip
  scheduler.advance(400ms);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(keyboard.showSkip());
  scheduler.advance(250ms);
  EXPECT_EQ(asked, 2);
  // The retry due 400 ms after the last one finds the inset and arms no other.
  setInset(300);
  scheduler.advance(10s);
  EXPECT_EQ(asked, 2) << "a keyboard is showing";
}

TEST_F(KeyboardTest, AnInsetThatStaysZeroNeverDropsFocus) {
  for (int i = 0; i < 5; ++i) {
    setInset(0);
    scheduler.advance(1s);
  }
  EXPECT_EQ(dropped, 0);
  EXPECT_FALSE(keyboard.visible());
}

TEST_F(KeyboardTest, OnlyASettledKeyboardsDismissalDropsFocus) {
  setInset(300);
  scheduler.advance(499ms);
  setInset(0);  // gone within 500 ms
  scheduler.advance(2s);
  EXPECT_EQ(dropped, 0);

  // The first keyboard never settled, so this one needs its own full 500 ms.
  setInset(300);
  scheduler.advance(500ms);
  EXPECT_TRUE(keyboard.settled());
  setInset(0);
  EXPECT_FALSE(keyboard.settled());
  scheduler.advance(499ms);
  EXPECT_EQ(dropped, 0);
  scheduler.advance(1ms);
  EXPECT_EQ(dropped, 1);
}

TEST_F(KeyboardTest, AKeyboardBackInTimeKeepsFocus) {
  setInset(300);
  scheduler.advance(600ms);
  setInset(0);
  scheduler.advance(200ms);
  // Back 200 ms into the 500 ms wait, which cancels the pending drop.
  setInset(280);
  scheduler.advance(1s);
  EXPECT_EQ(dropped, 0);
}

TEST_F(KeyboardTest, AnEditedCellIsKeptClear) {
  editingCell = true;
  setInset(300);
  EXPECT_EQ(cellScrolls, 1);
  // First case: 720 - 688 moves it by 32. Third: 730 - 688 asks for 42, but the top allows only
  // 130 - 112 = 18. Fourth: 688.5 - 688 leaves 0.5, too little to scroll.
  const QRectF field(0, 100, 600, 800);
  struct Case {
    const char *what;
    QRectF cell;
    std::optional<double> offset;
  } cases[] = {
      // The limit is min(900, 1000 - 300) = 700; the cell's bottom goes to 688.
      {"below the keyboard", QRectF(10, 690, 100, 30), 50 + 32},
      {"clear already", QRectF(10, 600, 100, 30), std::nullopt},
      {"top kept 12 below the field's top", QRectF(10, 130, 100, 600), 50 + 18},
      {"under a pixel", QRectF(10, 658, 100, 30.5), std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(cellClearOffset(c.cell, field, 1000, 300, 50, 500), c.offset) << c.what;
  // 480 + 32 is 512, past the largest offset of 500.
  EXPECT_EQ(cellClearOffset(QRectF(10, 690, 100, 30), field, 1000, 300, 480, 500), 500) << "clamped to the extent";
}

}  // namespace
}  // namespace tuvo
