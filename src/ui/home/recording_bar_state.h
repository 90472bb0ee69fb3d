#pragma once

#include "voice/recorder/voice_recorder.h"

#include <QList>
#include <QString>

#include <chrono>

namespace tuvo {

// Not starting, paused, interrupted or saving: the meter moves and the dot pulses.
[[nodiscard]] bool recordingIsLive(const RecorderState &state);

// The bar's words for the state; the last minute before the limit counts down.
[[nodiscard]] QString recordingStatusText(const RecorderState &state, std::chrono::microseconds elapsed);
[[nodiscard]] QString recordingStatusText(const RecorderState &state);

// Below this width the bar leaves out its status text (the meter shows it when it matters).
inline constexpr int kRecordingBarCompactBelow = 440;
[[nodiscard]] inline bool recordingBarCompact(int width) { return width < kRecordingBarCompactBelow; }

// The meter's window of the most recent levels, one per level sample of the recorder.
class RecordingLevels {
public:
  static constexpr int kCount = 40;

  RecordingLevels() : m_levels(kCount, 0.0) {}
  // Takes the state's level once per new sample; a new recording (or a sample count that went
  // back) starts flat.
  void update(const QString &recordingId, qint64 sampleCount, double level);
  [[nodiscard]] const QList<double> &levels() const { return m_levels; }

private:
  QList<double> m_levels;
  QString m_recordingId;
  qint64 m_sampleCount = 0;
};

}  // namespace tuvo
