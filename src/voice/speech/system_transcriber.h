#pragma once

#include "voice/speech/transcriber.h"

#include <functional>

namespace tuvo {

// The operating system's recogniser behind the channel "veverized/transcription". Linux has
// none, so it always answers unsupported and the channel is never called.
class SystemTranscriber : public Transcriber {
public:
  static constexpr char16_t kChannel[] = u"veverized/transcription";
  using LanguageGetter = std::function<std::optional<QString>()>;

  explicit SystemTranscriber(LanguageGetter language) : m_language(std::move(language)) {}

  QCoro::Task<TranscriberReadiness> readiness() override;
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override;

private:
  LanguageGetter m_language;
};

}  // namespace tuvo
