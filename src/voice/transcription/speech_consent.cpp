/*
 * Reads and writes the account's consent version at the speech service and runs the two flows that
 * ask a person for it. setCloudTranscription serves a switch: question, toast, request, outcome.
 * offerTranscription starts from the queue: it pumps, asks only if the queue then needs consent,
 * and after a successful request clears that flag and retries the work. Both count a dismissed
 * question as a no and store the declined version, but only the queue's flow reads it before
 * asking.
 */
#include "voice/transcription/speech_consent.h"

#include "voice/speech/cloud_transcriber.h"
#include "voice/transcription/summarisers.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/voice_settings.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A missing key and a value of another type both give the fallback, so an acceptedVersion sent as
// the string "2" counts as 0.
qint64 consentInteger(const json::Object &reply, QStringView key, qint64 fallback) {
  const json::Value value = reply.value(key);
  return value.isInt() ? value.toInt() : fallback;
}

json::Object consentBody(qint64 version) {
  return json::Object{{u"version"_s, version}};
}

QString consentFailureText(const std::exception_ptr &error, const SpeechFailureReader &failures) {
  return transcriptionErrorText(error, failures);
}

}  // namespace

SpeechConsent SpeechConsent::fromJson(const json::Object &reply) {
  SpeechConsent consent;
  consent.acceptedVersion = consentInteger(reply, u"acceptedVersion", 0);
  consent.currentVersion = consentInteger(reply, u"currentVersion", 2);
  return consent;
}

QCoro::Task<SpeechConsent> getSpeechConsent(SpeechServiceClient &client) {
  const json::Object reply = co_await sendSpeechJson(client, QByteArray("GET"), u"speech/consent"_s, std::nullopt);
  co_return SpeechConsent::fromJson(reply);
}

QCoro::Task<SpeechConsent> putSpeechConsent(SpeechServiceClient &client, qint64 version) {
  const json::Object reply =
      co_await sendSpeechJson(client, QByteArray("POST"), u"speech/consent"_s, consentBody(version));
  co_return SpeechConsent::fromJson(reply);
}

QCoro::Task<std::optional<SpeechConsent>> setCloudTranscription(bool on, SpeechConsentScreen screen,
                                                                std::function<void(const QString &)> onError,
                                                                VoiceSettings *settings,
                                                                std::shared_ptr<SpeechServiceClient> client,
                                                                SpeechFailureReader failures) {
  // Refers to the coroutine's own copy of the screen, which lives as long as the task. A screen
  // without the callback counts as shown.
  const auto shown = [&screen] { return !screen.shown || screen.shown(); };
  if (on) {
    const std::optional<bool> yes = screen.askConsent ? co_await screen.askConsent() : std::nullopt;
    // An empty answer differs from true as well, so a dialog that is closed or cannot be shown is
    // stored like a no.
    if (yes != true) {
      if (settings) settings->setDeclinedVersion(SpeechConsent::kAppVersion);
      co_return std::nullopt;
    }
    if (!shown()) co_return std::nullopt;
  }
  std::unique_ptr<ProgressToast> toast;
  if (screen.showProgressToast)
    toast = screen.showProgressToast(on ? u"Turning on cloud transcription…"_s : u"Turning off cloud transcription…"_s);
  std::optional<SpeechConsent> consent;
  QString failureText;
  try {
    // Thrown inside the try so that a missing client takes the same failure path as a failed
    // request; the catch then picks the session text.
    if (!client) throw std::runtime_error("not signed in");
    consent = co_await putSpeechConsent(*client, on ? SpeechConsent::kAppVersion : 0);
  } catch (...) {
    failureText = client ? consentFailureText(std::current_exception(), failures)
                         : transcriptionErrorText(u"session-rejected"_s);
  }
  if (consent) {
    // Turning off leaves an earlier refusal in place.
    if (on && settings) settings->setDeclinedVersion(std::nullopt);
    if (toast) {
      if (shown()) {
        toast->update(on ? u"Cloud transcription turned on"_s : u"Cloud transcription turned off"_s);
      } else {
        toast->dismiss();
      }
    }
    // The service has accepted the change by now, so the consent is returned even when the screen
    // has gone.
    co_return consent;
  }
  if (!shown()) {
    if (toast) toast->dismiss();
    co_return std::nullopt;
  }
  if (onError) onError(failureText);
  if (toast) toast->fail(failureText);
  co_return std::nullopt;
}

QCoro::Task<void> offerTranscription(TranscriptionQueue &queue, VoiceSettings &settings, SpeechConsentScreen screen,
                                     std::shared_ptr<SpeechServiceClient> client, SpeechFailureReader failures) {
  QPointer<TranscriptionQueue> alive(&queue);
  co_await queue.pump();
  // The pump can outlast the queue, so the pointer is tested before the queue is touched again.
  if (!alive || (screen.shown && !screen.shown()) || !queue.needsConsent()) co_return;
  const std::optional<qint64> declined = settings.transcriptionDeclinedVersion();
  // A stored refusal silences the question up to its version: 2 stored against kAppVersion 2 ends
  // here, while a stored 1 would ask again.
  if (!screen.askConsent || (declined && *declined >= SpeechConsent::kAppVersion)) co_return;
  const std::optional<bool> yes = co_await screen.askConsent();
  if (!alive) co_return;
  if (yes != true) {
    settings.setDeclinedVersion(SpeechConsent::kAppVersion);
    co_return;
  }
  try {
    if (!client) throw std::runtime_error("not signed in");
    co_await putSpeechConsent(*client, SpeechConsent::kAppVersion);
  } catch (...) {
    const QString text = client ? consentFailureText(std::current_exception(), failures)
                                : transcriptionErrorText(u"session-rejected"_s);
    if (screen.showMessage) screen.showMessage(text);
    co_return;
  }
  // With the queue gone, the consent stands at the service but the stored refusal is not cleared.
  if (!alive) co_return;
  settings.setDeclinedVersion(std::nullopt);
  // The flag goes down before the retry, so the retried work does not start with the old need for
  // consent still set.
  queue.clearNeedsConsent();
  co_await queue.retryAll();
  if (alive) co_await queue.pump();
}

}  // namespace tuvo
