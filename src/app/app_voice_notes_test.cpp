#include "app/app_voice_services.h"

#include "attachments/attachment.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/cloud_speech_client.h"
#include "voice/m4a_file.h"
#include "voice/noise/mufflet_library.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/transcription/speech_consent.h"
#include "voice/transcription/summarisers.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/voice_settings.h"

#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/adts_frames.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Writes the calls on a toast into a list it does not own, with a prefix for the kind of call, so
// that a whole sequence can be compared as strings. The list has to outlive the toast.
class RecordedToast final : public ProgressToast {
public:
  explicit RecordedToast(QStringList *log) : m_log(log) {}
  void update(const QString &text) override { m_log->append(u"update:"_s + text); }
  void fail(const QString &text) override { m_log->append(u"fail:"_s + text); }
  void dismiss() override { m_log->append(u"dismiss"_s); }

private:
  QStringList *m_log;
};

// The answer is a parameter of a free coroutine, so it is kept in the coroutine's own frame and
// does not depend on the lambda that asked.
QCoro::Task<std::optional<bool>> consentAnswer(bool yes) {
  co_return yes;
}

// A signed-in account on the stand-in, the real note store and the application's voice
// services with their transcription queue over HTTP.
class VoiceNotesFlow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_server.listen());
    // The server has to be listening before its base address is read here, and the sign-in has to
    // come before the token is captured below.
    m_scripted = std::make_unique<standin::testing::ScriptedClient>(m_server.baseUrl(), u"dev-1"_s);
    m_user = m_scripted->signIn(m_server.service(), u"ann@example.org"_s);
    ASSERT_FALSE(m_scripted->token.isEmpty());
    sync::CloudServiceClientConfig config;
    config.baseAddress = m_server.baseUrl();
    // The token is copied when this source is made; a later change in m_scripted would not reach
    // the client.
    config.tokenSource = [token = m_scripted->token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.httpClient = &m_nam;
    m_client = std::make_shared<sync::CloudSpeechClient>(std::make_shared<sync::CloudServiceClient>(config));

    m_file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{m_dir.path(), nullptr, nullptr, {}});
    // Settings and notes both read from this store, so it is loaded before either of them.
    waitFor(m_file->load());
    m_settings = std::make_unique<VoiceSettings>(*m_file);
    m_settings->load();
    m_notes = std::make_unique<NoteStore>(*m_file);
    waitFor(m_notes->load());
    // noiseRemoverAvailable stays false, so no noise removal is built. consentScreen stays empty,
    // so attaching a recording asks nobody for consent, which the consent test relies on.
    AppVoiceServicesOptions options;
    options.supportFolder = m_dir.path();
    options.library = &m_library;
    options.notes = m_notes.get();
    options.speechClient = [this]() -> std::shared_ptr<SpeechServiceClient> { return m_client; };
    options.failures = sync::readSpeechFailure;
    m_voice = std::make_unique<AppVoiceServices>(*m_settings, std::move(options));
  }
  // A finished recording of `frames` frames (64 ms each), as the recorder hands it over.
  FinishedRecording recording(int frames, int seed) {
    // The seed goes into the file name, the generated frames and the peaks, which keeps the
    // recordings of one test apart.
    const QString path = m_dir.filePath(u"voice-%1.m4a"_s.arg(seed));
    EXPECT_TRUE(testing::writeBytes(path, *writeM4a(testing::adtsFrames(frames, 12 + seed))));
    FinishedRecording finished;
    finished.file = path;
    finished.duration = std::chrono::milliseconds(frames * 64);
    // 100 peaks is the one length attachRecording takes over into the note.
    finished.peaks = QByteArray(100, char(seed));
    return finished;
  }
  // The recording is in its note; its transcription runs on without being awaited.
  void attach(FinishedRecording finished, const QString &noteId) {
    testing::awaitTask(m_voice->attachRecording(std::move(finished), noteId));
    // attachRecording returns once the job is queued, so the transcript can be expected only after
    // the pump has come to rest. A job that was refused ends the wait too and is then still in the
    // queue.
    waitUntil([this] { return !m_voice->queue()->isPumping(); });
  }
  // A copy of the note's last attachment as it is now, or nothing when the note is missing or has
  // none. The copy does not follow later updates, so call this again after a change.
  std::optional<Attachment> voiceOf(const QString &noteId) const {
    const std::optional<Note> note = m_notes->findNote(noteId);
    if (!note || (*note)->attachments.isEmpty()) return std::nullopt;
    return (*note)->attachments.last();
  }
  SpeechConsentScreen screen(bool yes) {
    SpeechConsentScreen s;
    s.askConsent = [yes] { return consentAnswer(yes); };
    s.shown = [] { return true; };
    s.showProgressToast = [this](const QString &text) -> std::unique_ptr<ProgressToast> {
      m_toasts.append(u"show:"_s + text);
      return std::make_unique<RecordedToast>(&m_toasts);
    };
    s.showMessage = [this](const QString &text) { m_toasts.append(u"message:"_s + text); };
    return s;
  }

  // Members are destroyed in reverse order, so the services go before the notes, settings, store
  // and client they use, and the folder goes last. m_library also needs m_dir to exist when it is
  // initialised.
  QTemporaryDir m_dir;
  standin::StandInServer m_server;
  QNetworkAccessManager m_nam;
  std::unique_ptr<standin::testing::ScriptedClient> m_scripted;
  QString m_user;
  std::shared_ptr<SpeechServiceClient> m_client;
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<VoiceSettings> m_settings;
  std::unique_ptr<NoteStore> m_notes;
  MuffletLibrary m_library{{m_dir.filePath(u"libmufflet.so"_s)}};
  std::unique_ptr<AppVoiceServices> m_voice;
  QStringList m_toasts;
};

TEST_F(VoiceNotesFlow, RecordingToTranscriptToSummaryInTheNote) {
  const Note note = m_notes->createNote(u"Standup\n"_s);
  attach(recording(40, 1), note->id);
  const std::optional<Attachment> voice = voiceOf(note->id);
  ASSERT_TRUE(voice && voice->voice());
  // The text gains one U+FFFC at its end, the character that holds the attachment's place.
  EXPECT_EQ((*m_notes->findNote(note->id))->body, u"Standup\n\uFFFC"_s);
  // 40 frames of 64 ms each.
  EXPECT_EQ(voice->voice()->durationMs, 2560);
  EXPECT_EQ(voice->mime(), u"audio/mp4"_s);
  EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"voice-1.m4a"_s)));  // moved into the blobs
  ASSERT_TRUE(voice->voice()->transcript);
  EXPECT_EQ(voice->voice()->transcript->engine, u"stand-in/speech"_s);
  EXPECT_EQ(voice->voice()->transcript->segments.size(), 2);
  ASSERT_TRUE(voice->voice()->summary);
  EXPECT_EQ(voice->voice()->summary->engine, u"stand-in/summary"_s);
  EXPECT_EQ(voice->voice()->summary->title, u"Hello there. This"_s);
  EXPECT_EQ(voice->voice()->summary->points, (QStringList{u"Hello there."_s, u"This is the stand-in."_s}));
  EXPECT_TRUE(m_voice->queue()->jobs().isEmpty());
  const auto &requests = m_server.service().speechRequests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[1].path, u"speech/summarize"_s);

  // A title the person named survives a summary asked for again.
  m_notes->updateAttachment(note->id, voice->hash(), [](const Attachment &a) {
    // The attachment is not changed in place: the callback edits a copy of the summary and returns
    // a new attachment that carries it.
    VoiceSummary named = *a.voice()->summary;
    named.title = u"Monday standup"_s;
    named.named = true;
    return a.withSummary(named);
  });
  // The new reply differs in engine, title and points, so the checks below show which old values
  // give way: the engine and the points do, the named title does not.
  m_server.service().setSummaryReply(json::Object{{u"engine"_s, u"e2"_s}, {u"title"_s, u"New"_s},
                                                  {u"points"_s, json::Array{u"p"_s}}});
  testing::awaitTask(m_voice->queue()->requestSummary(note->id, voice->hash()));
  testing::awaitTask(m_voice->queue()->pump());
  // Read from the store again, because voice still holds the attachment as it was before the
  // second summary.
  const VoiceSummary again = *voiceOf(note->id)->voice()->summary;
  EXPECT_EQ(again.title, u"Monday standup"_s);
  EXPECT_TRUE(again.named);
  EXPECT_EQ(again.engine, u"e2"_s);
  EXPECT_EQ(again.points, QStringList{u"p"_s});

  // Summaries off: the job ends with the transcript.
  m_settings->setSummarize(false);
  const Note second = m_notes->createNote(u"Later\n"_s);
  attach(recording(30, 2), second->id);
  EXPECT_TRUE(voiceOf(second->id)->voice()->transcript);
  EXPECT_FALSE(voiceOf(second->id)->voice()->summary);
  EXPECT_TRUE(m_voice->queue()->jobs().isEmpty());

  // A recording made on a drawing goes into a new note.
  const Note drawing = m_notes->createNote(QString(), true);
  // Counted after the drawing itself was created, so the one extra note can only be the one made
  // for the recording.
  const qsizetype before = m_notes->notes().size();
  attach(recording(20, 4), drawing->id);
  EXPECT_EQ(m_notes->notes().size(), before + 1);
  EXPECT_TRUE((*m_notes->findNote(drawing->id))->attachments.isEmpty());
  const Note made = m_notes->notes().first();
  EXPECT_EQ(made->body, u"New Note\n\uFFFC"_s);
  EXPECT_EQ(made->attachments.size(), 1);
}

TEST_F(VoiceNotesFlow, LiveTranslationHandsANewTranscriptToTheAssistant) {
  QStringList asked;
  // Set after the queue was built, yet it takes effect, because the queue's callback looks the
  // translator up at the moment it is called.
  m_voice->setTranscriptTranslator([&asked](const QString &noteId, const QString &hash, const QString &code) {
    asked.append(noteId + u' ' + hash + u' ' + code);
  });
  // Off by default: nothing is translated.
  const Note first = m_notes->createNote(u"a\n"_s);
  attach(recording(20, 5), first->id);
  ASSERT_TRUE(voiceOf(first->id)->voice()->transcript);
  EXPECT_TRUE(asked.isEmpty());

  // Both values go straight into the store, so the settings have to be loaded again before they
  // see them.
  m_file->putNow(u"voice.liveTranslation.v1"_s, true);
  m_file->putNow(u"voice.liveTranslateTo.v1"_s, u"de"_s);
  m_settings->load();
  const Note second = m_notes->createNote(u"b\n"_s);
  attach(recording(20, 6), second->id);
  const std::optional<Attachment> voice = voiceOf(second->id);
  ASSERT_TRUE(voice && voice->voice()->transcript);
  // A single entry also shows that the first note's transcript was not translated afterwards.
  EXPECT_EQ(asked, QStringList{second->id + u' ' + voice->hash() + u" de"_s});
}

TEST_F(VoiceNotesFlow, ConsentAskedOnceThenTheWorkGoesOn) {
  m_server.service().setSpeechConsentRequired(true);
  const Note note = m_notes->createNote(u"x\n"_s);
  attach(recording(20, 3), note->id);
  TranscriptionQueue &queue = *m_voice->queue();
  // The refused job stays in the queue with its error, so the work can go on once consent is
  // given.
  ASSERT_EQ(queue.jobs().size(), 1);
  EXPECT_EQ(queue.jobs()[0].lastError, u"speech-consent-required"_s);
  EXPECT_TRUE(queue.needsConsent());
  EXPECT_EQ(queue.chipState(*voiceOf(note->id)), VoiceChipState::needsConsent);

  // The same function the services call after a recording, here with a screen that answers yes.
  // Awaiting it covers the consent, the transcript and the summary, as the checks right after it
  // show.
  testing::awaitTask(offerTranscription(queue, *m_settings, screen(true), m_client, sync::readSpeechFailure));
  EXPECT_EQ(m_server.service().speechConsentVersion(m_user), 2);
  EXPECT_FALSE(queue.needsConsent());
  EXPECT_TRUE(voiceOf(note->id)->voice()->summary);
  EXPECT_TRUE(queue.jobs().isEmpty());
}

TEST_F(VoiceNotesFlow, CloudTranscriptionSwitchAgainstTheService) {
  QStringList errors;
  const auto onError = [&errors](const QString &text) { errors.append(text); };
  const auto on = testing::awaitTask(
      setCloudTranscription(true, screen(true), onError, m_settings.get(), m_client, sync::readSpeechFailure));
  ASSERT_TRUE(on);
  EXPECT_TRUE(on->holds());
  EXPECT_EQ(m_server.service().speechConsentVersion(m_user), 2);
  // Asked of the server afresh, so the consent is confirmed beyond what the switch returned.
  EXPECT_TRUE(testing::awaitTask(getSpeechConsent(*m_client)).holds());
  const auto off = testing::awaitTask(
      setCloudTranscription(false, screen(true), onError, m_settings.get(), m_client, sync::readSpeechFailure));
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->holds());
  // Turning the switch off withdraws the consent on the server as well: the version goes from 2 to
  // 0.
  EXPECT_EQ(m_server.service().speechConsentVersion(m_user), 0);
  // Each switch shows one toast and updates it with the outcome; neither of them adds a dismissal
  // or a message.
  EXPECT_EQ(m_toasts, (QStringList{u"show:Turning on cloud transcription…"_s, u"update:Cloud transcription turned on"_s,
                                   u"show:Turning off cloud transcription…"_s,
                                   u"update:Cloud transcription turned off"_s}));
  // The rewrite endpoint through the application's summary service.
  m_settings->setSummaryEngine(SummaryEngine::cloud);
  // The engine is chosen at the time of the call, so the setting just made already counts. The
  // spaces around the instruction are gone in the reply.
  EXPECT_EQ(testing::awaitTask(m_voice->summaries().rewrite(u" Shorter "_s, u"job-1"_s, u"en"_s, u"Hi."_s)),
            u"Shorter: Hi."_s);

  // The server down: the toast ends with the failure's text.
  m_toasts.clear();
  standin::Failure down;
  down.path = u"speech/consent"_s;
  down.status = 500;
  m_server.service().injectFailure(down);
  // A status of 500 gives an empty result, and the same text reaches both onError and the toast.
  EXPECT_FALSE(testing::awaitTask(
      setCloudTranscription(false, screen(true), onError, m_settings.get(), m_client, sync::readSpeechFailure)));
  EXPECT_EQ(errors, QStringList{u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s});
  EXPECT_EQ(m_toasts.last(), u"fail:Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s);
}

}  // namespace
}  // namespace tuvo
