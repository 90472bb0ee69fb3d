#pragma once

#include "app/service_endpoints.h"
#include "core/json/json_value.h"
#include "core/observable.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

class Clock;
class JsonFileStore;

// One entry of the changelog.
struct Release {
  QString version;
  std::optional<qint64> build;
  QString date;
  QString summary;
  QStringList changes;
  QStringList highlights;

  [[nodiscard]] static std::optional<Release> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const Release &, const Release &) = default;
};

// The usable releases of a {"releases": [...]} document, in its order; empty otherwise.
[[nodiscard]] QList<Release> parseReleases(const json::Value &value);

// The release notes from the service host, cached under "changelog.v1" so they show at once
// and offline; fetched at most about once a day unless asked for a version it lacks.
class ChangelogService : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::hours kFreshFor{24};

  // `client` is made on first use when none is given and the service owns it.
  ChangelogService(JsonFileStore &store, ServiceEndpoints endpoints, const Clock &clock,
                   QNetworkAccessManager *client = nullptr, QObject *parent = nullptr);

  void loadCached();
  // Ends when the fetch is over (at once when one runs already or the service is disposed).
  QFuture<void> fetch();
  QFuture<void> refreshIfStale();
  QFuture<void> ensureVersion(const QString &version);
  void dispose();

  [[nodiscard]] const QList<Release> &releases() const { return m_releases; }
  [[nodiscard]] const std::optional<QDateTime> &fetchedAt() const { return m_fetchedAt; }
  [[nodiscard]] bool isLoading() const { return m_loading; }
  [[nodiscard]] bool hasFailed() const { return m_failed; }
  [[nodiscard]] const ServiceEndpoints &endpoints() const { return m_endpoints; }

private:
  JsonFileStore &m_store;
  ServiceEndpoints m_endpoints;
  const Clock &m_clock;
  QNetworkAccessManager *m_client = nullptr;
  QList<Release> m_releases;
  std::optional<QDateTime> m_fetchedAt;
  bool m_loading = false;
  bool m_failed = false;
  bool m_cacheLoaded = false;
  bool m_disposed = false;
};

}  // namespace tuvo
