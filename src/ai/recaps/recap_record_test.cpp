/*
 * Checks how a recap is written to JSON and read back. Each test starts from one small hand-made
 * record, changes a field or fills the optional ones, and passes it through toJson and readRecap.
 * The cases divide damage into two sorts: a bad period, zone or fingerprint loses the record,
 * while bad facts or note sets lose just themselves. Other tests press the record against its byte
 * budget and check what is given up. The last two place records in chats and look them up by
 * period.
 */
#include "ai/recaps/recap_record.h"

#include "ai/recaps/testdata/recap_fixtures.h"
#include "core/json/json.h"
#include "core/text/text.h"

#include <limits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::kWeek;


// The facts agree with one another: the seven chart days add up to the 12 notes, and days three to
// six (3, 2, 4, 2) make the run of 4. The digest and the note sets stay unset, so tests that need
// them add them.
Recap sampleRecap() {
  Recap r;
  r.period = kWeek;
  r.weekStart = Qt::Sunday;
  r.at = Instant::fromMillis(1767800000000);
  r.zone = u"Europe/Lisbon"_s;
  r.facts.counts = {12, 4, 2, 7};
  r.facts.open = 3;
  r.facts.chart = {1, 0, 3, 2, 4, 2, 0};
  r.facts.run = 4;
  r.facts.topics = {{u"Work"_s, 5}, {u"Garden"_s, 2}};
  r.facts.before = {8, 1, 0, 0};
  r.facts.doneTasks = {u"t1"_s, u"t2"_s};
  r.facts.openTasks = {u"t3"_s};
  r.material = u"0123456789abcdef"_s;
  return r;
}

json::Object baseJson() { return sampleRecap().toJson(); }

// Takes the object by value, so the caller's base record is unchanged and can serve many cases.
json::Object with(json::Object o, const QString &key, json::Value value) {
  o.insert(key, std::move(value));
  return o;
}

json::Object without(json::Object o, QStringView key) {
  o.remove(key);
  return o;
}

TEST(RecapRecord, RoundTripKeepsPeriodAndFacts) {
  const Recap r = sampleRecap();
  const json::Object o = r.toJson();
  // List equality is order-sensitive, so this pins the order of the written keys as well as their
  // names.
  EXPECT_EQ(o.keys(), (QStringList{u"at"_s, u"kind"_s, u"first"_s, u"last"_s, u"zone"_s, u"weekStart"_s, u"notes"_s,
                                   u"done"_s, u"open"_s, u"voice"_s, u"minutes"_s, u"chart"_s, u"run"_s, u"topics"_s,
                                   u"before"_s, u"doneTasks"_s, u"openTasks"_s, u"material"_s}))
      << "no read sets without read ranges";
  const std::optional<Recap> back = readRecap(o);
  ASSERT_TRUE(back);
  // Whole equality holds because the sample is well inside the budget and nothing has to be
  // trimmed on writing.
  EXPECT_EQ(*back, r);
}

TEST(RecapRecord, ReadingEdgeCases) {
  const json::Object base = baseJson();
  struct Case {
    const char *name;
    json::Object record;
    bool reads;
  };
  // 4 January 2026 is a Sunday, so the base dates fail once the week start says Monday and pass
  // when both dates move on by a day. Qt numbers weekdays 1 to 7, which makes 0 and 8 the nearest
  // values outside.
  const Case cases[] = {
      {"as written", base, true},
      {"week not starting on its week start", with(base, u"weekStart"_s, 1), false},
      {"Monday dates with a Monday week start",
       with(with(with(base, u"first"_s, u"2026-01-05"_s), u"last"_s, u"2026-01-11"_s), u"weekStart"_s, 1), true},
      {"date-time texts", with(with(base, u"first"_s, u"2026-01-04T10:00:00Z"_s), u"last"_s, u"2026-01-10T23:59:00+01:00"_s), true},
      {"date-time junk", with(base, u"first"_s, u"2026-01-04Tjunk"_s), false},
      {"week start 0", with(base, u"weekStart"_s, 0), false},
      {"week start 8", with(base, u"weekStart"_s, 8), false},
      {"week start as text", with(base, u"weekStart"_s, u"7"_s), false},
      {"unknown kind", with(base, u"kind"_s, u"fortnight"_s), false},
      {"no zone", without(base, u"zone"), false},
      {"material not a text", with(base, u"material"_s, 5), false},
      {"at a double", with(base, u"at"_s, 1.5), false},
      {"at at the limit", with(base, u"at"_s, qint64(8640000000000000)), true},
      {"at past the limit", with(base, u"at"_s, qint64(8640000000000001)), false},
      {"at before the limit", with(base, u"at"_s, qint64(-8640000000000001)), false},
      {"not an object", {}, false},
  };
  for (const Case &c : cases) EXPECT_EQ(readRecap(c.record).has_value(), c.reads) << c.name;
  EXPECT_FALSE(readRecap(json::Value(u"recap"_s)));
  // Junk text inside a chart is forgiven as 0, but a number that is not finite makes the record
  // unreadable.
  EXPECT_FALSE(readRecap(with(base, u"chart"_s, json::Array{std::numeric_limits<double>::infinity()})))
      << "no JSON text holds it; reading does not throw";
  EXPECT_FALSE(readRecap(json::Value(json::Array{base})));
}

TEST(RecapRecord, LenientFacts) {
  json::Object o = baseJson();
  o.insert(u"notes"_s, -4);
  o.insert(u"done"_s, u"3"_s);
  o.insert(u"chart"_s, json::Array{1, u"x"_s, -2, 3});
  o.insert(u"topics"_s, json::Array{json::Array{u"A"_s, 1}, json::Array{u"B"_s}, json::Array{u"C"_s, u"2"_s},
                                    json::Array{u"D"_s, 4}, json::Array{u"E"_s, 5}, json::Array{u"F"_s, 6}});
  o.insert(u"before"_s, json::Array{5, 6});
  o.insert(u"doneTasks"_s, json::Array{u"a"_s, 1, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s});
  o.insert(u"digest"_s, QString());
  const std::optional<Recap> r = readRecap(o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->facts.counts.notes, 0);
  EXPECT_EQ(r->facts.counts.done, 0);
  // A bad chart entry becomes 0 instead of being removed, so the entries after it keep their days.
  EXPECT_EQ(r->facts.chart, (QList<qint64>{1, 0, 0, 3}));
  // B has no count and C has a text for one, so both are skipped without using up a place. A, D
  // and E then fill the three places and F is left out.
  EXPECT_EQ(r->facts.topics, (QList<RecapTopicCount>{{u"A"_s, 1}, {u"D"_s, 4}, {u"E"_s, 5}}));
  // A short list fills the counts from the front, notes then done, and the rest stay 0.
  EXPECT_EQ(r->facts.before, (RecapCounts{5, 6, 0, 0}));
  // The number is skipped before the limit of six applies, so f still gets in and g does not.
  EXPECT_EQ(r->facts.doneTasks, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
  EXPECT_EQ(r->digest, std::nullopt);
}

TEST(RecapRecord, ReadSetsBackOrAbsent) {
  Recap r = sampleRecap();
  // The two ranges split the week's day indexes 0 to 6. Since n3 is in the second one alone,
  // finding it in the all-notes set shows that the sets were united.
  r.read = QList<RecapReadRange>{{0, 2, GolombSet::fromKeys({u"n1"_s, u"n2"_s}, 0)},
                                 {3, 6, GolombSet::fromKeys({u"n3"_s}, 0)}};
  const json::Object o = r.toJson();
  ASSERT_TRUE(o.contains(u"read"));
  ASSERT_TRUE(o.contains(u"readAll"));
  const std::optional<Recap> back = readRecap(o);
  ASSERT_TRUE(back && back->read && back->all);
  EXPECT_EQ(back->read->size(), 2);
  EXPECT_TRUE(back->read->at(0).notes.contains(u"n2"));
  EXPECT_TRUE(back->all->contains(u"n3"));
  // The record had no all-notes set of its own: toJson built one from the ranges, with this seed
  // and not the ranges' 0.
  EXPECT_EQ(back->all->seed(), kAllNotesSeed);

  json::Array ranges = o.value(u"read").toArray();
  json::Array last = ranges[1].toArray();
  // Place 1 of a stored range is its last day. Indexes count from 0, so 6 is the highest a week
  // allows.
  last[1] = 7;  // the week's day count
  ranges[1] = last;
  const std::optional<Recap> tooFar = readRecap(with(o, u"read"_s, ranges));
  ASSERT_TRUE(tooFar);
  EXPECT_FALSE(tooFar->read) << "one bad range drops them all";
  EXPECT_TRUE(tooFar->all);

  // The reverse case: an unreadable all-notes set is dropped and the ranges survive. The two
  // fields are judged apart.
  const std::optional<Recap> badAll = readRecap(with(o, u"readAll"_s, json::Array{1, 1024, u"yov/"_s}));
  ASSERT_TRUE(badAll);
  EXPECT_FALSE(badAll->all);
  EXPECT_TRUE(badAll->read);
}

TEST(RecapRecord, StaysWithinTheByteBudget) {
  Recap r = sampleRecap();
  r.period = {RecapKind::month, QDate(2026, 1, 1)};
  r.facts.chart = QList<qint64>(31, 12);
  // Sixty of these letters take 120 bytes in UTF-8, so a limit counted in characters would give a
  // different cut from one counted in bytes.
  r.facts.topics = {{QString(60, u'\u00e9'), 9}, {u"b"_s, 2}, {u"c"_s, 1}};
  for (int i = 0; i < 40; ++i) {
    // Each id is at least 76 bytes, so even six from each list would take over 900 bytes of the
    // 2442.
    r.facts.doneTasks.append(u"note-"_s + QString(70, u'd') + QString::number(i));
    r.facts.openTasks.append(u"note-"_s + QString(70, u'o') + QString::number(i));
  }
  // The sentence is 35 UTF-16 units long, so the cut at 5000 falls 30 units into a repeat, ahead
  // of the emoji, and the input itself has no split pair.
  QString digest;
  while (digest.size() < 5000) digest += u"A month of planning the garden \U0001F331. "_s;
  r.digest = digest.left(5000);
  QList<RecapReadRange> ranges;
  for (int part = 0; part < 4; ++part) {
    QStringList ids;
    for (int i = 0; i < 120; ++i) ids.append(u"id-"_s + QString::number(part) + u'-' + QString::number(i));
    ranges.append({part * 7, part * 7 + 6, GolombSet::fromKeys(ids, 0)});
  }
  r.read = ranges;

  // The size is measured on the encoded bytes, as the budget is in UTF-8 and not in characters.
  const QByteArray written = json::encodeUtf8(r.toJson());
  EXPECT_LE(written.size(), kRecapRecordBytes);
  const std::optional<Recap> back = readRecap(json::parseUtf8(written));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->period, r.period);
  EXPECT_EQ(back->facts.counts, r.facts.counts);
  EXPECT_EQ(back->facts.chart, r.facts.chart);
  // Strictly fewer than six: ids must have been given up for room, beyond the usual limit.
  EXPECT_LT(back->facts.doneTasks.size(), kRecapTaskIds);
  EXPECT_EQ(back->facts.topics[0].name, QString(20, u'\u00e9')) << "40 bytes of UTF-8";
  ASSERT_TRUE(back->all);
  // A Golomb set may say yes to a note it never held, but must not say no to one it did, so each
  // id is looked up.
  for (int part = 0; part < 4; ++part)
    for (int i = 0; i < 120; ++i)
      ASSERT_TRUE(back->all->contains(u"id-"_s + QString::number(part) + u'-' + QString::number(i)));
  if (back->digest) {
    EXPECT_LT(back->digest->size(), 5000);
    EXPECT_FALSE(back->digest->back().isHighSurrogate()) << "the digest cut keeps pairs whole";
    EXPECT_TRUE(digest.startsWith(*back->digest));
  }
}

TEST(RecapRecord, CrowdedRangesGiveWayToTheAllNotesSet) {
  Recap r = sampleRecap();
  r.period = {RecapKind::month, QDate(2026, 1, 1)};
  QList<RecapReadRange> ranges;
  QStringList every;
  for (int part = 0; part < 4; ++part) {
    QStringList ids;
    // Four parts of 500 make 2000 ids. At a scale of 1024 a Golomb set needs at least ten bits for
    // each, 2500 bytes in all, which is already over the budget.
    for (int i = 0; i < 500; ++i) ids.append(u"p"_s + QString::number(part) + u"-"_s + QString::number(i));
    every += ids;
    ranges.append({part * 7, part * 7 + 6, GolombSet::fromKeys(ids, 0)});
  }
  r.read = ranges;
  const json::Object o = r.toJson();
  EXPECT_LE(json::encodeUtf8(o).size(), kRecapRecordBytes);
  EXPECT_FALSE(o.contains(u"read")) << "squeezed ranges would say yes to almost any note";
  const std::optional<Recap> back = readRecap(o);
  ASSERT_TRUE(back && back->all);
  // The set was made coarser to fit, at the price of more false yeses, but not so far that it
  // tells nothing.
  EXPECT_LT(back->all->scale(), 1024);
  EXPECT_GT(back->all->scale(), 1);
  for (const QString &id : every) ASSERT_TRUE(back->all->contains(id));
}

TEST(RecapRecord, DigestShortenedOrLeftOut) {
  Recap r = sampleRecap();
  r.digest = QString(300, u'x');
  EXPECT_EQ(readRecap(r.toJson())->digest, r.digest) << "a digest that fits is kept whole";

  // Surrogate pairs all the way: any cut of an odd length would split one.
  for (int pairs = 1000; pairs <= 1600; pairs += 7) {
    // Each pair is two UTF-16 units and four UTF-8 bytes, so even 1000 pairs take 4000 bytes and
    // each digest here must be cut.
    r.digest = QString();
    for (int i = 0; i < pairs; ++i) r.digest->append(u"\U0001F331"_s);
    const json::Object o = r.toJson();
    EXPECT_LE(json::encodeUtf8(o).size(), kRecapRecordBytes);
    const QString kept = o.value(u"digest").toString();
    EXPECT_FALSE(kept.isEmpty());
    ASSERT_FALSE(text::hasLoneSurrogate(kept)) << pairs << " pairs";
  }

  // A record whose fixed part alone is over the budget: no task ids, no digest.
  r.material = QString(2500, u'f');
  // The fingerprint alone takes 2500 bytes, so no amount of trimming reaches 2442. The optional
  // parts go, and the rest is written over the budget.
  const json::Object full = r.toJson();
  EXPECT_FALSE(full.contains(u"digest"));
  EXPECT_TRUE(full.value(u"doneTasks").toArray().isEmpty());
  EXPECT_TRUE(readRecap(full)) << "written unchanged, still readable";
}

TEST(RecapRecord, JunkRecapLeavesTheChatWhole) {
  Chat chat;
  chat.id = u"c1"_s;
  chat.title = u"Recap \u00b7 4\u201310 Jan"_s;
  chat.model = ModelOption{};
  ChatMessage answer;
  answer.id = u"m1"_s;
  answer.role = TuvoRole::assistant;
  answer.text = u"TITLE: Calm"_s;
  chat.messages.append(answer);
  json::Object big = baseJson();
  big.insert(u"chart"_s, json::Array(40000, 1));
  // The third is a well-formed recap of the following week: it reads, but its period does not
  // match the one looked up.
  const json::Object junks[] = {json::Object{{u"kind"_s, u"week"_s}}, big,
                                with(with(baseJson(), u"first"_s, u"2026-01-11"_s), u"last"_s, u"2026-01-17"_s)};
  for (const json::Object &junk : junks) {
    chat.recap = junk;
    const std::optional<Chat> back = Chat::fromJson(chat.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->messages, chat.messages);
    EXPECT_EQ(back->title, chat.title);
    EXPECT_FALSE(findRecapChat({*back}, kWeek));
  }
}

TEST(RecapRecord, FindRecapChatTakesTheLatest) {
  const auto chatAt = [](const QString &id, qint64 at, const RecapPeriod &period) {
    Recap r = sampleRecap();
    r.period = period;
    r.at = Instant::fromMillis(at);
    Chat chat;
    chat.id = id;
    chat.recap = r.toJson();
    return chat;
  };
  const RecapPeriod other{RecapKind::week, QDate(2026, 1, 11)};
  // b and e tie at 300, so the earlier in the list must win. d is newer than both but belongs to
  // another week.
  const QList<Chat> chats{chatAt(u"a"_s, 100, kWeek), chatAt(u"b"_s, 300, kWeek), chatAt(u"c"_s, 200, kWeek),
                          chatAt(u"d"_s, 900, other), chatAt(u"e"_s, 300, kWeek)};
  EXPECT_EQ(findRecapChat(chats, kWeek)->id, u"b"_s);
  EXPECT_EQ(findRecapChat(chats, other)->id, u"d"_s);
  // This day lies inside the recapped week, yet a period matches by kind as well as by date.
  EXPECT_FALSE(findRecapChat(chats, RecapPeriod{RecapKind::day, QDate(2026, 1, 4)}));
}

}  // namespace
}  // namespace tuvo
