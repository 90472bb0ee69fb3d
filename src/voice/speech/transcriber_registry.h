#pragma once

#include "voice/speech/transcriber.h"
#include "voice/voice_settings.h"

#include <functional>

namespace tuvo {

// The engines that run on this device, asked in order: the first ready one transcribes.
class TranscriberRegistry : public Transcriber {
public:
  static constexpr char16_t kNoneReady[] = u"No transcriber is ready on this device.";

  // Not owned; [system, on-device] in the application.
  explicit TranscriberRegistry(QList<Transcriber *> engines) : m_engines(std::move(engines)) {}

  QCoro::Task<TranscriberReadiness> readiness() override;
  // Throws TranscriberUnavailable with the registry's readiness when none is ready.
  QCoro::Task<Transcriber *> pick();
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override;

private:
  QList<Transcriber *> m_engines;
};

// The registry or the cloud, chosen again at every call by the effective engine.
class TranscriptionService : public Transcriber {
public:
  // An empty getter means the cloud.
  using EngineGetter = std::function<std::optional<TranscriptEngine>()>;

  TranscriptionService(EngineGetter engine, Transcriber &cloud, Transcriber &registry)
      : m_engine(std::move(engine)), m_cloud(cloud), m_registry(registry) {}

  [[nodiscard]] Transcriber &chosen() const;
  QCoro::Task<TranscriberReadiness> readiness() override;
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override;

private:
  EngineGetter m_engine;
  Transcriber &m_cloud;
  Transcriber &m_registry;
};

}  // namespace tuvo
