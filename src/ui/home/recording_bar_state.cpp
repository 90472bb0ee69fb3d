/*
 * Derives the recording bar's words from the recorder's flags and elapsed time, and keeps a window
 * of meter levels that scrolls by one place per update with a new sample count.
 */
#include "ui/home/recording_bar_state.h"

#include "core/text/formatters.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

constexpr std::chrono::microseconds kRecordingCountdownFrom{1'740'000'000};
constexpr std::chrono::microseconds kRecordingLimitMicros{1'800'000'000};

}  // namespace

bool recordingIsLive(const RecorderState &state) {
  return !state.starting && !state.paused && !state.interrupted && !state.saving;
}

QString recordingStatusText(const RecorderState &state, std::chrono::microseconds elapsed) {
  // The order decides which words win when several flags are set: saving while paused reads as
  // saving.
  if (state.saving) return QStringLiteral("Saving voice note\u2026");
  if (state.starting) return QStringLiteral("Starting\u2026");
  if (state.interrupted) return QStringLiteral("Recording interrupted");
  if (state.paused) return QStringLiteral("Recording paused");
  if (state.silent) return QStringLiteral("Microphone is silent");
  if (elapsed < kRecordingCountdownFrom) return QStringLiteral("Recording");
  const auto left = std::max(std::chrono::microseconds{0}, kRecordingLimitMicros - elapsed);
  return formatDuration(left) + QStringLiteral(" left");
}

QString recordingStatusText(const RecorderState &state) {
  return recordingStatusText(state, std::chrono::duration_cast<std::chrono::microseconds>(state.elapsed));
}

void RecordingLevels::update(const QString &recordingId, qint64 sampleCount, double level) {
  if (recordingId != m_recordingId || sampleCount < m_sampleCount) {
    m_levels = QList<double>(kCount, 0.0);
    m_recordingId = recordingId;
    m_sampleCount = 0;
  }
  // A repeated count does not scroll the meter, and a new recording still at count 0 stops here
  // with a flat window.
  if (sampleCount == m_sampleCount) return;
  m_levels.removeFirst();
  // NaN is replaced before the clamp, which would let it through.
  m_levels.append(std::clamp(std::isnan(level) ? 0.0 : level, 0.0, 1.0));
  m_sampleCount = sampleCount;
}

}  // namespace tuvo
