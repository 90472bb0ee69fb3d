#pragma once

// The cloud route: one question, its context notes and the chat's history to the service's
// "ai/answer" under the account session, every way that can end turned into the answer or an
// AiFailure.
#include "ai/assistant/answer_provider.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

struct CloudAiClientConfig {
  // The service host; a path that does not end in "/" gets one.
  QUrl baseAddress;
  // The session's bearer token at the time of the call; none when nobody is signed in.
  std::function<std::optional<QString>()> sessionToken;
  QNetworkAccessManager *httpClient = nullptr;
  // The whole exchange, reply body included.
  std::chrono::milliseconds timeLimit{90000};
  // Replies above this size are unusable (read as offline, like a broken body).
  qint64 maxReplyBytes = 4 * 1024 * 1024;
};

class CloudAiClient final : public AnswerProvider {
public:
  explicit CloudAiClient(CloudAiClientConfig config);

  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override;
  // Adds the session and protocol headers, applies the time limit and reads the status:
  // the reply object of a 200; throws AiFailureException for everything else.
  QCoro::Task<json::Object> send(QNetworkRequest request, QByteArray body);

  // The body "ai/answer" is sent, as JSON text in UTF-8.
  [[nodiscard]] static QByteArray requestBody(const AnswerRequest &request);

private:
  CloudAiClientConfig m_config;
};

// "2026-03-07T09:05:02.000Z": UTC with milliseconds, or microseconds when they are not whole.
[[nodiscard]] QString isoEditTime(Instant at);

}  // namespace tuvo
