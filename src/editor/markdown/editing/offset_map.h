#pragma once

#include "core/text/changed_range.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo::markdown {

// One replacement: [start, end) of a text becomes `text`. The edits of one batch never overlap.
struct TextEdit {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;
  friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

// A batch of edits applied to a text, able to carry any offset of the old text into the new
// one. Offsets inside or at the edges of a replaced range land after the replacement, or
// before it with `toStart`, so that format spans do not grow over text typed at their edges.
class OffsetMap {
public:
  [[nodiscard]] static OffsetMap apply(const QString &oldText, QList<TextEdit> edits);

  [[nodiscard]] qsizetype map(qsizetype offset, bool toStart = false) const;
  [[nodiscard]] const QString &text() const { return m_text; }
  [[nodiscard]] const QList<TextEdit> &edits() const { return m_edits; }
  // The span of the old text the batch replaced and its extent in the new text, known when
  // the edits were in range and apart (the caller need not compare the texts to find it).
  [[nodiscard]] const std::optional<ChangedRange> &changedRange() const { return m_changed; }

private:
  QList<TextEdit> m_edits;  // sorted by start
  QString m_text;
  std::optional<ChangedRange> m_changed;
};

}  // namespace tuvo::markdown
