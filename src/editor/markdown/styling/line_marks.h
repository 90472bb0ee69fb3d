#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/markdown_spans.h"

#include <optional>

namespace tuvo::markdown {

// The per-line marks of a plain note text: "☐ "/"☑ " boxes after blanks, and the rest of
// a line that starts with "☑ " (done). A new text rescans only the lines its edit touched;
// the marks of the other lines are kept or moved.
class LineMarks {
public:
  // The text changed from `before` to `after` by `change` (none: unknown). The marks read
  // the change at their next update instead of comparing texts.
  void noteChange(const QString &before, const QString &after, std::optional<ChangedRange> change);
  void update(const QString &text);

  [[nodiscard]] const QList<InlineGlyphSpan> &checkboxes() const { return m_checkboxes; }
  [[nodiscard]] const QList<TextRange> &doneLines() const { return m_doneLines; }

private:
  void scan(const QString &text, qsizetype from, qsizetype to);

  std::optional<QString> m_text;
  // What changed from m_text to m_latest, while every change since is known.
  std::optional<ChangedRange> m_pending;
  QString m_latest;
  QList<InlineGlyphSpan> m_checkboxes;
  QList<TextRange> m_doneLines;
};

}  // namespace tuvo::markdown
