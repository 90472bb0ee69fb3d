#pragma once

#include "editor/markdown/markdown_spans.h"

#include <optional>

namespace tuvo::markdown {

// The per-line marks of a plain note text: "☐ "/"☑ " boxes after blanks, and the rest of
// a line that starts with "☑ " (done). A new text rescans only the lines its edit touched;
// the marks of the other lines are kept or moved.
class LineMarks {
public:
  void update(const QString &text);

  [[nodiscard]] const QList<InlineGlyphSpan> &checkboxes() const { return m_checkboxes; }
  [[nodiscard]] const QList<TextRange> &doneLines() const { return m_doneLines; }

private:
  void scan(const QString &text, qsizetype from, qsizetype to);

  std::optional<QString> m_text;
  QList<InlineGlyphSpan> m_checkboxes;
  QList<TextRange> m_doneLines;
};

}  // namespace tuvo::markdown
