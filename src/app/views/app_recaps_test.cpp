// The recaps in the whole application: the one recap store of the run puts a recap right
// when a note it read is hidden, and a restart does not do it again.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_sheet.h"
#include "app/views/testdata/app_devices.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::AppDevice;

// A recap of this week made `fromNowMs` from now, kept in its recap chat.
RecapPeriod putThisWeeksRecap(AppDevice &device, const QString &answer, qint64 fromNowMs) {
  const RecapPeriod week = RecapPeriod::containing(device.app->recaps()->today(), RecapKind::week, Qt::Sunday);
  Recap recap;
  recap.period = week;
  recap.weekStart = Qt::Sunday;
  recap.at = Instant::fromMillis(QDateTime::currentMSecsSinceEpoch() + fromNowMs);
  recap.zone = u"UTC"_s;
  recap.material = u"0123456789abcdef"_s;
  device.app->chats().putChat(
      Chat::withRecapAnswer(std::nullopt, answer, cloudModelOption(), recap.at, recap.toJson(), week));
  return week;
}

// One device of the whole application on the stand-in service.
class AppRecaps : public ::testing::Test {
protected:
  standin::StandInServer server;
  ScopedAppDataHome home;
  std::unique_ptr<StartedClock> clock;  // before the device, which uses it to its end
  std::optional<AppDevice> started;

  // With a clock, the application believes it is that moment.
  AppDevice &start() {
    EXPECT_TRUE(server.listen());
    started.emplace(server);
    if (clock) started->adjust = [this](AppEntryOptions &options) { options.scheduler = &clock->scheduler; };
    started->start();
    return *started;
  }
};

TEST_F(AppRecaps, ANoteHiddenAfterAWeeksRecapIsTakenOutOnceAcrossARestart) {
  AppDevice &device = start();
  ASSERT_NE(device.app->recaps(), nullptr);
  QStringList ids;
  for (int i = 0; i < 5; ++i) ids.append(device.notes().createNote(u"Note %1\nWhat happened"_s.arg(i))->id);

  const RecapStore &recaps = *device.app->recaps();
  const RecapPeriod week = putThisWeeksRecap(device, u"TITLE: A full week\nNEXT: Rest"_s, -3'600'000);
  ASSERT_TRUE(recaps.hasRecap(week));

  device.notes().hideNotes({ids[0]});
  EXPECT_EQ(recaps.handledGone(), QStringList{ids[0]});
  const auto answers = [&] {
    const std::optional<Chat> chat = device.app->recaps()->recapChatFor(week);
    return chat ? chat->messages.size() : 0;
  };
  EXPECT_EQ(answers(), 3);
  EXPECT_EQ(device.app->recaps()->recapChatFor(week)->latestAnswerText(), week.title());

  device.quit();
  device.start();
  ASSERT_NE(device.app->recaps(), nullptr);
  EXPECT_EQ(device.app->recaps()->handledGone(), QStringList{ids[0]});
  EXPECT_EQ(answers(), 3);
}

// A settings file written while the app was away: the week 4–10 January's recap (no read
// sets) and a note of that week hidden two days after the recap was made. The first start
// takes the note out of the recap once; the next start finds nothing new to do.
TEST_F(AppRecaps, AFirstStartTakesOutANoteHiddenWhileTheAppWasAwayOnce) {
  const auto at = [](int day, int hour) { return QDateTime(QDate(2026, 1, day), QTime(hour, 0), Qt::UTC); };
  clock = std::make_unique<StartedClock>(at(14, 9));
  ASSERT_TRUE(server.listen());
  AppDevice &device = started.emplace(server);
  device.adjust = [this](AppEntryOptions &options) { options.scheduler = &clock->scheduler; };
  const RecapPeriod week = RecapPeriod::containing(QDate(2026, 1, 7), RecapKind::week, Qt::Sunday);
  QString hidden;
  {
    JsonFileStoreOptions options;
    options.folder = device.dir.path();
    JsonFileStore file(u"tuvo-notes.json"_s, options);
    tuvo::testing::FakeClock written(Instant::fromDateTime(at(5, 10)));
    NoteStore notes(file, written);
    waitFor(notes.load());
    ChatStore chats(
        file, [] { return true; }, written);
    for (int day : {5, 6, 7}) {
      written.set(Instant::fromDateTime(at(day, 10)));
      const QString id = notes.createNote(u"Day %1\nThe frost held all day"_s.arg(day))->id;
      if (day == 6) hidden = id;
    }
    written.set(Instant::fromDateTime(at(10, 20)));
    Recap recap;
    recap.period = week;
    recap.weekStart = Qt::Sunday;
    recap.at = written.now();
    recap.zone = u"UTC"_s;
    recap.material = u"0123456789abcdef"_s;
    chats.putChat(Chat::withRecapAnswer(std::nullopt, u"TITLE: A week of frost\nNEXT: Sow the beans"_s,
                                        cloudModelOption(), recap.at, recap.toJson(), week));
    written.set(Instant::fromDateTime(at(12, 8)));
    notes.hideNotes({hidden});
    waitFor(file.flush());
  }

  device.start();
  ASSERT_NE(device.app->recaps(), nullptr);
  const auto chat = [&] { return device.app->recaps()->recapChatFor(week); };
  waitUntil([&] { return device.app->recaps()->handledGone() == QStringList{hidden}; });
  ASSERT_TRUE(chat().has_value());
  EXPECT_EQ(chat()->latestAnswerText(), u"Recap · 4–10 Jan"_s);
  const qsizetype messages = chat()->messages.size();

  device.quit();
  device.start();
  settleEvents();
  EXPECT_EQ(device.app->recaps()->handledGone(), QStringList{hidden});
  EXPECT_EQ(chat()->messages.size(), messages);
}

// The assistant reads a period's recap through the one recap store of the run (it found none
// before the store was handed to it).
TEST_F(AppRecaps, TheAssistantReadsAPeriodsRecapFromTheStore) {
  AppDevice &device = start();
  ASSERT_NE(device.app->assistant(), nullptr);
  QStringList ids;
  for (int i = 0; i < 3; ++i) ids.append(device.notes().createNote(u"Garden %1\nBeds dug"_s.arg(i))->id);
  const RecapPeriod week = putThisWeeksRecap(device, u"TITLE: Digging week\nNEXT: Sow the beans"_s, 60'000);

  const std::optional<ContextNote> read = device.app->assistant()->periodRecapNote(PeriodSummary{week, {}, {}, {}});
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->title, week.title());
  EXPECT_TRUE(read->text.contains(u"Digging week"_s)) << read->text.toStdString();
  EXPECT_TRUE(read->text.contains(u"Sow the beans"_s)) << read->text.toStdString();
}

// On Wednesday 7 January 2026 (weeks from Sunday) Monday's three notes show its recap icon
// ready; the icon opens the day's sheet, whose "Create recap" makes the recap over HTTP through
// a busy answer that says when to try again, and the icon turns made.
TEST_F(AppRecaps, CreateRecapInTheSheetOfADaysIconMakesItOverTheService) {
  clock = std::make_unique<StartedClock>(QDateTime(QDate(2026, 1, 7), QTime(10, 0)));
  AppDevice &device = start();
  device.signIn(server, u"ann@example.org"_s, true);
  device.app->chats().settings().giveCloudConsent();
  AppEntry &app = *device.app;
  app.window()->resize(1200, 800);
  app.window()->show();
  app.home()->setNotesListOpen(true);
  spinEvents(100);

  RecapStore &recaps = *app.recaps();
  ASSERT_EQ(recaps.today(), QDate(2026, 1, 7)) << "the app's own clock";
  const RecapPeriod day{RecapKind::day, QDate(2026, 1, 5)};
  QList<Note> notes;
  for (int i = 0; i < 3; ++i) {
    NoteData d;
    d.id = u"garden-%1"_s.arg(i);
    d.body = u"Garden %1\nDug bed %1 and sowed the beans"_s.arg(i);
    d.updatedAt = Instant::fromDateTime(QDateTime(day.first, QTime(10 + i, 0)));
    d.createdAt = d.updatedAt;
    notes.append(Note(std::move(d)));
  }
  app.notes().applyImport(notes);
  spinEvents(150);
  Sidebar *sidebar = app.window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  const QString key = u"recap-heading-"_s + recapPeriodKey(day);
  const auto item = [&]() -> std::optional<SidebarItem> {
    const int row = sidebar->rows()->rowOfKey(key);
    if (row < 0) return std::nullopt;
    return sidebar->rows()->items()[row];
  };
  ASSERT_TRUE(item().has_value()) << key.toStdString();
  ASSERT_TRUE(item()->entry && item()->entry->icon);
  EXPECT_EQ(recapStageName(item()->entry->stage), u"ready"_s);
  EXPECT_EQ(item()->entry->iconLabel, u"Make a recap of "_s + day.label());

  server.service().queueAnswers({u"TITLE: A garden day\nLINE: Three beds dug\nNEXT: Water the beans"_s});
  standin::Failure busy;
  busy.path = u"ai/answer"_s;
  busy.status = 429;
  busy.headers = {{"retry-after", "1"}};
  server.service().injectFailure(busy);

  NotesListView *list = sidebar->list();
  const int row = sidebar->rows()->rowOfKey(key);
  list->scrollTo(list->model()->index(row, 0));
  spinEvents(50);
  const QRectF mark = recapMarkRect(QRectF(list->visualRect(list->model()->index(row, 0))), *item());
  ASSERT_FALSE(mark.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center().toPoint());
  spinEvents(50);
  auto *sheet = app.window()->findChild<RecapSheet *>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->chosen(), day);
  ASSERT_TRUE(sheet->step().has_value());
  EXPECT_EQ(recapDrawerStepName(*sheet->step()), u"ready"_s);
  auto *create = qobject_cast<QAbstractButton *>(sheet->part(u"recap-create"_s));
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->isEnabled());
  QTest::mouseClick(create, Qt::LeftButton);
  spinEvents(20);
  const QPointer<RecapSheet> open(sheet);
  EXPECT_TRUE(open && open->step() == RecapDrawerStep::making) << "the sheet follows the making";

  waitUntil([&] { return recaps.hasRecap(day); });
  ASSERT_TRUE(recaps.hasRecap(day));
  qsizetype answered = 0;
  for (const auto &request : server.service().requestLog()) answered += request.path.endsWith(u"ai/answer"_s);
  EXPECT_EQ(answered, 2) << "the busy answer, then the one that made it";
  const std::optional<Chat> chat = recaps.recapChatFor(day);
  ASSERT_TRUE(chat.has_value());
  const std::optional<Recap> recap = recaps.recapFor(day);
  ASSERT_TRUE(recap.has_value()) << "the chat keeps its \"recap\" record";
  EXPECT_EQ(recap->period, day);
  spinEvents(100);
  ASSERT_TRUE(item().has_value());
  EXPECT_EQ(recapStageName(item()->entry->stage), u"made"_s) << "the icon turns made";
  ASSERT_TRUE(open);
  EXPECT_EQ(recapDrawerStepName(*open->step()), u"made"_s);
  // The card around the sheet grew with its new body: "Watch recap" is inside it, not cut off.
  QWidget *card = open->parentWidget();
  auto *watch = qobject_cast<QAbstractButton *>(open->part(u"recap-watch"_s));
  ASSERT_TRUE(card && watch);
  EXPECT_TRUE(watch->isVisible());
  EXPECT_TRUE(card->rect().contains(QRect(watch->mapTo(card, QPoint(0, 0)), watch->size())))
      << "the card is " << card->height() << " px high";
}

}  // namespace
}  // namespace tuvo
