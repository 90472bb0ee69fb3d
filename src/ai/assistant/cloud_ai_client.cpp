/*
 * Posts one question to "ai/answer" and hands back the reply's text, or throws AiFailureException.
 * answer() builds the JSON body and awaits send(), which asks for the session token, runs the
 * transfer and maps the status. Only a 200 gets back to answer(), which then insists on a text
 * that is not blank. Nothing is kept between calls apart from the config.
 */
#include "ai/assistant/cloud_ai_client.h"

#include "core/json/json.h"
#include "core/text/text.h"
#include "sync/client/http_transfer.h"

#include <QDateTime>
#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kCantAnswerNow = u"Tuvo AI Cloud can't answer right now."_s;

// noreturn matters to the callers: cases 426 and 502 in send() have no break after it, and send()
// itself ends on it without a co_return.
[[noreturn]] void fail(AiFailure failure) { throw AiFailureException(std::move(failure)); }

// The service reads well-formed text only: a lone surrogate from a note goes as U+FFFD.
QString wellFormed(const QString &text) {
  return text::hasLoneSurrogate(text) ? text::withLoneSurrogatesReplaced(text) : text;
}

// "retry-after" as a whole number of seconds; none when it is missing or not one.
std::optional<qint64> headerSeconds(const QByteArray &value) {
  const QByteArray trimmed = value.trimmed();
  // Eighteen digits always fit a qint64, so toLongLong() below cannot overflow. A sign, a fraction
  // or a date fails the digit check.
  if (trimmed.isEmpty() || trimmed.size() > 18) return std::nullopt;
  for (const char c : trimmed) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return trimmed.toLongLong();
}

std::optional<qint64> retryAfterSeconds(const sync::TransferResult &result, const json::Object &reply) {
  // A header that reads as a number settles it, even "0", which gives none without a look at the
  // body. Only an unreadable or missing header lets the body's "retryAfter" count.
  if (const std::optional<qint64> header = headerSeconds(result.header("retry-after")))
    return *header >= 1 ? header : std::nullopt;
  const json::Value body = reply.value(u"retryAfter");
  if (!body.isInt()) return std::nullopt;
  const qint64 seconds = body.toInt();
  return seconds >= 1 ? std::optional<qint64>(seconds) : std::nullopt;
}

}  // namespace

QString isoEditTime(Instant at) {
  const QDateTime utc = at.toDateTime().toUTC();
  QString text = utc.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
  // The remainder of a time before 1970 is negative in C++; adding a second and taking it again
  // brings it into 0..999999, so -250000 becomes 750000.
  const std::int64_t micros = ((at.micros() % 1'000'000) + 1'000'000) % 1'000'000;
  if (micros % 1000 == 0) {
    text += u'.' + QString::number(micros / 1000).rightJustified(3, u'0');
  } else {
    text += u'.' + QString::number(micros).rightJustified(6, u'0');
  }
  return text + u'Z';
}

CloudAiClient::CloudAiClient(CloudAiClientConfig config) : m_config(std::move(config)) {
  const QString path = m_config.baseAddress.path(QUrl::FullyEncoded);
  // Resolving a relative address drops whatever follows the base's last "/": "/api" would lead to
  // "/ai/answer", "/api/" leads to "/api/ai/answer".
  if (!path.endsWith(u'/')) m_config.baseAddress.setPath(path + u'/', QUrl::StrictMode);
}

QByteArray CloudAiClient::requestBody(const AnswerRequest &request) {
  json::Array notes;
  for (const ContextNote &note : request.notes) {
    notes.append(json::Object{{u"title"_s, wellFormed(note.title)},
                              {u"text"_s, wellFormed(note.text)},
                              {u"edited"_s, isoEditTime(note.updatedAt)}});
  }
  json::Array history;
  for (const ChatMessage &message : request.history)
    history.append(json::Object{{u"role"_s, tuvoRoleName(message.role)}, {u"text"_s, wellFormed(message.text)}});
  return json::encodeUtf8(
      json::Object{{u"question"_s, wellFormed(request.question)}, {u"notes"_s, notes}, {u"history"_s, history}});
}

// The model option is not read, and the body names no model. The request is taken by value, so it
// lives in the coroutine's frame across the await.
QCoro::Task<QString> CloudAiClient::answer(ModelOption, AnswerRequest request) {
  QNetworkRequest http(m_config.baseAddress.resolved(QUrl(u"ai/answer"_s)));
  http.setRawHeader("content-type", "application/json");
  const json::Object reply = co_await send(std::move(http), requestBody(request));
  const json::Value answer = reply.value(u"answer");
  // A missing, numeric or blank answer ends as the same empty text, as does a 200 whose body was
  // no JSON object, which send() returns as an empty one.
  const QString text = answer.isString() ? answer.toString().trimmed() : QString();
  if (text.isEmpty()) fail(AiError{u"Tuvo AI couldn't answer. Try again."_s, true});
  co_return text;
}

QCoro::Task<json::Object> CloudAiClient::send(QNetworkRequest request, QByteArray body) {
  // An unset function, no token and an empty token all end here, before anything goes out.
  const std::optional<QString> token = m_config.sessionToken ? m_config.sessionToken() : std::nullopt;
  if (!token || token->isEmpty()) fail(CloudSignedOutError{});
  request.setRawHeader("authorization", "Bearer " + token->toUtf8());
  request.setRawHeader("accept", "application/json");
  request.setRawHeader("x-veverized-protocol", "7");

  sync::TransferLimits limits;
  limits.deadline = m_config.timeLimit;
  // The deadline bounds the whole exchange; the watchdog only needs to stay out of its way.
  limits.stallTimeout = m_config.timeLimit;
  limits.maxBodyBytes = m_config.maxReplyBytes;
  const sync::TransferResult result =
      co_await sync::runTransfer(*m_config.httpClient, request, "POST", std::move(body), std::nullopt, limits);
  // Checked before the status: a reply cut off by the deadline is offline even if it began with a
  // 200.
  if (result.end != sync::TransferResult::End::done) fail(AiOfflineError{});

  const json::Object reply = sync::decodeReplyObject(result.body).value_or(json::Object{});
  switch (result.status) {
    case 200:
      co_return reply;
    case 401:
      // Other 401s leave by the break and get the general retryable failure, so the user is not
      // told to sign in again.
      if (reply.value(u"error").toString() == u"unauthorized") fail(CloudSignedOutError{});
      break;
    case 426:
      fail(AiError{u"Update Tuvo Notes to use Tuvo AI Cloud."_s, false});
    case 429:
      if (const std::optional<qint64> seconds = retryAfterSeconds(result, reply))
        fail(AiBusyError{kCantAnswerNow, true, std::chrono::seconds(*seconds)});
      break;
    case 502:
      fail(AiError{u"Couldn't answer just now. Try again."_s, true});
    default:
      break;
  }
  fail(AiError{kCantAnswerNow, true});
}

}  // namespace tuvo
