// A period's material for the assistant: the live notes of the period (placed or last
// edited in it), their recordings and the counts; hidden, trashed and archived notes never.
#include "ui/home/home_assistant_sources.h"

#include "model/note_store.h"
#include "store/json_file_store.h"
#include "tasks/task_list.h"
#include "testing/fake_clock.h"
#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class HomeAssistantSourcesTest : public testing::RecordStoreFixture {
protected:
  void SetUp() override {
    RecordStoreFixture::SetUp();
    testing::waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    testing::waitFor(notes->load());
  }
  QString withRecording(const QString &body, qint64 durationMs) {
    const Note note = notes->createNote(body);
    VoiceAttachment voice;
    voice.durationMs = durationMs;
    Transcript transcript;
    transcript.segments = {TranscriptSegment{0, 1000, u"We agreed on the budget."_s, std::nullopt}};
    voice.transcript = transcript;
    const Attachment attachment(body.size(), QString(64, u'b'), QByteArray(), u"audio/mp4"_s, 10, std::nullopt, voice);
    notes->updateContent(note->id, body + u"\uFFFC"_s, {}, QList<Attachment>{attachment}, std::nullopt, false);
    return note->id;
  }
  std::unique_ptr<NoteStore> notes;
  QHash<QString, QDate> placed;
};

TEST_F(HomeAssistantSourcesTest, APeriodsMaterialHoldsOnlyItsLiveNotesAndCountsThem) {
  const QTimeZone utc = QTimeZone::utc();
  const QDate today = clock.now().toDateTime(utc).date();
  const QString kept = notes->createNote(u"Plan\nbudget talk\n"_s)->id;
  const QString recorded = withRecording(u"Standup\n"_s, 61000);
  const QString hidden = notes->createNote(u"Hidden budget\n"_s)->id;
  const QString trashed = notes->createNote(u"Trashed budget\n"_s)->id;
  const QString archived = notes->createNote(u"Archived budget\n"_s)->id;
  const QString elsewhere = notes->createNote(u"Placed last month\n"_s)->id;
  notes->hideNotes({hidden});
  notes->trashNotes({trashed});
  notes->archiveNotes({archived});
  placed.insert(elsewhere, today.addMonths(-1));

  HomeAssistantSources::Inputs inputs;
  inputs.notes = notes.get();
  inputs.placedDay = [this](const QString &id) -> std::optional<QDate> {
    return placed.contains(id) ? std::optional<QDate>(placed.value(id)) : std::nullopt;
  };
  inputs.tasks = [] { return TaskList{}; };
  inputs.zone = utc;
  const HomeAssistantSources sources(inputs);
  const std::optional<PeriodSummary> summary =
      sources.periodSummary(RecapPeriod::containing(today, RecapKind::day, Qt::Monday));
  ASSERT_TRUE(summary);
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

}  // namespace
}  // namespace tuvo
