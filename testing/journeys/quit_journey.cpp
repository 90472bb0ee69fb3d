// Quit: every way a person ends the app keeps what they typed. SIGTERM (the session ending),
// closing the window with no tray (the app saves and ends), and with a tray host: closing
// hides the window and the app runs on, the tray menu's Quit saves and ends cleanly. A second
// start hands over to the running app, which shows its window, also when it was minimised.
#include "testing/journeys/journey.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace quit_journey {

// Types a line at the end of the open note and waits until the window shows it, so the
// app has every key before the journey ends it. A click on the note's text puts the caret in it.
void typeLine(Journey &j, const QString &text) {
  j.click(QPoint(450, 440));
  j.waitPixelsSettle();
  const QImage before = j.grab();
  j.key(QStringLiteral("ctrl+End"));
  j.type(text);
  j.waitPixelsChange(before);
  j.waitPixelsSettle();
}

bool anyNoteHolds(const Stored &s, const QString &text) {
  for (const Note &n : s.live())
    if (n->body.contains(text)) return true;
  return false;
}


TEST(Quit, NothingTypedIsLostHoweverTheAppEnds) {
  Journey j(QStringLiteral("quit"), {}, 100);
  ASSERT_TRUE(j.start());

  // SIGTERM right after typing: the pending write is flushed before the end.
  ASSERT_TRUE(j.startApp());
  typeLine(j, QStringLiteral("kept through sigterm"));
  const int terminated = j.endApp();
  j.step(QStringLiteral("quit.sigterm-exit"), terminated == 0, QStringLiteral("exit %1").arg(terminated));
  j.step(QStringLiteral("quit.sigterm-kept"), anyNoteHolds(j.stored(), QStringLiteral("kept through sigterm")),
         QStringLiteral("the typed line is not stored"));

  // Closing the window without a tray host ends the app after saving.
  ASSERT_TRUE(j.startApp());
  typeLine(j, QStringLiteral(" kept through close"));
  j.key(QStringLiteral("alt+F4"));
  const int closed = j.waitAppEnd(15000);
  j.step(QStringLiteral("quit.close-exit"), closed == 0, QStringLiteral("exit %1 after Alt+F4").arg(closed));
  j.step(QStringLiteral("quit.close-kept"), anyNoteHolds(j.stored(), QStringLiteral("kept through close")),
         QStringLiteral("the typed line is not stored"));

  // A second start while the window is minimised shows it again and ends itself.
  if (j.appRunning()) j.endApp();
  ASSERT_TRUE(j.startApp());
  const uint32_t window = j.window();
  j.step(QStringLiteral("quit.minimised"), j.minimise(), QStringLiteral("the window did not minimise"));
  const int second = j.runSecondStart({}, 10000);
  j.step(QStringLiteral("quit.second-start-exit"), second == 0, QStringLiteral("the second start ended with %1").arg(second));
  const bool shown = j.waitUntil([&] {
    return !j.x().windowStates(window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")) && j.x().windowOf(j.app().processId());
  }, 5000);
  j.step(QStringLiteral("quit.second-start-shows"), shown, QStringLiteral("the window stayed minimised"));
  j.shot(QStringLiteral("after-second-start"));
  j.step(QStringLiteral("quit.first-lives"), j.appRunning(), QStringLiteral("the first app ended"));
  EXPECT_EQ(j.endApp(), 0);
}

TEST(Quit, TrayKeepsTheAppAndItsQuitSaves) {
  Parts parts;
  parts.tray = true;
  Journey j(QStringLiteral("quit_tray"), parts, 90);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  const std::optional<uint32_t> tray = j.x().windowOfClass(QStringLiteral("trayer"));
  ASSERT_TRUE(tray) << "no trayer window";
  // The app's icon embeds in the tray as a window of the app's own class.
  std::optional<uint32_t> icon;
  j.waitUntil([&] { return (icon = j.x().windowOfClass(QStringLiteral("tuvo-notes"), *tray)).has_value(); }, 5000);
  j.step(QStringLiteral("quit.tray-icon"), icon.has_value(), QStringLiteral("no icon of the app in the tray"));
  if (!icon) return;
  typeLine(j, QStringLiteral(" kept through the tray"));

  // With the icon shown, closing the window hides it and the app runs on.
  j.key(QStringLiteral("alt+F4"));
  const bool hidden = j.waitUntil([&] { return !j.appRunning() || !j.x().windowOf(j.app().processId()); }, 5000);
  // An app that ends on close has ended within a save's time.
  const bool lives = j.appRunning() && !j.waitUntil([&] { return !j.appRunning(); }, 3000);
  j.step(QStringLiteral("quit.tray-close-hides"), hidden && lives,
         lives ? QStringLiteral("the window still shows") : QStringLiteral("the app ended on close"));
  if (!j.appRunning()) {
    j.step(QStringLiteral("quit.tray-close-kept"), anyNoteHolds(j.stored(), QStringLiteral("kept through the tray")),
           QStringLiteral("the typed line is not stored"));
    // The tray's Quit is still to walk: a fresh start with its icon.
    ASSERT_TRUE(j.startApp());
    j.waitUntil([&] { return (icon = j.x().windowOfClass(QStringLiteral("tuvo-notes"), *tray)).has_value(); }, 5000);
    ASSERT_TRUE(icon) << "no icon of the app in the tray after a new start";
    typeLine(j, QStringLiteral(" kept through the tray"));
  }
  const QRect iconAt = j.x().geometry(*icon);

  // The tray menu's last entry quits: the app saves and ends with 0.
  j.x().click(iconAt.center(), 3);
  const bool menu = j.waitUntil([&] { return j.x().popupOf(j.app().processId()).has_value(); }, 5000);
  j.step(QStringLiteral("quit.tray-menu"), menu, QStringLiteral("no menu on a right click on the icon"));
  if (!menu) return;
  const uint32_t popup = *j.x().popupOf(j.app().processId());
  j.waitUntil([&] { return !j.x().geometry(popup).isEmpty(); }, 2000);
  const QRect menuRect = j.x().geometry(popup);
  j.x().click(QPoint(menuRect.center().x(), menuRect.bottom() - 12));
  const int quit = j.waitAppEnd(15000);
  j.step(QStringLiteral("quit.tray-quit-exit"), quit == 0, QStringLiteral("exit %1 after the tray's Quit").arg(quit));
  j.step(QStringLiteral("quit.tray-quit-kept"), anyNoteHolds(j.stored(), QStringLiteral("kept through the tray")),
         QStringLiteral("the typed line is not stored"));
}

}  // namespace quit_journey
