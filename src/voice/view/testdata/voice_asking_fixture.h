#pragma once

// A voice note page with its AI panel over a real assistant: real note and chat stores on
// one settings file, answers scripted in the cloud route's slot, posts from a scripted writer.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "model/note_store.h"
#include "voice/view/voice_ai_panel_model.h"
#include "voice/view/testdata/silent_page_dialogs.h"
#include "voice/view/voice_note_controller.h"

#include "testing/model/note_store_fixture.h"
#include "testing/voice/await_task.h"
#include "testing/voice/scripted_summariser.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>

#include <deque>

namespace tuvo::testing {

// Answers from a script, else a question's answer names the launch and a translation part
// comes back as it went; each reply may wait until the test lets it go.
class ScriptedAnswers final : public AnswerProvider {
public:
  QCoro::Task<QString> answer(ModelOption, AnswerRequest request) override {
    asked.append(request);
    const qsizetype index = asked.size() - 1;
    while (holding && index >= letThrough) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (!replies.empty()) {
      const QString reply = replies.front();
      replies.pop_front();
      co_return reply;
    }
    if (request.question.startsWith(u"Translate all of ") && !request.notes.isEmpty())
      co_return request.notes.first().text;
    co_return QStringLiteral("We plan the launch for May. The budget is fine.");
  }
  QList<AnswerRequest> asked;
  std::deque<QString> replies;
  bool holding = false;
  qsizetype letThrough = 0;  // while holding, the requests before this one still answer
};

class SignedInAccount final : public Observable {};

inline const QString kRecordingHash = QString(64, u'c');

class VoiceAskingFixture : public NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    chats->settings().giveCloudConsent();
    chats->settings().giveRecordingCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [] { return true; };
    options.account.sessionToken = [] { return std::optional<QString>(QStringLiteral("tok")); };
    options.providers[int(TuvoModelKind::cloud)] = answers;
    options.clock = &clock;
    assistant = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    translation = std::make_unique<TranslationSettings>(*file);
  }
  void TearDown() override {
    page.reset();
    panel.reset();
    assistant->dispose();
    QCoreApplication::processEvents();
  }

  // Two named speakers, so three questions are suggested.
  static VoiceAttachment meeting() {
    VoiceAttachment voice;
    voice.durationMs = 130000;
    Transcript t;
    t.lang = QStringLiteral("en");
    t.engine = QStringLiteral("stand-in/speech");
    t.jobId = QStringLiteral("job-1");
    t.segments = {{0, 4000, QStringLiteral("We plan the launch for May."), 0},
                  {9000, 12000, QStringLiteral("The budget for the launch is fine."), 1},
                  {20000, 25000, QStringLiteral("Hotel rooms are booked near the venue."), 0}};
    t.speakers = {{0, QStringLiteral("Ann")}, {1, QStringLiteral("Bo")}};
    voice.transcript = t;
    return voice;
  }
  // Many stamped lines: a translation of two parts.
  static VoiceAttachment longRecording() {
    VoiceAttachment voice;
    Transcript t;
    t.lang = QStringLiteral("en");
    for (int i = 0; i < 60; ++i) {
      QString text = QStringLiteral("Line %1 of the long talk ").arg(i);
      text += QString(90 - text.size(), u'x');
      t.segments.append({qint64(i) * 5000, qint64(i) * 5000 + 4000, text, std::nullopt});
    }
    voice.durationMs = 300000;
    voice.transcript = t;
    return voice;
  }

  // The note holding the recording, and its page with the panel, the assistant on.
  void open(VoiceAttachment voice, bool withAssistant = true) {
    const QString body = QStringLiteral("Standup\n");
    const Note note = notes->createNote(body);
    noteId = note->id;
    const Attachment attachment(body.size(), kRecordingHash, QByteArray(), QStringLiteral("audio/mp4"), 1000,
                                std::nullopt, voice);
    notes->updateContent(noteId, body + QChar(0xFFFC), {}, QList<Attachment>{attachment}, std::nullopt, false);
    reopen(withAssistant);
  }
  void reopen(bool withAssistant = true) {
    panel.reset();
    page.reset();
    const Attachment attachment = (*notes->findNote(noteId))->attachments.first();
    VoiceServices services;
    services.summary = &writer;
    services.clock = &clock;
    VoiceNoteActions actions;
    actions.saveRecording = [this](const Attachment &a) { saved.append(a); };
    actions.insertText = [this](const QString &text) { inserted.append(text); };
    if (withAssistant) {
      VoiceAssistantContext context;
      context.controller = assistant.get();
      context.noteId = noteId;
      context.translation = translation.get();
      actions.assistant = context;
    }
    page = std::make_unique<VoiceNoteController>(attachment, VoiceChipState::done, services, std::nullopt, actions,
                                                 dialogs);
    panel = std::make_unique<VoiceAiPanelModel>(*page);
    panel->setPersonLanguages({languageForCode(u"en")});
  }
  // Lets the answer on its way arrive (unless the answers are held), then a few more turns.
  void settle() {
    QElapsedTimer timer;
    timer.start();
    while (!answers->holding && assistant->busy() && timer.elapsed() < 15000)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    timer.restart();
    while (timer.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  [[nodiscard]] QList<Chat> recordingChats() const {
    QList<Chat> out;
    for (const Chat &chat : assistant->chats())
      if (chat.recording && chat.recording->noteId == noteId) out.append(chat);
    return out;
  }

  SignedInAccount account;
  std::shared_ptr<ScriptedAnswers> answers = std::make_shared<ScriptedAnswers>();
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> assistant;
  std::unique_ptr<TranslationSettings> translation;
  ScriptedSummariser writer;
  SilentPageDialogs dialogs;
  QList<Attachment> saved;
  QStringList inserted;
  QString noteId;
  std::unique_ptr<VoiceNoteController> page;
  std::unique_ptr<VoiceAiPanelModel> panel;
};

}  // namespace tuvo::testing
