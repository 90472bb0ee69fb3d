// A recap's requests over many notes are the same whether their context is made on the
// interface thread or away from it; a period's job gathered on a worker is the one gathered
// from scratch, also when what it reads changes meanwhile; which notes may be read is what a
// look-up of each note by id says; a line is rewritten as a tag line exactly when the full
// cleaning rewrites it; and the sidebar's schedule built with what earlier builds kept is the
// one built afresh.
#include "ai/answers/answer_context.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_maker.h"
#include "ai/recaps/recap_schedule.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "core/give_way.h"
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QSemaphore>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::ScriptedProvider;

const RecapPeriod kMonth{RecapKind::month, QDate(2026, 2, 1)};

// Lines that are, nearly are or are not tag lines once cleaned.
const QStringList kLines{
    u"TITLE: A cover"_s,       u"  - highlight : the garden"_s, u"1) Next: call the bank"_s, u"**Quote**: said so"_s,
    u"TI**TLE: joined"_s,      u"\u200bLINE: hidden mark"_s,    u"moment\t:\t spaced"_s,    u"10:30 call"_s,
    u"note: not a tag"_s,      u"https://example.com/a:b"_s,    u"Topic:"_s,                u"• TOPIC: bullet"_s,
    u"Plain words only"_s,     u"NEXT\u2028: line break"_s,     u"2. Title - no colon"_s,   u"Ab: cd"_s,
    u"HIGHLIGHT:"_s,           u"\u0007TITLE:bell"_s,           u"- [ ] a task"_s,          u"- [x] done: yes"_s,
};

// The cleaning of one line as it is written out in full, every step run on every line.
QString cleanedInFull(const QString &line) {
  static const Regex kControls(u"[\\u0000-\\u001f\\u007f-\\u009f\\u200b-\\u200f\\u202a-\\u202e\\u2066-\\u2069]"_s,
                               Regex::Global);
  static const Regex kSpaces(u"\\s+"_s, Regex::Global);
  static const Regex kBullet(u"^(?:[-*\u2022]|\\d+[.)])\\s*"_s);
  static const Regex kTagged(u"^([A-Za-z]+)\\s*:\\s*(.*)$"_s);
  static const QStringList kTags{u"TITLE"_s, u"HIGHLIGHT"_s, u"QUOTE"_s, u"TOPIC"_s, u"MOMENT"_s, u"LINE"_s, u"NEXT"_s};
  QString probe = kControls.replace(line, u" ");
  probe.remove(u"**"_s);
  probe = text::trim(kSpaces.replace(probe, u" "));
  probe = kBullet.replace(probe, u"");
  const RegexMatch m = kTagged.match(probe);
  if (!m.hasMatch() || !kTags.contains(m.captured(1).toUpper())) return line;
  return m.captured(1) + u" - "_s + m.captured(2);
}

TEST(RecapContextCleaning, ALineIsRewrittenExactlyWhenTheFullCleaningRewritesIt) {
  QRandomGenerator random(142);
  const QString alphabet = u"TITLEtitleNXQUOHGMPnextquo:: **-•1.)\t\u200b\u0085\u2028\u00a0ab9"_s;
  QStringList lines = kLines;
  for (int i = 0; i < 3000; ++i) {
    QString line;
    const int size = random.bounded(1, 16);
    for (int k = 0; k < size; ++k) line.append(alphabet[random.bounded(alphabet.size())]);
    if (random.bounded(3) == 0) line.prepend(kLines[random.bounded(kLines.size())].left(random.bounded(8)));
    lines.append(line);
  }
  for (const QString &line : std::as_const(lines)) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(ContextNote::create(u"id"_s, line, line, Instant()).text, cleanedInFull(line));
  }
  // A text of many lines, only some of which could be tags.
  const QString text = lines.mid(0, 400).join(u'\n');
  QStringList each;
  for (const QString &line : text.split(u'\n')) each.append(cleanedInFull(line));
  EXPECT_EQ(cleanContextText(text), each.join(u'\n'));
}

class RecapMakingScaleTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    setNowMs(Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc())).toMillis());
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
  }

  RecapInputs inputs() const {
    RecapInputs in = noteStoreRecapInputs(*notes, QTimeZone::utc(), recap_test::placedOn(days));
    in.openTasks = openTasks;
    in.doneTasks = doneTasks;
    return in;
  }

  // Many notes on every day of the month, their lines drawn from the tag-like ones, with tasks.
  void fill(int count) {
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
      QStringList body{u"Note %1 "_s.arg(i) + kLines[random.bounded(kLines.size())]};
      for (int k = random.bounded(1, 6); k > 0; --k) body.append(kLines[random.bounded(kLines.size())]);
      const QString id = notes->createNote(body.join(u'\n'))->id;
      days.insert(id, kMonth.first.addDays(random.bounded(int(kMonth.dayCount()))));
      ids.append(id);
      if (i % 5 == 0) openTasks.append({u"open-%1"_s.arg(i), id, u"Open task %1"_s.arg(i), std::nullopt});
      if (i % 7 == 0)
        doneTasks.append({u"done-%1"_s.arg(i), id, u"Done: task %1"_s.arg(i),
                          Instant::fromDateTime(days[id].startOfDay(QTimeZone::utc())).toMillis() + 3600000});
    }
  }
  // Some notes of the first week go, in every way a note can stop being read: that part's
  // digest is then left out of the final request, the others' are not.
  void takeSomeAway() {
    QStringList first;
    for (const QString &id : std::as_const(ids))
      if (days[id] < kMonth.first.addDays(7)) first.append(id);
    ASSERT_GE(first.size(), 7);
    notes->hideNotes({first[0], first[1]});
    notes->archiveNotes({first[2], first[3]});
    notes->trashNotes({first[4]});
    notes->deleteNotes({first[5], first[6]});
  }

  // The requests of a making of `plan` whose context is made away from the interface thread
  // from `awayFrom` items on.
  QList<AnswerRequest> requestsOf(const RecapPlan &plan, qsizetype awayFrom) {
    RecapMaker maker(*notes, *chats, clock, scheduler, QTimeZone::utc());
    maker.setContextAwayFrom(awayFrom);
    ScriptedProvider provider;
    provider.onAsked = [&provider](const AnswerRequest &r) {
      provider.replies.push_back({u"TITLE: Digest\nNEXT: more of "_s + r.notes.value(0).title});
    };
    RecapMaker::Making m;
    m.plan = plan;
    m.stats = [this] { return RecapStats::gather(kMonth, inputs()); };
    m.requester = std::make_shared<RecapRequester>(RecapRequester{&provider});
    m.option = cloudModelOption();
    m.progress = [](int, int) {};
    m.stopped = [] { return false; };
    m.zoneName = u"UTC"_s;
    std::optional<RecapOutcome> outcome;
    auto run = [](RecapMaker &mk, RecapMaker::Making mm, std::weak_ptr<void> l,
                  std::optional<RecapOutcome> &out) -> QCoro::Task<void> { out = co_await mk.make(std::move(mm), l); };
    auto task = run(maker, std::move(m), life, outcome);
    QElapsedTimer waited;
    waited.start();
    while (!outcome && waited.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (!outcome) QThread::msleep(1);
    }
    EXPECT_TRUE(outcome && std::holds_alternative<RecapMade>(*outcome));
    digests = maker.digests();
    return provider.asked;
  }

  // A recap store whose gatherings run on a worker: what they read is copied here.
  std::unique_ptr<RecapStore> workerStore() {
    RecapStoreOptions o;
    o.chats = chats.get();
    o.file = file.get();
    o.notes = notes.get();
    o.inputs = [this] {
      RecapInputs in = inputs();
      recap_test::detachBehindGate(in, days, gate, sourceChanges);
      return in;
    };
    o.weekStart = [] { return int(Qt::Sunday); };
    o.zone = QTimeZone::utc();
    o.clock = &clock;
    o.scheduler = &scheduler;
    return std::make_unique<RecapStore>(std::move(o));
  }
  static void untilGathered(const RecapStore &store) {
    QElapsedTimer waited;
    waited.start();
    while (store.gathering() && waited.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (store.gathering()) QThread::msleep(1);
    }
  }
  // The month's job once a worker has gathered it; `gatherings` counts the asks that found one under way.
  static RecapJob gatheredJob(const RecapStore &store, int &gatherings) {
    for (int i = 0; i < 10; ++i) {
      if (std::optional<RecapJob> job = store.readyJob(kMonth)) return *job;
      gatherings += store.gathering() ? 1 : 0;
      untilGathered(store);
    }
    ADD_FAILURE() << "no job was kept";
    return {};
  }

  QHash<QString, QDate> days;
  quint64 sourceChanges = 0;  // of the note days
  std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);  // shut
  QStringList ids;
  QList<RecapTask> openTasks, doneTasks;
  QList<std::pair<QString, RecapPartDigest>> digests;
  std::shared_ptr<int> life = std::make_shared<int>(0);
  std::unique_ptr<ChatStore> chats;
};

TEST_F(RecapMakingScaleTest, ContextMadeAwayFromTheInterfaceThreadEqualsTheOneMadeThere) {
  fill(600);
  const RecapPlan plan = RecapMaker(*notes, *chats, clock, scheduler, QTimeZone::utc())
                             .plan(RecapMaterial::gather(kMonth, inputs()));
  ASSERT_EQ(plan.parts.size(), 4);
  // Notes that go after the plan was made are left out of the context either way.
  takeSomeAway();

  const QList<AnswerRequest> here = requestsOf(plan, std::numeric_limits<qsizetype>::max());
  const auto digestsHere = digests;
  const QList<AnswerRequest> away = requestsOf(plan, 0);
  ASSERT_EQ(here.size(), 5);
  ASSERT_EQ(away.size(), here.size());
  for (qsizetype i = 0; i < here.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(away[i].question, here[i].question);
    EXPECT_EQ(away[i].notes, here[i].notes);
  }
  EXPECT_EQ(digests, digestsHere);
  EXPECT_FALSE(digestsHere.value(0).second.titles.isEmpty());
}

TEST_F(RecapMakingScaleTest, AJobGatheredOnAWorkerIsTheOneGatheredFromScratchAlsoWhenWhatItReadsChangesMeanwhile) {
  fill(600);
  takeSomeAway();
  std::unique_ptr<RecapStore> store = workerStore();
  const auto expectFresh = [this](const RecapJob &job) {
    const RecapInputs in = inputs();  // no cache: everything worked out here, afresh
    const RecapMaterial material = RecapMaterial::gather(kMonth, in);
    EXPECT_EQ(job.plan.material.items, material.items);
    EXPECT_EQ(job.plan.material.noteUpdates, material.noteUpdates);
    EXPECT_EQ(job.plan.material.gone, material.gone);
    EXPECT_EQ(job.stats, RecapStats::gather(kMonth, in));
  };
  EXPECT_FALSE(store->readyJob(kMonth)) << "the first ask begins a gathering and waits for none";
  EXPECT_TRUE(store->gathering());
  gate->release();
  int gatherings = 0;
  expectFresh(gatheredJob(*store, gatherings));
  EXPECT_EQ(gatherings, 1);
  ASSERT_TRUE(store->readyJob(kMonth)) << "kept while nothing changed";

  QRandomGenerator random(11);
  const auto anyLive = [&] {
    QString id;
    while (!notes->findLiveNote(id)) id = ids[random.bounded(ids.size())];
    return id;
  };
  const auto onDay = [&] { return kMonth.first.addDays(random.bounded(int(kMonth.dayCount()))); };
  struct Change {
    const char *name;
    std::function<void()> apply;
  };
  const QList<Change> changes{
      {"an edit", [&] { notes->updateContentFromEditor(anyLive(), u"Edited %1"_s.arg(random.generate()), {}); }},
      {"a new note",
       [&] {
         ids.append(notes->createNote(u"New %1"_s.arg(random.generate()))->id);
         days.insert(ids.last(), onDay());
       }},
      {"a note moved to another day",
       [&] {
         days.insert(anyLive(), onDay());
         ++sourceChanges;
       }},
      {"a task done", [&] { doneTasks.append({u"late-%1"_s.arg(random.generate()), anyLive(), u"Late"_s, 1772000000000}); }},
      {"an open task taken away", [&] { openTasks.removeFirst(); }},
      {"a note hidden", [&] { notes->hideNotes({anyLive()}); }},
      {"a note trashed", [&] { notes->trashNotes({anyLive()}); }},
      {"a note deleted", [&] { notes->deleteNotes({anyLive()}); }},
  };
  for (int round = 0; round < 40; ++round) {
    const Change &change = changes[random.bounded(changes.size())];
    SCOPED_TRACE(std::string(change.name) + " in round " + std::to_string(round));
    change.apply();
    if (round % 2 == 1) {
      gate->acquire();
      ASSERT_FALSE(store->readyJob(kMonth));
      ASSERT_TRUE(store->gathering());
      const Change &meanwhile = changes[random.bounded(changes.size())];
      SCOPED_TRACE(std::string("meanwhile ") + meanwhile.name);
      meanwhile.apply();
      gate->release();
      // What the first gathering read changed: its job is not kept, the next is gathered afresh.
      expectFresh(gatheredJob(*store, gatherings));
    } else {
      expectFresh(gatheredJob(*store, gatherings));
    }
  }

  // A store gone while its worker gathers.
  notes->updateContentFromEditor(anyLive(), u"Last"_s, {});
  gate->acquire();
  ASSERT_FALSE(store->readyJob(kMonth));
  store.reset();
  gate->release();
  givingWayPool().waitForDone();
  QCoreApplication::processEvents();
}

// Every row unfolded, with its counts, state and notes; what selecting each note unfolds.
QStringList describeSchedule(const RecapPeriodSchedule &schedule, const QList<Note> &notes) {
  QSet<RecapPeriod> expanded;
  QList<RecapScheduleRow> rows;
  for (int depth = 0; depth < 4; ++depth) {
    rows = schedule.rows(expanded);
    for (const RecapScheduleRow &row : std::as_const(rows))
      if (const std::optional<RecapPeriod> period = recapRowPeriod(row)) expanded.insert(*period);
  }
  QStringList out;
  for (const RecapScheduleRow &row : std::as_const(rows)) {
    QString line = QString::number(recapRowDepth(row)) + u' ';
    if (const std::optional<RecapPeriod> period = recapRowPeriod(row))
      line += debugText(*period) + u' ' + debugText(schedule.countsOf(*period)) + u' ' +
              debugText(schedule.stageOf(*period));
    if (const auto *day = std::get_if<RecapDayRow>(&row))
      for (const Note &note : day->notes) line += u' ' + note->id;
    out.append(line);
  }
  for (const Note &note : notes) {
    QStringList unfolded;
    for (const RecapPeriod &period : schedule.unfoldFor(note->id)) unfolded.append(debugText(period));
    out.append(note->id + u" unfolds "_s + unfolded.join(u", "_s));
  }
  return out;
}

TEST_F(RecapMakingScaleTest, TheScheduleBuiltWithWhatEarlierBuildsKeptIsTheOneBuiltAfresh) {
  fill(400);
  // Half the notes are placed on a day; the others count on the day of their last change.
  QHash<QString, QDate> placed;
  for (qsizetype i = 0; i < ids.size(); i += 2) placed.insert(ids[i], days[ids[i]]);
  const auto cache = std::make_shared<RecapScheduleCache>();
  const auto build = [&](std::shared_ptr<RecapScheduleCache> kept) {
    RecapScheduleInputs in;
    in.inTimeZone = [](Instant at) { return at.toDateTime(QTimeZone(-5 * 3600)); };
    in.notes = notes->notes();
    in.now = clock.now();
    in.noteDay = [&placed](const QString &id) -> std::optional<QDate> {
      if (const auto it = placed.constFind(id); it != placed.constEnd()) return *it;
      return std::nullopt;
    };
    in.doneTasks = doneTasks;
    in.cache = std::move(kept);
    in.zoneKey = u"-5"_s;
    return RecapPeriodSchedule(std::move(in));
  };
  QRandomGenerator random(5);
  const auto anyLive = [&] {
    QString id;
    while (!notes->findLiveNote(id)) id = ids[random.bounded(ids.size())];
    return id;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Edits land on other days as the clock moves on, back into the month now and then.
    clock.advance(std::chrono::hours(random.bounded(1, 40)));
    for (int k = random.bounded(1, 4); k > 0; --k) switch (random.bounded(7)) {
        case 0: notes->updateContentFromEditor(anyLive(), u"Edited %1"_s.arg(random.generate()), {}); break;
        case 1: ids.append(notes->createNote(u"New %1"_s.arg(round))->id); break;
        case 2: notes->hideNotes({anyLive()}); break;
        case 3: notes->archiveNotes({anyLive()}); break;
        case 4: notes->deleteNotes({anyLive()}); break;
        case 5: placed.insert(anyLive(), kMonth.first.addDays(random.bounded(40))); break;
        default: doneTasks.append({u"d%1"_s.arg(random.generate()), anyLive(), u"Done"_s, clock.now().toMillis()});
      }
    const QList<Note> now = notes->notes();
    EXPECT_EQ(describeSchedule(build(cache), now), describeSchedule(build(nullptr), now));
  }
}

TEST_F(RecapMakingScaleTest, TheReadableNotesAreThoseALookUpOfEachNoteFinds) {
  fill(300);
  const RecapMaterial material = RecapMaterial::gather(kMonth, inputs());
  takeSomeAway();
  QSet<QString> byLookUp;
  for (const RecapItem &item : material.items) {
    const std::optional<Note> note = notes->findNote(item.note.noteId);
    if (note && !(*note)->archivedAt && !(*note)->trashedAt && notes->findLiveNote(item.note.noteId))
      byLookUp.insert(item.note.noteId);
  }
  const QSet<QString> readable = readableItemNotes(material.items, readableNotesOf(*notes));
  EXPECT_EQ(readable, byLookUp);
  EXPECT_LT(readable.size(), QSet<QString>(ids.begin(), ids.end()).size());
  EXPECT_EQ(formatTasksForContext(material.items, *notes, clock.now(), QTimeZone::utc()),
            formatTasksForContext(material.items, byLookUp, clock.now(), QTimeZone::utc()));
}

}  // namespace
}  // namespace tuvo
