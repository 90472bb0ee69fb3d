/*
 * Holds the state of the voice page's AI panel and sends its questions, translations and posts to
 * the assistant and the page. The drawer shows a chat, a written post, a pending request or the
 * Earlier list, and the methods that open one of these reset the fields that would compete with
 * it. Derived values are worked out from the page and the assistant on request, so changed() is
 * the signal to read them again. The assistant may disappear first and is therefore held weakly.
 * The chat that was current at the start is restored when the page closes or the panel is
 * destroyed.
 */
#include "voice/view/voice_ai_panel_model.h"

#include "ai/assistant/assistant_controller.h"
#include "attachments/voice_helpers.h"
#include "voice/view/voice_note_controller.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

namespace tuvo {

QString translationProgressLine(const std::optional<TranslationProgress> &progress) {
  if (!progress || progress->total < 2) return QStringLiteral("Translating…");
  // done counts finished parts, so the part in progress is one higher: done 0 of 2 reads "part 1
  // of 2".
  return QStringLiteral("Translating part %1 of %2…").arg(progress->done + 1).arg(progress->total);
}

bool isOnDeviceTranslator(const ModelOption &option) {
  return option.kind == TuvoModelKind::device && option.id == u"translator";
}

// A line has either the on-device text or a model chip, never both, and translations get no
// reading note.
AnswerMetaLine answerMetaLine(const AnswerMetaInput &input) {
  AnswerMetaLine line;
  if (input.model && isOnDeviceTranslator(*input.model)) {
    QString text = QStringLiteral("Translated on this device");
    const Language *from = languageForCode(input.transcriptLanguage);
    // The language pair needs both ends; an unknown transcript language leaves only the general
    // text.
    if (input.translation && input.command && input.command->language && from)
      text += u" · "_qs + from->englishName.toString() + u" → "_qs + input.command->language->englishName.toString();
    line.translatedHere = text;
  } else if (input.model) {
    line.chip = input.model;
  }
  if (input.translation) return line;
  if (input.readTo) {
    // The count is in microseconds. Whole minutes are rounded down, so 90 s reads as 1; a negative
    // position becomes 0.
    const qint64 read = std::max<qint64>(0, input.readTo->count()) / 60'000'000;
    const qint64 seconds = std::max<qint64>(0, input.durationMs) / 1000;
    // Rounds up, so that the stated length is never shorter than the recording: 130 s gives 189 /
    // 60 = 3 minutes.
    const qint64 length = (seconds + 59) / 60;
    const QString minutes = read == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(read);
    line.readingNote = QStringLiteral("Read the first %1 of %2").arg(minutes).arg(length);
  } else if (input.wholeTranscriptRead) {
    line.readingNote = QStringLiteral("Read the whole transcript");
  }
  return line;
}

// Absent parts add no separator, and the caller names the chip because the line stores only the
// model.
QString AnswerMetaLine::text(const QString &chipLabel) const {
  QStringList parts;
  if (translatedHere) parts.append(*translatedHere);
  if (chip) parts.append(chipLabel);
  if (!readingNote.isEmpty()) parts.append(readingNote);
  return parts.join(u" · "_qs);
}

QList<TimestampedLine> timestampedLines(const QString &text) {
  // Hours are optional, minutes take one or two digits and seconds exactly two. The anchor accepts
  // a stamp only at the start of the trimmed line.
  static const QRegularExpression stamp(QStringLiteral("^\\[(?:(\\d+):)?(\\d{1,2}):(\\d{2})\\]"));
  QList<TimestampedLine> lines;
  for (const QString &raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    const QRegularExpressionMatch m = stamp.match(line);
    // Hours past a few digits are no moment of any recording (and would overflow).
    if (m.hasMatch() && m.capturedLength(1) <= 4) {
      // Missing hours are captured as empty text, which converts to 0, so [0:05] gives 5000 ms.
      const qint64 ms = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
                         m.captured(3).toLongLong()) * 1000;
      lines.append({ms, line.mid(m.capturedLength(0)).trimmed()});
    } else {
      lines.append({std::nullopt, line});
    }
  }
  return lines;
}

// The page must outlive the panel, as it is held by reference, while the assistant may go earlier.
VoiceAiPanelModel::VoiceAiPanelModel(VoiceNoteController &page, QObject *parent) : QObject(parent), m_page(page) {
  connect(&page, &VoiceNoteController::changed, this, &VoiceAiPanelModel::changed);
  // The page's view goes some time after the page closed: the chat comes back at the close.
  connect(&page, &VoiceNoteController::closeRequested, this, &VoiceAiPanelModel::restorePreviousChatSoon);
  if (const std::optional<VoiceAssistantContext> &context = page.actions().assistant) m_assistant = context->controller;
  if (AssistantController *a = m_assistant.data()) {
    // Read before the panel sends anything, because its own questions change the current chat.
    if (const std::optional<Chat> current = a->currentChat()) m_previousChatId = current->id;
    connect(a, &Observable::changed, this, &VoiceAiPanelModel::changed);
  }
  QList<QLocale> system;
  for (const QString &tag : QLocale::system().uiLanguages()) system.append(QLocale(tag));
  m_personLanguages = yourLanguages(QLocale(), system);
}

VoiceAiPanelModel::~VoiceAiPanelModel() { restorePreviousChatSoon(); }

// Called on close and again from the destructor; m_restoring lets only the first call act.
void VoiceAiPanelModel::restorePreviousChatSoon() {
  AssistantController *a = m_assistant.data();
  if (!a || m_restoring) return;
  m_restoring = true;
  const std::optional<Chat> current = a->currentChat();
  // Nothing to do if the earlier chat is still current. Two empty values also match, so no chat
  // before and none now is left alone.
  if ((current ? std::optional<QString>(current->id) : std::nullopt) == m_previousChatId) return;
  // The assistant is the timer's context and the id is copied, so the switch still happens after
  // the panel is gone and is dropped if the assistant goes first.
  QTimer::singleShot(0, a, [a, previous = m_previousChatId] {
    for (const Chat &chat : a->chats()) {
      if (previous && chat.id == *previous) {
        a->selectChat(*previous);
        return;
      }
    }
    // Reached when there was no earlier chat or it has been deleted since.
    a->startNewChat();
  });
}

bool VoiceAiPanelModel::wanted(const VoiceNoteController &page) {
  const std::optional<VoiceAssistantContext> &context = page.actions().assistant;
  return page.canCreatePost() || (context && context->controller);
}

AssistantController *VoiceAiPanelModel::assistant() const { return m_assistant.data(); }

std::optional<NoteRef> VoiceAiPanelModel::recordingRef() const {
  const std::optional<VoiceAssistantContext> &context = m_page.actions().assistant;
  if (!context) return std::nullopt;
  // The hash tells apart two recordings that belong to the same note.
  return NoteRef{context->noteId, m_page.recording().hash()};
}

bool VoiceAiPanelModel::canAsk() const {
  return m_page.actions().assistant && assistant() && !m_page.askUnavailableReason();
}

bool VoiceAiPanelModel::busy() const { return assistant() && assistant()->busy(); }

// Entered by choice, or by force when posts can be created but questions cannot be asked.
bool VoiceAiPanelModel::ownWordsMode() const { return m_page.canCreatePost() && (m_ownWords || !canAsk()); }

// Looked up again on every call, so a chat deleted elsewhere reads as absent even though its id is
// still stored.
std::optional<Chat> VoiceAiPanelModel::openChat() const {
  if (!m_openChatId || !assistant()) return std::nullopt;
  return assistant()->chatById(*m_openChatId);
}

bool VoiceAiPanelModel::conversationShown() const { return m_drawerOpen && !m_earlierShown && openChat(); }

void VoiceAiPanelModel::setPersonLanguages(QList<const Language *> languages) {
  m_personLanguages = std::move(languages);
  Q_EMIT changed();
}

const Language *VoiceAiPanelModel::suggestedLanguage() const {
  const std::optional<QString> code = transcriptLanguageCode(m_page.voice());
  if (!code) return nullptr;
  return suggestedTranslationLanguage(*code, m_personLanguages);
}

TranslateScope VoiceAiPanelModel::defaultTranslateScope() const {
  // The summary is the default only if it is both on screen and present.
  return m_page.showingSummary() && m_page.voice().summary ? TranslateScope::summary : TranslateScope::transcript;
}

TranslatePickerConfig VoiceAiPanelModel::pickerConfig() const {
  TranslatePickerConfig config;
  config.defaultScope = defaultTranslateScope();
  config.hasSummary = m_page.voice().summary.has_value();
  const std::optional<VoiceAssistantContext> &context = m_page.actions().assistant;
  const QList<const Language *> recent =
      context && context->translation ? context->translation->recentLanguages() : QList<const Language *>{};
  config.offered = translationPickerLanguages(m_personLanguages, recent);
  return config;
}

// The order of the checks matters. The picker covers everything, and a blocker outranks an older
// answer. The blocker and busy state belong to the current chat, so another chat that ends in an
// answer still shows it while the assistant works elsewhere.
VoiceConversationBody VoiceAiPanelModel::conversationBody() const {
  if (m_pickerShown) return VoiceConversationBody::picker;
  const std::optional<Chat> chat = openChat();
  AssistantController *a = assistant();
  if (!chat || !a) return VoiceConversationBody::thinking;
  const std::optional<Chat> current = a->currentChat();
  const bool isCurrent = current && current->id == chat->id;
  if (isCurrent && a->blocker()) return VoiceConversationBody::failure;
  if (!chat->messages.isEmpty() && chat->messages.last().role == TuvoRole::assistant && (!isCurrent || !a->busy()))
    return VoiceConversationBody::answer;
  return latestTranslateRequest(*chat) ? VoiceConversationBody::progress : VoiceConversationBody::thinking;
}

std::optional<ChatMessage> VoiceAiPanelModel::momentsAnswer() const {
  if (!conversationShown()) return std::nullopt;
  const std::optional<Chat> chat = openChat();
  // Chats with a translation request are left out, so a translated transcript does not tint the
  // page.
  if (!chat || chat->messages.isEmpty() || latestTranslateRequest(*chat)) return std::nullopt;
  if (chat->messages.last().role != TuvoRole::assistant) return std::nullopt;
  return chat->messages.last();
}

QList<qint64> VoiceAiPanelModel::answerMoments(const ChatMessage &answer) {
  // Matching against the paragraphs is done once per message id; later calls use the stored list,
  // even an empty one.
  const auto cached = m_momentsCache.constFind(answer.id);
  if (cached != m_momentsCache.cend()) return *cached;
  const QList<qint64> moments = answerMomentsOf(answer.text, m_page.paragraphGroups());
  m_momentsCache.insert(answer.id, moments);
  return moments;
}

void VoiceAiPanelModel::showAnswerMoments(const std::optional<ChatMessage> &answer) {
  const std::optional<QString> id = answer ? std::optional<QString>(answer->id) : std::nullopt;
  // Views may call this on every repaint; only a different answer, or the change to none, reaches
  // the page.
  if (id == m_momentsMessageId) return;
  m_momentsMessageId = id;
  const QList<qint64> moments = answer ? answerMoments(*answer) : QList<qint64>{};
  // The page can close or be destroyed before the timer fires, hence the weak pointer and the
  // closed() check.
  QPointer<VoiceNoteController> page(&m_page);
  QTimer::singleShot(0, this, [page, moments] {
    if (VoiceNoteController *p = page.data(); p && !p->closed()) p->highlightMoments(moments);
  });
}

std::optional<WrittenPost> VoiceAiPanelModel::selectedPost() const {
  if (!m_selectedAt) return std::nullopt;
  // The kind separates posts that carry the same time. A post removed from the page is no longer
  // found here.
  for (const WrittenPost &post : m_page.voice().takes)
    if (post.at == *m_selectedAt && (!m_selectedKind || post.kind == *m_selectedKind)) return post;
  return std::nullopt;
}

// An open drawer also needs something to show; if its chat or post vanishes, it counts as hidden
// without a call to hide().
bool VoiceAiPanelModel::drawerShown() const {
  return m_drawerOpen &&
         (m_earlierShown || openChat().has_value() || selectedPost().has_value() || m_pending.has_value());
}

QString VoiceAiPanelModel::hint() const {
  if (ownWordsMode()) return QStringLiteral("What should it create?");
  if (canAsk()) return conversationShown() ? QStringLiteral("Ask a follow-up…") : QStringLiteral("Ask about this recording");
  return m_page.askUnavailableReason().value_or(QString());
}

bool VoiceAiPanelModel::fieldEnabled() const { return canAsk() || ownWordsMode(); }

bool VoiceAiPanelModel::sendEnabled(const QString &text) const {
  if (!fieldEnabled() || text.trimmed().isEmpty()) return false;
  // The two modes wait for different work: own words for the post being written, questions for the
  // assistant.
  return ownWordsMode() ? !m_writing : !busy();
}

namespace {

VoiceStarterChip starterChip(VoiceStarterChip::Action action, const QString &key, const QString &label,
                             VoiceTakeKind kind = VoiceTakeKind::x) {
  VoiceStarterChip chip;
  chip.action = action;
  chip.key = key;
  chip.label = label;
  chip.kind = kind;
  return chip;
}

}  // namespace

// The call order below is the display order. Chips that wait are disabled and not removed, so the
// row does not jump while work goes on.
QList<VoiceStarterChip> VoiceAiPanelModel::starterChips() const {
  using Action = VoiceStarterChip::Action;
  QList<VoiceStarterChip> chips;
  if (m_ownWords) return chips;
  const bool ask = canAsk();
  const bool idle = !busy();
  const bool create = m_page.canCreatePost();
  const QStringList questions = ask ? suggestedQuestions(m_page.voice().transcript) : QStringList{};
  const Language *language = ask ? suggestedLanguage() : nullptr;
  const auto question = [&](int i) {
    // Fewer than three suggestions simply leave their places out.
    if (i >= questions.size()) return;
    VoiceStarterChip chip = starterChip(Action::question, QStringLiteral("voice-ask-question-%1").arg(i + 1), questions[i]);
    chip.question = questions[i];
    chip.enabled = idle;
    chips.append(chip);
  };
  const auto post = [&](VoiceTakeKind kind, const QString &key) {
    if (!create) return;
    VoiceStarterChip chip = starterChip(Action::post, key, voiceTakeChipLabel(kind), kind);
    chip.enabled = !m_writing;
    chips.append(chip);
  };
  question(0);
  if (language) {
    VoiceStarterChip chip = starterChip(Action::translate, QStringLiteral("voice-ask-translate"),
                                        u"Translate to "_qs + language->nativeName.toString());
    chip.language = language;
    chip.enabled = idle;
    chips.append(chip);
  }
  post(VoiceTakeKind::x, QStringLiteral("voice-ask-create-x"));
  question(1);
  post(VoiceTakeKind::linkedin, QStringLiteral("voice-ask-create-linkedin"));
  question(2);
  if (ask && !language) {
    VoiceStarterChip chip =
        starterChip(Action::pickLanguage, QStringLiteral("voice-ask-translate"), QStringLiteral("Translate to…"));
    chip.enabled = idle;
    chips.append(chip);
  }
  // The own-words chip is offered only next to asking; without it the field is in that mode
  // already.
  if (create && ask) {
    chips.append(starterChip(Action::ownWords, QStringLiteral("voice-ask-create-own"),
                             voiceTakeChipLabel(VoiceTakeKind::custom), VoiceTakeKind::custom));
  }
  return chips;
}

QList<EarlierItem> VoiceAiPanelModel::earlier() const {
  QList<Chat> chats;
  const std::optional<NoteRef> ref = recordingRef();
  if (AssistantController *a = assistant(); a && ref) {
    for (const Chat &chat : a->chats())
      if (chat.recording && chat.recording->sameAs(*ref)) chats.append(chat);
  }
  return earlierItems(m_page.voice(), chats);
}

void VoiceAiPanelModel::openOnCurrentChat() {
  const std::optional<Chat> current = assistant() ? assistant()->currentChat() : std::nullopt;
  // With no current chat the drawer opens without a conversation.
  showConversation(current ? std::optional<QString>(current->id) : std::nullopt);
}

// The selected post and the pending request are cleared, since the drawer shows only one of them
// at a time.
void VoiceAiPanelModel::showConversation(const std::optional<QString> &chatId) {
  m_openChatId = chatId;
  m_selectedAt.reset();
  m_selectedKind.reset();
  m_pending.reset();
  m_drawerOpen = true;
  m_earlierShown = false;
  m_pickerShown = false;
  Q_EMIT changed();
}

// Continues the conversation on screen or starts a new one. The chat has to be chosen before the
// assistant is asked, and the drawer opened after it, because openOnCurrentChat() reads whichever
// chat the question landed in.
void VoiceAiPanelModel::ask(const QString &text) {
  AssistantController *a = assistant();
  const QString trimmed = text.trimmed();
  if (!a || trimmed.isEmpty() || !canAsk() || busy()) return;
  if (conversationShown()) {
    const std::optional<Chat> current = a->currentChat();
    // The assistant may have moved to another chat since this one was shown. The id is set here,
    // because conversationShown() requires it.
    if (!current || current->id != *m_openChatId) a->selectChat(*m_openChatId);
  } else {
    a->startNewChat();
  }
  Q_EMIT clearFieldRequested();
  // Followed through the assistant's change notices, never awaited here.
  a->ask(trimmed.left(kFieldLimit), recordingRef());
  openOnCurrentChat();
}

void VoiceAiPanelModel::translateNow(const Language &language, TranslateScope scope) {
  AssistantController *a = assistant();
  if (!a || !canAsk() || busy()) return;
  // canAsk() has already established that the assistant context exists; the list of recent
  // languages may still be absent.
  if (TranslationSettings *recent = m_page.actions().assistant->translation) recent->rememberLanguage(language);
  // A translation gets a chat of its own, even when a conversation is open.
  a->startNewChat();
  a->ask(translationPrompt(scope, language), recordingRef());
  openOnCurrentChat();
}

void VoiceAiPanelModel::openChat(const QString &chatId) {
  if (AssistantController *a = assistant()) a->selectChat(chatId);
  showConversation(chatId);
}

void VoiceAiPanelModel::send(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  if (ownWordsMode()) {
    startPost(VoiceTakeKind::custom, trimmed);
  } else {
    ask(trimmed);
  }
}

// Runs up to the co_await at once, so the drawer shows the pending request before the call
// returns. Callers may drop the task.
QCoro::Task<void> VoiceAiPanelModel::startPost(VoiceTakeKind kind, std::optional<QString> instruction) {
  // One post at a time; a second request during writing is ignored, not queued.
  if (!m_page.canCreatePost() || m_writing) co_return;
  if (kind == VoiceTakeKind::custom) Q_EMIT clearFieldRequested();
  m_openChatId.reset();
  m_selectedAt.reset();
  m_selectedKind.reset();
  // Kept if writing fails, so the drawer stays filled and tryAgain() can repeat the same request.
  m_pending = VoicePostRequest{kind, instruction};
  m_pickerShown = false;
  m_writing = true;
  m_writeError.reset();
  m_ownWords = false;
  m_drawerOpen = true;
  m_earlierShown = false;
  Q_EMIT changed();

  // The panel can be destroyed while the post is being written, so after the wait its members are
  // reached only through this pointer.
  QPointer<VoiceAiPanelModel> self(this);
  std::optional<WrittenPost> written;
  std::exception_ptr failure;
  try {
    // Inside the try block, so an exception thrown by the call itself is handled like one from the
    // wait. The instruction can be moved because m_pending holds a copy.
    auto writing = m_page.createPost(kind, std::move(instruction));
    written = co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  VoiceAiPanelModel *panel = self.data();
  if (!panel) co_return;
  if (written) {
    panel->m_selectedAt = written->at;
    panel->m_selectedKind = written->kind;
    panel->m_pending.reset();
  } else {
    // Also reached when no post came back and nothing was thrown; failure is then null.
    panel->m_writeError = postWriteErrorText(failure, panel->m_page.services().failures);
  }
  panel->m_writing = false;
  Q_EMIT panel->changed();
}

// A finished post is written again with its own kind and instruction; otherwise the failed request
// is repeated. The arguments are taken by value, so startPost() may overwrite m_pending.
void VoiceAiPanelModel::tryAgain() {
  if (const std::optional<WrittenPost> post = selectedPost()) {
    startPost(post->kind, post->instruction);
  } else if (m_pending) {
    startPost(m_pending->kind, m_pending->instruction);
  }
}

void VoiceAiPanelModel::openPost(const WrittenPost &post) {
  m_openChatId.reset();
  m_pickerShown = false;
  m_pending.reset();
  m_selectedAt = post.at;
  m_selectedKind = post.kind;
  m_drawerOpen = true;
  m_earlierShown = false;
  Q_EMIT changed();
}

void VoiceAiPanelModel::removeSelectedPost() {
  const std::optional<WrittenPost> post = selectedPost();
  // The post may have vanished, or the page may not allow removal; either way the drawer stays as
  // it is.
  if (!post || !m_page.canRemovePost()) return;
  m_page.removePost(*post);
  hide();
}

// The open chat or post is kept underneath, but a question asked from here still starts a new
// chat.
void VoiceAiPanelModel::showEarlier() {
  m_drawerOpen = true;
  m_earlierShown = true;
  m_pickerShown = false;
  Q_EMIT changed();
}

// Chat and post selections stay stored, and a post being written carries on.
void VoiceAiPanelModel::hide() {
  m_drawerOpen = false;
  m_earlierShown = false;
  m_pickerShown = false;
  Q_EMIT changed();
}

// Leaves the drawer flag alone, so the picker appears only in a drawer that is already open.
void VoiceAiPanelModel::showPicker() {
  m_pickerShown = true;
  Q_EMIT changed();
}

// The picker is closed first, so the conversation is back in view when the retry reports its
// progress.
void VoiceAiPanelModel::chooseModel(const ModelOption &option) {
  m_pickerShown = false;
  Q_EMIT changed();
  if (AssistantController *a = assistant()) a->retryWithOption(option);
}

void VoiceAiPanelModel::enterOwnWords() {
  m_ownWords = true;
  Q_EMIT changed();
  // Sent after changed(), so that listeners have switched the field to its new mode before it
  // takes the focus.
  Q_EMIT focusFieldRequested();
}

void VoiceAiPanelModel::leaveOwnWords() {
  if (!m_ownWords) return;
  m_ownWords = false;
  Q_EMIT changed();
}

}  // namespace tuvo
