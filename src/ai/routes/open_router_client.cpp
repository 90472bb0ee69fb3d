/*
 * Holds the person's OpenRouter key in memory, backed by the secret store when there is one, and
 * uses it to carry questions over HTTP. A key arrives through checkAndSaveKey, which tries it
 * against the service first, or through loadKey, which takes what the store holds; answer works
 * only once one of them has set it. The key, the rejected flag and the model list together decide
 * what status reports. The client may be destroyed while a coroutine waits, so the code looks at
 * its QPointer before touching members again.
 */
#include "ai/routes/open_router_client.h"

#include "account/session/secure_store.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "sync/client/http_transfer.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Being noreturn, it lets the failing cases in answer end without a break.
[[noreturn]] void failRoute(AiFailure failure) {
  throw AiFailureException(std::move(failure));
}

const QString kCouldNotAnswer = u"Couldn't answer. Try again."_s;

// Printable ASCII only: a key goes into a header line.
bool plausibleKey(const QString &key) {
  if (key.isEmpty() || key.size() > OpenRouterClient::kMaxKeyChars) return false;
  for (const QChar c : key) {
    // The range starts above the space, 0x20, so blanks and line feeds inside a key are refused;
    // so is é, 0xe9, at the other end.
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
  }
  return true;
}

// A request that carries a key never follows a redirect to wherever it points.
QNetworkRequest keyedRequest(const QUrl &url, const QString &key) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("authorization", "Bearer " + key.toUtf8());
  return request;
}

sync::TransferLimits limitsOf(std::chrono::milliseconds limit, qint64 maxBytes) {
  sync::TransferLimits limits;
  limits.deadline = limit;
  // The stall limit equals the whole deadline, so a reply that keeps moving slowly is still ended
  // by the deadline.
  limits.stallTimeout = limit;
  limits.maxBodyBytes = maxBytes;
  return limits;
}

// Gives nothing for a reply that is not JSON, has no choices or has only blanks as content, so the
// caller has one case to handle. Content of " \n" trims to empty and counts as no answer.
std::optional<QString> answerText(const QByteArray &body) {
  json::Value reply;
  try {
    reply = json::parseUtf8(body);
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
  const json::Value choices = reply[u"choices"];
  if (!choices.isArray() || choices.toArray().isEmpty()) return std::nullopt;
  const json::Value content = choices.toArray().first()[u"message"][u"content"];
  if (!content.isString()) return std::nullopt;
  const QString text = content.toString().trimmed();
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

OpenRouterClient::OpenRouterClient(OpenRouterClientConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_models(openRouterPresetOptions()) {
  const QString path = m_config.base.path(QUrl::FullyEncoded);
  // Resolving a relative path replaces everything after the last slash: "key" against "/api/v1"
  // would give "/api/key", against "/api/v1/" it gives "/api/v1/key".
  if (!path.endsWith(u'/')) m_config.base.setPath(path + u'/', QUrl::StrictMode);
}

QUrl OpenRouterClient::at(const QString &path) const {
  return m_config.base.resolved(QUrl(path));
}

ProviderStatus OpenRouterClient::status() const {
  return openRouterStatus(m_key, m_rejected, m_models);
}

QByteArray OpenRouterClient::requestBody(const ModelOption &option, const AnswerRequest &request) {
  const json::Array messages{
      json::Object{{u"role"_s, u"system"_s},
                   {u"content"_s, text::withLoneSurrogatesReplaced(assistantSystemPrompt(request.at))}},
      json::Object{{u"role"_s, u"user"_s},
                   {u"content"_s, text::withLoneSurrogatesReplaced(buildAnswerEnvelope(request))}}};
  return json::encodeUtf8(json::Object{{u"model"_s, option.id}, {u"messages"_s, messages}});
}

QCoro::Task<QString> OpenRouterClient::answer(ModelOption option, AnswerRequest request) {
  // Without any key there is nothing to reject: the person is sent to add one.
  if (!m_key) failRoute(AiError{u"No OpenRouter key yet. Add one in Settings."_s, false});
  // The key is copied into the request before the wait, so removing it meanwhile does not affect
  // this question.
  QNetworkRequest http = keyedRequest(at(u"chat/completions"_s), *m_key);
  http.setRawHeader("content-type", "application/json");
  http.setRawHeader("http-referer", m_config.referer.toUtf8());
  http.setRawHeader("x-title", "Tuvo Notes");
  QPointer<OpenRouterClient> self(this);
  const sync::TransferResult result =
      co_await sync::runTransfer(*m_config.httpClient, http, "POST", requestBody(option, request), std::nullopt,
                                 limitsOf(m_config.answerLimit, m_config.maxReplyBytes));
  // Tested before the status, because a transfer that timed out or broke off has no complete reply
  // to judge.
  if (result.end != sync::TransferResult::End::done) failRoute(AiOfflineError{});
  switch (result.status) {
    case 200:
      break;
    case 401:
    case 403:
      // The key itself stays in m_key; only the flag changes, which turns the status to an error.
      if (self) m_rejected = true;
      failRoute(AgentFailure{TuvoAccountKind::openRouter});
    case 402:
      failRoute(AiError{u"Your key is out of credits."_s, true});
    case 429:
      failRoute(AiError{u"Busy just now. Try again in a moment."_s, true});
    // Redirects end here too, since a 302 is handed back instead of being followed.
    default:
      failRoute(AiError{kCouldNotAnswer, true});
  }
  const std::optional<QString> text = answerText(result.body);
  if (!text) failRoute(AiError{kCouldNotAnswer, true});
  co_return *text;
}

QCoro::Task<KeyCheck> OpenRouterClient::checkAndSaveKey(QString candidate) {
  const QString key = candidate.trimmed();
  if (key.isEmpty()) co_return KeyCheck::refused;
  if (!plausibleKey(key)) {
    // A malformed candidate is flagged only when no key is held, so it does not discredit a
    // working one.
    if (!m_key) m_rejected = true;
    co_return KeyCheck::refused;
  }
  QPointer<OpenRouterClient> self(this);
  const sync::TransferResult result =
      co_await sync::runTransfer(*m_config.httpClient, keyedRequest(at(u"key"_s), key), "GET", std::nullopt,
                                 std::nullopt, limitsOf(m_config.checkLimit, 64 * 1024));
  if (!self) co_return KeyCheck::unreachable;
  // A server failing is no verdict on the key.
  if (result.end != sync::TransferResult::End::done || result.status >= 500) co_return KeyCheck::unreachable;
  // Any other status below 500, such as 400, refuses the candidate and leaves m_key as it was.
  if (result.status != 200) {
    m_rejected = !m_key && (result.status == 401 || result.status == 403);
    co_return KeyCheck::refused;
  }
  // Stays false without a secret store or when the write fails; the key is then still used, but
  // only from memory.
  bool kept = false;
  if (m_config.secrets) {
    const QFuture<bool> writing = m_config.secrets->write(QString::fromUtf16(kKeyEntry), key);
    co_await writing;
    kept = writing.result();
  }
  if (!self) co_return kept ? KeyCheck::kept : KeyCheck::notKept;
  m_key = key;
  m_rejected = false;
  // Awaited so that models() is up to date when the caller gets the verdict. A failed refresh does
  // not change that verdict, and no member is touched afterwards.
  co_await refreshModels();
  co_return kept ? KeyCheck::kept : KeyCheck::notKept;
}

QCoro::Task<void> OpenRouterClient::refreshModels() {
  QNetworkRequest request(at(u"models"_s));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QPointer<OpenRouterClient> self(this);
  const sync::TransferResult result =
      co_await sync::runTransfer(*m_config.httpClient, request, "GET", std::nullopt, std::nullopt,
                                 limitsOf(m_config.checkLimit, m_config.maxReplyBytes));
  if (!self || result.end != sync::TransferResult::End::done || result.status != 200) co_return;
  json::Value reply;
  try {
    reply = json::parseUtf8(result.body);
  } catch (const json::ParseError &) {
    co_return;
  }
  const json::Value data = reply[u"data"];
  if (!data.isArray()) co_return;
  QSet<QString> listed;
  for (const json::Value &model : data.toArray()) {
    // One entry that is not an object discards the whole reply and keeps the old list, whereas an
    // object without a text id is merely passed over.
    if (!model.isObject()) co_return;
    if (model[u"id"].isString()) listed.insert(model[u"id"].toString());
  }
  QList<ModelOption> reachable;
  // Walking the presets, not the reply, keeps their order and labels and drops unknown ids. The
  // result may be empty.
  for (const ModelOption &preset : openRouterPresetOptions()) {
    if (listed.contains(preset.id)) reachable.append(preset);
  }
  m_models = reachable;
}

QCoro::Task<void> OpenRouterClient::loadKey() {
  if (!m_config.secrets) co_return;
  QPointer<OpenRouterClient> self(this);
  const QFuture<std::optional<QString>> reading = m_config.secrets->read(QString::fromUtf16(kKeyEntry));
  co_await reading;
  if (self) m_key = reading.result();
}

QCoro::Task<void> OpenRouterClient::removeKey() {
  // Memory is cleared before the store is asked, so no new question can use the key while the
  // removal is pending.
  m_key.reset();
  m_rejected = false;
  m_models = openRouterPresetOptions();
  if (!m_config.secrets) co_return;
  const QFuture<void> removing = m_config.secrets->remove(QString::fromUtf16(kKeyEntry));
  co_await removing;
}

}  // namespace tuvo
