#pragma once

// The speech engines' view of the signed-in cloud client: the voice pipeline sits below
// sync, so it names the requests it needs through a port that this adapter serves.
#include "voice/speech/cloud_transcriber.h"
#include "voice/transcription/speech_failure.h"

#include <memory>

namespace tuvo::sync {

class CloudServiceClient;

class CloudSpeechClient final : public SpeechServiceClient {
public:
  explicit CloudSpeechClient(std::shared_ptr<CloudServiceClient> client) : m_client(std::move(client)) {}

  QCoro::Task<json::Object> send(QByteArray method, QString path, QByteArray bytes, Headers headers) override;
  [[nodiscard]] const std::shared_ptr<CloudServiceClient> &client() const { return m_client; }

private:
  std::shared_ptr<CloudServiceClient> m_client;
};

// Names the client's failures for the voice pipeline; nothing for any other failure.
[[nodiscard]] std::optional<SpeechFailure> readSpeechFailure(const std::exception_ptr &error);

}  // namespace tuvo::sync
