/*
 * Answers "ai/answer" with canned text, so clients can be exercised without a model. A request is
 * logged first, then checked for session, protocol, method and body shape in that order, and the
 * first failed check decides the error. What passes is turned into an AiQuestion and answered from
 * the queue, the script or the built-in default. The log, queue and script are Service members
 * that tests set and read through its hooks.
 */
#include "testing/stand_in/service.h"

namespace tuvo::standin {

namespace {

QString defaultAnswer(const AiQuestion &asked) {
  // Both conditions must hold: the same prompt with two notes falls through to the counting
  // answer.
  if (asked.question.startsWith(u"Translate all of ") && asked.notes.size() == 1) {
    const json::Value text = asked.notes.first().toObject().value(u"text");
    QStringList lines = text.toString().split(u'\n');
    for (QString &line : lines) {
      // Blank lines stay untouched, so the line count is kept: "a\n\nb" becomes "a
      // (translated)\n\nb (translated)".
      if (!line.trimmed().isEmpty()) line += u" (translated)"_qs;
    }
    return lines.join(u'\n');
  }
  return u"The stand-in read "_qs + QString::number(asked.notes.size()) + u" notes."_qs;
}

}  // namespace

// "ai/answer" {question, notes [{title, text, edited}], history [{role, text}]}: {"answer"}.
// Needs a live session (401 "unauthorized") and the protocol header (426), like the real
// service; the shape of the request is checked so a client that sends less is told.
HttpResponse Service::aiRoute(const HttpRequest &request) {
  // Recorded before any check, so refused requests show up in aiRequests() too; status stays 0
  // because no answer exists yet.
  m_aiRequests.append({request.method, request.path, {}, 0, {}, request.headerList, request.body});
  if (!sessionAccount(request)) return jsonReply(json::Object{{u"error"_qs, u"unauthorized"_qs}}, 401);
  bool ok = false;
  if (request.header("x-veverized-protocol").toInt(&ok) < 7 || !ok) return errorReply(426, u"upgrade-required"_qs);
  if (request.method != "POST") return errorReply(405, u"method-not-allowed"_qs);
  const std::optional<json::Object> body = bodyObject(request);
  if (!body) return errorReply(400, u"bad-request"_qs);
  const json::Value question = body->value(u"question");
  const json::Value notes = body->value(u"notes");
  const json::Value history = body->value(u"history");
  if (!question.isString() || !notes.isArray() || !history.isArray()) return errorReply(400, u"bad-request"_qs);
  for (const json::Value &note : notes.toArray()) {
    const json::Object n = note.toObject();
    if (!n.value(u"title").isString() || !n.value(u"text").isString() || !n.value(u"edited").isString())
      return errorReply(400, u"bad-request"_qs);
  }
  for (const json::Value &message : history.toArray()) {
    const json::Object m = message.toObject();
    const QString role = m.value(u"role").toString();
    if ((role != u"user" && role != u"assistant") || !m.value(u"text").isString())
      return errorReply(400, u"bad-request"_qs);
  }
  const AiQuestion asked{question.toString(), notes.toArray(), history.toArray()};
  // takeFirst uses the answer up, and only a request that passed every check gets here, so a
  // refused one costs no queued answer.
  const QString answer = !m_answerQueue.isEmpty() ? m_answerQueue.takeFirst()
                         : m_answerScript       ? m_answerScript(asked)
                                                : defaultAnswer(asked);
  return jsonReply(json::Object{{u"answer"_qs, answer}, {u"engine"_qs, u"stand-in/answer"_qs}});
}

}  // namespace tuvo::standin
