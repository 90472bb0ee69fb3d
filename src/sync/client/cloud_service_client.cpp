/*
 * Sends one authorised request per call and turns the outcome into a JSON object or an exception.
 * The constructor settles the base address, which send then extends with its path; signed-out,
 * unreachable and refused calls each throw their own type.
 */
#include "sync/client/cloud_service_client.h"

#include "core/json/json.h"
#include "sync/client/http_transfer.h"
#include "sync/client/service_error.h"

#include <QNetworkRequest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

CloudServiceClient::CloudServiceClient(CloudServiceClientConfig config) : m_config(std::move(config)) {
  if (!isAllowedServiceAddress(m_config.baseAddress))
    throw std::invalid_argument("the service address must be https");
  const QString path = m_config.baseAddress.path(QUrl::FullyEncoded);
  // With "/api" stored as "/api/", send's "v1/x" gives "/api/v1/x"; a path with a leading slash
  // would double it.
  if (!path.endsWith(u'/')) m_config.baseAddress.setPath(path + u'/', QUrl::StrictMode);
}

QCoro::Task<json::Object> CloudServiceClient::send(QByteArray method, QString path, std::optional<json::Value> body,
                                                   std::optional<QByteArray> bytes, Headers headers) {
  std::optional<QString> token;
  // Asked on each call, so a renewed token is used at once; without a source the call ends as
  // signed out.
  if (m_config.tokenSource) token = co_await m_config.tokenSource();
  if (!token) throw SignedOutError(u"not signed in"_s);
  QUrl url = m_config.baseAddress;
  url.setPath(url.path(QUrl::FullyEncoded) + path, QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setRawHeader("authorization", "Bearer " + token->toUtf8());
  request.setRawHeader("accept", "application/json");
  request.setRawHeader("x-veverized-protocol", "7");
  std::optional<QByteArray> payload;
  if (bytes) {
    payload = *bytes;
  } else if (body) {
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    payload = json::encodeUtf8(*body);
  }
  // Must follow the standard headers, because setRawHeader overwrites.
  for (const auto &[name, value] : headers) request.setRawHeader(name, value);

  TransferLimits limits;
  limits.headerTimeout = m_config.timeout;
  limits.stallTimeout = m_config.stallTimeout;
  limits.maxBodyBytes = SyncApiClient::kMaxJsonReplyBytes;
  const TransferResult result =
      co_await runTransfer(*m_config.httpClient, request, method, std::move(payload), std::nullopt, limits);
  throwUnlessAnswered(result);
  const int status = result.status;
  if (status == 401) throw SignedOutError(u"session rejected"_s);
  // 503 passes on to become a ServerRefusal that keeps its reply, while 500 or 502 stops here.
  if (status == 429 || (status >= 500 && status != 503))
    throw UnreachableError(u"server returned "_s + QString::number(status), std::nullopt, true);
  // An undecodable body counts as empty: a 200 returns {}, a 404 is refused with code "error".
  json::Object reply = decodeReplyObject(result.body).value_or(json::Object{});
  if (status < 400) co_return reply;
  const json::Value *error = reply.find(u"error");
  // Copied out before reply is moved, since error points into it.
  const QString code = error && error->isString() ? error->toString() : u"error"_s;
  throw ServerRefusal(status, code, std::move(reply));
}

}  // namespace tuvo::sync
