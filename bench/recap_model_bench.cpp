// Fitting a recap's read set of 2 000 note ids into its byte budget (goal <= 2 ms), and
// gathering a year's material over 10 000 notes with tasks and voice notes (goal <= 16 ms),
// as the store does and for the first time in a run.
#include "ai/recaps/golomb_set.h"
#include "ai/recaps/recap_material.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace tuvo;

void GolombFit2000(benchmark::State &state) {
  QStringList ids;
  for (int i = 0; i < 2000; ++i) ids.append(u"note-"_s + QString::number(quint64(i) * 2654435761u, 36));
  const GolombSet keys = GolombSet::fromKeys(ids, kAllNotesSeed);
  for (auto _ : state) {
    // A budget the default scale misses, so the search runs to its end.
    GolombSet fitted = keys.fit(1500);
    benchmark::DoNotOptimize(fitted);
  }
}
BENCHMARK(GolombFit2000)->Unit(benchmark::kMillisecond);

RecapInputs yearOfNotes(const QTimeZone &zone = QTimeZone::utc()) {
  QRandomGenerator random(2026);
  RecapInputs in;
  const QDateTime start(QDate(2025, 6, 1), QTime(9, 0), QTimeZone::utc());
  for (int i = 0; i < 10000; ++i) {
    NoteData d;
    d.id = u"note-"_s + QString::number(i);
    QString body = u"Note "_s + QString::number(i) + u'\n';
    while (body.size() < 2000) body += u"Some words about the garden and the week ahead.\n"_s;
    d.body = body;
    d.updatedAt = Instant::fromDateTime(start.addSecs(qint64(random.bounded(500)) * 86400 + random.bounded(86400)));
    d.createdAt = d.updatedAt;
    if (i % 20 == 0) {
      VoiceAttachment voice;
      voice.durationMs = 600000;
      Transcript transcript;
      for (int s = 0; s < 200; ++s)
        transcript.segments.append({s * 3000, s * 3000 + 3000, u"we talked about the plan for the beds "_s.repeated(2), std::nullopt});
      voice.transcript = transcript;
      d.attachments.append(Attachment(0, u"hash-"_s + d.id, QByteArray(32, 'k'), u"audio/mp4"_s, 10, d.id, voice));
    }
    in.notes.append(Note(std::move(d)));
  }
  for (int i = 0; i < 20000; ++i) {
    // As a task list gives them: the note's own id.
    const QString noteId = in.notes[random.bounded(10000)]->id;
    const std::optional<qint64> done =
        i % 2 ? std::optional<qint64>(start.addSecs(qint64(random.bounded(500)) * 86400).toMSecsSinceEpoch()) : std::nullopt;
    (done ? in.doneTasks : in.openTasks).append({u"task-"_s + QString::number(i), noteId, u"Water the beds"_s, done});
  }
  // As the recap store gives them.
  in.dayOf = [zone](Instant at) { return at.toDateTime(zone).date(); };
  in.zoneKey = QString::fromUtf8(zone.id());
  in.zone = zone;
  return in;
}

// As the recap store gathers: its cache holds what the notes gave the last time.
void GatherYear(benchmark::State &state) {
  RecapInputs in = yearOfNotes();
  in.cache = std::make_shared<RecapGatherCache>();
  const RecapPeriod year{RecapKind::year, QDate(2026, 1, 1)};
  for (auto _ : state) {
    RecapMaterial material = RecapMaterial::gather(year, in);
    benchmark::DoNotOptimize(material);
  }
}
BENCHMARK(GatherYear)->Unit(benchmark::kMillisecond);

// The first gathering of a run: every note's text and voice pieces worked out.
void GatherYearFresh(benchmark::State &state) {
  const RecapInputs in = yearOfNotes();
  const RecapPeriod year{RecapKind::year, QDate(2026, 1, 1)};
  for (auto _ : state) {
    RecapMaterial material = RecapMaterial::gather(year, in);
    benchmark::DoNotOptimize(material);
  }
}
BENCHMARK(GatherYearFresh)->Unit(benchmark::kMillisecond);

// The same in a zone with summer time, as most people's is.
void GatherYearFreshInZone(benchmark::State &state) {
  const RecapInputs in = yearOfNotes(QTimeZone("Europe/Berlin"));
  const RecapPeriod year{RecapKind::year, QDate(2026, 1, 1)};
  for (auto _ : state) {
    RecapMaterial material = RecapMaterial::gather(year, in);
    benchmark::DoNotOptimize(material);
  }
}
BENCHMARK(GatherYearFreshInZone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
