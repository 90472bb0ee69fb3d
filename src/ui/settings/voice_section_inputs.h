#pragma once

#include "voice/models/local_model.h"
#include "voice/speech/transcriber.h"
#include "voice/transcription/speech_failure.h"

#include <QList>
#include <QString>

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
};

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

}  // namespace tuvo
