// The assistant in the whole application, signed in to the stand-in: questions answered by
// its "ai/answer", and a new recording's transcript translated live in a chat of its own.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "app/app_voice_services.h"
#include "app/views/testdata/app_devices.h"
#include "store/json_file_store.h"
#include "testing/voice/adts_frames.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "voice/m4a_file.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/voice_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::AppDevice;

// A recording attached to a note sets off a chain that ends in a translated chat, and the test
// follows it from the settings that allow it to the server's request count. An ordinary question
// is asked first, so there is a current chat that the translation could wrongly replace. The
// recording is then attached, and the new chat is found by the note it belongs to. Consent and the
// voice settings have to be in place before the recording is attached.
class AppAssistantTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    server.service().limits().codeResendAfter = std::chrono::seconds(0);
  }
  // The length follows from the frames written: 40 frames of 64 ms give 2560 ms. The file lies in
  // the test's temporary folder, which has to outlive its use.
  FinishedRecording recording() {
    const QString path = dir.filePath(u"voice-1.m4a"_s);
    // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
    // function that gives one back.
    EXPECT_TRUE(tuvo::testing::writeBytes(path, *writeM4a(tuvo::testing::adtsFrames(40, 12))));
    FinishedRecording finished;
    finished.file = path;
    finished.duration = std::chrono::milliseconds(40 * 64);
    finished.peaks = QByteArray(100, char(3));
    return finished;
  }
  standin::StandInServer server;
  ScopedAppDataHome home;
  QTemporaryDir dir;
};

TEST_F(AppAssistantTest, ANewTranscriptIsTranslatedToGermanInItsOwnChatAndTheCurrentChatStays) {
  AppDevice device(server);
  device.start();
  device.signIn(server, u"ann@example.org"_s, true);
  AppEntry &app = *device.app;
  AssistantController *assistant = app.assistant();
  ASSERT_NE(assistant, nullptr);
  app.chats().settings().giveCloudConsent();
  app.chats().settings().giveRecordingCloudConsent();
  // Both values are written to the settings file directly, so load() must follow for the running
  // voice settings to take them up.
  app.settingsFile().putNow(u"voice.liveTranslation.v1"_s, true);
  app.settingsFile().putNow(u"voice.liveTranslateTo.v1"_s, u"de"_s);
  app.voiceSettings().load();

  app.notes().createNote(u"Groceries\nmilk, eggs\n"_s);
  tuvo::testing::awaitTask(assistant->ask(u"What is on my list?"_s));
  ASSERT_TRUE(assistant->currentChat());
  // A copy, so its id can still be compared after other chats have been added.
  const Chat asked = *assistant->currentChat();
  ASSERT_EQ(asked.messages.size(), 2) << "answered by the stand-in";
  EXPECT_TRUE(asked.messages[1].text.startsWith(u"The stand-in read "_s));
  EXPECT_EQ(asked.messages[1].model, cloudModelOption());
  ASSERT_FALSE(server.service().aiRequests().isEmpty());

  const QString noteId = app.notes().createNote(u"Standup\n"_s)->id;
  tuvo::testing::awaitTask(app.voiceServices()->attachRecording(recording(), noteId));
  // Asking for two messages skips a chat that has its question but no translation yet. The chat is
  // given as a copy, so later changes to the list do not touch it.
  const auto translation = [&]() -> std::optional<Chat> {
    for (const Chat &chat : assistant->chats()) {
      if (chat.recording && chat.recording->noteId == noteId && chat.messages.size() >= 2) return chat;
    }
    return std::nullopt;
  };
  // Attaching is finished before the translation is, so the chat has to be waited for separately.
  waitUntil([&] { return translation().has_value() && !assistant->busy(); });
  ASSERT_TRUE(translation());
  const Chat made = *translation();
  EXPECT_EQ(made.title, u"Transcript in German"_s);
  EXPECT_EQ(made.messages[0].text, u"Translate the transcript to German"_s);
  EXPECT_EQ(made.messages[1].text, u"[0:00] Hello there. This is the stand-in. (translated)"_s);
  // One request for the question and one for the translation; making the transcript adds none to
  // this count.
  EXPECT_EQ(server.service().aiRequests().size(), 2);
  ASSERT_TRUE(assistant->currentChat());
  EXPECT_EQ(assistant->currentChat()->id, asked.id) << "the chat that was current is current again";
}

}  // namespace
}  // namespace tuvo
