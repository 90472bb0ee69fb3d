/*
 * Writes a recap story as the plain text of a note. Three lines always come first: the period's
 * title, the headline and the counts. The optional parts follow in a fixed order, each with a
 * blank line and a heading before it, and a part with nothing to say leaves no trace. Story text
 * passes through cleanRecapLine, so markdown markers in it cannot start a block of their own
 * inside the note.
 */
#include "ai/recaps/recap_note_text.h"

#include "ai/recaps/recap_text.h"
#include "core/regex/regex.h"
#include "core/text/formatters.h"
#include "core/time/date_names.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kHour = 60;

// Writes nothing at all for an empty list, so callers need not check. The empty string becomes the
// blank line above the heading once the lines are joined.
void addPart(QStringList &lines, const QString &heading, const QStringList &items) {
  if (items.isEmpty()) return;
  lines << QString() << heading;
  for (const QString &item : items) lines.append(u"- "_s + item);
}

}  // namespace

// Blanks are cleaned first, because the pattern is anchored and a leading space would hide the
// markers. The outer group repeats, so stacked markers go together: "- [x] Buy seeds" loses "- "
// and then "[x] ". The lookaheads ask for a blank after a bullet or number, which keeps "-5
// degrees" and "3.5 litres" whole.
QString cleanRecapLine(QStringView text) {
  static const Regex kMarkers(
      u"^(?:(?:#{1,6}|>|\\||[-*+](?=\\s)|\\d+[.)](?=\\s)|\\[[ xX]?\\]|[`~]{3,}|[-=_*]{3,})\\s*)+");
  const QString cleaned = normalizeRecapWhitespace(text);
  const RegexMatch m = kMarkers.match(cleaned);
  return m.hasMatch() ? cleaned.mid(m.capturedEnd()) : cleaned;
}

QString groupThousands(qint64 count) {
  const QString digits = QString::number(std::max<qint64>(0, count));
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: for "1234" before index 1,
    // with 3 left. The check on i keeps "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

QString recapCountText(qint64 count, QStringView singular, QStringView plural) {
  return groupThousands(count) + u' ' + (count == 1 ? singular : plural).toString();
}

QString recapMinutesText(qint64 minutes) {
  if (minutes < kHour) return recapCountText(minutes, u"minute", u"minutes");
  if (minutes % kHour == 0) return recapCountText(minutes / kHour, u"hour", u"hours");
  // The remainder is never 0 here: 200 minutes give "3 h 20".
  return QString::number(minutes / kHour) + u" h "_s + QString::number(minutes % kHour);
}

QString recapTopicLine(const StoryTopic &topic) {
  QString out = u"- "_s + cleanRecapLine(topic.name);
  if (topic.count) out += u" ("_s + recapCountText(*topic.count, u"note", u"notes") + u')';
  if (topic.text) out += u": "_s + cleanRecapLine(*topic.text);
  return out;
}

RecapNoteText buildRecapNoteText(const RecapStory &story) {
  const RecapAnswer &answer = story.answer;
  const RecapCounts &counts = story.recap.facts.counts;
  QStringList lines{story.recap.period.title(), cleanRecapLine(story.headline())};
  QString countLine = recapCountText(counts.notes, u"note", u"notes");
  // The note count is written even at 0, but tasks and minutes only when there are some.
  if (counts.done > 0) countLine += u" \u00b7 "_s + recapCountText(counts.done, u"task done", u"tasks done");
  if (counts.minutes > 0) countLine += u" \u00b7 "_s + recapMinutesText(counts.minutes) + u" recorded"_s;
  lines.append(countLine);

  QStringList highlights;
  for (const RecapHighlight &h : answer.highlights)
    highlights.append(cleanRecapLine(h.title) + u": "_s + cleanRecapLine(h.text));
  addPart(lines, u"Highlights"_s, highlights);
  // Not passed to addPart, as recapTopicLine already begins with "- ".
  if (const QList<StoryTopic> topics = story.storyTopics(); !topics.isEmpty()) {
    lines << QString() << u"Topics"_s;
    for (const StoryTopic &topic : topics) lines.append(recapTopicLine(topic));
  }
  QStringList moments;
  for (const RecapMoment &m : answer.moments) moments.append(longMonthName(m.month) + u": "_s + cleanRecapLine(m.text));
  addPart(lines, u"Moments"_s, moments);
  if (answer.quote)
    addPart(lines, u"From a voice note"_s,
            {cleanRecapLine(answer.quote->title) + u", at "_s +
             formatDuration(std::chrono::milliseconds(answer.quote->atMs)) + u": \u201c"_s +
             cleanRecapLine(answer.quote->text) + u"\u201d"_s});
  if (answer.line) addPart(lines, u"Line of the year"_s, {cleanRecapLine(*answer.line)});
  QStringList done, open;
  for (const QString &t : story.doneTitles) done.append(cleanRecapLine(t));
  for (const QString &t : story.openTitles) open.append(cleanRecapLine(t));
  addPart(lines, u"Done"_s, done);
  addPart(lines, u"Still open"_s, open);
  if (answer.next) addPart(lines, story.nextHeading(), {cleanRecapLine(*answer.next)});
  return {lines.join(u'\n')};
}

}  // namespace tuvo
