#pragma once

// The device route: answers written by the summary model the voice notes already use, on
// this computer. This platform has no runtime for it, so the route is refused before this
// is asked; when asked, it answers through the one shared summariser.
#include "ai/assistant/answer_provider.h"
#include "core/observable.h"
#include "voice/transcription/summarisers.h"

#include <optional>

namespace tuvo {

class OnDeviceSummariser;

class OnDeviceModelService final : public Observable, public AnswerProvider {
  Q_OBJECT
public:
  static constexpr qsizetype kContextChars = 10922;

  // `downloads` (the model download manager) may be null; its changes are passed on.
  OnDeviceModelService(OnDeviceSummariser &summariser, Observable *downloads, QObject *parent = nullptr);

  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override;
  void refresh();
  // Unset until the first refresh.
  [[nodiscard]] std::optional<SummarizerReadiness> readiness() const { return m_readiness; }

private:
  OnDeviceSummariser &m_summariser;
  std::optional<SummarizerReadiness> m_readiness;
};

}  // namespace tuvo
