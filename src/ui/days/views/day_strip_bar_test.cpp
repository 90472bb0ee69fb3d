/*
 * Runs the strip bar and the month calendar as real widgets, sending clicks, side-button presses
 * and touchpad gestures and checking chip keys, week offset, labels and popover state. Dates hang
 * on the fixed kToday rather than the clock. The strip fixture's config gives the strip an exact
 * width, which decides the chip count, and records a chosen day and its notes in the fixture. The
 * screenshot test saves pictures in two palettes and asserts nothing.
 */
#include "ui/days/views/day_strip_bar.h"

#include "testing/test_environment.h"
#include "ui/days/day_labels.h"
#include "ui/days/views/month_calendar_view.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/step_slide.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QDate kToday(2026, 6, 17);  // a Wednesday

// The note is made at 09:00 UTC and the fixture's dayOf converts in UTC too, so it falls on the
// given day in whatever zone the machine runs.
Note noteOn(const QString &id, QDate day) {
  NoteData d;
  d.id = id;
  d.body = id;
  d.createdAt = Instant::fromDateTime(QDateTime(day, QTime(9, 0), QTimeZone::utc()));
  d.updatedAt = d.createdAt;
  return Note(std::move(d));
}

// Keys come in the order of the chips on screen, so first and last are the ends of the strip.
QStringList chipKeys(const DayStripBar &bar) {
  QStringList out;
  for (const DayChip *c : bar.chips()) out << c->objectName();
  return out;
}

class DayStripBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // Without animations a step or a popover is in its final state when the checks run. The test
    // of the slide turns them on itself.
    setAnimationsDisabled(true);
    window.resize(900, 500);
  }

  DayStripBarConfig config(int stripWidth = 800) {
    DayStripBarConfig c;
    c.today = kToday;
    // Copied at this moment, so a test has to fill notes before it calls config().
    c.notes = notes;
    c.dayOf = [](Instant at) { return at.toDateTime(QTimeZone::utc()).date(); };
    c.onSelectDay = [this](QDate day, const QList<Note> &list) {
      chosen = day;
      chosenNotes = list;
    };
    c.layout = [stripWidth](QWidget *date, QWidget *strip) {
      auto *host = new QWidget;
      // Room for the date area of 200 plus the strip, so the strip gets exactly the width the test
      // asked for.
      host->setFixedSize(stripWidth + 200, 32);
      date->setParent(host);
      date->setGeometry(0, 0, 180, 32);
      // In compact form the bar passes a null strip.
      if (strip) {
        strip->setParent(host);
        strip->setGeometry(200, 0, stripWidth, 32);
      }
      return host;
    };
    return c;
  }

  // The window owns the bars, so one test can make several without deleting them.
  DayStripBar *make(DayStripBarConfig c) {
    auto *bar = new DayStripBar(std::move(c), &window);
    bar->setGeometry(0, 0, 900, 32);
    window.show();
    bar->show();
    // Lets the layout and the queued refresh of the month label run before the test looks.
    QApplication::processEvents();
    return bar;
  }

  QWidget window;
  QList<Note> notes;
  std::optional<QDate> chosen;
  QList<Note> chosenNotes;
};

TEST_F(DayStripBarTest, ChipCountFollowsTheWidth) {
  DayStripBar *narrow = make(config(539));
  // A single pixel below the stated need. Six chips would fail here as well as seven.
  EXPECT_LE(narrow->chips().size(), 5) << "7 chips need 540";
  EXPECT_GE(narrow->chips().size(), 1);
  DayStripBar *wide = make(config(800));
  EXPECT_EQ(wide->chips().size(), 7);
  // Seven chips reach three days to each side of Wednesday the 17th, so from the 14th to the 20th.
  EXPECT_EQ(chipKeys(*wide).first(), u"day-strip-2026-6-14"_s);
  EXPECT_EQ(chipKeys(*wide).last(), u"day-strip-2026-6-20"_s);
  EXPECT_EQ(wide->dateButton()->text(), u"Jun"_s);
  EXPECT_EQ(wide->dateButton()->objectName(), u"day-strip-month"_s);
  DayStripBar *none = make(config(100));
  EXPECT_TRUE(none->chips().isEmpty());
  // A strip without chips has no week buttons either.
  EXPECT_EQ(none->findChild<QWidget *>(u"day-strip-back"_s), nullptr);
}

TEST_F(DayStripBarTest, WeekButtonsAndChosenDaysMoveTheOffset) {
  DayStripBar *bar = make(config());
  auto *forward = bar->findChild<QAbstractButton *>(u"day-strip-forward"_s);
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->toolTip(), u"The week after"_s);
  QTest::mouseClick(forward, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(bar->model().offset(), 7);
  EXPECT_EQ(chipKeys(*bar).first(), u"day-strip-2026-6-21"_s);
  EXPECT_EQ(chipKeys(*bar).last(), u"day-strip-2026-6-27"_s);
  // Looked up afresh, because the first step rebuilt the strip and replaced both buttons.
  QTest::mouseClick(bar->findChild<QAbstractButton *>(u"day-strip-back"_s), Qt::LeftButton);
  EXPECT_EQ(bar->model().offset(), 0);

  const struct {
    int days;
    // The expected offset is the distance in whole weeks, cut towards zero: 10 days give 7, -10
    // give -7, and 5 or 3 give 0.
    int offset;
  } cases[] = {{10, 7}, {-10, -7}, {5, 0}, {3, 0}};
  for (const auto &c : cases) {
    DayStripBarConfig next = config();
    next.selectedDay = kToday.addDays(c.days);
    bar->setConfig(next);
    EXPECT_EQ(bar->model().offset(), c.offset) << c.days;
    // Choosing today again puts the strip back before the next case, so an offset does not carry
    // over.
    DayStripBarConfig reset = config();
    reset.selectedDay = kToday;
    bar->setConfig(reset);
  }
}

TEST_F(DayStripBarTest, ChipsCountNotesAndChooseTheirDay) {
  const QDate busy = kToday.addDays(1);
  for (int i = 0; i < 5; ++i) notes.append(noteOn(u"n%1"_s.arg(i), busy));
  DayStripBar *bar = make(config());
  DayChip *busyChip = bar->findChild<DayChip *>(dayChipKey(busy));
  ASSERT_NE(busyChip, nullptr);
  // The chip's data holds the full count, although at most three dots are drawn for it.
  EXPECT_EQ(busyChip->data().noteCount, 5);
  EXPECT_EQ(busyChip->accessibleDescription(), u"Opens its notes as tabs"_s);
  EXPECT_EQ(busyChip->accessibleName(), u"Thursday, 18 June, 5 notes"_s);
  DayChip *todayChip = bar->findChild<DayChip *>(dayChipKey(kToday));
  // No day is selected, so today is the current chip without being the selected one; that is why
  // it has no tooltip.
  EXPECT_TRUE(todayChip->data().isCurrent);
  EXPECT_EQ(todayChip->accessibleDescription(), u"Opens a page to write on it"_s);
  EXPECT_TRUE(todayChip->toolTip().isEmpty());
  QTest::mouseClick(busyChip, Qt::LeftButton);
  ASSERT_EQ(chosen, busy);
  // The callback receives the notes of the chosen day along with the date.
  EXPECT_EQ(chosenNotes.size(), 5);
}

TEST_F(DayStripBarTest, CompactShowsOnlyTheDateButton) {
  DayStripBarConfig c = config();
  c.compact = true;
  DayStripBar *bar = make(c);
  EXPECT_EQ(bar->strip(), nullptr);
  EXPECT_EQ(bar->dateButton()->objectName(), u"day-strip-date"_s);
  EXPECT_EQ(bar->dateButton()->text(), u"Today"_s);
  // Only the selection changes, and the label must follow through setConfig: the day before
  // Wednesday the 17th reads as Tuesday the 16th.
  c.selectedDay = kToday.addDays(-1);
  bar->setConfig(c);
  EXPECT_EQ(bar->dateButton()->text(), u"Tue 16"_s);
}

TEST_F(DayStripBarTest, CalendarOpensClosesAndPicks) {
  DayStripBarConfig c = config();
  // A selection outside June shows that the calendar opens on the selected day's month, not on
  // today's.
  c.selectedDay = QDate(2026, 7, 2);
  DayStripBar *bar = make(c);
  bar->openCalendar();
  ASSERT_TRUE(bar->calendarOpen());
  EXPECT_TRUE(bar->dateButton()->isCalendarOpen());
  auto *calendar = qobject_cast<MonthCalendarView *>(bar->calendarRoute()->panel());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->title(), u"July 2026"_s);
  EXPECT_EQ(bar->calendarRoute()->barrier()->accessibleName(), u"Close the calendar"_s);
  // The button is 32 high, and 4 more gives 36.
  const QPoint below = bar->dateButton()->mapTo(&window, QPoint(0, 36));
  EXPECT_EQ(calendar->pos(), below) << "4 px under the date button's bottom-left corner";

  // The point lies far from the calendar, so the click lands on the barrier. That closes without a
  // result, and chosen stays empty.
  QTest::mouseClick(bar->calendarRoute()->barrier(), Qt::LeftButton, {}, QPoint(880, 480));
  EXPECT_FALSE(bar->calendarOpen());
  EXPECT_FALSE(bar->dateButton()->isCalendarOpen());
  EXPECT_FALSE(chosen);

  bar->openCalendar();
  // The second opening builds a new view, so the earlier pointer must not be used again.
  calendar = qobject_cast<MonthCalendarView *>(bar->calendarRoute()->panel());
  QTest::mouseClick(calendar->cell(QDate(2026, 7, 9)), Qt::LeftButton);
  EXPECT_FALSE(bar->calendarOpen());
  EXPECT_EQ(chosen, QDate(2026, 7, 9));
}

TEST_F(DayStripBarTest, BackButtonOverTheStripStepsAWeekAndSlides) {
  setAnimationsDisabled(false);
  DayStripBar *bar = make(config());
  DayChip *chip = bar->chips().first();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                    Qt::BackButton, Qt::NoModifier);
  // Sent to a chip rather than to the strip, to show that the press is also caught over the
  // strip's children.
  QApplication::sendEvent(chip, &press);
  EXPECT_EQ(bar->model().offset(), -7);
  auto *slide = bar->findChild<StepSlide *>();
  ASSERT_NE(slide, nullptr);
  EXPECT_TRUE(slide->isRunning());
  EXPECT_EQ(slide->direction(), -1);
  // The first frame of a backward slide: shifted 24 to the left and partly transparent.
  const auto [shift, opacity] = StepSlide::frameAt(0, -1);
  EXPECT_DOUBLE_EQ(shift, -24);
  EXPECT_DOUBLE_EQ(opacity, 0.4);

  QMouseEvent both(QEvent::MouseButtonPress, QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)), Qt::BackButton,
                   Qt::BackButton | Qt::ForwardButton, Qt::NoModifier);
  // The chip is fetched again because the step before replaced the row.
  QApplication::sendEvent(bar->chips().first(), &both);
  EXPECT_EQ(bar->model().offset(), -7) << "both side buttons at once do nothing";
  setAnimationsDisabled(true);
}

TEST_F(DayStripBarTest, TouchpadSwipeOverTheStripStepsOnce) {
  DayStripBar *bar = make(config());
  const auto gesture = [&](Qt::NativeGestureType type, QPointF delta) {
    // Fetched for each event, since a step in the middle of a gesture replaces the chips.
    QWidget *target = bar->chips().first();
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 5), QPointF(5, 5),
                          target->mapToGlobal(QPointF(5, 5)), 0, delta);
    QApplication::sendEvent(target, &e);
  };
  gesture(Qt::BeginNativeGesture, {});
  // Movement adds up within a gesture: 60 alone is not enough, while 60 + 40 = 100 steps once. The
  // further 200 changes nothing until a new gesture begins.
  gesture(Qt::PanNativeGesture, {60, 0});
  EXPECT_EQ(bar->model().offset(), 0);
  gesture(Qt::PanNativeGesture, {40, 0});
  EXPECT_EQ(bar->model().offset(), -7) << "a swipe to the right steps back";
  gesture(Qt::PanNativeGesture, {200, 0});
  gesture(Qt::EndNativeGesture, {});
  EXPECT_EQ(bar->model().offset(), -7) << "one gesture, one step";

  gesture(Qt::BeginNativeGesture, {});
  // The sideways part is longer than the 100 that stepped before, but the vertical part is longer
  // still, so direction decides here and not distance.
  gesture(Qt::PanNativeGesture, {-120, 130});
  gesture(Qt::EndNativeGesture, {});
  EXPECT_EQ(bar->model().offset(), -7) << "not clearly horizontal";
}

class MonthCalendarTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  static MonthCalendarConfig config(QDate month, int firstWeekday) {
    MonthCalendarConfig c;
    c.month = month;
    c.today = kToday;
    c.selected = kToday;
    c.firstWeekday = firstWeekday;
    return c;
  }
  // A column is a 32 cell plus a 4 gap. The integer division drops a left inset as long as it is
  // below 36.
  static int columnOf(const MonthCalendarView &view, QDate day) { return view.cell(day)->x() / 36; }
};

TEST_F(MonthCalendarTest, LeadingBlanksFollowTheFirstWeekday) {
  const struct {
    QDate month;
    int firstWeekday;
    // Blanks are the weekday of the 1st minus the first weekday, wrapped into 0 to 6. For August
    // 2026, which starts on day 6, 6 - 7 wraps to 6 and 6 - 1 gives 5.
    int blanks;
  } cases[] = {
      {QDate(2026, 2, 1), 7, 0},  // starts on a Sunday
      {QDate(2026, 2, 1), 1, 6},
      {QDate(2026, 8, 1), 7, 6},  // starts on a Saturday
      {QDate(2026, 8, 1), 1, 5},
  };
  for (const auto &c : cases) {
    MonthCalendarView view(config(c.month, c.firstWeekday));
    EXPECT_EQ(columnOf(view, c.month), c.blanks) << c.month.toString().toStdString() << " first " << c.firstWeekday;
    EXPECT_EQ(view.grid().cellCount() % 7, 0);
    // The seven columns take 7 * 32 + 6 * 4 = 248, which leaves 24 of the width around them.
    EXPECT_EQ(view.width(), 272);
  }
}

TEST_F(MonthCalendarTest, StepsAcrossYearsAndLeapFebruary) {
  MonthCalendarView view(config(QDate(2028, 1, 1), 7));
  view.show();
  view.stepMonth(1);
  EXPECT_EQ(view.title(), u"February 2028"_s);
  EXPECT_NE(view.cell(QDate(2028, 2, 29)), nullptr);
  EXPECT_EQ(view.grid().days.size(), 29);
  view.stepMonth(-1);
  // The two steps before cancel out, so this click goes from January 2028 back over the year's
  // edge.
  QTest::mouseClick(view.findChild<QAbstractButton *>(u"day-month-back"_s), Qt::LeftButton);
  EXPECT_EQ(view.title(), u"December 2027"_s);
  view.setConfig(config(QDate(2030, 5, 1), 7));
  EXPECT_EQ(view.shownMonth(), QDate(2027, 12, 1)) << "another month from the opener does not move it";
}

TEST_F(MonthCalendarTest, TodaySelectedAndDaysWithNotesLookApart) {
  MonthCalendarConfig c = config(QDate(2026, 6, 1), 7);
  // Kept apart from today, because the selected look wins when both fall on one day.
  c.selected = QDate(2026, 6, 20);
  c.countNotes = [](const QList<QDate> &days) {
    QHash<QDate, int> out;
    // Only the 3rd has notes. The 4th, with a count of 0, stands for the empty look below.
    for (const QDate &d : days) out.insert(d, d.day() == 3 ? 2 : 0);
    return out;
  };
  MonthCalendarView view(c);
  const UiTheme &ui = currentUiTheme();
  EXPECT_EQ(view.cell(kToday)->textWeight(), 500);
  EXPECT_EQ(view.cell(kToday)->textColour(), ui.accent.toQColor());
  EXPECT_EQ(view.cell(QDate(2026, 6, 20))->textColour(), ui.textSelected.toQColor());
  EXPECT_EQ(view.cell(QDate(2026, 6, 3))->textColour(), ui.text.toQColor());
  EXPECT_EQ(view.cell(QDate(2026, 6, 4))->textColour(), ui.textMuted.toQColor());
  EXPECT_EQ(view.cell(QDate(2026, 6, 3))->accessibleName(), u"Wednesday, 3 June, 2 notes"_s);
}

TEST_F(DayStripBarTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  // i % 3 - 1 runs -1, 0, 1, -1, so yesterday gets two notes and today and tomorrow one each.
  for (int i = 0; i < 4; ++i) notes.append(noteOn(u"n%1"_s.arg(i), kToday.addDays(i % 3 - 1)));
  for (const bool dark : {false, true}) {
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    DayStripBarConfig c = config(600);
    c.selectedDay = kToday.addDays(1);
    // Without a layout function the bar arranges itself in its own row, so the 600 passed above
    // has no effect and the geometry below sets the width.
    c.layout = {};
    QWidget host;
    host.resize(700, 340);
    host.setAutoFillBackground(true);
    auto *bar = new DayStripBar(c, &host);
    bar->setGeometry(10, 10, 680, 32);
    host.show();
    QApplication::processEvents();
    bar->openCalendar();
    // Gives the calendar a chance to be laid out and painted before the picture is taken.
    QApplication::processEvents();
    host.grab().toImage().save(dir + (dark ? "/day-strip-dark.png" : "/day-strip-light.png"));
    if (bar->calendarRoute()) bar->calendarRoute()->close();
  }
}

}  // namespace
}  // namespace tuvo
