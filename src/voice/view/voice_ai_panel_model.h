#pragma once

#include "ai/chats/chat.h"
#include "voice/speech/speech_languages.h"
#include "voice/view/translate_picker_model.h"
#include "voice/view/voice_takes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

class AssistantController;
struct TranslationProgress;
class VoiceNoteController;

// One chip of the starter row above the ask field.
struct VoiceStarterChip {
  enum class Action { question, translate, pickLanguage, post, ownWords };
  Action action = Action::post;
  QString key;
  QString label;
  VoiceTakeKind kind = VoiceTakeKind::x;
  QString question;                    // a question chip's question
  const Language *language = nullptr;  // the split translate chip's suggested language
  bool enabled = true;
};

// The post being written, or the one whose writing failed (kept for "Try again").
struct VoicePostRequest {
  VoiceTakeKind kind = VoiceTakeKind::x;
  std::optional<QString> instruction;
};

// What the conversation drawer shows under its header, first match wins.
enum class VoiceConversationBody { picker, failure, answer, thinking, progress };

// "Translating…", or "Translating part 2 of 3…" once the parts are known.
[[nodiscard]] QString translationProgressLine(const std::optional<TranslationProgress> &progress);

// The small line at the end of an answer's actions row.
struct AnswerMetaInput {
  std::optional<ModelOption> model;  // the answering option
  bool translation = false;
  std::optional<TranslateCommand> command;  // a translation's command
  QString transcriptLanguage;               // the transcript's language code
  std::optional<std::chrono::microseconds> readTo;
  qint64 durationMs = 0;
  bool wholeTranscriptRead = false;
};
struct AnswerMetaLine {
  std::optional<QString> translatedHere;  // "Translated on this device · English → Spanish"
  std::optional<ModelOption> chip;         // the model chip's option
  QString readingNote;                     // "Read the first 2 minutes of 3", or empty
  // The parts as one text, as read aloud.
  [[nodiscard]] QString text(const QString &chipLabel) const;
};
[[nodiscard]] AnswerMetaLine answerMetaLine(const AnswerMetaInput &input);
[[nodiscard]] bool isOnDeviceTranslator(const ModelOption &option);

// One line of a translated transcript: a time stamp's moment when it began with one.
struct TimestampedLine {
  std::optional<qint64> momentMs;
  QString text;
  friend bool operator==(const TimestampedLine &, const TimestampedLine &) = default;
};
[[nodiscard]] QList<TimestampedLine> timestampedLines(const QString &text);

// The state of the lower half of the voice note page: the ask field, its starter row and the
// drawer with a conversation, the Earlier list or the post card.
class VoiceAiPanelModel final : public QObject {
  Q_OBJECT
public:
  explicit VoiceAiPanelModel(VoiceNoteController &page, QObject *parent = nullptr);
  // Puts the chat that was current at opening back, on the next turn of the event loop.
  ~VoiceAiPanelModel() override;

  // The page has the panel only when something can be done in it.
  [[nodiscard]] static bool wanted(const VoiceNoteController &page);

  [[nodiscard]] VoiceNoteController &page() const { return m_page; }
  [[nodiscard]] AssistantController *assistant() const;
  [[nodiscard]] std::optional<NoteRef> recordingRef() const;
  [[nodiscard]] bool canAsk() const;
  [[nodiscard]] bool busy() const;
  [[nodiscard]] bool ownWords() const { return m_ownWords; }
  [[nodiscard]] bool ownWordsMode() const;
  [[nodiscard]] bool drawerOpen() const { return m_drawerOpen; }
  [[nodiscard]] bool earlierShown() const { return m_earlierShown; }
  [[nodiscard]] bool pickerShown() const { return m_pickerShown; }
  [[nodiscard]] bool drawerShown() const;
  [[nodiscard]] bool conversationShown() const;
  [[nodiscard]] const std::optional<QString> &openChatId() const { return m_openChatId; }
  [[nodiscard]] std::optional<Chat> openChat() const;
  [[nodiscard]] const std::optional<QString> &previousChatId() const { return m_previousChatId; }
  [[nodiscard]] std::optional<WrittenPost> selectedPost() const;
  [[nodiscard]] const std::optional<VoicePostRequest> &pendingRequest() const { return m_pending; }
  [[nodiscard]] bool writing() const { return m_writing; }
  [[nodiscard]] const std::optional<QString> &writeError() const { return m_writeError; }

  [[nodiscard]] QString hint() const;
  [[nodiscard]] bool fieldEnabled() const;
  [[nodiscard]] bool sendEnabled(const QString &text) const;
  [[nodiscard]] QList<VoiceStarterChip> starterChips() const;
  [[nodiscard]] QList<EarlierItem> earlier() const;

  // The person's languages: the application's locale, then the system's preferred ones.
  [[nodiscard]] const QList<const Language *> &personLanguages() const { return m_personLanguages; }
  void setPersonLanguages(QList<const Language *> languages);
  [[nodiscard]] const Language *suggestedLanguage() const;
  [[nodiscard]] TranslateScope defaultTranslateScope() const;
  // What the language picker opens with.
  [[nodiscard]] TranslatePickerConfig pickerConfig() const;

  // The body of the shown conversation; only meaningful while one is shown.
  [[nodiscard]] VoiceConversationBody conversationBody() const;
  // The answer whose moments the page shows: the open chat's last message when it is an
  // answer of a question (not a translation) and the conversation is shown.
  [[nodiscard]] std::optional<ChatMessage> momentsAnswer() const;
  [[nodiscard]] QList<qint64> answerMoments(const ChatMessage &answer);
  // Hands the answer's moments to the page after this turn, once per answer; none clears.
  void showAnswerMoments(const std::optional<ChatMessage> &answer);

  void send(const QString &text);
  void ask(const QString &text);
  void translateNow(const Language &language, TranslateScope scope);
  void openChat(const QString &chatId);
  QCoro::Task<void> startPost(VoiceTakeKind kind, std::optional<QString> instruction);
  // The post card's "Try again": another post like the shown one, or the failed request again.
  void tryAgain();
  void openPost(const WrittenPost &post);
  void removeSelectedPost();
  void showEarlier();
  void hide();
  void showPicker();
  void chooseModel(const ModelOption &option);
  void enterOwnWords();
  void leaveOwnWords();

  static constexpr qsizetype kFieldLimit = 2000;

Q_SIGNALS:
  void changed();
  void clearFieldRequested();
  void focusFieldRequested();

private:
  void openOnCurrentChat();
  void showConversation(const std::optional<QString> &chatId);
  // Once, when the page closes or the panel goes: the chat current at opening comes back.
  void restorePreviousChatSoon();

  VoiceNoteController &m_page;
  QPointer<AssistantController> m_assistant;
  std::optional<QString> m_previousChatId;
  bool m_restoring = false;
  QList<const Language *> m_personLanguages;
  bool m_ownWords = false;
  bool m_drawerOpen = false;
  bool m_earlierShown = false;
  bool m_pickerShown = false;
  std::optional<QString> m_openChatId;
  std::optional<qint64> m_selectedAt;
  std::optional<VoiceTakeKind> m_selectedKind;
  std::optional<VoicePostRequest> m_pending;
  bool m_writing = false;
  std::optional<QString> m_writeError;
  std::optional<QString> m_momentsMessageId;
  QHash<QString, QList<qint64>> m_momentsCache;
};

}  // namespace tuvo
