#pragma once

#include "core/observable.h"
#include "voice/transcription/speech_consent.h"
#include "voice/voice_settings.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class SpeechServiceClient;
class TranscriptionEnginePolicy;
class TranscriptionQueue;

// One segment of the "Transcribe with" choice.
struct TranscribeWithChoice {
  TranscriptEngine engine;
  QString key;
  QString label;
  bool enabled = false;
  friend bool operator==(const TranscribeWithChoice &, const TranscribeWithChoice &) = default;
};

struct TranscriptionSettingsInputs {
  VoiceSettings *settings = nullptr;            // required
  TranscriptionEnginePolicy *policy = nullptr;  // none: the stored engine is shown
  TranscriptionQueue *queue = nullptr;          // none: nothing is retried after a choice
  // The signed-in client; none while nobody is signed in.
  std::function<std::shared_ptr<SpeechServiceClient>()> client;
  SpeechFailureReader failures;
  // The settings page: its consent dialog, toasts and whether it is still shown.
  SpeechConsentScreen screen;
};

// What the settings page shows and does for the transcription engine and the cloud consent.
// Tells its listeners whenever something it shows changed.
class TranscriptionSettings : public Observable {
  Q_OBJECT
public:
  explicit TranscriptionSettings(TranscriptionSettingsInputs inputs, QObject *parent = nullptr);

  [[nodiscard]] bool signedIn() const;
  [[nodiscard]] const std::optional<SpeechConsent> &speechConsent() const { return m_consent; }
  [[nodiscard]] bool consentGranted() const { return m_consent && m_consent->holds(); }
  [[nodiscard]] bool consentBusy() const { return m_consentBusy; }
  [[nodiscard]] const std::optional<QString> &consentError() const { return m_consentError; }

  // The device engine can run: the transcriber is ready, or its speech model is downloaded.
  void setDeviceReadiness(bool transcriberReady, std::optional<bool> speechModelReady);

  // The engine that runs: the chosen one while signed in, else the device.
  [[nodiscard]] TranscriptEngine shownEngine() const;
  [[nodiscard]] QList<TranscribeWithChoice> choices() const;
  [[nodiscard]] QString subtitle() const;
  [[nodiscard]] QString valueText() const;

  // Reads the account's consent when signed in; a failure leaves it unknown.
  QCoro::Task<void> fetchConsent();
  // Asks (when granting), sends and shows the outcome; true when the consent now is as asked.
  QCoro::Task<bool> changeSpeechConsent(bool grant);
  // The cloud engine asks for consent first when it does not hold.
  QCoro::Task<void> chooseTranscriptEngine(TranscriptEngine engine);

private:
  [[nodiscard]] bool pageShown() const;

  TranscriptionSettingsInputs m_inputs;
  std::optional<SpeechConsent> m_consent;
  bool m_consentBusy = false;
  std::optional<QString> m_consentError;
  bool m_transcriberReady = false;
  std::optional<bool> m_speechModelReady;
};

}  // namespace tuvo
