#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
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

// The field's text as lines (split at "\n", the newline belonging to no line). Only the line
// starts are kept, 32-bit, beside the text itself (shared with the field's value), so a
// megabyte note costs a few bytes per line rather than a string per line. Offset -> line is a
// binary search; typing within a line shifts the starts after it.
class LineIndex {
public:
  explicit LineIndex(QString text = {});
  explicit LineIndex(QStringView text) : LineIndex(text.toString()) {}

  [[nodiscard]] qsizetype lineCount() const { return qsizetype(m_starts.size()); }
  // A view into text(): valid until the next replace.
  [[nodiscard]] QStringView line(qsizetype index) const {
    return QStringView(m_text).sliced(lineStart(index), lineEnd(index) - lineStart(index));
  }
  [[nodiscard]] qsizetype textLength() const { return m_text.size(); }

  // An offset on a line's newline belongs to that line; the text length to the last line.
  // Not clamped: an offset beyond the text gives lineCount().
  [[nodiscard]] qsizetype lineOf(qsizetype offset) const;
  // lineStart(lineCount()) is one past the text, as if it ended with a newline.
  [[nodiscard]] qsizetype lineStart(qsizetype line) const {
    return line < lineCount() ? qsizetype(m_starts[size_t(line)]) : m_text.size() + 1;
  }
  [[nodiscard]] qsizetype lineEnd(qsizetype line) const {
    return line + 1 < lineCount() ? qsizetype(m_starts[size_t(line + 1)]) - 1 : m_text.size();
  }
  // The offset within the line, capped at its length; the caller keeps the affinity.
  [[nodiscard]] qsizetype toLinePosition(qsizetype offset, qsizetype line) const;
  [[nodiscard]] const QString &text() const { return m_text; }

  void rebuild();
  // Replaces [start, end) of the text; offsets must lie within the text.
  LineSplice replace(qsizetype start, qsizetype end, QStringView inserted);
  // The same operation under the name the field's controller listener uses.
  LineSplice splice(qsizetype start, qsizetype end, QStringView inserted) { return replace(start, end, inserted); }
  // The text already became `after` by replacing [start, oldEnd) of the old one: share it
  // rather than edit a second copy.
  LineSplice adopt(const QString &after, qsizetype start, qsizetype oldEnd);

  // Throws std::logic_error when the starts disagree with the text.
  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  // Moves the starts after an edit of [start, oldEnd) that left `insertedLength` units there;
  // m_text already holds the new text.
  LineSplice spliceStarts(qsizetype start, qsizetype oldEnd, qsizetype oldLength, qsizetype insertedLength);

  QString m_text;
  std::vector<std::uint32_t> m_starts;  // never empty; m_starts[0] is 0
};

}  // namespace tuvo
