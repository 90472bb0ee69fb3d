// A spinner turns only while someone can see it turn.
#include "kit/views/spinner_clock.h"

#include "testing/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

// Handles events for about ms milliseconds of real time; without this neither animation steps nor
// paints would happen.
void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Spinner final : public QWidget {
public:
  // The clock is a member and also a QObject child of this widget. As a member it is destroyed
  // before the QWidget base, and so has left the child list before the base deletes its children.
  explicit Spinner(QWidget *parent) : QWidget(parent), clock(this, 500ms) { resize(20, 20); }
  SpinnerClock clock;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *) override {
    ++paints;
    clock.painted();
    // drawArc counts in sixteenths of a degree, so an angle of 90 becomes 1440. The arc itself
    // spans a quarter circle.
    QPainter(this).drawArc(rect(), int(clock.angle() * 16), 90 * 16);
  }
};

TEST(SpinnerClock, TurnsOnlyWhileWantedAndOnScreen) {
  QWidget window;
  window.resize(200, 200);
  QWidget *pane = new QWidget(&window);
  // The pane clips the spinner: moved to (150, 150) it lies outside these 100 by 100 px, though Qt
  // still calls it visible.
  pane->setGeometry(0, 0, 100, 100);
  auto *spinner = new Spinner(pane);
  spinner->move(10, 10);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  runFor(50);
  EXPECT_FALSE(spinner->clock.running()) << "not wanted";

  spinner->clock.setWanted(true);
  EXPECT_TRUE(spinner->clock.running());
  spinner->paints = 0;
  runFor(200);
  EXPECT_GT(spinner->paints, 2) << "a wanted spinner on screen turns";

  struct Step {
    const char *what;
    std::function<void()> away;
    std::function<void()> back;
  };
  const Step steps[] = {
      {"its pane hidden", [&] { pane->hide(); }, [&] { pane->show(); }},
      {"itself hidden", [&] { spinner->hide(); }, [&] { spinner->show(); }},
      {"moved out of its pane", [&] { spinner->move(150, 150); }, [&] { spinner->move(10, 10); }},
      {"the window minimised", [&] { window.showMinimized(); }, [&] { window.showNormal(); }},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    step.away();
    // Moving out of the pane sends no hide event, so the pause comes only with a later animation
    // step, which needs events to run.
    runFor(100);
    EXPECT_FALSE(spinner->clock.running());
    // Reset only after the pause, so that paints already on their way do not count.
    spinner->paints = 0;
    runFor(200);
    EXPECT_EQ(spinner->paints, 0);
    step.back();
    // Coming back may need a paint before the clock turns again, so the test waits for it.
    waitUntil([&] { return spinner->clock.running(); });
    EXPECT_TRUE(spinner->clock.running()) << "back in sight, it turns again";
  }

  spinner->clock.setWanted(false);
  EXPECT_FALSE(spinner->clock.running());
}

}  // namespace
}  // namespace tuvo
