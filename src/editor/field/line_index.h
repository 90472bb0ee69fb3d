#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tuvo {

// What one replace did to the lines: `removed` old lines from `start` on became `inserted`
// new ones. Nothing changed when both counts are 0.
struct LineSplice {
  qsizetype start = 0;
  qsizetype removed = 0;
  qsizetype inserted = 0;

  friend bool operator==(const LineSplice &, const LineSplice &) = default;
};

// The field's text as lines (split at "\n", the newline belonging to no line) with a
// Fenwick tree over (line length + 1), so offset <-> line answers are logarithmic and typing
// within a line costs one point update.
class LineIndex {
public:
  explicit LineIndex(QStringView text = {});

  [[nodiscard]] qsizetype lineCount() const { return m_lines.size(); }
  [[nodiscard]] const QString &line(qsizetype index) const { return m_lines[index]; }
  [[nodiscard]] qsizetype textLength() const { return m_length; }

  // An offset on a line's newline belongs to that line; the text length to the last line.
  // Not clamped: an offset beyond the text gives lineCount().
  [[nodiscard]] qsizetype lineOf(qsizetype offset) const;
  [[nodiscard]] qsizetype lineStart(qsizetype line) const;
  [[nodiscard]] qsizetype lineEnd(qsizetype line) const;
  // The offset within the line, capped at its length; the caller keeps the affinity.
  [[nodiscard]] qsizetype toLinePosition(qsizetype offset, qsizetype line) const;
  // The lines joined with "\n", cached until the next replace.
  [[nodiscard]] const QString &text() const;

  void rebuild();
  // Replaces [start, end) of the text; offsets must lie within the text.
  LineSplice replace(qsizetype start, qsizetype end, QStringView inserted);
  // The same operation under the name the field's controller listener uses.
  LineSplice splice(qsizetype start, qsizetype end, QStringView inserted) { return replace(start, end, inserted); }

  // Throws std::logic_error when the tree or the length disagree with the lines.
  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  void addAt(qsizetype element, qsizetype delta);

  QList<QString> m_lines;
  std::vector<qsizetype> m_tree;  // 1-based; slot 0 unused
  qsizetype m_length = 0;
  mutable std::optional<QString> m_joined;
};

}  // namespace tuvo
