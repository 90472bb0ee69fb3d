#include "sync/client/cloud_speech_client.h"

#include "sync/client/cloud_service_client.h"

namespace tuvo::sync {

QCoro::Task<json::Object> CloudSpeechClient::send(QByteArray method, QString path, QByteArray bytes, Headers headers) {
  // Keeps the client alive across the request even when the session changes meanwhile.
  const std::shared_ptr<CloudServiceClient> client = m_client;
  json::Object reply = co_await client->send(std::move(method), std::move(path), std::nullopt, std::move(bytes),
                                             std::move(headers));
  co_return reply;
}

}  // namespace tuvo::sync
