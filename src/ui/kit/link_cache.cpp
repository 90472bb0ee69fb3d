/*
 * Finds links in a text that is edited bit by bit, scanning again only the lines an edit touched.
 * update() measures what the old and new text share at both ends, widens the middle to whole
 * lines, keeps links before it, detects links inside it and shifts those after it. This relies on
 * a link lying within one line.
 */
#include "ui/kit/link_cache.h"

#include <algorithm>
#include <cstring>

namespace tuvo {
namespace {

// Both compare 64 units at a time: every keystroke compares the whole text.
constexpr qsizetype kBlock = 64;

qsizetype commonPrefix(const char16_t *x, const char16_t *y, qsizetype n) {
  qsizetype i = 0;
  while (i + kBlock <= n && std::memcmp(x + i, y + i, kBlock * sizeof(char16_t)) == 0) i += kBlock;
  while (i < n && x[i] == y[i]) ++i;
  return i;
}

// Counted back from the ends `x` and `y`.
qsizetype commonSuffix(const char16_t *x, const char16_t *y, qsizetype n) {
  qsizetype i = 0;
  while (i + kBlock <= n && std::memcmp(x - i - kBlock, y - i - kBlock, kBlock * sizeof(char16_t)) == 0) i += kBlock;
  while (i < n && x[-i - 1] == y[-i - 1]) ++i;
  return i;
}

}  // namespace

LinkList LinkCache::update(const QString &text) {
  if (!m_text) {
    m_links = detectLinks(text);
    m_text = text;
    return m_links;
  }
  const QString &prev = *m_text;
  if (prev == text) return m_links;

  const qsizetype shorter = std::min(prev.size(), text.size());
  const char16_t *x = QStringView(prev).utf16();
  const char16_t *y = QStringView(text).utf16();
  const qsizetype p = commonPrefix(x, y, shorter);
  // Capped so prefix and suffix cannot overlap: from aa to aaa the prefix takes 2 and leaves 0.
  const qsizetype q = commonSuffix(x + prev.size(), y + text.size(), shorter - p);

  const qsizetype start = p == 0 ? 0 : text.lastIndexOf(u'\n', p - 1) + 1;
  qsizetype newEnd = text.indexOf(u'\n', text.size() - q);
  if (newEnd < 0) newEnd = text.size();
  // Both ends have the same tail after them: if a line starting at 2 grows from 2 to 3 units,
  // newEnd is 5, oldEnd 4 and shift 1.
  const qsizetype oldEnd = prev.size() + newEnd - text.size();
  const qsizetype shift = newEnd - oldEnd;

  LinkList links;
  links.reserve(m_links.size() + 4);
  for (const LinkMatch &link : std::as_const(m_links)) {
    if (link.start >= start) break;
    links.append(link);
  }
  for (LinkMatch link : detectLinks(QStringView(text).mid(start, newEnd - start))) {
    link.start += start;
    link.end += start;
    links.append(std::move(link));
  }
  for (const LinkMatch &link : std::as_const(m_links)) {
    if (link.start < oldEnd) continue;
    LinkMatch moved = link;
    moved.start += shift;
    moved.end += shift;
    links.append(std::move(moved));
  }
  m_links = std::move(links);
  m_text = text;
  return m_links;
}

}  // namespace tuvo
