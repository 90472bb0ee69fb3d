/*
 * Checks the account button and the streak counter through what a person gets from them: tooltips,
 * spoken names, rendered pixels and the running of the pulse. Widgets are drawn into images
 * without a visible window where colour matters. The pulse runs on a fake scheduler and clock, so
 * its 600 ms pass without waiting.
 */
#include "ui/sidebar/views/account_button.h"

#include "sync/engine/sync_engine.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace tuvo {
namespace {

using S = sync::SyncStatus;

class AccountButtonTest : public ::testing::Test {
protected:
  // The widgets under test are locals with this as parent. They are destroyed at the end of each
  // test body, before the window, and leave its child list by themselves.
  QWidget window;
  // Installs one fixed palette, so the colours compared do not depend on the machine's theme.
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  static SessionUser user(const QString &name, const QString &email, std::optional<QString> image = std::nullopt) {
    SessionUser u;
    u.id = QStringLiteral("u1");
    u.name = name;
    u.email = email;
    u.image = std::move(image);
    return u;
  }
  static QImage render(QWidget &w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled first to make two renderings
    // comparable.
    image.fill(Qt::white);
    w.render(&image);
    return image;
  }
};

TEST_F(AccountButtonTest, TheDotTellsHowSeriousTheSyncStateIs) {
  struct Case {
    std::optional<S> status;
    QString text;
    AccountDot dot;
  };
  const Case cases[] = {
      {std::nullopt, {}, AccountDot::none},
      {S::idle, "Synced", AccountDot::none},
      {S::syncing, "Syncing…", AccountDot::none},
      {S::offline, "Offline. Will retry", AccountDot::muted},
      {S::keysChanged, "Waiting for your new passphrase", AccountDot::muted},
      {S::signedOut, "Checking your sign-in. Will retry", AccountDot::error},
      {S::locked, "Locked", AccountDot::error},
      {S::outdated, "Sync needs a newer version", AccountDot::error},
      {S::failed, "Sync failed", AccountDot::error},
  };
  // One button goes through all the cases, so the dot must also disappear and come back between
  // states.
  AccountButton button({}, &window);
  const UiTheme &ui = currentUiTheme(&button);
  for (const Case &c : cases) {
    button.set(user("Ada", "ada@example.org"), c.status);
    const QString name = c.text.isEmpty() ? QStringLiteral("none") : c.text;
    EXPECT_EQ(button.syncLook().text, c.text) << name.toStdString();
    EXPECT_EQ(button.syncLook().dot, c.dot) << name.toStdString();
    EXPECT_EQ(button.dot() != nullptr, c.dot != AccountDot::none) << name.toStdString();
    if (StatusDot *dot = button.dot()) {
      EXPECT_EQ(dot->objectName(), "rail-sync-dot");
      // The dot's own pixels carry the colour of its seriousness.
      const QImage pixels = render(*dot);
      const QColor want = c.dot == AccountDot::error ? ui.dangerColour().toQColor() : ui.textMuted.toQColor();
      // The centre is clear of the smoothed rim. The tolerance of 30 leaves room for blending and
      // rounding.
      const QColor centre = pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
      EXPECT_NEAR(centre.red(), want.red(), 30) << name.toStdString();
      EXPECT_NEAR(centre.green(), want.green(), 30) << name.toStdString();
    }
    // The name stands alone without a status; otherwise the status follows on a second line.
    const QString tooltip = c.text.isEmpty() ? QStringLiteral("Ada") : QStringLiteral("Ada\n") + c.text;
    EXPECT_EQ(button.toolTip(), tooltip);
    EXPECT_EQ(button.accessibleName(),
              c.text.isEmpty() ? QStringLiteral("Account & sync") : QStringLiteral("Account & sync, ") + c.text);
  }
}

// A new style sheet visits every widget in turn: the dot is recoloured in place, never made
// again under the visit (which then reached the freed one).
TEST_F(AccountButtonTest, AThemeChangeRecoloursTheDotInPlace) {
  window.show();
  AccountButton button({}, &window);
  button.set(user("Ada", "ada@example.org"), S::failed);
  button.show();
  StatusDot *dot = button.dot();
  ASSERT_NE(dot, nullptr);
  // Watches destruction itself, because a dot made again could get the old address and pass the
  // pointer comparison.
  bool gone = false;
  QObject::connect(dot, &QObject::destroyed, [&gone] { gone = true; });
  const QString before = qApp->styleSheet();
  // The added rule concerns tooltips only, but setting any new sheet restyles the widgets, which
  // is what reaches changeEvent.
  qApp->setStyleSheet(before + QStringLiteral(" QToolTip { margin: 1px; }"));
  EXPECT_FALSE(gone);
  EXPECT_EQ(button.dot(), dot);
  // The sheet belongs to the application and would otherwise carry over into later tests.
  qApp->setStyleSheet(before);
}

TEST_F(AccountButtonTest, LabelPictureAndTap) {
  int taps = 0;
  AccountButton button([&] { ++taps; }, &window);
  button.set(std::nullopt, std::nullopt);
  EXPECT_EQ(button.toolTip(), "Account & sync") << "signed out, no sync engine";
  EXPECT_EQ(button.accessibleName(), "Account & sync");
  EXPECT_EQ(button.dot(), nullptr);
  EXPECT_EQ(button.objectName(), "rail-account");
  button.click();
  EXPECT_EQ(taps, 1);

  button.set(user({}, "zoe@example.org"), S::idle);
  EXPECT_EQ(button.label(), "zoe@example.org") << "no name: the e-mail";
  EXPECT_EQ(button.toolTip(), "zoe@example.org\nSynced");

  // A picture that is not a data URL is ignored: the button draws exactly as without one.
  button.set(user("Ada", "ada@example.org", QStringLiteral("https://example.org/ada.png")), S::idle);
  EXPECT_EQ(button.picture(), std::nullopt);
  const QImage withLink = render(button);
  button.set(user("Ada", "ada@example.org"), S::idle);
  // Compares whole images, so an ignored link must not leave even a trace in the drawing.
  EXPECT_EQ(render(button), withLink);
  const QString data = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
  button.set(user("Ada", "ada@example.org", data), S::idle);
  EXPECT_EQ(button.picture(), data);
}

TEST_F(AccountButtonTest, TheStreakShowsFromOneDayAndTheDaysFirstWritingPulsesOnce) {
  testing::FakeClock clock;
  testing::FakeScheduler scheduler(clock);
  NavigationRailConfig config;
  config.onAccount = [] {};
  NavigationRail rail(config, &window);
  // Asks whether the counter would show if the rail did. The window is never shown here, so
  // isVisible() would be false in both cases.
  EXPECT_FALSE(rail.streakCounter()->isVisibleTo(&rail)) << "0 days hide the counter";
  config.writingStreak = {1, true};
  rail.setConfig(config);
  EXPECT_TRUE(rail.streakCounter()->isVisibleTo(&rail));
  EXPECT_EQ(rail.streakCounter()->text(), "1 day");
  EXPECT_EQ(rail.streakCounter()->toolTip(), "1-day writing streak");

  WritingDaysCount count(&scheduler, &window);
  // The first streak only sets the starting state, so progress is at 0 at once and no timer
  // starts.
  count.setStreak({3, false});
  EXPECT_EQ(count.progress(), 0);
  EXPECT_EQ(count.text(), "3 days");
  EXPECT_EQ(count.toolTip(), "Write today to keep your 3-day streak");
  // Today now counts, which is the one change that starts a pulse.
  count.setStreak({4, true});
  EXPECT_TRUE(count.animating());
  double peak = 1;
  // Forty steps of 16 ms make 640 ms. The pulse ends at the 38th, at 608 ms, and the bound keeps a
  // pulse that never ends from hanging the test.
  for (int i = 0; i < 40 && count.animating(); ++i) {
    scheduler.advance(std::chrono::milliseconds(16));
    peak = std::max(peak, count.flameScale());
  }
  EXPECT_FALSE(count.animating()) << "one pulse over 600 ms";
  // The flame has to swell clearly on the way, yet be back at its normal size at the end.
  EXPECT_GT(peak, 1.25);
  EXPECT_LE(peak, 1.3);
  EXPECT_EQ(count.progress(), 1);
  EXPECT_EQ(count.flameScale(), 1);
  EXPECT_EQ(scheduler.pendingCount(), 0) << "the timer stops with the pulse";
  count.setStreak({4, true});
  EXPECT_FALSE(count.animating()) << "no second pulse the same day";

  // Reopening the app on a day that counts shows the flame coloured, without a pulse.
  WritingDaysCount reopened(&scheduler, &window);
  // A new counter has shown nothing before, so even a day already written counts as the first
  // display and goes straight to the end.
  reopened.setStreak({4, true});
  EXPECT_EQ(reopened.progress(), 1);
  EXPECT_FALSE(reopened.animating());
}

}  // namespace
}  // namespace tuvo
