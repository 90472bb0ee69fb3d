#pragma once

#include "core/observable.h"
#include "voice/voice_settings.h"

namespace tuvo {

// Which engine transcribes and which writes summaries: the ones chosen in the voice
// settings. Tells its listeners only when one of the two changes.
class TranscriptionEnginePolicy : public Observable {
  Q_OBJECT
public:
  explicit TranscriptionEnginePolicy(VoiceSettings &settings, QObject *parent = nullptr);

  [[nodiscard]] TranscriptEngine effectiveTranscriber() const { return m_transcriber; }
  [[nodiscard]] SummaryEngine effectiveSummariser() const { return m_summariser; }
  // Stops listening to the settings.
  void dispose();

private:
  void onSettingsChanged();

  VoiceSettings *m_settings;
  TranscriptEngine m_transcriber;
  SummaryEngine m_summariser;
  QMetaObject::Connection m_connection;
};

}  // namespace tuvo
