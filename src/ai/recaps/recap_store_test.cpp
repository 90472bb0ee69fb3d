// The recap store over real note and chat stores and the real assistant controller with a
// scripted cloud provider: starting a making, how its end is classified, and recaps rewritten
// when a note they read goes away.
#include "ai/recaps/recap_store.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/testdata/recap_store_fixture.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "model/note_store.h"
#include "core/json/json.h"
#include "testing/model/note_store_fixture.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::ScriptedProvider;
using recap_test::unreachable;
const QDate &kToday = recap_test::kWednesday;
const RecapPeriod &kWeek = recap_test::kPastWeek;

class RecapStoreTest : public recap_test::RecapStoreFixture {};

// Seven notes, one a day, are made into a recap in two requests: a digest of the notes, then the
// recap itself. Each case scripts the replies to those requests and checks what make returns and
// which run is left behind.
TEST_F(RecapStoreTest, AMakingEndsAsMadeOrWithItsFailureClassified) {
  for (int i = 0; i < 7; ++i) noteOn(kWeek.first.addDays(i), u"Note %1"_s.arg(i));
  struct Case {
    const char *name;
    std::vector<ScriptedProvider::Reply> replies;
    bool signedIn;
    bool made;
    std::optional<RecapEnd> failure;
    int failedPart;
    int requests;
  };
  // The same broken connection is classified by when it comes: offline when nothing was answered
  // yet, failed once an answer came, with the failed part counted from 1. Both count as made,
  // since the making ran to its end. A signed-out start returns false without a request, yet still
  // leaves a run that carries its failure.
  const QList<Case> cases{
      {"answered", {}, true, true, std::nullopt, 0, 2},
      {"first request unreachable", {unreachable()}, true, true, RecapEnd::offline, 1, 1},
      {"unreachable after an answer", {{u"A digest"_s}, unreachable()}, true, true, RecapEnd::failed, 2, 2},
      {"signed out: refused before any request", {}, false, false, RecapEnd::signIn, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    store = makeStore();  // no digests kept from the case before
    account.in = c.signedIn;
    cloud->asked.clear();
    cloud->replies.assign(c.replies.begin(), c.replies.end());
    std::optional<std::pair<int, int>> during;
    // Progress can only be seen while a request is being asked, because the run is gone or failed
    // by the time make returns. With two requests the last one overwrites the first.
    cloud->onAsked = [&](const AnswerRequest &) { during = store->progressOf(kWeek); };
    EXPECT_EQ(make(kWeek), c.made);
    EXPECT_EQ(cloud->asked.size(), c.requests);
    EXPECT_FALSE(store->current().has_value());
    const std::optional<RecapRun> run = store->runFor(kWeek);
    // Only a failure leaves a run behind. A making that succeeded takes its run away.
    ASSERT_EQ(run.has_value(), c.failure.has_value());
    if (run) {
      EXPECT_EQ(run->failure, c.failure);
      EXPECT_EQ(run->failedPart, c.failedPart);
      EXPECT_FALSE(store->progressOf(kWeek).has_value());
    }
    if (c.requests > 0) {
      ASSERT_TRUE(during.has_value());
      // Two steps in total, one digest and one final answer, whichever request was the last to be
      // asked.
      EXPECT_EQ(during->second, 2);
    }
  }
  // Too little to say: nothing starts.
  const RecapPeriod quiet{RecapKind::week, QDate(2025, 12, 21)};
  // One note is below the week's minimum, so make refuses. Unlike the signed-out case, this leaves
  // no run and so no failure to show.
  noteOn(quiet.first, u"Alone"_s);
  cloud->asked.clear();
  EXPECT_FALSE(make(quiet));
  EXPECT_FALSE(store->runFor(quiet).has_value());
  EXPECT_TRUE(cloud->asked.isEmpty());
}

// A press of Create asks for the period's job in the sheet, in make and in the sheet's
// refresh: it is worked out once while nothing it reads changed, and afresh after any change
// to the notes, here or from elsewhere, even within the same turn of the event loop.
TEST_F(RecapStoreTest, AJobIsWorkedOutAgainOnlyAfterWhatItReadsChanged) {
  // Counts the calls to tagsOf, which only a fresh gathering makes. An unchanged count therefore
  // means the kept job was given again.
  int looks = 0;
  // Empty at first, so the inputs name no state of their sources. The hook reads it by reference,
  // so a value set later in the test counts from the next request for inputs.
  std::optional<quint64> sources;
  adjustInputs = [&](RecapInputs &in) {
    in.tagsOf = [&looks](const QString &) {
      ++looks;
      return QList<Tag>{};
    };
    in.sourcesRevision = sources;
  };
  // One told of each change before the recap store: what it asks for then is fresh too.
  QObject toldFirst;
  std::optional<std::pair<QString, QString>> firstSaw;  // the job's fingerprint, a plain one's
  RecapStore *asked = nullptr;
  // Qt calls slots in the order they were connected, so this connection must come before makeStore
  // below. Made after it, the slot would run once the recap store had heard of the change, and the
  // check would prove nothing.
  QObject::connect(notes.get(), &NoteStore::changed, &toldFirst, [&] {
    if (!asked) return;
    // These inputs come straight from the note store and bypass the adjusted hook, so the
    // comparison never adds to looks.
    const RecapInputs in = noteStoreRecapInputs(*notes, QTimeZone::utc(), recap_test::placedOn(days));
    firstSaw = {materialFingerprint(asked->newJob(kWeek).plan.material.items),
                materialFingerprint(RecapMaterial::gather(kWeek, in).items)};
  });
  store = makeStore();
  QStringList ids;
  for (int i = 0; i < 7; ++i) ids.append(noteOn(kWeek.first.addDays(i), u"Note %1"_s.arg(i)));
  // Three days before the week lies in the period that starts seven days before it, so the request
  // for that other period further down has a note to gather.
  noteOn(kWeek.first.addDays(-3), u"The week before"_s);
  // What a gathering from scratch gives now.
  const auto plain = [this] {
    const RecapInputs in = noteStoreRecapInputs(*notes, QTimeZone::utc(), recap_test::placedOn(days));
    return std::pair{materialFingerprint(RecapMaterial::gather(kWeek, in).items), RecapStats::gather(kWeek, in)};
  };
  const auto expectFresh = [&](const RecapJob &job) {
    const auto [fingerprint, stats] = plain();
    EXPECT_EQ(materialFingerprint(job.plan.material.items), fingerprint);
    EXPECT_EQ(job.stats, stats);
  };
  // Five minutes ahead of the test clock, so a change from elsewhere carries a later time than
  // anything written here so far.
  const auto later = [this] { return clock.now() + std::chrono::minutes(5); };
  struct Change {
    const char *name;
    std::function<void()> apply;
  };
  // The edits, deletions and hiding each take a different note, ids[0] to ids[5]. No change then
  // meets a note that an earlier one removed or stamped with a time ahead of the clock.
  const QList<Change> changes{
      {"an edit here", [&] { notes->updateContentFromEditor(ids[0], u"Note 0\nEdited"_s, {}); }},
      {"a new note", [&] { ids.append(noteOn(kWeek.first.addDays(2), u"New"_s)); }},
      {"a note changed on another device",
       [&] { notes->putRemote(notes->findNote(ids[1])->copyWith({.body = u"Note 1\nElsewhere"_s, .updatedAt = later()})); }},
      {"notes merged from a sync",
       [&] { notes->mergeNotes({notes->findNote(ids[2])->copyWith({.body = u"Merged"_s, .updatedAt = later()})}); }},
      {"a deletion from another device",
       [&] { notes->applyRemoteTombstones({NoteTombstone{ids[3], later(), later(), std::nullopt, std::nullopt}}); }},
      {"a deletion here", [&] { notes->deleteNotes({ids[4]}); }},
      {"a note hidden", [&] { notes->hideNotes({ids[5]}); }},
  };
  for (const Change &change : changes) {
    SCOPED_TRACE(change.name);
    clock.advance(std::chrono::minutes(1));
    const RecapJob before = store->newJob(kWeek);
    expectFresh(before);
    // Read after the first job was worked out, so any rise from here on means another gathering.
    const int once = looks;
    EXPECT_EQ(store->newJob(kWeek).plan.material.items, before.plan.material.items);
    EXPECT_EQ(looks, once) << "nothing changed: the job is given again";
    firstSaw.reset();
    // Set only around the change, so the slot above stays idle while the test creates its notes
    // and asks for jobs itself.
    asked = store.get();
    change.apply();
    asked = nullptr;
    ASSERT_TRUE(firstSaw);
    EXPECT_EQ(firstSaw->first, firstSaw->second) << "asked for before the recap store heard of the change";
    // The job asked for inside the signal came before the recap store's own handling and this one
    // comes after it. Both have to match a gathering from scratch.
    const RecapJob after = store->newJob(kWeek);
    EXPECT_GT(looks, once);
    expectFresh(after);
    // Shows that the change really altered the material. Without this, a stale job could pass the
    // checks above whenever a change had no effect.
    EXPECT_NE(materialFingerprint(after.plan.material.items), materialFingerprint(before.plan.material.items));
  }

  // Without a revision of the other sources the job lasts one turn; with one, while it holds.
  (void)store->newJob(kWeek);
  int now = looks;
  // Running the event loop ends the turn, and with it a job that was kept without a sources
  // revision.
  QCoreApplication::processEvents();
  (void)store->newJob(kWeek);
  EXPECT_GT(looks, now) << "a later turn reads the sources again";
  // Going from no revision to 1 counts as a change too, so the next call gathers again and the job
  // it keeps may outlast the turn.
  sources = 1;
  (void)store->newJob(kWeek);
  now = looks;
  QCoreApplication::processEvents();
  (void)store->newJob(kWeek);
  EXPECT_EQ(looks, now) << "the sources say they are the same";
  sources = 2;
  (void)store->newJob(kWeek);
  EXPECT_GT(looks, now) << "the sources changed";
  now = looks;
  (void)store->newJob(RecapPeriod{RecapKind::week, kWeek.first.addDays(-7)});
  EXPECT_GT(looks, now) << "another period";

  // A making keeps a part's digest and stores its chat: the plan knows the digest, and what
  // was gathered is kept.
  sources = 3;
  const RecapJob unmade = store->newJob(kWeek);
  ASSERT_FALSE(unmade.plan.parts.isEmpty());
  EXPECT_FALSE(unmade.plan.parts.first().digest);
  ASSERT_TRUE(make(kWeek));
  // Read after the making, which may gather for itself. What follows must add the new digest to
  // the plan without another look at the notes.
  now = looks;
  const RecapJob made = store->newJob(kWeek);
  EXPECT_EQ(looks, now);
  ASSERT_FALSE(made.plan.parts.isEmpty());
  EXPECT_TRUE(made.plan.parts.first().digest);
  // The hook refers to locals of this test, and the fixture lives on after they are gone.
  adjustInputs = nullptr;
}

TEST_F(RecapStoreTest, ANoteGoneAfterTheRecapRewritesItOnce) {
  const QString plan = noteOn(kWeek.first, u"Plan"_s);
  const QString garden = noteOn(kWeek.first.addDays(5), u"Garden"_s);
  for (int i = 0; i < 4; ++i) noteOn(kWeek.first.addDays(6), u"Other %1"_s.arg(i));
  // The first reply serves as the digest and the second as the recap. The NEXT line mentions Plan
  // without naming it as a source, so it has to go by another way than the highlight does.
  cloud->replies = {{u"Plan was sorted out."_s},
                    {u"TITLE: A busy week\nHIGHLIGHT: Plan | sorted out\nHIGHLIGHT: Garden | dug the beds\n"
                     u"NEXT: Plan the rest"_s}};
  ASSERT_TRUE(make(kWeek));
  ASSERT_EQ(answersIn(kWeek), 1);

  clock.advance(std::chrono::hours(1));
  // The rewrite is finished when hideNotes returns, since the second answer is expected with no
  // event loop run in between.
  notes->hideNotes({plan});
  EXPECT_EQ(answersIn(kWeek), 2);
  // The read sets may hold a note they never read (about one in a thousand), and then the
  // Garden line goes too; either way nothing of Plan stays.
  const QString rewritten = store->recapChatFor(kWeek)->latestAnswerText().value_or(QString());
  EXPECT_FALSE(rewritten.contains(u"Plan"_s, Qt::CaseInsensitive)) << rewritten.toStdString();
  // The second form is the fallback for when no line survives: the answer is then just the
  // period's title.
  EXPECT_TRUE(rewritten == u"HIGHLIGHT: Garden | dug the beds"_s || rewritten == kWeek.title()) << rewritten.toStdString();
  EXPECT_EQ(store->handledGone(), QStringList{plan});
  EXPECT_EQ(storedHandled(), QStringList{plan});

  // A restart sees the hidden note as newly gone again; the answer names it no more.
  store = makeStore();
  // The new store reads the handled id back from the file, and the answer has nothing left to
  // trim, so no third answer is written.
  EXPECT_EQ(answersIn(kWeek), 2);

  // Trashing is not going away.
  notes->trashNotes({garden});
  EXPECT_EQ(answersIn(kWeek), 2);

  // A note that comes back leaves the handled list and its saved copy, so hiding it again would
  // count as a new departure.
  notes->unhideNotes({plan});
  EXPECT_TRUE(store->handledGone().isEmpty());
  EXPECT_TRUE(storedHandled().isEmpty());
}

TEST_F(RecapStoreTest, TheHandledListKeepsThe2000Newest) {
  const QString hidden = notes->createNote(u"Secret"_s, false, true)->id;
  // The hidden note's id comes first, which makes it the oldest, and the number checks that
  // entries other than strings are skipped.
  json::Array ids{json::Value(hidden), json::Value(12)};
  for (int i = 0; i < 2500; ++i) ids.append(json::Value(u"id%1"_s.arg(i)));
  file->put(kRecapHandledGoneKey, json::Value(ids));
  store = makeStore();
  // The hidden id and the 2500 generated ones make 2501, so loading does not cut the list; the
  // limit is applied on saving.
  EXPECT_EQ(store->handledGone().size(), 2501);  // the number is dropped
  // Unhiding takes one id off and causes a save. Of the 2500 left the oldest 500 are dropped, id0
  // to id499, so the saved list starts at id500.
  notes->unhideNotes({hidden});
  const QStringList saved = storedHandled();
  ASSERT_EQ(saved.size(), 2000);
  EXPECT_EQ(saved.first(), u"id500"_s);
  EXPECT_EQ(saved.last(), u"id2499"_s);
}

// The cloud route over real HTTP to the stand-in service, which is busy once.
class RecapStoreCloudTest : public RecapStoreTest {
protected:
  void SetUp() override {
    testing::NoteStoreFixture::SetUp();
    setNowMs(Instant::fromDateTime(QDateTime(kToday, QTime(12, 0), QTimeZone::utc())).toMillis());
    ASSERT_TRUE(server.listen());
    standin::testing::ScriptedClient scripted(server.baseUrl(), u"dev-1"_s);
    scripted.signIn(server.service(), u"ann@example.org"_s);
    token = scripted.token;
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    chats->settings().giveCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [] { return true; };
    options.account.sessionToken = [this] { return std::optional<QString>(token); };
    options.serviceHost = server.baseUrl();
    options.clock = &clock;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    store = makeStore();
    // Signing in may have been logged as well; clearing the log leaves the tests with only the
    // requests of the making.
    server.service().clearRequestLog();
  }
  // Drives the making to its end from plain test code. The coroutine writes its result through a
  // reference to made, which the loop below polls.
  bool makeOverHttp(const RecapPeriod &period) {
    std::optional<bool> made;
    auto run = [](RecapStore &s, RecapJob job, std::optional<bool> &out) -> QCoro::Task<void> {
      out = co_await s.make(std::move(job));
    };
    auto task = run(*store, store->newJob(period), made);
    QElapsedTimer timer;
    timer.start();
    // Two kinds of time run here. processEvents lets the real network traffic through, while the
    // scheduler jumps a second each round, so waits between tries cost no real time. The limit of
    // 20 seconds is real time and ends a making that hangs.
    while (!made && timer.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      scheduler.advance(std::chrono::seconds(1));
    }
    EXPECT_TRUE(made.has_value());
    return made.value_or(false);
  }
  standin::StandInServer server;
  QString token;
};

// A day with three notes needs no digest, so one request would do. The busy reply makes it two.
TEST_F(RecapStoreCloudTest, ADayIsMadeThroughOneBusyReply) {
  const RecapPeriod monday{RecapKind::day, QDate(2026, 1, 5)};
  for (int i = 0; i < 3; ++i) noteOn(monday.first, u"Monday note %1"_s.arg(i));
  standin::Failure busy;
  busy.path = u"ai/answer"_s;
  busy.status = 429;
  busy.headers = {{"retry-after", "2"}};
  server.service().injectFailure(busy);
  server.service().queueAnswers({u"TITLE: A Monday\nHIGHLIGHT: Monday note 1 | written\nNEXT: Tuesday"_s});
  const Instant before = clock.now();

  ASSERT_TRUE(makeOverHttp(monday));
  QList<standin::LoggedRequest> asked;
  for (const standin::LoggedRequest &r : server.service().requestLog())
    if (r.path == u"ai/answer") asked.append(r);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0].status, 429);
  // The reply asked for a wait of 2 seconds, which must have passed on the test clock before the
  // second request was answered.
  EXPECT_GE(clock.now().toMillis() - before.toMillis(), 2000);
  const json::Object body = json::parseUtf8(asked[1].body).toObject();
  EXPECT_EQ(body.value(u"question").toString(), recapPrompt(monday));
  // The prompt goes as the question with the three notes beside it, and no earlier conversation is
  // sent along.
  EXPECT_TRUE(body.value(u"history").toArray().isEmpty());
  EXPECT_EQ(body.value(u"notes").toArray().size(), 3);

  const std::optional<Chat> chat = store->recapChatFor(monday);
  ASSERT_TRUE(chat.has_value());
  EXPECT_EQ(chat->latestAnswerText(), u"TITLE: A Monday\nHIGHLIGHT: Monday note 1 | written\nNEXT: Tuesday"_s);
  EXPECT_TRUE(store->recapFor(monday).has_value());
  EXPECT_FALSE(store->runFor(monday).has_value());
}

TEST(RecapTimeLeft, FromTheStepsDoneSoFar) {
  const Instant start = Instant::fromMillis(1'000'000);
  // Five steps with two done: 40 seconds over 2 steps is 20 a step, and the 3 steps left give 60
  // seconds.
  RecapRun run{{RecapKind::month, QDate(2026, 6, 1)}, start, 5, 2, false, std::nullopt, 0};
  EXPECT_EQ(recapTimeLeftText(recapTimeLeft(run, start + std::chrono::seconds(40))), u"About a minute left"_s);
  run.done = 0;
  // With no step done, 5 steps at 15 seconds give 75 seconds, which still reads as about a minute.
  EXPECT_EQ(recapTimeLeftText(recapTimeLeft(run, start)), u"About a minute left"_s);  // 15 s a step
  // Each pair sits on either side of a limit. Below 45 seconds it is less than a minute; from
  // there the time is rounded to the nearest minute with halves going up, so 90 seconds gives 2
  // minutes and 150 gives 3.
  const struct {
    int seconds;
    const char16_t *text;
  } cases[] = {{44, u"Less than a minute left"}, {45, u"About a minute left"}, {89, u"About a minute left"},
               {90, u"About 2 minutes left"},    {149, u"About 2 minutes left"}, {150, u"About 3 minutes left"}};
  for (const auto &c : cases)
    EXPECT_EQ(recapTimeLeftText(std::chrono::seconds(c.seconds)), QString::fromUtf16(c.text)) << c.seconds;
}

}  // namespace
}  // namespace tuvo
