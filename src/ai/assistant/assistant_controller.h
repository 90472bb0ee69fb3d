#pragma once

// The assistant's one state holder: the current chat and option, the pending question's
// blocker, the five answer providers, and the road from a question to a stored answer with
// its sources (a recording's translation part by part among them). UI thread only.
#include "ai/answers/answer_context.h"
#include "ai/answers/answer_prompts.h"
#include "ai/answers/answer_routes.h"
#include "ai/assistant/answer_provider.h"
#include "ai/chats/chat.h"
#include "ai/recaps/recap_lookup.h"
#include "ai/routes/local_agent_runner.h"
#include "ai/routes/open_router_client.h"
#include "attachments/attachment.h"
#include "core/observable.h"
#include "model/note.h"
#include "voice/speech/speech_languages.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

class AssistantSources;
class ChatStore;
class ClaudeCodeAgent;
class CodexAgent;
class OnDeviceModelService;
class SecureStore;
class Clock;
class NoteStore;

// The account session as the assistant reads it: told of every change, asked each time.
struct AssistantAccount {
  Observable *changes = nullptr;
  std::function<bool()> signedIn;
  std::function<std::optional<QString>()> sessionToken;
};

struct TranslationProgress {
  QString text;  // the parts done, joined by line breaks
  int done = 0;
  int total = 0;
  friend bool operator==(const TranslationProgress &, const TranslationProgress &) = default;
};

struct FoundRecording {
  Note note;
  Attachment voice;
};

struct AssistantControllerOptions {
  AssistantAccount account;
  // The service host "ai/answer" is resolved against.
  QUrl serviceHost;
  std::chrono::milliseconds cloudTimeLimit{90000};
  // Providers put in the slots of their TuvoModelKind instead of the built ones (tests).
  std::array<std::shared_ptr<AnswerProvider>, 5> providers{};
  const Clock *clock = nullptr;  // the system clock when null
  const RecapLookup *recaps = nullptr;  // finds no recaps when null
  QTimeZone zone = QTimeZone::systemTimeZone();

  // The person's own accounts. Without a secret store the OpenRouter key is never kept.
  SecureStore *secrets = nullptr;
  QUrl openRouterBase{QStringLiteral("https://openrouter.ai/api/v1/")};
  QString serviceWebAddress = QStringLiteral("https://tuvonotes.app/");  // OpenRouter's "http-referer"
  std::chrono::milliseconds openRouterAnswerLimit{120000};
  std::chrono::milliseconds openRouterCheckLimit{20000};
  // The command lines' time limit and the application's environment.
  LocalAgentOptions agents;
  // The device route's readiness; refreshed with the other routes when given.
  OnDeviceModelService *device = nullptr;
};

// A new chat's title from its first question: white space made single blanks; past 60
// characters, the first 60 without trailing blanks and "…".
[[nodiscard]] QString chatTitleFor(const QString &question);
// "Transcript in German", "Summary in Japanese".
[[nodiscard]] QString translationChatTitle(const TranslateCommand &command);

class AssistantController final : public Observable {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxQuestionChars = 2000;
  static constexpr qsizetype kMaxHistoryChars = 4000;
  static constexpr qsizetype kMaxHistoryMessages = 8;

  AssistantController(ChatStore &chats, NoteStore &notes, AssistantControllerOptions options,
                      QObject *parent = nullptr);
  ~AssistantController() override;

  QCoro::Task<void> ask(QString question, std::optional<NoteRef> recording = std::nullopt,
                        std::optional<QString> note = std::nullopt, std::optional<RecapPeriod> period = std::nullopt);
  // Answers the current chat's last question when it has none yet.
  QCoro::Task<void> answer();
  QCoro::Task<void> goAhead();
  QCoro::Task<void> retryWithOption(ModelOption option);
  // A new transcript in the language asked for live translation: translated in a chat of
  // its own, after which the chat that was current is current again. Skipped while busy.
  QCoro::Task<void> translateNewTranscript(QString noteId, QString hash, QString languageCode);

  [[nodiscard]] std::optional<Chat> currentChat() const;
  // Every chat that is not a recap, in store order.
  [[nodiscard]] QList<Chat> chats() const;
  [[nodiscard]] std::optional<Chat> chatById(const QString &id) const;
  void putChat(const Chat &chat);
  void startNewChat();
  // Each does nothing for an id no chat has.
  void selectChat(const QString &id);
  void renameChat(const QString &id, const QString &text);
  void deleteChat(const QString &id);
  void chooseOption(const ModelOption &option);

  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] const std::optional<RouteBlocker> &blocker() const { return m_blocker; }
  [[nodiscard]] const std::optional<TranslationProgress> &translationProgress() const { return m_progress; }
  [[nodiscard]] bool isSignedIn() const;
  [[nodiscard]] bool isEnabled() const;
  [[nodiscard]] const AgentStatusTable &agentStatuses() const { return m_agents; }

  // The route rules over the state of the moment.
  [[nodiscard]] ModelOption effectiveOption() const;
  // The settings' default model, whatever chat is current.
  [[nodiscard]] ModelOption defaultOption() const;
  [[nodiscard]] std::optional<RouteBlocker> checkRoute(const ModelOption &option, bool recordingChat = false) const;
  [[nodiscard]] QList<ModelOption> alternativesFor(const ModelOption &option) const;
  [[nodiscard]] std::optional<RouteBlocker> modelAvailability(const ModelOption &option) const;
  [[nodiscard]] QList<ProviderStatus> statuses() const;
  [[nodiscard]] Availability deviceAvailability() const { return AnswerRoutes::deviceAvailability(); }
  // What the default-model menu offers, and the choice stored for new chats.
  [[nodiscard]] QList<ModelOption> defaultModelChoices() const;
  void setDefaultModel(const ModelOption &option);

  [[nodiscard]] AnswerProvider &providerFor(const ModelOption &option) const;
  [[nodiscard]] std::optional<FoundRecording> findRecording(const NoteRef &recording) const;
  [[nodiscard]] bool hasTranscriptTranslation(const NoteRef &recording, const Language &language) const;
  [[nodiscard]] QList<ContextNote> keepLiveContextNotes(const QList<ContextNote> &notes) const;
  // The question before the answer and the bodies of the live notes it read.
  [[nodiscard]] QString answerMaterial(const Chat &chat, const ChatMessage &answer);
  [[nodiscard]] bool wholeTranscriptRead(const Chat &chat, const ChatMessage &answer);

  void attachSources(AssistantSources *sources);
  [[nodiscard]] AssistantSources *sources() const { return m_sources; }
  [[nodiscard]] std::optional<PeriodSummary> periodSummary(const RecapPeriod &period);
  void clearPeriodSummaries() {
    m_periodCache.clear();
    notifyIfAlive();
  }
  [[nodiscard]] std::optional<ContextNote> periodRecapNote(const PeriodSummary &summary) const;
  // The recaps the period notes read from; the app's recap store is made after the assistant.
  void setRecaps(const RecapLookup *recaps);

  // The one look at every route's models of a run, started by the first that needs it.
  QCoro::Task<void> refreshModelsOnce();
  QCoro::Task<void> refreshModels();
  // A fresh look at Codex or Claude Code, stored in the agent table.
  QCoro::Task<void> recheckAgent(TuvoAccountKind kind);
  QCoro::Task<KeyCheck> saveOpenRouterKey(QString candidate);
  QCoro::Task<void> removeOpenRouterKey();
  void setToolEnabled(TuvoAccountKind kind, bool on);
  // Turns the assistant on or off ("tuvoAi.v1"); the listeners are told when that changed it.
  void setEnabled(bool on);
  // Null when a test put its own provider in the OpenRouter slot.
  [[nodiscard]] OpenRouterClient *openRouter() const { return m_openRouter.get(); }
  [[nodiscard]] LocalAgentRunner *agent(TuvoAccountKind kind) const;

  // After this nobody is told of anything, and answers on their way are dropped.
  void dispose();

private:
  struct ResumeState {
    QStringList done;
    QString question;
    QStringList parts;
    ModelOption option;
  };

  void buildAccountRoutes();
  // The one look of the run; the first reader of the statuses starts it from the event loop.
  void startModelsLook(bool fromReader = true) const;
  [[nodiscard]] RouteState routeState() const;
  [[nodiscard]] Instant now() const;
  void notifyIfAlive();
  void onAccountChanged();
  [[nodiscard]] RouteBlocker blockerFor(const AiFailure &failure, const ModelOption &option);
  QCoro::Task<void> answerWithContext(Chat chat, ChatMessage question, std::optional<FoundRecording> recording,
                                      ModelOption option);
  QCoro::Task<void> translate(Chat chat, FoundRecording recording, ChatMessage command, TranslateCommand request,
                              ModelOption option);
  [[nodiscard]] QList<ChatMessage> historyFor(const Chat &chat) const;
  void appendToChat(const QString &chatId, const QList<ChatMessage> &messages);

  ChatStore &m_chats;
  NoteStore &m_notes;
  AssistantControllerOptions m_options;
  std::unique_ptr<QNetworkAccessManager> m_http;
  std::array<std::shared_ptr<AnswerProvider>, 5> m_providers;
  std::shared_ptr<CodexAgent> m_codex;
  std::shared_ptr<ClaudeCodeAgent> m_claude;
  std::shared_ptr<OpenRouterClient> m_openRouter;
  mutable std::optional<QFuture<void>> m_modelsLook;
  NoRecapLookup m_noRecaps;
  AgentStatusTable m_agents;
  std::optional<QString> m_currentId;
  std::optional<ModelOption> m_chosen;
  std::optional<RouteBlocker> m_blocker;
  bool m_busy = false;
  std::optional<TranslationProgress> m_progress;
  std::optional<ResumeState> m_resume;
  std::optional<QString> m_focusNoteId;
  AssistantSources *m_sources = nullptr;
  QHash<QString, QString> m_materialCache;
  QHash<QString, bool> m_transcriptReadCache;
  QHash<RecapPeriod, std::optional<PeriodSummary>> m_periodCache;
  bool m_lastSignedIn = false;
  bool m_lastHasSession = false;
  bool m_disposed = false;
  // Shared with answers on their way, which find it false once the controller is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
