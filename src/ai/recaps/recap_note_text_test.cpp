/*
 * Compares the note text of a recap story with whole expected strings, then checks the wording
 * helpers on their own. The stories start from storyOf, which sets only the period and counts, and
 * each test adds the parts it wants to see. Since full texts are compared, a changed blank line,
 * heading or order of parts fails here.
 */
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/testdata/recap_fixtures.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace recap_test;

// The answer stays empty, so the headline falls back to wording such as "Your day".
RecapStory storyOf(const RecapPeriod &period, const RecapCounts &counts) {
  RecapStory story;
  story.recap.period = period;
  story.recap.facts.counts = counts;
  return story;
}

TEST(RecapNoteText, TheDayExample) {
  RecapStory story = storyOf(kDay, {3, 1, 0, 0});
  story.answer.highlights = {{u"n"_s, u"Garden plan"_s, u"Sketched the new beds."_s}};
  story.answer.next = u"Plant the tomatoes."_s;
  story.doneTitles = {u"Order seeds"_s};
  EXPECT_EQ(buildRecapNoteText(story).text,
            u"Recap \u00b7 Mon 5\nYour day\n3 notes \u00b7 1 task done\n\nHighlights\n- Garden plan: Sketched the new beds.\n"
            u"\nDone\n- Order seeds\n\nWhat\u2019s next\n- Plant the tomatoes."_s);
  // Three opening lines, then three parts of three lines each: blank, heading and one item.
  EXPECT_EQ(buildRecapNoteText(story).text.split(u'\n').size(), 12);
}

TEST(RecapNoteText, PartsAndCounts) {
  // Without any parts only the opening lines remain, and there is no line feed at the end.
  EXPECT_EQ(buildRecapNoteText(storyOf(kWeek, {0, 0, 0, 0})).text, u"Recap \u00b7 4\u201310 Jan\nYour week\n0 notes"_s);
  // The third line holds the counts. The one voice note is not mentioned, only its 200 minutes.
  EXPECT_EQ(buildRecapNoteText(storyOf(kMonth, {1234, 2, 1, 200})).text.split(u'\n')[2],
            u"1,234 notes \u00b7 2 tasks done \u00b7 3 h 20 recorded"_s);

  // The markers in the title, the line and the open task must all be gone from the text.
  RecapStory year = storyOf(kYear, {40, 0, 0, 0});
  year.answer.title = u"## A year"_s;
  year.answer.moments = {{3, u"Spring"_s}};
  year.answer.line = u"> Onwards"_s;
  year.answer.next = u"Rest"_s;
  year.answer.quote = RecapQuote{u"n"_s, u"h"_s, u"Standup"_s, 75000, u"we ship"_s};
  year.openTitles = {u"- [ ] Call"_s};
  // "Work" and "work" are matched without regard to case: the line takes name and count from the
  // facts and its text from the answer. "Sleep" is only in the answer, so it has no count.
  year.recap.facts.topics = {{u"Work"_s, 3}};
  year.answer.topics = {{u"work"_s, u"Planned the sprint"_s}, {u"Sleep"_s, u"Slept well"_s}};
  EXPECT_EQ(buildRecapNoteText(year).text,
            u"Recap \u00b7 2026\nA year\n40 notes\n\nTopics\n- Work (3 notes): Planned the sprint\n- Sleep: Slept well\n"
            u"\nMoments\n- March: Spring\n\nFrom a voice note\n- Standup, at 1:15: \u201cwe ship\u201d\n"
            u"\nLine of the year\n- Onwards\n\nStill open\n- Call\n\nInto 2027\n- Rest"_s);

  // The heading names the month after the period, so December has to wrap round to January.
  RecapStory december = storyOf({RecapKind::month, QDate(2025, 12, 1)}, {});
  december.answer.next = u"Rest"_s;
  EXPECT_TRUE(buildRecapNoteText(december).text.endsWith(u"\n\nJanuary\n- Rest"_s));
}

TEST(RecapNoteText, Wording) {
  // Whole hours drop the minutes, as 1500 = 25 × 60 shows, and 60061 = 1001 × 60 + 1 shows that
  // the mixed form has no thousands comma.
  const std::pair<qint64, QString> minutes[] = {{1, u"1 minute"_s},   {59, u"59 minutes"_s}, {120, u"2 hours"_s},
                                                {200, u"3 h 20"_s},   {1500, u"25 hours"_s}, {60, u"1 hour"_s},
                                                {60061, u"1001 h 1"_s}};
  for (const auto &[m, text] : minutes) EXPECT_EQ(recapMinutesText(m), text);
  const std::pair<qint64, QString> grouped[] = {{0, u"0"_s}, {7, u"7"_s}, {999, u"999"_s}, {1234, u"1,234"_s},
                                                {123456, u"123,456"_s}, {12345678, u"12,345,678"_s}};
  for (const auto &[n, text] : grouped) EXPECT_EQ(groupThousands(n), text);
  EXPECT_EQ(recapCountText(1, u"note", u"notes"), u"1 note"_s);
  EXPECT_EQ(recapTopicLine({u"Work"_s, 3, std::nullopt, std::nullopt}), u"- Work (3 notes)"_s);
  // The third value, "red", does not appear in the line.
  EXPECT_EQ(recapTopicLine({u"Garden"_s, 1, u"red"_s, u"Planned the spring beds"_s}), u"- Garden (1 note): Planned the spring beds"_s);
}

// Bullets and numbers count as markers only with a blank after them, while "#" needs none, so
// "#hashtag" loses its sign. Markers further along stay, as in "cell |" and "plain # text".
TEST(RecapNoteText, CleanRecapLine) {
  const std::pair<QString, QString> cases[] = {
      {u"## Plan"_s, u"Plan"_s},
      {u"- [x] Buy seeds"_s, u"Buy seeds"_s},
      {u"-5 degrees"_s, u"-5 degrees"_s},
      {u"> > quoted"_s, u"quoted"_s},
      {u"| cell |"_s, u"cell |"_s},
      {u"1. first"_s, u"first"_s},
      {u"2) second"_s, u"second"_s},
      {u"3.5 litres"_s, u"3.5 litres"_s},
      {u"``` code"_s, u"code"_s},
      {u"--- rule"_s, u"rule"_s},
      {u"[] empty box"_s, u"empty box"_s},
      {u"  spaced \u200b  words  "_s, u"spaced words"_s},
      {u"#hashtag"_s, u"hashtag"_s},
      {u"plain # text"_s, u"plain # text"_s},
  };
  for (const auto &[line, cleaned] : cases) EXPECT_EQ(cleanRecapLine(line), cleaned) << line.toStdString();
}

}  // namespace
}  // namespace tuvo
