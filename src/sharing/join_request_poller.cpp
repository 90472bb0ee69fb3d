/*
 * Runs the join-link and join-request calls against the sync API and caches their results per
 * space. Each call awaits the server, checks that the poller still exists, and only then updates a
 * cache and notifies observers. Calls that can change who belongs to a space or what it offers go
 * on to await the refresh callback, and some then ask for a sync run. Replies that cannot be
 * parsed throw BadReplyError before any cache is touched.
 */
#include "sharing/join_request_poller.h"

#include "sharing/sharing_api.h"
#include "sync/client/service_error.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

// The API client is held by reference, so it has to outlive the poller.
JoinRequestPoller::JoinRequestPoller(sync::SyncApiClient &api, std::function<QCoro::Task<void>()> refresh,
                                     std::function<void()> requestRun, QObject *parent)
    : Observable(parent), m_api(api), m_refresh(std::move(refresh)), m_requestRun(std::move(requestRun)) {}

// Disposal silences notifications only; a reply that arrives afterwards still updates the caches.
void JoinRequestPoller::tell() {
  if (!m_disposed) notifyChanged();
}

// A nullopt is stored as an entry of its own, so hasShareLink turns true even when the space has
// no link.
void JoinRequestPoller::storeLink(const QString &spaceId, std::optional<ShareLink> link) {
  m_links.insert(spaceId, std::move(link));
  tell();
}

QCoro::Task<QList<JoinRequest>> JoinRequestPoller::getRequests(QString spaceId) {
  // The poller can be destroyed while the coroutine is suspended. Members may be touched after an
  // await only once this pointer has been checked.
  const QPointer<JoinRequestPoller> self(this);
  QList<JoinRequest> requests = co_await listJoinRequests(m_api, spaceId);
  // An answer after the session let go of the poller goes to nobody.
  if (!self) co_return requests;
  m_requests.insert(spaceId, requests);
  tell();
  co_return requests;
}

QCoro::Task<std::optional<ShareLink>> JoinRequestPoller::getShareLink(QString spaceId) {
  const QPointer<JoinRequestPoller> self(this);
  std::optional<ShareLink> link = co_await getLink(m_api, spaceId);
  if (!self) co_return link;
  storeLink(spaceId, link);
  co_return link;
}

QCoro::Task<ShareLink> JoinRequestPoller::newShareLink(QString spaceId, bool approval, SpaceRole role) {
  const QPointer<JoinRequestPoller> self(this);
  const json::Object reply = co_await createLink(m_api, spaceId, role, approval);
  const std::optional<ShareLink> link = ShareLink::fromJson(reply);
  // Thrown before the cache is written, so an unusable reply leaves the previously cached link in
  // place.
  if (!link) throw sync::BadReplyError(u"the server answered a new link with nothing usable"_s);
  if (!self) co_return *link;
  storeLink(spaceId, link);
  // The callable is copied into the coroutine frame because the refresh may outlast the poller.
  // Calling m_refresh directly would leave the running task relying on a function object destroyed
  // along with its owner.
  const std::function<QCoro::Task<void>()> refresh = m_refresh;
  co_await refresh();
  co_return *link;
}

QCoro::Task<void> JoinRequestPoller::deleteShareLink(QString spaceId) {
  const QPointer<JoinRequestPoller> self(this);
  co_await removeLink(m_api, spaceId);
  if (!self) co_return;
  // Records the link as known to be absent rather than dropping the entry, which would read as
  // never fetched.
  storeLink(spaceId, std::nullopt);
  const std::function<QCoro::Task<void>()> refresh = m_refresh;
  co_await refresh();
  // Checked again because the refresh is another suspension during which the poller can go away.
  if (self) m_requestRun();
}

QCoro::Task<ShareLink> JoinRequestPoller::updateShareLink(QString spaceId, std::optional<SpaceRole> role,
                                                          std::optional<bool> approval) {
  const QPointer<JoinRequestPoller> self(this);
  const json::Object reply = co_await changeLink(m_api, spaceId, role, approval);
  const std::optional<ShareLink> link = ShareLink::fromJson(reply);
  if (!link) throw sync::BadReplyError(u"the server answered a changed link with nothing usable"_s);
  if (!self) co_return *link;
  // Only the cached link changes here; unlike creating or deleting one, this triggers no refresh.
  storeLink(spaceId, link);
  co_return *link;
}

QCoro::Task<QStringList> JoinRequestPoller::approveRequests(QString spaceId, QStringList userIds) {
  // An empty selection returns without a server call or a notification.
  if (userIds.isEmpty()) co_return QStringList{};
  const QPointer<JoinRequestPoller> self(this);
  const QStringList approved = co_await approveJoinRequests(m_api, spaceId, userIds);
  if (!self) co_return approved;
  // Read after the await, so requests cached in the meantime are not overwritten by an older list.
  // Only ids the server confirms are removed: if two are sent and one comes back, the other stays
  // listed.
  QList<JoinRequest> kept = m_requests.value(spaceId);
  kept.removeIf([&](const JoinRequest &request) { return approved.contains(request.userId); });
  m_requests.insert(spaceId, kept);
  tell();
  if (!approved.isEmpty()) {
    const std::function<QCoro::Task<void>()> refresh = m_refresh;
    co_await refresh();
    if (self) m_requestRun();
  }
  co_return approved;
}

QCoro::Task<void> JoinRequestPoller::declineRequest(QString spaceId, QString userId) {
  const QPointer<JoinRequestPoller> self(this);
  co_await declineJoinRequest(m_api, spaceId, userId);
  if (!self) co_return;
  QList<JoinRequest> kept = m_requests.value(spaceId);
  kept.removeIf([&](const JoinRequest &request) { return request.userId == userId; });
  m_requests.insert(spaceId, kept);
  tell();
}

// Failures derived from std::exception are swallowed and leave the cache as it was, so
// hasShareLink stays false for a space not fetched before.
QCoro::Task<void> JoinRequestPoller::loadShareLinkQuietly(QString spaceId) {
  try {
    (void)co_await getShareLink(spaceId);
  } catch (const std::exception &) {
  }
}

QCoro::Task<LinkLookup> JoinRequestPoller::lookupLink(QString token) {
  const json::Object reply = co_await lookUpLink(m_api, token);
  const std::optional<LinkLookup> lookup = LinkLookup::fromJson(reply);
  if (!lookup) throw sync::BadReplyError(u"the server described this link with nothing usable"_s);
  co_return *lookup;
}

QCoro::Task<LinkLookup> JoinRequestPoller::requestToJoin(QString token) {
  const QPointer<JoinRequestPoller> self(this);
  // The namespace is spelled out because the member function of the same name hides the free one.
  const json::Object reply = co_await sharing::requestToJoin(m_api, token);
  const std::optional<LinkLookup> lookup = LinkLookup::fromJson(reply);
  if (!lookup) throw sync::BadReplyError(u"the server answered the request with nothing usable"_s);
  // Only a reply that already makes the account a member is worth a refresh and a sync run; other
  // statuses are just returned.
  if (self && lookup->status == JoinStatus::member) {
    const std::function<QCoro::Task<void>()> refresh = m_refresh;
    co_await refresh();
    if (self) m_requestRun();
  }
  co_return *lookup;
}

}  // namespace tuvo::sharing
