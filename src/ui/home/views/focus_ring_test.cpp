/*
 * Tests the focus ring at three levels: the pure geometry, the choice of the outlined widget, and
 * a real navigation rail in an active window. The rail tests send real key and mouse events and
 * also count coloured pixels in a grabbed image, so they cover the event filter, the focus
 * handling and the painting together. They share a fixture that installs a palette before it
 * builds the window.
 */
#include "ui/home/views/focus_ring.h"

#include "ui/home/focus_ring_geometry.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/rail_destination_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// A ring's centre line lies 2 px plus half the stroke outside the target. For a target at 100 this
// gives 97 with a stroke of 2 and 96.5 with a stroke of 3.
TEST(FocusRingGeometry, TheRingStaysVisibleOrIsNotDrawn) {
  const QRectF layer(0, 0, 400, 300);
  struct Case {
    const char *name;
    QRectF target;
    QList<QRectF> clips;
    double stroke;
    std::optional<QRectF> ring;
    QRectF paintClip;
  };
  // At the window's edge the left side would fall at -3 and is held at 1, half the stroke, while
  // the right side stays at 53, hence a width of 52. The paint clip is the visible area grown by
  // the stroke plus 2: a clip at (0, 50) sized 200 by 100 becomes (-4, 46) sized 208 by 108.
  const Case cases[] = {
      {"free", {100, 100, 50, 20}, {}, 2, QRectF(97, 97, 56, 26), QRectF(-4, -4, 408, 308)},
      {"scrolled away", {100, 400, 50, 20}, {{0, 0, 400, 300}, {0, 50, 200, 100}}, 2, std::nullopt, {}},
      {"clipped out by a scroll view", {100, 160, 50, 20}, {{0, 50, 200, 100}}, 2, std::nullopt, {}},
      {"partly clipped", {100, 140, 50, 20}, {{0, 50, 200, 100}}, 2, QRectF(97, 137, 56, 26),
       QRectF(-4, 46, 208, 108)},
      {"at the window's edge", {0, 0, 50, 20}, {}, 2, QRectF(1, 1, 52, 22), QRectF(-4, -4, 408, 308)},
      {"at the edge, high contrast", {0, 0, 50, 20}, {}, 3, QRectF(1.5, 1.5, 52, 22), QRectF(-5, -5, 410, 310)},
      {"high contrast", {100, 100, 50, 20}, {}, 3, QRectF(96.5, 96.5, 57, 27), QRectF(-5, -5, 410, 310)},
  };
  for (const Case &c : cases) {
    const std::optional<FocusRingShape> shape = focusRingShape(c.target, c.clips, layer, c.stroke);
    ASSERT_EQ(shape.has_value(), c.ring.has_value()) << c.name;
    // A case that expects no ring has nothing further to compare; the assertion above has already
    // checked that both sides agree.
    if (!shape) continue;
    EXPECT_EQ(shape->ring, *c.ring) << c.name;
    EXPECT_EQ(shape->radius, 9) << c.name;
    EXPECT_EQ(shape->paintClip, c.paintClip) << c.name;
  }
  // The ring's radius is the target's plus 2, so its corners run parallel to those of the target.
  EXPECT_EQ(focusRingShape({10, 10, 20, 20}, {}, layer, 2, 12)->radius, 14) << "a target's own radius";
  EXPECT_EQ(focusRingStroke(false), 2);
  EXPECT_EQ(focusRingStroke(true), 3);
}

TEST(FocusRingTargets, TheMarkedUnitTheTextFieldOrTheControl) {
  QWidget window;
  auto *card = new QWidget(&window);
  auto *inCard = new QPushButton(card);
  setFocusRingTarget(card, 12);
  auto *spin = new QSpinBox(&window);
  // The line edit that Qt creates inside a spin box is what the search must climb out of.
  QWidget *spinField = spin->findChild<QLineEdit *>();
  ASSERT_NE(spinField, nullptr);
  auto *plain = new QPushButton(&window);
  EXPECT_EQ(FocusRing::targetFor(inCard), card);
  EXPECT_EQ(FocusRing::targetFor(spinField), spin) << "the enclosing text field";
  EXPECT_EQ(FocusRing::targetFor(plain), plain);
  EXPECT_EQ(FocusRing::targetFor(nullptr), nullptr);
  // The search ends at a window: a marked widget around it is not reached.
  QWidget outer;
  setFocusRingTarget(&outer);
  // The inner widget is a child of the marked one but also a window of its own, which is where the
  // upward search must stop.
  QWidget inner(&outer, Qt::Window);
  auto *button = new QPushButton(&inner);
  EXPECT_EQ(FocusRing::targetFor(button), button);
}

// The rail in a window with its ring, the way the application shows it.
class FocusRingRailTest : public ::testing::Test {
protected:
  QWidget window;
  NavigationRail *rail = nullptr;
  FocusRing *ring = nullptr;

  void SetUp() override {
    // Installed before each test, so that every one starts from the same colours and stroke width.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    NavigationRailConfig config;
    config.onOpenSettings = [] {};
    config.onAccount = [] {};
    rail = new NavigationRail(config, &window);
    row->addWidget(rail);
    row->addStretch(1);
    window.resize(300, 500);
    // The window owns the ring and the rail as child widgets, so the fixture deletes neither.
    ring = new FocusRing(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt gives keyboard focus only within an active window, so nothing below would work before
    // this wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // How many pixels just outside `w` (where only the ring reaches) carry the focus colour.
  int ringPixelsAround(QWidget *w) {
    const QImage shot = window.grab().toImage();
    const QColor focus = currentUiTheme(&window).focusOutline.toQColor();
    const QRect box(w->mapTo(&window, QPoint(0, 0)), w->size());
    int hits = 0;
    const auto near = [&](const QColor &c) {
      return std::abs(c.red() - focus.red()) < 40 && std::abs(c.green() - focus.green()) < 40 &&
             std::abs(c.blue() - focus.blue()) < 40;
    };
    // With a stroke of 2, a control at y 100 and 20 high has its upper line centred on 97,
    // covering pixel rows 96 and 97; the lower one is centred on 123 and covers 122 and 123. The
    // sampled rows, 100 - 3 = 97 and 119 + 3 = 122, lie inside both.
    for (int x = box.left(); x <= box.right(); ++x) {
      for (const int y : {box.top() - 3, box.bottom() + 3}) {
        if (y >= 0 && y < shot.height() && near(shot.pixelColor(x, y))) ++hits;
      }
    }
    return hits;
  }
};

TEST_F(FocusRingRailTest, TabMovesTheRingAcrossTheRailAndAClickHidesIt) {
  QList<QWidget *> chain;
  for (RailDestinationButton *b : rail->destinations()) chain.append(b);
  ASSERT_GE(chain.size(), 2);
  chain.first()->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(ring->ringWidget(), nullptr) << "no ring before a key";
  // The baseline: pixels near the focus colour may be there without any ring, so later counts are
  // compared with this one rather than with zero.
  const int plain = ringPixelsAround(chain[1]);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget *second = QApplication::focusWidget();
  ASSERT_EQ(second, chain[1]);
  EXPECT_EQ(ring->ringWidget(), second);
  EXPECT_TRUE(second->property("focusRing").toBool());
  ASSERT_TRUE(ring->shape());
  EXPECT_TRUE(ring->checking()) << "the ring follows its control frame by frame";
  EXPECT_GT(ringPixelsAround(second), plain + 40);

  // Moving the control without telling anyone: the next check follows it.
  const std::optional<FocusRingShape> before = ring->shape();
  // A plain move changes no focus, so only the geometry check can notice it. recheck() is called
  // directly to avoid waiting for the timer.
  second->move(second->pos() + QPoint(0, 30));
  ring->recheck();
  ASSERT_TRUE(ring->shape());
  EXPECT_EQ(ring->shape()->ring.top(), before->ring.top() + 30);

  QTest::mouseClick(rail->settingsButton(), Qt::LeftButton);
  EXPECT_FALSE(ring->keyboardMode());
  EXPECT_EQ(ring->ringWidget(), nullptr);
  EXPECT_FALSE(ring->shape());
  EXPECT_FALSE(ring->checking()) << "no check without a ring";
  // Moved back so that the final count samples the same place as the baseline.
  second->move(second->pos() - QPoint(0, 30));
  EXPECT_EQ(ringPixelsAround(second), plain);
}

TEST_F(FocusRingRailTest, HighContrastThickensTheRing) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()->highContrast()));
  EXPECT_EQ(ring->ringWidth(), 3);
  // The palette is shared by the whole process, so the normal one is put back. ringWidth() reads
  // the theme at each call and needs no visible ring.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  EXPECT_EQ(ring->ringWidth(), 2);
}

}  // namespace
}  // namespace tuvo
