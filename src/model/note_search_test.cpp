#include "model/note_search.h"

#include "core/json/json.h"
#include "model/note_store.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/model/attachment_keys.h"
#include "testing/model/note_store_fixture.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A loaded store on a settings file in a temporary folder, on virtual time.
using NoteStoreSearchTest = testing::NoteStoreFixture;

using testing::key32;

Attachment voiceWith(const QString &extra) {
  return *Attachment::fromJson(json::parse(uR"({"kind":"voice","offset":0,"hash":"h","key":")"_s + key32() +
                                           uR"(","mime":"audio/mp4","durationMs":5)"_s + extra + u"}"_s));
}

const QString kTranscript =
    uR"(,"transcript":{"lang":"en","engine":"e","at":1,"segments":[{"s":0,"e":1,"t":"Budget review Friday"},{"s":2,"e":3,"t":"  the   BUDGET and the launch "}],"speakers":{"0":"Dana"}})"_s;

Note bodyNote(const QString &body, QList<Attachment> attachments = {}) {
  NoteData d;
  d.id = body.left(8);
  d.body = body;
  d.attachments = std::move(attachments);
  return Note(std::move(d));
}

TEST(NoteSearch, LinesWeightsAndDisplays) {
  const Note n = bodyNote(
      u"▣Title line\n\n  Second   LINE \n▣"_att,
      {voiceWith(
          kTranscript +
          uR"(,"summary":{"engine":"e","at":1,"title":"Sum","points":[" p1 "]},"takes":[{"kind":"linkedin","text":" Post text ","engine":"e","at":1,"instruction":"be brief"}])"_s)});
  QStringList displays;
  QList<int> weights;
  for (const auto &l : noteSearchText(n)) {
    displays.append(l.display);
    weights.append(l.weight);
  }
  const QString mic = u"\U0001F399 "_s;
  EXPECT_EQ(displays, (QStringList{u"Title line"_s, u"Second   LINE"_s, mic + u"Sum"_s, mic + u"p1"_s, mic + u"Dana"_s,
                                   mic + u"Budget review Friday"_s, mic + u"the   BUDGET and the launch"_s,
                                   u"Post for LinkedIn: Post text"_s, u"Post for LinkedIn: be brief"_s}));
  EXPECT_EQ(weights, (QList<int>{10, 60, 50, 50, 20, 20, 20, 40, 30}));
  EXPECT_EQ(noteSearchText(n)[1].text, u"second line"_s);
  EXPECT_EQ(normalizeSearchText(u"\u00A0 A\tB\u3000 "), u"a b"_s);
}

TEST(NoteSearch, MatchRules) {
  const Note n = bodyNote(u"Groceries\nmilk and bread\n▣"_att, {voiceWith(kTranscript)});
  const struct {
    const char *query;
    bool matches;
  } cases[] = {
      {"", true},
      {"milk budget", true},          // one word in the body, one in the transcript
      {"MILK", true},                 // case never matters
      {"\"milk and\"", true},         // phrase within one line
      {"\"groceries milk\"", false},  // phrase across lines
      {"groceries milk", true},       // the same words unquoted
      {"\"the budget and\"", true},   // white-space runs count as one space
      {"milk cheese", false},
      {"dana", true},  // speaker names are searched
  };
  for (const auto &c : cases) EXPECT_EQ(noteMatchesQuery(n, QString::fromUtf8(c.query)), c.matches) << c.query;
  const Note file = bodyNote(
      u"x▣"_att, {*Attachment::fromJson(json::parse(uR"({"kind":"file","offset":1,"hash":"h","key":")"_s + key32() +
                                                       uR"(","mime":"a/b","name":"secret-plan.pdf"})"_s))});
  EXPECT_FALSE(noteMatchesQuery(file, u"secret"));
}

// A raw ASCII text is read eight units at a time, its capitals as small letters: a word at every
// place around those blocks and at the end, found or just missed by its first, last or a
// middle letter, as the normalised text has it.
TEST(NoteSearch, ARawAsciiTextMayHoldWhatItsNormalisedTextHolds) {
  const QStringList pieces{u"planet-quarterly"_s, u"quarterl"_s, u"lanet"_s, u"p"_s,   u"y"_s,    u"xp"_s,
                           u"ly"_s,               u"lzy"_s,      u"t-q"_s,   u"t q"_s, u"ty"_s,   u"planet-quarterlz"_s};
  for (int before = 0; before < 20; ++before) {
    for (int after : {0, 1, 7, 8, 9}) {
      for (const QString &word : {u"Planet-Quarterly"_s, u"PLANET-QUARTERLY"_s, u"planet\tquarterlz"_s}) {
        const QString text = QString(before, u'x') + word + QString(after, after % 2 ? u'Y' : u'y');
        for (const QString &piece : pieces) {
          SCOPED_TRACE((text + u" / "_s + piece).toStdString());
          const bool holds = normalizeSearchText(text).contains(piece);
          // A phrase's words are looked for one by one: it may be held when they are.
          if (piece.contains(u' '))
            EXPECT_TRUE(asciiTextMayHold(text, {piece}) || !holds);
          else
            EXPECT_EQ(asciiTextMayHold(text, {piece}), holds);
        }
      }
    }
  }
}

TEST(NoteSearch, SnippetScoring) {
  EXPECT_EQ(searchSnippet(bodyNote(u"apple pie\nnothing\nmore apple"_s), u"apple"), u"more apple"_s);
  const Note both = bodyNote(u"Budget\n▣"_att, {voiceWith(kTranscript)});
  EXPECT_EQ(searchSnippet(both, u"budget friday"), u"\U0001F399 Budget review Friday"_s);
  EXPECT_EQ(searchSnippet(both, u"budget nothing"), std::nullopt);
  EXPECT_EQ(searchSnippet(both, u""), std::nullopt);
  const Note summary =
      bodyNote(u"x\n▣"_att, {voiceWith(uR"(,"summary":{"engine":"e","at":1,"title":"T","points":["ship it"]})"_s)});
  EXPECT_EQ(searchSnippet(summary, u"ship"), u"\U0001F399 ship it"_s);
  const Note post =
      bodyNote(u"x\n▣"_att, {voiceWith(uR"(,"takes":[{"kind":"linkedin","text":"We ship","engine":"e","at":1}])"_s)});
  EXPECT_EQ(searchSnippet(post, u"ship"), u"Post for LinkedIn: We ship"_s);
  EXPECT_EQ(noteSearchLines(post), u"x\nPost for LinkedIn: We ship"_s);
}

TEST_F(NoteStoreSearchTest, PinnedFirstOnlyWithTwoResults) {
  NoteStore &store = *notes;
  const Note pinnedOnly = store.createNote(u"zebra"_s);
  const Note second = store.createNote(u"apple two"_s);
  store.createNote(u"apple one"_s);
  const Note archived = store.createNote(u"apple archived"_s);
  store.archiveNotes({archived->id});
  store.setPinned({second->id, pinnedOnly->id}, true);
  const auto bodies = [](const QList<Note> &notes) {
    QStringList out;
    for (const auto &n : notes) out.append(n->body);
    return out;
  };
  EXPECT_EQ(bodies(store.search(u"apple")), (QStringList{u"apple two"_s, u"apple one"_s}));
  EXPECT_EQ(bodies(store.search(u"  ")), (QStringList{u"apple two"_s, u"zebra"_s, u"apple one"_s}));
  EXPECT_EQ(bodies(store.search(u"zebra")), QStringList{u"zebra"_s});
  EXPECT_EQ(bodies(store.searchArchive(u"apple")), QStringList{u"apple archived"_s});

  // The body as searched follows every edit, also after a search has read it.
  store.updateContentFromEditor(second->id, u"Pear\nÄPFEL   Tart ▣with ap▣ple"_att, {});
  EXPECT_EQ(bodies(store.search(u"apple")),
            (QStringList{u"Pear\nÄPFEL   Tart ▣with ap▣ple"_att, u"apple one"_s}));
  EXPECT_EQ(store.search(u"\"äpfel tart with\"").size(), 1);
  EXPECT_TRUE(store.search(u"\"pear äpfel\"").isEmpty());
  EXPECT_EQ(store.search(u"PEAR äpfel").size(), 1);
}

}  // namespace
}  // namespace tuvo
