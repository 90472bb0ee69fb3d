/*
 * Routes summary and rewrite requests to an engine and carries out the cloud ones as JSON posts.
 * The service picks the registry or the cloud, the registry hands on to one of its engines, and
 * the cloud engine builds a body, sends it and reads the reply. These methods are coroutines, so a
 * refusal surfaces as SummariserUnavailable when the task is awaited. Text arguments are taken by
 * value to live in the coroutine frame, while engines are held by pointer or reference and must
 * outlive the running tasks.
 */
#include "voice/transcription/summarisers.h"

#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

SpeechServiceClient::Headers summaryJsonHeaders(bool withBody) {
  SpeechServiceClient::Headers headers;
  if (withBody) headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
  return headers;
}

// Reads a reply field leniently: 3 becomes "3" and true becomes "true", while null, an array or an
// object gives an empty string instead of an error. Doubles keep six significant digits, so
// 0.1234567 becomes "0.123457".
QString summaryText(const json::Value &value) {
  switch (value.type()) {
  case json::Type::String: return value.toString();
  case json::Type::Int: return QString::number(value.toInt());
  case json::Type::Double: return QString::number(value.toDouble());
  case json::Type::Bool: return value.toBool() ? u"true"_s : u"false"_s;
  default: return {};
  }
}

// The instruction is left to the callers, since a summary may go without one while a rewrite
// always sends it.
json::Object summaryRequestBody(const QString &jobId, const QString &language, const QString &text) {
  return json::Object{{u"jobId"_s, jobId}, {u"lang"_s, language}, {u"text"_s, text}};
}

}  // namespace

QString summarizerReadinessName(SummarizerReadiness readiness) {
  switch (readiness) {
  case SummarizerReadiness::ready: return u"SummarizerReadiness.ready"_s;
  case SummarizerReadiness::preparing: return u"SummarizerReadiness.preparing"_s;
  case SummarizerReadiness::needsSystemFeature: return u"SummarizerReadiness.needsSystemFeature"_s;
  case SummarizerReadiness::needsDownload: return u"SummarizerReadiness.needsDownload"_s;
  case SummarizerReadiness::needsAccount: return u"SummarizerReadiness.needsAccount"_s;
  case SummarizerReadiness::unsupported: return u"SummarizerReadiness.unsupported"_s;
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new enumerator has no name here.
  return {};
}

// The client is taken by reference, so the caller must keep it alive until the task ends; the
// cloud engine does so with its own shared pointer.
QCoro::Task<json::Object> sendSpeechJson(SpeechServiceClient &client, QByteArray method, QString path,
                                         std::optional<json::Object> body) {
  // No body means zero bytes and no content type. An empty object still counts as a body, because
  // has_value decides and not the content.
  QByteArray bytes = body ? json::encodeUtf8(*body) : QByteArray();
  SpeechServiceClient::Headers headers = summaryJsonHeaders(body.has_value());
  json::Object reply = co_await client.send(std::move(method), std::move(path), std::move(bytes), std::move(headers));
  co_return reply;
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<SummaryResult> SystemSummariser::summarise(std::optional<QString>, std::optional<QString>, QString,
                                                       QString) {
  throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kNotAvailable));
  // Never runs, but its presence makes the function a coroutine, so the exception is kept in the
  // task and thrown at co_await, not at the call.
  co_return {};
}

QCoro::Task<QString> SystemSummariser::rewrite(QString, std::optional<QString>, QString, QString) {
  throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kNotAvailable));
  co_return {};
}

QCoro::Task<QString> SystemSummariser::answer(QString, QString) {
  throw SummariserUnavailable(readiness(), QString::fromUtf16(kNotAvailable));
  co_return {};
}

// ---------------------------------------------------------------------------------------------

Summariser &SummariserRegistry::pick(const QString &language) const {
  // List order is priority. The system engine claims every language but is never ready, so it is
  // passed over and the next one is asked. An empty list falls through to the throw. Entries are
  // dereferenced unchecked and must not be null.
  for (Summariser *engine : m_engines) {
    if (engine->readiness() == SummarizerReadiness::ready && engine->supports(language)) return *engine;
  }
  throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kNoneReady));
}

// Reports only two states: an engine that still needs a download counts as unsupported here. Ready
// says nothing about a particular language.
SummarizerReadiness SummariserRegistry::readiness() const {
  for (Summariser *engine : m_engines) {
    if (engine->readiness() == SummarizerReadiness::ready) return SummarizerReadiness::ready;
  }
  return SummarizerReadiness::unsupported;
}

// Applies the same test as pick, both conditions on the same engine, so true means pick would find
// one at this moment.
bool SummariserRegistry::supports(const QString &language) const {
  for (Summariser *engine : m_engines) {
    if (engine->readiness() == SummarizerReadiness::ready && engine->supports(language)) return true;
  }
  return false;
}

QCoro::Task<SummaryResult> SummariserRegistry::summarise(std::optional<QString> instruction,
                                                         std::optional<QString> jobId, QString language,
                                                         QString text) {
  // The language is read here, before it is moved into the engine's call below.
  Summariser &engine = pick(language);
  co_return co_await engine.summarise(std::move(instruction), std::move(jobId), std::move(language), std::move(text));
}

QCoro::Task<QString> SummariserRegistry::rewrite(QString instruction, std::optional<QString> jobId, QString language,
                                                 QString text) {
  Summariser &engine = pick(language);
  co_return co_await engine.rewrite(std::move(instruction), std::move(jobId), std::move(language), std::move(text));
}

// ---------------------------------------------------------------------------------------------

SummarizerReadiness CloudSummariser::readiness() const {
  // An unset getter and a getter that returns null both mean no account. The getter is asked on
  // every call, so signing in or out shows at once.
  return m_client && m_client() ? SummarizerReadiness::ready : SummarizerReadiness::needsAccount;
}

// The account is checked before the job, so a signed-out person with no job id is asked to sign in
// first. Once this returns, the job id is present and not empty, which lets callers dereference
// it.
std::shared_ptr<SpeechServiceClient> CloudSummariser::clientOrThrow(const std::optional<QString> &jobId) const {
  std::shared_ptr<SpeechServiceClient> client = m_client ? m_client() : nullptr;
  if (!client) throw SummariserUnavailable(SummarizerReadiness::needsAccount, QString::fromUtf16(kSignIn));
  if (!jobId || jobId->isEmpty())
    throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kNoJob));
  return client;
}

QCoro::Task<SummaryResult> CloudSummariser::summarise(std::optional<QString> instruction,
                                                      std::optional<QString> jobId, QString language, QString text) {
  // This copy keeps the client alive across the co_await, even if the getter's owner drops it
  // meanwhile.
  const std::shared_ptr<SpeechServiceClient> client = clientOrThrow(jobId);
  json::Object body = summaryRequestBody(*jobId, language, text);
  // A blank instruction such as "  " is left out of the request, and " shorter " is sent as
  // "shorter".
  const QString trimmed = instruction ? instruction->trimmed() : QString();
  if (!trimmed.isEmpty()) body.insert(u"instruction"_s, trimmed);
  const json::Object reply = co_await sendSpeechJson(*client, QByteArray("POST"), u"speech/summarize"_s, std::move(body));
  SummaryResult result;
  result.engine = summaryText(reply.value(u"engine"));
  result.title = summaryText(reply.value(u"title"));
  const json::Value points = reply.value(u"points");
  // Without an array the list stays empty. An entry that is not a scalar becomes an empty string
  // and keeps its place.
  if (points.isArray()) {
    for (const json::Value &point : points.toArray()) result.points.append(summaryText(point));
  }
  co_return result;
}

QCoro::Task<QString> CloudSummariser::rewrite(QString instruction, std::optional<QString> jobId, QString language,
                                              QString text) {
  const std::shared_ptr<SpeechServiceClient> client = clientOrThrow(jobId);
  json::Object body = summaryRequestBody(*jobId, language, text);
  // Sent even when trimming leaves it empty, unlike in summarise.
  body.insert(u"instruction"_s, instruction.trimmed());
  const json::Object reply = co_await sendSpeechJson(*client, QByteArray("POST"), u"speech/rewrite"_s, std::move(body));
  co_return summaryText(reply.value(u"text"));
}

// ---------------------------------------------------------------------------------------------

Summariser &SummaryService::chosen() const {
  // The condition groups as getter set and its answer equal to device. An unset getter or any
  // other answer selects the cloud.
  return m_engine && m_engine() == SummaryEngine::device ? m_registry : m_cloud;
}

QCoro::Task<SummaryResult> SummaryService::summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                                     QString language, QString text) {
  // Chosen once before waiting, so a setting changed during the request affects only later calls.
  // If the chosen engine refuses, the exception goes to the caller and the other engine is not
  // tried.
  Summariser &engine = chosen();
  co_return co_await engine.summarise(std::move(instruction), std::move(jobId), std::move(language), std::move(text));
}

QCoro::Task<QString> SummaryService::rewrite(QString instruction, std::optional<QString> jobId, QString language,
                                             QString text) {
  Summariser &engine = chosen();
  co_return co_await engine.rewrite(std::move(instruction), std::move(jobId), std::move(language), std::move(text));
}

}  // namespace tuvo
