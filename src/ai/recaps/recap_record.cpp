/*
 * Writes a recap as a JSON object fitted to a byte budget, and reads such objects back with
 * checks. Writing spends the budget in order: the fixed facts, then the coded sets of read notes,
 * then task ids, and last the digest in whatever is left. Layout measures each attempt by encoding
 * the whole record. Reading refuses a record whose period or required fields do not hold, but only
 * drops or zeroes damaged details. findRecapChat() relies on that reader to pick the newest recap
 * of a period.
 */
#include "ai/recaps/recap_record.h"

#include "ai/recaps/recap_text.h"
#include "core/json/json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Limit for `at` on both sides of zero, with both ends allowed.
constexpr qint64 kMaxAtMillis = 8640000000000000;
constexpr qsizetype kZoneChars = 64;
// Well past anything the writer makes; a larger "recap" is junk, not read at all.
constexpr qsizetype kMaxReadBytes = 64 * 1024;
// At or below this rate of wrong answers, 4 in 1000, the range sets and the all-notes set are kept
// together without trying the alternative.
constexpr double kGoodEnoughRate = 0.004;

// Missing, negative and non-integer counts all read as 0, so one bad number does not cost the
// record.
qint64 countAt(const json::Object &o, QStringView key) {
  const json::Value v = o.value(key);
  return v.isInt() && v.toInt() >= 0 ? v.toInt() : 0;
}

QList<qint64> counts(const json::Value &v) {
  QList<qint64> out;
  if (!v.isArray()) return out;
  // A bad entry becomes 0 instead of being dropped, because position carries meaning: [3, "x", -1,
  // 4] reads as 3, 0, 0, 4.
  for (const json::Value &e : v.toArray()) out.append(e.isInt() && e.toInt() >= 0 ? e.toInt() : 0);
  return out;
}

QStringList texts(const json::Value &v, qsizetype most) {
  QStringList out;
  if (!v.isArray()) return out;
  for (const json::Value &e : v.toArray()) {
    // Counts only the strings kept, so other values use up no room: with a limit of 2, ["a", 7,
    // "b", "c"] gives "a" and "b".
    if (out.size() == most) break;
    if (e.isString()) out.append(e.toString());
  }
  return out;
}

// An ISO date, or a date-time of which only the calendar day counts.
std::optional<QDate> isoDay(const json::Value &v) {
  if (!v.isString()) return std::nullopt;
  const QStringView text = v.stringView();
  if (text.size() == 10) return parseIsoDate(text);
  // Length 10 has already returned, so text[10] exists once the length test passes.
  if (text.size() < 10 || (text[10] != u'T' && text[10] != u't')) return std::nullopt;
  const std::optional<QDate> day = parseIsoDate(text.first(10));
  // The full text is parsed only to refuse a bad time. The day comes from the written date, so an
  // offset never moves it: "2026-01-07T23:30:00-05:00" stays 7 January.
  if (!day || !QDateTime::fromString(text.toString(), Qt::ISODateWithMs).isValid()) return std::nullopt;
  return day;
}

// Reads count, scale and text from `at` onwards, the order setJson() writes. The caller must have
// checked that three entries are there.
std::optional<GolombSet> setFrom(const json::Array &parts, qsizetype at, bool allNotes) {
  const json::Value &count = parts[at];
  const json::Value &scale = parts[at + 1];
  const json::Value &text = parts[at + 2];
  if (!count.isInt() || !scale.isInt() || !text.isString()) return std::nullopt;
  return GolombSet::fromParts(count.toInt(), scale.toInt(), text.stringView(), allNotes);
}

// One bad range discards the whole list, while an empty array gives an empty list.
std::optional<QList<RecapReadRange>> readRanges(const json::Value &v, qint64 dayCount) {
  if (!v.isArray()) return std::nullopt;
  QList<RecapReadRange> out;
  for (const json::Value &e : v.toArray()) {
    if (!e.isArray() || e.toArray().size() != 5) return std::nullopt;
    const json::Array &parts = e.toArray();
    if (!parts[0].isInt() || !parts[1].isInt()) return std::nullopt;
    const qint64 from = parts[0].toInt(), to = parts[1].toInt();
    // Days are indexes into the period, both ends included: in a 7-day week `to` may be 6 but not
    // 7.
    if (from < 0 || from > to || to >= dayCount) return std::nullopt;
    std::optional<GolombSet> notes = setFrom(parts, 2, false);
    if (!notes) return std::nullopt;
    out.append({from, to, std::move(*notes)});
  }
  return out;
}

// readRecap() takes these back by position, so the order must match there.
json::Array countsJson(const RecapCounts &c) { return {c.notes, c.done, c.voice, c.minutes}; }

json::Array setJson(const GolombSet &set) { return {set.count(), set.scale(), set.toBase64()}; }

// Stands in for a set while measuring: the count is real but the coded text is empty, so the bytes
// it will need are still free.
json::Array placeholder(qint64 count) { return {count, kGolombDefaultScale, QString()}; }

json::Array idsJson(const QStringList &ids, qsizetype most) {
  json::Array out;
  for (qsizetype i = 0; i < std::min(most, ids.size()); ++i) out.append(ids[i]);
  return out;
}

// The record's fixed part and the pieces that are fitted to the budget.
struct Layout {
  // Held by reference, so a layout must not outlive its recap.
  const Recap &recap;
  std::optional<json::Array> read;
  std::optional<json::Array> all;

  // An absent digest leaves the key out, while an empty one writes the key with "". toJson() uses
  // the latter to measure the cost of the key alone. `read` and `all` are likewise written only
  // when set.
  [[nodiscard]] json::Object write(qsizetype taskIds, const std::optional<QString> &digest) const {
    const RecapFacts &f = recap.facts;
    json::Array chart;
    for (const qint64 c : f.chart) chart.append(c);
    json::Array topics;
    for (const RecapTopicCount &t : f.topics) topics.append(json::Value(json::Array{cutUtf8Graphemes(t.name, kRecapNameBytes), t.count}));
    json::Object o{{u"at"_s, recap.at.toMillis()},
                   {u"kind"_s, recapKindName(recap.period.kind)},
                   {u"first"_s, formatIsoDate(recap.period.first)},
                   {u"last"_s, formatIsoDate(recap.period.last())},
                   {u"zone"_s, cutWhole(recap.zone, kZoneChars)},
                   {u"weekStart"_s, recap.weekStart},
                   {u"notes"_s, f.counts.notes},
                   {u"done"_s, f.counts.done},
                   {u"open"_s, f.open},
                   {u"voice"_s, f.counts.voice},
                   {u"minutes"_s, f.counts.minutes},
                   {u"chart"_s, std::move(chart)},
                   {u"run"_s, f.run},
                   {u"topics"_s, std::move(topics)},
                   {u"before"_s, countsJson(f.before)},
                   {u"doneTasks"_s, idsJson(f.doneTasks, taskIds)},
                   {u"openTasks"_s, idsJson(f.openTasks, taskIds)},
                   {u"material"_s, recap.material}};
    if (read) o.insert(u"read"_s, *read);
    if (all) o.insert(u"readAll"_s, *all);
    if (digest) o.insert(u"digest"_s, *digest);
    return o;
  }
  // Encodes the full record on each call, which makes escapes and multi-byte characters count
  // exactly.
  [[nodiscard]] qsizetype size(qsizetype taskIds, const std::optional<QString> &digest) const {
    return json::encodeUtf8(write(taskIds, digest)).size();
  }
  // Bytes left for the coded sets: base64 writes three bytes as four characters.
  [[nodiscard]] qint64 setBudget() const { return std::max<qint64>(0, (kRecapRecordBytes - size(0, std::nullopt)) * 3 / 4); }
};

// Needs `recap.read` to hold a value, which toJson() checks before calling.
void fitReadSets(const Recap &recap, Layout &layout) {
  const QList<RecapReadRange> &ranges = *recap.read;
  const std::optional<GolombSet> all = recap.readAll();
  json::Array placeholders;
  for (const RecapReadRange &r : ranges)
    placeholders.append(json::Value(json::Array{r.fromDay, r.toDay, r.notes.count(), kGolombDefaultScale, QString()}));
  layout.read = placeholders;
  if (all) layout.all = placeholder(all->count());
  // Must come after the placeholders are in place, since the budget is measured from the layout as
  // it stands. With 400 bytes free, the sets get 300.
  const qint64 budget = layout.setBudget();

  QList<qint64> needs;
  qint64 total = 0;
  for (const RecapReadRange &r : ranges) total += needs.emplace_back(r.notes.byteSize());
  // The all-notes set has its full size set aside first, and the ranges share what remains.
  const qint64 room = std::max<qint64>(0, budget - (all ? all->byteSize() : 0));
  json::Array written;
  qint64 used = 0;
  double missAll = 1;  // the chance that no range set answers yes wrongly
  for (qsizetype i = 0; i < ranges.size(); ++i) {
    const RecapReadRange &r = ranges[i];
    // When space is short, each range is scaled by its need: with 400 bytes needed and 200 there,
    // a range needing 100 gets 50. Integer division rounds down, so the shares never add up to
    // more than the room. `total` exceeds `room` in that branch, so it cannot be zero.
    const GolombSet fitted = r.notes.fit(total > room ? needs[i] * room / total : needs[i]);
    used += fitted.byteSize();
    // Two ranges with a rate of 0.1 each leave 0.9 * 0.9 = 0.81, so the chance of at least one
    // wrong yes is 0.19.
    missAll *= 1 - fitted.falsePositiveRate();
    written.append(json::Value(json::Array{r.fromDay, r.toDay, fitted.count(), fitted.scale(), fitted.toBase64()}));
  }
  layout.read = written;
  if (!all) return;
  const GolombSet fittedAll = all->fit(std::min(all->byteSize(), budget - used));
  layout.all = setJson(fittedAll);
  // A note is wrongly taken as read only if the all-notes set and some range set both say yes,
  // with the two treated as independent. Rates of 0.01 and 0.19 give 0.0019, which is good enough.
  const double overall = fittedAll.falsePositiveRate() * (1 - missAll);
  if (overall <= kGoodEnoughRate) return;

  // The all-notes set alone may tell gone notes apart better than all of them squeezed.
  Layout alone{recap, std::nullopt, placeholder(all->count())};
  // Measured on a layout without ranges, because leaving them out also frees the bytes of their
  // days, counts and brackets.
  const GolombSet only = all->fit(std::min(all->byteSize(), alone.setBudget()));
  // On a tie the ranges stay, since they also tell which days were read.
  if (only.falsePositiveRate() < overall) {
    layout.read.reset();
    layout.all = setJson(only);
  }
}

}  // namespace

// A stored all-notes set wins over a union of the ranges, which keeps records written without
// ranges usable.
std::optional<GolombSet> Recap::readAll() const {
  if (all) return all;
  if (!read || read->isEmpty()) return std::nullopt;
  QList<GolombSet> sets;
  for (const RecapReadRange &r : *read) sets.append(r.notes);
  return GolombSet::unite(sets);
}

json::Object Recap::toJson() const {
  Layout layout{*this, std::nullopt, std::nullopt};
  if (read && !read->isEmpty()) fitReadSets(*this, layout);

  qsizetype taskIds = 0;
  // Looks for the largest number that fits, going down from the most allowed. The same number caps
  // both the done and the open list; if not even one id fits, both stay empty.
  for (qsizetype t = kRecapTaskIds; t >= 1; --t)
    if (layout.size(t, std::nullopt) <= kRecapRecordBytes) {
      taskIds = t;
      break;
    }

  std::optional<QString> kept;
  // Strictly less, so at least one byte is left for text once the key and quotes are paid for.
  if (digest && layout.size(taskIds, QString()) < kRecapRecordBytes) {
    QString d = *digest;
    while (!d.isEmpty() && layout.size(taskIds, d) > kRecapRecordBytes) {
      const qsizetype n = d.size();
      // Cuts about an eighth each time: 800 characters go to 699. The extra 1 keeps short texts
      // shrinking, as 5 / 8 is 0, so the loop ends.
      d = cutWhole(d, std::max<qsizetype>(0, n - n / 8 - 1));
    }
    if (!d.isEmpty()) kept = d;
  }
  return layout.write(taskIds, kept);
}

std::optional<Recap> readRecap(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  try {
    if (json::encodeUtf8(o).size() > kMaxReadBytes) return std::nullopt;
  } catch (const json::EncodeError &) {
    return std::nullopt;  // a value no JSON text can hold did not come from a record
  }
  const std::optional<RecapKind> kind = recapKindNamed(o.value(u"kind").stringView());
  const std::optional<QDate> first = isoDay(o.value(u"first"));
  const std::optional<QDate> last = isoDay(o.value(u"last"));
  const json::Value weekStart = o.value(u"weekStart");
  const json::Value at = o.value(u"at");
  const json::Value zone = o.value(u"zone");
  const json::Value material = o.value(u"material");
  // Monday to Sunday are 1 to 7 in Qt::DayOfWeek, so the range is checked before the cast below.
  if (!kind || !first || !last || !weekStart.isInt() || weekStart.toInt() < 1 || weekStart.toInt() > 7 ||
      !at.isInt() || !zone.isString() || !material.isString())
    return std::nullopt;
  Recap r;
  r.period = RecapPeriod::containing(*first, *kind, Qt::DayOfWeek(weekStart.toInt()));
  // Here a week must begin on the stored week start, unlike in RecapPeriod::fromJson(). A week
  // from Wednesday 7 January 2026 with weekStart 7 is rebuilt from the 4th and refused.
  if (epochDay(r.period.first) != epochDay(*first) || epochDay(r.period.last()) != epochDay(*last)) return std::nullopt;
  if (at.toInt() > kMaxAtMillis || at.toInt() < -kMaxAtMillis) return std::nullopt;
  r.weekStart = int(weekStart.toInt());
  r.at = Instant::fromMillis(at.toInt());
  r.zone = zone.toString();
  r.material = material.toString();

  RecapFacts &f = r.facts;
  f.counts = {countAt(o, u"notes"), countAt(o, u"done"), countAt(o, u"voice"), countAt(o, u"minutes")};
  f.open = countAt(o, u"open");
  f.run = countAt(o, u"run");
  f.chart = counts(o.value(u"chart"));
  if (const json::Value topics = o.value(u"topics"); topics.isArray())
    for (const json::Value &e : topics.toArray()) {
      if (f.topics.size() == kRecapTopics) break;
      // Malformed topics are skipped and do not count towards the limit.
      if (!e.isArray() || e.toArray().size() != 2) continue;
      const json::Value &name = e.toArray()[0];
      const json::Value &count = e.toArray()[1];
      if (name.isString() && count.isInt() && count.toInt() >= 0) f.topics.append({name.toString(), count.toInt()});
    }
  const QList<qint64> before = counts(o.value(u"before"));
  // A short or missing "before" list fills up with zeros.
  const auto beforeAt = [&before](qsizetype i) { return i < before.size() ? before[i] : 0; };
  f.before = {beforeAt(0), beforeAt(1), beforeAt(2), beforeAt(3)};
  f.doneTasks = texts(o.value(u"doneTasks"), kRecapTaskIds);
  f.openTasks = texts(o.value(u"openTasks"), kRecapTaskIds);

  if (const json::Value digest = o.value(u"digest"); digest.isString() && !digest.stringView().isEmpty())
    r.digest = digest.toString();
  // Needs the checked period for its day count. Damaged ranges leave `read` empty, but the recap
  // itself is still returned.
  r.read = readRanges(o.value(u"read"), r.period.dayCount());
  if (const json::Value all = o.value(u"readAll"); all.isArray() && all.toArray().size() == 3)
    r.all = setFrom(all.toArray(), 0, true);
  return r;
}

std::optional<Chat> findRecapChat(const QList<Chat> &chats, const RecapPeriod &period) {
  const Chat *best = nullptr;
  Instant bestAt;
  for (const Chat &chat : chats) {
    if (!chat.recap) continue;
    const std::optional<Recap> recap = readRecap(*chat.recap);
    if (!recap || !recap->period.isSame(period)) continue;
    // Strictly later, so of two recaps made at the same instant the first in the list wins.
    // `bestAt` means nothing until `best` is set, hence the order of the tests.
    if (!best || recap->at > bestAt) {
      // Points into `chats`, which does not change during the loop; the chat is copied only on
      // return.
      best = &chat;
      bestAt = recap->at;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace tuvo
