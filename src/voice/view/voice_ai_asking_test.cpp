// The voice AI panel's asking half over a real assistant: the starter row, where a question
// lands, the drawer's states, Earlier, translating, the meta line and the moments handed over.
#include "voice/view/voice_ai_panel_model.h"

#include "voice/view/testdata/voice_asking_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

class VoiceAsking : public testing::VoiceAskingFixture {};

QStringList keysOf(const QList<VoiceStarterChip> &chips) {
  QStringList keys;
  for (const VoiceStarterChip &chip : chips) keys.append(chip.key);
  return keys;
}

// The order comes from fixed slots in starterChips(): question, suggested translation, X post,
// question, LinkedIn post, question, language picker, own words. A slot with nothing to offer is
// skipped, so the indexes used below depend on which chips are present.
TEST_F(VoiceAsking, TheStarterRowInterleavesQuestionsTranslationAndPosts) {
  open(meeting());
  panel->setPersonLanguages({languageForCode(u"de")});
  const QList<VoiceStarterChip> chips = panel->starterChips();
  EXPECT_EQ(keysOf(chips), (QStringList{u"voice-ask-question-1"_s, u"voice-ask-translate"_s, u"voice-ask-create-x"_s,
                                        u"voice-ask-question-2"_s, u"voice-ask-create-linkedin"_s,
                                        u"voice-ask-question-3"_s, u"voice-ask-create-own"_s}));
  EXPECT_EQ(chips[0].question, u"What did we decide?"_s);
  EXPECT_EQ(chips[5].question, u"What did Bo ask for?"_s);
  EXPECT_EQ(chips[1].label, u"Translate to Deutsch"_s);
  EXPECT_EQ(chips[1].action, VoiceStarterChip::Action::translate);

  // Without a suggested language the picker's chip comes last but one.
  panel->setPersonLanguages({languageForCode(u"en")});
  // With English as the person's only language there is nothing to suggest. The picker chip reuses
  // the key voice-ask-translate but moves from index 1 to index 5, so a key alone does not tell
  // the two actions apart.
  EXPECT_EQ(keysOf(panel->starterChips()),
            (QStringList{u"voice-ask-question-1"_s, u"voice-ask-create-x"_s, u"voice-ask-question-2"_s,
                         u"voice-ask-create-linkedin"_s, u"voice-ask-question-3"_s, u"voice-ask-translate"_s,
                         u"voice-ask-create-own"_s}));
  EXPECT_EQ(panel->starterChips()[5].label, u"Translate to…"_s);

  // While an answer is on its way the questions and translations wait; posts do not.
  answers->holding = true;
  // The held reply keeps the assistant busy, which makes the chip states below observable.
  panel->ask(u"Anything else?"_s);
  EXPECT_TRUE(panel->busy());
  for (const VoiceStarterChip &chip : panel->starterChips())
    EXPECT_EQ(chip.enabled, chip.action == VoiceStarterChip::Action::post ||
                                chip.action == VoiceStarterChip::Action::ownWords)
        << chip.key.toStdString();
  // Outside own-words mode sending depends on busy(), so even non-empty text is refused here.
  EXPECT_FALSE(panel->sendEnabled(u"more"_s));
  answers->holding = false;
  settle();

  // The assistant off: only the writing half.
  reopen(false);
  // Without asking, the questions, both translation chips and the own-words chip drop out. Own
  // words needs no chip then, because ownWordsMode() is already true whenever posts can be created
  // and asking cannot.
  EXPECT_EQ(keysOf(panel->starterChips()), (QStringList{u"voice-ask-create-x"_s, u"voice-ask-create-linkedin"_s}));
  EXPECT_EQ(panel->hint(), u"What should it create?"_s);
}

// Each row: the event, then open chat (set or not), selected post, pending request, drawer
// open, Earlier shown, picker shown.
TEST_F(VoiceAsking, TheDrawerFollowsItsTransitionTable) {
  open(meeting());
  struct Row {
    const char *event;
    std::function<void()> run;
    bool chat, post, pending, open, earlier, picker;
  };
  // Lives outside the table because the "post written" row fills it and the later "choose a post"
  // row reads it.
  std::optional<WrittenPost> written;
  // The rows are one continuous story, not separate cases: each starts from the state the row
  // before it left. "Hide" still expects an open chat, since hiding closes the drawer without
  // forgetting the conversation. Holding the writer in "start a post" keeps the request pending
  // long enough to be seen. The last row settles first, because translateNow() does nothing while
  // the assistant is busy.
  const std::vector<Row> rows = {
      {"ask", [&] { panel->ask(u"What did we decide?"_s); }, true, false, false, true, false, false},
      {"model chip", [&] { panel->showPicker(); }, true, false, false, true, false, true},
      {"model chosen", [&] { panel->chooseModel(cloudModelOption()); }, true, false, false, true, false, false},
      {"Earlier", [&] { panel->showEarlier(); }, true, false, false, true, true, false},
      {"Hide", [&] { panel->hide(); }, true, false, false, false, false, false},
      {"start a post", [&] { writer.hold = true; panel->startPost(VoiceTakeKind::x, std::nullopt); },
       false, false, true, true, false, false},
      {"post written", [&] { writer.hold = false; writer.release(u"A post"_s); settle(); written = page->voice().takes.last(); },
       false, true, false, true, false, false},
      {"choose an earlier chat", [&] { panel->openChat(recordingChats().first().id); }, true, false, false, true,
       false, false},
      {"choose a post", [&] { panel->openPost(*written); }, false, true, false, true, false, false},
      {"Earlier again", [&] { panel->showEarlier(); }, false, true, false, true, true, false},
      {"translate now", [&] { settle(); panel->translateNow(*languageForCode(u"de"), TranslateScope::transcript); },
       true, false, false, true, false, false},
  };
  for (const Row &row : rows) {
    row.run();
    // Names the event in each failure message, as the checks are the same lines for every row.
    SCOPED_TRACE(row.event);
    EXPECT_EQ(panel->openChatId().has_value(), row.chat);
    EXPECT_EQ(panel->selectedPost().has_value(), row.post);
    EXPECT_EQ(panel->pendingRequest().has_value(), row.pending);
    EXPECT_EQ(panel->drawerOpen(), row.open);
    EXPECT_EQ(panel->earlierShown(), row.earlier);
    EXPECT_EQ(panel->pickerShown(), row.picker);
  }
  // Lets the translation begun by the last row finish before the fixture is taken down.
  settle();
}

// The deciding condition is conversationShown(): a visible conversation is continued, while a
// hidden drawer, a shown post or the Earlier list leads to a new chat. The chat counts below rise
// only in those last cases.
TEST_F(VoiceAsking, WhereAQuestionLands) {
  open(meeting());
  panel->ask(u"What did we decide?"_s);
  settle();
  // Copied now, because openChatId() will name another chat after the next question.
  const QString first = *panel->openChatId();
  EXPECT_EQ(panel->hint(), u"Ask a follow-up…"_s);
  // The question and its answer.
  ASSERT_EQ(panel->openChat()->messages.size(), 2);
  EXPECT_EQ(panel->conversationBody(), VoiceConversationBody::answer);

  // With the drawer hidden a question opens a new conversation, even right after "Hide".
  panel->hide();
  // The chat id survives hide(), but a closed drawer no longer counts as a shown conversation, so
  // the hint returns to its first form.
  EXPECT_EQ(panel->hint(), u"Ask about this recording"_s);
  panel->ask(u"And the budget?"_s);
  settle();
  const QString second = *panel->openChatId();
  EXPECT_NE(second, first);
  EXPECT_EQ(recordingChats().size(), 2);

  // A shown chat that is not the current one is made current, then continued.
  panel->openChat(first);
  // Moves only the assistant to a fresh chat. The panel still shows the first one, so ask() has to
  // select it again before sending.
  assistant->startNewChat();
  panel->ask(u"Who books the hotel?"_s);
  settle();
  EXPECT_EQ(assistant->currentChat()->id, first);
  // Two messages from the first exchange and two from this one, which shows that the follow-up did
  // not open a chat of its own.
  EXPECT_EQ(assistant->chatById(first)->messages.size(), 4);

  // A shown post: a new conversation.
  testing::awaitTask(panel->startPost(VoiceTakeKind::x, std::nullopt));
  ASSERT_TRUE(panel->selectedPost());
  panel->ask(u"What about the venue?"_s);
  settle();
  EXPECT_EQ(recordingChats().size(), 3);
  // Opening a conversation clears the selected post; the two never show together.
  EXPECT_FALSE(panel->selectedPost());
  EXPECT_TRUE(panel->conversationShown());

  // From the Earlier list too.
  panel->showEarlier();
  // The list hides the conversation even though the drawer is open.
  EXPECT_EQ(panel->hint(), u"Ask about this recording"_s);
  panel->ask(u"Anything else?"_s);
  settle();
  EXPECT_EQ(recordingChats().size(), 4);

  // A pasted 2001 characters keep 2000.
  panel->hide();
  panel->ask(QString(2001, u'q'));
  settle();
  // Checks the stored message, as the cut happens in ask() and not only in the input field.
  EXPECT_EQ(panel->openChat()->messages.first().text.size(), 2000);
}

TEST_F(VoiceAsking, EarlierListsChatsAndPostsNewestFirst) {
  open(meeting());
  panel->ask(u"What did we decide?"_s);
  settle();
  // The clock is moved by hand so that the entries get distinct times; without that the order
  // checked at the end would not be defined.
  clock.advance(1min);
  testing::awaitTask(panel->startPost(VoiceTakeKind::linkedin, std::nullopt));
  clock.advance(1min);
  panel->translateNow(*languageForCode(u"de"), TranslateScope::transcript);
  settle();
  // Another recording's chat stays out.
  assistant->startNewChat();
  // Same note but a different recording hash, so earlier() must compare both parts of the NoteRef
  // and not just the note.
  testing::awaitTask(assistant->ask(u"Unrelated"_s, NoteRef{noteId, QString(64, u'd')}));

  const QList<EarlierItem> items = panel->earlier();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].title, u"Transcript in German"_s);
  EXPECT_TRUE(items[0].translation);
  EXPECT_TRUE(items[0].chatId);
  // An entry without a chat id is a written post.
  EXPECT_FALSE(items[1].chatId);
  EXPECT_EQ(items[1].title, u"Create LinkedIn post"_s);
  EXPECT_EQ(items[2].title, u"What did we decide?"_s);
  EXPECT_FALSE(items[2].translation);
  EXPECT_EQ(items[2].preview, u"We plan the launch for May. The budget is fine."_s);
  // Strictly greater, so entries that share a time fail here as well.
  EXPECT_GT(items[0].at, items[1].at);
  EXPECT_GT(items[1].at, items[2].at);
}

TEST_F(VoiceAsking, ChatPreviewsTakeTheAnswerBeforeTheLastQuestion) {
  const auto message = [](TuvoRole role, const QString &text) {
    ChatMessage m;
    m.role = role;
    m.text = text;
    return m;
  };
  Chat chat;
  // QString() compares equal to an empty string, so a null and an empty preview both pass.
  EXPECT_EQ(chatPreview(chat), QString());
  chat.messages = {message(TuvoRole::user, u"Q1"_s)};
  // With no answer yet the question itself is the preview.
  EXPECT_EQ(chatPreview(chat), u"Q1"_s);
  chat.messages.append({message(TuvoRole::assistant, u"A1"_s), message(TuvoRole::assistant, u"A2"_s)});
  // Two answers follow the last question. The preview takes the first of them, while
  // endingAnswersText() joins the whole closing run with a line break.
  EXPECT_EQ(chatPreview(chat), u"A1"_s);
  EXPECT_EQ(endingAnswersText(chat), u"A1\nA2"_s);
  chat.messages.append(message(TuvoRole::user, u"Q2"_s));
  // Now the chat ends in a question, so the preview falls back to A2, the answer just before it.
  // No answers close the chat any more, which leaves endingAnswersText() empty.
  EXPECT_EQ(chatPreview(chat), u"A2"_s);
  EXPECT_EQ(endingAnswersText(chat), QString());
}

TEST_F(VoiceAsking, TranslatingRemembersTheLanguageAndShowsProgressPartByPart) {
  open(longRecording());
  // The picker's languages: yours, then the recent ones not among them.
  for (const char16_t *code : {u"ja", u"de", u"fr", u"ja"}) translation->rememberLanguage(*languageForCode(code));
  QStringList offered;
  for (const Language *l : panel->pickerConfig().offered) offered.append(l->code.toString());
  // Remembering ja, de, fr and ja again leaves ja, fr, de: the newest comes first, and the
  // repeated language moves to the front instead of appearing twice. English leads as the person's
  // own language.
  EXPECT_EQ(offered, (QStringList{u"en"_s, u"ja"_s, u"fr"_s, u"de"_s}));
  EXPECT_FALSE(panel->pickerConfig().hasSummary);
  // With no summary to translate, the picker has to start on the transcript.
  EXPECT_EQ(translatePickerStartScope(panel->pickerConfig()), TranslateScope::transcript);
  panel->setPersonLanguages(yourLanguages(QLocale(u"en"_s), {QLocale(u"iw-IL"_s)}));
  // "iw" is the older language code for Hebrew, and it must lead to the same entry as "he".
  EXPECT_TRUE(panel->pickerConfig().offered.contains(languageForCode(u"he")));

  // Stops the first part's reply, so that the progress state can be examined.
  answers->holding = true;
  panel->translateNow(*languageForCode(u"de"), TranslateScope::transcript);
  settle();
  // The language is remembered when the translation is requested, not when it succeeds: the reply
  // is still held here.
  EXPECT_EQ(translation->recentLanguages().first(), languageForCode(u"de"));
  EXPECT_EQ(panel->conversationBody(), VoiceConversationBody::progress);
  ASSERT_TRUE(assistant->translationProgress());
  // No part is done yet, and the line counts from one.
  EXPECT_EQ(translationProgressLine(assistant->translationProgress()), u"Translating part 1 of 2…"_s);
  answers->holding = false;
  settle();
  EXPECT_EQ(panel->conversationBody(), VoiceConversationBody::answer);
  EXPECT_EQ(panel->openChat()->messages.size(), 3) << "the command and two parts";
  EXPECT_FALSE(panel->momentsAnswer()) << "a translation has no moments";

  // Asking is not possible: nothing starts.
  reopen(false);
  panel->translateNow(*languageForCode(u"fr"), TranslateScope::transcript);
  // translateNow() returns before it touches the assistant or the drawer, so the reopened panel
  // still has no chat.
  EXPECT_FALSE(panel->openChatId());
}

TEST_F(VoiceAsking, APartThatLosesAStampShowsTheCardAndTryAgainGoesOnFromThatPart) {
  open(longRecording());
  const QStringList parts = translationPieces(page->voice(), TranslateScope::transcript);
  ASSERT_EQ(parts.size(), 2);
  // The first reply returns its part with the stamps intact. The second cuts everything up to the
  // first closing bracket, which removes that part's leading stamp and makes it incomplete.
  answers->replies = {parts[0], parts[1].mid(parts[1].indexOf(u']') + 1)};
  panel->translateNow(*languageForCode(u"de"), TranslateScope::transcript);
  settle();
  EXPECT_EQ(panel->conversationBody(), VoiceConversationBody::failure);
  ASSERT_TRUE(assistant->blocker());
  // std::get throws if the blocker holds another alternative, so the kind of failure is checked
  // along with its text.
  EXPECT_EQ(std::get<RouteUnavailable>(*assistant->blocker()).message,
            u"Part of the translation didn't come back whole. Try again."_s);
  // Only the command is there. The first part came back whole but is not added while the second is
  // missing.
  EXPECT_EQ(panel->openChat()->messages.size(), 1) << "nothing is added to the chat";
  EXPECT_EQ(answers->asked.size(), 2);

  testing::awaitTask(assistant->answer());
  // Two requests came before, so a total of three means the first part was kept and not asked for
  // again.
  EXPECT_EQ(answers->asked.size(), 3) << "only the broken part again";
  EXPECT_EQ(answers->asked.last().notes.first().text, parts[1]);
  // The command and both parts, now added together.
  EXPECT_EQ(panel->openChat()->messages.size(), 3);
}

TEST(VoiceAskingTexts, TheProgressLine) {
  EXPECT_EQ(translationProgressLine(std::nullopt), u"Translating…"_s);
  // A single part needs no count, so the plain line is used.
  EXPECT_EQ(translationProgressLine(TranslationProgress{{}, 0, 1}), u"Translating…"_s);
  // One part is done, so the second is in progress.
  EXPECT_EQ(translationProgressLine(TranslationProgress{u"a"_s, 1, 2}), u"Translating part 2 of 2…"_s);
}

TEST(VoiceAskingTexts, TheMetaLine) {
  // The kind and the id together mark the on-device translator; its display name plays no role in
  // the meta line.
  const ModelOption translator{TuvoModelKind::device, u"translator"_s, u"Translator on this device"_s};
  const TranslateCommand spanish{languageForCode(u"es"), TranslateScope::transcript};
  struct Case {
    const char *name;
    AnswerMetaInput input;
    std::optional<QString> here;
    bool chip;
    QString note;
  };
  // Reading time rounds down and recording length rounds up. 90 s read gives 1 minute, and 130000
  // ms gives (130 + 59) / 60 = 3. 179 s gives 2, and exactly 120000 ms stays at 2. The "minutes
  // read" row also sets the whole-transcript flag, to show that a known reading position takes
  // precedence. An unknown transcript language drops the language pair but keeps the on-device
  // text.
  const std::vector<Case> cases = {
      {"model and reading note", {cloudModelOption(), false, {}, u"en"_s, 90s, 130000, false}, {}, true,
       u"Read the first 1 minute of 3"_s},
      {"minutes read", {cloudModelOption(), false, {}, u"en"_s, 179s, 120000, true}, {}, true,
       u"Read the first 2 minutes of 2"_s},
      {"whole transcript", {cloudModelOption(), false, {}, u"en"_s, {}, 130000, true}, {}, true,
       u"Read the whole transcript"_s},
      {"nothing known", {{}, false, {}, u"en"_s, {}, 130000, false}, {}, false, QString()},
      {"a translation has no reading note", {cloudModelOption(), true, spanish, u"en"_s, 90s, 130000, true}, {}, true,
       QString()},
      {"on this device", {translator, true, spanish, u"en"_s, {}, 130000, false},
       u"Translated on this device · English → Spanish"_s, false, QString()},
      {"on this device, transcript language unknown", {translator, true, spanish, u"xx-unknown"_s, {}, 0, false},
       u"Translated on this device"_s, false, QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const AnswerMetaLine line = answerMetaLine(c.input);
    EXPECT_EQ(line.translatedHere, c.here);
    EXPECT_EQ(line.chip.has_value(), c.chip);
    EXPECT_EQ(line.readingNote, c.note);
  }
  // The chip's label is supplied by the caller, so the text can differ from the model's own name.
  EXPECT_EQ(answerMetaLine(cases[0].input).text(u"Tuvo AI Cloud"_s), u"Tuvo AI Cloud · Read the first 1 minute of 3"_s);
}

TEST(VoiceAskingTexts, TimestampedLines) {
  const QList<TimestampedLine> lines =
      timestampedLines(u"[0:05] Hallo zusammen.\n\n  [1:02:09]  Spät  \n- ein Punkt\n[99999:00:00] zu lang\n[1:5] nein"_s);
  // 1:02:09 is (62 * 60 + 9) * 1000 = 3729000 ms. The blank line disappears, and spaces around
  // text and stamps are trimmed. Five hour digits or a single seconds digit do not count as a
  // stamp, so those lines stay whole and carry no time.
  const QList<TimestampedLine> expected = {{5000, u"Hallo zusammen."_s},
                                           {3729000, u"Spät"_s},
                                           {std::nullopt, u"- ein Punkt"_s},
                                           {std::nullopt, u"[99999:00:00] zu lang"_s},
                                           {std::nullopt, u"[1:5] nein"_s}};
  EXPECT_EQ(lines, expected);
}

TEST_F(VoiceAsking, TheShownAnswersMomentsReachThePageOncePerAnswer) {
  open(meeting());
  panel->ask(u"What did we decide?"_s);
  settle();
  const std::optional<ChatMessage> answer = panel->momentsAnswer();
  ASSERT_TRUE(answer);
  // In milliseconds, matched against the paragraphs of the recording.
  EXPECT_EQ(panel->answerMoments(*answer), (QList<qint64>{0, 9000}));
  panel->showAnswerMoments(answer);
  // showAnswerMoments() hands over through a zero timer, so the page is unchanged until the event
  // loop runs.
  EXPECT_TRUE(page->momentParagraphs().isEmpty()) << "handed over after this turn";
  settle();
  EXPECT_EQ(page->momentParagraphs().size(), 2);

  // The same answer again hands nothing over.
  page->highlightMoments({});
  // The tints were cleared on the page directly, which the panel does not know. It still remembers
  // this answer's id and returns early, so they stay cleared.
  panel->showAnswerMoments(answer);
  settle();
  EXPECT_TRUE(page->momentParagraphs().isEmpty());

  // No answer clears the tints.
  panel->showAnswerMoments(std::nullopt);
  // The empty call forgets the id at once, so the same answer counts as new. Both hand-overs are
  // queued, and the answer's must be the one that lasts.
  panel->showAnswerMoments(answer);
  settle();
  EXPECT_EQ(page->momentParagraphs().size(), 2);
  panel->hide();
  // A closed drawer shows no conversation and so offers no answer. Passing that on is what clears
  // the tints.
  EXPECT_FALSE(panel->momentsAnswer());
  panel->showAnswerMoments(panel->momentsAnswer());
  settle();
  EXPECT_TRUE(page->momentParagraphs().isEmpty());
}

TEST_F(VoiceAsking, ClosingRestoresThePreviousChatOnTheNextTurn) {
  // Asked before the panel exists, so that its constructor finds this chat as the one to restore.
  testing::awaitTask(assistant->ask(u"About my notes"_s));
  const QString before = assistant->currentChat()->id;
  open(meeting());
  panel->ask(u"What did we decide?"_s);
  settle();
  ASSERT_NE(assistant->currentChat()->id, before);
  panel.reset();
  // The destructor only queues the switch, so the assistant still has the recording's chat at this
  // point.
  EXPECT_NE(assistant->currentChat()->id, before) << "not while the page is going away";
  settle();
  EXPECT_EQ(assistant->currentChat()->id, before);

  // That chat deleted meanwhile: a fresh chat.
  reopen();
  panel->ask(u"And the budget?"_s);
  settle();
  assistant->deleteChat(before);
  panel.reset();
  settle();
  // The remembered id no longer matches a chat, so the panel starts a new one, and the assistant
  // reports no current chat until something is asked.
  EXPECT_FALSE(assistant->currentChat());
}

}  // namespace
}  // namespace tuvo
