// The recap sheet's step and texts, as the store's answers give them.
#include "ai/recaps/recap_drawer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// With weeks starting on Sunday, as below, this day lies inside the week of 4 to 10 January.
const QDate kWednesday(2026, 1, 7);

// The start is a fixed moment, 1,000,000 ms, so a test can state the time passed as an offset from
// it.
RecapRun runOf(const RecapPeriod &period, int done, int total, std::optional<RecapEnd> failure = std::nullopt) {
  RecapRun run;
  run.period = period;
  run.startedAt = Instant::fromMillis(1'000'000);
  run.done = done;
  run.total = total;
  run.failure = failure;
  return run;
}

// Most cases set several facts at once, so they check which one wins and not merely that each has
// a step.
TEST(RecapDrawer, TheStepIsChosenInItsOrder) {
  const RecapPeriod week = RecapPeriod::containing(kWednesday, RecapKind::week, Qt::Sunday);
  struct Case {
    const char *name;
    RecapDrawerFacts facts;
    RecapDrawerStep step;
  };
  // The facts are listed as run, recap chat, too little and blocker; an empty {} in the last place
  // means no blocker. The first case sets all four, and the run still decides.
  const Case cases[] = {
      {"a run without failure, over a kept recap", {runOf(week, 1, 2), true, true, NeedsSignIn{}}, RecapDrawerStep::making},
      {"an offline run", {runOf(week, 0, 2, RecapEnd::offline), true, false, {}}, RecapDrawerStep::offline},
      {"a failed run", {runOf(week, 1, 2, RecapEnd::failed), false, false, {}}, RecapDrawerStep::failed},
      {"a run that needs a sign-in", {runOf(week, 0, 2, RecapEnd::signIn), false, false, {}}, RecapDrawerStep::signIn},
      {"a recap chat, too little now", {std::nullopt, true, true, {}}, RecapDrawerStep::made},
      {"too little, blocked too", {std::nullopt, false, true, NeedsSignIn{}}, RecapDrawerStep::tooLittle},
      {"the cloud without an account", {std::nullopt, false, false, NeedsSignIn{}}, RecapDrawerStep::signIn},
      {"a signed-out provider", {std::nullopt, false, false, ProviderNotConnected{}}, RecapDrawerStep::account},
      {"another blocker counts as none", {std::nullopt, false, false, RouteOffline{}}, RecapDrawerStep::ready},
      {"nothing in the way", {}, RecapDrawerStep::ready},
  };
  // Comparing names instead of enum values makes a failure print words such as "made" and
  // "tooLittle".
  for (const Case &c : cases)
    EXPECT_EQ(recapDrawerStepName(recapDrawerStep(c.facts)), recapDrawerStepName(c.step)) << c.name;
}

TEST(RecapDrawer, PhrasesOfARunningAndAPastPeriod) {
  const RecapPeriod thisWeek = RecapPeriod::containing(kWednesday, RecapKind::week, Qt::Sunday);
  const RecapPeriod pastWeek = thisWeek.previous();
  EXPECT_EQ(recapReadyHint(thisWeek, kWednesday),
            u"Hidden notes are never used. The week isn’t over, so you can make it again later."_s);
  // The same Wednesday as a day says "tonight", where the week above says "later".
  EXPECT_EQ(recapReadyHint(RecapPeriod{RecapKind::day, kWednesday}, kWednesday),
            u"Hidden notes are never used. The day isn’t over, so you can make it again tonight."_s);
  EXPECT_EQ(recapReadyHint(pastWeek, kWednesday), u"Hidden notes are never used."_s);
  // Checks just the ending, the part that changes with the period; the sentence before it is the
  // same for both.
  EXPECT_TRUE(recapReadyFootnote(thisWeek, kWednesday, std::nullopt).endsWith(u"this week’s notes."_s));
  EXPECT_TRUE(recapReadyFootnote(pastWeek, kWednesday, std::nullopt).endsWith(u"the notes from "_s + pastWeek.label() + u'.'));
  // The short label leaves the period out, even while the period runs.
  EXPECT_EQ(recapAskLabel(thisWeek, kWednesday, false), u"Ask Tuvo AI"_s);
  EXPECT_EQ(recapAskLabel(thisWeek, kWednesday, true), u"Ask Tuvo AI about this week"_s);
  EXPECT_EQ(recapAskLabel(pastWeek, kWednesday, true), u"Ask Tuvo AI about "_s + pastWeek.label());
}

TEST(RecapDrawer, AnotherPeriodBeingMadeGivesTheBusyNote) {
  const RecapPeriod week = RecapPeriod::containing(kWednesday, RecapKind::week, Qt::Sunday);
  const RecapPeriod month = RecapPeriod::containing(kWednesday, RecapKind::month, Qt::Sunday);
  // The week is being made while the month's sheet is open, so the month gets a note naming the
  // week.
  const std::optional<QString> busy = recapBusyNote(runOf(week, 0, 2), month);
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(*busy, u"One recap is made at a time. The "_s + week.label() + u" recap is being made now."_s);
  // The busy note takes the place of the whole footnote instead of being added to it.
  EXPECT_EQ(recapReadyFootnote(month, kWednesday, busy), *busy);
  EXPECT_FALSE(recapBusyNote(runOf(week, 0, 2), week).has_value()) << "the week's own sheet shows its making";
  EXPECT_FALSE(recapBusyNote(std::nullopt, month).has_value());
}

TEST(RecapDrawer, PartsAndTimeLeft) {
  const RecapPeriod month{RecapKind::month, QDate(2026, 6, 1)};
  RecapRun run = runOf(month, 2, 5);
  EXPECT_EQ(recapPartsText(run), u"Part 3 of 5"_s);
  // Two parts in 40 s make 20 s a part, and the three left come to about 60 s.
  EXPECT_EQ(recapTimeLeftText(recapTimeLeft(run, Instant::fromMillis(1'000'000 + 40'000))), u"About a minute left"_s);
  // With nothing finished there is no pace to measure, so an assumed one is used: five steps at 15
  // s are 75 s, still worded as about a minute.
  run.done = 0;
  EXPECT_EQ(recapTimeLeftText(recapTimeLeft(run, Instant::fromMillis(1'000'000 + 5'000))), u"About a minute left"_s)
      << "15 s a step before the first is done";
  // All parts done but the run still there: done + 1 would be 6, and the text has to stay at 5.
  run.done = 5;
  EXPECT_EQ(recapPartsText(run), u"Part 5 of 5"_s) << "never past the last";
}

TEST(RecapDrawer, CountedTexts) {
  EXPECT_EQ(recapCountedList({}), u"nothing yet"_s);
  // The values are notes, tasks done, voice notes and minutes; the two zeros leave no trace in the
  // text.
  EXPECT_EQ(recapCountedList({1, 2, 0, 0}), u"1 note and 2 tasks done"_s);
  EXPECT_EQ(recapReadingLine({}, 0), u"Reading "_s);
  EXPECT_EQ(recapReadingLine({3, 1, 0, 0}, 0), u"Reading 3 notes and 1 task"_s);
  // One task done and one open read as 2 tasks; the 4 minutes of voice aren't mentioned.
  EXPECT_EQ(recapReadingLine({1, 1, 2, 4}, 1), u"Reading 1 note, 2 tasks and 2 voice notes"_s);
  EXPECT_EQ(recapReadingLine({0, 0, 1, 1}, 0), u"Reading 1 voice note"_s);
  const RecapPeriod day{RecapKind::day, QDate(2026, 1, 5)};
  // The function words the counts it is given and doesn't weigh them against the minimum; whether
  // there is too little arrives separately, as a fact for recapDrawerStep.
  EXPECT_EQ(recapTooLittleText(day, {1, 2, 0, 0}),
            u"A day recap needs at least 3 notes, tasks done or voice notes together. "_s + day.label() +
                u" has 1 note and 2 tasks done, so there’s no recap, but you can still ask about it."_s);
}

TEST(RecapDrawer, MadeAtText) {
  const QDate today(2026, 3, 10);
  // Built from dates and times without a zone conversion, so the expected clock text is the time
  // passed in.
  EXPECT_EQ(recapMadeAtText(QDateTime(today.addDays(-1), QTime(21, 7)), today), u"yesterday at 21:07"_s);
  EXPECT_EQ(recapMadeAtText(QDateTime(today, QTime(9, 5)), today), u"today at 9:05"_s);
  EXPECT_EQ(recapMadeAtText(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), today), u"on Mon 3 Mar 2025 at 9:00"_s);
  // The same moment as above, seen from within 2025: the year is dropped because it matches
  // today's.
  EXPECT_EQ(recapMadeAtText(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), QDate(2025, 6, 1)), u"on Mon 3 Mar at 9:00"_s);
}

TEST(RecapDrawer, FailedAndAccountTexts) {
  const RecapPeriod month{RecapKind::month, QDate(2026, 6, 1)};
  // No part is done, yet the text below changes with failedPart alone, which is what
  // recapFailedText goes by.
  RecapRun run = runOf(month, 0, 7, RecapEnd::failed);
  run.failedPart = 1;
  EXPECT_EQ(recapFailedText(run), u"The recap couldn’t be made."_s);
  // From the second part on, the text names the part and the total.
  run.failedPart = 3;
  EXPECT_TRUE(recapFailedText(run).startsWith(u"Part 3 of 7 couldn’t be made."_s)) << recapFailedText(run).toStdString();
  EXPECT_EQ(recapAccountTexts(TuvoAccountKind::openRouter).title, u"This key was rejected"_s);
  EXPECT_EQ(recapAccountTexts(TuvoAccountKind::claudeCode).title, u"Claude Code is signed out"_s);
  EXPECT_EQ(recapAccountTexts(TuvoAccountKind::codex).text, u"Sign in inside Codex, then make the recap."_s);
  // Only the beginning is compared, which ties the text to the kind's name and the cloud option
  // and leaves the rest of the wording free.
  EXPECT_TRUE(recapPrivacyLine(RecapKind::week, cloudModelOption()).startsWith(
      u"Tuvo AI sends the notes, tasks and voice notes from this week through Tuvo cloud"_s));
}

// The material of `count` notes, each last changed at `changedAt`.
RecapMaterial materialOf(int count, qint64 changedAt) {
  // The ids run from n0, so a smaller material holds the first notes of a larger one, as if the
  // last ones had been deleted. Each note is entered both in noteUpdates, which is counted, and in
  // items, which are fingerprinted.
  RecapMaterial m;
  for (int i = 0; i < count; ++i) {
    const QString id = u"n"_s + QString::number(i);
    m.noteUpdates.insert(id, Instant::fromMillis(changedAt));
    m.items.append({RecapItemKind::note, ContextNote{id, id, u"text"_s, Instant::fromMillis(changedAt)},
                    Instant::fromMillis(changedAt), QDate(2026, 1, 5), u"n:"_s + id + u":1"_s});
  }
  return m;
}

TEST(RecapDrawer, NotesChangedSinceTheRecap) {
  Recap recap;
  // The recap's moment lies between the two update times used below: 1,000 is before it and so
  // unchanged, 9,000 after it and so edited.
  recap.at = Instant::fromMillis(5'000);
  recap.facts.counts.notes = 10;
  const RecapMaterial same = materialOf(10, 1'000);
  recap.material = materialFingerprint(same.items);
  EXPECT_EQ(recapChangedNotes(recap, same), 0) << "the fingerprint holds";
  // 10 - (8 - 0) is 2.
  EXPECT_EQ(recapChangedNotes(recap, materialOf(8, 1'000)), 2) << "two of ten gone, none changed";
  EXPECT_EQ(recapChangedText(2), u"2 notes changed since then"_s);
  // Just the count changes; the fingerprint is still that of ten notes, so the materials of eight
  // and nine below don't match it and reach the counting.
  recap.facts.counts.notes = 8;
  // No edit, and 8 - 9 is -1, so the lower limit of 1 decides.
  EXPECT_EQ(recapChangedNotes(recap, materialOf(9, 1'000)), 1) << "one note more counts, at least 1";
  // Edited notes and missing ones are both 8 here, since no note is unchanged. Taking the larger
  // keeps this at 8, where a sum would give 16.
  EXPECT_EQ(recapChangedNotes(recap, materialOf(8, 9'000)), 8) << "all changed after the recap, each counted once";
  RecapMaterial oneEdited = materialOf(8, 1'000);
  // Moves a single update time past the recap: one edited, and 8 - (8 - 1) is 1 as well.
  oneEdited.noteUpdates[u"n0"_s] = Instant::fromMillis(9'000);
  EXPECT_EQ(recapChangedNotes(recap, oneEdited), 1) << "one note edited";
}

}  // namespace
}  // namespace tuvo
