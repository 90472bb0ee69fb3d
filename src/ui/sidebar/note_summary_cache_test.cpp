/*
 * Checks the people and date texts per row style, then the summary cache and the calculator behind
 * previews. The cache tests read computations() to tell a reused summary from a new one, because
 * both can hold equal values. Reuse rests on object identity: the same Note and the same
 * PreviewCalculatorRef must be passed again. In the worker test, counts land during waitUntil, so
 * what it expects between two waits is the state before the next count has arrived.
 */
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/note_summary_cache.h"
#include "calc/notes/calculator.h"
#include "testing/calc/calc_notes_testing.h"
#include "ui/sidebar/note_preview_calculator.h"

#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each call makes a new note object, so the cache sees a change even when id and body are equal.
// Tests of reuse must keep the returned Note.
Note cacheNote(const QString &id, const QString &body, Instant updated = Instant::fromMillis(0)) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = updated;
  d.updatedAt = updated;
  return Note(std::move(d));
}

TEST(PresenceTextTest, ShapesForOneTwoAndMorePeople) {
  EXPECT_EQ(presenceText({}), std::nullopt);
  EXPECT_EQ(presenceText({u"Ann"_s}), u"Ann is here"_s);
  EXPECT_EQ(presenceText({u"Ann"_s, u"Bo"_s}), u"Ann and Bo are here"_s);
  EXPECT_EQ(presenceText({u"Ann"_s, u"Bo"_s, u"Cy"_s}), u"Ann and 2 others are here"_s);
  // Trimming makes both entries Bo and the blank one goes, which leaves one name and the singular
  // form.
  EXPECT_EQ(typingText({u" Bo "_s, u""_s, u"Bo"_s}), u"Bo is typing…"_s);
  EXPECT_EQ(typingText({u"  "_s}), std::nullopt);
  EXPECT_EQ(typingText({u"A"_s, u"B"_s, u"C"_s}), u"A and 2 others are typing…"_s);
}

TEST(PresenceTextTest, TypingWinsAndTouchHandsItToTheRowBody) {
  const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC);
  StyledRowTextInputs in;
  in.now = now;
  in.nowInstant = Instant::fromDateTime(now);
  in.updatedAt = now.addSecs(-3600);
  in.people = {{u"Ann"_s, false}, {u"Bo"_s, false}, {u"Cy"_s, false}};
  const Note note = cacheNote(u"n"_s, u"Shared"_s, Instant::fromDateTime(in.updatedAt));

  EXPECT_EQ(styledRowTexts(note, in).rowText, u"Ann and 2 others are here"_s);
  // One person typing hides the two who are merely here, and the text covers the typing ones
  // alone.
  in.people[1].typing = true;
  EXPECT_EQ(styledRowTexts(note, in).rowText, u"Bo is typing…"_s);

  in.style = NoteRowStyle::touch;
  const StyledRowTexts touch = styledRowTexts(note, in);
  EXPECT_EQ(touch.presenceText, u"Bo is typing…"_s);
  EXPECT_EQ(touch.rowText, u"14:00"_s) << "the dates take the row text";
}

TEST(StyledRowTextTest, EachStyleNamesTheChangeItsOwnWay) {
  const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC);  // a Tuesday
  struct Case {
    NoteRowStyle style;
    QDateTime updated;
    bool showTime;
    std::optional<QDate> placed;
    QString rowText;
    std::optional<QString> shortText;
  };
  const QDateTime earlier = now.addSecs(-3 * 3600);
  const QDateTime yesterday = now.addDays(-1);
  // earlier is 12:00 today and yesterday is Monday 15:00. With showTime the same change reads
  // "Yesterday" on a grid card, "Mon" in a row and "15:00" on a drawing card, so the flag works
  // differently by style. A placed day takes the whole row text, and the card then has no short
  // text.
  const QList<Case> cases{
      {NoteRowStyle::row, earlier, false, std::nullopt, u"12:00"_s, std::nullopt},
      {NoteRowStyle::card, earlier, false, std::nullopt, u"Today, 12:00"_s, u"Today"_s},
      {NoteRowStyle::phoneCard, yesterday, false, std::nullopt, u"Yesterday"_s, u"Yesterday"_s},
      {NoteRowStyle::gridCard, earlier, false, std::nullopt, u"12:00"_s, std::nullopt},
      {NoteRowStyle::gridCard, yesterday, true, std::nullopt, u"Yesterday"_s, std::nullopt},
      {NoteRowStyle::row, earlier, false, QDate(2026, 3, 11), u"Tomorrow"_s, std::nullopt},
      {NoteRowStyle::card, earlier, false, QDate(2026, 3, 11), u"Tomorrow"_s, std::nullopt},
      {NoteRowStyle::row, yesterday, true, std::nullopt, u"Mon"_s, std::nullopt},
      {NoteRowStyle::drawingCard, yesterday, true, std::nullopt, u"15:00"_s, std::nullopt},
  };
  for (const Case &c : cases) {
    StyledRowTextInputs in;
    in.style = c.style;
    in.now = now;
    in.nowInstant = Instant::fromDateTime(now);
    in.updatedAt = c.updated;
    in.showTime = c.showTime;
    in.placedLaterDay = c.placed;
    const StyledRowTexts t = styledRowTexts(cacheNote(u"n"_s, u"x"_s, Instant::fromDateTime(c.updated)), in);
    EXPECT_EQ(t.rowText, c.rowText) << int(c.style) << " " << c.updated.toString().toStdString();
    EXPECT_EQ(t.shortRowText, c.shortText) << int(c.style);
  }
  EXPECT_EQ(folderPathText({u"Work"_s, u"Plans"_s}), u"Work › Plans"_s);
  EXPECT_EQ(folderPathText({}), std::nullopt);
}

TEST(NoteSummaryCacheTest, OnlyTheEditedNoteIsSummarisedAgainAndANewCalculatorRedoesAll) {
  QList<Note> notes;
  for (int i = 0; i < 1000; ++i) notes << cacheNote(QString::number(i), u"Title\nline %1"_s.arg(i));
  int evaluations = 0;
  // The counter is captured by reference, so every calculator made here adds to the same one.
  const auto makeCalculator = [&] {
    return std::make_shared<const PreviewCalculator>([&](const QString &) -> std::optional<PreviewLineResult> {
      ++evaluations;
      return std::nullopt;
    });
  };
  PreviewCalculatorRef calculator = makeCalculator();
  NoteSummaryCache cache;
  for (const Note &n : notes) (void)cache.summaryOf(n, calculator);
  ASSERT_EQ(cache.computations(), 1000);

  // The copy keeps the id but is another object, so one entry of the 1000 goes stale: 1000 + 1
  // computations.
  notes[417] = notes[417].copyWith({.body = u"Title\nedited"_s});
  for (const Note &n : notes) (void)cache.summaryOf(n, calculator);
  EXPECT_EQ(cache.computations(), 1001);
  EXPECT_EQ(cache.summaryOf(notes[417], calculator).previewLine, u"edited"_s);

  // Set back to leave out the first calculator's calls; the second is then seen to run once for
  // each of the 1000 notes.
  evaluations = 0;
  calculator = makeCalculator();
  for (const Note &n : notes) (void)cache.summaryOf(n, calculator);
  EXPECT_EQ(cache.computations(), 2001);
  EXPECT_EQ(evaluations, 1000);

  cache.retainOnly({u"1"_s});
  EXPECT_EQ(cache.size(), 1);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// A long note typed in: each key's summary is made at once without reading the whole body,
// keeping the figures last counted; the worker's count then reaches the row, and after the
// last key the figures are those of a fresh count of the note as it is.
TEST(NoteSummaryCacheTest, ALongNotesChecklistIsCountedOnAWorkerAndItsRowToldOnce) {
  QString body = u"Packing"_s;
  for (int i = 0; body.size() < NoteSummaryCache::kCountOnWorkerFrom; ++i)
    body += i % 4 ? u"\n- [ ] socks and shirts"_s : u"\n☑ passport and tickets"_s;
  QStringList told;
  NoteSummaryCache cache([&told](const QString &id) { told.append(id); });
  const auto summaryOf = [&](const QString &text) {
    const NoteSummary &summary = cache.summaryOf(cacheNote(u"n"_s, text), nullptr);
    return ChecklistCounts{summary.doneCount, summary.checklistCount};
  };

  // Nothing counted yet: the row shows no figures until the worker's come.
  EXPECT_EQ(summaryOf(body), (ChecklistCounts{}));
  waitUntil([&] { return !told.isEmpty(); });
  EXPECT_EQ(told, QStringList{u"n"_s});
  const ChecklistCounts first = countChecklistLines(body);
  ASSERT_GT(first.total, 1000);
  // This call passes a new object too, so it starts another count while it shows the copied
  // figures.
  EXPECT_EQ(summaryOf(body), first) << "the worker's figures are the row's";

  // Keys in a row, each a new note object: each summary keeps the last figures counted.
  struct Edit {
    qsizetype at;
    qsizetype removed;
    QString inserted;
  };
  // Offset 8 is the start of the first line after the title; the third edit takes out the 6 units
  // the first one put in. All offsets are fixed here, before any edit runs. The body stays above
  // the worker limit throughout.
  const Edit edits[] = {{8, 0, u"- [x] "_s}, {body.size(), 0, u"\n☐ charger"_s}, {8, 6, {}}, {30, 0, u"\n"_s},
                        {9, 1, u"☑"_s}};
  told.clear();
  for (const Edit &e : edits) {
    body.replace(e.at, e.removed, e.inserted);
    // No wait separates the edits, so no count can land: the one under way is for an older object,
    // and only its end starts the next, for the newest.
    EXPECT_EQ(summaryOf(body), first) << "a key's summary read the whole note";
  }
  // The first result is for an outdated object and is dropped without telling; takeCount starts
  // the next count in the same call, so counting stays true across the handover.
  waitUntil([&] { return !cache.counting(u"n"_s); });
  EXPECT_EQ(summaryOf(body), countChecklistLines(body));
  EXPECT_EQ(told, QStringList{u"n"_s}) << "one count at a time, told when it is the note's";

  // A short note is counted at once.
  EXPECT_EQ(summaryOf(u"List\n☑ a\n☐ b"_s), (ChecklistCounts{1, 2}));
}

TEST(PreviewCalculatorTest, PreviewLinesTakeTheirResultFromTheNoteCalculator) {
  const auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  const PreviewCalculatorRef preview = makePreviewCalculator(calculator);
  ASSERT_TRUE(preview);
  struct Case {
    const char16_t *body;
    std::optional<QString> result;
    bool computation;
  };
  const Case cases[] = {
      // A second line that refers to amounts above it: summarised with them in scope.
      {u"Budget\nrent = 300\nfood = 120\ntotal = rent + food", std::nullopt, false},
      {u"Sum\n3 * 4", u"12"_s, true},
      {u"Trip\n42", u"42"_s, false},  // a bare number is not a computation
      {u"Plain\nbuy milk", std::nullopt, false},
  };
  for (const Case &c : cases) {
    const Note note = cacheNote(u"n"_s, QString::fromUtf16(c.body));
    const NoteSummary s = summarizeNote(note, *preview);
    SCOPED_TRACE(QString::fromUtf16(c.body).toStdString());
    // A case without a result only checks the flag.
    if (c.result) {
      EXPECT_EQ(s.previewResult, c.result);
    }
    EXPECT_EQ(s.previewIsComputation, c.computation);
  }

  // The second line sees the first: a title line naming an amount.
  const Note named = cacheNote(u"n"_s, u"price = 5\nprice * 2"_s);
  EXPECT_EQ(summarizeNote(named, *preview).previewResult, u"10"_s);
  EXPECT_TRUE(summarizeNote(named, *preview).previewIsComputation);
  // No name is assigned on this line, so the whole of it stays and the result follows: price is 5,
  // and 5 * 2 is 10.
  EXPECT_EQ(notePreviewText(named, summarizeNote(named, *preview), std::nullopt).text, u"price * 2 = 10"_s);

  EXPECT_EQ(makePreviewCalculator(nullptr), nullptr);
}

TEST(PreviewCalculatorTest, OnePreviewPerCalculatorObject) {
  PreviewCalculatorSource source;
  auto first = std::make_shared<Calculator>(calctest::pinnedCalculator());
  const PreviewCalculatorRef a = source.previewFor(first);
  EXPECT_EQ(source.previewFor(first), a);  // unchanged: every summary stays
  // Set up like the first but another object, and the object is what counts.
  auto second = std::make_shared<Calculator>(calctest::pinnedCalculator());
  const PreviewCalculatorRef b = source.previewFor(second);
  EXPECT_NE(b, a);  // a new calculator makes every summary stale
  EXPECT_EQ(source.previewFor(nullptr), nullptr);

  // Through the cache: the new preview re-summarises every note.
  NoteSummaryCache cache;
  const Note note = cacheNote(u"n"_s, u"Sum\n2 + 2"_s);
  // The same note object goes in three times, so the calculator alone explains the second
  // computation.
  EXPECT_EQ(cache.summaryOf(note, a).previewResult, u"4"_s);
  (void)cache.summaryOf(note, a);
  EXPECT_EQ(cache.computations(), 1);
  (void)cache.summaryOf(note, b);
  EXPECT_EQ(cache.computations(), 2);
}

}  // namespace
}  // namespace tuvo
