/*
 * Checks what a period gathers from plain inputs: the items and gone notes of RecapMaterial, the
 * counts and topics of RecapStats, and the questions built from them. A test typically fills a
 * RecapInputs with notes, tasks and small lambdas, gathers it for a day, week or month, and
 * compares keys, texts or counts. Several tests hand the same inputs to both gatherers, whose
 * numbers may differ: a note without text or a recording without words is counted yet gives no
 * item. The dates hang on the fixed kToday, so moving it changes weekdays and labels that the
 * expectations spell out.
 */
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_stats.h"
#include "ai/recaps/testdata/recap_fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace recap_test;

const QDate kToday(2026, 1, 7);  // a Wednesday
const QDate kYesterday = kToday.addDays(-1);
// Sunday 4 to Saturday 10 January, so yesterday and Monday the 5th both fall inside it, while
// seven days back does not.
const RecapPeriod kThisWeek = RecapPeriod::containing(kToday, RecapKind::week, Qt::Sunday);
const RecapPeriod kTodayPeriod{RecapKind::day, kToday};

QStringList keysOf(const QList<RecapItem> &items) {
  QStringList out;
  for (const RecapItem &item : items) out.append(item.key);
  return out;
}

// A day from noteDay wins over the note's own change time: "moved" was changed today yet belongs
// to yesterday, and "placed-in", 30 days old, belongs to today. Only "plain" gets no day from it
// and falls back to the day of its last change.
TEST(RecapMaterial, PlacesNotesByTheirDayViewDay) {
  RecapInputs in = inputs({note({u"moved"_s, u"Moved to yesterday"_s, at(kToday)}),
                           note({u"placed-in"_s, u"Placed today"_s, at(kToday.addDays(-30))}),
                           note({u"placed-out"_s, u"Placed last month"_s, at(kToday)}),
                           note({u"plain"_s, u"Changed today"_s, at(kToday)})});
  in.noteDay = [](const QString &id) -> std::optional<QDate> {
    if (id == u"moved") return kYesterday;
    if (id == u"placed-in") return kToday;
    if (id == u"placed-out") return kToday.addDays(-30);
    return std::nullopt;
  };
  const RecapMaterial today = RecapMaterial::gather(kTodayPeriod, in);
  QStringList ids;
  for (const RecapItem &item : today.items) ids.append(item.note.noteId);
  EXPECT_EQ(ids, (QStringList{u"placed-in"_s, u"plain"_s}));
  const RecapMaterial yesterday = RecapMaterial::gather({RecapKind::day, kYesterday}, in);
  ASSERT_EQ(yesterday.items.size(), 1);
  EXPECT_EQ(yesterday.items[0].note.noteId, u"moved"_s);
  EXPECT_EQ(yesterday.items[0].day, kYesterday);

  // The statistics must place notes by the same rule, or their counts would disagree with the
  // items listed. The preceding period of a day is the day before, which holds "moved".
  const RecapStats stats = RecapStats::gather(kTodayPeriod, in);
  EXPECT_EQ(stats.counts.notes, 2);
  EXPECT_EQ(stats.before.notes, 1) << "yesterday's note, counted for the day before";
}

// The three recordings differ in what there is to read: h1 has a transcript segment, h2 has no
// segments but the text "Standup", and h3 has neither. So h3 gives no voice item, though it still
// counts as a recording.
TEST(RecapMaterial, ItemsOfNotesVoiceAndTasks) {
  const Attachment transcribed = voiceAttachment(u"h1"_s, 61000, {{0, 1000, u"hello there"_s, std::nullopt}});
  const Attachment summarised = voiceAttachment(u"h2"_s, 1000, {}, u"Standup"_s);
  const Attachment silent = voiceAttachment(u"h3"_s, 1000, {});
  RecapInputs in = inputs({
      note({u"img"_s, u"\uFFFC\n  \n\uFFFC"_s, at(kToday, 9), {transcribed, summarised, silent}}),
      note({u"text"_s, u"Garden plan\n\n  sketch beds \uFFFC "_s, at(kToday, 8)}),
      note({u"archived"_s, u"Old"_s, at(kToday), {}, std::nullopt, std::nullopt, at(kToday)}),
      note({u"lastweek"_s, u"From before"_s, at(kToday.addDays(-7))}),
  });
  // Three of these stay out, each for its own reason: t-archived hangs on an archived note, t-old
  // was done seven days ago, and t-undated has no done time to place it by.
  in.doneTasks = {{u"t-done"_s, u"text"_s, u"Order seeds"_s, at(kToday, 10).toMillis()},
                  {u"t-archived"_s, u"archived"_s, u"Gone task"_s, at(kToday, 10).toMillis()},
                  {u"t-old"_s, u"text"_s, u"Done last week"_s, at(kToday.addDays(-7)).toMillis()},
                  {u"t-undated"_s, u"text"_s, u"No time"_s, std::nullopt}};
  // An open task has no time of its own and follows its note: t-open appears because "img" falls
  // on today, and t-elsewhere stays out with "lastweek". Lacking a time also leaves the last part
  // of its key empty.
  in.openTasks = {{u"t-open"_s, u"img"_s, u"Call the plumber"_s, std::nullopt},
                  {u"t-elsewhere"_s, u"lastweek"_s, u"Not this day"_s, std::nullopt}};
  const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, in);
  const QString img = QString::number(at(kToday, 9).toMillis());
  const QString text = QString::number(at(kToday, 8).toMillis());
  EXPECT_EQ(keysOf(m.items),
            (QStringList{u"n:text:"_s + text, u"v:img:h1:"_s + img, u"v:img:h2:"_s + img,
                         u"d:t-done:"_s + QString::number(at(kToday, 10).toMillis()), u"o:t-open:"_s}))
      << "notes, voice, done, open; an image-only note gives no note item";
  // Anchors (U+FFFC) and the blanks around a line go, and empty lines are dropped, so three lines
  // become two. The first line left serves as the title.
  EXPECT_EQ(m.items[0].note.text, u"Garden plan\nsketch beds"_s);
  EXPECT_EQ(m.items[0].note.title, u"Garden plan"_s);
  EXPECT_EQ(m.items[1].voice->hash(), u"h1"_s);
  // A task item leaves the title empty even though the note it belongs to, "text", has one.
  EXPECT_EQ(m.items[3].taskId, u"t-done"_s);
  EXPECT_TRUE(m.items[3].note.title.isEmpty());
  EXPECT_EQ(m.noteUpdates.keys().size(), 2) << "the image-only note is placed all the same";

  const RecapStats stats = RecapStats::gather(kTodayPeriod, in);
  EXPECT_EQ(stats.counts, (RecapCounts{2, 1, 3, 2})) << "63 s of recording in all: 2 minutes";
  EXPECT_EQ(stats.open, 1);
}

// The fixtures' plainLines is the reference that the gathered text must equal. The lengths add up
// to 225 places, which with 10 probes and 2 endings make 4500 bodies.
TEST(RecapMaterial, BodyTextWithASpaceOrAnchorAtEveryPlace) {
  // Bodies are read many characters at a time: each character that may or may not be white
  // space goes next to a line break at every place of bodies of many lengths, the last line
  // break kept or not.
  const char16_t probes[] = {u' ', u'\t', u'\n', 0x00A0, 0x0085, 0x2028, 0xFFFC, 0x0084, u'!', 0x3000};
  QList<Note> notes;
  for (const qsizetype length : {3, 9, 16, 17, 18, 24, 33, 40, 65}) {
    for (qsizetype place = 0; place < length; ++place)
      for (const char16_t probe : probes)
        for (const bool lastBreak : {false, true}) {
          QString body(length, u'a');
          // The order matters little except that the breaks are written around the probe, never
          // over it. With length 9 and place 5, the probe X sits in "aa|aaX|aa", where | is a line
          // break, so it ends a line that also has a break before it.
          body[place] = QChar(probe);
          if (place + 1 < length) body[place + 1] = u'\n';
          if (place > 4) body[place - 3] = u'\n';
          if (lastBreak) body += u'\n';
          // The running number makes each id unique, so the texts can be looked up by note below,
          // whatever order the items come in.
          notes.append(note({u"n"_s + QString::number(notes.size()), body, at(kToday)}));
        }
  }
  // Gathered once without a cache and once with a fresh one, since both ways must give the same
  // text.
  for (const bool kept : {false, true}) {
    RecapInputs in = inputs(notes);
    if (kept) in.cache = std::make_shared<RecapGatherCache>();
    const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, in);
    QHash<QString, QString> texts;
    for (const RecapItem &item : m.items) texts.insert(item.note.noteId, item.note.text);
    for (const Note &n : notes)
      ASSERT_EQ(texts.value(n->id), plainLines(n->body))
          << "body " << QString(n->body).replace(u'\n', u'|').toStdString() << (kept ? ", kept" : "");
  }
}

TEST(RecapMaterial, TextThatSharesTheBodyStaysApartFromIt) {
  // A body that loses only its last line break lends its memory to the text.
  const Note n = note({u"n"_s, u"Garden\nplan\n"_s, at(kToday)});
  // Declared outside the block so that it outlives the material, which is destroyed at the closing
  // brace.
  QString text;
  {
    const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, inputs({n}));
    ASSERT_EQ(m.items.size(), 1);
    text = m.items[0].note.text;
    // The copy starts out sharing its characters with the item's text. Appending must detach it
    // first: written in place, the "!" would land on the final line break of a body that lends its
    // memory.
    QString changed = text;
    changed += u'!';
    EXPECT_EQ(changed, u"Garden\nplan!"_s);
    EXPECT_EQ(m.items[0].note.text, u"Garden\nplan"_s);
  }
  EXPECT_EQ(n->body, u"Garden\nplan\n"_s);
  // The conversion must stop at the text's own length and not take along the line break that may
  // follow it in memory.
  EXPECT_EQ(text.toUtf8(), "Garden\nplan");
  // Changed after everything else let go of the memory.
  text.append(u" beds"_s);
  EXPECT_EQ(text, u"Garden\nplan beds"_s);
  EXPECT_EQ(n->body, u"Garden\nplan\n"_s);
}

TEST(RecapMaterial, KeysSharingMemoryStayApart) {
  // Keys of a first gathering are written one after another into shared blocks: enough notes
  // for several blocks, keys kept past the material, and one key changed beside the others.
  QList<Note> notes;
  for (int i = 0; i < 1500; ++i) notes.append(note({u"note-"_s + QString::number(i), u"Text"_s, at(kToday)}));
  QStringList keys;
  {
    const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, inputs(notes));
    keys = keysOf(m.items);
  }
  ASSERT_EQ(keys.size(), notes.size());
  // Sorted by text, ":" comes after the digits, so the first three keys are those of note-0,
  // note-1000 and note-1001. Both lists are sorted alike, which lets them be compared by index.
  keys.sort();
  QStringList expected;
  for (const Note &n : notes) expected.append(u"n:"_s + n->id + u':' + QString::number(at(kToday).toMillis()));
  expected.sort();
  EXPECT_EQ(keys, expected);
  const QString next = keys[1];
  // One neighbour grows at its end and the other at its front, so a write that spilled over in
  // either direction could show in keys[1]. The mid(1) below takes the "x" off again before
  // comparing.
  keys[0].append(u"-changed"_s);
  keys[2].prepend(u'x');
  EXPECT_EQ(keys[1], next);
  EXPECT_TRUE(keys[0].endsWith(u"-changed"_s));
  EXPECT_EQ(keys[2].mid(1), expected[2]);
}

TEST(RecapMaterial, ANoteWithManyRecordingsGivesAnItemForEachThatOutlivesTheInputs) {
  // More items than notes and tasks together, so that the items made grow past their first
  // room; each voice item keeps its recording after the notes are let go.
  for (const bool kept : {false, true}) {
    QList<Attachment> recordings;
    for (int i = 0; i < 40; ++i)
      recordings.append(voiceAttachment(u"h"_s + QString::number(i), 1000,
                                        {{0, 1000, u"take "_s + QString::number(i), std::nullopt}}));
    // An optional, so that the material can be filled inside the block, outlive the inputs there,
    // and be destroyed by hand further down.
    std::optional<RecapMaterial> m;
    {
      RecapInputs in = inputs({note({u"talks"_s, u"Talks"_s, at(kToday), recordings})});
      if (kept) in.cache = std::make_shared<RecapGatherCache>();
      m = RecapMaterial::gather(kTodayPeriod, in);
    }
    ASSERT_EQ(m->items.size(), 41);
    EXPECT_EQ(m->items[0].kind, RecapItemKind::note);
    EXPECT_EQ(m->items[0].note.text, u"Talks"_s);
    for (int i = 0; i < 40; ++i) {
      // Index 0 is the note's own item, hence the + 1. The 40 recordings share one note and one
      // time, and must keep the order they have in the note.
      const RecapItem &item = m->items[i + 1];
      ASSERT_TRUE(item.voice);
      EXPECT_EQ(item.voice->hash(), u"h"_s + QString::number(i));
      EXPECT_EQ(item.voice->voice()->transcript->segments.first().t, u"take "_s + QString::number(i));
      EXPECT_TRUE(item.note.text.endsWith(u"take "_s + QString::number(i))) << item.note.text.toStdString();
    }
    // Once reset() has destroyed the first material, the copy has to hold its items and recordings
    // by itself.
    const RecapMaterial copy = *m;
    m.reset();
    EXPECT_EQ(copy.items.size(), 41);
    EXPECT_EQ(copy.items.last().voice->hash(), u"h39"_s);
  }
}

TEST(RecapMaterial, TrashedNotesAndTheirDoneTasksLeftOut) {
  RecapInputs in = inputs({note({u"keep"_s, u"Kept"_s, at(kToday)}),
                           note({u"bin"_s, u"Trashed"_s, at(kToday), {}, std::nullopt, at(kToday, 13)}),
                           note({u"hid"_s, u"Hidden"_s, at(kToday), {}, at(kToday, 14)})});
  in.doneTasks = {{u"t1"_s, u"bin"_s, u"Binned"_s, at(kToday).toMillis()},
                  {u"t2"_s, u"keep"_s, u"Kept task"_s, at(kToday).toMillis()}};
  // A deleted note is no longer among the notes; only its tombstone tells that it is gone, and
  // when.
  NoteTombstone tombstone;
  tombstone.id = u"deleted"_s;
  tombstone.deletedAt = at(kToday, 15);
  in.tombstones = {tombstone};
  const RecapStats stats = RecapStats::gather(kTodayPeriod, in);
  EXPECT_EQ(stats.counts.notes, 1);
  EXPECT_EQ(stats.counts.done, 1);
  const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, in);
  EXPECT_EQ(keysOf(m.items).size(), 2);
  // The groups come before the times: hidden at 14, trashed at 13, deleted at 15. Sorting the
  // whole list by time would break this order.
  EXPECT_EQ(m.gone, (QList<GoneNote>{{at(kToday, 14), u"hid"_s}, {at(kToday, 13), u"bin"_s},
                                     {at(kToday, 15), u"deleted"_s}}));
}

// A done task counts on the day it was done, not on its note's day: the note is 20 days old and
// outside the week, yet its task counts because it was done on Tuesday the 6th.
TEST(RecapStats, DoneTasksByTheirDay) {
  RecapInputs in = inputs({note({u"n"_s, u"Note"_s, at(kToday.addDays(-20))})});
  in.doneTasks = {{u"t"_s, u"n"_s, u"Done yesterday"_s, at(kYesterday).toMillis()}};
  EXPECT_EQ(RecapStats::gather(kThisWeek, in).counts.done, 1);
  EXPECT_EQ(RecapStats::gather(kTodayPeriod, in).counts.done, 0);
  EXPECT_EQ(RecapStats::gather(kThisWeek, in).counts.minutes, 0);
}

TEST(RecapStats, CountsDebugText) {
  EXPECT_EQ(debugText(RecapCounts{3, 1, 0, 7}), u"RecapCounts(3 notes, 1 done, 0 voice, 7 min)"_s);
}

// The durations are added up first and rounded once. Two recordings of 1 ms make 1 minute, not 2,
// and 59999 + 60001 ms is exactly 2 minutes, where rounding each would give 3.
TEST(RecapStats, MinutesRoundedUp) {
  const std::pair<QList<qint64>, qint64> cases[] = {{{}, 0}, {{61000}, 2}, {{60000}, 1}, {{1, 1}, 1}, {{59999, 60001}, 2}};
  for (const auto &[durations, minutes] : cases) {
    QList<Attachment> voices;
    for (const qint64 ms : durations) voices.append(voiceAttachment(u"h"_s + QString::number(voices.size()), ms, {}));
    const RecapStats stats = RecapStats::gather(kTodayPeriod, inputs({note({u"n"_s, u"Note"_s, at(kToday), voices})}));
    EXPECT_EQ(stats.counts.minutes, minutes) << durations.size();
    EXPECT_EQ(stats.counts.voice, durations.size());
  }
}

// Work is found on a, b and c, and beta on a and d. Alpha, Home, Projects and zeta have one note
// each, and only Alpha is kept, because the list ends at three topics. The spelling "beta" is the
// one on note a, not the "Beta" on d.
TEST(RecapStats, TopicsFromTagsAndFolders) {
  RecapInputs in = inputs({note({u"a"_s, u"A"_s, at(kToday)}), note({u"b"_s, u"B"_s, at(kToday)}),
                           note({u"c"_s, u"C"_s, at(kToday)}), note({u"d"_s, u"D"_s, at(kToday)})});
  in.tagsOf = [](const QString &id) -> QList<Tag> {
    if (id == u"a") return {tag(u"Work"_s), tag(u"beta"_s)};
    if (id == u"b") return {tag(u"work"_s), tag(u"Alpha"_s)};
    if (id == u"c") return {tag(u"Work"_s), tag(u"zeta"_s)};
    return {tag(u"Beta"_s)};
  };
  in.foldersOf = [](const QString &id) -> QStringList {
    if (id == u"c") return {u"Projects"_s, u"Work"_s};
    if (id == u"d") return {u"Home"_s};
    return {};
  };
  const RecapStats stats = RecapStats::gather(kTodayPeriod, in);
  EXPECT_EQ(stats.topics, (QList<RecapTopicCount>{{u"Work"_s, 3}, {u"beta"_s, 2}, {u"Alpha"_s, 1}}))
      << "Work/work one topic, the folder Work counted once on its note, ties by name without case";
}

// February 2024 has a leap day, so its last entry, index 28, is the 29th with both notes. The week
// still has seven entries although neither note falls in it.
TEST(RecapStats, ChartLengthIsTheDayCount) {
  const RecapInputs in = inputs({note({u"a"_s, u"A"_s, at(QDate(2024, 2, 29))}),
                                 note({u"b"_s, u"B"_s, at(QDate(2024, 2, 29))})});
  const RecapStats february = RecapStats::gather({RecapKind::month, QDate(2024, 2, 1)}, in);
  ASSERT_EQ(february.perDay.size(), 29);
  EXPECT_EQ(february.perDay.last(), 2);
  EXPECT_EQ(RecapStats::gather(kThisWeek, in).perDay.size(), 7);
}

// Kind comes before time within a day: the task done at 1 o'clock follows the notes of 9 and 15
// o'clock. Monday's note still leads, since the day is compared first. The open task takes today
// from its note "early".
TEST(RecapMaterial, SortOrderAndFingerprint) {
  RecapInputs in = inputs({note({u"late"_s, u"Late"_s, at(kToday, 15)}), note({u"early"_s, u"Early"_s, at(kToday, 9)}),
                           note({u"monday"_s, u"Monday"_s, at(kToday.addDays(-2), 18)})});
  in.doneTasks = {{u"t"_s, u"late"_s, u"Done"_s, at(kToday, 1).toMillis()}};
  in.openTasks = {{u"o"_s, u"early"_s, u"Open"_s, std::nullopt}};
  const RecapMaterial m = RecapMaterial::gather(kThisWeek, in);
  QStringList order;
  for (const RecapItem &item : m.items) order.append(item.key.section(u':', 0, 1));
  EXPECT_EQ(order, (QStringList{u"n:monday"_s, u"n:early"_s, u"n:late"_s, u"d:t"_s, u"o:o"_s}));

  const QString print = materialFingerprint(m.items);
  EXPECT_EQ(print.size(), 16);
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(print).hasMatch());
  QList<RecapItem> reversed(m.items.rbegin(), m.items.rend());
  EXPECT_EQ(materialFingerprint(reversed), print);
  // The new change time, 16 instead of 15 o'clock, alters the note's key, and the fingerprint is
  // worked out from the keys.
  in.notes[0] = note({u"late"_s, u"Late, edited"_s, at(kToday, 16)});
  EXPECT_NE(materialFingerprint(RecapMaterial::gather(kThisWeek, in).items), print);
  // Both ends are included, and of the five items only Monday's is left out.
  EXPECT_EQ(m.itemsBetween(kToday, kToday).size(), 4);
}

// Keys are lower-cased and cut by UTF-8 bytes, not characters. The long name takes 38 + 2 + 2 = 42
// bytes, so the second é goes and exactly 40 remain.
TEST(RecapMaterial, TagColoursByKey) {
  RecapInputs in = inputs({note({u"a"_s, u"A"_s, at(kToday)})});
  const QString longName = QString(38, u'x') + u"\u00e9\u00e9"_s;
  in.tagsOf = [longName](const QString &) { return QList<Tag>{tag(u"Work"_s, u"red"_s), tag(longName, u"blue"_s)}; };
  const RecapMaterial m = RecapMaterial::gather(kTodayPeriod, in);
  EXPECT_EQ(m.tagColours.value(u"work"_s), u"red"_s);
  EXPECT_EQ(m.tagColours.value(QString(38, u'x') + u"\u00e9"_s), u"blue"_s) << "cut to 40 bytes";
}

// The questions a period's chat offers, seen from a Wednesday.
TEST(RecapQuestions, ThePeriodsPhraseAndTheFirstTopicLeftAfterItsCut) {
  // Only the topic names matter to these cases; the count of 3 is the same for each. An empty list
  // means statistics without topics, unlike std::nullopt, which means no statistics, yet both give
  // just the two general questions.
  const auto withTopics = [](QStringList names) {
    RecapStats stats;
    for (const QString &name : names) stats.topics.append({name, 3});
    return std::optional<RecapStats>(stats);
  };
  // Monday 29 December 2025, outside the current week, so the question names the day instead of
  // saying "today".
  const RecapPeriod lastMonday{RecapKind::day, kToday.addDays(-9)};
  const struct {
    const char *name;
    RecapPeriod period;
    std::optional<RecapStats> stats;
    QStringList questions;
  } cases[] = {
      {"this week, no statistics", kThisWeek, std::nullopt,
       {u"What did I get done this week?"_s, u"What’s still open from this week?"_s}},
      {"a day by its plain label", lastMonday, withTopics({}),
       {u"What did I get done on Mon 29?"_s, u"What’s still open from Mon 29?"_s}},
      {"a blank topic gives way to the next", kTodayPeriod, withTopics({u" \u200B\t "_s, u"Work  plan"_s}),
       {u"What did I get done today?"_s, u"What’s still open from today?"_s, u"What did I decide about Work plan?"_s}},
      {"a long topic cut to 40 bytes", kTodayPeriod, withTopics({QString(50, u'é')}),
       {u"What did I get done today?"_s, u"What’s still open from today?"_s,
        u"What did I decide about "_s + QString(20, u'é') + u'?'}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recapQuestions(c.period, c.stats, kToday), c.questions);
  }
}

}  // namespace
}  // namespace tuvo
