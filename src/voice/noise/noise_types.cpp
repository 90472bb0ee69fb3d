/*
 * Turns the noise-removal enums into debug names and screen sentences, and builds the exception
 * that carries a failure kind with its message. The debug names come from tables indexed by the
 * enum's number, so each table must keep the order of its enum in the header.
 */
#include "voice/noise/noise_types.h"

#include <algorithm>

namespace tuvo {

QString noiseStageText(NoiseStage stage) {
  static const char *const names[] = {"off", "on", "downloading", "removing"};
  return u"NoiseStage."_qs + QString::fromLatin1(names[static_cast<int>(stage)]);
}

QString noiseProblemText(NoiseProblem problem) {
  static const char *const names[] = {"couldNotDownload", "notDownloaded", "noSpace", "failed"};
  // failed is the fourth enumerator, so index 3 gives "NoiseProblem.failed".
  return u"NoiseProblem."_qs + QString::fromLatin1(names[static_cast<int>(problem)]);
}

QString noiseProblemMessage(NoiseProblem problem) {
  switch (problem) {
    case NoiseProblem::couldNotDownload: return u"Couldn't download noise removal. Check your connection."_qs;
    case NoiseProblem::notDownloaded: return u"This recording hasn't downloaded yet. Try again when you're online."_qs;
    case NoiseProblem::noSpace: return u"Not enough space on this device to remove the noise."_qs;
    // Leaves the switch for the general sentence below, which also answers a value outside the
    // enum.
    case NoiseProblem::failed: break;
  }
  return u"Couldn't remove the noise."_qs;
}

// text() reads m_failure and m_message, so both must stay declared before m_what in the class.
NoiseRemovalException::NoiseRemovalException(NoiseRemovalFailure failure, QString message)
    : m_failure(failure), m_message(std::move(message)), m_what(text().toStdString()) {}

NoiseRemovalException NoiseRemovalException::halted() {
  return {NoiseRemovalFailure::halted, u"halted"_qs};
}

NoiseRemovalException NoiseRemovalException::cancelled() {
  return {NoiseRemovalFailure::cancelled, u"cancelled"_qs};
}

QString NoiseRemovalException::text() const {
  static const char *const names[] = {"halted", "cancelled", "model", "recording", "storage", "other"};
  return u"NoiseRemovalException("_qs + QString::fromLatin1(names[static_cast<int>(m_failure)]) + u"): "_qs +
         m_message;
}

}  // namespace tuvo
