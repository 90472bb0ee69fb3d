/*
 * Pins the texts a note's list row shows and the texts of an empty or counted list. The summary
 * tests build a note in memory, run it through summarizeNote and, where the wording matters, hand
 * both on to notePreviewText, so a failure there may come from either step. Times are fixed values
 * rather than the clock's, which keeps weekdays and day counts the same on every run.
 */
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/sidebar_texts.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Gives creation and change the same time and sets no deletion time, so purgeTimeOf finds nothing
// to count from.
Note noteWith(const QString &body, Instant updated = Instant::fromMillis(0)) {
  NoteData d;
  d.id = u"n"_s;
  d.body = body;
  d.createdAt = updated;
  d.updatedAt = updated;
  return Note(std::move(d));
}

TEST(NoteSummaryTest, PreviewLineIsTheSecondLineWithText) {
  struct Case {
    QString body;
    std::optional<QString> preview;
    int checklist;
    int done;
  };
  // The first line with text is the title and never the preview, yet a task on it is counted: the
  // third body has 2 tasks, 1 ticked. Marks are taken off before the text shows, and at most six #
  // signs go, so seven leave one. A line holding just an attachment is passed over.
  const QList<Case> cases{
      {u"Only a title\n- [x] no"_s, u"no"_s, 1, 1},
      {u"Title"_s, std::nullopt, 0, 0},
      {u"- [ ] one\n- [x] two"_s, u"two"_s, 2, 1},
      {u"Title\n▣\n\nNext line"_att, u"Next line"_s, 0, 0},
      {u"Title\n## Heading two"_s, u"Heading two"_s, 0, 0},
      {u"Title\n☐ open box"_s, u"open box"_s, 1, 0},
      {u"Title\n  - [X] ticked item  "_s, u"ticked item"_s, 1, 1},
      {u"Title\n• bullet"_s, u"bullet"_s, 0, 0},
      {u"Title\n####### seven"_s, u"# seven"_s, 0, 0},
      {u"\n\n  Title  \n\n  second ▣ "_att, u"second"_s, 0, 0},
  };
  for (const Case &c : cases) {
    const NoteSummary s = summarizeNote(noteWith(c.body));
    EXPECT_EQ(s.previewLine, c.preview) << c.body.toStdString();
    EXPECT_EQ(s.checklistCount, c.checklist) << c.body.toStdString();
    EXPECT_EQ(s.doneCount, c.done) << c.body.toStdString();
  }
}

TEST(NoteSummaryTest, CalculatorSeesTheLinesUpToThePreviewAndOnlyComputationsShow) {
  QString seen;
  // Gives a result for any input, so the computation flag alone decides whether the row shows it.
  const auto calc = [&](const QString &lines) -> std::optional<PreviewLineResult> {
    seen = lines;
    if (lines.endsWith(u"4"_s)) return PreviewLineResult{u"12"_s, true};
    return PreviewLineResult{u"7"_s, false};
  };
  const Note note = noteWith(u"Sums\ntotal = 3 * 4\nlater line"_s);
  const NoteSummary s = summarizeNote(note, calc);
  EXPECT_EQ(seen, u"Sums\ntotal = 3 * 4"_s);
  // The right side of the assignment gives way to the result, so "total = 3 * 4" reads "total =
  // 12".
  EXPECT_EQ(notePreviewText(note, s, std::nullopt).text, u"total = 12"_s);

  const Note plain = noteWith(u"Title\n7"_s);
  const NoteSummary p = summarizeNote(plain, calc);
  EXPECT_FALSE(p.previewIsComputation);
  EXPECT_EQ(notePreviewText(plain, p, std::nullopt).text, u"7"_s) << "a bare number is not a computation";
}

TEST(NoteSummaryTest, PreviewTextFallsBackInOrder) {
  const Note blank = noteWith(u"  \n"_s);
  const NotePreview empty = notePreviewText(blank, summarizeNote(blank), std::nullopt);
  EXPECT_EQ(empty.text, u"Empty"_s);
  EXPECT_TRUE(empty.muted);
  EXPECT_EQ(notePreviewText(blank, {}, u"…a match"_s).text, u"…a match"_s) << "the snippet wins, also when blank";
  const Note titleOnly = noteWith(u"Title"_s);
  // A title with no second line gives an empty text, not "Empty", which is for blank notes.
  EXPECT_EQ(notePreviewText(titleOnly, summarizeNote(titleOnly), std::nullopt).text, QString());
  EXPECT_EQ(checklistProgressText(2, 5), u"2 of 5 done"_s);
}

TEST(NoteRowTextTest, DaysLeftCountFromTheLaterOfChangeAndDeletion) {
  const Instant now = Instant::fromMillis(1'700'000'000'000);
  // ago is the age of the deletion and changedAgo that of the last change; the smaller one sets
  // the purge time.
  const auto trashed = [&](std::chrono::microseconds ago, std::chrono::microseconds changedAgo) {
    NoteData d;
    d.id = u"t"_s;
    d.updatedAt = now - changedAgo;
    d.trashedAt = now - ago;
    return Note(std::move(d));
  };
  using namespace std::chrono;
  const auto text = [&](const Note &n) { return daysLeftText(*purgeTimeOf(n), now); };
  // The purge is 1 hour away here, and part of a day counts as a whole one, while exactly 2 days
  // further down stay 2.
  EXPECT_EQ(text(trashed(days(29) + hours(23), days(40))), u"1 day left"_s);
  EXPECT_EQ(text(trashed(microseconds(0), days(3))), u"30 days left"_s);
  EXPECT_EQ(text(trashed(days(10), days(2))), u"28 days left"_s) << "changed after it was deleted";
  // The purge time passed 15 days ago, and the count stops at 1 instead of reaching 0 or below.
  EXPECT_EQ(text(trashed(days(45), days(45))), u"1 day left"_s) << "past the purge time";
  EXPECT_EQ(text(trashed(days(28), days(28))), u"2 days left"_s);
  EXPECT_FALSE(purgeTimeOf(noteWith(u"x"_s)));
}

TEST(NoteRowTextTest, DateTextsAgainstNow) {
  const QDateTime now(QDate(2026, 12, 17), QTime(15, 30), Qt::UTC);
  struct Case {
    QDateTime at;
    bool showTime;
    std::optional<QDate> placed;
    QString expected;
  };
  // 17 December 2026 is a Thursday, so 3 days back is Mon, while 7 days back would repeat today's
  // weekday and gives the date. A change in another year adds the year. In the case with both
  // showTime and a placed day, the placed day is ignored and the change gives its weekday.
  const QList<Case> cases{
      {now.addSecs(-3600), false, std::nullopt, u"14:30"_s},
      {QDateTime(QDate(2026, 12, 17), QTime(9, 5), Qt::UTC), false, std::nullopt, u"9:05"_s},
      {now.addDays(-1), false, std::nullopt, u"Yesterday"_s},
      {now.addDays(-3), false, std::nullopt, u"Mon"_s},
      {now.addDays(-7), false, std::nullopt, u"10 Dec"_s},
      {now.addDays(-400), false, std::nullopt, u"12 Nov 2025"_s},
      {now, false, QDate(2026, 12, 18), u"Tomorrow"_s},
      {now, false, QDate(2026, 12, 21), u"Mon 21"_s},
      {now.addDays(-2), true, QDate(2026, 12, 18), u"Tue"_s},
      {now.addSecs(-60), true, std::nullopt, u"15:29"_s},
  };
  for (const Case &c : cases) {
    NoteRowTextInputs in;
    in.now = now;
    in.updatedAt = c.at;
    in.nowInstant = Instant::fromDateTime(now);
    in.showTime = c.showTime;
    in.placedLaterDay = c.placed;
    EXPECT_EQ(noteRowText(noteWith(u"x"_s), in), c.expected) << c.at.toString().toStdString();
  }
}

TEST(SidebarEmptyStateTest, FirstRuleThatAppliesDecides) {
  SidebarEmptyInputs archiveSearch;
  archiveSearch.query = u"zzz"_s;
  archiveSearch.showingArchive = true;
  SidebarEmptyTexts t = sidebarEmptyState(archiveSearch);
  EXPECT_EQ(t.title, u"No matching notes"_s);
  EXPECT_FALSE(t.detail);
  EXPECT_FALSE(t.prominent);

  SidebarEmptyInputs drawingsToday;
  drawingsToday.drawingsSpace = true;
  drawingsToday.whenPhrase = u"changed today"_s;
  t = sidebarEmptyState(drawingsToday);
  EXPECT_EQ(t.title, u"No drawings changed today"_s);
  EXPECT_EQ(t.action, SidebarEmptyAction::anyTime);
  EXPECT_EQ(t.actionLabel, u"Any time"_s);

  SidebarEmptyInputs sharedWithout;
  sharedWithout.sharedTabShown = false;  // the tab alone says nothing without sharing
  t = sidebarEmptyState(sharedWithout);
  EXPECT_EQ(t.title, u"No notes yet"_s);
  EXPECT_FALSE(t.detail);
  EXPECT_EQ(t.action, SidebarEmptyAction::none);
  EXPECT_TRUE(t.prominent);

  SidebarEmptyInputs trash;
  trash.showingTrash = true;
  // Blanks alone are no search, so the trash text wins over the one for no matches.
  trash.query = u"   "_s;
  t = sidebarEmptyState(trash);
  EXPECT_EQ(t.title, u"Recently deleted is empty"_s);
  EXPECT_EQ(t.detail, u"Deleted notes wait here for 30 days."_s);

  SidebarEmptyInputs shared;
  shared.sharedTabShown = true;
  shared.canStartSharing = true;
  t = sidebarEmptyState(shared);
  EXPECT_EQ(t.title, u"Nothing shared yet"_s);
  EXPECT_EQ(t.action, SidebarEmptyAction::startSharing);
  EXPECT_EQ(t.actionKey, u"sidebar-empty-share"_s);
}

TEST(SidebarEmptyStateTest, CountTexts) {
  // Only 1 takes the singular; the optional last word follows the noun.
  EXPECT_EQ(listCountText(0, u"note"_s), u"0 notes"_s);
  EXPECT_EQ(listCountText(1, u"note"_s), u"1 note"_s);
  EXPECT_EQ(listCountText(2, u"drawing"_s), u"2 drawings"_s);
  EXPECT_EQ(listCountText(2, u"task"_s, u"open"_s), u"2 tasks open"_s);
}

}  // namespace
}  // namespace tuvo
