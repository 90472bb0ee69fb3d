/*
 * Builds the English texts around an answer from a message, a period and a few counts, keeping no
 * state between calls. Counts choose between singular and plural and decide which parts of a
 * sentence appear at all. Dates are compared as calendar days in the caller's time zone, never as
 * spans of time.
 */
#include "ai/answers/answer_card_text.h"

#include <QDateTime>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Serves as both the limit and the figure named in the size note, so the two cannot drift apart.
constexpr qint64 kPeriodNotesRead = 12;

QString counted(qint64 n, const QString &one, const QString &many) {
  return QString::number(n) + u' ' + (n == 1 ? one : many);
}

}  // namespace

std::optional<QString> answerRouteLabel(const ChatMessage &message) {
  if (!message.model) return std::nullopt;
  switch (message.model->kind) {
    case TuvoModelKind::device: return u"On this device"_s;
    case TuvoModelKind::cloud: return u"Tuvo AI Cloud"_s;
    case TuvoModelKind::codex: return u"Codex on this computer"_s;
    case TuvoModelKind::claudeCode: return u"Claude Code on this computer"_s;
    case TuvoModelKind::openRouter: return u"Through your key"_s;
  }
  return std::nullopt;
}

QString sourcesLine(const ChatMessage &message, const std::optional<RecapPeriod> &scope,
                    std::optional<qint64> periodNotes) {
  const qint64 n = message.read.size();
  // The matching figure can be lower than the notes read, so the larger one is used: 4 read with 0
  // matching gives m = 4 and "Read the 4 matching notes".
  const qint64 m = std::max(message.matching, n);
  // Within a period "matching" is said only when the period is known to hold more notes than m: 9
  // of 40 keeps the word, 5 of 5 drops it, and an unknown figure drops it too.
  const bool matching = !scope || (periodNotes && m < *periodNotes);
  const QString noun = matching ? u"matching note"_s : u"note"_s;
  const QString suffix = scope ? u" from "_s + scope->label() : QString();
  if (n == m) {
    return u"Read the "_s + (m == 1 ? u"one "_s + noun : QString::number(m) + u' ' + noun + u's') + suffix;
  }
  return u"Read "_s + QString::number(n) + u" of the "_s + QString::number(m) + u' ' + noun + u's' + suffix;
}

QString sourceDateText(Instant time, Instant now, const QTimeZone &zone) {
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Both instants become local days before the years are compared, so 23:30 UTC on 31 Dec 2026
  // reads as 1 Jan 2027 in Berlin.
  const QDate day = time.toDateTime(zone).date();
  const QDate today = now.toDateTime(zone).date();
  QString text = QString::number(day.day()) + u' ' + QLatin1StringView(kMonths[day.month() - 1]);
  if (day.year() != today.year()) text += u' ' + QString::number(day.year());
  return text;
}

QString sourceChipDate(Instant edited, Instant now, const QTimeZone &zone) {
  if (edited.toDateTime(zone).date() == now.toDateTime(zone).date()) return u"Today"_s;
  return sourceDateText(edited, now, zone);
}

qint64 listedTaskCount(const PeriodSummary &summary) {
  return std::count_if(summary.items.begin(), summary.items.end(),
                       [](const RecapItem &item) { return item.kind == RecapItemKind::taskOpen; });
}

QString periodScopeSentence(const PeriodSummary &summary) {
  const RecapCounts &counts = summary.counts;
  QStringList parts;
  if (counts.notes > 0) parts.append(counted(counts.notes, u"note"_s, u"notes"_s));
  // Finished tasks come from the counts and open ones from the items, so taskDone items are not
  // counted twice: 1 done and 2 open items make "3 tasks".
  if (const qint64 tasks = counts.done + listedTaskCount(summary); tasks > 0) {
    parts.append(counted(tasks, u"task"_s, u"tasks"_s));
  }
  if (counts.voice > 0) parts.append(counted(counts.voice, u"voice note"_s, u"voice notes"_s));
  QString joined;
  if (parts.size() == 1) {
    joined = parts.first();
  } else if (parts.size() > 1) {
    // The last part is taken off before the rest are joined, which gives "3 notes, 3 tasks and 2
    // voice notes".
    const QString last = parts.takeLast();
    joined = parts.join(u", "_s) + u" and "_s + last;
  }
  QString sentence = u"Answers come only from "_s;
  // With every count at zero the "your … from" piece is left out and the sentence names the period
  // alone.
  if (!joined.isEmpty()) sentence += u"your "_s + joined + u" from "_s;
  return sentence + summary.period.label() + u". Hidden notes are never used."_s;
}

QString periodScopeSentence(const RecapPeriod &period) {
  return u"Answers come only from "_s + period.label() + u". Hidden notes are never used."_s;
}

std::optional<QString> periodSizeNote(const PeriodSummary &summary) {
  if (summary.counts.notes <= kPeriodNotesRead) return std::nullopt;
  return summary.period.label() + u" has "_s + QString::number(summary.counts.notes) +
         u" notes. Each answer reads the "_s + QString::number(kPeriodNotesRead) +
         u" that fit the question best, so a narrower question gets a fuller answer."_s;
}

}  // namespace tuvo
