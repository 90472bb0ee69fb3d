#include "testing/stand_in/service.h"

namespace tuvo::standin {

// "speech/transcribe": the body is the recording as it is. Needs a live session and the
// protocol header, like the real service; answers the scripted reply, or by default one
// segment per scripted text with the request's language.
HttpResponse Service::speechRoute(const HttpRequest &request, const QStringList &parts) {
  if (!sessionAccount(request))
    return jsonReply(json::Object{{u"error"_qs, u"unauthorized"_qs}}, 401);
  bool ok = false;
  if (request.header("x-veverized-protocol").toInt(&ok) < 7 || !ok) return errorReply(426, u"upgrade-required"_qs);
  if (parts.size() != 2 || parts[1] != u"transcribe" || request.method != "POST") return errorReply(404, u"not found"_qs);
  if (request.body.isEmpty()) return errorReply(400, u"empty-audio"_qs);
  m_speechRequests.append({request.method, request.path, {}, 200, {}, request.headerList, request.body});
  if (m_transcribeReply) return jsonReply(*m_transcribeReply);
  const QByteArray lang = request.header("x-speech-language");
  json::Array segments;
  qint64 at = 0;
  for (const QString &text : std::as_const(m_transcribeTexts)) {
    segments.append(json::Object{{u"s"_qs, at}, {u"e"_qs, at + 1000}, {u"t"_qs, text}});
    at += 1000;
  }
  return jsonReply(json::Object{{u"jobId"_qs, u"job-"_qs + QString::number(m_speechRequests.size())},
                                {u"lang"_qs, lang.isEmpty() ? u"en"_qs : QString::fromUtf8(lang)},
                                {u"engine"_qs, u"stand-in/speech"_qs},
                                {u"segments"_qs, segments}});
}

}  // namespace tuvo::standin
