// Choosing the notes a question reads, on the interface thread, over 10,000 notes of about 2 KB
// and 50 recordings with one-hour transcripts (goal < 100 ms a question). Nothing is indexed:
// every visible and archived note is read for every question.
#include "ai/answers/answer_context.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "await_future.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 10000;
constexpr int kRecordings = 50;
// Milliseconds, as Instant::fromMillis reads it below. The notes' times and the benchmark's `now`
// are offsets from this one value, so their ages do not change with the day of the run.
constexpr qint64 kBase = 1'700'000'000'000;

const QStringList kWords{
    u"meeting"_s, u"budget"_s,  u"groceries"_s, u"milk"_s,    u"launch"_s,  u"review"_s,   u"design"_s,
    u"call"_s,    u"Friday"_s,  u"plan"_s,      u"ideas"_s,   u"trip"_s,    u"book"_s,     u"garden"_s,
    u"invoice"_s, u"draft"_s,   u"hotel"_s,     u"flight"_s,  u"recipe"_s,  u"tomatoes"_s, u"client"_s,
    u"deadline"_s, u"the"_s,    u"and"_s,       u"with"_s,    u"for"_s,     u"we"_s,       u"should"_s,
    u"school"_s,  u"dentist"_s, u"boiler"_s,    u"quote"_s,   u"Lisbon"_s,  u"Porto"_s,    u"Kyoto"_s};

// Each word gets a number from 0 to 59, which makes 35 * 60 = 2,100 different tokens. A note of
// 180 tokens therefore holds a given one, such as budget7, about 8 times in 100, while the bare
// word is just the start of a token.
QString words(QRandomGenerator &rng, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(kWords[int(rng.bounded(kWords.size()))] + QString::number(rng.bounded(60)));
  return out.join(u' ');
}

// About 2 KB of body in 20 lines.
tuvo::json::Object textNote(QRandomGenerator &rng, int i) {
  QStringList lines;
  for (int l = 0; l < 20; ++l) lines.append(words(rng, 9));
  // Creation times lie 1 ms apart and update times 1 s apart, so the last text note, 9,999, was
  // updated 9,999 s after kBase.
  return {{u"id"_s, u"note-%1"_s.arg(i)},
          {u"body"_s, lines.join(u'\n')},
          {u"createdAt"_s, kBase + i},
          {u"updatedAt"_s, kBase + i * 1000}};
}

// One hour of speech: a segment every five seconds, two speakers.
tuvo::json::Object recordingNote(QRandomGenerator &rng, int i) {
  tuvo::json::Array segments;
  // Gives 720 segments, each 4.8 s long with a 0.2 s gap after it. The speaker changes every 20 s:
  // segments starting at 0 to 15,000 ms get 0, those at 20,000 to 35,000 ms get 1.
  for (qint64 s = 0; s < 3600 * 1000; s += 5000)
    segments.append(tuvo::json::Object{{u"s"_s, s}, {u"e"_s, s + 4800}, {u"t"_s, words(rng, 12)}, {u"sp"_s, (s / 20000) % 2}});
  const tuvo::json::Object transcript{
      {u"lang"_s, u"en"_s}, {u"engine"_s, u"e"_s}, {u"at"_s, 1}, {u"segments"_s, segments}};
  // The offset is the place of the U+FFFC character in the body below: nine letters of "Recording"
  // and a line break come before it, so it stands at index 10. Change the two together.
  const tuvo::json::Object voice{{u"kind"_s, u"voice"_s},
                                 {u"offset"_s, 10},
                                 {u"hash"_s, u"h%1"_s.arg(i)},
                                 {u"key"_s, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                                 {u"mime"_s, u"audio/mp4"_s},
                                 {u"durationMs"_s, 3600 * 1000},
                                 {u"transcript"_s, transcript}};
  return {{u"id"_s, u"rec-%1"_s.arg(i)},
          {u"body"_s, u"Recording\n\uFFFC"_s},
          {u"attachments"_s, tuvo::json::Array{voice}},
          {u"createdAt"_s, kBase + i},
          {u"updatedAt"_s, kBase + i * 7000}};
}

// The members' order matters: `file` takes its folder from `dir`, and `store` works on `file`.
// Members are made from the top down and destroyed from the bottom up, so the folder outlives
// both.
struct Library {
  Library() : file(u"tuvo-notes.json"_s, optionsIn(dir)) {
    await(file.load());
    // A fixed seed gives the same notes in every run. The recordings draw from the generator after
    // the text notes, so a change to kNotes changes the transcripts too.
    QRandomGenerator rng(11);
    tuvo::json::Array notes;
    for (int i = 0; i < kNotes; ++i) notes.append(textNote(rng, i));
    for (int i = 0; i < kRecordings; ++i) notes.append(recordingNote(rng, i));
    // The notes go into the file before the store is made and loaded, so that its load finds them.
    file.put(u"notes.v2"_s, tuvo::json::Object{{u"notes"_s, notes}, {u"tombstones"_s, tuvo::json::Array{}}});
    store = std::make_unique<tuvo::NoteStore>(file);
    await(store->load());
    // As the app does after its first frame.
    await(store->warmSearch());
  }
  ~Library() {
    // The store holds on to the file, so it goes first.
    store.reset();
    file.dispose();
  }
  static tuvo::JsonFileStore::Options optionsIn(const QTemporaryDir &dir) {
    tuvo::JsonFileStore::Options options;
    options.folder = dir.path();
    return options;
  }

  QTemporaryDir dir;
  tuvo::JsonFileStore file;
  std::unique_ptr<tuvo::NoteStore> store;
};

// Built at the first call and shared by all five questions. That call comes before the timed loop
// and after main has made the application object whose event loop await() runs.
Library &library() {
  static Library shared;
  return shared;
}

// Questions as a person asks them: common words (many notes match), rare ones, a date word,
// a quoted phrase, and words no note holds.
const QStringList kQuestions{u"what did we decide about the budget7 for the launch?"_s,
                             u"which hotel12 did I book in Lisbon3"_s,
                             u"what did I write yesterday about the boiler"_s,
                             u"\"quote5 dentist\" and the invoice"_s,
                             u"zebra crossings near the aquarium"_s};

void BM_SelectContextNotes(benchmark::State &state) {
  Library &lib = library();
  const QString &question = kQuestions[state.range(0)];
  // One second after the newest text note's update. In UTC a midnight falls 6,400 s after kBase,
  // so the update times lie on both sides of it, which gives the question with "yesterday"
  // something to tell apart.
  const tuvo::Instant now = tuvo::Instant::fromMillis(kBase + qint64(kNotes) * 1000);
  qint64 matching = 0;
  std::vector<double> samples;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const tuvo::ContextSelection selection = tuvo::selectContextNotes(
        tuvo::kCloudContextBudget, std::nullopt, question, std::nullopt, *lib.store, now);
    samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    matching = selection.matching;
    benchmark::DoNotOptimize(selection.notes.size());
  }
  std::sort(samples.begin(), samples.end());
  // With 15 samples this is index 7, the true middle. It needs at least one sample, which the
  // fixed iteration count provides.
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["matching"] = double(matching);
  // Should read 10,050, the text notes and the recordings together; another figure means that the
  // library did not load whole.
  state.counters["notes"] = double(lib.store->live().size() + lib.store->archived().size());
}
// The range includes both ends and indexes kQuestions, so it must change with the length of that
// list.
BENCHMARK(BM_SelectContextNotes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
