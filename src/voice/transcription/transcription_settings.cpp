/*
 * Works out what the settings page displays from the stored engine, the policy, the sign-in state
 * and the account's consent, and carries the page's choices back. The getters compute their answer
 * from m_inputs and a few cached members, so listeners simply read again after notifyChanged().
 * Choosing the cloud runs through changeSpeechConsent() before the engine is stored. Coroutines
 * hold a QPointer and test it after waiting, because this object may be destroyed while they are
 * suspended.
 */
#include "voice/transcription/transcription_settings.h"

#include "voice/transcription/engine_policy.h"
#include "voice/transcription/transcription_queue.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

TranscriptionSettings::TranscriptionSettings(TranscriptionSettingsInputs inputs, QObject *parent)
    : Observable(parent), m_inputs(std::move(inputs)) {
  // Use m_inputs from here on; the parameter has been moved from.
  Q_ASSERT(m_inputs.settings);
  connect(m_inputs.settings, &Observable::changed, this, &TranscriptionSettings::notifyChanged);
  if (m_inputs.policy) connect(m_inputs.policy, &Observable::changed, this, &TranscriptionSettings::notifyChanged);
}

bool TranscriptionSettings::signedIn() const { return m_inputs.client && m_inputs.client() != nullptr; }

bool TranscriptionSettings::pageShown() const { return !m_inputs.screen.shown || m_inputs.screen.shown(); }

void TranscriptionSettings::setDeviceReadiness(bool transcriberReady, std::optional<bool> speechModelReady) {
  // Unknown and false differ here, so nullopt to false still notifies, although choices() treats
  // them alike.
  if (transcriberReady == m_transcriberReady && speechModelReady == m_speechModelReady) return;
  m_transcriberReady = transcriberReady;
  m_speechModelReady = speechModelReady;
  notifyChanged();
}

TranscriptEngine TranscriptionSettings::shownEngine() const {
  // Signed in, the chosen engine is the one the queue runs, whatever the consent reply says:
  // the service itself refuses cloud work that needs a consent. Signed out, the cloud cannot run.
  if (!signedIn()) return TranscriptEngine::device;
  return m_inputs.policy ? m_inputs.policy->effectiveTranscriber() : m_inputs.settings->transcriptEngine();
}

QList<TranscribeWithChoice> TranscriptionSettings::choices() const {
  // Either one is enough: false with true enables the device, while false with nullopt does not.
  const bool deviceEnabled = m_transcriberReady || m_speechModelReady.value_or(false);
  return {
      {TranscriptEngine::cloud, u"transcribe-with-cloud"_s, u"Cloud"_s, signedIn() && !m_consentBusy},
      {TranscriptEngine::device, u"transcribe-with-device"_s, u"This device"_s, deviceEnabled},
  };
}

QString TranscriptionSettings::subtitle() const {
  return signedIn() ? u"Cloud is quicker. This device works offline"_s
                    : u"Cloud needs you signed in. This device works offline"_s;
}

QString TranscriptionSettings::valueText() const {
  return shownEngine() == TranscriptEngine::cloud ? u"Cloud"_s : u"This device"_s;
}

QCoro::Task<void> TranscriptionSettings::fetchConsent() {
  // The local shared_ptr keeps the client alive across the co_await, even if the account signs
  // out.
  const std::shared_ptr<SpeechServiceClient> client = m_inputs.client ? m_inputs.client() : nullptr;
  if (!client) co_return;
  QPointer<TranscriptionSettings> self(this);
  std::optional<SpeechConsent> consent;
  try {
    consent = co_await getSpeechConsent(*client);
  } catch (...) {
    co_return;  // stays unknown
  }
  if (!self) co_return;
  m_consent = consent;
  notifyChanged();
}

QCoro::Task<bool> TranscriptionSettings::changeSpeechConsent(bool grant) {
  std::shared_ptr<SpeechServiceClient> client = m_inputs.client ? m_inputs.client() : nullptr;
  if (!client || m_consentBusy) co_return false;
  // Set before the first suspension, so a second call made meanwhile returns false without sending
  // anything.
  m_consentBusy = true;
  m_consentError.reset();
  notifyChanged();
  QPointer<TranscriptionSettings> self(this);
  // Called only while the page is shown.
  auto onError = [self](const QString &text) {
    // No notification here: the one after the co_await publishes the text.
    if (TranscriptionSettings *settings = self.data()) settings->m_consentError = text;
  };
  const std::optional<SpeechConsent> consent = co_await setCloudTranscription(
      grant, m_inputs.screen, std::move(onError), m_inputs.settings, std::move(client), m_inputs.failures);
  if (!self) co_return false;
  if (pageShown()) {
    m_consentBusy = false;
    if (consent) m_consent = consent;
    notifyChanged();
  }
  // No reply gives false for both directions; a withdrawal gives true once holds() is false.
  co_return consent && consent->holds() == grant;
}

QCoro::Task<void> TranscriptionSettings::chooseTranscriptEngine(TranscriptEngine engine) {
  QPointer<TranscriptionSettings> self(this);
  if (engine == TranscriptEngine::cloud) {
    if (m_consentBusy || !signedIn()) co_return;
    if (!consentGranted()) {
      const bool granted = co_await changeSpeechConsent(true);
      if (!self || !granted || !pageShown()) co_return;
    }
  }
  // Stored before the retry, so the queue's work meets the new choice. The device engine comes
  // straight here, with no consent needed.
  m_inputs.settings->setTranscriptEngine(engine);
  if (TranscriptionQueue *queue = m_inputs.queue) co_await queue->retryAll();
}

}  // namespace tuvo
