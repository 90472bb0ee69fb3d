/*
 * Answers the speech calls by simple rules or with replies scripted beforehand; no audio is
 * analysed. A request passes the session check, the protocol check and the split by action before
 * its content is looked at. The consent version stored per account by the consent action is what
 * transcription later checks, if consent is required at all. Requests that get far enough are kept
 * in m_speechRequests, and the length of that log also numbers the jobs.
 */
#include "testing/stand_in/service.h"

namespace tuvo::standin {

namespace {

constexpr qint64 kStandInConsentVersion = 2;

}  // namespace

// The speech endpoints. Each needs a live session and the protocol header, like the real
// service.
//   "speech/transcribe": the body is the recording as it is; answers the scripted reply, or
//     by default one segment per scripted text with the request's language.
//   "speech/summarize" {jobId, lang, text, instruction?}: a title and one point per sentence.
//   "speech/rewrite" {jobId, lang, text, instruction}: the instruction and the text.
//   "speech/consent": GET the account's consent; POST {"version"} sets it (0 withdraws).
HttpResponse Service::speechRoute(const HttpRequest &request, const QStringList &parts) {
  Account *account = sessionAccount(request);
  if (!account)
    return jsonReply(json::Object{{u"error"_qs, u"unauthorized"_qs}}, 401);
  bool ok = false;
  // toInt has to run first, because it sets ok. Text that isn't a number gives 0 and fails as
  // well.
  if (request.header("x-veverized-protocol").toInt(&ok) < 7 || !ok) return errorReply(426, u"upgrade-required"_qs);
  if (parts.size() != 2) return errorReply(404, u"not found"_qs);
  const QString &action = parts[1];
  // Shared by GET and POST, so POST must store the new version before calling it. Version 0 means
  // no consent, and acceptedAt is then null.
  const auto consentReply = [this, account] {
    const qint64 accepted = m_speechConsent.value(account->id);
    json::Object reply{{u"acceptedVersion"_qs, accepted}, {u"currentVersion"_qs, kStandInConsentVersion}};
    reply.insert(u"acceptedAt"_qs, accepted > 0 ? json::Value(isoNow()) : json::Value());
    return jsonReply(reply);
  };
  if (action == u"consent") {
    // Logged before the method and version checks, so refused consent calls are in the log too.
    m_speechRequests.append({request.method, request.path, {}, 200, {}, request.headerList, request.body});
    if (request.method == "GET") return consentReply();
    if (request.method != "POST") return errorReply(405, u"method-not-allowed"_qs);
    const std::optional<json::Object> body = bodyObject(request);
    const json::Value version = body ? body->value(u"version") : json::Value();
    // Accepts 0, 1 and 2. A missing or unreadable body leaves version null, which fails isInt.
    if (!version.isInt() || version.toInt() < 0 || version.toInt() > kStandInConsentVersion)
      return errorReply(400, u"bad-request"_qs);
    m_speechConsent.insert(account->id, version.toInt());
    return consentReply();
  }
  if (request.method != "POST") return errorReply(404, u"not found"_qs);
  if (action == u"transcribe") {
    if (request.body.isEmpty()) return errorReply(400, u"empty-audio"_qs);
    // An empty recording is turned away before this point and isn't logged; one refused for lack
    // of consent is.
    m_speechRequests.append({request.method, request.path, {}, 200, {}, request.headerList, request.body});
    // Consent to an older version isn't enough: with 1 stored and 2 current, the call is refused.
    if (m_speechConsentRequired && m_speechConsent.value(account->id) < kStandInConsentVersion)
      return errorReply(403, u"speech-consent-required"_qs);
    if (m_transcribeReply) return jsonReply(*m_transcribeReply);
    const QByteArray lang = request.header("x-speech-language");
    json::Array segments;
    // Segments follow each other without gaps, 1000 apart: two texts give 0 to 1000 and 1000 to
    // 2000.
    qint64 at = 0;
    for (const QString &text : std::as_const(m_transcribeTexts)) {
      segments.append(json::Object{{u"s"_qs, at}, {u"e"_qs, at + 1000}, {u"t"_qs, text}});
      at += 1000;
    }
    // The log already holds this request, and it counts every kind of call. After one consent
    // call, the first transcription is job-2.
    return jsonReply(json::Object{{u"jobId"_qs, u"job-"_qs + QString::number(m_speechRequests.size())},
                                  {u"lang"_qs, lang.isEmpty() ? u"en"_qs : QString::fromUtf8(lang)},
                                  {u"engine"_qs, u"stand-in/speech"_qs},
                                  {u"segments"_qs, segments}});
  }
  if (action != u"summarize" && action != u"rewrite") return errorReply(404, u"not found"_qs);
  m_speechRequests.append({request.method, request.path, {}, 200, {}, request.headerList, request.body});
  const std::optional<json::Object> body = bodyObject(request);
  if (!body) return errorReply(400, u"bad-request"_qs);
  const json::Value jobId = body->value(u"jobId");
  const json::Value text = body->value(u"text");
  // Any non-empty text passes as a job id; it isn't compared with the ids handed out above.
  if (!jobId.isString() || jobId.toString().isEmpty()) return errorReply(400, u"speech-job-unknown"_qs);
  if (!text.isString()) return errorReply(400, u"bad-request"_qs);
  if (action == u"rewrite") {
    const json::Value instruction = body->value(u"instruction");
    if (!instruction.isString()) return errorReply(400, u"bad-request"_qs);
    return jsonReply(json::Object{{u"engine"_qs, u"stand-in/rewrite"_qs},
                                  {u"text"_qs, instruction.toString() + u": "_qs + text.toString()}});
  }
  // A scripted summary is used only after the request has passed the checks, so a bad request
  // still fails.
  if (m_summaryReply) return jsonReply(*m_summaryReply);
  json::Array points;
  // "One. Two." becomes the points "One." and "Two."; pieces of nothing but spaces are dropped.
  for (const QString &sentence : text.toString().split(u'.', Qt::SkipEmptyParts)) {
    if (!sentence.trimmed().isEmpty()) points.append(sentence.trimmed() + u'.');
  }
  // Takes the first three words: "Call the bank today" gives "Call the bank".
  const QString title = text.toString().section(u' ', 0, 2);
  return jsonReply(json::Object{{u"engine"_qs, u"stand-in/summary"_qs}, {u"title"_qs, title}, {u"points"_qs, points}});
}

}  // namespace tuvo::standin
