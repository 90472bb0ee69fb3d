// The recap icon of each stage as painted in its 24 px square.
#include "ai/recaps/views/recap_stage_icon.h"

#include "kit/theme/theme_palettes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Allows 16 steps per channel, which absorbs the blending at antialiased edges while the colours
// compared here stay apart.
bool closeTo(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 && std::abs(a.blue() - b.blue()) <= 16;
}

// Magenta marks what the icon left unpainted, so a test can tell bare ground from the cyan
// backdrop.
QImage iconOf(RecapStage stage, double fraction, const UiTheme &ui, const QColor &backdrop) {
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::magenta);
  QPainter p(&image);
  paintRecapStageIcon(p, QRectF(0, 0, 24, 24), stage, fraction, ui, backdrop);
  return image;
}

TEST(RecapStageIcon, EachStageHasItsLook) {
  const UiThemePtr ui = ThemePalettes::riverbankLight();
  const QColor backdrop(Qt::cyan);
  const QColor accent = ui->accent.toQColor();
  struct Case {
    const char *name;
    RecapStage stage;
    double fraction;
    QPointF probe;
    QColor expected;
  };
  // The 22 px disc spans 1 to 23, so the probe at 1.5 falls just inside its left edge. The going
  // badge is centred on (16.5, 15.5) and reaches down to 21, while its ring ends at 20: row 20
  // shows the backdrop alone, and lies below the plain glyph.
  const Case cases[] = {
      {"made: an accent disc of 22 px", RecapStage::made, 0, {1.5, 12}, accent},
      {"making: an accent disc too", RecapStage::making, 0.4, {1.5, 12}, accent},
      {"ready: no disc", RecapStage::ready, 0, {1.5, 12}, Qt::magenta},
      {"going: the pie's badge in the backdrop at the lower right", RecapStage::going, 0, {16, 20}, backdrop},
      {"ready: nothing below the glyph", RecapStage::ready, 0, {16, 20}, Qt::magenta},
  };
  for (const Case &c : cases) {
    const QImage image = iconOf(c.stage, c.fraction, *ui, backdrop);
    // `toPoint` rounds, so 1.5 becomes column 2.
    const QColor seen = image.pixelColor(c.probe.toPoint());
    EXPECT_TRUE(closeTo(seen, c.expected)) << c.name << ": " << seen.name().toStdString();
  }
}

TEST(RecapStageIcon, AMakingsPieFillsWithItsParts) {
  const UiThemePtr ui = ThemePalettes::riverbankLight();
  // Right of the centre, inside the pie: filled once a quarter turn is made, not before.
  const QPoint inside(14, 11);
  const QColor onAccent = ui->onAccent.toQColor();
  EXPECT_FALSE(closeTo(iconOf(RecapStage::making, 0, *ui, Qt::cyan).pixelColor(inside), onAccent));
  // A share of 0.4 is a turn of 144 degrees, well past the quarter that covers this point.
  EXPECT_TRUE(closeTo(iconOf(RecapStage::making, 0.4, *ui, Qt::cyan).pixelColor(inside), onAccent));
  EXPECT_TRUE(closeTo(iconOf(RecapStage::made, 0, *ui, Qt::cyan).pixelColor(QPoint(2, 12)), ui->accent.toQColor()));
}

}  // namespace
}  // namespace tuvo
