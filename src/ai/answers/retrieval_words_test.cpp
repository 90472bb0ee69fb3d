// The notes a question reads, over a real note store: its words match whole words only, with
// accents and other marks folded on both sides, and the date words count only as words.
#include "ai/answers/answer_context.h"

#include "model/note_store.h"
#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// A named zone keeps the bounds of "this week" the same on every machine.
const QTimeZone kWordsZone("Europe/London");
const Instant kWordsNow = Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), kWordsZone));

class RetrievalWordsTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<NoteStore> store;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    store = std::make_unique<NoteStore>(*file, clock);
    testing::waitFor(store->load());
    // Written a month ago, except the one edited this morning.
    const QList<std::pair<QString, QString>> notes{
        {u"cafe"_s, u"Café Rosa\nOpen from eight"_s},
        {u"parents"_s, u"Call parents\nSunday afternoon"_s},
        {u"rent"_s, u"Flat\nThe rent is due on the first"_s},
        {u"kiosk"_s, u"Kiosk\nthe crème brûlée stall"_s},
        {u"morning"_s, u"Groceries\nmilk and bread"_s},
    };
    QList<Note> all;
    for (const auto &[id, body] : notes) {
      NoteData d;
      d.id = id;
      d.body = body;
      // Two hours before noon is still the same Tuesday, so "morning" falls in this week wherever
      // the week starts. The others land on 8 February, so date words alone can't bring them in.
      d.updatedAt = id == u"morning" ? kWordsNow - 2h : kWordsNow - 30 * 24h;
      d.createdAt = d.updatedAt - 1h;
      all.append(Note(std::move(d)));
    }
    store->mergeNotes(all);
  }
  // Keeps the order of the selection, so the cases below check ranking as well as membership.
  QStringList read(const QString &question) const {
    QStringList ids;
    for (const ContextNote &n :
         selectContextNotes(kCloudContextBudget, std::nullopt, question, std::nullopt, *store, kWordsNow, kWordsZone).notes)
      ids.append(n.noteId);
    return ids;
  }
};

TEST_F(RetrievalWordsTest, WholeWordsWithMarksFolded) {
  // The want lists are ordered: "café flat rent" puts "rent" first, with two matching words
  // against one for "cafe". The question "rent" must not bring in "parents", which only contains
  // those letters. For "weekend" and "weeks" an empty list is the proof, since reading them as
  // this week would return "morning".
  const struct {
    const char *name;
    QString question;
    QStringList want;
  } cases[] = {
      {"a word without its accent finds the title with it", u"when does the cafe open"_s, {u"cafe"_s}},
      {"a word with an accent finds the text without it", u"café flat rent"_s, {u"rent"_s, u"cafe"_s}},
      {"marks folded in the body", u"creme brulee"_s, {u"kiosk"_s}},
      {"a word inside a longer word does not count", u"rent"_s, {u"rent"_s}},
      {"weekend is not this week", u"plans for the weekend"_s, {}},
      {"weeks is not this week", u"two weeks ago"_s, {}},
      {"this week still is", u"what did I do this week"_s, {u"morning"_s}},
  };
  for (const auto &c : cases) EXPECT_EQ(read(c.question), c.want) << c.name;
}

}  // namespace
}  // namespace tuvo
