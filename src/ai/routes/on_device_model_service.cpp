#include "ai/routes/on_device_model_service.h"

#include "voice/transcription/on_device_summariser.h"

namespace tuvo {

OnDeviceModelService::OnDeviceModelService(OnDeviceSummariser &summariser, Observable *downloads, QObject *parent)
    : Observable(parent), m_summariser(summariser) {
  if (downloads) connect(downloads, &Observable::changed, this, [this] { notifyChanged(); });
}

void OnDeviceModelService::refresh() {
  m_readiness = SummarizerReadiness::unsupported;
  notifyChanged();
}

QCoro::Task<QString> OnDeviceModelService::answer(ModelOption, AnswerRequest request) {
  try {
    // The summariser joins them with two line feeds and runs one generation at a time,
    // voice summaries included.
    QString answered = co_await m_summariser.answer(assistantSystemPrompt(request.at), buildAnswerEnvelope(request));
    co_return answered;
  } catch (const SummariserUnavailable &error) {
    throw AiFailureException(AiError{error.message(), true});
  }
}

}  // namespace tuvo
