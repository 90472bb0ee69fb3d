/*
 * Checks the placement code against fakes: first the title strip rule as a table of edge cases,
 * then whole restores, then the glass call. A restore test prepares the fake windows and channels,
 * lets start() fill a store and load the settings from it, and waits for restoreWindow. The move
 * and align counters then tell which way was taken, and the saved bounds tell what was remembered.
 */
#include "settings/window_placement.h"

#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

// Bounds are given as left, top, right, bottom. The cases at the screen edges come in pairs one
// pixel apart: with left at -520 a 600 px wide window ends at 80 and shows exactly the 80 px
// needed, while at -521 it ends at 79 and fails.
TEST(WindowPlacementTest, TitleStripMustShowEnoughOfItself) {
  const QList<DisplayArea> screen{{0, 0, 1920, 1080}};
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    WindowBounds bounds;
    bool visible;
  };
  const Case cases[] = {
      {{100, 100, 700, 820}, true},
      {{1920 - 79, 100, 1920 - 79 + 600, 820}, false},  // 79 px of a 600 px window
      {{1920 - 80, 100, 1920 - 80 + 600, 820}, true},
      {{-520, 100, 80, 820}, true},
      {{-521, 100, 79, 820}, false},
      {{100, 1080 - 23, 700, 1080 + 697}, false},  // 23 px of the strip's height
      {{100, 1080 - 24, 700, 1080 + 696}, true},
      {{1900, 100, 1950, 300}, false},  // 50 px wide window needs all 50
      {{1870, 100, 1920, 300}, true},
      {{100, 100, 700, 110}, true},  // a 10 px high window needs only its 10
      {{nan, 100, 700, 820}, false},
      {{100, inf, 700, 820}, false},
      {{100, 100, inf, 820}, false},
      {{3000, 100, 3600, 820}, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(titleStripVisible(c.bounds, screen), c.visible)
        << c.bounds.left << "," << c.bounds.top << " " << c.bounds.width() << "x" << c.bounds.height();
  }
  // Any one display is enough.
  EXPECT_TRUE(titleStripVisible({2000, 100, 2600, 820}, {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}));
}

// A window held in memory. Its alignment assumes a 1920 x 1080 screen whatever `areas` says, so
// the default 600 x 720 window lands at 1320, 180, 1920, 900.
class FakeWindows final : public WindowManager {
public:
  QList<DisplayArea> areas{{0, 0, 1920, 1080}};
  bool displaysFail = false;
  WindowBounds current{0, 0, 600, 720};
  int moves = 0;
  int aligns = 0;

  QList<DisplayArea> displays() override {
    if (displaysFail) throw std::runtime_error("screen query failed");
    return areas;
  }
  void setPosition(QPointF topLeft) override {
    ++moves;
    // The right side is computed in full before the assignment, so width() and height() still come
    // from the old bounds and the size is kept.
    current = {topLeft.x(), topLeft.y(), topLeft.x() + current.width(), topLeft.y() + current.height()};
  }
  void alignRightMiddle() override {
    ++aligns;
    const double w = current.width(), h = current.height();
    current = {1920 - w, (1080 - h) / 2, 1920, (1080 + h) / 2};
  }
  WindowBounds bounds() override { return current; }
};

// The order of the members matters: the settings are built on the store, the channels and the
// clock, and being declared last they are destroyed first.
class RestoreWindowTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  FakeWindows windows;
  std::unique_ptr<JsonFileStore> store;
  std::unique_ptr<AppSettings> settings;

  // The store is loaded before the values go in, and the settings are created last, so that their
  // load() finds those values.
  void start(const json::Object &saved) {
    store = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                            JsonFileStore::Options{dir.path(), &scheduler, {}, {}});
    waitFor(store->load());
    for (const auto &[key, value] : saved) store->put(key, value);
    settings = std::make_unique<AppSettings>(*store, &channels, &clock);
    settings->load();
  }
};

const json::Object kSavedOffScreen{{QStringLiteral("windowX.v1"), 2500},
                                   {QStringLiteral("windowY.v1"), 300},
                                   {QStringLiteral("windowWidth.v1"), 600},
                                   {QStringLiteral("windowHeight.v1"), 720}};

// The saved left edge of 2500 lies 580 px beyond the right edge of the only display, so no part of
// the strip overlaps it. The aligned bounds then replace the saved ones, in the settings and in
// the store.
TEST_F(RestoreWindowTest, SavedPlaceOnAnUnpluggedDisplayGoesToTheRightEdge) {
  start(kSavedOffScreen);
  waitFor(restoreWindow(*settings, windows, &channels));
  EXPECT_EQ(windows.moves, 0);
  EXPECT_EQ(windows.aligns, 1);
  EXPECT_EQ(settings->savedWindowBounds(), std::optional<WindowBounds>(WindowBounds{1320, 180, 1920, 900}));
  EXPECT_EQ(store->get(u"windowX.v1"), json::Value(1320.0));
}

// With x at 200 the strip spans 200 to 800 on the display, so the window is moved and not aligned.
TEST_F(RestoreWindowTest, SavedPlaceOnADisplayIsRestored) {
  json::Object saved = kSavedOffScreen;
  saved.insert(QStringLiteral("windowX.v1"), 200);
  start(saved);
  waitFor(restoreWindow(*settings, windows, &channels));
  EXPECT_EQ(windows.moves, 1);
  EXPECT_EQ(windows.aligns, 0);
  EXPECT_EQ(windows.current, (WindowBounds{200, 300, 800, 1020}));
}

// The same off-screen place that is turned down when the query works is used here, so the one move
// can only come from the failed query.
TEST_F(RestoreWindowTest, FailedDisplayQueryCountsAsValid) {
  windows.displaysFail = true;
  start(kSavedOffScreen);
  waitFor(restoreWindow(*settings, windows, &channels));
  EXPECT_EQ(windows.moves, 1);
}

// The remembered bounds mix two sources: the position 2500, 300 is the saved one, and the size 800
// x 700 is the reported one, which gives 3300 and 1000 for the right and bottom edges.
TEST_F(RestoreWindowTest, OnWaylandNothingMovesAndTheSavedPositionStays) {
  channels.wayland = FakePlatformChannels::Reply<bool>::of(true);
  start(kSavedOffScreen);
  windows.current = {10, 10, 810, 710};
  waitFor(restoreWindow(*settings, windows, &channels));
  EXPECT_EQ(windows.moves + windows.aligns, 0);
  EXPECT_EQ(settings->savedWindowBounds(), std::optional<WindowBounds>(WindowBounds{2500, 300, 3300, 1000}));
}

// The failing channel counts as "not Wayland", so the window is still aligned. Bounds are saved
// even though none were stored before.
TEST_F(RestoreWindowTest, NoSavedPositionAlignsRight) {
  channels.wayland = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::platformError);
  start({});
  waitFor(restoreWindow(*settings, windows, &channels));
  EXPECT_EQ(windows.aligns, 1);
  EXPECT_TRUE(settings->savedWindowBounds().has_value());
}

// The recorded calls are compared before the replies are changed, so the list holds just the two
// clamped amounts: 1.7 became 1.0 and -0.2 became 0.0.
TEST(WindowGlassTest, AmountIsClampedAndFailuresGiveFalse) {
  FakePlatformChannels channels;
  EXPECT_TRUE(resultOf(setWindowGlass(channels, true, 1.7)));
  EXPECT_TRUE(resultOf(setWindowGlass(channels, true, -0.2)));
  EXPECT_EQ(channels.glassCalls, (QList<std::pair<bool, double>>{{true, 1.0}, {true, 0.0}}));
  channels.glass = FakePlatformChannels::Reply<bool>::none();
  EXPECT_FALSE(resultOf(setWindowGlass(channels, true, 0.5)));
  channels.glass = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::missingHandler);
  EXPECT_FALSE(resultOf(setWindowGlass(channels, true, 0.5)));
  channels.glass = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::platformError);
  EXPECT_FALSE(resultOf(setWindowGlass(channels, true, 0.5)));
  // This kind is the exception among the failures: setWindowGlass rethrows it, and it reaches the
  // caller through the future.
  channels.glass = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::other);
  EXPECT_THROW(resultOf(setWindowGlass(channels, true, 0.5)), ChannelError);
}

}  // namespace
}  // namespace tuvo
