/*
 * Keeps a copy of the two engine choices from the voice settings and passes a settings change on
 * only when one of them differs.
 */
#include "voice/transcription/engine_policy.h"

namespace tuvo {

TranscriptionEnginePolicy::TranscriptionEnginePolicy(VoiceSettings &settings, QObject *parent)
    : Observable(parent),
      m_settings(&settings),
      m_transcriber(settings.transcriptEngine()),
      m_summariser(settings.summaryEngine()) {
  m_connection = connect(&settings, &Observable::changed, this, &TranscriptionEnginePolicy::onSettingsChanged);
}

void TranscriptionEnginePolicy::onSettingsChanged() {
  if (!m_settings) return;
  const TranscriptEngine transcriber = m_settings->transcriptEngine();
  const SummaryEngine summariser = m_settings->summaryEngine();
  if (transcriber == m_transcriber && summariser == m_summariser) return;
  // Updated before notifyChanged, so a listener that reads the engines during the call gets the
  // new ones.
  m_transcriber = transcriber;
  m_summariser = summariser;
  notifyChanged();
}

void TranscriptionEnginePolicy::dispose() {
  disconnect(m_connection);
  m_settings = nullptr;
  // Drops this object's own listeners as well as the settings connection.
  disconnect(this, &Observable::changed, nullptr, nullptr);
}

}  // namespace tuvo
