// The notes list in the whole application shows the recap timeline: this week's days with
// their notes, earlier periods folded into cards, a selected older note unfolds its periods,
// and a day's mark follows its recap.
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_store.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/sidebar/views/sidebar.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Adjusts no options, so unlike a test with a fixed clock its notes and recap are dated from the
// machine's current time.
class AppRecapTimelineTest : public InProcessAppTest {};

TEST_F(AppRecapTimelineTest, TodaysNotesUnderTodayAndAnOldNoteFoldedUntilItIsOpened) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QList<Note> notes;
  // Creation and update get the same moment, and the id doubles as the note's first line.
  const auto add = [&notes](const QString &id, qint64 at) {
    NoteData d;
    d.id = id;
    d.body = id + u"\nA line"_s;
    d.updatedAt = Instant::fromMillis(at);
    d.createdAt = d.updatedAt;
    notes.append(Note(std::move(d)));
  };
  for (int i = 0; i < 3; ++i) add(u"today-%1"_s.arg(i), now - 60'000 * (i + 1));
  // 400 days is longer than any year, so the note always falls in an earlier calendar year. The
  // product, 34,560,000,000 ms, does not fit 32 bits, which is why the multiplication starts from
  // a qint64.
  add(u"old"_s, now - qint64(400) * 86'400'000);
  app->notes().applyImport(notes);
  app->window()->resize(1200, 800);
  app->home()->setNotesListOpen(true);
  spinEvents(150);
  Sidebar *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  ASSERT_TRUE(sidebar->model().timelineShown());

  // The result points into the model's items, so it is read before `openNote` changes what is
  // listed.
  const auto headingOfToday = [&]() -> const SidebarItem * {
    for (const SidebarItem &item : sidebar->model().items())
      if (item.kind == SidebarItemKind::timelineHeading && item.today) return &item;
    return nullptr;
  };
  const SidebarItem *today = headingOfToday();
  ASSERT_NE(today, nullptr);
  ASSERT_TRUE(today->entry.has_value());
  // Gives null when the heading holds another kind of row, for instance a folded period's header.
  const auto *todayRow = std::get_if<RecapDayRow>(&today->entry->row);
  ASSERT_NE(todayRow, nullptr);
  QStringList todayIds;
  for (const Note &note : todayRow->notes) todayIds << note->id;
  // Asks only that the three are present, so other notes of the day would not fail the test.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(todayIds.contains(u"today-%1"_s.arg(i))) << i;
  EXPECT_FALSE(sidebar->model().visibleNoteIds().contains(u"old"_s)) << "folded into an earlier year";
  qsizetype cards = 0, earlier = 0;
  // Each comparison adds 0 or 1. A heading counts as earlier only if it is not today's and its
  // entry holds a period header; the entry is tested before its row is read.
  for (const SidebarItem &item : sidebar->model().items()) {
    cards += item.kind == SidebarItemKind::timelineCard;
    earlier += item.kind == SidebarItemKind::timelineHeading && !item.today && item.key.startsWith(u"recap-heading-"_s) &&
               item.entry && std::holds_alternative<RecapHeaderRow>(item.entry->row);
  }
  EXPECT_GE(cards, 1);
  EXPECT_GE(earlier, 1);

  // Opening the note is the only thing done between the two visibility checks, so the unfolding
  // comes from it.
  app->home()->openNote(u"old"_s);
  spinEvents(150);
  EXPECT_TRUE(sidebar->model().visibleNoteIds().contains(u"old"_s)) << "its year, month and week unfolded";
}

TEST_F(AppRecapTimelineTest, ADaysMarkTurnsMadeWhenItsRecapIsKept) {
  for (int i = 0; i < 3; ++i) (void)app->notes().createNote(u"Note %1\nWhat happened"_s.arg(i));
  app->window()->resize(1200, 800);
  app->home()->setNotesListOpen(true);
  spinEvents(150);
  Sidebar *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  // Asked before and after the recap is kept. The first heading of today decides; with no such
  // heading, or one without an entry, the answer is false.
  const auto todayHasRecap = [&] {
    for (const SidebarItem &item : sidebar->model().items())
      if (item.kind == SidebarItemKind::timelineHeading && item.today)
        return item.entry && item.entry->stage == RecapStage::made;
    return false;
  };
  ASSERT_FALSE(todayHasRecap());

  // The day comes from the recap store, so the recap is filed under the same day the application
  // calls today.
  const RecapPeriod today{RecapKind::day, app->recaps()->today()};
  Recap recap;
  recap.period = today;
  recap.weekStart = Qt::Sunday;
  recap.at = Instant::fromMillis(QDateTime::currentMSecsSinceEpoch());
  recap.zone = u"UTC"_s;
  recap.material = u"0123456789abcdef"_s;
  // Only the chat store is told. The sidebar is not touched, so the mark can change only if the
  // news travels there by itself while events run.
  app->chats().putChat(Chat::withRecapAnswer(std::nullopt, u"TITLE: A day"_s, cloudModelOption(), recap.at,
                                             recap.toJson(), today));
  spinEvents(150);
  EXPECT_TRUE(todayHasRecap()) << "the day's mark shows its recap";
}

}  // namespace
}  // namespace tuvo
