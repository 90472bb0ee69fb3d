#pragma once

#include "voice/models/local_model.h"
#include "voice/speech/transcriber.h"
#include "voice/transcription/speech_failure.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tuvo {

class Observable;
class ModelDownloadManager;
class NoiseRemovalService;
class SpeechServiceClient;
class TranscriptionEnginePolicy;
class TranscriptionQueue;
class VoiceSettings;

// What the "Voice & AI" section works with; without voice settings it shows no voice groups.
struct VoiceSectionInputs {
  VoiceSettings *settings = nullptr;
  TranscriptionEnginePolicy *policy = nullptr;  // none: the stored engine is shown
  TranscriptionQueue *queue = nullptr;          // none: nothing is retried after a choice
  ModelDownloadManager *models = nullptr;       // the speech and summary models; none: no model row
  NoiseRemovalService *noise = nullptr;         // none: no noise row
  // The transcriber registry's readiness, asked once when the page opens.
  std::function<QCoro::Task<TranscriberReadiness>()> transcriberReadiness;
  // The signed-in client of the speech endpoints; nothing while nobody is signed in.
  std::function<std::shared_ptr<SpeechServiceClient>()> client;
  // Tells when somebody signs in or out; may be absent.
  Observable *session = nullptr;
  SpeechFailureReader failures;
  // Opens an address in another application; answers whether it could. None: the desktop's.
  std::function<bool(const QUrl &)> openUrl;
  // Whether the connection is metered; none: never, as on the desktop.
  std::function<bool()> isMetered;
};

// Above this a download over a metered connection asks first.
inline constexpr qint64 kMeteredAskBytes = 200'000'000;

// The spoken languages offered for recordings, in the order the picker lists them.
[[nodiscard]] const QList<std::pair<QString, QString>> &voiceLanguages();
// The name of a listed code; "Detect automatically" for none or an unlisted code.
[[nodiscard]] QString voiceLanguageName(const std::optional<QString> &code);
// Below a billion bytes whole megabytes ("670 MB"), from there gigabytes with one decimal.
[[nodiscard]] QString formatDownloadSize(qint64 bytes);

// What a model's row shows for its status: the label, the button (none: no button) and the
// line under the progress bar (none: no bar).
struct LocalModelLine {
  enum class Action { none, download, cancel, remove };
  QString label;
  std::optional<QString> button;
  QString buttonKey;
  Action action = Action::none;
  bool showsProgress = false;
  QString progressLine;
  std::optional<QString> error;
};
[[nodiscard]] LocalModelLine localModelLine(const LocalModel &model, const ModelStatus &status);

// Opens the model's licence with `open`: none when it opened or when the address does not parse
// (then nothing is asked), else the toast "Could not open " + host, whether the opener said no
// or threw.
[[nodiscard]] std::optional<QString> openModelLicence(const LocalModel &model,
                                                      const std::function<bool(const QUrl &)> &open);

// How a large download goes on over a metered connection.
enum class MobileDataChoice { now, onWifi };
// "MobileDataChoice.now", "MobileDataChoice.onWifi".
[[nodiscard]] QString mobileDataChoiceText(MobileDataChoice choice);
struct MobileDataQuestion {
  QString title;
  QString body;
};
[[nodiscard]] MobileDataQuestion mobileDataQuestion(qint64 bytes, const QString &modelLabel);

}  // namespace tuvo
