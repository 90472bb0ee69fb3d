#include "editor/field/line_index.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace tuvo {
namespace {

QList<QString> splitLines(QStringView text) {
  QList<QString> lines;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(u'\n', from);
    if (at < 0) break;
    lines.append(text.sliced(from, at - from).toString());
    from = at + 1;
  }
  lines.append(text.sliced(from).toString());
  return lines;
}

}  // namespace

LineIndex::LineIndex(QStringView text) : m_lines(splitLines(text)), m_length(text.size()) { rebuild(); }

void LineIndex::rebuild() {
  const qsizetype n = m_lines.size();
  m_tree.assign(size_t(n + 1), 0);
  for (qsizetype j = 1; j <= n; ++j) {
    m_tree[size_t(j)] += m_lines[j - 1].size() + 1;
    const qsizetype parent = j + (j & -j);
    if (parent <= n) m_tree[size_t(parent)] += m_tree[size_t(j)];
  }
}

void LineIndex::addAt(qsizetype element, qsizetype delta) {
  const qsizetype n = m_lines.size();
  for (qsizetype j = element + 1; j <= n; j += j & -j) m_tree[size_t(j)] += delta;
}

qsizetype LineIndex::lineStart(qsizetype line) const {
  qsizetype sum = 0;
  for (qsizetype i = line; i > 0; i -= i & -i) sum += m_tree[size_t(i)];
  return sum;
}

qsizetype LineIndex::lineEnd(qsizetype line) const { return lineStart(line) + m_lines[line].size(); }

qsizetype LineIndex::lineOf(qsizetype offset) const {
  const qsizetype n = m_lines.size();
  qsizetype step = qsizetype(std::bit_floor(size_t(n)));
  qsizetype pos = 0;
  qsizetype remaining = offset;
  for (; step > 0; step >>= 1) {
    if (pos + step <= n && m_tree[size_t(pos + step)] <= remaining) {
      remaining -= m_tree[size_t(pos + step)];
      pos += step;
    }
  }
  return pos;
}

qsizetype LineIndex::toLinePosition(qsizetype offset, qsizetype line) const {
  return std::min(offset - lineStart(line), m_lines[line].size());
}

const QString &LineIndex::text() const {
  if (!m_joined) m_joined = QStringList(m_lines).join(u'\n');
  return *m_joined;
}

LineSplice LineIndex::replace(qsizetype start, qsizetype end, QStringView inserted) {
  const qsizetype first = lineOf(start);
  if (start == end && inserted.isEmpty()) return {first, 0, 0};
  const qsizetype last = lineOf(end);
  const QString &firstLine = m_lines[first];
  const QString &lastLine = m_lines[last];
  QString stretch;
  const qsizetype head = start - lineStart(first);
  const qsizetype tailFrom = end - lineStart(last);
  stretch.reserve(head + inserted.size() + lastLine.size() - tailFrom);
  stretch.append(QStringView(firstLine).first(head));
  stretch.append(inserted);
  stretch.append(QStringView(lastLine).sliced(tailFrom));
  QList<QString> fresh = splitLines(stretch);
  m_joined.reset();
  m_length += inserted.size() - (end - start);
  const qsizetype removed = last - first + 1;
  const qsizetype added = fresh.size();
  if (added == removed) {
    for (qsizetype m = 0; m < added; ++m) {
      const qsizetype delta = fresh[m].size() - m_lines[first + m].size();
      m_lines[first + m] = std::move(fresh[m]);
      if (delta != 0) addAt(first + m, delta);
    }
  } else {
    m_lines.remove(first, removed);
    m_lines.insert(first, added, QString());
    for (qsizetype m = 0; m < added; ++m) m_lines[first + m] = std::move(fresh[m]);
    rebuild();
  }
  return {first, removed, added};
}

void LineIndex::checkInvariants() const {
  const qsizetype n = m_lines.size();
  if (n < 1) throw std::logic_error("line index without lines");
  if (qsizetype(m_tree.size()) != n + 1) throw std::logic_error("line tree size");
  qsizetype sum = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (m_lines[i].contains(u'\n')) throw std::logic_error("newline inside a line");
    if (lineStart(i) != sum) throw std::logic_error("line start disagrees with the lines");
    sum += m_lines[i].size() + 1;
  }
  if (sum != m_length + 1) throw std::logic_error("text length disagrees with the lines");
}

QString LineIndex::debugDump() const {
  QString out;
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    out += QStringLiteral("%1 @%2 [%3]\n").arg(i).arg(lineStart(i)).arg(m_lines[i]);
  }
  return out;
}

}  // namespace tuvo
