#pragma once

#include "ui/settings/settings_item.h"
#include "ui/settings/voice_section_inputs.h"
#include "voice/models/local_model.h"
#include "voice/speech/transcriber.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tuvo {

class PopoverRoute;
class TranscriptionSettings;

// Asks whether a large download goes on over a metered connection; none when dismissed.
QPointer<PopoverRoute> showMobileDataPrompt(QWidget *context, qint64 bytes, const QString &modelLabel,
                                            std::function<void(std::optional<MobileDataChoice>)> onChoice);

// A model's download line: its label and button, then the progress bar with its line or the
// error text.
class LocalModelRow final : public QWidget {
  Q_OBJECT
public:
  // Without a manager or a model only the note shows ("Not available on this device" without one).
  LocalModelRow(ModelDownloadManager *manager, std::optional<LocalModel> model, std::optional<QString> note,
                std::function<void()> onDownload, QWidget *parent = nullptr);
};

// The "Voice & AI" section's voice groups: voice notes, transcription and summaries, with the
// state the page keeps for them while it is open.
class VoiceSection final : public QObject {
  Q_OBJECT
public:
  // `page` is where dialogs and toasts show; the section's state goes with it.
  VoiceSection(VoiceSectionInputs inputs, QWidget *page);
  ~VoiceSection() override;

  // When the page opens: the account's consent, the models' installed state and the
  // transcriber's readiness, each without waiting for the others.
  void start();
  [[nodiscard]] QList<SettingsItemGroup> groups();

  [[nodiscard]] TranscriptionSettings &transcription() const { return *m_transcription; }
  [[nodiscard]] const std::optional<TranscriberReadiness> &transcriberReadiness() const { return m_readiness; }
  // The catalogue's speech model; none when the catalogue has none.
  [[nodiscard]] std::optional<LocalModel> speechModel() const;

  void pickLanguage();
  void editSummaryInstruction();
  void downloadSpeechModel();

signals:
  // Something the groups show changed.
  void changed();

private:
  void updateDeviceReadiness();

  VoiceSectionInputs m_inputs;
  QPointer<QWidget> m_page;
  std::unique_ptr<TranscriptionSettings> m_transcription;
  std::optional<TranscriberReadiness> m_readiness;
};

}  // namespace tuvo
