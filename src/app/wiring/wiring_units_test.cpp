// What a wiring unit gives the running application, through the real entry point: a case here
// fails when its unit is left out of the entry point's list.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "core/time/clock.h"
#include "core/json/json.h"
#include "model/note_file_reader.h"
#include "model/note_search.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "tasks/task_list.h"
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

// A notes file past onboarding that holds `notesV2`, in `dir`.
void writeNotesFile(const QTemporaryDir &dir, const json::Object &notesV2) {
  QFile file(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(json::encodeUtf8(json::Object{{u"onboarding.v1"_s, 1}, {u"notes.v2"_s, notesV2}}));
}

// The entry point over the files in `folder`, as the application makes it but on fake channels.
std::unique_ptr<AppEntry> entryOver(const QString &folder, FakePlatformChannels &channels) {
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.folder = folder;
  return std::make_unique<AppEntry>(QStringList{}, options);
}

// Start-up: the window is on screen at the first frame, and once the notes are in, the list,
// the day strip and the tasks note are what reading the file in order gives, though the notes
// were read on workers and the strip read them after that frame.
TEST(StartUp, TheFirstFrameShowsTheWindowAndTheLoadedScreensEqualTheFilesNotes) {
  ScopedAppDataHome home;
  QTemporaryDir dir;
  const qint64 now = SystemClock::instance().now().toMillis();
  json::Array notes;
  notes.append(json::Object{{u"id"_s, u"tasks"_s}, {u"body"_s, u"Tasks\n- [ ] buy milk\n- [ ] call the bank"_s},
                            {u"createdAt"_s, now - 1000}, {u"updatedAt"_s, now - 1000}});
  for (int i = 0; i < 800; ++i) {
    const qint64 at = now - qint64(i) * 150'000;
    notes.append(json::Object{{u"id"_s, u"n%1"_s.arg(i)}, {u"body"_s, u"Note %1\nmilk and tea"_s.arg(i)},
                              {u"createdAt"_s, at}, {u"updatedAt"_s, i % 7 == 0 ? at : at - 1}});
  }
  const json::Object notesV2{{u"notes"_s, notes}, {u"tombstones"_s, json::Array{}}};
  writeNotesFile(dir, notesV2);

  // The first painted frame, seen as the launch probe sees it.
  struct FirstFrame final : QObject {
    bool painted = false;
    bool windowShown = false;
    QWidget *window = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override {
      if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
        painted = true;
        windowShown = window && window->isVisible();
      }
      return false;
    }
  } frame;
  qApp->installEventFilter(&frame);
  FakePlatformChannels channels;
  auto app = entryOver(dir.path(), channels);
  QFuture<void> started = app->start();
  frame.window = app->window();
  waitFor(started);
  waitUntil([&] { return frame.painted; });
  qApp->removeEventFilter(&frame);
  EXPECT_TRUE(frame.windowShown);
  app->window()->resize(1100, 720);
  spinEvents(100);

  QList<Note> read = readNoteFile(notesV2).notes;
  std::stable_sort(read.begin(), read.end(), [](const Note &a, const Note &b) { return a->updatedAt > b->updatedAt; });
  QStringList expectedList;
  int today = 0;
  const QDate day = app->settings().dayOf(SystemClock::instance().now());
  for (const Note &n : read) {
    if (n->id == u"tasks") continue;
    expectedList.append(n->id);
    if (app->settings().dayOf(n->updatedAt) == day) ++today;
  }
  QStringList listed;
  for (const HomeNote &n : app->home()->listedNotes()) listed.append(n.id);
  EXPECT_EQ(listed, expectedList);
  waitUntil([&] {
    const auto *chip = app->window()->findChild<DayChip *>(dayChipKey(day));
    return chip && chip->data().noteCount == today;
  });
  const DayChip *chip = app->window()->findChild<DayChip *>(dayChipKey(day));
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->data().noteCount, today);
  // Titles were worked out on the workers that read the notes.
  const std::optional<Note> tasksNote = findTasksNote(app->notes().notes());
  ASSERT_TRUE(tasksNote);
  EXPECT_EQ((*tasksNote)->id, u"tasks"_s);
  waitFor(app->saveBeforeQuit());
}

// Start-up work the first frame of the main view does not show waits for it: the tasks are
// read from the notes and the window's first bounds written (each a pass over every note or
// a write of the whole file) only after that frame, and both still happen.
TEST(StartUp, TheTasksScanAndTheFirstBoundsWriteComeAfterTheMainViewsFirstFrame) {
  ScopedAppDataHome home;
  QTemporaryDir dir;
  const qint64 now = SystemClock::instance().now().toMillis();
  json::Array notes;
  notes.append(json::Object{{u"id"_s, u"tasks"_s}, {u"body"_s, u"Tasks\n- [ ] buy milk"_s},
                            {u"createdAt"_s, now - 1000}, {u"updatedAt"_s, now - 1000}});
  const json::Object notesV2{{u"notes"_s, notes}, {u"tombstones"_s, json::Array{}}};
  writeNotesFile(dir, notesV2);

  struct MainViewFrame final : QObject {
    AppEntry *app = nullptr;
    bool painted = false;
    bool tasksRead = false;
    bool boundsWritten = false;
    bool eventFilter(QObject *watched, QEvent *event) override {
      if (!painted && app && event->type() == QEvent::Paint && watched->isWidgetType() && app->homeView() &&
          app->homeView()->isVisible()) {
        painted = true;
        tasksRead = !app->settingsFile().get(u"tasks.local.v1").isNull();
        boundsWritten = !app->settingsFile().get(u"windowX.v1").isNull();
      }
      return false;
    }
  } frame;
  qApp->installEventFilter(&frame);
  FakePlatformChannels channels;
  auto app = entryOver(dir.path(), channels);
  frame.app = app.get();
  waitFor(app->start());
  waitUntil([&] { return frame.painted; });
  qApp->removeEventFilter(&frame);
  EXPECT_FALSE(frame.tasksRead);
  EXPECT_FALSE(frame.boundsWritten);
  waitUntil([&] {
    return !app->settingsFile().get(u"tasks.local.v1").isNull() && !app->settingsFile().get(u"windowX.v1").isNull();
  });
  waitFor(app->saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
