/*
 * Builds service addresses, runs JSON requests and moves attachment bytes, each through
 * runTransfer. The constructor brings the base address into a form that address() can append to,
 * and send() relies on those addresses. send() asks for a token first, then adds the headers, and
 * sorts the answer by status into a reply or an exception. The attachment transfers take complete
 * addresses, send no service headers and translate the way a transfer ended themselves.
 */
#include "sync/client/sync_api_client.h"

#include "core/json/json.h"
#include "sync/client/http_transfer.h"
#include "sync/client/service_error.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

// Body limit for a download without an announced size: 256 MiB.
constexpr qint64 kDefaultDownloadCap = 256LL * 1024 * 1024;

// Passes anything below 400. The sentence doubles as the refusal's code, so a 403 on reading has
// the message "403 reading an attachment failed with 403". The 429 test must come before the
// refusal, and its error carries neither status nor `answered`, unlike the one from send().
void checkTransferStatus(const QString &verb, int status) {
  if (status < 400) return;
  const QString sentence = verb + u" an attachment failed with "_s + QString::number(status);
  if (status == 429 || status >= 500) throw UnreachableError(sentence);
  throw ServerRefusal(status, sentence);
}

}  // namespace

QString keyProofActionText(KeyProofAction action) {
  switch (action) {
    case KeyProofAction::passphrase:
      return u"passphrase"_s;
    case KeyProofAction::recoveryKey:
      return u"recovery-key"_s;
    case KeyProofAction::reset:
      return u"reset"_s;
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can warn
  // when a new action is not handled.
  return {};
}

bool isAllowedServiceAddress(const QUrl &base) {
  // Credentials inside the address are refused whatever the scheme. QUrl keeps scheme and host in
  // lower case, so the plain comparisons below are enough.
  if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty()) return false;
  if (base.scheme() == u"https") return true;
#ifdef TUVO_ALLOW_LOOPBACK_HTTP
  if (base.scheme() == u"http") {
    const QHostAddress host(base.host());
    return base.host() == u"localhost" || (!host.isNull() && host.isLoopback());
  }
#endif
  return false;
}

QString pathSegment(QStringView text) {
  // Addresses decode "%2E" and drop dot segments on the way out, so "." and ".." would
  // name another path: their dots go encoded twice and the server sees a plain odd id.
  if (text == u"." || text == u"..") return QString(text.size(), u'.').replace(u"."_s, u"%252E"_s);
  // Everything but letters, digits and "-._~" becomes a percent sequence: "x?y" gives "x%3Fy". The
  // result is plain ASCII, so fromLatin1 loses nothing.
  return QString::fromLatin1(QUrl::toPercentEncoding(text.toString()));
}

SyncApiClient::SyncApiClient(SyncApiClientConfig config) : m_config(std::move(config)) {
  if (!isAllowedServiceAddress(m_config.baseAddress))
    throw std::invalid_argument("the service address must be https");
  QString path = m_config.baseAddress.path(QUrl::FullyEncoded);
  // address() appends directly to this path, so it must end in a slash. StrictMode reads existing
  // percent sequences as such; setPath's default mode would encode their "%" again.
  if (!path.endsWith(u'/')) m_config.baseAddress.setPath(path + u'/', QUrl::StrictMode);
  // address() copies the base each time, so a query or fragment left here would turn up in every
  // address made from it.
  m_config.baseAddress.setQuery(QString());
  m_config.baseAddress.setFragment(QString());
}

SyncApiClient::~SyncApiClient() = default;

QUrl SyncApiClient::address(const QString &path, const QList<std::pair<QString, QString>> &query) const {
  QUrl url = m_config.baseAddress;
  url.setPath(url.path(QUrl::FullyEncoded) + path, QUrl::StrictMode);
  if (!query.isEmpty()) {
    QString text;
    // Keys and values are encoded before they are joined, so separators inside them stay data:
    // space and "a&b=c" give "space=a%26b%3Dc".
    for (const auto &[key, value] : query) {
      if (!text.isEmpty()) text += u'&';
      text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
              QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(text, QUrl::StrictMode);
  }
  return url;
}

// The parameters are taken by value because the coroutine suspends: its frame keeps them alive
// even if the caller's objects are gone by then.
QCoro::Task<json::Object> SyncApiClient::send(QByteArray method, QUrl address, std::optional<json::Value> body,
                                              bool allowNotFound) {
  std::optional<QString> token;
  if (m_config.tokenSource) token = co_await m_config.tokenSource();
  // A missing token source ends here as well, before anything is sent.
  if (!token) throw SignedOutError(u"not signed in"_s);

  QNetworkRequest request(address);
  request.setRawHeader("authorization", "Bearer " + token->toUtf8());
  request.setRawHeader("accept", "application/json");
  request.setRawHeader("x-veverized-device", (m_config.deviceId ? m_config.deviceId() : QString()).toUtf8());
  request.setRawHeader("x-veverized-protocol", "7");
  // Asked for at each request, so a new generation applies to the next one without rebuilding the
  // client. Without a source it is 1.
  request.setRawHeader("x-veverized-key-generation",
                       QByteArray::number(m_config.keyGenerationSource ? m_config.keyGenerationSource() : 1));
  std::optional<QByteArray> payload;
  if (body) {
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    payload = json::encodeUtf8(*body);
  }

  TransferLimits limits;
  limits.headerTimeout = m_config.timeout;
  limits.stallTimeout = m_config.stallTimeout;
  limits.maxBodyBytes = kMaxJsonReplyBytes;
  const TransferResult result =
      co_await runTransfer(*m_config.httpClient, request, method, std::move(payload), std::nullopt, limits);
  // Throws for a transfer that brought no usable answer, so the status checks below work on a real
  // one.
  throwUnlessAnswered(result);

  // Success replies decode strictly (not JSON is a fault), error replies leniently.
  const int status = result.status;
  if (status == 401) throw SignedOutError(u"session rejected"_s);
  if (status == 426) throw OutdatedClientError();
  // Only "keys-changed" together with an integer generation means a reset. With "generation":"3"
  // or none, the answer falls through to an ordinary ServerRefusal with the code "keys-changed".
  if (status == 409) {
    const json::Object reply = decodeReplyObject(result.body).value_or(json::Object{});
    if (reply.value(u"error").stringView() == u"keys-changed" && reply.value(u"generation").isInt())
      throw EncryptionResetError();
  }
  // Must precede the general refusal below. The caller cannot tell this result from a success with
  // an empty object.
  if (status == 404 && allowNotFound) co_return json::Object{};
  if (status == 429 || status >= 500)
    throw UnreachableError(u"server returned "_s + QString::number(status), status, true);
  if (status < 400) {
    std::optional<json::Object> reply = decodeReplyObject(result.body);
    if (!reply) throw BadReplyError(u"response was not JSON"_s);
    co_return std::move(*reply);
  }
  json::Object reply = decodeReplyObject(result.body).value_or(json::Object{});
  const json::Value *error = reply.find(u"error");
  // Without a text in "error" the code is made from the status, and ServerRefusal puts the status
  // in front again: "400 server returned 400".
  const QString code =
      error && error->isString() ? error->toString() : u"server returned "_s + QString::number(status);
  throw ServerRefusal(status, code, std::move(reply));
}

QCoro::Task<json::Object> SyncApiClient::request(QByteArray method, QString path, std::optional<json::Value> body) {
  co_return co_await send(std::move(method), address(path), std::move(body));
}

QCoro::Task<std::optional<QByteArray>> SyncApiClient::download(QUrl address, std::optional<qint64> announcedSize) {
  QNetworkRequest request(address);
  TransferLimits limits;
  limits.stallTimeout = m_config.stallTimeout;
  // The announced size is that of the plaintext, but sealed bytes arrive: 59 announced allows 59 +
  // 41 = 100 bytes.
  limits.maxBodyBytes = announcedSize ? *announcedSize + kSealOverhead : kDefaultDownloadCap;
  limits.discardErrorBodies = true;
  const TransferResult result =
      co_await runTransfer(*m_config.httpClient, request, "GET", std::nullopt, std::nullopt, limits);
  switch (result.end) {
    case TransferResult::End::timedOut:
    case TransferResult::End::stalled:
      throw UnreachableError(u"download stalled"_s);
    case TransferResult::End::tooLarge:
      throw BadReplyError(u"download was larger than announced"_s);
    case TransferResult::End::failed:
      throw UnreachableError(result.errorText);
    case TransferResult::End::done:
      break;
  }
  // Has to come before checkTransferStatus, which would throw a refusal for 404.
  if (result.status == 404) co_return std::nullopt;
  checkTransferStatus(u"reading"_s, result.status);
  co_return result.body;
}

QCoro::Task<void> SyncApiClient::uploadAttachment(QUrl address, QByteArray bytes,
                                                  std::function<void(double)> onProgress) {
  QNetworkRequest request(address);
  request.setRawHeader("content-type", "application/octet-stream");
  // The size must be read before `bytes` is moved into `upload` below.
  request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
  TransferLimits limits;
  limits.stallTimeout = m_config.stallTimeout;
  limits.discardBody = true;
  UploadBody upload;
  upload.bytes = std::move(bytes);
  upload.onPiece = [onProgress](qint64 sent, qint64 total) {
    // The test of `total` avoids dividing by zero; for an empty upload the caller sees only the
    // 0.0 reported before the transfer.
    if (onProgress && total > 0) onProgress(static_cast<double>(sent) / static_cast<double>(total));
  };
  if (onProgress) onProgress(0.0);
  const TransferResult result =
      co_await runTransfer(*m_config.httpClient, request, "PUT", std::nullopt, std::move(upload), limits);
  switch (result.end) {
    case TransferResult::End::timedOut:
    case TransferResult::End::stalled:
      throw UnreachableError(u"upload stalled"_s);
    case TransferResult::End::tooLarge:
    case TransferResult::End::failed:
      throw UnreachableError(result.errorText);
    case TransferResult::End::done:
      break;
  }
  checkTransferStatus(u"storing"_s, result.status);
}

}  // namespace tuvo::sync
