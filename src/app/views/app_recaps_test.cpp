// The recaps in the whole application: the one recap store of the run puts a recap right
// when a note it read is hidden, and a restart does not do it again.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_store.h"
#include "app/views/testdata/app_devices.h"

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
  std::optional<AppDevice> started;

  AppDevice &start() {
    EXPECT_TRUE(server.listen());
    started.emplace(server);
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

}  // namespace
}  // namespace tuvo
