#pragma once

#include "core/json/json_value.h"
#include "voice/speech/transcriber.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <utility>

namespace tuvo {

// The service's request core as the speech engines need it: the signed-in client adds the
// authorization, accept and protocol headers, waits at most 300 s and throws its own
// failures (not signed in, rejected session, unreachable, server error).
class SpeechServiceClient {
public:
  using Headers = QList<std::pair<QByteArray, QByteArray>>;
  virtual ~SpeechServiceClient() = default;
  virtual QCoro::Task<json::Object> send(QByteArray method, QString path, QByteArray bytes, Headers headers) = 0;
};

// POST "speech/transcribe" with the recording's bytes as they are on disk.
QCoro::Task<json::Object> transcribeSpeech(SpeechServiceClient &client, QByteArray recording,
                                           std::optional<QString> language, QString requestId);
// The reply as a result: segments that do not read are skipped.
[[nodiscard]] TranscriptionResult transcriptionFromReply(const json::Object &reply);

class CloudTranscriber : public Transcriber {
public:
  static constexpr char16_t kSignIn[] = u"Sign in to have recordings transcribed for you.";
  // Gives nothing when nobody is signed in.
  using ClientGetter = std::function<std::shared_ptr<SpeechServiceClient>()>;

  explicit CloudTranscriber(ClientGetter client) : m_client(std::move(client)) {}

  QCoro::Task<TranscriberReadiness> readiness() override;
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override;

private:
  ClientGetter m_client;
};

}  // namespace tuvo
