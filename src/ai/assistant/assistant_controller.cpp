/*
 * Takes a question from the person to a stored reply, and keeps what the interface shows
 * meanwhile: the current chat, the option chosen, the progress and the blocker. ask() stores the
 * question as a chat's last message, then answer() reads that chat again, checks the route and
 * hands over to answerWithContext() or translate(), whose replies go back into the store through
 * appendToChat(). Failures travel up as exceptions and become m_blocker, which goAhead(),
 * retryWithOption() or a sign-in clears before answer() runs again. m_busy lets one answer run at
 * a time, and m_alive tells a coroutine after a wait whether it may still touch the controller.
 */
#include "ai/assistant/assistant_controller.h"

#include "ai/assistant/assistant_sources.h"
#include "ai/assistant/cloud_ai_client.h"
#include "ai/chats/chat_store.h"
#include "ai/panel/model_picker_content.h"
#include "attachments/voice_helpers.h"
#include "core/ids.h"
#include "core/log.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/voice_note_text.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Counted without the "…" that chatTitleFor() adds, so a shortened title may reach 61.
constexpr qsizetype kChatTitleChars = 60;
constexpr qsizetype kTranslationTitleChars = 180;

QString cut(const QString &text, qsizetype units) { return text::cutUnits(text, units).toString(); }

// Thrown from within translate() or answerWithContext(), the failure lands in answer()'s catch,
// where blockerFor() turns it into the blocker shown.
[[noreturn]] void failWith(AiFailure failure) { throw AiFailureException(std::move(failure)); }

// Read notes that are hidden or in Recently deleted now; a note that is gone is neither.
bool readsUnreadableNote(const ChatMessage &message, const NoteStore &notes) {
  for (const AnswerSource &source : message.read) {
    const std::optional<Note> note = notes.findNote(source.noteId);
    if (note && ((*note)->hiddenAt || (*note)->trashedAt)) return true;
  }
  return false;
}

// One source a distinct note id, at its first place with its last values.
QList<AnswerSource> sourcesOf(const QList<ContextNote> &notes) {
  QList<AnswerSource> sources;
  QHash<QString, qsizetype> at;
  for (const ContextNote &note : notes) {
    if (note.noteId.isEmpty()) continue;
    const AnswerSource source{note.noteId, note.title, note.updatedAt};
    const auto found = at.constFind(note.noteId);
    if (found == at.constEnd()) {
      at.insert(note.noteId, sources.size());
      sources.append(source);
    } else {
      sources[*found] = source;
    }
  }
  return sources;
}

// The id is new even when the text repeats an earlier question. translate() compares this id
// before it resumes, so a question asked again starts its translation from the first part.
ChatMessage personsMessage(const QString &text, Instant at) {
  ChatMessage message;
  message.id = newUuidV4();
  message.role = TuvoRole::user;
  message.text = text;
  message.at = at;
  return message;
}

}  // namespace

// The length is measured after the white space is collapsed. Exactly 60 characters stay whole;
// with 61 the text is cut to 60, and if the 60th is a blank it goes too, leaving 59 and "…".
QString chatTitleFor(const QString &question) {
  static const QRegularExpression space(u"\\s+"_s);
  const QString collapsed = QString(question).replace(space, u" "_s).trimmed();
  if (collapsed.size() <= kChatTitleChars) return collapsed;
  return text::trimEnd(text::cutUnits(collapsed, kChatTitleChars)) + u'…';
}

// The command's language must be set, as it is read without a check.
QString translationChatTitle(const TranslateCommand &command) {
  const QString what = command.scope == TranslateScope::summary ? u"Summary"_s : u"Transcript"_s;
  return what + u" in "_s + command.language->englishName.toString();
}

AssistantController::AssistantController(ChatStore &chats, NoteStore &notes, AssistantControllerOptions options,
                                         QObject *parent)
    : Observable(parent), m_chats(chats), m_notes(notes), m_options(std::move(options)) {
  // Read from m_options, since options has already been moved from. A provider given there keeps
  // its slot, and the cloud client below is built just for an empty one.
  m_providers = m_options.providers;

  m_http = std::make_unique<QNetworkAccessManager>();
  if (!m_providers[int(TuvoModelKind::cloud)]) {
    CloudAiClientConfig cloud;
    cloud.baseAddress = m_options.serviceHost;
    cloud.sessionToken = m_options.account.sessionToken;
    cloud.httpClient = m_http.get();
    cloud.timeLimit = m_options.cloudTimeLimit;
    m_providers[int(TuvoModelKind::cloud)] = std::make_shared<CloudAiClient>(std::move(cloud));
  }
  buildAccountRoutes();

  // Taken before the account's signal is connected, so that onAccountChanged() compares its first
  // call with the state at the start and not with two false flags.
  m_lastSignedIn = isSignedIn();
  m_lastHasSession = m_options.account.sessionToken && m_options.account.sessionToken().has_value();
  // answerMaterial() and wholeTranscriptRead() keep results under the answer's id alone, which
  // stays the same when a note is edited, hidden or deleted. Without this they would go on
  // returning the old text.
  connect(&m_notes, &Observable::changed, this, [this] {
    m_materialCache.clear();
    m_transcriptReadCache.clear();
    m_periodCache.clear();
  });
  if (m_options.account.changes)
    connect(m_options.account.changes, &Observable::changed, this, &AssistantController::onAccountChanged);
  connect(&m_chats, &Observable::changed, this, &AssistantController::notifyIfAlive);
}

// A waiting coroutine holds its own share of the flag, so it can read it even after the members
// are gone. It must do so after a wait and before it touches a member.
AssistantController::~AssistantController() {
  *m_alive = false;
}

// The object stays valid but does not come back from this: the flag is not set to true again, so a
// later answer() stops right after its first wait.
void AssistantController::dispose() {
  m_disposed = true;
  *m_alive = false;
  disconnect(&m_notes, nullptr, this, nullptr);
  disconnect(&m_chats, nullptr, this, nullptr);
  if (m_options.account.changes) disconnect(m_options.account.changes, nullptr, this, nullptr);
}

Instant AssistantController::now() const {
  return (m_options.clock ? *m_options.clock : static_cast<const Clock &>(SystemClock::instance())).now();
}

void AssistantController::notifyIfAlive() {
  if (!m_disposed) notifyChanged();
}

bool AssistantController::isSignedIn() const { return m_options.account.signedIn && m_options.account.signedIn(); }

bool AssistantController::isEnabled() const { return m_chats.settings().isEnabled(); }

// Tells the listeners just when one of the two flags flips; a session token replaced by another
// one changes neither. A question held up by NeedsSignIn is tried again on either flip, and if the
// route still asks for a sign-in, answer() sets that blocker anew.
void AssistantController::onAccountChanged() {
  const bool signedIn = isSignedIn();
  const bool hasSession = m_options.account.sessionToken && m_options.account.sessionToken().has_value();
  if (signedIn == m_lastSignedIn && hasSession == m_lastHasSession) return;
  m_lastSignedIn = signedIn;
  m_lastHasSession = hasSession;
  if (m_blocker && std::holds_alternative<NeedsSignIn>(*m_blocker)) {
    m_blocker.reset();
    (void)answer();
  }
  notifyIfAlive();
}

// Chats and the current one.

QList<Chat> AssistantController::chats() const {
  QList<Chat> out;
  for (const Chat &chat : m_chats.chats()) {
    if (!chat.recap) out.append(chat);
  }
  return out;
}

// m_currentId may name a chat that has since gone, or a recap, which selectChat() does not turn
// away. Both count as no current chat, so the next question starts a new one.
std::optional<Chat> AssistantController::currentChat() const {
  if (!m_currentId) return std::nullopt;
  const std::optional<Chat> chat = m_chats.chatById(*m_currentId);
  if (!chat || chat->recap) return std::nullopt;
  return chat;
}

std::optional<Chat> AssistantController::chatById(const QString &id) const { return m_chats.chatById(id); }

void AssistantController::putChat(const Chat &chat) { m_chats.putChat(chat); }

// Only the state here is reset. A chat is first stored by ask(), so opening a new one and leaving
// it empty puts nothing in the store.
void AssistantController::startNewChat() {
  m_currentId.reset();
  m_chosen.reset();
  m_blocker.reset();
  notifyIfAlive();
}

void AssistantController::selectChat(const QString &id) {
  if (!chatById(id)) return;
  m_currentId = id;
  m_chosen.reset();
  m_blocker.reset();
  notifyIfAlive();
}

// The title has its own time beside the chat's, and both get the same instant. A blank title or
// the one it already has returns early, so neither time moves without a real change.
void AssistantController::renameChat(const QString &id, const QString &text) {
  const QString title = text::collapseWhiteSpace(text);
  std::optional<Chat> chat = chatById(id);
  if (title.isEmpty() || !chat) return;
  if (title == chat->title) return;
  chat->title = title;
  chat->updatedAt = now();
  chat->titleAt = chat->updatedAt;
  putChat(*chat);
  notifyIfAlive();
}

void AssistantController::deleteChat(const QString &id) {
  if (!chatById(id)) return;
  // The blocker is about the current chat's question, so deleting another chat leaves it alone.
  if (m_currentId == id) {
    m_currentId.reset();
    m_blocker.reset();
  }
  m_chats.deleteChat(id);
  notifyIfAlive();
}

// With a chat open the option becomes that chat's model. Without one it waits in m_chosen until
// ask() creates the chat, and startNewChat() or selectChat() drops it before then.
void AssistantController::chooseOption(const ModelOption &option) {
  if (std::optional<Chat> chat = currentChat()) {
    chat->model = option;
    chat->updatedAt = now();
    chat->modelAt = chat->updatedAt;
    m_chats.putChat(*chat);
  } else {
    m_chosen = option;
  }
  notifyIfAlive();
}

// Routes.

RouteState AssistantController::routeState() const {
  const std::optional<Chat> chat = currentChat();
  RouteState state(m_chats.settings());
  state.signedIn = isSignedIn();
  state.agents = m_agents;
  state.openRouter =
      m_openRouter ? m_openRouter->status() : openRouterStatus(std::nullopt, false, openRouterPresetOptions());
  if (chat) state.currentChatModel = chat->model;
  state.chosenOption = m_chosen;
  return state;
}

ModelOption AssistantController::effectiveOption() const {
  const RouteState state = routeState();
  return AnswerRoutes(state).effectiveOption();
}

ModelOption AssistantController::defaultOption() const {
  const RouteState state = routeState();
  return AnswerRoutes(state).defaultOption();
}

std::optional<RouteBlocker> AssistantController::checkRoute(const ModelOption &option, bool recordingChat) const {
  const RouteState state = routeState();
  return AnswerRoutes(state).checkRoute(option, recordingChat);
}

QList<ModelOption> AssistantController::alternativesFor(const ModelOption &option) const {
  const RouteState state = routeState();
  return AnswerRoutes(state).alternativesFor(option);
}

// This and statuses() set off the look at the routes' models, since the interface may ask before
// any question does. checkRoute() needs no such call in answer(), which has waited for
// refreshModelsOnce() by then.
std::optional<RouteBlocker> AssistantController::modelAvailability(const ModelOption &option) const {
  startModelsLook();
  const RouteState state = routeState();
  return AnswerRoutes(state).modelAvailability(option);
}

QList<ProviderStatus> AssistantController::statuses() const {
  startModelsLook();
  const RouteState state = routeState();
  return AnswerRoutes(state).statuses();
}

QList<ModelOption> AssistantController::defaultModelChoices() const {
  return tuvo::defaultModelChoices(deviceAvailability(), isSignedIn(), statuses());
}

void AssistantController::setDefaultModel(const ModelOption &option) {
  m_chats.settings().setDefaultModel(option);
  notifyIfAlive();
}

// The kind's number is the index of its slot, so the order of TuvoModelKind and the array must
// agree, and the slot must be filled before this is called.
AnswerProvider &AssistantController::providerFor(const ModelOption &option) const {
  return *m_providers[static_cast<size_t>(option.kind)];
}

// Not a mere translation: a failure of Codex or Claude Code is also written to m_agents as an
// error, so that the statuses show it until a new look replaces the entry. OpenRouter's status
// comes from its client and not from this table. Any failure not named here counts as being
// offline.
RouteBlocker AssistantController::blockerFor(const AiFailure &failure, const ModelOption &option) {
  if (const auto *error = std::get_if<AiError>(&failure))
    return RouteUnavailable{error->message, alternativesFor(option), error->retryable};
  if (const auto *busy = std::get_if<AiBusyError>(&failure))
    return RouteUnavailable{busy->message, alternativesFor(option), busy->retryable};
  if (std::holds_alternative<CloudSignedOutError>(failure)) return NeedsSignIn{alternativesFor(option)};
  if (const auto *agent = std::get_if<AgentFailure>(&failure)) {
    if (agent->kind != TuvoAccountKind::openRouter)
      m_agents[agent->kind] = AgentEntry{{}, TuvoAccountStatus::error, agent->unsupportedVersion};
    return ProviderNotConnected{agent->kind, alternativesFor(option), agent->unsupportedVersion};
  }
  return RouteOffline{};
}

// Asking and answering.

QCoro::Task<void> AssistantController::ask(QString question, std::optional<NoteRef> recording,
                                           std::optional<QString> note, std::optional<RecapPeriod> period) {
  question = question.trimmed();
  if (question.isEmpty() || m_busy) co_return;
  question = cut(question, kMaxQuestionChars);
  const Instant at = now();
  const ChatMessage message = personsMessage(question, at);

  std::optional<Chat> chat = currentChat();
  // With a recording, the current chat must be about that same one. Without, its scope must equal
  // the period, and two absent values are equal, so a plain question goes on in a plain chat.
  // Otherwise a new chat is made and becomes current.
  const bool continues = chat && (recording ? chat->recording && chat->recording->sameAs(*recording)
                                            : chat->scope == period);
  if (continues) {
    chat->messages.append(message);
    chat->updatedAt = at;
  } else {
    Chat fresh;
    fresh.id = newUuidV4();
    const std::optional<TranslateCommand> command =
        recording ? parseTranslateCommand(question) : std::optional<TranslateCommand>();
    fresh.title = command ? translationChatTitle(*command) : chatTitleFor(question);
    // Must come before m_currentId and m_chosen change below: routeState() reads both, and an
    // option chosen ahead of the first question would be lost.
    fresh.model = effectiveOption();
    fresh.messages = {message};
    fresh.recording = recording;
    if (!recording) fresh.scope = period;
    fresh.createdAt = fresh.updatedAt = fresh.titleAt = fresh.modelAt = at;
    chat = fresh;
    m_currentId = fresh.id;
    m_chosen.reset();
  }
  m_chats.putChat(*chat);
  m_focusNoteId = note;
  m_blocker.reset();
  notifyIfAlive();
  co_await answer();
}

// Takes no question; it works on the current chat's last message and does nothing unless that is
// the person's. This is why the callers store their question first, and why calling it again after
// an answer is harmless.
QCoro::Task<void> AssistantController::answer() {
  {
    const std::shared_ptr<bool> alive = m_alive;
    co_await refreshModelsOnce();
    if (!*alive) co_return;
  }
  // Read only after the wait, during which the person may have changed chats or another call may
  // have begun to answer. From here to m_busy = true nothing waits, so two calls cannot both pass
  // the check.
  const std::optional<Chat> current = currentChat();
  if (m_busy || !current || current->messages.isEmpty() || current->messages.last().role != TuvoRole::user)
    co_return;
  const Chat chat = *current;
  const ChatMessage question = chat.messages.last();
  std::optional<FoundRecording> recording;
  if (chat.recording) {
    recording = findRecording(*chat.recording);
    if (!recording) {
      m_blocker = RouteUnavailable{recordingUnreadableMessage(*chat.recording, m_notes), {}, false};
      notifyIfAlive();
      co_return;
    }
  }
  if (chat.scope && !chat.recording && !m_sources) {
    m_blocker = RouteUnavailable{periodUnreadableMessage(*chat.scope), {}, false};
    notifyIfAlive();
    co_return;
  }
  const std::optional<TranslateCommand> command =
      chat.recording ? parseTranslateCommand(question.text) : std::optional<TranslateCommand>();
  ModelOption option = effectiveOption();
  // Translations need no device model: they go to the cloud instead.
  if (command && option.kind == TuvoModelKind::device) option = cloudModelOption();
  // Checked after the switch to the cloud, so a translation is held to the consent and sign-in
  // rules of the route it will really take.
  if (std::optional<RouteBlocker> blocked = checkRoute(option, chat.recording.has_value())) {
    m_blocker = std::move(blocked);
    notifyIfAlive();
    co_return;
  }

  m_busy = true;
  m_blocker.reset();
  notifyIfAlive();
  const std::shared_ptr<bool> alive = m_alive;
  // Kept in a local until the flag has been read once more, as the controller may be gone when the
  // exception arrives.
  std::optional<RouteBlocker> outcome;
  try {
    if (command) {
      co_await translate(chat, *recording, question, *command, option);
    } else {
      co_await answerWithContext(chat, question, recording, option);
    }
  } catch (const AiFailureException &e) {
    if (*alive) outcome = blockerFor(e.failure(), option);
  } catch (const std::exception &e) {
    if (*alive) {
      logFailure(u"Tuvo AI could not answer: "_s, QString::fromUtf8(typeid(e).name()));
      outcome = RouteUnavailable{u"Something went wrong. Try again."_s, {}, true};
    }
  }
  if (!*alive) co_return;
  m_busy = false;
  m_progress.reset();
  // The person may have opened another chat during the wait, and its blocker must not be replaced
  // by this one's. On success the outcome is empty, which clears the blocker.
  if (m_currentId == chat.id) m_blocker = std::move(outcome);
  notifyIfAlive();
}

QList<ChatMessage> AssistantController::historyFor(const Chat &chat) const {
  // The last eight before the question, up to the first that read a note now hidden or in
  // Recently deleted: what came after it may repeat what it read.
  QList<ChatMessage> earlier = chat.messages.mid(0, chat.messages.size() - 1);
  if (earlier.size() > kMaxHistoryMessages) earlier = earlier.mid(earlier.size() - kMaxHistoryMessages);
  for (qsizetype i = 0; i < earlier.size(); ++i) {
    if (readsUnreadableNote(earlier[i], m_notes)) {
      earlier = earlier.mid(0, i);
      break;
    }
  }
  for (ChatMessage &message : earlier) {
    // A long message is rebuilt with id, role, time and its first 4000 characters; its sources,
    // model and other fields stay behind. The stored chat is not changed, as these are copies.
    if (message.text.size() <= kMaxHistoryChars) continue;
    ChatMessage shortened;
    shortened.id = message.id;
    shortened.role = message.role;
    shortened.at = message.at;
    shortened.text = cut(message.text, kMaxHistoryChars);
    message = shortened;
  }
  return earlier;
}

// The parameters are taken by value so that they live in the coroutine itself and outlast the wait
// for the provider.
QCoro::Task<void> AssistantController::answerWithContext(Chat chat, ChatMessage question,
                                                         std::optional<FoundRecording> recording, ModelOption option) {
  const ContextBudget budget = contextBudgetFor(option);
  const Instant at = now();
  QList<ContextNote> context;
  qint64 matching = 0;
  std::optional<std::chrono::microseconds> readTo;
  if (recording) {
    // cutAt is set when the budget did not reach the end of the recording. An empty readTo on the
    // reply therefore means no cut was made, and wholeTranscriptRead() builds on that.
    const VoiceNoteText text = voiceNoteText(recording->note, recording->voice, budget);
    context = text.documents;
    if (text.cutAt) readTo = std::chrono::duration_cast<std::chrono::microseconds>(*text.cutAt);
  } else {
    std::optional<PeriodScope> scope;
    if (chat.scope) {
      // answer() has already looked for sources, but they may still have no summary for this
      // period. That ends here as a failure that is not retryable.
      const std::optional<PeriodSummary> summary = m_sources ? periodSummary(*chat.scope) : std::nullopt;
      if (!summary) failWith(AiError{periodUnreadableMessage(*chat.scope), false});
      scope = periodScopeFrom(*summary, periodRecapNote(*summary), m_notes, at, m_options.zone);
    }
    // A chat with a scope ignores the note the question was asked from, so that it cannot draw in
    // a note from outside the period.
    const ContextSelection selection =
        selectContextNotes(budget, chat.scope ? std::nullopt : m_focusNoteId, question.text, scope, m_notes, at,
                           m_options.zone);
    context = selection.notes;
    matching = selection.matching;
  }
  QList<ContextNote> kept;
  for (const ContextNote &note : context) {
    // The entry periodRecapNote() makes has no id to look up, so it passes in a chat with a scope.
    // Any other entry needs a live note at this moment, and the reply's sources come from this
    // same list, so it names only notes that were sent.
    if ((chat.scope && note.noteId.isEmpty()) || m_notes.findLiveNote(note.noteId)) kept.append(note);
  }

  AnswerRequest request;
  // The wording with the period goes to the provider alone; the chat keeps the question as the
  // person wrote it.
  request.question = chat.scope ? scopedQuestion(*chat.scope, question.text) : question.text;
  request.notes = kept;
  request.history = historyFor(chat);
  request.at = at;
  const std::shared_ptr<bool> alive = m_alive;
  // Held for the wait: a provider's own work may outlive the controller by a moment.
  const std::shared_ptr<AnswerProvider> provider = m_providers[static_cast<size_t>(option.kind)];
  const QString text = co_await provider->answer(option, request);
  if (!*alive) co_return;

  ChatMessage reply;
  reply.id = newUuidV4();
  reply.role = TuvoRole::assistant;
  reply.text = text;
  reply.at = now();
  reply.read = sourcesOf(kept);
  reply.matching = matching;
  reply.model = option;
  reply.readTo = readTo;
  appendToChat(chat.id, {reply});
}

// Adds to the chat as it is stored now and not to the copy the answer began with, which would undo
// a rename or a new model made meanwhile. If the chat was deleted, the reply is dropped.
void AssistantController::appendToChat(const QString &chatId, const QList<ChatMessage> &messages) {
  // Looked up again: the chat may have changed, or gone, while the answer was on its way.
  std::optional<Chat> chat = m_chats.chatById(chatId);
  if (!chat) return;
  chat->messages.append(messages);
  chat->updatedAt = now();
  m_chats.putChat(*chat);
}

// Called only for a command in a chat with a recording, and findRecording() has made sure that the
// attachment is a voice one, so both are read here without a check.
QCoro::Task<void> AssistantController::translate(Chat chat, FoundRecording recording, ChatMessage command,
                                                 TranslateCommand request, ModelOption option) {
  const VoiceAttachment &voice = *recording.voice.voice();
  const QStringList parts = translationPieces(voice, request.scope);
  if (parts.isEmpty()) {
    failWith(AiError{request.scope == TranslateScope::transcript
                         ? u"This recording's transcript has no words to translate."_s
                         : u"This recording has no summary to translate."_s,
                     false});
  }
  // Work left from a failed try is taken up only for the same question, option and pieces. If the
  // third of five pieces failed, done holds two and the loop starts at j = 2; with another option
  // or an edited transcript it starts at 0.
  const bool resumes = m_resume && m_resume->question == command.id && m_resume->option.sameAs(option) &&
                       m_resume->parts == parts;
  if (!resumes) m_resume = ResumeState{{}, command.id, parts, option};
  const QString title = cut(voiceNoteTitle(recording.note.displayTitle(), voice), kTranslationTitleChars);
  AnswerProvider &provider = providerFor(option);
  const std::shared_ptr<bool> alive = m_alive;
  for (qsizetype j = m_resume->done.size(); j < parts.size(); ++j) {
    m_progress = TranslationProgress{m_resume->done.join(u'\n'), int(j), int(parts.size())};
    notifyIfAlive();
    // Looked up for each piece, since the note may be hidden or deleted between two of them; the
    // rest of its text is then not sent.
    const std::optional<Note> note = m_notes.findLiveNote(recording.note->id);
    if (!note) failWith(AiError{recordingUnreadableMessage(*chat.recording, m_notes), false});
    AnswerRequest part;
    part.question = translationPartPrompt(request.scope, *request.language, int(j) + 1, int(parts.size()));
    part.notes = {ContextNote{(*note)->id, title, parts[j], (*note)->updatedAt}};
    part.at = now();
    const QString reply = co_await provider.answer(option, part);
    if (!*alive) co_return;
    // A reply that fails the check is not added, so done holds only checked pieces and its size
    // remains the index of the next one to ask for.
    const std::optional<QString> checked = checkTranslatedPart(parts[j], reply);
    if (!checked) failWith(AiError{u"Part of the translation didn't come back whole. Try again."_s, true});
    m_resume->done.append(*checked);
  }
  // Copied out before the state is cleared. The chat gets its messages in one go here, so a
  // translation that stops halfway leaves only its question there.
  const QStringList done = m_resume->done;
  m_resume.reset();
  appendToChat(chat.id, translationMessages(recording.note, voice, done, option, now()));
}

QCoro::Task<void> AssistantController::goAhead() {
  if (!m_blocker) co_return;
  // A copy, because m_blocker can change during the wait below while the pointers taken from the
  // variant are still in use.
  const RouteBlocker blocker = *m_blocker;
  AssistantSettings &settings = m_chats.settings();
  if (const auto *consent = std::get_if<NeedsCloudConsent>(&blocker)) {
    if (consent->forRecording) {
      settings.giveRecordingCloudConsent();
    } else {
      settings.giveCloudConsent();
    }
  } else if (const auto *account = std::get_if<NeedsAccountConsent>(&blocker)) {
    settings.giveAccountConsent(account->kind);
  } else if (std::holds_alternative<NeedsSignIn>(blocker)) {
    // Consent cannot be given for a sign-in. onAccountChanged() takes the question up again once
    // the account changes.
    co_return;
  } else if (const auto *provider = std::get_if<ProviderNotConnected>(&blocker)) {
    // Codex and Claude Code are answered again once a new look finds them connected.
    if (provider->kind != TuvoAccountKind::openRouter) {
      const TuvoAccountKind kind = provider->kind;
      const std::shared_ptr<bool> alive = m_alive;
      co_await recheckAgent(kind);
      if (!*alive) co_return;
      const auto entry = m_agents.find(kind);
      if (entry == m_agents.end() || entry->second.status != TuvoAccountStatus::connected) co_return;
    }
  }
  // Blockers without a branch above, such as being offline, come straight here as a plain retry.
  // The route is checked again, so giving one consent may bring up the next blocker.
  co_await answer();
}

// A question still waiting is simply answered with the new option. If the chat already ends in a
// reply, the last question is added again, since answer() needs one at the end: q1, a1 becomes q1,
// a1, q1 and then gets its second reply.
QCoro::Task<void> AssistantController::retryWithOption(ModelOption option) {
  chooseOption(option);
  const std::optional<Chat> chat = currentChat();
  if (!m_busy && !m_blocker && chat && chat->messages.size() >= 2 &&
      chat->messages.last().role == TuvoRole::assistant) {
    for (qsizetype i = chat->messages.size() - 1; i >= 0; --i) {
      if (chat->messages[i].role != TuvoRole::user) continue;
      Chat again = *chat;
      again.messages.append(personsMessage(chat->messages[i].text, now()));
      again.updatedAt = now();
      m_chats.putChat(again);
      break;
    }
  }
  m_blocker.reset();
  co_await answer();
}

QCoro::Task<void> AssistantController::translateNewTranscript(QString noteId, QString hash, QString languageCode) {
  const Language *language = languageForCode(languageCode);
  if (!language) co_return;
  const NoteRef recording{noteId, hash};
  if (hasTranscriptTranslation(recording, *language)) co_return;
  if (m_busy) {
    logFailure(u"Tuvo AI did not translate a new transcript: "_s, u"an answer was on its way"_s);
    co_return;
  }
  // Saved before startNewChat(), which clears both. The new chat has to be empty so that ask()
  // does not add the translation to the one the person is in.
  const std::optional<QString> previous = m_currentId;
  const std::optional<ModelOption> chosen = m_chosen;
  startNewChat();
  const std::shared_ptr<bool> alive = m_alive;
  co_await ask(translationPrompt(TranslateScope::transcript, *language), recording);
  if (!*alive) co_return;
  // Unless the person has gone to another chat meanwhile, the one they had is back.
  const std::optional<Chat> made = currentChat();
  if (!made || !made->recording || !made->recording->sameAs(recording)) co_return;
  m_currentId = previous;
  m_chosen = chosen;
  m_blocker.reset();
  notifyIfAlive();
}

// Reading the notes.

std::optional<FoundRecording> AssistantController::findRecording(const NoteRef &recording) const {
  for (const Note &note : m_notes.notes()) {
    if (note->id != recording.noteId || note->hiddenAt || note->trashedAt) continue;
    for (const Attachment &attachment : note->attachments) {
      const VoiceAttachment *voice = attachment.voice();
      if (voice && attachment.hash() == recording.hash && voice->transcript && !voice->transcript->segments.isEmpty())
        return FoundRecording{note, attachment};
    }
  }
  return std::nullopt;
}

// The exact prompt text is the mark, so translateNewTranscript() must ask with the same
// translationPrompt() call. The question alone counts, whether or not a reply followed.
bool AssistantController::hasTranscriptTranslation(const NoteRef &recording, const Language &language) const {
  const QString prompt = translationPrompt(TranslateScope::transcript, language);
  for (const Chat &chat : chats()) {
    if (!chat.recording || !chat.recording->sameAs(recording)) continue;
    for (const ChatMessage &message : chat.messages) {
      if (message.role == TuvoRole::user && message.text == prompt) return true;
    }
  }
  return false;
}

QList<ContextNote> AssistantController::keepLiveContextNotes(const QList<ContextNote> &notes) const {
  QList<ContextNote> kept;
  for (const ContextNote &note : notes) {
    if (m_notes.findLiveNote(note.noteId)) kept.append(note);
  }
  return kept;
}

// The bodies come in the note store's order, not in that of the answer's sources. An answer that
// is first in its chat, or not in it, adds no question.
QString AssistantController::answerMaterial(const Chat &chat, const ChatMessage &answer) {
  if (const auto cached = m_materialCache.constFind(answer.id); cached != m_materialCache.constEnd()) return *cached;
  QStringList pieces;
  const qsizetype at = chat.messages.indexOf(answer);
  if (at > 0) pieces.append(chat.messages[at - 1].text);
  QSet<QString> read;
  for (const AnswerSource &source : answer.read) read.insert(source.noteId);
  for (const Note &note : m_notes.notes()) {
    if (read.contains(note->id) && !note->hiddenAt && !note->trashedAt) pieces.append(note->body);
  }
  const QString material = pieces.join(u'\n');
  m_materialCache.insert(answer.id, material);
  return material;
}

// The reply does not record that it read everything, so the text is built again with the budget of
// the model that answered and checked for a cut. A reply with a readTo, without a model or outside
// a recording's chat gives false.
bool AssistantController::wholeTranscriptRead(const Chat &chat, const ChatMessage &answer) {
  if (const auto cached = m_transcriptReadCache.constFind(answer.id); cached != m_transcriptReadCache.constEnd())
    return *cached;
  bool whole = false;
  if (!answer.readTo && answer.model && chat.recording) {
    if (const std::optional<FoundRecording> recording = findRecording(*chat.recording))
      whole = !voiceNoteText(recording->note, recording->voice, contextBudgetFor(*answer.model)).cutAt;
  }
  m_transcriptReadCache.insert(answer.id, whole);
  return whole;
}

// Periods.

void AssistantController::attachSources(AssistantSources *sources) {
  m_sources = sources;
  m_periodCache.clear();
  notifyIfAlive();
}

std::optional<PeriodSummary> AssistantController::periodSummary(const RecapPeriod &period) {
  if (const auto cached = m_periodCache.constFind(period); cached != m_periodCache.constEnd()) return *cached;
  std::optional<PeriodSummary> summary = m_sources ? m_sources->periodSummary(period) : std::nullopt;
  m_periodCache.insert(period, summary);
  return summary;
}

void AssistantController::setRecaps(const RecapLookup *recaps) {
  m_options.recaps = recaps;
  m_periodCache.clear();
  notifyIfAlive();
}

// The empty id marks text that belongs to no note, which answerWithContext() lets through and
// sourcesOf() leaves out. No recap chat, no story or a story without text gives nothing, and the
// period is then read without a recap.
std::optional<ContextNote> AssistantController::periodRecapNote(const PeriodSummary &summary) const {
  const RecapLookup &recaps = m_options.recaps ? *m_options.recaps : m_noRecaps;
  const std::optional<Chat> chat = recaps.recapChatFor(m_chats.chats(), summary.period);
  if (!chat) return std::nullopt;
  const std::optional<RecapStory> story = recaps.buildRecapStory(*chat, summary);
  if (!story) return std::nullopt;
  const QString lines = story->answer.toText();
  if (lines.isEmpty()) return std::nullopt;
  return ContextNote{QString(), summary.period.title(), lines, story->recap.at};
}

}  // namespace tuvo
