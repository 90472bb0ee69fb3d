#pragma once

// Per space, the share link and the people asking to join through it, as last fetched, and
// the owner's link operations. Nothing is kept on disk; screens rebuild from the caches.
#include "core/observable.h"
#include "sharing/sharing_records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo::sync {
class SyncApiClient;
}

namespace tuvo::sharing {

class JoinRequestPoller final : public Observable {
  Q_OBJECT

public:
  // refresh: the sharing controller's refreshAll; requestRun: a sync run.
  JoinRequestPoller(sync::SyncApiClient &api, std::function<QCoro::Task<void>()> refresh,
                    std::function<void()> requestRun, QObject *parent = nullptr);
  void dispose() { m_disposed = true; }

  QCoro::Task<QList<JoinRequest>> getRequests(QString spaceId);
  QCoro::Task<std::optional<ShareLink>> getShareLink(QString spaceId);
  QCoro::Task<ShareLink> newShareLink(QString spaceId, bool approval, SpaceRole role);
  QCoro::Task<void> deleteShareLink(QString spaceId);
  QCoro::Task<ShareLink> updateShareLink(QString spaceId, std::optional<SpaceRole> role, std::optional<bool> approval);
  QCoro::Task<QStringList> approveRequests(QString spaceId, QStringList userIds);
  QCoro::Task<void> declineRequest(QString spaceId, QString userId);
  QCoro::Task<void> loadShareLinkQuietly(QString spaceId);

  // Whether the link was ever fetched (a missing link counts).
  [[nodiscard]] bool hasShareLink(const QString &spaceId) const { return m_links.contains(spaceId); }
  [[nodiscard]] std::optional<ShareLink> shareLinkOf(const QString &spaceId) const {
    return m_links.value(spaceId);
  }
  [[nodiscard]] QList<JoinRequest> requestsOf(const QString &spaceId) const { return m_requests.value(spaceId); }

  QCoro::Task<LinkLookup> lookupLink(QString token);
  QCoro::Task<LinkLookup> requestToJoin(QString token);

private:
  void tell();
  void storeLink(const QString &spaceId, std::optional<ShareLink> link);

  sync::SyncApiClient &m_api;
  std::function<QCoro::Task<void>()> m_refresh;
  std::function<void()> m_requestRun;
  QHash<QString, std::optional<ShareLink>> m_links;
  QHash<QString, QList<JoinRequest>> m_requests;
  bool m_disposed = false;
};

}  // namespace tuvo::sharing
