/*
 * Drives the dialogs over a real shown window and checks what their callbacks receive. The fixture
 * collects every day picker answer in a list, so a missing or repeated answer shows in its size.
 * The tests cover a picked day, Escape, a missing window and a cancelled file chooser.
 */
#include "app/views/window_home_dialogs.h"

#include "ui/days/views/month_calendar_view.h"
#include "kit/views/popover.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

class WindowHomeDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(600, 720);
    window.show();
  }
  // Null when no picker is open or when its panel is not a calendar.
  [[nodiscard]] MonthCalendarView *calendar() const {
    PopoverRoute *route = dialogs.dayPicker();
    return route ? qobject_cast<MonthCalendarView *>(route->panel()) : nullptr;
  }
  void pick(QDate initial) {
    // Cleared first, so the list's size counts the answers of this pick alone.
    answers.clear();
    dialogs.pickDay(initial, today, [this](std::optional<QDate> day) { answers.append(day); });
  }

  // Comes before the dialogs, which are built with its address.
  QWidget window;
  WindowHomeDialogs dialogs{&window};
  const QDate today{2025, 3, 5};
  QList<std::optional<QDate>> answers;
};

TEST_F(WindowHomeDialogsTest, TheDayPickerClosesWithTheTappedDay) {
  pick(QDate(2025, 1, 20));
  MonthCalendarView *view = calendar();
  ASSERT_TRUE(view);
  // The calendar opens on the month of the initial day, January, and not on that of today, which
  // is in March.
  EXPECT_EQ(view->shownMonth(), QDate(2025, 1, 1));
  ASSERT_TRUE(view->cell(QDate(2025, 1, 20)));
  EXPECT_EQ(view->cell(QDate(2025, 1, 20))->look(), CalendarDayLook::selected);
  CalendarDayCell *cell = view->cell(QDate(2025, 1, 9));
  ASSERT_TRUE(cell);
  QTest::mouseClick(cell, Qt::LeftButton);
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0], QDate(2025, 1, 9));
  // Deferred deletes wait for an event loop that the test does not run, so they are sent by hand;
  // only then does the picker's guarded pointer empty.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(calendar());
}

TEST_F(WindowHomeDialogsTest, EscapeOrNoWindowAnswersNothing) {
  pick(today);
  ASSERT_TRUE(calendar());
  QTest::keyClick(calendar(), Qt::Key_Escape);
  ASSERT_EQ(answers.size(), 1);
  EXPECT_FALSE(answers[0].has_value());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  WindowHomeDialogs lone(nullptr);
  // The outer optional tells whether the callback ran, the inner one whether it got a day.
  std::optional<std::optional<QDate>> answer;
  lone.pickDay(today, today, [&](std::optional<QDate> day) { answer = day; });
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  // Starts with an entry, so an empty list proves that the callback ran.
  QStringList files{"x"};
  lone.pickFiles([&](QStringList picked) { files = picked; });
  EXPECT_TRUE(files.isEmpty());
}

TEST_F(WindowHomeDialogsTest, ACancelledFileChooserGivesNoFiles) {
  std::optional<QStringList> files;
  dialogs.pickFiles([&](QStringList picked) { files = picked; });
  auto *chooser = window.findChild<QFileDialog *>();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
  // Rejecting stands for the user's cancel and is answered before the call returns.
  chooser->reject();
  ASSERT_TRUE(files.has_value());
  EXPECT_TRUE(files->isEmpty());
}

}  // namespace
}  // namespace tuvo
