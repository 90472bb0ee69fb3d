/*
 * Pins down which notes a model may read for a question, in what order, and how their text is cut
 * and formatted. Functions on plain values run through tables of cases, while those that need
 * stored notes use a fixture that gives each test its own loaded NoteStore. Such a test puts notes
 * in, asks at one fixed moment in one fixed zone, and compares the ids in order, so ranking is
 * checked along with choice.
 */
#include "ai/answers/answer_context.h"

#include "ai/keywords.h"
#include "model/note_store.h"

#include "core/json/json.h"
#include "core/text/attachment_char.h"

#include "testing/model/attachment_keys.h"
#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// 2026-03-10 12:00 in London.
const QTimeZone kLondon("Europe/London");
// A Tuesday before the clocks go forward, so local days here are exactly 24 hours long and the
// tests may step over them with 24h. It is built from kLondon, which must stay defined above it.
const Instant kNow = Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), kLondon));

Instant local(QDate day, QTime time) { return Instant::fromDateTime(QDateTime(day, time, kLondon)); }

// An empty id stands for an entry that is no single note, such as "Tasks" or a period's recap.
QStringList idsOf(const QList<ContextNote> &notes) {
  QStringList out;
  for (const ContextNote &n : notes) out.append(n.noteId);
  return out;
}

// With no time given a note is 30 days old, outside each range that questionDateRange can return,
// so it can only be found by its words.
struct NoteSpec {
  QString id;
  QString body;
  Instant updated = kNow - 30 * 24h;
  enum { live, archived, hidden, trashed } state = live;
};

class AnswerContextTest : public testing::RecordStoreFixture {
public:
  std::unique_ptr<NoteStore> store;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    store = std::make_unique<NoteStore>(*file, clock);
    // Loading is asynchronous; waiting here means no test merges notes into a store that is still
    // reading its file.
    testing::waitFor(store->load());
  }
  // Merges into what the store already holds, so a test may add notes of its own before or after
  // this call.
  void put(const QList<NoteSpec> &specs) {
    QList<Note> notes;
    for (const NoteSpec &s : specs) {
      NoteData d;
      d.id = s.id;
      d.body = s.body;
      d.createdAt = s.updated - 1h;
      d.updatedAt = s.updated;
      if (s.state == NoteSpec::archived) d.archivedAt = s.updated;
      if (s.state == NoteSpec::hidden) d.hiddenAt = s.updated;
      if (s.state == NoteSpec::trashed) d.trashedAt = s.updated;
      notes.append(Note(std::move(d)));
    }
    store->mergeNotes(notes);
  }
  [[nodiscard]] ContextSelection ask(QStringView question, const std::optional<QString> &current = std::nullopt,
                                     const ContextBudget &budget = kCloudContextBudget) const {
    return selectContextNotes(budget, current, question, std::nullopt, *store, kNow, kLondon);
  }
};

// Terms come from keywordsOf, so this covers both steps together: "Alice's plan" gives two terms,
// each worth 3 in the title, hence 6. A term found in title and body stays at 3, not 4.
TEST(ScoreNote, TitleThreeBodyOneCaseAndSpacingIgnored) {
  struct Case {
    const char *name;
    QString title, text, question;
    int want;
  };
  const QList<Case> cases{
      {"both words in the title", u"Alice's plan for May"_s, u""_s, u"Alice's plan"_s, 6},
      {"body only", u"Weekend"_s, u"ask alice"_s, u"Alice's plan"_s, 1},
      {"title and body count once", u"Plan"_s, u"the plan"_s, u"plan"_s, 3},
      {"inside a longer word it does not count", u"Planning day"_s, u""_s, u"plan"_s, 0},
      {"upper case body", u"x"_s, u"BOILER SERVICE"_s, u"boiler"_s, 1},
      {"a phrase across a run of spaces", u"x"_s, u"the weekly \t  review"_s, u"\"weekly review\""_s, 1},
      {"a phrase is not found across lines", u"x"_s, u"weekly\nreview"_s, u"\"weekly review\""_s, 0},
      {"no terms", u"What did I write"_s, u"what did I write"_s, u"what did I write yesterday"_s, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(scoreNote(c.title, c.text, keywordsOf(c.question)), c.want) << c.name;
}

// Yesterday wins when both days are named. "This week" runs from midnight on 4 March to midnight
// on 11 March, seven days with today as the last, and "weekend" must not be taken for "week".
TEST(QuestionDateRange, DateWordsInLocalDays) {
  const Instant midnight = local(QDate(2026, 3, 10), QTime(0, 0));
  struct Case {
    QString question;
    std::optional<InstantRange> want;
  };
  const QList<Case> cases{
      {u"what did I write Yesterday"_s, InstantRange{midnight - 24h, midnight}},
      {u"notes from today"_s, InstantRange{midnight, midnight + 24h}},
      {u"yesterday or today?"_s, InstantRange{midnight - 24h, midnight}},
      {u"this week's plans"_s, InstantRange{midnight - 6 * 24h, midnight + 24h}},
      {u"weekend plans"_s, std::nullopt},
      {u"the plan"_s, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(questionDateRange(c.question, kNow, kLondon), c.want) << qPrintable(c.question);
}

// Both ends of the range are tried: 00:00 on the 9th is in, 00:00 on the 10th and 23:59 on the 8th
// are out. With no keyword left to score, the order is by edit time alone.
TEST_F(AnswerContextTest, DateWordsAloneReadWhatWasEditedThenNewestFirst) {
  put({{u"early"_s, u"breakfast"_s, local(QDate(2026, 3, 9), QTime(8, 0))},
       {u"late"_s, u"dinner"_s, local(QDate(2026, 3, 9), QTime(22, 0))},
       {u"edge"_s, u"midnight today"_s, local(QDate(2026, 3, 10), QTime(0, 0))},
       {u"start"_s, u"midnight yesterday"_s, local(QDate(2026, 3, 9), QTime(0, 0))},
       {u"before"_s, u"the day before"_s, local(QDate(2026, 3, 8), QTime(23, 59))}});
  const ContextSelection s = ask(u"What did I write yesterday?");
  EXPECT_EQ(idsOf(s.notes), (QStringList{u"late"_s, u"early"_s, u"start"_s}));
  EXPECT_EQ(s.matching, 3);
}

// A question without keywords or date words matches nothing, so the other note stays out although
// it shares words with the question.
TEST_F(AnswerContextTest, StopWordsAloneReadOnlyTheCurrentNote) {
  put({{u"cur"_s, u"what is this"_s}, {u"other"_s, u"what is that"_s}});
  EXPECT_EQ(idsOf(ask(u"what is this about?", u"cur"_s).notes), QStringList{u"cur"_s});
  EXPECT_TRUE(ask(u"what is this about?").notes.isEmpty());
}

// The hidden and trashed notes are newer than the two that may be read, so they would rank near
// the top if they slipped through. The count of 2 shows that they are left out of the matching
// number as well.
TEST_F(AnswerContextTest, HiddenTrashedAndDismissedNotesAreNeverRead) {
  put({{u"live"_s, u"boiler pressure 1.5 bar"_s},
       {u"old"_s, u"boiler pressure"_s, kNow - 400 * 24h, NoteSpec::archived},
       {u"secret"_s, u"Boiler pressure, boiler, boiler"_s, kNow - 1h, NoteSpec::hidden},
       {u"binned"_s, u"Boiler pressure"_s, kNow - 1h, NoteSpec::trashed}});
  // A shared note the person dismissed stays out too.
  NoteData shared;
  shared.id = u"dismissed"_s;
  shared.body = u"Boiler pressure"_s;
  shared.updatedAt = kNow;
  // The dismissal below names the same note and space ids, which is what ties it to this note.
  shared.spaceId = u"space"_s;
  store->mergeNotes({Note(std::move(shared))});
  store->writeDismissals({{u"dismissed"_s, u"space"_s}}, {});

  const ContextSelection s = ask(u"boiler pressure");
  EXPECT_EQ(idsOf(s.notes), (QStringList{u"live"_s, u"old"_s}));
  EXPECT_EQ(s.matching, 2);
  EXPECT_EQ(idsOf(ask(u"boiler", u"secret"_s).notes), (QStringList{u"live"_s, u"old"_s}))
      << "a hidden current note is not read either";
  EXPECT_EQ(idsOf(ask(u"boiler", u"binned"_s).notes), (QStringList{u"live"_s, u"old"_s}));
  EXPECT_EQ(idsOf(ask(u"boiler", u"old"_s).notes), (QStringList{u"old"_s, u"live"_s})) << "archived: first as current";
}

// The note titled "Shed" scores 3 for one title term. The recording scores 1 each for "padlock"
// and "code", found only in its transcript, so it comes second with 2 although it is newer.
TEST_F(AnswerContextTest, ARecordingIsReadForWhatWasSaid) {
  const json::Object voice =
      json::parse(uR"({"kind":"voice","offset":5,"hash":"h","key":")"_s + testing::key32() +
                  uR"(","mime":"audio/mp4","durationMs":9000,"transcript":{"lang":"en","engine":"e","at":1,)"
                  uR"("segments":[{"s":0,"e":4000,"t":"The padlock code"},{"s":4100,"e":9000,"t":"is 4719."}]}})"_s)
          .toObject();
  NoteData d;
  d.id = u"rec"_s;
  // The attachment character lands at index 5, right after the five characters of "Memo" and its
  // line feed, matching the offset in the JSON.
  d.body = u"Memo\n"_s + QChar(kAttachmentChar);
  d.updatedAt = kNow - 2h;
  d.attachments = {*Attachment::fromJson(voice)};
  store->mergeNotes({Note(std::move(d))});
  put({{u"other"_s, u"Shed\nlawnmower"_s}});
  const ContextSelection s = ask(u"what's the code for the shed padlock");
  EXPECT_EQ(idsOf(s.notes), (QStringList{u"other"_s, u"rec"_s}));
  ASSERT_EQ(s.notes.size(), 2);
  EXPECT_TRUE(s.notes[1].text.contains(u"The padlock code"_s)) << s.notes[1].text.toStdString();
}

// The oldest match leads with 3 for "Lisbon" in the title plus 1 for "hotel" in the body. The
// other two score 2 each and fall back to newest first; the newest note of all matches nothing and
// is left out.
TEST_F(AnswerContextTest, HigherScoreFirstThenNewer) {
  put({{u"body-new"_s, u"x\nlisbon hotel"_s, kNow - 1h},
       {u"title"_s, u"Lisbon\nhotel"_s, kNow - 90 * 24h},
       {u"body-old"_s, u"y\nlisbon hotel"_s, kNow - 9 * 24h},
       {u"none"_s, u"porto"_s, kNow}});
  const ContextSelection s = ask(u"hotel in lisbon");
  EXPECT_EQ(idsOf(s.notes), (QStringList{u"title"_s, u"body-new"_s, u"body-old"_s}));
}

// Each body is 7 + 9993 = 10000 characters. Four take 40000 of the 48000, and the fifth is cut to
// the 8000 that remain; matching still counts all twenty, since it is taken before the cut.
TEST_F(AnswerContextTest, TwentyLongNotesFillFourAndAHalfAndAllCountAsMatching) {
  QList<NoteSpec> specs;
  for (int i = 0; i < 20; ++i)
    specs.append({u"n%1"_s.arg(i, 2, 10, QChar(u'0')), u"Budget\n"_s + QString(9993, u'b'), kNow - i * 1h});
  put(specs);
  const ContextSelection s = ask(u"budget");
  EXPECT_EQ(s.matching, 20);
  ASSERT_EQ(s.notes.size(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.notes[i].text.size(), 10000);
  EXPECT_EQ(s.notes[4].text.size(), 8000);
}

// The notes made here share one id and are still kept side by side, so this step only measures and
// cuts; it does not remove duplicates.
TEST(FitContextBudget, StopsAtTheNoteCountOrTooLittleRoomAndCutsWhole) {
  const auto note = [](qsizetype chars, QString title = u"t"_s) {
    return ContextNote{u"id"_s, std::move(title), QString(chars, u'x'), Instant()};
  };
  const auto sizes = [](const QList<ContextNote> &notes) {
    QList<qsizetype> out;
    for (const ContextNote &n : notes) out.append(n.text.size());
    return out;
  };
  struct Case {
    const char *name;
    QList<ContextNote> list;
    ContextBudget budget;
    QList<qsizetype> want;
  };
  // A budget lists its note count, total characters and characters per note. In the first case
  // 47700 of 48000 are used, and the 300 left end the list even for a note of 10. In the second,
  // 12400 - 11900 - 100 leaves exactly 400, so the third note is read, cut to 400.
  const QList<Case> cases{
      {"room below 400 ends it though a short note would fit",
       {note(12000), note(12000), note(12000), note(11700), note(10)}, kCloudContextBudget,
       {12000, 12000, 12000, 11700}},
      {"exactly 400 left still reads", {note(11900), note(100), note(1000)}, {12, 12400, 12000}, {11900, 100, 400}},
      {"the note count", {note(5), note(5), note(5)}, {2, 48000, 12000}, {5, 5}},
      {"the device budget", {note(20000), note(20000)}, kDeviceContextBudget, {10922}},
  };
  for (const Case &c : cases) EXPECT_EQ(sizes(fitContextBudget(c.list, c.budget)), c.want) << c.name;

  // Cuts never split a surrogate pair; titles over 200 are cut too.
  const QString emoji = u"\U0001F600"_s;
  // The emoji takes two UTF-16 units, so the limits of 12000 and 200 fall between its halves. The
  // cut then steps back one unit, to 11999 and 199.
  ContextNote pair{u"p"_s, QString(199, u't') + emoji, QString(11999, u'x') + emoji, Instant()};
  const QList<ContextNote> fitted = fitContextBudget({pair}, kCloudContextBudget);
  ASSERT_EQ(fitted.size(), 1);
  EXPECT_EQ(fitted[0].text, QString(11999, u'x'));
  EXPECT_EQ(fitted[0].title, QString(199, u't'));
}

// The trashed candidate is dropped even though the scope offers it, and the current note "a" gets
// no place of its own. The three "garden" matches score 1 each, so they follow the recap newest
// first.
TEST_F(AnswerContextTest, APeriodReadsItsMaterialAndCountsWhatMatched) {
  put({{u"a"_s, u"garden plan"_s}, {u"b"_s, u"garden tools"_s}, {u"gone"_s, u"garden"_s, kNow, NoteSpec::trashed}});
  const ContextNote lead{QString(), u"Recap \u00b7 March"_s, u"a recap"_s, kNow};
  PeriodScope scope;
  scope.candidates = {{u"a"_s, u"Plan"_s, u"garden plan"_s, kNow - 2h},
                      {u"b"_s, u"Tools"_s, u"garden tools"_s, kNow - 1h},
                      {u"b"_s, u"Tools again"_s, u"garden"_s, kNow - 3h},
                      {u"gone"_s, u"Garden"_s, u"garden"_s, kNow},
                      {QString(), u"Tasks"_s, u"Done:\n- buy seeds (Mon 9)"_s, kNow}};
  scope.count = 9;
  scope.lead = lead;
  const auto scoped = [&](QStringView q) {
    return selectContextNotes(kCloudContextBudget, u"a"_s, q, scope, *store, kNow, kLondon);
  };
  ContextSelection s = scoped(u"garden");
  EXPECT_EQ(idsOf(s.notes), (QStringList{QString(), u"b"_s, u"a"_s, u"b"_s}));
  EXPECT_EQ(s.notes[0].title, lead.title);
  EXPECT_EQ(s.matching, 2) << "distinct notes that scored";
  // Only "Tasks" scores here. It has no note id, so nothing counts as matching, yet the scope's
  // own count of 9 is not used because something did score.
  s = scoped(u"seeds");
  EXPECT_EQ(idsOf(s.notes), (QStringList{QString(), QString()}));
  EXPECT_EQ(s.matching, 0);
  s = scoped(u"what happened yesterday");
  EXPECT_EQ(s.notes.size(), 5) << "nothing scored: every kept candidate, no date bonus, no current note";
  EXPECT_EQ(s.matching, 9);
}

// A task is listed only while its note may be read, so the archived, hidden and missing ones
// vanish. The day shown is the item's own time, Monday, not the note's last edit.
TEST_F(AnswerContextTest, APeriodsTasksAndNotesAsContext) {
  put({{u"n"_s, u"trip"_s},
       {u"arch"_s, u"x"_s, kNow, NoteSpec::archived},
       {u"hid"_s, u"x"_s, kNow, NoteSpec::hidden},
       {u"t"_s, u"tasks"_s}});
  const Instant monday = local(QDate(2026, 3, 9), QTime(9, 0));
  const QList<RecapItem> items{
      {RecapItemKind::note, {u"n"_s, u"Trip\nto Porto"_s, u"TITLE: Porto\nflights"_s, kNow - 2h}, kNow},
      {RecapItemKind::taskDone, {u"t"_s, u"Task"_s, u"buy\nseeds"_s, kNow}, monday},
      {RecapItemKind::taskDone, {u"arch"_s, u"Task"_s, u"archived one"_s, kNow}, monday},
      {RecapItemKind::taskDone, {u"hid"_s, u"Task"_s, u"hidden one"_s, kNow}, monday},
      {RecapItemKind::taskDone, {u"missing"_s, u"Task"_s, u"missing one"_s, kNow}, monday},
  };
  const QList<ContextNote> out = formatTasksForContext(items, *store, kNow, kLondon);
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[0], (ContextNote{u"n"_s, u"Trip to Porto"_s, u"TITLE - Porto\nflights"_s, kNow - 2h}));
  EXPECT_EQ(out[1], (ContextNote{QString(), u"Tasks"_s, u"Done:\n- buy seeds (Mon 9)"_s, kNow}));

  // The open task is given first, yet "Done:" still comes before "Still open:".
  const QList<ContextNote> open = formatTasksForContext(
      {{RecapItemKind::taskOpen, {u"t"_s, u"Task"_s, u"call mum"_s, kNow}, kNow},
       {RecapItemKind::taskDone, {u"t"_s, u"Task"_s, u"post"_s, kNow}, monday}},
      *store, kNow, kLondon);
  EXPECT_EQ(open.last().text, u"Done:\n- post (Mon 9)\nStill open:\n- call mum (Tue 10)"_s);
}

TEST(FormatContextNotes, FoldsTheShortestAndCapsTheRest) {
  QList<ContextNote> notes;
  for (int i = 0; i < 14; ++i) {
    // As 37 and 14 share no factor, the fourteen paddings are all different, from 100 to 230
    // characters, which leaves no tie over which notes are shortest. For i = 11, 407 % 14 = 1
    // gives 110.
    const QString text = u"first\nsecond %1\nthird\nfourth "_s.arg(i) + QString(100 + (i * 37) % 14 * 10, u'x');
    notes.append({u"id%1"_s.arg(i), u"T%1"_s.arg(i), text, Instant::fromMillis(i)});
  }
  const QList<ContextNote> out = formatContextNotes(notes);
  ASSERT_EQ(out.size(), 12);
  EXPECT_EQ(out.last().title, u"More notes"_s);
  EXPECT_EQ(out.last().noteId, QString());
  // The three shortest, i = 0, 11 and 8, are folded in their order.
  EXPECT_EQ(out.last().text, u"- T0: second 0 / third\n- T8: second 8 / third\n- T11: second 11 / third"_s);
  // The folded entry takes the newest time among its notes: 11 out of 0, 8 and 11.
  EXPECT_EQ(out.last().updatedAt, Instant::fromMillis(11));
  EXPECT_FALSE(idsOf(out).contains(u"id11"_s));

  // Twelve long notes over 48000 in all are cut to one cap found by bisection, at line ends.
  QList<ContextNote> longNotes;
  // Together the notes hold 78000 characters. Only the long ones exceed the cap: 6 * 7000 + 6 *
  // 1000 is exactly 48000.
  for (int i = 0; i < 6; ++i) longNotes.append({u"l"_s, u"L"_s, QString(12000, u'a'), Instant()});
  for (int i = 0; i < 6; ++i) longNotes.append({u"s"_s, u"S"_s, QString(1000, u'b'), Instant()});
  const QList<ContextNote> capped = formatContextNotes(longNotes);
  ASSERT_EQ(capped.size(), 12);
  EXPECT_EQ(capped[0].text.size(), 7000);
  EXPECT_EQ(capped[11].text.size(), 1000);
  // Nine characters reach the "t" of "three", so the cut goes back to the last line feed and no
  // half line is left.
  EXPECT_EQ(clipAtLineEnd(u"one\ntwo\nthree"_s, 9), u"one\ntwo"_s);
  EXPECT_EQ(clipAtLineEnd(u"\nabc"_s, 3), u"\nab"_s) << "a line feed at the start is not a line end to cut at";
  EXPECT_EQ(clipAtLineEnd(u"ab\U0001F600"_s, 3), u"ab"_s);
  EXPECT_EQ(clipAtLineEnd(u"one\ntwo"_s, 12000), u"one\ntwo"_s) << "a text that fits keeps its last line";
}

// A list marker, bold marks or a zero-width space before the keyword must not hide it, and its
// case is kept. Lines with no such keyword, like "Note:", pass through with their spacing
// untouched.
TEST(CleanContextText, LinesThatReadAsRecapLinesAreDefused) {
  struct Case {
    QString in, want;
  };
  const QList<Case> cases{
      {u"TITLE: A week"_s, u"TITLE - A week"_s},
      {u"- **Quote**: said this"_s, u"Quote - said this"_s},
      {u"2) next :  call Bo"_s, u"next - call Bo"_s},
      {u"\u200bHIGHLIGHT:x"_s, u"HIGHLIGHT - x"_s},
      {u"Note: keep as is"_s, u"Note: keep as is"_s},
      {u"  indented  line  "_s, u"  indented  line  "_s},
      {u"topic: a\nplain\nLINE : b"_s, u"topic - a\nplain\nLINE - b"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(cleanContextText(c.in), c.want) << qPrintable(c.in);
  // Titles get the same cleaning and are then joined into one line.
  EXPECT_EQ(ContextNote::create(u"i"_s, u"Next: one\ntwo"_s, u"x"_s, Instant()).title, u"Next - one two"_s);
  EXPECT_EQ(clipTitle(u"a\n"_s + QString(300, u'b')), u"a"_s);
}

}  // namespace
}  // namespace tuvo
