/*
 * Watches a controller for changes, polls the owned spaces for join requests and announces the new
 * ones, and separately opens pending join links. Controller changes lead through a spaced-out
 * timer to a poll, which compares what it finds with the keys of the previous poll. Session
 * changes recheck the controller first and then retry a pending link; router changes just retry
 * the link, and no link is opened before start(). Both coroutines can outlive the watcher or see
 * its controller replaced while they wait, so they check again before touching members.
 */
#include "ui/sharing/join_request_watcher.h"

#include "core/log.h"
#include "core/time/clock.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tuvo {

// "Is waiting" is for requests found by the first completed poll, which may be old; "asked" is for
// those that turned up later. With several requests the person and space are not used, as they may
// differ.
QString joinRequestAnnouncement(int fresh, bool announcedBefore, const QString &person, const QString &space) {
  if (fresh == 1) {
    return person + (announcedBefore ? u" asked to join “"_s : u" is waiting to join “"_s) + space + u"”."_s;
  }
  return QString::number(fresh) +
         (announcedBefore ? u" people asked to join your spaces."_s : u" people are waiting to join your spaces."_s);
}

JoinRequestWatcher::JoinRequestWatcher(JoinWatchPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)) {
  if (m_ports.router) connect(m_ports.router, &Observable::changed, this, &JoinRequestWatcher::tryOpenPendingLink);
  if (m_ports.session) connect(m_ports.session, &Observable::changed, this, &JoinRequestWatcher::sessionChanged);
  recheckController();
}

JoinRequestWatcher::~JoinRequestWatcher() { disconnect(m_watching); }

void JoinRequestWatcher::start() {
  m_started = true;
  tryOpenPendingLink();
}

void JoinRequestWatcher::sessionChanged() {
  recheckController();
  tryOpenPendingLink();
}

void JoinRequestWatcher::recheckController() {
  Observable *now = m_ports.controller ? m_ports.controller() : nullptr;
  // The same controller keeps its known requests, so a session change alone repeats no
  // announcement. Another one starts afresh, and its first poll reports whatever is waiting.
  if (now == m_watched.data()) return;
  disconnect(m_watching);
  m_watched = now;
  m_knownKeys.clear();
  m_announcedOnce = false;
  if (!now) return;
  m_watching = connect(now, &Observable::changed, this, &JoinRequestWatcher::schedulePoll);
  schedulePoll();
}

void JoinRequestWatcher::schedulePoll() {
  // A poll already scheduled covers this change too, so a burst of changes leads to one poll.
  if (m_pollTimer.isActive() || !m_ports.scheduler) return;
  std::chrono::milliseconds delay{0};
  if (m_lastPollStart) {
    const auto since = m_ports.scheduler->clock().now() - *m_lastPollStart;
    // Waits out what is left of kPollGap since the last poll began, or not at all once the gap has
    // passed.
    delay = std::max(std::chrono::milliseconds(0),
                     std::chrono::duration_cast<std::chrono::milliseconds>(kPollGap) -
                         std::chrono::duration_cast<std::chrono::milliseconds>(since));
  }
  // The timer is cleared before polling, because schedulePoll refuses while it is active and
  // changes arriving during the poll must be able to schedule the next one.
  m_pollTimer = m_ports.scheduler->schedule(delay, this, [this] {
    m_pollTimer.cancel();
    (void)poll();
  });
}

QCoro::Task<void> JoinRequestWatcher::poll() {
  if (m_ports.account() != JoinWatchAccount::ready || !m_watched || !m_ports.hasPoller()) co_return;
  QPointer<JoinRequestWatcher> self(this);
  QPointer<Observable> began = m_watched;
  m_lastPollStart = m_ports.scheduler->clock().now();
  struct Found {
    QString key;
    sharing::JoinRequest request;
    QString space;
  };
  QList<Found> found;
  const QList<JoinWatchSpace> spaces = m_ports.spaces();
  // Copied into the coroutine so that the loop does not reach through the watcher after a wait.
  auto requests = m_ports.requests;
  for (const JoinWatchSpace &space : spaces) {
    if (!space.owned) continue;
    QList<sharing::JoinRequest> listed;
    try {
      // One failing space ends the whole poll before the known keys change, so requests collected
      // so far still count as new next time.
      listed = co_await requests(space.id);
    } catch (...) {
      // The next change of the controller polls again.
      co_return;
    }
    for (const sharing::JoinRequest &request : listed)
      found.append({space.id + u'/' + request.userId, request, space.name.isEmpty() ? u"My notes"_s : space.name});
  }
  // Results belong to the controller the poll began with. The last test matters when that
  // controller was destroyed meanwhile: both pointers are then null and compare equal.
  if (!self || began != m_watched || !began) co_return;
  QList<const Found *> fresh;
  QSet<QString> keys;
  for (const Found &each : found) {
    keys.insert(each.key);
    if (!m_knownKeys.contains(each.key)) fresh.append(&each);
  }
  // Replaced, not merged: a request that disappears and is made again later is announced again.
  m_knownKeys = keys;
  // Set even when this poll found nothing, so a later request reads as "asked to join".
  const bool before = std::exchange(m_announcedOnce, true);
  if (fresh.isEmpty() || !m_ports.announce) co_return;
  const Found &first = *fresh.first();
  const QString person = first.request.name && !first.request.name->isEmpty() ? *first.request.name : first.request.email;
  // The key is space id, slash, user id, so the part before the first slash, "s1" in "s1/u2",
  // names the space of the first new request.
  m_ports.announce(joinRequestAnnouncement(int(fresh.size()), before, person, first.space),
                   first.key.section(u'/', 0, 0));
}

void JoinRequestWatcher::tryOpenPendingLink() {
  if (m_started) (void)openPendingLink();
}

QCoro::Task<void> JoinRequestWatcher::openPendingLink() {
  QPointer<JoinRequestWatcher> self(this);
  // Opens pending links one after another. m_openingLink keeps a second call, started by a router
  // or session change during the wait, from opening another at the same time.
  while (self && !m_openingLink && m_ports.router && m_ports.router->pending()) {
    const JoinWatchAccount account = m_ports.account();
    if (account == JoinWatchAccount::ready && m_ports.controller() && m_ports.hasPoller()) {
      // Taken before it is opened: a failure is logged and the link is not put back.
      const std::optional<JoinLink> link = m_ports.router->takePendingLink();
      m_toldToSignIn = false;
      m_openingLink = true;
      auto open = m_ports.openLink;
      try {
        co_await open(*link);
      } catch (const std::exception &error) {
        logFailure(u"sharing: could not open the join link"_s, error);
      } catch (...) {
        logFailure(u"sharing: could not open the join link"_s);
      }
      // The watcher may be gone after the wait, so no member may be touched before this check.
      if (!self) co_return;
      m_openingLink = false;
      continue;
    }
    if (account == JoinWatchAccount::signedOut && !m_toldToSignIn) {
      // Told once, however often the router or session changes while signed out; taking a link
      // resets it.
      m_toldToSignIn = true;
      if (m_ports.toast) m_ports.toast(u"Sign in to open that link."_s);
    }
    // The link stays pending, and the next router or session change tries again.
    co_return;
  }
}

}  // namespace tuvo
