// The maker over real note and chat stores with a scripted provider: how many requests a
// period takes, what survives a stop, retries, failures, and what reaches the stored answer.
#include "ai/recaps/recap_maker.h"
#include "ai/recaps/recap_store.h"

#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_record.h"
#include "model/note_store.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "testing/model/note_store_fixture.h"

#include <QCoreApplication>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::busy;
using recap_test::ScriptedProvider;
using recap_test::unreachable;

// Runs whole makings in one call each: notes are placed on days through `days`, make() plans and
// drives the coroutine until it ends, and a test then looks at provider.asked, the returned
// outcome and the stored chat. The provider, `stop` and the maker's digests carry over from one
// make() to the next within a test, so a test that makes twice resets what it does not want to
// keep.
class RecapMakerTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    setNowMs(Instant::fromDateTime(QDateTime(QDate(2027, 1, 10), QTime(12, 0), QTimeZone::utc())).toMillis());
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    // UTC is given because the maker otherwise takes the system's zone, and the days would then
    // depend on the machine.
    maker = std::make_unique<RecapMaker>(*notes, *chats, clock, scheduler, QTimeZone::utc());
  }

  // A note with this title on the day.
  QString noteOn(QDate day, const QString &title) {
    const QString id = notes->createNote(title + u"\nWhat happened on "_s + formatIsoDate(day))->id;
    // The note is created at the clock's present, in 2027; this entry, read through inputs(), is
    // what puts it on its day.
    days.insert(id, day);
    return id;
  }
  void noteEveryDay(const RecapPeriod &period) {
    for (QDate d = period.first; d <= period.last(); d = d.addDays(1)) noteOn(d, u"Note of "_s + formatIsoDate(d));
  }
  RecapInputs inputs() const { return noteStoreRecapInputs(*notes, QTimeZone::utc(), recap_test::placedOn(days)); }
  // Gathers and plans anew on each call, so the plan knows the digests kept by earlier makings and
  // can leave those parts out of the requests.
  RecapOutcome make(const RecapPeriod &period) {
    const RecapMaterial material = RecapMaterial::gather(period, inputs());
    RecapMaker::Making m;
    m.plan = maker->plan(material);
    // Reads the store again when called, so a note hidden during the making is already missing
    // from these figures.
    m.stats = [this, period] { return RecapStats::gather(period, inputs()); };
    m.requester = std::make_shared<RecapRequester>(RecapRequester{&provider});
    m.option = cloudModelOption();
    m.progress = [this](int d, int t) { progress.append({d, t}); };
    m.stopped = [this] { return stop; };
    m.zoneName = u"UTC"_s;
    // Taken before `m` is moved into the coroutine; the count of answers is read from it
    // afterwards.
    lastRequester = m.requester;
    std::optional<RecapOutcome> outcome;
    // The making and `life` are passed by value, so they live in the coroutine's frame across its
    // waits; the outcome is written through the reference, and its being set is what ends the loop
    // below.
    auto run = [](RecapMaker &mk, RecapMaker::Making mm, std::weak_ptr<void> life,
                  std::optional<RecapOutcome> &out) -> QCoro::Task<void> { out = co_await mk.make(std::move(mm), life); };
    auto task = run(*maker, std::move(m), life, outcome);
    // A retry waits at most 60 s, so one round is enough to pass it. The limit of 50 rounds turns
    // a making that never ends into a failed expectation instead of a hang.
    for (int i = 0; i < 50 && !outcome; ++i) {
      scheduler.advance(std::chrono::seconds(60));
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(RecapNotMade{});
  }
  std::optional<Chat> recapChat(const RecapPeriod &period) {
    QList<Chat> all = chats->chats();
    all.removeIf([](const Chat &c) { return !c.recap; });
    return findRecapChat(all, period);
  }

  QHash<QString, QDate> days;
  ScriptedProvider provider;
  std::shared_ptr<RecapRequester> lastRequester;
  QList<std::pair<int, int>> progress;
  bool stop = false;
  // The maker holds this only weakly and gives up once it has expired, so it has to last as long
  // as the test.
  std::shared_ptr<int> life = std::make_shared<int>(0);
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<RecapMaker> maker;
};

// Reduces each request to its part's label, the text between "voice notes from " and ", part of ":
// "from 4–7 Jan, part of 4–10 Jan 2026" gives "4–7 Jan". A question without ", part of " is the
// final one.
QStringList partLabelsOf(const QList<AnswerRequest> &asked) {
  QStringList out;
  for (const AnswerRequest &r : asked) {
    const QString q = r.question;
    static const QString from = u"voice notes from "_s;
    if (!q.contains(u", part of "_s)) {
      out.append(u"final"_s);
      continue;
    }
    const qsizetype at = q.indexOf(from) + from.size();
    out.append(q.mid(at, q.indexOf(u", part of "_s) - at));
  }
  return out;
}

TEST_F(RecapMakerTest, EachKindOfPeriodIsCutIntoItsPartsAndOneFinalRequest) {
  struct Case {
    RecapPeriod period;
    QStringList requests;
  };
  // A day has no parts. In the week only 4–7 Jan is condensed, and the remaining days go into the
  // final request as they are. February 2026 has 28 days and makes four parts of seven; April's
  // last two days make a fifth.
  const QList<Case> cases{
      {{RecapKind::day, QDate(2026, 1, 5)}, {u"final"_s}},
      {{RecapKind::week, QDate(2026, 1, 4)}, {u"4–7 Jan"_s, u"final"_s}},
      {{RecapKind::month, QDate(2026, 2, 1)}, {u"1–7 Feb"_s, u"8–14 Feb"_s, u"15–21 Feb"_s, u"22–28 Feb"_s, u"final"_s}},
      {{RecapKind::month, QDate(2026, 4, 1)},
       {u"1–7 Apr"_s, u"8–14 Apr"_s, u"15–21 Apr"_s, u"22–28 Apr"_s, u"29–30 Apr"_s, u"final"_s}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(debugText(c.period).toStdString());
    noteEveryDay(c.period);
    provider.asked.clear();
    ASSERT_TRUE(std::holds_alternative<RecapMade>(make(c.period)));
    EXPECT_EQ(partLabelsOf(provider.asked), c.requests);
    // Each request stands alone: no earlier question or answer is sent along with it.
    for (const AnswerRequest &r : provider.asked) EXPECT_TRUE(r.history.isEmpty());
    EXPECT_TRUE(recapChat(c.period).has_value());
  }
}

TEST_F(RecapMakerTest, ThePromptsAreTheAgreedTexts) {
  const RecapPeriod week{RecapKind::week, QDate(2026, 1, 4)};
  noteEveryDay(week);
  make(week);
  ASSERT_EQ(provider.asked.size(), 2);
  EXPECT_EQ(provider.asked[0].question,
            u"These are my notes, tasks and voice notes from 4–7 Jan, part of 4–10 Jan 2026. Write a digest of them "
            u"for a recap written later: what happened, what was decided and what is still open, in at most 1500 "
            u"characters of plain text. Name each note you mention by its exact title. Add nothing the notes do not "
            u"say."_s);
  EXPECT_EQ(provider.asked[1].question,
            u"These are my notes, tasks and voice notes from 4–10 Jan 2026, with a digest of its first days. Write a "
            u"recap of them. Reply with only these lines, each on a line of its own, in plain text, starting with its "
            u"label:\n"
            u"TITLE: a cover title of at most 6 words\n"
            u"HIGHLIGHT: <exact note title> | <one line about it>, up to 3 lines, each naming a different note\n"
            u"TOPIC: <a topic in 1 to 3 words> | <one line about it>, up to 3 lines\n"
            u"NEXT: one line on what comes next\n"
            u"Write nothing else. Keep each line under 20 words."_s);
  EXPECT_EQ(recapPrompt({RecapKind::day, QDate(2026, 1, 5)}).section(u'\n', 0, 0),
            u"These are my notes, tasks and voice notes from Monday, 5 January 2026. Write a recap of them. Reply "
            u"with only these lines, each on a line of its own, in plain text, starting with its label:"_s);
  const QString year = recapPrompt({RecapKind::year, QDate(2026, 1, 1)});
  EXPECT_TRUE(year.startsWith(u"These are digests of my notes from 2026, one for each month."_s));
  EXPECT_TRUE(year.contains(u"\nMOMENT: <month name> | <one line about that month>, one for each month there is a "
                            u"digest for\nLINE: the one line that sums up the year\n"_s));
  EXPECT_FALSE(year.contains(u"HIGHLIGHT"_s));
}

TEST_F(RecapMakerTest, AStopDuringThePartsKeepsWhatWasMadeForTheNextMaking) {
  const RecapPeriod feb{RecapKind::month, QDate(2026, 2, 1)};
  noteEveryDay(feb);
  // Turns true while the second request is being asked. Its answer is still kept, and the making
  // ends before the third, hence step 3 below.
  provider.onAsked = [this](const AnswerRequest &) { stop = provider.asked.size() == 2; };
  const RecapOutcome stopped = make(feb);
  ASSERT_TRUE(std::holds_alternative<RecapNotMade>(stopped));
  EXPECT_FALSE(std::get<RecapNotMade>(stopped).failure.has_value());
  EXPECT_EQ(std::get<RecapNotMade>(stopped).step, 3);
  EXPECT_FALSE(recapChat(feb).has_value());

  // With `asked` emptied, the handler would see a second request again and stop this making too.
  provider.onAsked = {};
  stop = false;
  provider.asked.clear();
  ASSERT_TRUE(std::holds_alternative<RecapMade>(make(feb)));
  EXPECT_EQ(partLabelsOf(provider.asked), (QStringList{u"15–21 Feb"_s, u"22–28 Feb"_s, u"final"_s}));
}

TEST_F(RecapMakerTest, FailuresEndTheMakingAtTheirStep) {
  struct Case {
    const char *name;
    std::vector<ScriptedProvider::Reply> replies;
    bool made;
    int step;
    int answered;
    int requests;
  };
  const ScriptedProvider::Reply ok{u"A digest"_s};
  // The week takes one part request and one final request. Busy is tried three times in all: two
  // busy replies, the digest and the final answer make 4 requests with 2 answered. An unreachable
  // provider is not asked again, so the making ends at that request's step.
  const QList<Case> cases{
      {"busy twice, then an answer", {busy(), busy(), ok}, true, 0, 2, 4},
      {"busy three times", {busy(), busy(), busy()}, false, 1, 0, 3},
      {"first request unreachable", {unreachable()}, false, 1, 0, 1},
      {"unreachable after an answer", {ok, unreachable()}, false, 2, 1, 2},
  };
  const RecapPeriod week{RecapKind::week, QDate(2026, 1, 4)};
  noteEveryDay(week);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new maker has no digests; one kept from an earlier case would drop the part request and
    // shift the steps and counts.
    maker = std::make_unique<RecapMaker>(*notes, *chats, clock, scheduler, QTimeZone::utc());
    provider.asked.clear();
    provider.replies.assign(c.replies.begin(), c.replies.end());
    const Instant before = clock.now();
    const RecapOutcome outcome = make(week);
    EXPECT_EQ(std::holds_alternative<RecapMade>(outcome), c.made);
    if (!c.made) {
      EXPECT_EQ(std::get<RecapNotMade>(outcome).step, c.step);
    }
    EXPECT_EQ(lastRequester->answered, c.answered);
    EXPECT_EQ(provider.asked.size(), c.requests);
    if (c.made) {
      // Two waits, each the asked 90 s cut to 60 s.
      EXPECT_EQ(provider.asked[1].at.toMillis() - provider.asked[0].at.toMillis(), 60000);
      // At least, not exactly: make() moves the clock on by a whole minute each round, whether or
      // not a wait is pending.
      EXPECT_GE(clock.now().toMillis() - before.toMillis(), 120000);
    }
  }
}

TEST_F(RecapMakerTest, WhatReachesTheStoredAnswer) {
  const RecapPeriod day{RecapKind::day, QDate(2026, 1, 5)};
  const QString plan = noteOn(day.first, u"Plan"_s);
  noteOn(day.first, u"Garden"_s);

  // Without any usable line the answer is the period's title.
  provider.replies = {{u"Nothing in the format."_s}};
  ASSERT_TRUE(std::holds_alternative<RecapMade>(make(day)));
  EXPECT_EQ(recapChat(day)->latestAnswerText(), u"Recap · Mon 5"_s);

  // A note hidden while the answer is written: the lines naming it go, but only where its
  // title stands as a word of its own.
  provider.replies = {{u"TITLE: A planned day\nHIGHLIGHT: Plan | sorted out\nHIGHLIGHT: Garden | dug the beds\n"
                       u"NEXT: Plan the rest"_s}};
  // Hidden only once the request has been asked, so the model was shown both notes and its answer
  // may name either.
  provider.onAsked = [&](const AnswerRequest &) { notes->hideNotes({plan}); };
  ASSERT_TRUE(std::holds_alternative<RecapMade>(make(day)));
  const Chat chat = *recapChat(day);
  EXPECT_EQ(chat.messages.size(), 3);
  // Both "HIGHLIGHT: Plan" and "NEXT: Plan the rest" go, while "A planned day" stays because
  // "planned" is a different word.
  EXPECT_EQ(chat.latestAnswerText(), u"TITLE: A planned day\nHIGHLIGHT: Garden | dug the beds"_s);
  const std::optional<Recap> recap = readRecap(*chat.recap);
  ASSERT_TRUE(recap.has_value());
  ASSERT_TRUE(recap->read.has_value());
  // Two notes went into the request, and one is left after Plan was hidden.
  EXPECT_EQ(recap->read->size(), 1);
}

TEST_F(RecapMakerTest, TheDigestCacheKeepsTheNewest64) {
  RecapPeriod month{RecapKind::month, QDate(2026, 1, 1)};
  // January 2026 to February 2027 gives 68 parts: twelve months of five and two 28-day Februaries
  // of four. That is four more than the cache holds, so the oldest four are dropped.
  for (int i = 0; i < 14; ++i, month = month.next()) {
    noteEveryDay(month);
    make(month);
  }
  EXPECT_EQ(maker->digests().size(), 64);
  // Digests are kept oldest first, so the last entry is the final part of the last month made; its
  // key begins with the part's first and last day.
  EXPECT_TRUE(maker->digests().last().first.startsWith(u"2027-02-22/2027-02-28/"_s));
}

}  // namespace
}  // namespace tuvo
