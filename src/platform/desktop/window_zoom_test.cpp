/*
 * Checks the zoom arithmetic and the choice of display with plain rectangles, so no window or
 * screen is needed.
 */
#include "platform/desktop/window_zoom.h"

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

TEST(WindowZoomTest, MinimumSizeAndNewBounds) {
  const QRectF display(0, 0, 1920, 1000);
  struct Case {
    const char *what;
    double zoom;
    QRectF window;
    std::optional<QRectF> display;
    QSizeF minimum;
    std::optional<QRectF> bounds;
  };
  // In the capped case the window grows to 1000 high from y 50 and would end at 1050, so it moves
  // up to 0. Without a display nothing is capped or moved. In the last case only the height grows,
  // from 500 to 1040.
  const Case cases[] = {
      {"large enough", 1.0, QRectF(10, 10, 500, 600), display, QSizeF(400, 520), std::nullopt},
      {"zoom 2 capped to the display", 2.0, QRectF(100, 50, 500, 600), display, QSizeF(800, 1000),
       QRectF(100, 0, 800, 1000)},
      {"zoom 2 without a display", 2.0, QRectF(100, 50, 500, 600), std::nullopt, QSizeF(800, 1040),
       QRectF(100, 50, 800, 1040)},
      {"moved left off the right edge", 1.5, QRectF(1700, 0, 400, 500), display, QSizeF(600, 780),
       QRectF(1320, 0, 600, 780)},
      {"wide window keeps its width", 2.0, QRectF(0, 0, 1000, 500), QRectF(0, 0, 1920, 1200), QSizeF(800, 1040),
       QRectF(0, 0, 1000, 1040)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ZoomFit fit = fitWindowToZoom(c.zoom, c.window, c.display);
    EXPECT_EQ(fit.minimum, c.minimum);
    EXPECT_EQ(fit.bounds, c.bounds);
  }
}

TEST(WindowZoomTest, DisplayHoldingTheCentre) {
  const QList<QRectF> displays{QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 800)};
  // The window spans 900 to 1300, so its centre at 1100 lies in the second display although its
  // left edge is in the first.
  EXPECT_EQ(displayForWindow(QRectF(900, 0, 400, 400), displays), displays[1]);
  // No display holds this centre, so the first one is the answer.
  EXPECT_EQ(displayForWindow(QRectF(5000, 0, 400, 400), displays), displays[0]);
  EXPECT_EQ(displayForWindow(QRectF(0, 0, 1, 1), {}), std::nullopt);
}

}  // namespace
