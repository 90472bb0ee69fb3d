// The mascot's peeks: a person writes in a note in a wide window and leaves it alone; the
// mascot slides in at the note's lower right corner, and the next key sends it away and lands
// in the note. Left alone for 5 s more, the caret peeks out from behind the caret; typing goes
// on as before.
//
// The app waits a minute without input before the corner peek. The journey starts it with
// TUVO_PEEK_IDLE_MS=2000, which shortens that wait (the app reads it once, at its first wide
// note); the caret's 5 s are the real ones. The mascot is decoration, not an accessible
// element, so it is found by its colours on screen.
#include "core/json/json.h"
#include "testing/journeys/journey.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tuvo;
using namespace tuvo::journeys;

namespace peeks_journey {

constexpr int kPeekIdleMs = 2000;
const QSize kWindow(1200, 800);

// The mascot's bright orange skin. Nothing else in a note's window is that colour; the caret
// (about 217, 105, 42) and the rail's flame are darker.
bool mascotPixel(QRgb c) {
  return qRed(c) >= 238 && qGreen(c) >= 95 && qGreen(c) <= 170 && qBlue(c) <= 75;
}

// Orange pixels inside `area` of `window`, leaving out `except`.
int mascotPixels(const QImage &window, const QRect &area, const QRect &except = {}) {
  int count = 0;
  const QRect inside = area.intersected(window.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (!except.contains(x, y) && mascotPixel(window.pixel(x, y))) ++count;
  return count;
}

// Where the corner peek stands: the window's lower right corner, 60 x 113 px and some room.
QRect cornerBox(const QImage &window) {
  return QRect(window.width() - 70, window.height() - 125, 70, 125);
}

// The note's text column, where the caret peek shows: right of the rail, above the corner.
QRect textArea(const QImage &window) { return QRect(90, 0, window.width() - 90, window.height()); }

QString bodyText(Journey &j) { return QString::fromUtf8(json::encodeUtf8(j.stored().selectedBody())); }


TEST(Peeks, TheMascotPeeksAtAnIdleNoteAndAKeySendsItAway) {
  Journey j(QStringLiteral("peeks"), {}, 40);
  j.setEnvironment(QStringLiteral("TUVO_PEEK_IDLE_MS"), QString::number(kPeekIdleMs));
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.step(QStringLiteral("peeks.wide-window"), j.resizeWindow(kWindow),
                     QStringLiteral("the window is %1 x %2").arg(j.windowRect().width()).arg(j.windowRect().height())));

  // A new note of its own, written key by key.
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const QString welcome = (*j.stored().selected())->id;
  j.key(QStringLiteral("ctrl+n"));
  ASSERT_TRUE(j.step(QStringLiteral("peeks.new-note"), j.waitStored([&](const Stored &s) {
    return s.selected() && (*s.selected())->id != welcome;
  }, 5000)));
  j.write(QStringLiteral("Peeks{Return}Milk and eggs"));
  const QString written = QStringLiteral("Peeks\nMilk and eggs\n");
  ASSERT_TRUE(j.step(QStringLiteral("peeks.written"),
                     j.waitStored([&](const Stored &s) { return s.selectedBody() == written; }, 3000), bodyText(j)));

  // Left alone: the corner peek slides in (it stays out 3.7 s).
  int corner = 0;
  const bool cameOut = j.waitUntil([&] {
    const QImage shown = j.grab();
    corner = mascotPixels(shown, cornerBox(shown));
    return corner > 1500;
  }, kPeekIdleMs + 4000);
  ASSERT_TRUE(j.step(QStringLiteral("peeks.page-shown"), cameOut,
                     QStringLiteral("%1 mascot pixels at the corner").arg(corner)));
  // Slid in, it shows whole: its outline stands clear of the window's right edge, where an
  // edge cutting it off would leave its orange skin.
  int rightmost = -1;
  int width = 0;
  const bool whole = j.waitUntil([&] {
    const QImage shown = j.grab();
    const QRect box = cornerBox(shown);
    width = shown.width();
    rightmost = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (mascotPixel(shown.pixel(x, y))) rightmost = std::max(rightmost, x);
    return rightmost >= 0 && rightmost <= width - 3;
  }, 2000);
  j.step(QStringLiteral("peeks.page-whole"), whole,
         QStringLiteral("its skin reaches x = %1 of a window %2 px wide").arg(rightmost).arg(width));
  j.shot(QStringLiteral("page-peek"));

  // A key sends it away at once and is written into the note.
  j.type(QStringLiteral(" too"));
  const bool wentAway = j.waitUntil([&] {
    const QImage shown = j.grab();
    corner = mascotPixels(shown, cornerBox(shown));
    return corner == 0;
  }, 1500);
  j.step(QStringLiteral("peeks.page-hidden-by-key"), wentAway,
         QStringLiteral("%1 mascot pixels at the corner after the key").arg(corner));
  const QString typed = QStringLiteral("Peeks\nMilk and eggs too\n");
  j.step(QStringLiteral("peeks.page-key-lands"),
         j.waitStored([&](const Stored &s) { return s.selectedBody() == typed; }, 3000), bodyText(j));

  // Left alone for 5 s more: the mascot peeks out from behind the caret for 1.6 s. The corner
  // peek comes again meanwhile; it is left out of the count.
  int atCaret = 0;
  const bool peeked = j.waitUntil([&] {
    const QImage shown = j.grab();
    atCaret = mascotPixels(shown, textArea(shown), cornerBox(shown));
    return atCaret > 25;
  }, 8000);
  j.shot(QStringLiteral("caret-peek"));
  j.step(QStringLiteral("peeks.caret-shown"), peeked, QStringLiteral("%1 mascot pixels by the caret").arg(atCaret));
  j.type(QStringLiteral("!"));
  const QString more = QStringLiteral("Peeks\nMilk and eggs too!\n");
  j.step(QStringLiteral("peeks.caret-key-lands"),
         j.waitStored([&](const Stored &s) { return s.selectedBody() == more; }, 3000), bodyText(j));
  j.step(QStringLiteral("peeks.caret-gone"), j.waitUntil([&] {
    const QImage shown = j.grab();
    atCaret = mascotPixels(shown, textArea(shown), cornerBox(shown));
    return atCaret == 0;
  }, 2000), QStringLiteral("%1 mascot pixels by the caret after the key").arg(atCaret));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace peeks_journey
