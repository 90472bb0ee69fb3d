/*
 * Checks the done ring and the celebration burst while their animations really run, waiting on the
 * event loop for the end state, then paints the rings and one frozen burst into images for both
 * palettes. The switch for animations is shared by the whole process, so the fixture turns it on
 * for each test and off again afterwards.
 */
#include "kit/views/celebration_burst.h"
#include "kit/views/done_progress_ring.h"
#include "kit/views/progress_ring.h"

#include "testing/test_environment.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class ProgressViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setAnimationsDisabled(false);
  }
  void TearDown() override { setAnimationsDisabled(true); }
  // The third colour is left out, so the ring has to fall back on the theme's track colour.
  static DoneProgressRing::Colours colours() { return {QColor(0x33, 0x66, 0x99), QColor(Qt::white), std::nullopt}; }
};

TEST_F(ProgressViewsTest, RingShowsAtOnceThenAnimatesToTheTickedDisc) {
  DoneProgressRing ring(2, 3, colours(), 14);
  EXPECT_EQ(ring.accessibleName(), u"2 of 3 done"_s);
  EXPECT_DOUBLE_EQ(ring.shownValue(), 2.0 / 3) << "no animation when first built";
  EXPECT_EQ(ring.ringColour(), currentUiTheme().track.toQColor());
  ring.setProgress(3, 3);
  EXPECT_EQ(ring.accessibleName(), u"3 of 3 done"_s);
  EXPECT_DOUBLE_EQ(ring.targetValue(), 1.0);
  // The target jumps to 1 at once while the shown value is still on its way from 2/3; the name
  // read aloud changes without waiting.
  EXPECT_LT(ring.shownValue(), 1.0);
  waitUntil([&] { return qFuzzyCompare(ring.shownValue(), 1.0); });
  const QImage image = ring.grab().toImage();
  // Probed 4 image pixels above the centre, to meet the disc's fill and not the white tick.
  EXPECT_EQ(image.pixelColor(image.rect().center() + QPoint(0, -4)).rgb(), QColor(0x33, 0x66, 0x99).rgb())
      << "a filled disc once everything is done";

  // A total of 0 must give 0, not the result of a division by zero, and must not count as
  // finished.
  DoneProgressRing empty(0, 0, colours(), 14);
  EXPECT_EQ(empty.accessibleName(), u"0 of 0 done"_s);
  EXPECT_DOUBLE_EQ(empty.shownValue(), 0);
}

TEST_F(ProgressViewsTest, CelebrationPassesThePointerAndRemovesItself) {
  QWidget window;
  window.resize(300, 300);
  window.show();
  // The burst deletes itself when it ends, so a QPointer tells when it is gone. The plain pointer
  // is used only before the event loop runs again.
  QPointer<CelebrationBurst> burst = showCelebration(&window, QPointF(150, 200), true);
  CelebrationBurst *shown = burst.data();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), u"celebration-finale"_s);
  EXPECT_EQ(shown->particles().size(), 18);
  EXPECT_TRUE(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(shown->geometry(), window.rect());
  waitUntil([&] { return burst.isNull(); });

  setAnimationsDisabled(true);
  EXPECT_TRUE(showCelebration(&window, QPointF(10, 10)).isNull());
  EXPECT_TRUE(showCelebration(nullptr, QPointF(10, 10)).isNull());
}

TEST_F(ProgressViewsTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    const UiTheme &ui = currentUiTheme();
    // 720 by 320 pixels at a ratio of 2, so everything below is laid out in 360 by 160 logical
    // units.
    QImage image(QSize(360, 160) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ui.card.toQColor());
    QPainter p(&image);
    const double values[] = {0, 0.25, 0.5, 0.8, 1};
    for (int i = 0; i < 5; ++i) {
      // Columns are 48 apart: the last starts at 16 + 4 * 48 = 208 and ends at 236, left of the
      // burst's origin at 300.
      const QPointF at(16 + i * 48, 16);
      paintRing(p, doneRingShape(QSizeF(28, 28), values[i]), at, ui.track.toQColor(), ui.accent.toQColor(),
                ui.onAccent.toQColor());
      // Moved in by (28 - 14) / 2 = 7 to sit centred under the 28 px ring.
      ProgressRing::paint(p, QRectF(at + QPointF(7, 40), QSizeF(14, 14)), values[i], ui.track.toQColor(),
                     ui.text.toQColor());
      paintRecapRing(p, QRectF(at + QPointF(0, 64), QSizeF(28, 28)), values[i], ui.accent.toQColor());
    }
    QWidget overlay;
    overlay.resize(360, 160);
    CelebrationBurst burst(QPointF(300, 110), ui, ui.accent.toQColor(), true, {}, &overlay);
    // This burst is a local, declared after its parent so that it is destroyed first. Its
    // animation is stopped so that one chosen moment can be painted.
    burst.animation()->stop();
    burst.paintAt(p, 0.45);
    // The painter must let go of the image before it is saved.
    p.end();
    EXPECT_TRUE(image.save(dir + (dark ? "/ring-dark.png" : "/ring-light.png")));
  }
}

}  // namespace
}  // namespace tuvo
