/*
 * Keeps the links of one text current by splicing: links before the edited lines stay, those lines
 * are scanned again, and later links are moved.
 */
#include "core/text/link_cache.h"

#include "core/text/changed_range.h"

#include <utility>

namespace tuvo {

LinkList LinkCache::update(const QString &text) {
  if (!m_text) {
    m_links = detectLinks(text);
    m_text = text;
    return m_links;
  }
  const QString &prev = *m_text;
  if (prev == text) return m_links;

  const ChangedRange changed = changedRange(prev, text);
  // The zero case is separate because lastIndexOf takes a start of -1 as the last character.
  const qsizetype start = changed.start == 0 ? 0 : text.lastIndexOf(u'\n', changed.start - 1) + 1;
  qsizetype newEnd = text.indexOf(u'\n', changed.newEnd);
  if (newEnd < 0) newEnd = text.size();
  // The text after both ends is the same, so they lie equally far from their text's end: sizes 13
  // and 14 with newEnd 8 give 7.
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
