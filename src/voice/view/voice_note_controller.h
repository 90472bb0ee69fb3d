#pragma once

#include "attachments/attachment.h"
#include "voice/transcription/speech_failure.h"
#include "voice/view/voice_page_model.h"
#include "voice/voice_export.h"
#include "voice/voice_note_texts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {

class AssistantController;
class Clock;
class NoiseRemovalService;
class TranslationSettings;
class SaveDialog;
class Summariser;
class VoicePlayer;

// What the assistant panel needs of the note; present only while the assistant is on and
// the note exists.
struct VoiceAssistantContext {
  bool noteHidden = false;
  QPointer<AssistantController> controller;
  QString noteId;
  std::function<void()> openAiSettings;
  std::function<void()> openAccountSettings;
  TranslationSettings *translation = nullptr;  // none: nothing is remembered
};

// What the opener lets the page change; an absent action hides or disables what needs it.
struct VoiceNoteActions {
  std::function<void(const QString &)> insertText;
  std::function<void()> removeVoiceNote;
  std::function<void()> transcribeAgain;
  std::function<void()> regenerateSummary;
  std::function<void()> retry;
  std::function<void(const Attachment &)> saveRecording;
  std::function<void(const std::optional<QString> &)> setSummaryInstruction;
  std::optional<QString> summaryInstruction;  // the stored one, else the default
  std::optional<QString> failureText;
  std::optional<VoiceAssistantContext> assistant;
};

// The voice services the opener hands the page; without the noise service, no noise row.
struct VoiceServices {
  VoicePlayer *player = nullptr;
  NoiseRemovalService *noise = nullptr;
  SaveDialog *saveDialog = nullptr;
  // Writes posts from the transcript; none: no posts.
  Summariser *summary = nullptr;
  // Names the service client's failures in the writer's errors.
  SpeechFailureReader failures;
  const Clock *clock = nullptr;  // none: the system clock
  // The recording's local file, fetched when missing.
  std::function<QCoro::Task<std::optional<QString>>(QString hash)> recordingFile;
};

// The page's questions to the person and its notices; the views answer them.
class VoiceNoteDialogs {
public:
  struct SpeakerAnswer {
    enum class Kind { cancel, clear, save };
    Kind kind = Kind::cancel;
    QString text;
  };
  virtual ~VoiceNoteDialogs() = default;
  virtual QCoro::Task<std::optional<QString>> askRecordingTitle(QString current) = 0;
  virtual QCoro::Task<SpeakerAnswer> askSpeakerName(QString current, QString hint) = 0;
  virtual QCoro::Task<std::optional<QString>> askInstructions(QString current, QString defaultText) = 0;
  virtual QCoro::Task<bool> askRegenerate() = 0;
  virtual QCoro::Task<bool> askDelete() = 0;
  virtual void copyToClipboard(const QString &text) = 0;
  virtual void showNotice(const QString &text) = 0;
};

// The state behind the voice note page and what it does: one recording, worked on as a copy
// taken at opening; changes go to the opener's save action.
class VoiceNoteController : public QObject {
  Q_OBJECT
public:
  VoiceNoteController(Attachment recording, VoiceChipState state, VoiceServices services,
                      std::optional<QDateTime> noteCreated, VoiceNoteActions actions, VoiceNoteDialogs &dialogs,
                      QObject *parent = nullptr);
  ~VoiceNoteController() override;

  [[nodiscard]] const Attachment &recording() const { return m_recording; }
  [[nodiscard]] const VoiceAttachment &voice() const { return m_voice; }
  [[nodiscard]] VoiceChipState processingState() const { return m_state; }
  [[nodiscard]] const VoiceServices &services() const { return m_services; }
  [[nodiscard]] const VoiceNoteActions &actions() const { return m_actions; }
  [[nodiscard]] const std::optional<QDateTime> &noteCreated() const { return m_noteCreated; }
  [[nodiscard]] bool showingSummary() const { return m_showingSummary; }
  [[nodiscard]] const QList<TranscriptParagraph> &paragraphs() const { return m_paragraphs; }
  [[nodiscard]] const QList<QList<TranscriptSegment>> &paragraphGroups() const { return m_groups; }
  [[nodiscard]] const QList<std::optional<qint64>> &pointMoments() const { return m_pointMoments; }
  [[nodiscard]] std::optional<int> currentParagraph() const { return m_current; }
  [[nodiscard]] const QSet<int> &momentParagraphs() const { return m_moments; }
  [[nodiscard]] bool searchOpen() const { return m_searchOpen; }
  [[nodiscard]] const QString &searchText() const { return m_searchText; }
  [[nodiscard]] const QList<TranscriptMatch> &matches() const { return m_matches; }
  [[nodiscard]] int currentMatch() const { return m_currentMatch; }
  [[nodiscard]] qsizetype queryLength() const { return m_queryLength; }
  [[nodiscard]] bool closed() const { return m_closed; }
  [[nodiscard]] bool canSave() const { return static_cast<bool>(m_actions.saveRecording); }
  [[nodiscard]] bool canRenameSpeakers() const { return voice().transcript.has_value() && canSave(); }
  [[nodiscard]] int speakerCount() const;
  [[nodiscard]] bool canCreatePost() const;
  [[nodiscard]] bool canRemovePost() const { return canSave(); }

  [[nodiscard]] std::optional<VoiceStatusMessage> statusMessage() const;
  [[nodiscard]] std::optional<QString> askUnavailableReason() const;
  [[nodiscard]] std::optional<QString> sectionText(bool summary) const;
  [[nodiscard]] QString title() const { return voicePageTitle(voice()); }
  [[nodiscard]] QString headerLine(QDate today) const;
  [[nodiscard]] QList<VoiceMoreRow> moreRows() const;
  // The open-search action may be offered.
  [[nodiscard]] bool canOpenSearch() const { return !m_showingSummary && !m_paragraphs.isEmpty() && !m_searchOpen; }
  [[nodiscard]] bool hasTopStrip() const;

  void setShowingSummary(bool summary);
  void insertText(const QString &text);
  void copyText(const QString &text);
  void playFrom(qint64 positionMs);
  void highlightMoments(const QList<qint64> &momentsMs);
  void openSearch();
  void search(const QString &fieldText);
  void stepMatch(int step);
  void closeSearch();
  void revealParagraph(int index) { Q_EMIT revealRequested(index); }
  void updateRecording(const Attachment &recording);
  // Carries out a More menu row by its id.
  void chooseMoreRow(const QString &id);
  QCoro::Task<void> saveAudio();
  QCoro::Task<void> renameRecording();
  QCoro::Task<void> renameSpeaker(qint64 speaker);
  QCoro::Task<void> editInstructions();
  // Writes a post from the transcript and keeps it with the recording (unless the page closed
  // meanwhile); throws what the writer threw.
  QCoro::Task<WrittenPost> createPost(VoiceTakeKind kind, std::optional<QString> instruction);
  void removePost(const WrittenPost &post);
  QCoro::Task<bool> confirmDelete();
  QCoro::Task<void> deleteVoiceNote();
  void close();

Q_SIGNALS:
  void changed();
  void closeRequested();
  void revealRequested(int paragraph);

private:
  void rebuildDerived(const std::optional<Transcript> &oldTranscript, const std::optional<VoiceSummary> &oldSummary,
                      bool force);
  void followPlayer();

  Attachment m_recording;
  VoiceAttachment m_voice;  // the recording's voice details
  VoiceChipState m_state;
  VoiceServices m_services;
  std::optional<QDateTime> m_noteCreated;
  VoiceNoteActions m_actions;
  VoiceNoteDialogs &m_dialogs;
  bool m_showingSummary = false;
  QList<TranscriptParagraph> m_paragraphs;
  QList<QList<TranscriptSegment>> m_groups;
  QList<std::optional<qint64>> m_pointMoments;
  std::optional<int> m_current;
  QSet<int> m_moments;
  bool m_searchOpen = false;
  QString m_searchText;
  QList<TranscriptMatch> m_matches;
  int m_currentMatch = 0;
  qsizetype m_queryLength = 0;
  bool m_closed = false;
  QMetaObject::Connection m_playerConnection;
};

}  // namespace tuvo
