// A period's material for the assistant: the live notes of the period (placed or last
// edited in it), their recordings and the counts; hidden, trashed and archived notes never.
#include "ui/home/home_assistant_sources.h"

#include "ai/panel/period_ask_suggestions.h"
#include "model/note_store.h"
#include "tasks/task_list.h"
#include "testing/fake_clock.h"
#include "testing/model/note_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The fixture adds one thing to the note store: the days that notes are placed on, by note id. The
// placedDay callbacks of the tests read this hash when they are called, so an entry counts as long
// as it is inserted before periodSummary runs.
class HomeAssistantSourcesTest : public testing::NoteStoreFixture {
protected:
  QHash<QString, QDate> placed;
};

TEST_F(HomeAssistantSourcesTest, APeriodsMaterialHoldsOnlyItsLiveNotesAndCountsThem) {
  const QTimeZone utc = QTimeZone::utc();
  // Today comes from the fixture's clock in UTC, and the same zone goes into inputs.zone below.
  // With two different zones, a note made near midnight could fall on the day before or after the
  // one asked for.
  const QDate today = clock.now().toDateTime(utc).date();
  const QString kept = notes->createNote(u"Plan\nbudget talk\n"_s)->id;
  const QString recorded = noteWithRecording(
      u"Standup\n"_s, QString(64, u'b'), {TranscriptSegment{0, 1000, u"We agreed on the budget."_s, std::nullopt}}, 61000);
  const QString hidden = notes->createNote(u"Hidden budget\n"_s)->id;
  const QString trashed = notes->createNote(u"Trashed budget\n"_s)->id;
  const QString archived = notes->createNote(u"Archived budget\n"_s)->id;
  const QString elsewhere = notes->createNote(u"Placed last month\n"_s)->id;
  // One note for each way out of the period's material, so that a leak of any of them shows up as
  // an extra id in the set compared below.
  notes->hideNotes({hidden});
  notes->trashNotes({trashed});
  notes->archiveNotes({archived});
  // This note was made today like the others; its placement a month back has to win over that, or
  // it would be counted for today.
  placed.insert(elsewhere, today.addMonths(-1));

  HomeAssistantSources::Inputs inputs;
  inputs.notes = notes.get();
  inputs.placedDay = [this](const QString &id) -> std::optional<QDate> {
    // No value means the note has no placement, and its last edit decides the day instead.
    return placed.contains(id) ? std::optional<QDate>(placed.value(id)) : std::nullopt;
  };
  inputs.tasks = [] { return TaskList{}; };
  inputs.zone = utc;
  const HomeAssistantSources sources(inputs);
  const std::optional<PeriodSummary> summary =
      sources.periodSummary(RecapPeriod::containing(today, RecapKind::day, Qt::Monday));
  ASSERT_TRUE(summary);
  // A set of ids keeps the check free of the order of the items and of how many items one note
  // gives; voice items are counted apart.
  QSet<QString> ids;
  int voiceItems = 0;
  for (const RecapItem &item : summary->items) {
    ids.insert(item.note.noteId);
    voiceItems += item.kind == RecapItemKind::voice;
  }
  EXPECT_EQ(ids, (QSet<QString>{kept, recorded}));
  EXPECT_EQ(voiceItems, 1);
  EXPECT_EQ(summary->counts, (RecapCounts{2, 0, 1, 2})) << "61 s is two started minutes";

  // The placed note belongs to the day it is placed on.
  const std::optional<PeriodSummary> lastMonth =
      sources.periodSummary(RecapPeriod::containing(today.addMonths(-1), RecapKind::day, Qt::Monday));
  ASSERT_TRUE(lastMonth);
  ASSERT_EQ(lastMonth->items.size(), 1);
  EXPECT_EQ(lastMonth->items.first().note.noteId, elsewhere);
}

TEST_F(HomeAssistantSourcesTest, APeriodsTopNamesAreItsNotesTagsAndFoldersMostUsedFirst) {
  const QTimeZone utc = QTimeZone::utc();
  const QDate today = clock.now().toDateTime(utc).date();
  const QString a = notes->createNote(u"A\n"_s)->id;
  const QString b = notes->createNote(u"B\n"_s)->id;
  const QString c = notes->createNote(u"C\n"_s)->id;
  const QString old = notes->createNote(u"Old\n"_s)->id;
  placed.insert(old, today.addMonths(-1));
  // Budget is on a and b, so it counts 2; q3 is on a alone, so it counts 1. Old tag belongs to a
  // note placed a month back and must not count at all.
  const QHash<QString, QStringList> tags{{a, {u"Budget"_s, u"q3"_s}}, {b, {u"Budget"_s}}, {c, {}}, {old, {u"Old tag"_s}}};
  // Planning counts 2, from a and c. Work holds both notes just as often but is not expected among
  // the names, since it is the parent and not the folder the notes are in. b has no entry and gets
  // an empty list, like a note outside folders.
  const QHash<QString, QStringList> folders{{a, {u"Work"_s, u"Planning"_s}}, {c, {u"Work"_s, u"Planning"_s}}};

  // The tasks callback stays unset in this test, so the summary has to come out without calling
  // it: calling an empty std::function throws.
  HomeAssistantSources::Inputs inputs;
  inputs.notes = notes.get();
  inputs.placedDay = [this](const QString &id) -> std::optional<QDate> {
    return placed.contains(id) ? std::optional<QDate>(placed.value(id)) : std::nullopt;
  };
  inputs.tagsOf = [&tags](const QString &id) {
    QList<Tag> out;
    for (const QString &name : tags.value(id)) {
      Tag tag;
      tag.name.v = name;
      out.append(tag);
    }
    return out;
  };
  inputs.foldersOf = [&folders](const QString &id) { return folders.value(id); };
  inputs.zone = utc;
  const HomeAssistantSources sources(inputs);
  const std::optional<PeriodSummary> summary =
      sources.periodSummary(RecapPeriod::containing(today, RecapKind::day, Qt::Monday));
  ASSERT_TRUE(summary);
  // "Budget" twice, the note's own folder twice, "q3" once; the other day's tag never.
  EXPECT_EQ(summary->topNames, (QStringList{u"Budget"_s, u"Planning"_s, u"q3"_s}));
  // What the panel asks about the period then names the first.
  const QStringList asks = periodAskSuggestions(summary->period, summary, today);
  ASSERT_EQ(asks.size(), 3);
  EXPECT_EQ(asks.last(), u"What did I decide about Budget?"_s);
}

}  // namespace
}  // namespace tuvo
