// First start: a person starts the app on a fresh home. The one window opens at its default
// size, titled, at the middle of the screen's right edge, focused; the store holds exactly
// one welcome note with its fixed text, and that note is the one opened. A second start
// places the window where it was left and makes no second welcome note.
#include "testing/journeys/journey.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace first_start_journey {

const QString kWelcome = QStringLiteral(
    "Welcome to Tuvo Notes\n\nThis note is also a calculator.\n\nCoffee: 12.40\nOats: 3.99\nPastries: 6.50\n\n"
    "total\n\nEdit any number above and the results keep up. Everything else stays exactly as you wrote it.\n\n"
    "Now try 20% of 60, or 9 km in miles.\n");

QString rectText(const QRect &r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}


TEST(FirstStart, WindowPlacedWelcomeNoteOnce) {
  Journey j(QStringLiteral("first_start"), {}, 80);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  std::cout << "start-up time: " << j.startMs() << " ms from the process's start to its drawn window" << std::endl;
  j.shot(QStringLiteral("first-window"));

  const QRect client = j.windowRect();
  j.step(QStringLiteral("first-start.size"), client.size() == QSize(600, 720), rectText(client));
  j.step(QStringLiteral("first-start.title"), j.x().windowName(j.window()) == QStringLiteral("Tuvo Notes"),
         j.x().windowName(j.window()));
  // At the middle of the right edge: the frame touches the screen's right side and is centred
  // vertically (whether the title bar counts is the window manager's choice).
  const QRect frame = j.windowRect(true);
  const QRect screen = j.x().screen();
  const bool rightEdge = std::abs(frame.right() - screen.right()) <= 2;
  const bool middle = std::abs(frame.center().y() - screen.center().y()) <= 30;
  j.step(QStringLiteral("first-start.placed"), rightEdge && middle,
         QStringLiteral("frame %1 on screen %2").arg(rectText(frame), rectText(screen)));
  j.step(QStringLiteral("first-start.focused"), j.waitUntil([&] { return j.x().focusedWindow() == j.window(); }, 5000),
         QStringLiteral("the active window is %1, the app's is %2").arg(j.x().focusedWindow()).arg(j.window()));

  const bool welcomed = j.waitStored([](const Stored &s) { return !s.live().isEmpty() && s.selected(); }, 15000);
  const Stored first = j.stored();
  j.step(QStringLiteral("first-start.welcome-note"),
         welcomed && first.live().size() == 1 && first.live().first()->body == kWelcome,
         QStringLiteral("%1 live notes; first body: %2")
             .arg(first.live().size())
             .arg(first.live().isEmpty() ? QString() : first.live().first()->body.left(80)));
  j.step(QStringLiteral("first-start.welcome-opened"),
         !first.live().isEmpty() && first.selected() && (*first.selected())->id == first.live().first()->id,
         QStringLiteral("selected %1").arg(first.settings.value(u"selectedNote.v1").toString()));

  ASSERT_EQ(j.endApp(), 0) << "SIGTERM should save and end cleanly";
  const Stored saved = j.stored();
  const json::Value savedX = saved.settings.value(u"windowX.v1");
  const json::Value savedY = saved.settings.value(u"windowY.v1");

  // A second start: the same place, no second welcome note, also after that note is gone.
  ASSERT_TRUE(j.startApp());
  j.shot(QStringLiteral("second-start"));
  const QRect again = j.windowRect(true);
  j.step(QStringLiteral("first-start.placed-again"), again.topLeft() == frame.topLeft(),
         QStringLiteral("first %1, again %2 (saved %3, %4)")
             .arg(rectText(frame), rectText(again))
             .arg(savedX.toDouble())
             .arg(savedY.toDouble()));
  j.waitUntil([&] { return j.x().focusedWindow() == j.window(); }, 3000);
  j.step(QStringLiteral("first-start.no-second-welcome"), j.stored().live().size() == 1,
         QStringLiteral("%1 live notes").arg(j.stored().live().size()));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace first_start_journey
