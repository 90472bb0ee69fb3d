/*
 * Builds small recap chats and material for a day, week, month and year by hand, then checks which
 * answer lines, flags, task titles and cards buildRecapStory gives back. The parts fit together by
 * ids and titles: weekMaterial holds the notes and tasks, weekRecap the stored facts that point at
 * them, and recapChat wraps a recap and an answer into a chat. A test usually bends one of these
 * and compares the answer's text with what should survive. Times are set against kMade, so a
 * deletion or an earlier message falls before or after the making.
 */
#include "ai/recaps/recap_lookup.h"
#include "ai/recaps/recap_story.h"
#include "ai/recaps/testdata/recap_fixtures.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace recap_test;

// Nine in the morning on the day after the week of 4–10 January ends, so the recap is made once
// its period is over.
const Instant kMade = at(QDate(2026, 1, 11), 9);

RecapItem storyItem(RecapItemKind kind, const QString &noteId, const QString &title, QDate day,
                    const QString &taskId = {}) {
  RecapItem item;
  item.kind = kind;
  item.note = ContextNote{noteId, title, title + u" text"_s, at(day)};
  item.day = day;
  // Two tasks of one note would share a key made of the note id alone. With the task id added, the
  // plan note gives "plan", "plant-done" and "plant-open".
  item.key = noteId + taskId;
  item.taskId = taskId;
  return item;
}

// A week of three notes, a voice note and two tasks.
RecapMaterial weekMaterial() {
  RecapMaterial m;
  m.period = kWeek;
  m.items = {storyItem(RecapItemKind::note, u"plan"_s, u"Garden plan"_s, QDate(2026, 1, 4)),
             storyItem(RecapItemKind::note, u"trip"_s, u"Trip"_s, QDate(2026, 1, 5)),
             storyItem(RecapItemKind::note, u"late"_s, u"Late idea"_s, QDate(2026, 1, 9)),
             storyItem(RecapItemKind::taskDone, u"plan"_s, QString(), QDate(2026, 1, 6), u"t-done"_s),
             storyItem(RecapItemKind::taskOpen, u"plan"_s, QString(), QDate(2026, 1, 4), u"t-open"_s)};
  // Task items are built with an empty title, so their generated text would be only " text";
  // doneTitles and openTitles are checked against the texts set here. The indexes rest on the
  // order of the list above, as does the removeAt(1) that drops the trip note in a later test.
  m.items[3].note.text = u"Order seeds"_s;
  m.items[4].note.text = u"Dig beds"_s;
  // Stored under the lower-case name while the recap's topic is spelled "Work": the expected red
  // shows that the match ignores case.
  m.tagColours.insert(u"work"_s, u"red"_s);
  return m;
}

Recap weekRecap() {
  Recap r;
  r.period = kWeek;
  r.weekStart = Qt::Sunday;
  r.at = kMade;
  r.zone = u"UTC"_s;
  r.material = u"0000000000000000"_s;
  r.facts.counts = {3, 1, 0, 0};
  r.facts.topics = {{u"Work"_s, 2}, {u"Home"_s, 1}};
  // "t-reopened" has no done item in weekMaterial, so its title must stay out of doneTitles
  // although the id is stored.
  r.facts.doneTasks = {u"t-done"_s, u"t-reopened"_s};
  r.facts.openTasks = {u"t-open"_s};
  return r;
}

ChatMessage message(TuvoRole role, const QString &text, Instant when) {
  ChatMessage m;
  m.id = text.left(8);
  m.role = role;
  m.text = text;
  m.at = when;
  return m;
}

// The answer is appended last, after `earlier`, which makes it the newest one. It carries the same
// instant as the recap's own `at`, while earlier messages keep the times they came with.
Chat recapChat(const Recap &recap, const QString &answer, QList<ChatMessage> earlier = {}) {
  Chat chat;
  chat.id = u"recap-chat"_s;
  chat.title = recap.period.title();
  chat.recap = recap.toJson();
  chat.messages = std::move(earlier);
  chat.messages.append(message(TuvoRole::user, u"Make my recap"_s, kMade));
  chat.messages.append(message(TuvoRole::assistant, answer, kMade));
  return chat;
}

// The lines stand in the order toText writes them, so an answer that loses nothing can be compared
// with this string as it is. Both highlights use exact note titles and the topic is one of the
// stored ones.
const QString kWeekAnswer =
    u"TITLE: A calm week\nHIGHLIGHT: Garden plan | Sketched beds\nHIGHLIGHT: Trip | Booked flights\n"
    u"TOPIC: Work | Sprint\nNEXT: Pack"_s;

// The plan note was read in one range and the trip and late notes in the other. When trip goes,
// only the second range is touched, which is what lets the plan highlight survive.
QList<RecapReadRange> splitWeek() {
  return {{0, 0, GolombSet::fromKeys({u"plan"_s}, 0)}, {1, 6, GolombSet::fromKeys({u"trip"_s, u"late"_s}, 0)}};
}

TEST(RecapStory, WholeWhenNothingWentAway) {
  const std::optional<RecapStory> story = buildRecapStory(recapChat(weekRecap(), kWeekAnswer), weekMaterial());
  ASSERT_TRUE(story);
  EXPECT_EQ(story->answer.toText(), kWeekAnswer);
  EXPECT_FALSE(story->trimmed);
  EXPECT_FALSE(story->takenOut);
  EXPECT_EQ(story->doneTitles, QStringList{u"Order seeds"_s}) << "a reopened task is missing";
  EXPECT_EQ(story->openTitles, QStringList{u"Dig beds"_s});
  EXPECT_EQ(story->headline(), u"A calm week"_s);
  EXPECT_EQ(story->name(), u"Recap \u00b7 4\u201310 Jan"_s);
  // Work joins its stored count of 2, the tag's colour and the model's sentence. Home has no tag
  // colour and no TOPIC line, so only its count of 1 is set.
  EXPECT_EQ(story->storyTopics(), (QList<StoryTopic>{{u"Work"_s, 2, u"red"_s, u"Sprint"_s},
                                                     {u"Home"_s, 1, std::nullopt, std::nullopt}}));
}

// A story needs a readable recap whose period equals the material's. The three calls break this in
// turn: material of the following week, a stored object with nothing but its kind, and a chat with
// no recap.
TEST(RecapStory, AnotherPeriodOrJunkGivesNone) {
  RecapMaterial other = weekMaterial();
  other.period = kWeek.next();
  EXPECT_FALSE(buildRecapStory(recapChat(weekRecap(), kWeekAnswer), other));
  Chat junk = recapChat(weekRecap(), kWeekAnswer);
  junk.recap = json::Object{{u"kind"_s, u"week"_s}};
  EXPECT_FALSE(buildRecapStory(junk, weekMaterial()));
  junk.recap.reset();
  EXPECT_FALSE(buildRecapStory(junk, weekMaterial()));
}

TEST(RecapStory, LinesNamingANoteNoLongerThereAreDropped) {
  // No note is titled "Porto", so lines naming it go too: the title, and NEXT although it has
  // "porto" in lower case. "Portofino" has a letter right after the match, so the topic line
  // stays. Two of five lines are left, and they come back with the highlight first.
  const QString answer =
      u"TITLE: All about Porto\nTOPIC: Work | Portofino dreams\nNEXT: Back to porto soon\n"
      u"HIGHLIGHT: Porto | Flights\nHIGHLIGHT: Trip | Booked"_s;
  const std::optional<RecapStory> story = buildRecapStory(recapChat(weekRecap(), answer), weekMaterial());
  ASSERT_TRUE(story);
  EXPECT_EQ(story->answer.toText(), u"HIGHLIGHT: Trip | Booked\nTOPIC: Work | Portofino dreams"_s)
      << "whole words only; the unknown highlight itself is skipped by the parser";
  EXPECT_TRUE(story->trimmed);
}

TEST(RecapStory, GoneNotesTakeOutWhatTheyFed) {
  struct Case {
    const char *name;
    std::optional<QList<RecapReadRange>> read;
    Instant goneAt;
    QSet<QString> handled;
    QString kept;
    bool takenOut;
  };
  const Instant hourAfter = Instant::fromMillis(kMade.toMillis() + 3600000);
  const Instant twoDaysBefore = Instant::fromMillis(kMade.toMillis() - 2 * 86400000);
  // The trip note is gone, so its own highlight no longer parses in any case.
  const QString unharmed =
      u"TITLE: A calm week\nHIGHLIGHT: Garden plan | Sketched beds\nTOPIC: Work | Sprint\nNEXT: Pack"_s;
  // The first case loses the title, topic and next lines because the trip note fed the recap and
  // nothing ties those lines to the untouched range. A note deleted before the making, or one
  // listed in `handled`, costs only its own highlight. Without ranges no line can be cleared of
  // the gone note, so all of them go and takenOut is set.
  const Case cases[] = {
      {"ranges known: the other part's highlight stays", splitWeek(), hourAfter, {},
       u"HIGHLIGHT: Garden plan | Sketched beds"_s, false},
      {"deleted two days before the making", splitWeek(), twoDaysBefore, {}, unharmed, false},
      {"already handled", splitWeek(), hourAfter, {u"trip"_s}, unharmed, false},
      {"no ranges: nothing is left", std::nullopt, hourAfter, {}, QString(), true},
  };
  for (const Case &c : cases) {
    Recap recap = weekRecap();
    recap.read = c.read;
    RecapMaterial material = weekMaterial();
    // Index 1 is the trip note. It has to leave the items as well as enter `gone`, or its
    // highlight would still find a title to match.
    material.items.removeAt(1);
    material.gone = {{c.goneAt, u"trip"_s}};
    const std::optional<RecapStory> story = buildRecapStory(recapChat(recap, kWeekAnswer), material, c.handled);
    ASSERT_TRUE(story) << c.name;
    EXPECT_EQ(story->answer.toText(), c.kept) << c.name;
    EXPECT_EQ(story->takenOut, c.takenOut) << c.name;
    EXPECT_TRUE(story->trimmed) << c.name;
    // With the title line gone, as in the first and last case, the headline falls back to "Your
    // week".
    EXPECT_EQ(story->headline(), story->answer.title.value_or(u"Your week"_s)) << c.name;
  }
}

TEST(RecapStory, GoneNoteTheRecapDidNotReadChangesNothing) {
  Recap recap = weekRecap();
  recap.read = splitWeek();
  RecapMaterial material = weekMaterial();
  // Deleted after the making, as in the harmful case above, but its id is in neither read range,
  // so no line can come from it.
  material.gone = {{Instant::fromMillis(kMade.toMillis() + 1000), u"never-read"_s}};
  const std::optional<RecapStory> story = buildRecapStory(recapChat(recap, kWeekAnswer), material);
  ASSERT_TRUE(story);
  EXPECT_EQ(story->answer.toText(), kWeekAnswer);
}

TEST(RecapStory, TrimmedAndTakenOut) {
  // The first added line names no note, and the second quotes Trip, which is a plain note without
  // a recording. Both are dropped, and the loss sets trimmed.
  const QString sixLines = kWeekAnswer + u"\nHIGHLIGHT: nobody | x\nQUOTE: Trip | 0:00 | two words"_s;
  const std::optional<RecapStory> story = buildRecapStory(recapChat(weekRecap(), sixLines), weekMaterial());
  ASSERT_TRUE(story);
  EXPECT_TRUE(story->trimmed) << "two of six lines could not be kept";

  // The newest answer was rewritten to the plain title; an earlier one after the making had lines.
  const ChatMessage earlier = message(TuvoRole::assistant, kWeekAnswer, kMade);
  // The plain title holds no answer lines, so the newest answer has nothing to lose and trimmed
  // stays false. takenOut comes from the earlier answer, whose time equals the making and so still
  // counts.
  const std::optional<RecapStory> rewritten =
      buildRecapStory(recapChat(weekRecap(), kWeek.title(), {earlier}), weekMaterial());
  ASSERT_TRUE(rewritten);
  EXPECT_TRUE(rewritten->takenOut);
  EXPECT_FALSE(rewritten->trimmed);
  // One millisecond before the making is enough for the earlier answer to belong to another
  // making, and nothing counts as taken out.
  const ChatMessage before = message(TuvoRole::assistant, kWeekAnswer, Instant::fromMillis(kMade.toMillis() - 1));
  EXPECT_FALSE(buildRecapStory(recapChat(weekRecap(), kWeek.title(), {before}), weekMaterial())->takenOut);
}

TEST(RecapStory, CardsByKind) {
  RecapMaterial day;
  day.period = kDay;
  RecapItem voice = storyItem(RecapItemKind::voice, u"v"_s, u"Standup"_s, kDay.first);
  // The quote below says 0:01 and uses capitals, yet it must match this segment without regard to
  // case and take its exact start, 1500 ms.
  voice.voice = voiceAttachment(u"h"_s, 5000, {{1500, 5000, u"we ship on friday"_s, std::nullopt}});
  day.items = {storyItem(RecapItemKind::note, u"plan"_s, u"Garden plan"_s, kDay.first), voice};
  Recap dayRecap = weekRecap();
  dayRecap.period = kDay;
  dayRecap.facts.doneTasks.clear();
  dayRecap.facts.openTasks.clear();
  const std::optional<RecapStory> dayStory = buildRecapStory(
      recapChat(dayRecap, u"HIGHLIGHT: Garden plan | Beds\nQUOTE: Standup | 0:01 | We ship on Friday"_s), day);
  ASSERT_TRUE(dayStory);
  EXPECT_EQ(dayStory->cards(), (QList<RecapCard>{RecapCard::cover, RecapCard::numbers, RecapCard::highlights,
                                                 RecapCard::voice, RecapCard::closing}));
  ASSERT_TRUE(dayStory->quoteVoice);
  EXPECT_EQ(dayStory->quoteVoice->hash(), u"h"_s);
  EXPECT_EQ(dayStory->answer.quote->atMs, 1500);
  EXPECT_EQ(dayStory->nextHeading(), u"What\u2019s next"_s);

  RecapMaterial month;
  // December makes the next heading cross into a new year: "January".
  month.period = {RecapKind::month, QDate(2025, 12, 1)};
  Recap monthRecap = weekRecap();
  monthRecap.period = month.period;
  // Even with no stored topics and an empty answer a month keeps its topics card, whereas the year
  // further down, also without topics, has none.
  monthRecap.facts.topics.clear();
  const std::optional<RecapStory> monthStory = buildRecapStory(recapChat(monthRecap, QString()), month);
  ASSERT_TRUE(monthStory);
  EXPECT_EQ(monthStory->cards(),
            (QList<RecapCard>{RecapCard::cover, RecapCard::calendar, RecapCard::topics, RecapCard::closing}));
  EXPECT_EQ(monthStory->nextHeading(), u"January"_s);
  EXPECT_EQ(monthStory->headline(), u"Your month"_s);

  const std::optional<RecapStory> weekStory = buildRecapStory(recapChat(weekRecap(), QString()), weekMaterial());
  EXPECT_EQ(weekStory->cards(),
            (QList<RecapCard>{RecapCard::cover, RecapCard::week, RecapCard::highlights, RecapCard::closing}))
      << "stored topics alone bring the highlights card";
  EXPECT_EQ(weekStory->nextHeading(), u"Next week"_s);

  RecapMaterial year;
  year.period = kYear;
  Recap yearRecap = weekRecap();
  yearRecap.period = kYear;
  yearRecap.facts.topics.clear();
  const std::optional<RecapStory> yearStory = buildRecapStory(recapChat(yearRecap, u"LINE: Onwards"_s), year);
  EXPECT_EQ(yearStory->cards(), (QList<RecapCard>{RecapCard::cover, RecapCard::numbers, RecapCard::months,
                                                  RecapCard::line, RecapCard::closing}));
  EXPECT_EQ(yearStory->nextHeading(), u"Into 2027"_s);
}

TEST(RecapStory, LookupFindsTheStoryOfTheNewestRecap) {
  const Chat chat = recapChat(weekRecap(), kWeekAnswer);
  const ChatRecapLookup lookup([](const RecapPeriod &period) -> std::optional<RecapMaterial> {
    // The material takes on the period asked for, so the period check inside the story builder
    // passes and the test is about the lookup alone.
    RecapMaterial m = weekMaterial();
    m.period = period;
    return m;
  });
  const std::optional<Chat> found = lookup.recapChatFor({chat}, kWeek);
  ASSERT_TRUE(found);
  PeriodSummary summary;
  summary.period = kWeek;
  const std::optional<RecapStory> story = lookup.buildRecapStory(*found, summary);
  ASSERT_TRUE(story);
  EXPECT_EQ(story->answer.toText(), kWeekAnswer);
  EXPECT_EQ(story->recap.at, kMade);
  EXPECT_FALSE(NoRecapLookup().recapChatFor({chat}, kWeek));
}

}  // namespace
}  // namespace tuvo
