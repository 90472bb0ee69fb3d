/*
 * Drives the queue through real note, settings and file stores in a temporary directory, with
 * scripted engines in place of speech services and a clock that moves only when told to. The
 * fixture wires these together and can rebuild the queue over the same directory to act as a
 * restart. A typical test puts a recording in a note, enqueues it, pumps, and then checks the
 * note, the job list, the chip state and the calls the engines recorded. The last test covers the
 * error texts alone and needs no fixture.
 */
#include "voice/transcription/transcription_queue.h"

#include "attachments/attachment.h"
#include "core/json/json.h"
#include "core/text/attachment_char.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "voice/speech/transcriber.h"
#include "voice/transcription/engine_policy.h"
#include "voice/transcription/on_device_summariser.h"
#include "voice/transcription/summarisers.h"
#include "voice/voice_settings.h"

#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Two different recordings, told apart by hash, which the fake recording lookup and the chip state
// also go by.
const QString kQueueHash = QString(64, u'a');
const QString kOtherHash = QString(64, u'b');

// A failure of the service client as the application's reader names it.
class FakeClientFailure : public std::exception {
public:
  explicit FakeClientFailure(SpeechFailure failure) : failure(std::move(failure)) {}
  [[nodiscard]] const char *what() const noexcept override { return "client failure"; }
  SpeechFailure failure;
};

// Rethrows to learn the type. Exceptions of other kinds give nullopt, which is how the tests reach
// the handling of errors the reader does not know. The pointer must not be null.
std::optional<SpeechFailure> readFakeFailure(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const FakeClientFailure &f) {
    return f.failure;
  } catch (...) {
    return std::nullopt;
  }
}

// The flag decides the queue's code: false leads to "server-unreachable", which is not counted as
// an attempt, and true to "speech-unavailable", which is.
std::exception_ptr unreachable(bool reached) {
  SpeechFailure f;
  f.kind = SpeechFailure::Kind::unreachable;
  f.reachedServer = reached;
  return std::make_exception_ptr(FakeClientFailure(f));
}
// A refusal by the server with its own code, which the queue stores as the job's last error.
std::exception_ptr refused(const QString &code, int status = 400) {
  SpeechFailure f;
  f.kind = SpeechFailure::Kind::serverError;
  f.status = status;
  f.code = code;
  return std::make_exception_ptr(FakeClientFailure(f));
}
// Becomes "session-rejected" in the queue: counted as an attempt, and cleared when a different
// session appears.
std::exception_ptr sessionRejected() {
  SpeechFailure f;
  f.kind = SpeechFailure::Kind::session;
  f.message = u"session rejected"_s;
  return std::make_exception_ptr(FakeClientFailure(f));
}

// The scripted engines never send through it. What matters to the queue is that it exists and
// which object it is, since a new object stands for a new sign-in.
class NoSendClient final : public SpeechServiceClient {
public:
  QCoro::Task<json::Object> send(QByteArray, QString, QByteArray, Headers) override {
    ++sends;
    co_return json::Object{};
  }
  int sends = 0;
};

// Answers from a script: a failure, or a result with two segments.
class ScriptedTranscriber final : public Transcriber {
public:
  QCoro::Task<TranscriberReadiness> readiness() override { co_return TranscriberReadiness::ready; }
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override {
    // Recorded before the script can fail, so the size of calls counts failed attempts as well.
    calls.append(requestId);
    files.append(file);
    (void)language;
    // Each call uses up one entry. A null entry means success for that call, and once the script
    // is empty all calls succeed.
    if (!failures.empty()) {
      std::exception_ptr next = failures.front();
      failures.pop_front();
      if (next) std::rethrow_exception(next);
    }
    TranscriptionResult result;
    result.engine = u"fake/engine"_s;
    result.language = u"fr"_s;
    result.jobId = jobId;
    TranscriptSegment one;
    one.s = 0;
    one.e = 900;
    one.t = u"Bonjour"_s;
    TranscriptSegment two;
    two.s = 1000;
    two.e = 1800;
    two.t = u"tout le monde."_s;
    result.segments = {one, two};
    // Two segments rather than one, so that the summary tests can see how their texts are joined.
    co_return result;
  }
  std::deque<std::exception_ptr> failures;
  // Tests reset this to act as an engine whose results carry no job id.
  std::optional<QString> jobId = u"job-9"_s;
  QStringList calls;
  QStringList files;
};

// Follows the same script rule as the transcriber and keeps what it was given, so tests can check
// which job id and text reached the summary stage.
class ScriptedSummariser final : public Summariser {
public:
  [[nodiscard]] SummarizerReadiness readiness() const override { return SummarizerReadiness::ready; }
  [[nodiscard]] bool supports(const QString &) const override { return true; }
  QCoro::Task<SummaryResult> summarise(std::optional<QString> instruction, std::optional<QString> jobId,
                                       QString language, QString text) override {
    (void)instruction;
    // A missing id is recorded as "(none)", which keeps it apart from an empty one.
    jobIds.append(jobId.value_or(u"(none)"_s));
    texts.append(language + u':' + text);
    if (!failures.empty()) {
      std::exception_ptr next = failures.front();
      failures.pop_front();
      if (next) std::rethrow_exception(next);
    }
    SummaryResult result;
    result.engine = u"fake/summary"_s;
    result.title = u"Greeting"_s;
    result.points = {u"Says hello"_s};
    co_return result;
  }
  QCoro::Task<QString> rewrite(QString, std::optional<QString>, QString, QString) override { co_return QString(); }
  std::deque<std::exception_ptr> failures;
  QStringList jobIds;
  QStringList texts;
};

// Owns everything the queue points to. The queue starts signed in, with both scripted engines
// available, and tests change the members below to alter what its callbacks return.
class QueueTest : public ::testing::Test {
public:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_notesFile = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{m_dir.path(), &m_scheduler, nullptr, {}});
    m_settingsFile = std::make_unique<JsonFileStore>(u"settings.json"_s, JsonFileStoreOptions{m_dir.path(), &m_scheduler, nullptr, {}});
    // The settings read from this file, so it has to be loaded before they are.
    waitFor(m_settingsFile->load());
    m_settings = std::make_unique<VoiceSettings>(*m_settingsFile);
    m_settings->load();
    m_notes = std::make_unique<NoteStore>(*m_notesFile, m_clock);
    waitFor(m_notes->load());
    m_session = std::make_shared<NoSendClient>();
    makeQueue();
  }
  // Also serves as a restart: the new store reads the same directory and is deliberately not
  // loaded here, because the queue must do that by itself.
  void makeQueue() {
    // The old queue holds a plain pointer to the old store, so it has to go before the store is
    // replaced.
    m_queue.reset();
    m_queueFile = std::make_unique<JsonFileStore>(u"attachments-queue.json"_s,
                                                  JsonFileStoreOptions{m_dir.path(), &m_scheduler, nullptr, {}});
    TranscriptionQueueServices services;
    services.file = m_queueFile.get();
    services.notes = m_notes.get();
    services.settings = m_settings.get();
    services.scheduler = &m_scheduler;
    services.recordingFile = [this](QString hash) { return recordingFileOf(this, std::move(hash)); };
    // Evaluated at each call, so changing m_signedIn or m_session takes effect without a new
    // queue.
    services.session = [this]() -> std::shared_ptr<SpeechServiceClient> { return m_signedIn ? m_session : nullptr; };
    services.transcription = [this]() -> Transcriber * { return &m_transcriber; };
    services.summaries = [this]() -> Summariser * { return m_summaries; };
    services.translateNewTranscript = [this](const QString &, const QString &hash, const QString &lang) {
      m_translations.append(hash + u'>' + lang);
    };
    services.failures = readFakeFailure;
    m_queue = std::make_unique<TranscriptionQueue>(services);
  }
  // A static function with the fixture as an argument, not a coroutine lambda: the arguments are
  // kept in the coroutine's frame, while a lambda's captures live in the closure object and can be
  // gone when it resumes.
  static QCoro::Task<std::optional<QString>> recordingFileOf(QueueTest *t, QString hash) {
    if (t->m_missingFiles.contains(hash)) co_return std::nullopt;
    // Only a path is made up. No such file exists, and the scripted transcriber does not open it.
    co_return t->m_dir.filePath(hash + u".m4a"_s);
  }
  // A note holding one voice recording of this hash.
  QString voiceNote(const QString &hash = kQueueHash) {
    // A note gets its attachment through its content: one attachment character in the text and one
    // entry in the list. The recording starts with neither transcript nor summary.
    const Note note = m_notes->createNote(u"x"_s);
    Attachment voice(0, hash, QByteArray(32, 'k'), u"audio/mp4"_s, 10, std::nullopt, VoiceAttachment{});
    m_notes->updateContentFromEditor(note->id, QString(kAttachmentChar) + u"\n"_s, {}, QList<Attachment>{voice});
    return note->id;
  }
  // Dereferences without a check, so the note must still hold the recording. Returns a copy that
  // does not follow later changes; call it again after a pump.
  [[nodiscard]] Attachment voice(const QString &noteId, const QString &hash = kQueueHash) const {
    return *m_notes->voiceAttachment(noteId, hash);
  }
  // The first job in the list, or a default one when the list is empty: empty ids, stage
  // transcribe and no attempts.
  [[nodiscard]] TranscriptionJob job() const { return m_queue->jobs().value(0); }
  void pump() { testing::awaitTask(m_queue->pump()); }
  void enqueue(const QString &noteId, const QString &hash = kQueueHash, bool force = false) {
    testing::awaitTask(m_queue->enqueue(noteId, hash, force));
  }
  [[nodiscard]] qint64 now() const { return m_clock.now().toMillis(); }
  // Moves time and lets the retry timer's pump finish.
  void advance(std::chrono::milliseconds by) {
    m_scheduler.advance(by);
    settleEvents();
  }

  QTemporaryDir m_dir;
  // Declared before the scheduler, which is built on it.
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  std::unique_ptr<JsonFileStore> m_notesFile;
  std::unique_ptr<JsonFileStore> m_settingsFile;
  std::unique_ptr<JsonFileStore> m_queueFile;
  std::unique_ptr<VoiceSettings> m_settings;
  std::unique_ptr<NoteStore> m_notes;
  std::shared_ptr<SpeechServiceClient> m_session;
  bool m_signedIn = true;
  ScriptedTranscriber m_transcriber;
  ScriptedSummariser m_summariser;
  Summariser *m_summaries = &m_summariser;
  QSet<QString> m_missingFiles;
  QStringList m_translations;
  // Declared last so that it is destroyed first, while the stores and engines it points to still
  // exist.
  std::unique_ptr<TranscriptionQueue> m_queue;
};

// One pump is enough for both stages: the first pass transcribes, the second summarises with the
// job id from the transcript and removes the job.
TEST_F(QueueTest, TranscriptThenSummaryInTheNote) {
  m_settings->setLanguage(u"fr"_s);
  const QString id = voiceNote();
  enqueue(id);
  // The chip shows the stage as soon as the job is queued, before any engine has been called.
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::transcribing);
  const QString requestId = job().requestId;
  EXPECT_EQ(requestId.size(), 36);
  enqueue(id);  // not forced: the job stays as it is
  EXPECT_EQ(job().requestId, requestId);
  pump();
  const Attachment done = voice(id);
  ASSERT_TRUE(done.voice()->transcript);
  EXPECT_EQ(done.voice()->transcript->engine, u"fake/engine"_s);
  EXPECT_EQ(done.voice()->transcript->jobId, u"job-9"_s);
  // Equal to the present time because the fake clock stands still during a pump.
  EXPECT_EQ(done.voice()->transcript->at, now());
  ASSERT_TRUE(done.voice()->summary);
  EXPECT_EQ(done.voice()->summary->title, u"Greeting"_s);
  EXPECT_FALSE(done.voice()->summary->named);
  EXPECT_EQ(m_summariser.jobIds, QStringList{u"job-9"_s});
  // The two segments are joined with one space, after the language reported by the engine.
  EXPECT_EQ(m_summariser.texts, QStringList{u"fr:Bonjour tout le monde."_s});
  EXPECT_TRUE(m_queue->jobs().isEmpty());
  EXPECT_EQ(m_queue->chipState(done), VoiceChipState::done);
  EXPECT_EQ(m_transcriber.calls, QStringList{requestId});

  // Forced: a fresh job in the same place.
  const QString other = voiceNote(kOtherHash);
  enqueue(other, kOtherHash);
  // This recording is already finished, but enqueue() does not look at the note. The job is added
  // and would be cleared by the next run, which this test does not start.
  enqueue(id);
  EXPECT_TRUE(m_queue->jobs().size() == 2);
  const QString firstId = m_queue->jobs()[0].requestId;
  enqueue(other, kOtherHash, true);
  // The position is kept and only the request id is new, so a forced job does not lose its turn.
  EXPECT_EQ(m_queue->jobs()[0].hash, kOtherHash);
  EXPECT_NE(m_queue->jobs()[0].requestId, firstId);
}

// The title marked as named has to get through the moment when the note has no summary at all. The
// second half turns summaries off and expects the job to end with the transcript.
TEST_F(QueueTest, NamedTitleSurvivesASummaryAskedAgainAndSummariesOffEndTheJob) {
  const QString id = voiceNote();
  enqueue(id);
  pump();
  // Acts as a rename, by changing the title and setting the mark that protects it.
  m_notes->updateAttachment(id, kQueueHash, [](const Attachment &a) {
    VoiceSummary named = *a.voice()->summary;
    named.title = u"My title"_s;
    named.named = true;
    return a.withSummary(named);
  });
  testing::awaitTask(m_queue->requestSummary(id, kQueueHash));
  EXPECT_FALSE(voice(id).voice()->summary);
  // Still in the list because requestSummary() does not pump, which lets the test look at the job
  // in between.
  EXPECT_EQ(job().stage, TranscriptionStage::summarize);
  EXPECT_EQ(job().title, u"My title"_s);
  pump();
  ASSERT_TRUE(voice(id).voice()->summary);
  EXPECT_EQ(voice(id).voice()->summary->title, u"My title"_s);
  EXPECT_TRUE(voice(id).voice()->summary->named);
  // Points come from the new summary; only the title is carried over from the old one.
  EXPECT_EQ(voice(id).voice()->summary->points, QStringList{u"Says hello"_s});

  m_settings->setSummarize(false);
  const QString other = voiceNote(kOtherHash);
  enqueue(other, kOtherHash);
  pump();
  EXPECT_TRUE(voice(other, kOtherHash).voice()->transcript);
  EXPECT_FALSE(voice(other, kOtherHash).voice()->summary);
  EXPECT_TRUE(m_queue->jobs().isEmpty());
  // One summary from the first run and one from the repeated request; the second recording must
  // not add a third.
  EXPECT_EQ(m_summariser.texts.size(), 2);
}

// Two ways to lose a recording: the first job names a note that does not exist, and the second has
// a note but no file. Both must be dropped before the engine is called.
TEST_F(QueueTest, GoneNoteOrRecordingEndsTheJobWithoutAFailure) {
  enqueue(u"no-such-note"_s);
  const QString id = voiceNote(kOtherHash);
  m_missingFiles.insert(kOtherHash);
  enqueue(id, kOtherHash);
  pump();
  EXPECT_TRUE(m_queue->jobs().isEmpty());
  EXPECT_TRUE(m_transcriber.calls.isEmpty());
}

// With the count held at 0 the delay stays at 5000 << 0, so three failures in a row are each
// followed by a wait of 5000 ms. The fourth call succeeds, and the summary follows in the same
// pump.
TEST_F(QueueTest, OfflineWaitsWithoutCountingAndRetriesEveryFiveSeconds) {
  const QString id = voiceNote();
  enqueue(id);
  for (int i = 0; i < 3; ++i) m_transcriber.failures.push_back(unreachable(false));
  pump();
  EXPECT_EQ(job().attempts, 0);
  EXPECT_EQ(job().lastError, u"server-unreachable"_s);
  EXPECT_EQ(job().nextAttemptAt, now() + 5000);
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::waiting);
  EXPECT_EQ(m_queue->errorTextFor(voice(id)),
            u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s);
  EXPECT_EQ(m_queue->retryAt(), now() + 5000);
  // One millisecond short of the due time nothing may run. At exactly 5000 the job is due, since
  // the queue skips it only while the time is earlier.
  advance(4999ms);
  EXPECT_EQ(m_transcriber.calls.size(), 1);
  advance(1ms);
  EXPECT_EQ(m_transcriber.calls.size(), 2);
  EXPECT_EQ(job().attempts, 0);
  advance(5000ms);
  EXPECT_EQ(m_transcriber.calls.size(), 3);
  advance(5000ms);  // back online
  EXPECT_EQ(m_transcriber.calls.size(), 4);
  EXPECT_TRUE(m_queue->jobs().isEmpty());
  // Retries repeat the request id of the job. The set of four calls therefore has one member.
  EXPECT_EQ(QSet<QString>(m_transcriber.calls.begin(), m_transcriber.calls.end()).size(), 1);  // one request id
}

// Each counted failure doubles the wait, from 5000 << 0 to 5000 << 4, which is 80000. The sixth
// scripted failure must remain unused, because the job stops after the fifth attempt.
TEST_F(QueueTest, FiveUnavailableAnswersBackOffThenFail) {
  const QString id = voiceNote();
  enqueue(id);
  for (int i = 0; i < 6; ++i) m_transcriber.failures.push_back(unreachable(true));
  pump();
  const qint64 delays[] = {5000, 10000, 20000, 40000, 80000};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(job().attempts, i + 1);
    EXPECT_EQ(job().lastError, u"speech-unavailable"_s);
    EXPECT_EQ(job().nextAttemptAt - now(), delays[i]);
    // After the fifth failure a next time is still stored, but the timer no longer takes it into
    // account, so there is nothing to advance to.
    if (i < 4) {
      EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::retrying);
      EXPECT_EQ(m_queue->retryAt(), job().nextAttemptAt);
      advance(std::chrono::milliseconds(delays[i]));
    }
  }
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::failed);
  EXPECT_FALSE(m_queue->retryAt());
  advance(3600s);
  // Neither an hour of waiting nor a direct pump may bring back a job that has used up its
  // attempts.
  pump();
  EXPECT_EQ(m_transcriber.calls.size(), 5);
  // 5000 << 7 would be 640000, so this checks the cap; 40 checks the branch that skips the shift
  // altogether.
  EXPECT_EQ(TranscriptionQueue::retryDelayMs(7), 600000);
  EXPECT_EQ(TranscriptionQueue::retryDelayMs(40), 600000);
}

// A final code uses no attempt, yet stops the job: no timer is set and later pumps pass it by,
// however much time goes by.
TEST_F(QueueTest, ConsentRequiredIsFinalUntilRetryAll) {
  const QString id = voiceNote();
  enqueue(id);
  m_transcriber.failures.push_back(refused(u"speech-consent-required"_s, 403));
  pump();
  EXPECT_TRUE(m_queue->needsConsent());
  EXPECT_EQ(job().attempts, 0);
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::needsConsent);
  EXPECT_EQ(m_queue->errorTextFor(voice(id)), u"Turn on transcription first."_s);
  EXPECT_FALSE(m_queue->retryAt());
  advance(600s);
  pump();
  EXPECT_EQ(m_transcriber.calls.size(), 1);
  // Clears the flag and the error and then pumps by itself. The script is empty by now, so both
  // stages succeed.
  testing::awaitTask(m_queue->retryAll());
  EXPECT_FALSE(m_queue->needsConsent());
  EXPECT_TRUE(voice(id).voice()->summary);
  EXPECT_TRUE(m_queue->jobs().isEmpty());
}

// The clock is not moved in this test, so the second call can only come from the change of session
// and not from the retry delay having passed.
TEST_F(QueueTest, ANewSessionRevivesRejectedJobs) {
  const QString id = voiceNote();
  enqueue(id);
  m_transcriber.failures.push_back(sessionRejected());
  pump();
  EXPECT_EQ(job().lastError, u"session-rejected"_s);
  EXPECT_EQ(job().attempts, 1);
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::needsAccount);
  EXPECT_EQ(m_queue->errorTextFor(voice(id)), u"Sign in again to transcribe voice notes."_s);
  pump();  // same session, not due yet
  EXPECT_EQ(m_transcriber.calls.size(), 1);
  // The queue compares session objects, so a new instance is all it takes to act as a fresh
  // sign-in.
  m_session = std::make_shared<NoSendClient>();  // signed in again
  pump();
  EXPECT_EQ(m_transcriber.calls.size(), 2);
  EXPECT_TRUE(m_queue->jobs().isEmpty());
}

// The two stages choose their engines separately. Signed out, a device transcript can be made
// while the summary, still set to the cloud, stays in the list until there is a session.
TEST_F(QueueTest, DeviceEngineSignedOutTranscribesAndHoldsCloudSummaries) {
  m_signedIn = false;
  m_transcriber.jobId.reset();
  const QString id = voiceNote();
  enqueue(id);
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::needsAccount);
  pump();
  EXPECT_TRUE(m_transcriber.calls.isEmpty());  // the cloud engine needs a session
  m_settings->setTranscriptEngine(TranscriptEngine::device);
  pump();
  EXPECT_EQ(m_transcriber.calls.size(), 1);
  EXPECT_TRUE(voice(id).voice()->transcript);
  ASSERT_EQ(m_queue->jobs().size(), 1);
  // Kept rather than removed: the transcript step moves the job on even though its result has no
  // job id.
  EXPECT_EQ(job().stage, TranscriptionStage::summarize);
  EXPECT_TRUE(m_summariser.texts.isEmpty());
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::needsAccount);
  // Declined consent shows on a job that needs the cloud.
  m_signedIn = true;
  m_settings->setDeclinedVersion(2);
  // Signed in now, so the account check passes and the declined consent becomes the reason shown.
  EXPECT_EQ(m_queue->chipState(voice(id)), VoiceChipState::needsConsent);
}

// Uses the real summary service in place of the scripted one. Choosing the device with no
// summariser ready there must end the job but leave the transcript in place.
TEST_F(QueueTest, DeviceSummaryIsUnsupportedAndTheJobGoes) {
  SystemSummariser system;
  OnDeviceSummariser onDevice(OnDeviceSummariserOptions{});
  SummariserRegistry registry({&system, &onDevice});
  CloudSummariser cloud([this] { return m_session; });
  SummaryService service([this] { return m_settings->summaryEngine(); }, cloud, registry);
  // Points to a local object, so the queue must not be pumped again once the test body has ended.
  m_summaries = &service;
  m_settings->setSummaryEngine(SummaryEngine::device);
  const QString id = voiceNote();
  enqueue(id);
  pump();
  EXPECT_TRUE(voice(id).voice()->transcript);
  EXPECT_FALSE(voice(id).voice()->summary);
  EXPECT_TRUE(m_queue->jobs().isEmpty());
  // Calls the service directly to see the exception itself, which the queue turns into a silent
  // removal.
  try {
    testing::awaitTask(service.summarise(std::nullopt, u"j"_s, u"en"_s, u"text"_s));
    ADD_FAILURE() << "no failure";
  } catch (const SummariserUnavailable &e) {
    EXPECT_EQ(e.readiness(), SummarizerReadiness::unsupported);
    EXPECT_EQ(e.message(), u"No summariser is ready on this device."_s);
  }
}

TEST_F(QueueTest, LiveTranslationStartsAfterTheTranscript) {
  // Both the switch and the target language are needed for a translation to start. They are
  // written straight to the settings file and then read by load().
  m_settingsFile->putNow(u"voice.liveTranslation.v1"_s, true);
  m_settingsFile->putNow(u"voice.liveTranslateTo.v1"_s, u"de"_s);
  m_settings->load();
  const QString id = voiceNote();
  enqueue(id);
  pump();
  EXPECT_EQ(m_translations, QStringList{kQueueHash + u">de"_s});
}

// Goes from a run to the file, then from an edited file to a new queue. The first pump leaves one
// failed job, because the other names a note that does not exist.
TEST_F(QueueTest, FileRoundTripAndNoWriteBeforeTheLoad) {
  const QString id = voiceNote();
  m_transcriber.failures.push_back(unreachable(true));
  enqueue(id);
  enqueue(u"n2"_s, kOtherHash);
  pump();
  const QList<TranscriptionJob> before = m_queue->jobs();
  // Waits until the list is on disk, since the queue made later reads it from there through
  // another store.
  waitFor(m_queueFile->flush());
  const json::Array stored = m_queueFile->get(TranscriptionQueue::kKey).toArray();
  ASSERT_EQ(stored.size(), 1);  // the second note does not exist and its job went
  EXPECT_EQ(json::encode(stored[0].toObject().value(u"stage")), u"\"transcribe\""_s);
  EXPECT_EQ(stored[0].toObject().value(u"lastError").toString(), u"speech-unavailable"_s);
  EXPECT_FALSE(stored[0].toObject().contains(u"jobId"));

  // Stored by hand: an entry without a text request id is dropped, the others keep order.
  json::Array list = stored;
  // The number 7 is not a text, so this entry must vanish on load. The next one has a usable
  // request id, and its wrong "attempts" value has to become 0.
  list.append(json::Object{{u"noteId"_s, u"n3"_s}, {u"hash"_s, kOtherHash}, {u"requestId"_s, 7}});
  list.append(json::Object{{u"noteId"_s, u"n4"_s}, {u"hash"_s, kOtherHash}, {u"requestId"_s, u"r4"_s},
                           {u"stage"_s, u"summarize"_s}, {u"attempts"_s, u"x"_s}, {u"title"_s, u"T"_s}});
  m_queueFile->putNow(QString::fromUtf16(TranscriptionQueue::kKey), list);
  waitFor(m_queueFile->flush());

  // A new start: the first operation comes before anyone loaded the file.
  makeQueue();
  EXPECT_FALSE(m_queue->isLoaded());
  // Comes before the load, so it has to wait for it: the new job goes after the two stored ones
  // instead of replacing them, which gives three.
  auto early = m_queue->enqueue(u"n5"_s, kQueueHash);
  testing::awaitTask(std::move(early));
  const QList<TranscriptionJob> loaded = m_queue->jobs();
  ASSERT_EQ(loaded.size(), 3);
  // Compares all fields, so the error, the attempt count and the next time must come through the
  // file unchanged.
  EXPECT_EQ(loaded[0], before[0]);
  EXPECT_EQ(loaded[1].noteId, u"n4"_s);
  EXPECT_EQ(loaded[1].stage, TranscriptionStage::summarize);
  EXPECT_EQ(loaded[1].attempts, 0);
  EXPECT_EQ(loaded[1].title, u"T"_s);
  EXPECT_EQ(loaded[2].noteId, u"n5"_s);
  waitFor(m_queueFile->flush());
  EXPECT_EQ(m_queueFile->get(TranscriptionQueue::kKey).toArray().size(), 3);
}

// Covers texts for stored codes, the list of final codes, and texts made directly from an
// exception. An unknown code such as "something-new" gets the general sentence.
TEST(TranscriptionErrorText, EveryCodeAndRawFailure) {
  const std::pair<const char *, const char16_t *> codes[] = {
      {"server-unreachable", u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."},
      {"speech-unavailable", u"Transcription is temporarily unavailable. Retrying soon."},
      {"session-rejected", u"Sign in again to transcribe voice notes."},
      {"speech-consent-required", u"Turn on transcription first."},
      {"speech-busy", u"Another recording is processing. This one is next."},
      {"speech-too-large", u"This recording exceeds the size limit."},
      {"speech-too-long", u"This recording is longer than 30 minutes."},
      {"speech-unreadable", u"Tuvo couldn’t read this recording."},
      {"speech-job-unknown", u"Transcribe this recording again first."},
      {"speech-summary-limit", u"Summary rewrite limit reached for this recording."},
      {"speech-summary-failed", u"Could not write a summary. The transcript is here."},
      {"speech-retry-limit", u"Retry limit reached. Transcribe again."},
      {"engine-unavailable", u"That action is not available."},
      {"error", u"That action is not available."},
      {"something-new", u"That action is not available."},
  };
  for (const auto &[code, text] : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(transcriptionErrorText(QString::fromLatin1(code)), QString::fromUtf16(text));
  }
  // The language code selects the wording: "fr" is named as French, while the text expected for
  // "sv" speaks of this language.
  EXPECT_EQ(transcriptionErrorText(u"summary-needs-cloud"_s, u"fr"_s),
            u"French summaries on this device use the cloud. Choose Cloud for summaries in Settings › Voice & AI."_s);
  EXPECT_EQ(transcriptionErrorText(u"summary-needs-cloud-sign-in"_s, u"sv"_s),
            u"Summaries in this language on this device use the cloud. Sign in, then choose Cloud for summaries in Settings › Voice & AI."_s);
  // For these codes the queue neither counts an attempt nor sets the timer. The two checks after
  // the loop show that a busy service and an unknown code are retried instead.
  const QString finals[] = {u"speech-consent-required"_s, u"speech-too-large"_s, u"speech-too-long"_s,
                            u"speech-unreadable"_s, u"speech-retry-limit"_s, u"summary-needs-cloud"_s,
                            u"summary-needs-cloud-sign-in"_s, u"engine-unavailable"_s};
  for (const QString &code : finals) EXPECT_TRUE(isFinalTranscriptionCode(code)) << code.toStdString();
  EXPECT_FALSE(isFinalTranscriptionCode(u"speech-busy"_s));
  EXPECT_FALSE(isFinalTranscriptionCode(u"something-new"_s));

  SpeechFailure outdated;
  outdated.kind = SpeechFailure::Kind::updateRequired;
  SpeechFailure other;
  other.kind = SpeechFailure::Kind::client;
  other.message = u"reply too large"_s;
  SpeechFailure withLang;
  withLang.kind = SpeechFailure::Kind::serverError;
  withLang.code = u"summary-needs-cloud"_s;
  // The language here comes from the body of the reply, not from an argument as in the checks
  // above.
  withLang.body = json::Object{{u"lang"_s, u"de"_s}};
  // The texts can differ from those for stored codes: unreachable(true) reads as being offline
  // here, while the queue stores it as "speech-unavailable". An exception the reader does not know
  // gives a general sentence and not its own message.
  const std::pair<std::exception_ptr, QString> raw[] = {
      {std::make_exception_ptr(FakeClientFailure(outdated)), u"Update Tuvo Notes to keep transcribing."_s},
      {refused(u"speech-too-long"_s), u"This recording is longer than 30 minutes."_s},
      {std::make_exception_ptr(FakeClientFailure(withLang)),
       u"German summaries on this device use the cloud. Choose Cloud for summaries in Settings › Voice & AI."_s},
      {unreachable(true), u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s},
      {sessionRejected(), u"Sign in again to transcribe voice notes."_s},
      {std::make_exception_ptr(FakeClientFailure(other)), u"reply too large"_s},
      {std::make_exception_ptr(std::runtime_error("boom")), u"That did not work."_s},
  };
  for (const auto &[error, text] : raw) EXPECT_EQ(transcriptionErrorText(error, readFakeFailure), text);
}

}  // namespace
}  // namespace tuvo
