/*
 * Tests the mascot's widgets by rendering them into transparent images and looking for ink, and by
 * stepping their timing by hand. Waits run on a fake clock through the scheduler, while animations
 * are set to exact times with setCurrentTime, so no test sleeps. Two of the tests also save
 * pictures to the artefact directory. A global environment installs the light palette before the
 * first test runs.
 */
#include "ai/views/anchor_avoiding_box.h"
#include "ai/views/caret_peek_overlay.h"
#include "ai/views/mascot_blink_painter.h"
#include "ai/views/mascot_peek.h"
#include "ai/views/page_mascot_peek.h"
#include "core/observable.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover_card.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

class ThemeInstalled final : public ::testing::Environment {
public:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
};
// Registration happens during static initialisation, before the tests are run, and googletest
// takes ownership of the environment, so it is not deleted here.
[[maybe_unused]] const auto *const g_theme = ::testing::AddGlobalTestEnvironment(new ThemeInstalled);

void saveArtefact(QWidget &widget, const QString &name) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(widget.grab().save(dir + u'/' + name));
}

// Pixels count as ink at the faintest alpha, so the target image must be filled with transparent
// first; a new QImage holds uninitialised data.
bool anyInk(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

// Scopes the reduced-motion setting to a block, so a failed ASSERT that leaves the test early
// still ends it. The destructor turns animations back on whatever the constructor was given, so
// nested instances would not restore the outer one.
class ReducedMotion {
public:
  explicit ReducedMotion(bool on) { setAnimationsDisabled(on); }
  ~ReducedMotion() { setAnimationsDisabled(false); }
};

TEST(CaretPeekView, DrawsTheMascotOutAtTheMiddleAndNothingWithReducedMotion) {
  ASSERT_FALSE(loadCaretPeekMascot().isNull()) << "the rendered asset beside the test program";
  EXPECT_NEAR(double(loadCaretPeekMascot().width()) / loadCaretPeekMascot().height(), 0.53, 0.01);
  {
    CaretPeekAnimation peek(loadCaretPeekMascot());
    peek.setProgress(0.5);
    // The picture is rendered at four times the size, so the areas checked below are given in
    // device pixels: logical x 12 to 22 becomes 48 to 88, and the empty strip left of the bar is 0
    // to 36.
    QImage drawn(peek.size() * 4, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(4);
    drawn.fill(Qt::transparent);
    peek.render(&drawn, {}, {}, QWidget::DrawChildren);
    // Ink right of the caret (the mascot) and none left of its bar.
    EXPECT_TRUE(anyInk(drawn.copy(QRect(12 * 4, 0, 10 * 4, 44 * 4))));
    EXPECT_FALSE(anyInk(drawn.copy(QRect(0, 0, 9 * 4, 44 * 4))));
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    drawn.save(QStringLiteral(TUVO_ARTEFACT_DIR) + u"/caret_peek_t050.png"_s);
    // Before the slide only the fading-in caret shows.
    peek.setProgress(0.05);
    // This image keeps a pixel ratio of 1, so its rectangle is in plain widget coordinates.
    QImage early(peek.size(), QImage::Format_ARGB32_Premultiplied);
    early.fill(Qt::transparent);
    peek.render(&early, {}, {}, QWidget::DrawChildren);
    EXPECT_FALSE(anyInk(early.copy(QRect(13, 0, 31, 44))));
  }
  ReducedMotion reduced(true);
  CaretPeekAnimation still(loadCaretPeekMascot());
  still.setProgress(0.5);
  EXPECT_TRUE(still.drawsNothing());
  QImage none(still.size(), QImage::Format_ARGB32_Premultiplied);
  none.fill(Qt::transparent);
  still.render(&none, {}, {}, QWidget::DrawChildren);
  EXPECT_FALSE(anyInk(none));
}

// The overlay covers the whole window and places its animation as a child near the caret. Its
// controller runs for 1600 ms, so 800 ms is a progress of 0.5.
TEST(CaretPeekView, OverlayIgnoresPointersSitsAtTheCaretAndEndsOnce) {
  QWidget window;
  window.resize(400, 300);
  int done = 0;
  auto *overlay = new CaretPeekOverlay(QPointF(100, 50), [&done] { ++done; }, &window);
  window.show();
  EXPECT_EQ(overlay->objectName(), u"tuvo-cursor-idle-peek"_s);
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(overlay->geometry(), window.rect());
  EXPECT_EQ(overlay->animation()->pos(), QPoint(89, 40));  // (100, 50) - (10.56, 9.68), rounded
  overlay->controller()->setCurrentTime(800);
  EXPECT_DOUBLE_EQ(overlay->animation()->progress(), 0.5);
  EXPECT_EQ(done, 0);
  overlay->controller()->setCurrentTime(1600);
  EXPECT_EQ(done, 1);
  // A second run to the end must not call the callback again.
  overlay->controller()->start();
  overlay->controller()->setCurrentTime(1600);
  EXPECT_EQ(done, 1);
}

TEST(MascotBlinkPainterTest, LidsAndLashesOnlyWhileClosing) {
  const QRectF box(0, 0, 200, 400);
  const auto paint = [&](double closed) {
    QImage image(200, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    MascotBlinkPainter(closed).paint(p, box);
    return image;
  };
  EXPECT_FALSE(anyInk(paint(0)));
  // Half closed: the lid covers the eye's upper half in the skin's orange, no lash yet.
  const QImage half = paint(0.5);
  EXPECT_EQ(QColor(half.pixel(54, 101)), QColor(255, 134, 26));
  EXPECT_EQ(qAlpha(half.pixel(54, 112)), 0);
  // Closed: the lash's dark arc crosses the eye's lower half.
  const QImage closed = paint(1);
  bool dark = false;
  // Thirteen rows are searched, 107 to 119, so the test does not depend on the exact row the arc
  // passes through.
  for (int y = 107; y < 120; ++y)
    if (QColor(closed.pixel(54, y)).red() < 120) dark = true;
  EXPECT_TRUE(dark);
}

// Stands in for the note's text controller.
class Typing final : public Observable {
public:
  void type() { notifyChanged(); }
};

// Each test gets a fresh fixture. The clock is declared before the scheduler, which is built on
// it, and busy is read through a lambda when the peek asks, so a test can change it midway.
class PageMascotPeekTest : public ::testing::Test {
protected:
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  Typing typing;
  bool busy = false;
};

TEST_F(PageMascotPeekTest, SlidesInAfterAMinuteAndAnyInputHidesItWithoutEatingTheKey) {
  QWidget window;
  window.resize(600, 400);
  auto *field = new QLineEdit(&window);
  auto *peek = new PageMascotPeek(scheduler, [this] { return busy; }, &typing, &window);
  window.show();
  field->setFocus();
  EXPECT_TRUE(peek->isHidden());
  EXPECT_TRUE(peek->testAttribute(Qt::WA_TransparentForMouseEvents));

  // This moves only the fake clock, which makes the peek start; the slide itself is then set by
  // hand, with 700 ms as its full length.
  scheduler.advance(60s);
  EXPECT_FALSE(peek->isHidden());
  EXPECT_EQ(peek->size(), QSize(60, 113));
  peek->controller()->setCurrentTime(700);
  EXPECT_DOUBLE_EQ(peek->value(), 1.0);
  EXPECT_DOUBLE_EQ(peek->slideOffset(), 0.0);
  // The window shrinks for the picture, and the 60 by 113 box goes to its bottom right corner: 140
  // + 60 and 87 + 113 both make 200.
  window.resize(200, 200);
  peek->move(140, 87);
  saveArtefact(window, u"page_peek.png"_s);

  // The key has to do two things: reach the field and send the peek away. The peek slides back
  // rather than vanishing, and a full minute's wait starts again.
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_EQ(field->text(), u"a"_s);
  EXPECT_FALSE(peek->state().shown());
  EXPECT_EQ(peek->controller()->direction(), QAbstractAnimation::Backward);
  EXPECT_EQ(scheduler.nextDueIn(), 60s);

  // The peek is brought back before each further kind of input, so a note change and a mouse move
  // are each shown to hide it on their own.
  scheduler.advance(60s);
  ASSERT_TRUE(peek->state().shown());
  typing.type();
  EXPECT_FALSE(peek->state().shown());
  scheduler.advance(60s);
  ASSERT_TRUE(peek->state().shown());
  QTest::mouseMove(&window, QPoint(10, 10));
  EXPECT_FALSE(peek->state().shown());

  // Once fully back in it takes no space.
  peek->controller()->setCurrentTime(0);
  EXPECT_TRUE(peek->isHidden());
}

TEST_F(PageMascotPeekTest, HeldButtonAndBusyAssistantKeepItAway) {
  QWidget window;
  window.resize(300, 300);
  auto *peek = new PageMascotPeek(scheduler, [this] { return busy; }, &typing, &window);
  window.show();
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(5, 5));
  // The extra 30 seconds go beyond the first due time, so a held button must block later attempts
  // as well as the first.
  scheduler.advance(60s + 30s);
  EXPECT_FALSE(peek->state().shown());
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(5, 5));
  busy = true;
  scheduler.advance(60s + 30s);
  EXPECT_FALSE(peek->state().shown());
  busy = false;
  // Ten seconds are enough once the assistant is free: a peek that was held back is tried again
  // soon instead of waiting another full minute.
  scheduler.advance(10s);
  EXPECT_TRUE(peek->state().shown());
}

TEST_F(PageMascotPeekTest, WithReducedMotionItFadesInPlace) {
  ReducedMotion reduced(true);
  QWidget window;
  // The busy callback and the activity are both left empty here, which the peek has to accept.
  auto *peek = new PageMascotPeek(scheduler, {}, nullptr, &window);
  window.show();
  scheduler.advance(60s);
  ASSERT_TRUE(peek->state().shown());
  EXPECT_TRUE(peek->fades());
  // Halfway through the 700 ms the opacity need only lie strictly between 0 and 1, which leaves
  // the easing curve open, while the offset must already be 0.
  peek->controller()->setCurrentTime(350);
  EXPECT_DOUBLE_EQ(peek->slideOffset(), 0.0);
  EXPECT_GT(peek->opacity(), 0.0);
  EXPECT_LT(peek->opacity(), 1.0);
}

TEST_F(PageMascotPeekTest, TheBackgroundStopsItsTimersAndComingBackRestartsTheWait) {
  QWidget window;
  auto *peek = new PageMascotPeek(scheduler, {}, &typing, &window);
  window.show();
  auto *gui = static_cast<QGuiApplication *>(QCoreApplication::instance());
  // The signal is emitted by hand, so the peek is told of the change without the application
  // really leaving the foreground.
  emit gui->applicationStateChanged(Qt::ApplicationHidden);
  EXPECT_FALSE(peek->state().timerPending());
  scheduler.advance(1h);
  EXPECT_FALSE(peek->state().shown());
  emit gui->applicationStateChanged(Qt::ApplicationActive);
  // The wait starts over at a full minute; time spent hidden does not count towards it.
  EXPECT_EQ(scheduler.nextDueIn(), 60s);
}

TEST_F(PageMascotPeekTest, ReplacedActivityIsNoLongerWatched) {
  Typing other;
  QWidget window;
  auto *peek = new PageMascotPeek(scheduler, {}, &typing, &window);
  // After the swap the first source must no longer reach the peek, and the second must. The window
  // is not shown, as only the peek's state is checked.
  peek->setActivity(&other);
  scheduler.advance(60s);
  ASSERT_TRUE(peek->state().shown());
  typing.type();
  EXPECT_TRUE(peek->state().shown());
  other.type();
  EXPECT_FALSE(peek->state().shown());
}

// The box starts at y 100, so its upper 56 px end at 156. A picker at 170 stays clear of them, and
// one at 155 reaches in by a single pixel. Moving, hiding, showing, replacing and deleting the
// picker must each update the result without a further call on the box.
TEST(AnchorAvoidingBoxTest, OpenPickerReachingTheUpperPartHidesTheMascot) {
  QWidget window;
  window.resize(300, 400);
  auto *box = new MascotPeek(nullptr, &window);
  box->setChild(new MascotImage(loadCaretPeekMascot(), QSize(72, 76)));
  box->setGeometry(100, 100, 72, 76);
  auto *picker = new QWidget(&window);
  picker->setGeometry(20, 170, 260, 200);
  window.show();
  EXPECT_TRUE(box->childPainted());

  box->setAnchor(picker);
  EXPECT_TRUE(box->childPainted()) << "the picker stays below the upper 56 px";
  picker->move(20, 155);
  EXPECT_FALSE(box->childPainted());
  EXPECT_EQ(box->size(), QSize(72, 76)) << "its place stays";
  picker->hide();
  EXPECT_TRUE(box->childPainted());
  picker->show();
  EXPECT_FALSE(box->childPainted());
  box->setAnchor(nullptr);
  EXPECT_TRUE(box->childPainted());
  box->setAnchor(picker);
  // Deleting the anchor while it covers the box must bring the mascot back, so the box may not
  // hold on to a dead widget.
  delete picker;
  EXPECT_TRUE(box->childPainted());
}

TEST(MascotPeekTest, MadeWithoutAChildAndANewKeyRepaintsTheSameBox) {
  QWidget first;
  QWidget second;
  MascotPeek peek(&first);
  EXPECT_EQ(peek.child(), nullptr);
  EXPECT_EQ(peek.anchor(), &first);
  // Repaint requests are compared with an earlier reading, since setting up the box may already
  // have made some.
  const int before = peek.repaintRequests();
  MascotPeek *same = &peek;
  same->setAnchor(&second);
  EXPECT_EQ(peek.anchor(), &second);
  EXPECT_GT(peek.repaintRequests(), before);
}

// A null image has width 0, so painting has to stop before the scale is worked out from it.
TEST(MascotImageTest, MissingImageDrawsNothing) {
  MascotImage image(QImage(), QSize(72, 76));
  EXPECT_FALSE(image.hasImage());
  QImage drawn(72, 76, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  image.render(&drawn, {}, {}, QWidget::DrawChildren);
  EXPECT_FALSE(anyInk(drawn));
}

}  // namespace
}  // namespace tuvo
