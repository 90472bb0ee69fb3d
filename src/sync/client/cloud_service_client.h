#pragma once

// The cloud speech endpoints' client: the sync server's request core with the protocol
// header only, extra headers, raw bodies, a 300 s limit and lenient replies.
#include "core/json/json_value.h"
#include "sync/client/sync_api_client.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace tuvo::sync {

struct CloudServiceClientConfig {
  QUrl baseAddress;
  TokenSource tokenSource;
  QNetworkAccessManager *httpClient = nullptr;
  std::chrono::milliseconds timeout{300000};
  std::chrono::milliseconds stallTimeout{30000};
};

class CloudServiceClient {
public:
  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  // Throws std::invalid_argument for a base address that isAllowedServiceAddress refuses.
  explicit CloudServiceClient(CloudServiceClientConfig config);

  // Raw `bytes` win over a JSON `body`; extra headers replace standard ones of the same name.
  QCoro::Task<json::Object> send(QByteArray method, QString path, std::optional<json::Value> body = std::nullopt,
                                 std::optional<QByteArray> bytes = std::nullopt, Headers headers = {});

private:
  CloudServiceClientConfig m_config;
};

}  // namespace tuvo::sync
