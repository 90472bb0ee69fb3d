/*
 * Keeps a text together with the offsets where its lines start, so that a line is found by binary
 * search. The starts rise from 0, and each later one lies just past a '\n'. Construction scans the
 * whole text; replace() and adopt() change the text first, then spliceStarts() scans only the
 * inserted stretch and shifts the starts after it. Both return the first line touched with the old
 * and new line counts, or zero counts when nothing changed.
 */
#include "editor/field/line_index.h"

#include <algorithm>
#include <stdexcept>

namespace tuvo {

LineIndex::LineIndex(QString text) : m_text(std::move(text)) { rebuild(); }

void LineIndex::rebuild() {
  m_starts.clear();
  m_starts.push_back(0);
  const QStringView text(m_text);
  for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
    m_starts.push_back(std::uint32_t(at + 1));
  }
}

qsizetype LineIndex::lineOf(qsizetype offset) const {
  if (offset > m_text.size()) return lineCount();
  if (offset <= 0) return 0;
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), std::uint32_t(offset));
  return qsizetype(after - m_starts.begin()) - 1;
}

qsizetype LineIndex::toLinePosition(qsizetype offset, qsizetype line) const {
  return std::min(offset - lineStart(line), lineEnd(line) - lineStart(line));
}

LineSplice LineIndex::replace(qsizetype start, qsizetype end, QStringView inserted) {
  if (start == end && inserted.isEmpty()) return {lineOf(start), 0, 0};
  const qsizetype oldLength = m_text.size();
  m_text.replace(start, end - start, inserted.data(), inserted.size());
  return spliceStarts(start, end, oldLength, inserted.size());
}

// `after` must differ from the held text only in the replaced stretch, which is not checked. If 10
// characters become 12 with 3..5 replaced, 4 were inserted.
LineSplice LineIndex::adopt(const QString &after, qsizetype start, qsizetype oldEnd) {
  const qsizetype oldLength = m_text.size();
  const qsizetype insertedLength = after.size() - oldLength + (oldEnd - start);
  m_text = after;
  if (start == oldEnd && insertedLength == 0) return {lineOf(start), 0, 0};
  return spliceStarts(start, oldEnd, oldLength, insertedLength);
}

// Needs m_text already new and m_starts still old. In "ab\ncd\nef" (starts 0, 3, 6), replacing
// 1..4 with "x" drops 3, moves 6 to 4 and returns {0, 2, 1}.
LineSplice LineIndex::spliceStarts(qsizetype start, qsizetype oldEnd, qsizetype oldLength, qsizetype insertedLength) {
  // Line look-ups against the old starts: the text's length is the only part of it they read.
  const auto oldLineOf = [&](qsizetype offset) {
    if (offset > oldLength) return lineCount();
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), std::uint32_t(offset));
    return qsizetype(after - m_starts.begin()) - 1;
  };
  const qsizetype first = oldLineOf(start);
  const qsizetype last = oldLineOf(oldEnd);
  std::vector<std::uint32_t> fresh;
  const QStringView stretch = QStringView(m_text).sliced(start, insertedLength);
  for (qsizetype at = stretch.indexOf(u'\n'); at >= 0; at = stretch.indexOf(u'\n', at + 1)) {
    fresh.push_back(std::uint32_t(start + at + 1));
  }
  const auto delta = std::uint32_t(insertedLength - (oldEnd - start));  // wraps for removals
  const auto from = m_starts.begin() + first + 1;
  const auto to = m_starts.begin() + last + 1;
  auto tail = to;
  // Equal counts, as when typing within a line, spare moving the tail. Otherwise insert() may
  // reallocate, so tail is taken from its result.
  if (to - from == qsizetype(fresh.size())) {
    std::copy(fresh.begin(), fresh.end(), from);
  } else {
    tail = m_starts.insert(m_starts.erase(from, to), fresh.begin(), fresh.end()) + qsizetype(fresh.size());
  }
  if (delta != 0) {
    for (auto it = tail; it != m_starts.end(); ++it) *it += delta;
  }
  return {first, last - first + 1, qsizetype(fresh.size()) + 1};
}

void LineIndex::checkInvariants() const {
  if (m_starts.empty() || m_starts.front() != 0) throw std::logic_error("line index without a first line");
  const QStringView text(m_text);
  size_t line = 1;
  for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1), ++line) {
    if (line >= m_starts.size() || m_starts[line] != std::uint32_t(at + 1)) {
      throw std::logic_error("line start disagrees with the text");
    }
  }
  if (line != m_starts.size()) throw std::logic_error("more line starts than lines");
}

QString LineIndex::debugDump() const {
  QString out;
  for (qsizetype i = 0; i < lineCount(); ++i) {
    // The line's text goes in last, so a "%1" inside it is not taken for a placeholder.
    out += QStringLiteral("%1 @%2 [%3]\n").arg(i).arg(lineStart(i)).arg(line(i));
  }
  return out;
}

}  // namespace tuvo
