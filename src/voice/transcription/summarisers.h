#pragma once

#include "voice/speech/cloud_transcriber.h"
#include "voice/voice_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tuvo {

enum class SummarizerReadiness { ready, preparing, needsSystemFeature, needsDownload, needsAccount, unsupported };
[[nodiscard]] QString summarizerReadinessName(SummarizerReadiness readiness);

// Every summariser's refusal; the message is shown to the person.
class SummariserUnavailable : public std::exception {
public:
  SummariserUnavailable(SummarizerReadiness readiness, QString message)
      : m_readiness(readiness), m_message(std::move(message)), m_what(m_message.toStdString()) {}
  [[nodiscard]] SummarizerReadiness readiness() const { return m_readiness; }
  [[nodiscard]] const QString &message() const { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  SummarizerReadiness m_readiness;
  QString m_message;
  std::string m_what;
};

struct SummaryResult {
  QString engine;
  QString title;
  QStringList points;
  friend bool operator==(const SummaryResult &, const SummaryResult &) = default;
};

// Writes the summary of a transcript and rewrites a transcript by an instruction. The job id
// is the cloud's id of the recording's transcription: the cloud engine needs it.
class Summariser {
public:
  virtual ~Summariser() = default;
  [[nodiscard]] virtual SummarizerReadiness readiness() const = 0;
  [[nodiscard]] virtual bool supports(const QString &language) const = 0;
  virtual QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                               QString language, QString text) = 0;
  virtual QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                                       QString text) = 0;
};

// The operating system's own model: none on this platform.
class SystemSummariser final : public Summariser {
public:
  static constexpr char16_t kNotAvailable[] = u"Apple Intelligence is not available on this device.";
  [[nodiscard]] SummarizerReadiness readiness() const override { return SummarizerReadiness::unsupported; }
  [[nodiscard]] bool supports(const QString &) const override { return true; }
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override;
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override;
  QCoro::Task<QString> answer(QString instructions, QString prompt);
};

// The engines on this device, asked in order: the first ready one that supports the language.
class SummariserRegistry final : public Summariser {
public:
  static constexpr char16_t kNoneReady[] = u"No summariser is ready on this device.";
  // Not owned; [system, on-device] in the application.
  explicit SummariserRegistry(QList<Summariser *> engines) : m_engines(std::move(engines)) {}

  // Throws SummariserUnavailable when no engine fits.
  [[nodiscard]] Summariser &pick(const QString &language) const;
  [[nodiscard]] SummarizerReadiness readiness() const override;
  [[nodiscard]] bool supports(const QString &language) const override;
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override;
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override;

private:
  QList<Summariser *> m_engines;
};

// "speech/summarize" and "speech/rewrite" of the signed-in account.
class CloudSummariser final : public Summariser {
public:
  static constexpr char16_t kSignIn[] = u"Sign in to have summaries written for you.";
  static constexpr char16_t kNoJob[] = u"Transcribe this recording again to write from it.";
  using ClientGetter = std::function<std::shared_ptr<SpeechServiceClient>()>;

  explicit CloudSummariser(ClientGetter client) : m_client(std::move(client)) {}
  [[nodiscard]] SummarizerReadiness readiness() const override;
  [[nodiscard]] bool supports(const QString &) const override { return true; }
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override;
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override;

private:
  std::shared_ptr<SpeechServiceClient> clientOrThrow(const std::optional<QString> &jobId) const;
  ClientGetter m_client;
};

// The registry or the cloud, chosen again at every call by the effective summary engine.
class SummaryService final : public Summariser {
public:
  using EngineGetter = std::function<SummaryEngine()>;
  SummaryService(EngineGetter engine, Summariser &cloud, Summariser &registry)
      : m_engine(std::move(engine)), m_cloud(cloud), m_registry(registry) {}

  [[nodiscard]] Summariser &chosen() const;
  [[nodiscard]] SummarizerReadiness readiness() const override { return chosen().readiness(); }
  [[nodiscard]] bool supports(const QString &language) const override { return chosen().supports(language); }
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override;
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override;

private:
  EngineGetter m_engine;
  Summariser &m_cloud;
  Summariser &m_registry;
};

// A JSON request of the speech endpoints, through the raw-bytes port of the client.
QCoro::Task<json::Object> sendSpeechJson(SpeechServiceClient &client, QByteArray method, QString path,
                                         std::optional<json::Object> body);

}  // namespace tuvo
