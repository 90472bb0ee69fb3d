/*
 * Works out calendar periods from a kind and a first day, turns them to and from JSON, and words
 * them for labels, titles and chat questions. containing() moves a day back to the start of its
 * period; last(), dayCount() and dayIndex() derive the rest, so no end date is stored that could
 * disagree. Stepping to a neighbour goes through containing() again, with the weekday of `first`
 * as the week start. The wording methods build on label() or on the date name helpers.
 */
#include "ai/recaps/recap_period.h"

#include "core/time/date_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kJulianDayOfEpoch = 2440588;
// A scoped question is sent where a bare one of at most 2000 characters would be.
constexpr qsizetype kMaxScopedQuestion = 2000;

// An empty view passes, so callers must check the length first, as parseIsoDate() does. Comparing
// with '0' to '9' keeps out other scripts' digits, which QChar::isDigit() would let in.
bool isAsciiDigits(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString recapKindName(RecapKind kind) {
  switch (kind) {
    case RecapKind::day: return u"day"_s;
    case RecapKind::week: return u"week"_s;
    case RecapKind::month: return u"month"_s;
    case RecapKind::year: return u"year"_s;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind is left out.
  return {};
}

int recapMinimumItems(RecapKind kind) {
  switch (kind) {
    case RecapKind::day: return 3;
    case RecapKind::week: return 5;
    case RecapKind::month: return 10;
    case RecapKind::year: return 30;
  }
  return 0;
}

std::optional<RecapKind> recapKindNamed(QStringView name) {
  // Matches against the very names that are written out, so "Week" is unknown. A new kind must be
  // added to this list too, or its name will not read back.
  for (const RecapKind kind : {RecapKind::day, RecapKind::week, RecapKind::month, RecapKind::year})
    if (name == recapKindName(kind)) return kind;
  return std::nullopt;
}

qint64 epochDay(QDate day) { return day.toJulianDay() - kJulianDayOfEpoch; }

QString formatIsoDate(QDate day) {
  // Zero padding gives year 987 as "0987". A year past 9999 comes out longer than ten characters,
  // and parseIsoDate() refuses it.
  return u"%1-%2-%3"_s.arg(day.year(), 4, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0')).arg(day.day(), 2, 10, QChar(u'0'));
}

std::optional<QDate> parseIsoDate(QStringView text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const QStringView y = text.mid(0, 4), m = text.mid(5, 2), d = text.mid(8, 2);
  // toInt() alone would accept a sign, as in "+1".
  if (!isAsciiDigits(y) || !isAsciiDigits(m) || !isAsciiDigits(d)) return std::nullopt;
  const QDate day(y.toInt(), m.toInt(), d.toInt());
  if (!day.isValid() || formatIsoDate(day) != text) return std::nullopt;
  return day;
}

RecapPeriod RecapPeriod::containing(QDate day, RecapKind kind, Qt::DayOfWeek weekStart) {
  switch (kind) {
    case RecapKind::day: return {kind, day};
    // Steps back 0 to 6 days. For Wednesday 7 January 2026 (3) and a Sunday start (7), (3 - 7 + 7)
    // % 7 = 3 gives 4 January. The + 7 keeps the left side of % from going negative.
    case RecapKind::week: return {kind, day.addDays(-((day.dayOfWeek() - int(weekStart) + 7) % 7))};
    case RecapKind::month: return {kind, QDate(day.year(), day.month(), 1)};
    case RecapKind::year: return {kind, QDate(day.year(), 1, 1)};
  }
  return {kind, day};
}

std::optional<RecapPeriod> RecapPeriod::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value kindValue = o.value(u"kind");
  const json::Value firstValue = o.value(u"first");
  const json::Value lastValue = o.value(u"last");
  if (!kindValue.isString() || !firstValue.isString() || !lastValue.isString()) return std::nullopt;
  const std::optional<RecapKind> kind = recapKindNamed(kindValue.stringView());
  const std::optional<QDate> first = parseIsoDate(firstValue.stringView());
  const std::optional<QDate> last = parseIsoDate(lastValue.stringView());
  if (!kind || !first || !last) return std::nullopt;
  // The weekday of `first` serves as the week start, so a week may begin on any day. A month or
  // year that starts late is moved back to its true start here and fails the comparison below.
  const RecapPeriod built = containing(*first, *kind, Qt::DayOfWeek(first->dayOfWeek()));
  if (epochDay(built.first) != epochDay(*first) || epochDay(built.last()) != epochDay(*last)) return std::nullopt;
  return built;
}

json::Object RecapPeriod::toJson() const {
  return json::Object{{u"kind"_s, recapKindName(kind)}, {u"first"_s, formatIsoDate(first)}, {u"last"_s, formatIsoDate(last())}};
}

QDate RecapPeriod::last() const {
  switch (kind) {
    case RecapKind::day: return first;
    case RecapKind::week: return first.addDays(6);
    // Uses the month's real length, so February 2024 ends on the 29th. `first` is taken to be the
    // start of its month, as containing() leaves it.
    case RecapKind::month: return QDate(first.year(), first.month(), first.daysInMonth());
    case RecapKind::year: return QDate(first.year(), 12, 31);
  }
  return first;
}

RecapPeriod RecapPeriod::previous() const {
  // The day before `first` always lies in the previous period. For a week from Wednesday 31
  // December that is Tuesday, which goes back six days to 24 December.
  return containing(first.addDays(-1), kind, Qt::DayOfWeek(first.dayOfWeek()));
}

RecapPeriod RecapPeriod::next() const { return containing(last().addDays(1), kind, Qt::DayOfWeek(first.dayOfWeek())); }

qint64 RecapPeriod::dayCount() const { return epochDay(last()) - epochDay(first) + 1; }

std::optional<qint64> RecapPeriod::dayIndex(QDate day) const {
  // A null date has no usable day number, so it must be turned away before the subtraction.
  if (!day.isValid()) return std::nullopt;
  const qint64 index = epochDay(day) - epochDay(first);
  if (index < 0 || index >= dayCount()) return std::nullopt;
  return index;
}

QString RecapPeriod::label() const {
  switch (kind) {
    case RecapKind::day: return shortDayLabel(first);
    case RecapKind::week: return dayRangeLabel(first, last());
    case RecapKind::month: return monthName(first);
    case RecapKind::year: return QString::number(first.year());
  }
  return {};
}

QString RecapPeriod::relativeLabel(QDate today) const {
  // Today's week is cut on this period's own first weekday, so weeks from Sunday 4 and Monday 5
  // January 2026 are both "this week" on the 7th. Future periods fall through to the label.
  const RecapPeriod current = containing(today, kind, Qt::DayOfWeek(first.dayOfWeek()));
  const RecapPeriod before = current.previous();
  const bool isCurrent = *this == current;
  if (!isCurrent && !(*this == before)) return label();
  switch (kind) {
    case RecapKind::day: return isCurrent ? u"today"_s : u"yesterday"_s;
    case RecapKind::week: return isCurrent ? u"this week"_s : u"last week"_s;
    case RecapKind::month: return isCurrent ? u"this month"_s : u"last month"_s;
    case RecapKind::year: return isCurrent ? u"this year"_s : u"last year"_s;
  }
  return label();
}

QString RecapPeriod::title() const { return u"Recap \u00b7 "_s + label(); }

QString RecapPeriod::aboutLine() const {
  QString spelled;
  switch (kind) {
    case RecapKind::day: spelled = weekdayShortName(first) + u' ' + shortDateLabel(first); break;
    case RecapKind::week:
      // dayRangeLabel() shows no year, so a week across New Year spells out both dates in full.
      spelled = first.year() == last().year() ? dayRangeLabel(first, last()) + u' ' + QString::number(last().year())
                                              : shortDateLabel(first) + u" \u2013 "_s + shortDateLabel(last());
      break;
    case RecapKind::month: spelled = longMonthName(first.month()) + u' ' + QString::number(first.year()); break;
    case RecapKind::year: spelled = QString::number(first.year()); break;
  }
  return u"About "_s + spelled + u':';
}

QString RecapPeriod::scopeQuestion(QStringView question) const {
  const QString about = aboutLine();
  // The 1 is the line break. "About 2026:" has 11 characters, which leaves 2000 - 1 - 11 = 1988
  // for the question.
  const qsizetype room = std::max<qsizetype>(0, kMaxScopedQuestion - 1 - about.size());
  QStringView kept = question.first(std::min(room, question.size()));
  // A high half left at the end, from the cut or from the question itself, would reach the
  // service as a lone surrogate.
  if (!kept.isEmpty() && kept.back().isHighSurrogate()) kept.chop(1);
  return about + u'\n' + kept.toString();
}

QString debugText(const RecapPeriod &period) {
  return u"RecapPeriod("_s + recapKindName(period.kind) + u", "_s + period.label() + u' ' +
         QString::number(period.first.year()) + u')';
}

QDebug operator<<(QDebug debug, const RecapPeriod &period) {
  // Restores the stream's quoting when the function returns, so noquote() does not affect what the
  // caller prints next.
  QDebugStateSaver saver(debug);
  debug.noquote() << debugText(period);
  return debug;
}

QString recapStageName(RecapStage stage) {
  switch (stage) {
    case RecapStage::ready: return u"ready"_s;
    case RecapStage::made: return u"made"_s;
    case RecapStage::tooLittle: return u"tooLittle"_s;
    case RecapStage::going: return u"going"_s;
    case RecapStage::making: return u"making"_s;
  }
  return {};
}

QString debugText(const RecapState &state) { return u"RecapState("_s + recapStageName(state.stage) + u')'; }

QStringList RecapPeriod::questions(QDate today, const QString &topic) const {
  const QString rel = relativeLabel(today);
  QString phrase = rel;
  // Only a plain label needs a preposition: "on Mon 5", "during 21–27 Dec", "in November". Words
  // such as "last week" stand by themselves. The second question uses `rel` bare, since "from"
  // already leads into it.
  if (rel == label()) {
    switch (kind) {
      case RecapKind::day: phrase = QStringLiteral("on ") + rel; break;
      case RecapKind::week: phrase = QStringLiteral("during ") + rel; break;
      case RecapKind::month:
      case RecapKind::year: phrase = QStringLiteral("in ") + rel; break;
    }
  }
  QStringList out{QStringLiteral("What did I get done ") + phrase + u'?',
                  QStringLiteral("What’s still open from ") + rel + u'?'};
  if (!topic.isEmpty()) out.append(QStringLiteral("What did I decide about ") + topic + u'?');
  return out;
}

}  // namespace tuvo
