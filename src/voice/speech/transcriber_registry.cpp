/*
 * Finds the engine that transcribes a recording: the registry asks its engines in list order and
 * uses the first ready one, and the service forwards to either the registry or the cloud. No
 * answer is kept between calls, so an engine that becomes ready later is found at the next call.
 * When none is ready, the best-ranked answer travels in the exception.
 */
#include "voice/speech/transcriber_registry.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString transcriberReadinessName(TranscriberReadiness readiness) {
  switch (readiness) {
  case TranscriberReadiness::ready: return u"ready"_s;
  case TranscriberReadiness::preparing: return u"preparing"_s;
  case TranscriberReadiness::needsSystemFeature: return u"needsSystemFeature"_s;
  case TranscriberReadiness::needsDownload: return u"needsDownload"_s;
  case TranscriberReadiness::needsAccount: return u"needsAccount"_s;
  case TranscriberReadiness::unsupported: return u"unsupported"_s;
  }
  // Reached only by a value outside the enum; the switch covers every named one.
  return u"unsupported"_s;
}

int readinessRank(TranscriberReadiness readiness) {
  switch (readiness) {
  case TranscriberReadiness::ready: return 4;
  case TranscriberReadiness::needsSystemFeature: return 3;
  case TranscriberReadiness::needsDownload: return 2;
  case TranscriberReadiness::preparing: return 1;
  case TranscriberReadiness::needsAccount:
  case TranscriberReadiness::unsupported: return 0;
  }
  return 0;
}

QCoro::Task<TranscriberReadiness> TranscriberRegistry::readiness() {
  TranscriberReadiness best = TranscriberReadiness::unsupported;
  for (Transcriber *engine : m_engines) {
    const TranscriberReadiness answer = co_await engine->readiness();
    // Ready has the highest rank, so the engines after it need not be asked.
    if (answer == TranscriberReadiness::ready)
      co_return answer;
    // Only a higher rank replaces the best answer, so on a tie the earlier engine wins.
    // needsAccount shares rank 0 with the starting value and is therefore reported as unsupported.
    if (readinessRank(answer) > readinessRank(best))
      best = answer;
  }
  co_return best;
}

QCoro::Task<Transcriber *> TranscriberRegistry::pick() {
  // GCC 12 miscompiles co_await inside conditions and throw expressions: one per statement.
  for (Transcriber *engine : m_engines) {
    const TranscriberReadiness answer = co_await engine->readiness();
    if (answer == TranscriberReadiness::ready)
      co_return engine;
  }
  // The loop above kept none of the answers, so the engines are asked again for the one to report.
  const TranscriberReadiness best = co_await readiness();
  throw TranscriberUnavailable(best, QString::fromUtf16(kNoneReady));
}

QCoro::Task<TranscriptionResult> TranscriberRegistry::transcribe(QString file, std::optional<QString> language,
                                                                 QString requestId) {
  // When none is ready, the exception from pick leaves here and no engine sees the file.
  Transcriber *engine = co_await pick();
  TranscriptionResult result = co_await engine->transcribe(std::move(file), std::move(language), std::move(requestId));
  co_return result;
}

// Only an explicit device choice leads to the registry. A missing getter and a getter without an
// answer both give nullopt, which means the cloud.
Transcriber &TranscriptionService::chosen() const {
  const std::optional<TranscriptEngine> engine = m_engine ? m_engine() : std::nullopt;
  return engine == TranscriptEngine::device ? m_registry : m_cloud;
}

// Not a coroutine: the engine is chosen during the call and its own task is returned, so a later
// switch does not touch a task already handed out.
QCoro::Task<TranscriberReadiness> TranscriptionService::readiness() { return chosen().readiness(); }

QCoro::Task<TranscriptionResult> TranscriptionService::transcribe(QString file, std::optional<QString> language,
                                                                  QString requestId) {
  return chosen().transcribe(std::move(file), std::move(language), std::move(requestId));
}

}  // namespace tuvo
