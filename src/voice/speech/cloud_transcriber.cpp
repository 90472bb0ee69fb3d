/*
 * Sends a recording to the speech service in one POST and turns the JSON reply into a
 * TranscriptionResult. CloudTranscriber obtains the client through its getter on each call, so a
 * sign-in or sign-out counts from the next call on. The file is read whole before the request
 * starts, and failures thrown by the client pass through to the caller unchanged.
 */
#include "voice/speech/cloud_transcriber.h"

#include <QFile>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Built outside the coroutine: GCC 12 frees the temporaries of a braced list inside one twice.
SpeechServiceClient::Headers transcribeHeaders(const std::optional<QString> &language, const QString &requestId) {
  SpeechServiceClient::Headers headers{
      {"content-type", "audio/mp4"},
      {"x-speech-request-id", requestId.toUtf8()},
  };
  // Without a language the header is left out altogether rather than sent empty.
  if (language)
    headers.append(std::pair<QByteArray, QByteArray>("x-speech-language", language->toUtf8()));
  headers.append(std::pair<QByteArray, QByteArray>("x-speech-model", "microsoft/mai-transcribe-2"));
  return headers;
}

}  // namespace

QCoro::Task<json::Object> transcribeSpeech(SpeechServiceClient &client, QByteArray recording,
                                           std::optional<QString> language, QString requestId) {
  SpeechServiceClient::Headers headers = transcribeHeaders(language, requestId);
  json::Object reply = co_await client.send("POST", u"speech/transcribe"_s, std::move(recording), std::move(headers));
  co_return reply;
}

namespace {

// Flattens a scalar to text, so a field that arrives as 3 or true reads as "3" or "true". Null,
// arrays and objects give an empty string.
QString cloudReplyText(const json::Value &value) {
  switch (value.type()) {
  case json::Type::String: return value.toString();
  case json::Type::Int: return QString::number(value.toInt());
  case json::Type::Double: return QString::number(value.toDouble());
  case json::Type::Bool: return value.toBool() ? u"true"_s : u"false"_s;
  default: return {};
  }
}

}  // namespace

TranscriptionResult transcriptionFromReply(const json::Object &reply) {
  TranscriptionResult result;
  result.engine = cloudReplyText(reply.value(u"engine"));
  result.language = cloudReplyText(reply.value(u"lang"));
  const json::Value jobId = reply.value(u"jobId");
  // A null job id leaves the result's field as constructed, which keeps it distinct from an id
  // that was given.
  if (!jobId.isNull())
    result.jobId = cloudReplyText(jobId);
  const json::Value segments = reply.value(u"segments");
  if (segments.isArray()) {
    for (const json::Value &entry : segments.toArray()) {
      if (auto segment = TranscriptSegment::fromJson(entry))
        result.segments.append(*segment);
    }
  }
  return result;
}

QCoro::Task<TranscriberReadiness> CloudTranscriber::readiness() {
  co_return m_client && m_client() ? TranscriberReadiness::ready : TranscriberReadiness::needsAccount;
}

QCoro::Task<TranscriptionResult> CloudTranscriber::transcribe(QString file, std::optional<QString> language,
                                                              QString requestId) {
  // transcribeSpeech takes the client by reference, so this shared_ptr has to live across the
  // co_await below to keep the client alive until the reply is in. An empty getter is tested first
  // because calling an empty std::function throws.
  std::shared_ptr<SpeechServiceClient> client = m_client ? m_client() : nullptr;
  if (!client)
    throw TranscriberUnavailable(TranscriberReadiness::needsAccount, QString::fromUtf16(kSignIn));
  // A recording is at most 30 minutes of AAC, a few megabytes: read in one go.
  QFile recording(file);
  if (!recording.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the recording: " + recording.errorString().toStdString());
  QByteArray bytes = recording.readAll();
  recording.close();
  const json::Object reply =
      co_await transcribeSpeech(*client, std::move(bytes), std::move(language), std::move(requestId));
  co_return transcriptionFromReply(reply);
}

}  // namespace tuvo
