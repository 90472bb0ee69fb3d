/*
 * Derives the short texts of a sidebar row or card from a note: preview, date or days left,
 * people, folder path and checklist progress. summarizeNote() scans the body once, and
 * notePreviewText() later builds the preview from that summary without reading the body again.
 * styledRowTexts() chooses what the row's text line says, and noteRowText() is the same choice for
 * the plain row style. Nothing here keeps state or reads the clock; the current time is passed in.
 */
#include "ui/sidebar/note_row_texts.h"

#include "editor/field/footer_row.h"

#include "core/text/attachment_char.h"
#include "core/text/formatters.h"
#include "core/text/text.h"
#include "editor/markdown/lines/task_lines.h"
#include "ui/days/day_labels.h"
#include "ui/days/day_texts.h"

#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString withoutAnchors(QStringView text) {
  QString out = text.toString();
  out.remove(kAttachmentChar);
  return out;
}

bool isSpace(QChar c) { return c.isSpace(); }

// One heading prefix ("## ") or box/bullet glyph with the blanks after it.
QString dropLeadingMarker(const QString &text) {
  // At most six hashes are dropped, and no blank is needed after them: "## Plan" becomes "Plan",
  // and "#tag" becomes "tag". A box or bullet is looked for only when there was no hash.
  qsizetype i = 0;
  while (i < text.size() && i < 6 && text[i] == u'#') ++i;
  if (i == 0 && !text.isEmpty() && (text[0] == u'☐' || text[0] == u'☑' || text[0] == u'•')) i = 1;
  if (i == 0) return text;
  while (i < text.size() && isSpace(text[i])) ++i;
  return text.mid(i);
}

}  // namespace

ChecklistCounts countChecklistLines(QStringView body) {
  ChecklistCounts counts;
  for (const ChecklistLine &line : parseChecklistLines(body)) {
    ++counts.total;
    counts.done += line.checked ? 1 : 0;
  }
  return counts;
}

NoteSummary summarizeNote(const Note &note, const PreviewCalculator &calculate, bool withChecklist) {
  NoteSummary summary;
  summary.attachmentKinds = note.attachmentKinds();
  const QString &body = note->body;
  // Without this the counts keep their defaults and the whole body is not parsed for tasks.
  if (withChecklist) {
    const ChecklistCounts counts = countChecklistLines(body);
    summary.checklistCount = counts.total;
    summary.doneCount = counts.done;
  }

  // Find the second non-empty line without splitting the whole body: long notes are common.
  qsizetype start = 0;
  int nonEmpty = 0;
  // The equal sign lets an empty body, or the empty line after a final line break, pass through
  // once. The last line sets start to size + 1, which ends the loop.
  while (start <= body.size()) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    const QStringView line = QStringView(body).mid(start, end - start);
    // A line holding only attachments counts as blank. The counter goes up only for lines that are
    // not, since the right side of the condition is skipped otherwise.
    if (!text::isBlank(withoutAnchors(line)) && ++nonEmpty == 2) {
      // A task line's grammar is the line's own.
      const QList<ChecklistLine> task = parseChecklistLines(line);
      const bool isChecklist = !task.isEmpty();
      // The offsets fit because the parser was given this line alone, not the body.
      QString preview = isChecklist ? line.mid(task[0].textStart, task[0].lineEnd - task[0].textStart).toString()
                                    : line.toString();
      preview = text::trim(withoutAnchors(preview));
      if (!isChecklist) preview = dropLeadingMarker(preview);
      summary.previewLine = preview;
      if (calculate) {
        // Passes the body up to the end of this line, so it is the last line of the text and the
        // lines above stay in scope. It is the raw text, with markers and attachments still in it.
        if (std::optional<PreviewLineResult> result = calculate(body.left(end))) {
          summary.previewResult = result->text;
          summary.previewIsComputation = result->computation;
        }
      }
      break;
    }
    start = end + 1;
  }
  return summary;
}

std::optional<Instant> purgeTimeOf(const Note &note) {
  if (!note->trashedAt) return std::nullopt;
  // Counts from the later of the two times, so a change made to a note already in the trash starts
  // the thirty days again.
  return std::max(note->updatedAt, *note->trashedAt) + std::chrono::days(30);
}

QString daysLeftText(Instant purge, Instant now) {
  // Whole hours first, then days rounded up: 25 hours give 2 days, while 24 hours and 59 minutes
  // are cut to 24 and give 1. A purge time already past also reads as 1 day.
  const std::int64_t hours = (purge.micros() - now.micros()) / 3'600'000'000LL;
  const std::int64_t days = hours > 24 ? std::int64_t(std::ceil(double(hours) / 24.0)) : 1;
  return days == 1 ? u"1 day left"_s : QString::number(days) + u" days left"_s;
}

QString noteRowText(const Note &note, const NoteRowTextInputs &in) {
  StyledRowTextInputs styled;
  // No people are passed on, so this text is never a presence text.
  styled.style = NoteRowStyle::row;
  styled.now = in.now;
  styled.updatedAt = in.updatedAt;
  styled.nowInstant = in.nowInstant;
  styled.placedLaterDay = in.placedLaterDay;
  styled.showTime = in.showTime;
  return styledRowTexts(note, styled).rowText;
}

NotePreview notePreviewText(const Note &note, const NoteSummary &summary,
                            const std::optional<QString> &previewOverride) {
  // The override wins even over a blank note, which would otherwise read "Empty".
  if (previewOverride) return {*previewOverride, false};
  if (note.isBlank()) return {u"Empty"_s, true};
  if (!summary.previewLine) return {};
  const QString &line = *summary.previewLine;
  if (!summary.previewIsComputation || !summary.previewResult) return {line, false};
  // Whatever follows the first equal sign is replaced by the result: "2+3 = 4" with result 5
  // becomes "2+3 = 5". A line without the sign is kept whole.
  const qsizetype eq = line.indexOf(u'=');
  const QString left = text::trim(eq < 0 ? QStringView(line) : QStringView(line).left(eq));
  return {left + u" = "_s + *summary.previewResult, false};
}

namespace {

// From three names on, only the first is spelled out and the rest are counted, so three people
// give "Ann and 2 others are here".
std::optional<QString> peopleShapes(const QStringList &names, const QString &one, const QString &two,
                                    const QString &more) {
  if (names.isEmpty()) return std::nullopt;
  if (names.size() == 1) return names[0] + one;
  if (names.size() == 2) return names[0] + u" and "_s + names[1] + two;
  return names[0] + u" and "_s + QString::number(names.size() - 1) + more;
}

}  // namespace

std::optional<QString> presenceText(const QStringList &names) {
  return peopleShapes(names, u" is here"_s, u" are here"_s, u" others are here"_s);
}

std::optional<QString> typingText(const QStringList &names) { return typingPresenceText(names); }

std::optional<QString> peopleText(const QList<RowPerson> &people) {
  if (people.isEmpty()) return std::nullopt;
  QStringList all;
  QStringList typing;
  for (const RowPerson &p : people) {
    all << p.name;
    if (p.typing) typing << p.name;
  }
  // Typing comes before presence, and then only those typing are named. With nobody typing, the
  // empty result falls through to everyone present.
  if (std::optional<QString> t = typingText(typing)) return t;
  return presenceText(all);
}

StyledRowTexts styledRowTexts(const Note &note, const StyledRowTextInputs &in) {
  StyledRowTexts out;
  const std::optional<QString> people = peopleText(in.people);
  const std::optional<Instant> purge = purgeTimeOf(note);
  const bool touch = in.style == NoteRowStyle::touch;
  const bool bigCard = in.style == NoteRowStyle::card || in.style == NoteRowStyle::phoneCard;
  const QDate today = in.now.date();
  const QDate changed = in.updatedAt.date();
  // The order of the branches is the order of importance: people, then days left, then the dates.
  // The touch style skips the first branch, keeps its date here and gets the people as a separate
  // text at the end.
  if (people && !touch) {
    out.rowText = *people;
  } else if (purge) {
    out.rowText = daysLeftText(*purge, in.nowInstant);
  } else if (in.style == NoteRowStyle::gridCard) {
    out.rowText = changed == today ? formatClockTime(in.updatedAt.time()) : formatDayTitle(changed, today);
  } else if (!in.showTime) {
    // A note placed on a later day shows that day instead of its last change.
    if (in.placedLaterDay) {
      out.rowText = formatDayTitle(*in.placedLaterDay, today);
    } else {
      const bool withToday = bigCard || (touch && note->drawing.has_value());
      out.rowText = formatDayLabel(in.updatedAt, in.now, withToday);
    }
  } else if (in.style == NoteRowStyle::drawingCard) {
    out.rowText = formatClockTime(in.updatedAt.time());
  } else {
    // A day before today shows its weekday; today, or a date ahead of today, shows the clock time.
    out.rowText = changed < today ? shortWeekdayName(changed.dayOfWeek()) : formatClockTime(in.updatedAt.time());
  }
  // The short form shortens the date of the last change, so it is left out when people, a later
  // day or the days left take that place.
  if (bigCard && in.people.isEmpty() && !in.placedLaterDay && !purge) {
    out.shortRowText = formatDayLabel(in.updatedAt, in.now, true, false);
  }
  if (touch) out.presenceText = people;
  return out;
}

std::optional<QString> folderPathText(const QStringList &folderNames) {
  if (folderNames.isEmpty()) return std::nullopt;
  return folderNames.join(u" › "_s);
}

QString checklistProgressText(int done, int total) {
  return QString::number(done) + u" of "_s + QString::number(total) + u" done"_s;
}

}  // namespace tuvo
