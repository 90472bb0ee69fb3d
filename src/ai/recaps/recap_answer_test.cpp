/*
 * Checks the answer parser, its round trip through the written text, and the text helpers around
 * it. A small hand-made set of notes and one recording is turned into an index, against which
 * tables of model answers are parsed. Results are largely compared as written-back text, so
 * parsing and writing are tested together; what that text does not show is checked on the fields.
 */
#include "ai/recaps/recap_answer.h"
#include "ai/recaps/recap_text.h"
#include "ai/recaps/testdata/recap_fixtures.h"
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace recap_test;


// One sentence runs over the last two segments, so a quote can begin at 4000 and end in the
// segment at 9000.
const Attachment kStandup =
    voiceAttachment(u"voice-1"_s, 90000,
                    {{0, 4000, u"Morning all."_s, std::nullopt},
                     {4000, 9000, u"We ship the Garden app"_s, std::nullopt},
                     {9000, 15000, u"on Friday, then rest."_s, std::nullopt}});

RecapItemIndex sampleIndex() {
  RecapMaterial m;
  // The index collects months only for a year. The other kinds can share it, since months are
  // looked up for MOMENT lines alone.
  m.period = kYear;
  const auto item = [](RecapItemKind kind, const QString &id, const QString &title, QDate day) {
    RecapItem i;
    i.kind = kind;
    i.note = ContextNote{id, title, u"text"_s, Instant()};
    i.day = day;
    return i;
  };
  // "Trip" and "Trip to Porto" share a note id to test duplicates by note. The finished task adds
  // November as a month but no title; June has no material.
  m.items = {item(RecapItemKind::note, u"n-plan"_s, u"Garden Plan"_s, QDate(2026, 3, 2)),
             item(RecapItemKind::note, u"n-trip"_s, u"Trip"_s, QDate(2026, 9, 2)),
             item(RecapItemKind::note, u"n-trip"_s, u"Trip to Porto"_s, QDate(2026, 9, 2)),
             item(RecapItemKind::note, u"n-a"_s, u"Alpha"_s, QDate(2026, 3, 3)),
             item(RecapItemKind::note, u"n-b"_s, u"Beta"_s, QDate(2026, 3, 3)),
             item(RecapItemKind::taskDone, u"n-x"_s, QString(), QDate(2026, 11, 3))};
  RecapItem voice = item(RecapItemKind::voice, u"n-voice"_s, u"Standup"_s, QDate(2026, 3, 4));
  voice.voice = kStandup;
  m.items.append(voice);
  return RecapItemIndex::build(m);
}

TEST(RecapAnswer, EdgeCases) {
  const RecapItemIndex index = sampleIndex();
  struct Case {
    const char *name;
    RecapPeriod period;
    QString answer;
    QString text;  // toText of what is kept
  };
  const QString longText = QString(200, u'a');
  // An empty expected text means that nothing was kept. The quote given at 9:99 is expected at
  // 0:04, as its time comes from the transcript.
  const Case cases[] = {
      {"bullet and stars", kDay, u"- **TITLE:** A good day"_s, u"TITLE: A good day"_s},
      {"numbered", kDay, u"1) **TITLE:** A good day"_s, u"TITLE: A good day"_s},
      {"lower-case tag", kDay, u"title: calm"_s, u"TITLE: calm"_s},
      {"unknown tag", kDay, u"SUMMARY: calm"_s, QString()},
      {"two tags run together", kDay, u"TITLE: Calm TOPIC: x\nTITLE: Second"_s, u"TITLE: Second"_s},
      {"first title wins", kDay, u"TITLE: One\nTITLE: Two"_s, u"TITLE: One"_s},
      {"topic in a day recap", kDay, u"TOPIC: Work | busy"_s, QString()},
      {"moment in a month recap", kMonth, u"MOMENT: March | spring"_s, QString()},
      {"empty value", kDay, u"TITLE:   "_s, QString()},
      {"invisible characters", kDay, u"\u200bTI\u200bTLE: x"_s, QString()},
      {"highlight by title in any case", kWeek, u"HIGHLIGHT: garden plan | Sketched beds"_s,
       u"HIGHLIGHT: garden plan | Sketched beds"_s},
      {"highlight of an unknown note", kWeek, u"HIGHLIGHT: Nothing | x"_s, QString()},
      {"highlight without a text field", kWeek, u"HIGHLIGHT: Garden Plan"_s, QString()},
      {"fourth highlight and a second one of a note",
       kWeek,
       u"HIGHLIGHT: Trip | one\nHIGHLIGHT: Trip to Porto | same note\nHIGHLIGHT: Alpha | two\n"
       u"HIGHLIGHT: Beta | three\nHIGHLIGHT: Garden Plan | four"_s,
       u"HIGHLIGHT: Trip | one\nHIGHLIGHT: Alpha | two\nHIGHLIGHT: Beta | three"_s},
      {"quote of two words", kDay, u"QUOTE: Standup | 0:04 | Garden app"_s, QString()},
      {"quote across segments, other case and punctuation", kDay,
       u"QUOTE: Standup | 9:99 | \u201cthe garden APP on friday\u201d"_s,
       u"QUOTE: Standup | 0:04 | the garden APP on friday"_s},
      {"quote not in the transcript, then one that is", kDay,
       u"QUOTE: Standup | 0:00 | we ship nothing today\nQUOTE: Standup | 0:00 | Morning all we"_s,
       u"QUOTE: Standup | 0:00 | Morning all we"_s},
      {"quote of a note without a recording", kDay, u"QUOTE: Alpha | 0:00 | Morning all we"_s, QString()},
      {"moments by month names", kYear,
       u"MOMENT: september | trip\nMOMENT: Mar | spring\nMOMENT: Sep | again\nMOMENT: Sept | no\n"
       u"MOMENT: June | no material"_s,
       u"MOMENT: March | spring\nMOMENT: September | trip"_s},
      {"topic without text counts towards three", kYear,
       u"TOPIC: Empty |\nTOPIC: A | a\nTOPIC: B | b\nTOPIC: C | c"_s, u"TOPIC: A | a\nTOPIC: B | b"_s},
      {"topic without a name", kYear, u"TOPIC: | text"_s, QString()},
      {"topic keeps further bars", kWeek, u"TOPIC: Work | a | b"_s, u"TOPIC: Work | a | b"_s},
      {"line and next", kYear, u"LINE: A year\nNEXT: Rest\nNEXT: More"_s, u"LINE: A year\nNEXT: Rest"_s},
      {"line in a day recap", kDay, u"LINE: no"_s, QString()},
      {"quotes stripped from fields", kWeek, u"TOPIC: \"Work\" | \u2018busy\u2019"_s, u"TOPIC: Work | busy"_s},
      {"long title", kDay, u"TITLE: "_s + longText, u"TITLE: "_s + QString(59, u'a') + u"\u2026"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(parseRecapAnswer(c.answer, c.period, index).toText(), c.text) << c.name;

  // The written text shows neither the ids nor the milliseconds. The quote starts in the middle of
  // the second segment, yet gets that segment's start, 4000.
  const RecapAnswer quoted = parseRecapAnswer(u"QUOTE: Standup | x | garden app on"_s, kDay, index);
  ASSERT_TRUE(quoted.quote);
  EXPECT_EQ(quoted.quote->atMs, 4000);
  EXPECT_EQ(quoted.quote->noteId, u"n-voice"_s);
  EXPECT_EQ(quoted.quote->voiceId, u"voice-1"_s);
  EXPECT_EQ(parseRecapAnswer(u"HIGHLIGHT: Trip to Porto | x"_s, kWeek, index).highlights[0].noteId, u"n-trip"_s);
}

TEST(RecapAnswer, ToTextParsesBackToItself) {
  // The first pass may reorder, clip and drop, so its text is compared with that of a second pass
  // and not with the raw answer.
  const RecapItemIndex index = sampleIndex();
  const QString answers[] = {
      u"TITLE: Calm\nHIGHLIGHT: Alpha | x | y\nQUOTE: Standup | 0:00 | morning all, we\nNEXT: Rest"_s,
      u"TOPIC: Work | busy\nHIGHLIGHT: Garden Plan | "_s + QString(300, u'b') + u"\nTITLE: T"_s,
      u"MOMENT: Sep | trip\nMOMENT: mar | spring\nLINE: "_s + QString(170, u'l') + u"\nTOPIC: A | b"_s,
  };
  // Paired with the answers by position: each period has to allow the tags of its answer.
  const RecapPeriod periods[] = {kDay, kWeek, kYear};
  for (int i = 0; i < 3; ++i) {
    const QString once = parseRecapAnswer(answers[i], periods[i], index).toText();
    // Without this, two empty texts would pass as equal.
    EXPECT_FALSE(once.isEmpty());
    EXPECT_EQ(parseRecapAnswer(once, periods[i], index).toText(), once) << i;
  }
}

TEST(RecapAnswer, ShortenedTitlesReadBack) {
  // Titles are cut to 80 in the written answer; the story parses that text again.
  const QString longTitle = u"A very long note title about the garden, the beds, the seeds and the watering plan"_s;
  // The title has 82 characters; if it fitted the limit, nothing would be shortened and the test
  // would prove nothing.
  ASSERT_GT(longTitle.size(), 80);
  RecapMaterial m;
  m.period = kWeek;
  RecapItem item;
  item.note = ContextNote{u"n-long"_s, longTitle, u"text"_s, Instant()};
  item.day = kWeek.first;
  m.items = {item};
  // The copy begins with the whole first title, so every shortened form of that title fits both.
  // It joins the material only after the first index is built.
  RecapItem other = item;
  other.note = ContextNote{u"n-other"_s, longTitle + u" (copy)"_s, u"text"_s, Instant()};
  const RecapItemIndex index = RecapItemIndex::build(m);
  const QString written = parseRecapAnswer(u"HIGHLIGHT: "_s + longTitle + u" | Beds"_s, kWeek, index).toText();
  // Makes sure that the lookup below goes by the shortened title and not by an exact key.
  ASSERT_TRUE(written.contains(u'\u2026'));
  const RecapAnswer again = parseRecapAnswer(written, kWeek, index);
  ASSERT_EQ(again.highlights.size(), 1);
  EXPECT_EQ(again.highlights[0].noteId, u"n-long"_s);
  EXPECT_EQ(again.toText(), written);

  // Now two notes fit the shortened title, and the highlight is dropped rather than tied to
  // either.
  m.items.append(other);
  EXPECT_TRUE(parseRecapAnswer(written, kWeek, RecapItemIndex::build(m)).highlights.isEmpty())
      << "a shortened title two notes begin with names neither";
}

TEST(RecapAnswer, Helpers) {
  EXPECT_EQ(splitRecapFields(u"a | b | c", 2), (QStringList{u"a"_s, u"b | c"_s}));
  EXPECT_EQ(splitRecapFields(u"a | b | c | d", 3), (QStringList{u"a"_s, u"b"_s, u"c | d"_s}));
  EXPECT_EQ(splitRecapFields(u"only", 3), (QStringList{u"only"_s}));
  // The marks at the two ends differ in kind and number: they are stripped without being paired.
  EXPECT_EQ(stripRecapQuotes(u"  \"_`Plan\u201d'  "), u"Plan"_s);
  EXPECT_EQ(monthFromName(u"SEP"), 9);
  EXPECT_EQ(monthFromName(u"Sept"), std::nullopt);
  // The dash is removed after the split at blanks, which is why its two words become one.
  EXPECT_EQ(transcriptWords(u"  Ça va?  Très—bien, 42! "), (QStringList{u"ça"_s, u"va"_s, u"trèsbien"_s, u"42"_s}));
  EXPECT_EQ(normalizeRecapWhitespace(u"\u202e a\t\u200b  b \n"), u"a b"_s);
  // A single star is a bullet, the double ones vanish, and the blank before the colon is allowed.
  EXPECT_TRUE(isRecapLine(u"* **Highlight** : x"));
  EXPECT_FALSE(isRecapLine(u"Highlights of the day"));
}

TEST(RecapAnswer, ClipNeverSplitsAPair) {
  struct Case {
    QString text;
    qsizetype maximum;
    QString clipped;
  };
  const QString face = u"\U0001F600"_s;
  // A clipped text has 9 units left beside the ellipsis. The blank at 6 is near enough to cut
  // there, the one at 2 is not. The face takes two units, and the ninth would be its first half,
  // so it goes whole and the result has 9 units.
  const Case cases[] = {
      {QString(10, u'a'), 10, QString(10, u'a')},
      {QString(11, u'a'), 10, QString(9, u'a') + u"\u2026"_s},
      {u"aaaaaa bbbbbbbb"_s, 10, u"aaaaaa\u2026"_s},
      {u"aa bbbbbbbbbbbb"_s, 10, u"aa bbbbbb\u2026"_s},
      {QString(8, u'a') + face + u"b"_s, 10, QString(8, u'a') + u"\u2026"_s},
  };
  for (const Case &c : cases) {
    const QString clipped = clipRecapText(c.text, c.maximum);
    EXPECT_EQ(clipped, c.clipped);
    EXPECT_LE(clipped.size(), c.maximum);
    EXPECT_FALSE(text::hasLoneSurrogate(clipped));
  }
  // A letter with its combining accent takes 1 + 2 bytes, so three bytes hold exactly one of the
  // two.
  EXPECT_EQ(cutUtf8Graphemes(u"e\u0301e\u0301", 3), u"e\u0301"_s) << "an accent stays with its letter";
  // The face would take units 40 and 41; the key drops it whole instead of keeping half.
  EXPECT_EQ(recapTagKey(QString(39, u'W') + face), QString(39, u'w'));
}

}  // namespace
}  // namespace tuvo
