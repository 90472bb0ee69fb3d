/*
 * Turns link texts into a pending join link, dropping unreadable ones and quick repeats.
 */
#include "platform/desktop/link_router.h"

#include "core/time/clock.h"

namespace tuvo {

LinkRouter::LinkRouter(const Clock &clock, JoinLinkParser parse, QObject *parent)
    : Observable(parent), m_clock(clock), m_parse(std::move(parse)) {}

void LinkRouter::receive(const QString &link) {
  if (!m_parse) return;
  std::optional<JoinLink> join;
  try {
    join = m_parse(link);
  } catch (const std::exception &) {
    return;  // a link that cannot be read is no link
  }
  if (!join) return;
  const Instant now = m_clock.now();
  // A refused repeat does not move m_lastAt, so the window runs from the last accepted link.
  if (m_last == join && m_lastAt && now - *m_lastAt < kRepeatWindow) return;
  m_last = join;
  m_pending = join;
  m_lastAt = now;
  // Comes last, so listeners already see the new pending link.
  notifyChanged();
}

}  // namespace tuvo
