// The controller over real note and chat stores with scripted providers in its route slots:
// where answers land, what a provider is sent, what failures become, and a recording's
// translation part by part.
#include "ai/assistant/assistant_controller.h"

#include "ai/assistant/assistant_sources.h"
#include "ai/chats/chat_store.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"
#include "testing/voice/await_task.h"

#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

#include <deque>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Answers from a script; each reply may wait until the test lets it go.
class ScriptedProvider final : public QObject, public AnswerProvider {
  Q_OBJECT
public:
  // One scripted outcome. An empty text makes answer() throw the failure, so a test can push
  // {std::nullopt, error} to fail a single request.
  struct Reply {
    std::optional<QString> text;  // none: fail
    AiFailure failure = AiError{u"scripted failure"_s, true};
  };
  // Each request is recorded first, then shown to onAsked, then perhaps held, and only after that
  // is a reply taken from the queue. A test may therefore still choose the reply from inside
  // onAsked or while the request is held.
  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override {
    asked.append(request);
    options.append(option);
    if (onAsked) onAsked(request);
    if (holding) co_await qCoro(this, &ScriptedProvider::released);
    Reply reply;
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    } else {
      // A faithful translation: the part back as it was.
      reply.text = request.notes.isEmpty() ? u"An answer."_s : request.notes.first().text;
    }
    if (!reply.text) throw AiFailureException(reply.failure);
    co_return *reply.text;
  }
  QList<AnswerRequest> asked;
  QList<ModelOption> options;
  std::deque<Reply> replies;
  // Stays on until a test clears it, so each later request also waits for its own emission of
  // released(). An emission with nobody waiting is not remembered.
  bool holding = false;
  std::function<void(const AnswerRequest &)> onAsked;
signals:
  void released();
};

class FakeAccount final : public Observable {
public:
  // Changes the sign-in and the token together before notifying, so a listener never sees one
  // without the other. It notifies even when the value stays the same.
  void set(bool in) {
    signedIn = in;
    token = in ? std::optional<QString>(u"tok"_s) : std::nullopt;
    notifyChanged();
  }
  bool signedIn = true;
  std::optional<QString> token = u"tok"_s;
};

const QString kHash = QString(64, u'a');

class AssistantControllerTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    // Both cloud consents are given up front, so the tests start from a state where cloud
    // questions and recordings may be sent. Consent for openRouter is left to the test that needs
    // it.
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    chats->settings().giveCloudConsent();
    chats->settings().giveRecordingCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [this] { return account.signedIn; };
    options.account.sessionToken = [this] { return account.token; };
    options.providers[int(TuvoModelKind::device)] = device;
    options.providers[int(TuvoModelKind::cloud)] = cloud;
    options.providers[int(TuvoModelKind::openRouter)] = openRouter;
    options.clock = &clock;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
  }

  // A note holding one recording whose transcript is `lines` segments, each a paragraph.
  QString recordingNote(int lines, int chars = 100) {
    QList<TranscriptSegment> segments;
    for (int i = 0; i < lines; ++i) {
      QString text = u"Line %1 "_s.arg(i);
      text += QString(chars - text.size(), u'x');
      segments.append(TranscriptSegment{qint64(i) * 2000, qint64(i) * 2000 + 100, text, std::nullopt});
    }
    return noteWithRecording(u"Standup\n"_s, kHash, segments, qint64(lines) * 2000);
  }
  void run(QCoro::Task<void> task) { testing::awaitTask(std::move(task)); }
  // Needs a selected chat. After startNewChat() there is none until the next question, so a test
  // must not call this in between.
  Chat current() { return *controller->currentChat(); }

  // The controller is declared last and so destroyed first, while the account, the providers and
  // the chat store it refers to still exist.
  FakeAccount account;
  std::shared_ptr<ScriptedProvider> device = std::make_shared<ScriptedProvider>();
  std::shared_ptr<ScriptedProvider> cloud = std::make_shared<ScriptedProvider>();
  std::shared_ptr<ScriptedProvider> openRouter = std::make_shared<ScriptedProvider>();
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
};

TEST_F(AssistantControllerTest, AQuestionBecomesAChatWhoseAnswerLandsInItEvenAfterASwitch) {
  run(controller->ask(u"  What did we\n\n  plan   for the trip?  "_s));
  const Chat first = current();
  // The title has its runs of whitespace joined to single spaces, while the message text below is
  // only trimmed at its ends and keeps its line breaks.
  EXPECT_EQ(first.title, u"What did we plan for the trip?"_s);
  ASSERT_EQ(first.messages.size(), 2);
  EXPECT_EQ(first.messages[0].text, u"What did we\n\n  plan   for the trip?"_s);
  EXPECT_EQ(first.messages[1].role, TuvoRole::assistant);
  EXPECT_EQ(first.messages[1].model, cloudModelOption());
  EXPECT_EQ(cloud->asked.last().question, first.messages[0].text);

  // The answer arrives after the person went to a new chat: it lands in the first chat and no
  // blocker shows on the other.
  cloud->holding = true;
  cloud->replies.push_back({std::nullopt, AiError{u"no"_s, true}});
  // The task runs up to the provider's wait before ask() returns, which is why busy() is already
  // true on the next line and the following question is ignored.
  auto task = controller->ask(u"And the hotel?"_s);
  EXPECT_TRUE(controller->busy());
  // Asking while an answer is on its way does nothing.
  run(controller->ask(u"Ignored"_s));
  controller->startNewChat();
  emit cloud->released();
  run(std::move(task));
  EXPECT_FALSE(controller->busy());
  EXPECT_FALSE(controller->blocker());
  EXPECT_FALSE(controller->currentChat());
  EXPECT_EQ(chats->chatById(first.id)->messages.size(), 3) << "a failure keeps the question, adds nothing";
  // One request for the first question and one for the hotel: the ignored question never reached
  // the provider.
  EXPECT_EQ(cloud->asked.size(), 2);

  // An answer for a chat deleted meanwhile is dropped.
  controller->selectChat(first.id);
  cloud->replies.clear();
  // The failed question is still the chat's last message, so answer() asks it again without adding
  // another. Holding is still on, which leaves time to delete the chat before the answer is
  // released.
  auto again = controller->answer();
  controller->deleteChat(first.id);
  emit cloud->released();
  run(std::move(again));
  EXPECT_FALSE(chats->chatById(first.id));
  EXPECT_TRUE(controller->chats().isEmpty());
}

TEST_F(AssistantControllerTest, QuestionsAndTitlesAreCutWithoutSplittingACharacter) {
  // 1999 units then a pair: the cut keeps the pair out rather than half of it.
  run(controller->ask(QString(1999, u'q') + u"\U0001F600"_s + QString(500, u'z')));
  EXPECT_EQ(current().messages[0].text, QString(1999, u'q'));
  controller->startNewChat();
  // With the two spaces joined to one, the title would be 59 + 1 + 28 = 88 characters. The
  // expected cut leaves the 59 letters and the ellipsis, with no space between them. A title of
  // exactly 60 characters, as in the last case, stays whole.
  QString question = QString(59, u'a') + u"  "_s + QString(28, u'b');
  run(controller->ask(question));
  EXPECT_EQ(current().title, QString(59, u'a') + u"…"_s);
  controller->startNewChat();
  run(controller->ask(QString(60, u'c')));
  EXPECT_EQ(current().title, QString(60, u'c'));
}

TEST_F(AssistantControllerTest, HistoryStopsBeforeAMessageThatReadANoteNowInRecentlyDeleted) {
  const Note gone = notes->createNote(u"Secret plan\n"_s);
  Chat chat;
  chat.id = u"c1"_s;
  chat.title = u"Old"_s;
  chat.model = cloudModelOption();
  for (int i = 0; i < 12; ++i) {
    ChatMessage m;
    m.id = u"m%1"_s.arg(i);
    m.role = i % 2 ? TuvoRole::assistant : TuvoRole::user;
    // m5 is over the length allowed for a history message and m6 carries the note as a source.
    // Both lie within the last eight of the twelve messages, so each rule shows in what is sent.
    m.text = i == 5 ? QString(4500, u'l') : u"text %1"_s.arg(i);
    if (i == 6) m.read = {AnswerSource{gone->id, u"Secret plan"_s, Instant()}};
    chat.messages.append(m);
  }
  chats->putChat(chat);
  // A second copy with the same messages, because asking in c1 adds to it and would shift its
  // window of eight. In c2 the window still begins at m4 when the note is gone.
  chat.id = u"c2"_s;
  chats->putChat(chat);
  const auto sentHistory = [this] {
    QStringList sent;
    for (const ChatMessage &m : cloud->asked.last().history) sent.append(m.id);
    return sent;
  };
  controller->selectChat(u"c1"_s);
  run(controller->ask(u"What next?"_s));
  EXPECT_EQ(sentHistory(), (QStringList{u"m4"_s, u"m5"_s, u"m6"_s, u"m7"_s, u"m8"_s, u"m9"_s, u"m10"_s, u"m11"_s}));
  EXPECT_EQ(cloud->asked.last().history[1].text, QString(4000, u'l'));

  notes->trashNotes({gone->id});
  controller->selectChat(u"c2"_s);
  run(controller->ask(u"And then?"_s));
  // The window is again m4 to m11, but it ends before m6, which read the note. m7 to m11 are
  // dropped too, although they name no source, since they may repeat what m6 took from it.
  EXPECT_EQ(sentHistory(), (QStringList{u"m4"_s, u"m5"_s}));
}

TEST_F(AssistantControllerTest, SignedOutCloudHoldsTheQuestionUntilTheAccountComesBack) {
  cloud->replies.push_back({std::nullopt, CloudSignedOutError{}});
  run(controller->ask(u"Where are my keys?"_s));
  ASSERT_TRUE(controller->blocker());
  EXPECT_TRUE(std::holds_alternative<NeedsSignIn>(*controller->blocker()));
  EXPECT_EQ(current().messages.size(), 1);

  // Signing out also notifies the controller, and that alone must not send the question again.
  // Only the change back to signed in does.
  account.set(false);
  EXPECT_EQ(current().messages.size(), 1);
  account.set(true);
  // The repeated request is started by the account's notification, so the test has no task to
  // await and runs the event loop instead.
  QCoreApplication::processEvents();
  EXPECT_FALSE(controller->blocker());
  ASSERT_EQ(current().messages.size(), 2);
  EXPECT_EQ(current().messages[1].text, u"An answer."_s);
}

TEST_F(AssistantControllerTest, FailuresBecomeBlockersAndKeepTheQuestion) {
  struct Case {
    const char *name;
    AiFailure failure;
    QString expected;
  };
  const QList<Case> cases{
      {"error", AiError{u"Nope."_s, false}, u"unavailable Nope. final"_s},
      {"busy", AiBusyError{u"Later."_s, true, std::chrono::seconds(30)}, u"unavailable Later. retryable"_s},
      {"offline", AiOfflineError{}, u"offline"_s},
      {"signed out", CloudSignedOutError{}, u"sign in"_s},
  };
  for (const Case &c : cases) {
    // A fresh chat for each case, so that a count of one message means this case's own question
    // and nothing left from the case before.
    controller->startNewChat();
    cloud->replies.push_back({std::nullopt, c.failure});
    run(controller->ask(u"Question"_s));
    QString got = u"none"_s;
    // Points at the blocker inside the controller, so it is valid only until the controller
    // changes it; here nothing does before the checks are over.
    if (const auto *b = controller->blocker() ? &*controller->blocker() : nullptr) {
      if (const auto *u = std::get_if<RouteUnavailable>(b))
        got = u"unavailable "_s + u->message + (u->retryable ? u" retryable"_s : u" final"_s);
      if (std::holds_alternative<RouteOffline>(*b)) got = u"offline"_s;
      if (std::holds_alternative<NeedsSignIn>(*b)) got = u"sign in"_s;
    }
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(current().messages.size(), 1) << c.name;
  }
}

TEST_F(AssistantControllerTest, ARecordingsQuestionReadsItsTranscriptAndAHiddenOneIsNotRead) {
  const QString noteId = recordingNote(3);
  run(controller->ask(u"What did we decide?"_s, NoteRef{noteId, kHash}));
  const Chat chat = current();
  ASSERT_EQ(chat.messages.size(), 2);
  ASSERT_TRUE(chat.recording);
  ASSERT_FALSE(cloud->asked.last().notes.isEmpty());
  EXPECT_TRUE(cloud->asked.last().notes.first().text.contains(u"Line 0"_s));
  ASSERT_EQ(chat.messages[1].read.size(), 1) << "one source for the recording's parts";
  EXPECT_EQ(chat.messages[1].read[0].noteId, noteId);

  // A general question while the chat is about the recording continues it.
  run(controller->ask(u"Anything else?"_s));
  EXPECT_EQ(current().id, chat.id);

  // The chat has already read this recording, yet hiding the note blocks the next question about
  // it. The blocker is final, since trying again would not change a hidden note.
  notes->hideNotes({noteId});
  run(controller->ask(u"And?"_s, NoteRef{noteId, kHash}));
  ASSERT_TRUE(controller->blocker());
  const auto *blocked = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->message, u"Tuvo AI doesn't read hidden notes."_s);
  EXPECT_FALSE(blocked->retryable);
}

// A period's own material: the sources' notes, the question headed with the period.
class OnePeriod final : public AssistantSources {
public:
  // Gives the same notes for whatever period is asked and filters nothing, so anything left out of
  // a request was left out by the controller. The counter is mutable because the interface's
  // method is const.
  [[nodiscard]] std::optional<PeriodSummary> periodSummary(const RecapPeriod &period) const override {
    ++asked;
    PeriodSummary summary;
    summary.period = period;
    for (const Note &note : notes) summary.items.append(RecapItem{RecapItemKind::note, ContextNote::fromNote(note), note->updatedAt});
    summary.counts.notes = notes.size();
    return summary;
  }
  QList<Note> notes;
  mutable int asked = 0;
};

TEST_F(AssistantControllerTest, AQuestionAboutAPeriodReadsThePeriodsNotesOnly) {
  // 7 January 2026 is a Wednesday, so with weeks starting on Monday this one runs from the 5th to
  // the 11th.
  const RecapPeriod week = RecapPeriod::containing(QDate(2026, 1, 7), RecapKind::week, Qt::Monday);
  run(controller->ask(u"What did I get done?"_s, std::nullopt, std::nullopt, week));
  ASSERT_TRUE(controller->blocker()) << "no sources: the period cannot be read";
  const auto *blocked = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->message, periodUnreadableMessage(week));
  EXPECT_TRUE(cloud->asked.isEmpty());

  OnePeriod sources;
  const Note inWeek = notes->createNote(u"Sprint review\nshipped the export\n"_s);
  notes->createNote(u"Elsewhere\nshipped nothing\n"_s);
  const Note hidden = notes->createNote(u"Hidden\nshipped a secret\n"_s);
  notes->hideNotes({hidden->id});
  // The hidden note is fetched again after hideNotes(), so the source hands it over as the store
  // now holds it. It is offered on purpose, to show that it does not get sent.
  sources.notes = {inWeek, *notes->findNote(hidden->id)};
  controller->attachSources(&sources);
  // The blocked question stayed in the chat, so with sources attached answer() can take it up. It
  // is the first request the provider sees, and the chat ends with two messages.
  run(controller->answer());
  ASSERT_EQ(cloud->asked.size(), 1);
  const AnswerRequest &sent = cloud->asked.last();
  EXPECT_EQ(sent.question, scopedQuestion(week, u"What did I get done?"));
  QStringList ids;
  for (const ContextNote &note : sent.notes) ids.append(note.noteId);
  EXPECT_TRUE(ids.contains(inWeek->id));
  EXPECT_FALSE(ids.contains(hidden->id));
  EXPECT_EQ(current().scope, week);
  EXPECT_EQ(current().messages.size(), 2);
  // Asked once: the summary is kept until the notes change.
  run(controller->ask(u"And the week before?"_s, std::nullopt, std::nullopt, week));
  EXPECT_EQ(sources.asked, 1);
  // The sources are a local of this test, while the controller lives until the fixture is torn
  // down, so the pointer has to be taken back first.
  controller->attachSources(nullptr);
}

// Translation.

class TranslationTest : public AssistantControllerTest {
protected:
  const Language &german() { return *languageForCode(u"de"_s); }
  QString command() { return translationPrompt(TranslateScope::transcript, german()); }
  QList<std::optional<TranslationProgress>> progress;
  // Must be called before the question is asked, or the first value is missed. The controller
  // notifies of other things too, so a value equal to the last one is skipped and the list holds
  // one entry per step.
  void watchProgress() {
    QObject::connect(controller.get(), &Observable::changed, controller.get(), [this] {
      if (controller->translationProgress() &&
          (progress.isEmpty() || progress.last() != controller->translationProgress()))
        progress.append(controller->translationProgress());
    });
  }
  QStringList partsAsked(const ScriptedProvider &provider) {
    QStringList out;
    for (const AnswerRequest &r : provider.asked) out.append(r.notes.first().text.left(8));
    return out;
  }
};

TEST_F(TranslationTest, ThreePartsTranslateInOrderWithProgress) {
  const QString noteId = recordingNote(66);
  watchProgress();
  run(controller->ask(command(), NoteRef{noteId, kHash}));
  const Chat chat = current();
  EXPECT_EQ(chat.title, u"Transcript in German"_s);
  ASSERT_EQ(progress.size(), 3);
  EXPECT_EQ(progress[0]->done, 0);
  EXPECT_EQ(progress[1]->done, 1);
  EXPECT_EQ(progress[2]->done, 2);
  EXPECT_EQ(progress[2]->total, 3);
  // The provider sends each part back unchanged, so the text gathered after one part equals the
  // first part that was sent.
  EXPECT_EQ(progress[1]->text, cloud->asked[0].notes[0].text);
  EXPECT_FALSE(controller->translationProgress());
  // The question and one message for each of the three parts. Their times go up by one millisecond
  // each, so the third part is 2 ms after the first and sorting by time keeps their order.
  ASSERT_EQ(chat.messages.size(), 4);
  EXPECT_EQ(chat.messages[3].at.toMillis() - chat.messages[1].at.toMillis(), 2);
  EXPECT_EQ(cloud->asked.size(), 3);
  EXPECT_TRUE(cloud->asked[0].history.isEmpty());
  // The translation is the recording's now: live translation leaves it alone.
  EXPECT_TRUE(controller->hasTranscriptTranslation(NoteRef{noteId, kHash}, german()));
}

TEST_F(TranslationTest, APartThatDoesNotComeBackWholeIsResumedThereOnTryAgain) {
  const QString noteId = recordingNote(66);
  cloud->onAsked = [this](const AnswerRequest &) {
    // The request is counted before onAsked runs, so a size of 2 means the second part is being
    // asked now. The reply pushed here is taken by that same request, and it is too short to stand
    // for the whole part.
    if (cloud->asked.size() == 2) cloud->replies.push_back({u"Ich habe es nicht ganz."_s, {}});
  };
  run(controller->ask(command(), NoteRef{noteId, kHash}));
  ASSERT_TRUE(controller->blocker());
  const auto *blocked = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->message, u"Part of the translation didn't come back whole. Try again."_s);
  EXPECT_TRUE(blocked->retryable);
  EXPECT_EQ(current().messages.size(), 1) << "nothing of the translation is added";

  cloud->onAsked = nullptr;
  const QStringList before = partsAsked(*cloud);
  run(controller->goAhead());
  const QStringList all = partsAsked(*cloud);
  // Parts one and two in the first run, then parts two and three. The first part's translation was
  // kept although no message showed it, so the chat still ends with the question and three parts.
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[2], before[1]) << "try again starts at the second part";
  EXPECT_EQ(current().messages.size(), 4);

  // Another option starts again from the first part.
  chats->settings().giveAccountConsent(TuvoAccountKind::openRouter);
  controller->startNewChat();
  cloud->onAsked = [this](const AnswerRequest &) {
    // The cloud has answered four requests by now, so the new translation's parts are the fifth
    // and sixth, and it is again the second part that fails.
    if (cloud->asked.size() == 6) cloud->replies.push_back({u"nope"_s, {}});
  };
  const QString other = recordingNote(66);
  run(controller->ask(command(), NoteRef{other, QString(64, u'a')}));
  ASSERT_TRUE(controller->blocker());
  run(controller->retryWithOption(openRouterPresetOptions().first()));
  // The first part already came back from the cloud, but it is not mixed with another model's
  // work: all three parts go to the new option. Index 4 below is the cloud's fifth request, this
  // recording's first part.
  ASSERT_EQ(openRouter->asked.size(), 3);
  EXPECT_EQ(partsAsked(*openRouter).first(), partsAsked(*cloud)[4]);
}

TEST_F(TranslationTest, ANoteMovedToRecentlyDeletedMidRunStopsTheTranslation) {
  const QString noteId = recordingNote(66);
  cloud->onAsked = [this, noteId](const AnswerRequest &) {
    // The note is moved while the first part is being answered. That reply still comes back, but
    // the note is looked at again before the second part, so only one request is made and no part
    // is added to the chat.
    if (cloud->asked.size() == 1) notes->trashNotes({noteId});
  };
  run(controller->ask(command(), NoteRef{noteId, kHash}));
  EXPECT_EQ(cloud->asked.size(), 1);
  ASSERT_TRUE(controller->blocker());
  const auto *blocked = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->message, u"Tuvo AI doesn't read notes in Recently deleted."_s);
  EXPECT_EQ(chats->chats().first().messages.size(), 1);
}

TEST_F(TranslationTest, ADeviceOptionsTranslationGoesToTheCloud) {
  const QString noteId = recordingNote(3);
  // The chosen option is not used for a translation: the request goes to the cloud, and the answer
  // is marked with the cloud's option rather than the one chosen.
  controller->chooseOption(ModelOption{TuvoModelKind::device, u"system"_s, u"On this device"_s});
  run(controller->ask(command(), NoteRef{noteId, kHash}));
  EXPECT_TRUE(device->asked.isEmpty());
  EXPECT_EQ(cloud->asked.size(), 1);
  EXPECT_EQ(current().messages.last().model, cloudModelOption());
}

TEST_F(TranslationTest, ARecordingWithoutASummaryHasNoneToTranslate) {
  const QString noteId = recordingNote(3);
  // recordingNote() gives the note a transcript only. The blocker is final, because the same
  // request would find no summary the next time either.
  run(controller->ask(translationPrompt(TranslateScope::summary, german()), NoteRef{noteId, kHash}));
  ASSERT_TRUE(controller->blocker());
  const auto *blocked = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->message, u"This recording has no summary to translate."_s);
  EXPECT_FALSE(blocked->retryable);
}

TEST_F(TranslationTest, LiveTranslationMakesItsOwnChatAndGivesTheCurrentOneBack) {
  run(controller->ask(u"What is for dinner?"_s));
  const QString before = current().id;
  const QString noteId = recordingNote(3);
  run(controller->translateNewTranscript(noteId, kHash, u"de"_s));
  EXPECT_EQ(current().id, before);
  ASSERT_EQ(controller->chats().size(), 2);
  // The new chat comes first in the list although the earlier one is current again. Three short
  // segments fit in one part, so it holds the command and a single answer.
  const Chat made = controller->chats().first();
  EXPECT_EQ(made.title, u"Transcript in German"_s);
  EXPECT_EQ(made.messages.size(), 2);
  // Once translated, never again; and nothing while busy.
  run(controller->translateNewTranscript(noteId, kHash, u"de"_s));
  EXPECT_EQ(controller->chats().size(), 2);
  cloud->holding = true;
  auto task = controller->ask(u"Slow one"_s);
  // French has not been made yet, so only the answer still under way can be what stops this one.
  // The slow question continues the current chat, which leaves the count at two.
  run(controller->translateNewTranscript(noteId, kHash, u"fr"_s));
  emit cloud->released();
  run(std::move(task));
  EXPECT_EQ(controller->chats().size(), 2);
}

}  // namespace
}  // namespace tuvo

#include "assistant_controller_test.moc"
