// A recap's requests over many notes are the same whether their context is made on the
// interface thread or away from it; which notes may be read is what a look-up of each note by
// id says; and a line is rewritten as a tag line exactly when the full cleaning rewrites it.
#include "ai/answers/answer_context.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_maker.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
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

  QHash<QString, QDate> days;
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
