#pragma once

// The person's own OpenRouter key as an answer route: the key lives only in the keyring, is
// checked with OpenRouter before it is kept, decides which of the three presets can be
// picked, and carries questions to "chat/completions". The key is never logged.
#include "ai/assistant/answer_provider.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

class SecureStore;

struct OpenRouterClientConfig {
  QUrl base;        // OpenRouter's API; a path that does not end in "/" gets one
  QString referer;  // the service's web address, sent as "http-referer"
  SecureStore *secrets = nullptr;
  QNetworkAccessManager *httpClient = nullptr;
  std::chrono::milliseconds answerLimit{120000};
  std::chrono::milliseconds checkLimit{20000};  // the key check and the model list
  qint64 maxReplyBytes = 4 * 1024 * 1024;
};

// How a key check ended.
enum class KeyCheck {
  kept,        // accepted and in the keyring
  notKept,     // accepted, but the keyring would not keep it: it works until the app quits
  refused,     // OpenRouter said no
  unreachable  // no answer (time-out, network, a server failing): nothing changed
};
[[nodiscard]] inline bool accepted(KeyCheck check) {
  return check == KeyCheck::kept || check == KeyCheck::notKept;
}

class OpenRouterClient final : public QObject, public AnswerProvider {
  Q_OBJECT
public:
  static constexpr char16_t kKeyEntry[] = u"veverized.openRouterKey";
  // Keys are short printable text; anything else is refused before it is sent anywhere.
  static constexpr qsizetype kMaxKeyChars = 1024;

  explicit OpenRouterClient(OpenRouterClientConfig config, QObject *parent = nullptr);

  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override;
  QCoro::Task<KeyCheck> checkAndSaveKey(QString candidate);
  QCoro::Task<void> refreshModels();
  QCoro::Task<void> loadKey();
  QCoro::Task<void> removeKey();

  [[nodiscard]] ProviderStatus status() const;
  [[nodiscard]] bool hasKey() const { return m_key.has_value(); }
  [[nodiscard]] bool keyRejected() const { return m_rejected; }
  [[nodiscard]] const QList<ModelOption> &models() const { return m_models; }

  // The body "chat/completions" is sent, as JSON text in UTF-8.
  [[nodiscard]] static QByteArray requestBody(const ModelOption &option, const AnswerRequest &request);

private:
  [[nodiscard]] QUrl at(const QString &path) const;

  OpenRouterClientConfig m_config;
  std::optional<QString> m_key;
  bool m_rejected = false;
  QList<ModelOption> m_models;
};

}  // namespace tuvo
