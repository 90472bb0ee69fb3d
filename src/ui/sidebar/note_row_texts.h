#pragma once

#include "core/time/instant.h"
#include "model/note.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// What a list row shows of a note beside its title.
struct NoteSummary {
  std::optional<QString> previewLine;  // the second non-empty line, cleaned
  std::optional<QString> previewResult;
  bool previewIsComputation = false;
  int doneCount = 0;
  int checklistCount = 0;
  QSet<NoteMedia> attachmentKinds;
};

// The line of a calculation and whether it counts as one; none: no result.
struct PreviewLineResult {
  QString text;
  bool computation = false;
};
// Evaluates the last of the given lines with the ones above it in scope.
using PreviewCalculator = std::function<std::optional<PreviewLineResult>(const QString &linesUpToPreview)>;

// `withChecklist` false leaves the figures 0, for a caller that counts a long note elsewhere.
[[nodiscard]] NoteSummary summarizeNote(const Note &note, const PreviewCalculator &calculate = {},
                                        bool withChecklist = true);

// Ticked and all task lines of a body.
struct ChecklistCounts {
  int done = 0;
  int total = 0;
  friend bool operator==(const ChecklistCounts &, const ChecklistCounts &) = default;
};
[[nodiscard]] ChecklistCounts countChecklistLines(QStringView body);

// The later of the last change and the deletion, plus 30 days; none outside Recently deleted.
[[nodiscard]] std::optional<Instant> purgeTimeOf(const Note &note);
// "1 day left", "30 days left".
[[nodiscard]] QString daysLeftText(Instant purge, Instant now);

struct NoteRowTextInputs {
  QDateTime now;        // in the chosen time zone
  QDateTime updatedAt;  // the note's, in the same zone
  Instant nowInstant;
  std::optional<QDate> placedLaterDay;  // only a day after today
  bool showTime = false;                // inside a date group: the time of day rather than a date
};
// The `row` style's line of metadata (styledRowTexts without people).
[[nodiscard]] QString noteRowText(const Note &note, const NoteRowTextInputs &in);

struct NotePreview {
  QString text;
  bool muted = false;  // a blank note's "Empty"
};
// The row's second line: the search snippet, "Empty", or the preview line with its result.
[[nodiscard]] NotePreview notePreviewText(const Note &note, const NoteSummary &summary,
                                          const std::optional<QString> &previewOverride);

// Which view draws a note in a list; chosen by the list, never stored.
enum class NoteRowStyle { card, drawingCard, filed, gridCard, phoneCard, row, touch };

// One person in a shared note right now.
struct RowPerson {
  QString name;
  bool typing = false;
};

// "Ann is here", "Ann and Bo are here", "Ann and 2 others are here"; none for nobody.
[[nodiscard]] std::optional<QString> presenceText(const QStringList &names);
// The same shapes with "is typing…"; names trimmed, blanks and repeats dropped.
[[nodiscard]] std::optional<QString> typingText(const QStringList &names);
// Who is typing when anyone is, else who is here.
[[nodiscard]] std::optional<QString> peopleText(const QList<RowPerson> &people);

struct StyledRowTextInputs {
  NoteRowStyle style = NoteRowStyle::row;
  QDateTime now;        // in the chosen time zone
  QDateTime updatedAt;  // the note's, in the same zone
  Instant nowInstant;
  std::optional<QDate> placedLaterDay;  // only a day after today, and only without showTime
  bool showTime = false;
  QList<RowPerson> people;
};

struct StyledRowTexts {
  QString rowText;
  std::optional<QString> shortRowText;  // cards only: the day without its time
  std::optional<QString> presenceText;  // touch rows only: who is in the note
};
// The metadata texts of a row in the given style: who is in the note, days left, the placed
// day, else when the note last changed, in the form the style has room for.
[[nodiscard]] StyledRowTexts styledRowTexts(const Note &note, const StyledRowTextInputs &in);

// The folders holding a note, top first, as one text; none outside folders.
[[nodiscard]] std::optional<QString> folderPathText(const QStringList &folderNames);

// "2 of 5 done".
[[nodiscard]] QString checklistProgressText(int done, int total);

}  // namespace tuvo
