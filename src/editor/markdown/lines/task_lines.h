#pragma once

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
  QList<ChecklistLine> checklistLines;
};

struct TaskLine {
  ChecklistLine line;
  std::optional<TaskLineDetails> details;
};

[[nodiscard]] QList<ChecklistLine> parseChecklistLines(QStringView text);
[[nodiscard]] QList<TaskLine> parseTaskLines(QStringView text);
[[nodiscard]] std::optional<ChecklistLine> checklistLineAt(QStringView text, qsizetype lineStart);
[[nodiscard]] std::optional<TaskLine> findTaskLine(QStringView text, const ChecklistLine &line);

}  // namespace tuvo
