/*
 * Both answers are fixed: no recogniser is asked and the arguments are not used.
 */
#include "voice/speech/system_transcriber.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QCoro::Task<TranscriberReadiness> SystemTranscriber::readiness() { co_return TranscriberReadiness::unsupported; }

// The co_return is never reached but makes this a coroutine, so the exception is kept in the task
// and surfaces when that is awaited.
QCoro::Task<TranscriptionResult> SystemTranscriber::transcribe(QString, std::optional<QString>, QString) {
  throw TranscriberUnavailable(TranscriberReadiness::unsupported, u"This device cannot transcribe on its own."_s);
  co_return {};
}

}  // namespace tuvo
