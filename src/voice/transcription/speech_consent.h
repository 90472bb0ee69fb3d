#pragma once

#include "core/json/json_value.h"
#include "voice/transcription/speech_failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class SpeechServiceClient;
class TranscriptionQueue;
class VoiceSettings;

// The account's agreement to have its recordings processed in the cloud.
struct SpeechConsent {
  static constexpr qint64 kAppVersion = 2;
  qint64 acceptedVersion = 0;
  qint64 currentVersion = 2;

  [[nodiscard]] bool holds() const { return acceptedVersion >= currentVersion; }
  [[nodiscard]] static SpeechConsent fromJson(const json::Object &reply);
  friend bool operator==(const SpeechConsent &, const SpeechConsent &) = default;
};

// GET "speech/consent".
QCoro::Task<SpeechConsent> getSpeechConsent(SpeechServiceClient &client);
// POST "speech/consent" {"version"}: 2 agrees, 0 withdraws.
QCoro::Task<SpeechConsent> putSpeechConsent(SpeechServiceClient &client, qint64 version);

// A toast that stays until it is changed.
class ProgressToast {
public:
  virtual ~ProgressToast() = default;
  virtual void update(const QString &text) = 0;
  virtual void fail(const QString &text) = 0;
  virtual void dismiss() = 0;
};

// Where the consent question is asked and its outcome shown: the screen that asks.
struct SpeechConsentScreen {
  // The consent dialog: yes, no, or nothing when it could not be shown.
  std::function<QCoro::Task<std::optional<bool>>()> askConsent;
  // Whether the screen is still shown after a wait.
  std::function<bool()> shown;
  std::function<std::unique_ptr<ProgressToast>(const QString &text)> showProgressToast;
  // A short message (4 s) of a failed consent request after a recording.
  std::function<void(const QString &text)> showMessage;
};

// The settings' cloud-transcription switch: asks before turning on, sends the consent,
// and reports through a toast. Gives the new consent, or nothing when nothing changed.
QCoro::Task<std::optional<SpeechConsent>> setCloudTranscription(bool on, SpeechConsentScreen screen,
                                                                std::function<void(const QString &)> onError,
                                                                VoiceSettings *settings,
                                                                std::shared_ptr<SpeechServiceClient> client,
                                                                SpeechFailureReader failures);

// After a recording went into a note: pumps the queue and, when the cloud asked for consent
// that the person has not turned down, asks once and starts the work again on yes.
QCoro::Task<void> offerTranscription(TranscriptionQueue &queue, VoiceSettings &settings, SpeechConsentScreen screen,
                                     std::shared_ptr<SpeechServiceClient> client, SpeechFailureReader failures);

}  // namespace tuvo
