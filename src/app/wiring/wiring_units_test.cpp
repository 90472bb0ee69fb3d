// What a wiring unit gives the running application, through the real entry point: a case here
// fails when its unit is left out of the entry point's list.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "core/time/clock.h"
#include "model/note_search.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "ui/days/day_strip_model.h"
#include "ui/days/views/day_strip_bar.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/day_strip_slot.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A window wide enough for the page header to show the whole day strip.
class WiringUnitsTest : public InProcessAppTest {
protected:
  void SetUp() override {
    InProcessAppTest::SetUp();
    ASSERT_NE(app->home(), nullptr);
    app->window()->resize(1100, 720);
    app->window()->show();
    spinEvents(100);
  }
  [[nodiscard]] DayChip *wiredDayChip(QDate day) const { return app->window()->findChild<DayChip *>(dayChipKey(day)); }
};

// Days: the strip stands in for the notes page's title, a chosen day opens as tabs, and a note
// written there is placed on that day in the note days the list and the strip read.
TEST_F(WiringUnitsTest, TheDayStripStandsOverTheNotesPageAndPlacesANoteOnTheChosenDay) {
  HomeWorkspace &home = *app->home();
  auto *strip = qobject_cast<DayStripSlot *>(app->homeView()->header()->config().dayTitle);
  ASSERT_NE(strip, nullptr) << "the notes page shows the day strip where its title would be";
  EXPECT_TRUE(strip->isVisible());

  const QDate today = app->settings().dayOf(SystemClock::instance().now());
  DayChip *todayChip = wiredDayChip(today);
  ASSERT_NE(todayChip, nullptr);
  EXPECT_TRUE(todayChip->data().isToday);

  const QDate yesterday = today.addDays(-1);
  DayChip *yesterdayChip = wiredDayChip(yesterday);
  ASSERT_NE(yesterdayChip, nullptr);
  QTest::mouseClick(yesterdayChip, Qt::LeftButton);
  waitUntil([&] { return home.workspace().dayInTabs() == yesterday; });

  const QString id = home.newNoteOnDay(yesterday, {});
  ASSERT_FALSE(id.isEmpty());
  app->notes().updateContent(id, u"Bread and eggs"_s, {}, std::nullopt, std::nullopt, true);
  waitUntil([&] {
    const std::optional<HomeWorkspace::DayStripInputs> shown = home.dayStripBar();
    return shown && shown->placedDays.value(id) == yesterday;
  });
  waitUntil([&] {
    const DayChip *chip = wiredDayChip(yesterday);
    return chip && chip->data().noteCount >= 1;
  });
}

// Notes list: once the window has shown, search has read every note of the settings file, so
// that the first query costs what later ones do.
TEST(NotesListWiringStart, SearchReadsEveryNoteOnceTheWindowHasShown) {
  ScopedAppDataHome home;
  QTemporaryDir dir;
  QByteArray text = R"({"onboarding.v1":1,"notes.v2":{"notes":[)";
  for (int i = 0; i < 200; ++i) {
    if (i) text += ',';
    text += R"({"id":"n)" + QByteArray::number(i) + R"(","body":"Note )" + QByteArray::number(i) +
            R"(\nmilk and tea","createdAt":1700000000000,"updatedAt":1700000000000})";
  }
  text += R"(],"tombstones":[]}})";
  QFile file(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  FakePlatformChannels channels;
  auto app = launchInProcessApp(channels, [&](AppEntryOptions &options) { options.folder = dir.path(); });
  ASSERT_EQ(app->notes().live().size(), 200);
  const auto allRead = [&] {
    const QList<Note> &live = app->notes().live();
    return std::all_of(live.begin(), live.end(), [](const Note &n) { return n->searchText.value != nullptr; });
  };
  QElapsedTimer waited;
  waited.start();
  while (!allRead() && waited.elapsed() < 5000) spinEvents(20);
  EXPECT_TRUE(allRead());
  waitFor(app->saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
