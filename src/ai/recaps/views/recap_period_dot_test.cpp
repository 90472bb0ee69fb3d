// The timeline's period dots as painted: each kind's size, fill and border, the border drawn
// inside the diameter.
#include "ai/recaps/views/recap_period_dot.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Coordinates are cut to whole pixels, so 23.5 reads pixel 23.
QColor at(const QImage &image, double x, double y) { return image.pixelColor(int(x), int(y)); }

// Allows each channel a difference of 12 for antialiasing and rounding; alpha is not compared.
bool near(const QColor &a, const QColor &b) {
  return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
}

TEST(RecapPeriodDot, EachKindPaintsItsSizeFillAndBorder) {
  const UiThemePtr ui = ThemePalettes::riverbankLight();
  const Colour container = toToolkitTheme(ui).scheme.primaryContainer;
  const Colour fill = recapDotFill(*ui);
  // With a translucent fill the magenta paper would show through and the centre checks would
  // compare blended colours.
  EXPECT_EQ(fill.toQColor().alpha(), 255) << "the dots' fill is opaque";
  struct Case {
    RecapKind kind;
    bool current;
    int diameter;
    QColor centre;
    QColor rim;  // the outermost whole pixel inside the diameter
  };
  const Case cases[] = {
      {RecapKind::day, true, 9, ui->text.toQColor(), ui->text.toQColor()},
      {RecapKind::day, false, 7, ui->textMuted.toQColor(), ui->textMuted.toQColor()},
      {RecapKind::week, false, 9, fill.toQColor(), ui->textMuted.toQColor()},
      {RecapKind::month, false, 11, fill.toQColor(), ui->text.toQColor()},
      {RecapKind::year, false, 13, container.toQColor(), ui->accent.toQColor()},
  };
  // A colour far from the expected ones, so an unpainted pixel can't pass for part of a dot.
  const QColor paper(Qt::magenta);
  for (const Case &c : cases) {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(paper);
    QPainter p(&image);
    paintRecapPeriodDot(p, QPointF(20, 20), recapDotLook(c.kind, c.current, fill, container, *ui));
    // Painting is finished before the pixels are read.
    p.end();
    const double r = c.diameter / 2.0;
    EXPECT_TRUE(near(at(image, 20, 20), c.centre)) << recapKindName(c.kind).toStdString() << " centre";
    // For diameter 9 the dot ends at 24.5. This reads pixel 23, which lies wholly inside the dot
    // and, for a week, wholly under the border that covers 23 to 24.5.
    EXPECT_TRUE(near(at(image, 20 + r - 1, 20), c.rim)) << recapKindName(c.kind).toStdString() << " rim";
    // Reads pixel 25 for diameter 9, just past the edge. The match is exact, so even a faint
    // antialiased trace fails.
    EXPECT_EQ(at(image, 20 + r + 1, 20), paper) << recapKindName(c.kind).toStdString() << " nothing outside";
  }
}

}  // namespace
}  // namespace tuvo
