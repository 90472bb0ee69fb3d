// The texts around an answer: route lines, the sources line, source dates and the sentences
// of an empty chat about a period.
#include "ai/answers/answer_card_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Gives the message `read` sources with distinct ids and sets `matching` independently, so a case
// can hold figures that disagree, such as 4 read and 0 matching.
ChatMessage answerThatRead(int read, qint64 matching) {
  ChatMessage m;
  m.role = TuvoRole::assistant;
  for (int i = 0; i < read; ++i) m.read.append({u"n%1"_s.arg(i), u"Note"_s, Instant()});
  m.matching = matching;
  return m;
}

// The expected texts below rely on this period's label being "March".
const RecapPeriod kMarch{RecapKind::month, QDate(2026, 3, 1)};

// Equal or lower matching figures lead to "Read the …", higher ones to "Read n of the m …". The
// scoped rows also test the noun: for 5 read, 9 matching and 40 in the period, 9 < 40 keeps
// "matching", while 5 of 5 does not.
TEST(AnswerCardText, SourcesLine) {
  struct Case {
    int read;
    qint64 matching;
    bool scoped;
    std::optional<qint64> periodNotes;
    QString expected;
  };
  const Case cases[] = {
      {3, 3, false, std::nullopt, u"Read the 3 matching notes"_s},
      {1, 1, false, std::nullopt, u"Read the one matching note"_s},
      {12, 40, false, std::nullopt, u"Read 12 of the 40 matching notes"_s},
      {4, 0, false, std::nullopt, u"Read the 4 matching notes"_s},
      {5, 5, true, 5, u"Read the 5 notes from March"_s},
      {5, 9, true, 40, u"Read 5 of the 9 matching notes from March"_s},
      {1, 1, true, 1, u"Read the one note from March"_s},
      // Without the period's figure the answer counts as having read all of it.
      {5, 9, true, std::nullopt, u"Read 5 of the 9 notes from March"_s},
  };
  for (const Case &c : cases) {
    const std::optional<RecapPeriod> scope = c.scoped ? std::optional(kMarch) : std::nullopt;
    EXPECT_EQ(sourcesLine(answerThatRead(c.read, c.matching), scope, c.periodNotes), c.expected);
  }
}

TEST(AnswerCardText, RouteLineByKindOnly) {
  ChatMessage m;
  EXPECT_EQ(answerRouteLabel(m), std::nullopt);
  const std::pair<TuvoModelKind, QString> kinds[] = {
      {TuvoModelKind::device, u"On this device"_s},
      {TuvoModelKind::cloud, u"Tuvo AI Cloud"_s},
      {TuvoModelKind::codex, u"Codex on this computer"_s},
      {TuvoModelKind::claudeCode, u"Claude Code on this computer"_s},
      {TuvoModelKind::openRouter, u"Through your key"_s},
  };
  for (const auto &[kind, label] : kinds) {
    // Id and label are the same for each kind, so a route line built from either of them instead
    // of the kind would fail here.
    m.model = ModelOption{kind, u"some-id"_s, u"Some label"_s};
    EXPECT_EQ(answerRouteLabel(m), label);
  }
}

// The zone is passed in explicitly, as the default would make the results depend on the machine's
// own setting.
TEST(AnswerCardText, SourceDates) {
  const QTimeZone zone("Europe/Berlin");
  const auto at = [&](int y, int mo, int d, int h, int mi) {
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), zone));
  };
  const Instant now = at(2026, 3, 29, 0, 30);  // the night the clocks go forward
  EXPECT_EQ(sourceChipDate(at(2026, 3, 29, 0, 1), now, zone), u"Today"_s);
  // Only 31 minutes before `now`, yet on the previous local day, so it is not "Today"; the edit at
  // 00:01 above is 29 minutes back and on the same day.
  EXPECT_EQ(sourceChipDate(at(2026, 3, 28, 23, 59), now, zone), u"28 Mar"_s);
  EXPECT_EQ(sourceDateText(at(2026, 3, 5, 12, 0), now, zone), u"5 Mar"_s);
  EXPECT_EQ(sourceDateText(at(2025, 3, 5, 12, 0), now, zone), u"5 Mar 2025"_s);
  const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Runs through all twelve months so that a slip in the name table or its index shows; noon on
  // the 17th stays clear of day and month borders.
  for (int mo = 1; mo <= 12; ++mo) {
    EXPECT_EQ(sourceDateText(at(2026, mo, 17, 12, 0), now, zone), u"17 "_s + QLatin1StringView(months[mo - 1]));
  }
  // A day in UTC that is already the next one here.
  EXPECT_EQ(sourceDateText(Instant::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc())), now,
                           zone),
            u"1 Jan 2027"_s);
}

// Adds one taskDone item whatever `done` says. The sentences must take finished tasks from the
// counts, so summaryOf(2, 0, 1) names no task although its items hold a finished one.
PeriodSummary summaryOf(qint64 notes, qint64 done, qint64 voice, int openTasks = 0) {
  PeriodSummary s;
  s.period = kMarch;
  s.counts = {notes, done, voice, 0};
  for (int i = 0; i < openTasks; ++i) s.items.append(RecapItem{RecapItemKind::taskOpen, {}, Instant()});
  s.items.append(RecapItem{RecapItemKind::taskDone, {}, Instant()});
  return s;
}

TEST(AnswerCardText, PeriodSentencesAndSizeNote) {
  const QString end = u". Hidden notes are never used."_s;
  EXPECT_EQ(periodScopeSentence(summaryOf(2, 0, 1)), u"Answers come only from your 2 notes and 1 voice note from March"_s + end);
  EXPECT_EQ(periodScopeSentence(summaryOf(1, 0, 0)), u"Answers come only from your 1 note from March"_s + end);
  EXPECT_EQ(periodScopeSentence(summaryOf(0, 0, 0)), u"Answers come only from March"_s + end);
  // One done from the counts plus two open items gives the 3 tasks, and three parts test the comma
  // and the "and" together.
  EXPECT_EQ(periodScopeSentence(summaryOf(3, 1, 2, 2)),
            u"Answers come only from your 3 notes, 3 tasks and 2 voice notes from March"_s + end);
  EXPECT_EQ(periodScopeSentence(summaryOf(0, 1, 0)), u"Answers come only from your 1 task from March"_s + end);
  // The overload that takes only a period must read the same as a summary whose counts are all
  // zero.
  EXPECT_EQ(periodScopeSentence(kMarch), u"Answers come only from March"_s + end);

  // Twelve notes sit exactly on the limit and need no size note; thirteen is the first count that
  // gets one.
  EXPECT_EQ(periodSizeNote(summaryOf(12, 0, 0)), std::nullopt);
  EXPECT_EQ(periodSizeNote(summaryOf(13, 0, 0)),
            u"March has 13 notes. Each answer reads the 12 that fit the question best, so a narrower question gets a "
            u"fuller answer."_s);
}

}  // namespace
}  // namespace tuvo
