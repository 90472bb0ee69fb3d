#include "ui/kit/link_cache.h"

#include <algorithm>

namespace tuvo {

LinkList LinkCache::update(const QString &text) {
  if (!m_text) {
    m_links = detectLinks(text);
    m_text = text;
    return m_links;
  }
  const QString &prev = *m_text;
  if (prev == text) return m_links;

  const qsizetype shorter = std::min(prev.size(), text.size());
  qsizetype p = 0;
  while (p < shorter && prev[p] == text[p]) ++p;
  qsizetype q = 0;
  while (q < shorter - p && prev[prev.size() - 1 - q] == text[text.size() - 1 - q]) ++q;

  const qsizetype start = p == 0 ? 0 : text.lastIndexOf(u'\n', p - 1) + 1;
  qsizetype newEnd = text.indexOf(u'\n', text.size() - q);
  if (newEnd < 0) newEnd = text.size();
  const qsizetype oldEnd = prev.size() + newEnd - text.size();
  const qsizetype shift = newEnd - oldEnd;

  LinkList links;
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
