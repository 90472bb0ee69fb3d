#pragma once

#include "attachments/attachment.h"
#include "model/note.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// The checklist-line grammar of task lines, kept here below the tasks feature because the
// line-prefix rules need it and the tasks feature itself builds on the note model.
// Offsets are UTF-16 units of the body; a line ends at "\n" only.
struct ChecklistLine {
  qsizetype lineStart = 0;
  qsizetype lineEnd = 0;
  qsizetype textStart = 0;  // first unit of the task's words, behind the box and its blanks
  bool checked = false;

  friend bool operator==(const ChecklistLine &, const ChecklistLine &) = default;
};

// The indented block a person writes under a task line: [start, end) over whole lines.
struct TaskLineDetails {
  qsizetype start = 0;
  qsizetype end = 0;
  QString previewText;  // the first line that reads as words, for a folded block
  bool hasPictures = false;
  bool hasVideo = false;
  QList<ChecklistLine> checklistLines;
};

struct TaskLine {
  ChecklistLine line;
  std::optional<TaskLineDetails> details;
};

// How the editor draws one line of a note whose task details may be folded.
enum class FoldedLine { keep, preview, hidden };
[[nodiscard]] QString foldedLineText(FoldedLine value);  // "FoldedLine.preview"

struct TaskFoldState {
  TaskLineDetails details;
  bool folded = false;
};

// One task as the assistant connector names it: note id, "~", fingerprint, "~", occurrence.
struct NoteTaskRef {
  bool done = false;
  QString id;
  ChecklistLine line;
  Note note;
  QString text;
};

[[nodiscard]] QList<ChecklistLine> parseChecklistLines(QStringView text);
// `attachments` only serve the media flags: a U+FFFC with no attachment counts as a picture.
[[nodiscard]] QList<TaskLine> parseTaskLines(QStringView text, const QList<Attachment> &attachments = {});
[[nodiscard]] std::optional<ChecklistLine> checklistLineAt(QStringView text, qsizetype lineStart);
[[nodiscard]] std::optional<TaskLine> findTaskLine(QStringView text, const ChecklistLine &line);

// 16 lower-case hex digits of the SHA-256 of the trimmed words.
[[nodiscard]] QString hashTaskText(QStringView text);
[[nodiscard]] FoldedLine foldedLineFor(qsizetype offset, const QList<TaskFoldState> &states);
// The details with their common indent removed; empty without details.
[[nodiscard]] QString readTaskDetails(QStringView text, const ChecklistLine &line);
// The details as plain text, attachment lines as "picture"/"pictures", and "video" on a line of
// its own when a video of `attachments` sits in them and the words don't say so.
[[nodiscard]] QString describeTaskDetails(QStringView text, const ChecklistLine &line,
                                          const QList<Attachment> &attachments = {});
// A note holding a drawing has none.
[[nodiscard]] QList<NoteTaskRef> listNoteTasks(const Note &note);
// The box a new task line of this note starts with, in the form its first task uses.
[[nodiscard]] QString checklistPrefixFor(const Note &note, bool checked = false);
[[nodiscard]] QString checklistPrefixFor(QStringView body, bool checked = false);

}  // namespace tuvo
