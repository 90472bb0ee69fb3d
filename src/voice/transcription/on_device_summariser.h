#pragma once

#include "core/time/scheduler.h"
#include "voice/transcription/summarisers.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <memory>

namespace tuvo {

// The on-device language-model runtime: one open model, conversations on it.
class LlmConversation {
public:
  virtual ~LlmConversation() = default;
  // Sends one text and gives the whole answer.
  virtual QCoro::Task<QString> send(QString text) = 0;
  virtual void close() = 0;
};

class LlmModel {
public:
  virtual ~LlmModel() = default;
  virtual std::unique_ptr<LlmConversation> openConversation(int replyTokens, double temperature, double topP) = 0;
  virtual void close() = 0;
};

class LlmRuntime {
public:
  virtual ~LlmRuntime() = default;
  virtual QCoro::Task<void> initialise() = 0;
  // Installs the model file and opens it on the GPU back end.
  virtual QCoro::Task<std::unique_ptr<LlmModel>> open(QString file, int maxTokens) = 0;
};

struct OnDeviceSummariserOptions {
  LlmRuntime *runtime = nullptr;  // none on this platform
  // Refreshes the model manager and tells whether the summary model is installed.
  std::function<bool()> modelReady;
  QString modelFolder;  // the summary model's folder
  Scheduler *scheduler = nullptr;
  std::chrono::milliseconds idle{120000};
};

// The summary model of the device. It never summarises here (its readiness is
// `unsupported`); its free-form answers serve the assistant. One model load is shared,
// generations never overlap, and the model is closed after two idle minutes.
class OnDeviceSummariser final : public QObject, public Summariser {
  Q_OBJECT
public:
  static constexpr char16_t kNeedsDownload[] = u"Download the summary model to write summaries on this device.";
  static constexpr char16_t kModelMissing[] = u"The summary model is not on this device.";
  static constexpr char16_t kNothing[] = u"The model came back with nothing.";
  static constexpr char16_t kUnsupported[] = u"No summariser is ready on this device.";
  static constexpr char kModelFile[] = "gemma-4-E2B-it.litertlm";
  static constexpr int kMaxTokens = 4096;
  static constexpr int kAnswerTokens = 520;

  explicit OnDeviceSummariser(OnDeviceSummariserOptions options, QObject *parent = nullptr);
  ~OnDeviceSummariser() override;

  [[nodiscard]] SummarizerReadiness readiness() const override { return SummarizerReadiness::unsupported; }
  [[nodiscard]] bool supports(const QString &) const override { return true; }
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override;
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override;

  QCoro::Task<QString> answer(QString instructions, QString prompt);
  void unload();
  [[nodiscard]] bool isLoaded() const { return m_model != nullptr; }

private:
  QCoro::Task<QString> generate(QString prompt, int tokenLimit);
  QCoro::Task<LlmModel *> load();
  QCoro::Task<void> runLoad(std::shared_ptr<QPromise<void>> done);

  OnDeviceSummariserOptions m_options;
  Scheduler *m_scheduler;
  std::unique_ptr<LlmModel> m_model;
  std::optional<QFuture<void>> m_loading;
  std::optional<QFuture<void>> m_running;
  TimerHandle m_idle;
};

}  // namespace tuvo
