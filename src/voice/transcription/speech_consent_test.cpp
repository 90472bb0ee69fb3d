/*
 * Tests the consent flows, the engine policy, the transcription settings and both summarisers
 * without a network or a real model. A recording client keeps what is sent and gives a scripted
 * reply or failure, and the fake screen logs its questions, toasts and messages in the fixture.
 * Tests change the fixture's flags between calls to sign out, hide the screen or break the
 * connection. The on-device test holds each model answer at a gate and moves a fake clock, so
 * overlap and idle time can be checked exactly.
 */
#include "voice/transcription/speech_consent.h"

#include "core/json/json.h"
#include "store/json_file_store.h"
#include "voice/transcription/engine_policy.h"
#include "voice/transcription/on_device_summariser.h"
#include "voice/transcription/summarisers.h"
#include "voice/transcription/transcription_settings.h"
#include "voice/voice_settings.h"

#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

struct SentRequest {
  QByteArray method;
  QString path;
  QByteArray body;
  SpeechServiceClient::Headers headers;
};

// The one failure that readServerDown recognises; it stands for a lost connection.
class ServerDown : public std::exception {
public:
  [[nodiscard]] const char *what() const noexcept override { return "no connection"; }
};

// Passed to the flows as their failure reader. An exception_ptr can only be inspected by throwing
// it again, and anything other than ServerDown gives no reading.
std::optional<SpeechFailure> readServerDown(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const ServerDown &) {
    SpeechFailure f;
    f.kind = SpeechFailure::Kind::unreachable;
    return f;
  } catch (...) {
    return std::nullopt;
  }
}

// Records what it is sent; answers the scripted reply or fails while `down`.
class RecordingClient final : public SpeechServiceClient {
public:
  QCoro::Task<json::Object> send(QByteArray method, QString path, QByteArray bytes, Headers headers) override {
    SentRequest request;
    request.method = method;
    request.path = path;
    request.body = bytes;
    request.headers = headers;
    // Recorded before the failure check, so requests that fail count in `sent` too.
    sent.append(request);
    if (down) throw ServerDown();
    co_return reply;
  }
  QList<SentRequest> sent;
  json::Object reply;
  bool down = false;
};

// Writes to a log owned by the fixture, because the toast itself is destroyed with the coroutine
// that showed it.
class FakeToast final : public ProgressToast {
public:
  explicit FakeToast(QStringList *log) : m_log(log) {}
  void update(const QString &text) override { m_log->append(u"update:"_s + text); }
  void fail(const QString &text) override { m_log->append(u"fail:"_s + text); }
  void dismiss() override { m_log->append(u"dismiss"_s); }

private:
  QStringList *m_log;
};

// Counts each time the question is asked. The answer is a by-value parameter, so it lives in the
// coroutine's frame and not in the lambda that made the call.
QCoro::Task<std::optional<bool>> answerWith(std::optional<bool> answer, int *asked) {
  ++*asked;
  co_return answer;
}

// Gives each test its own settings file in a temporary folder, a fake scheduler and a client with
// an empty reply. Counts and logs add up within a test, so a test clears a log before it checks
// the next step.
class ConsentTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_file = std::make_unique<JsonFileStore>(u"settings.json"_s, JsonFileStoreOptions{m_dir.path(), &m_scheduler, nullptr, {}});
    // The store is loaded before the settings are built on it and read from it.
    waitFor(m_file->load());
    m_settings = std::make_unique<VoiceSettings>(*m_file);
    m_settings->load();
    m_client = std::make_shared<RecordingClient>();
  }
  SpeechConsentScreen screen(std::optional<bool> answer) {
    SpeechConsentScreen s;
    s.askConsent = [this, answer] { return answerWith(answer, &m_asked); };
    // Reads the flag at the time of the call, so a test can hide the screen after the callbacks
    // are made.
    s.shown = [this] { return m_shown; };
    s.showProgressToast = [this](const QString &text) -> std::unique_ptr<ProgressToast> {
      m_toasts.append(u"show:"_s + text);
      return std::make_unique<FakeToast>(&m_toasts);
    };
    s.showMessage = [this](const QString &text) { m_toasts.append(u"message:"_s + text); };
    return s;
  }
  // Runs the settings switch to its end. `answer` is what the dialog gives and is unused when
  // turning off; error texts collect in m_errors.
  std::optional<SpeechConsent> toggle(bool on, std::optional<bool> answer) {
    return testing::awaitTask(setCloudTranscription(
        on, screen(answer), [this](const QString &text) { m_errors.append(text); }, m_settings.get(), m_client,
        readServerDown));
  }

  QTemporaryDir m_dir;
  // Declared before the scheduler, which is built from it.
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  // Declared before m_settings, so the settings, which were built on this store, are destroyed
  // first.
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<VoiceSettings> m_settings;
  std::shared_ptr<RecordingClient> m_client;
  QStringList m_toasts;
  QStringList m_errors;
  int m_asked = 0;
  bool m_shown = true;
};

// Counts the policy's own signal, not the one of the settings.
TEST_F(ConsentTest, PolicyTellsOnlyWhenAnEngineChanges) {
  TranscriptionEnginePolicy policy(*m_settings);
  QSignalSpy told(&policy, &Observable::changed);
  // These three writes touch neither engine, so the policy has to stay silent.
  m_settings->setSummarize(false);
  m_settings->setLanguage(u"de"_s);
  m_settings->setDeclinedVersion(2);
  EXPECT_EQ(told.size(), 0);
  EXPECT_EQ(policy.effectiveTranscriber(), TranscriptEngine::cloud);
  m_settings->setTranscriptEngine(TranscriptEngine::device);
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(policy.effectiveTranscriber(), TranscriptEngine::device);
  m_settings->setSummaryEngine(SummaryEngine::device);
  EXPECT_EQ(told.size(), 2);
  EXPECT_EQ(policy.effectiveSummariser(), SummaryEngine::device);
  // After this neither the settings connection nor the spy's own connection is left, so the switch
  // back to cloud leaves the count at 2.
  policy.dispose();
  m_settings->setTranscriptEngine(TranscriptEngine::cloud);
  EXPECT_EQ(told.size(), 2);
}

// Checks the defaults of a reply together with the rule that accepted must reach current.
TEST_F(ConsentTest, ConsentReplies) {
  // currentVersion is missing and becomes 2, so 2 >= 2 holds.
  EXPECT_TRUE(SpeechConsent::fromJson(json::parse(uR"({"acceptedVersion":2})").toObject()).holds());
  EXPECT_FALSE(SpeechConsent::fromJson(json::parse(uR"({"acceptedVersion":1,"currentVersion":2})").toObject()).holds());
  // The string "2" is not an integer, so the accepted version falls back to 0; the extra key is
  // ignored.
  EXPECT_FALSE(SpeechConsent::fromJson(json::parse(uR"({"acceptedVersion":"2","acceptedAt":"x"})").toObject()).holds());
  EXPECT_EQ(SpeechConsent::fromJson(json::Object{}).currentVersion, 2);
}

TEST_F(ConsentTest, NotNowTwiceStoresTwoAndSendsNothing) {
  EXPECT_FALSE(toggle(true, false));
  EXPECT_EQ(m_settings->transcriptionDeclinedVersion(), 2);
  EXPECT_FALSE(toggle(true, std::nullopt));  // closed some other way
  EXPECT_EQ(m_settings->transcriptionDeclinedVersion(), 2);
  // The switch asks again despite the stored refusal, unlike the offer after a recording, which
  // would stay quiet.
  EXPECT_EQ(m_asked, 2);
  EXPECT_TRUE(m_client->sent.isEmpty());
  // The toast is created only after a yes, so a refusal shows none.
  EXPECT_TRUE(m_toasts.isEmpty());
}

// Goes through the switch on, off, off with a failing service, and off with the screen hidden. The
// client and the error log are not cleared between the steps, so the later counts build on the
// earlier ones.
TEST_F(ConsentTest, TurningOnAndOffWithToasts) {
  // A refusal is stored first so that the test can see a successful yes remove it.
  m_settings->setDeclinedVersion(2);
  m_client->reply = json::Object{{u"acceptedVersion"_s, 2}, {u"currentVersion"_s, 2}};
  const auto on = toggle(true, true);
  ASSERT_TRUE(on);
  EXPECT_TRUE(on->holds());
  EXPECT_FALSE(m_settings->transcriptionDeclinedVersion());
  ASSERT_EQ(m_client->sent.size(), 1);
  EXPECT_EQ(m_client->sent[0].method, "POST");
  EXPECT_EQ(m_client->sent[0].path, u"speech/consent"_s);
  EXPECT_EQ(json::parseUtf8(m_client->sent[0].body), json::Value(json::Object{{u"version"_s, 2}}));
  EXPECT_EQ(m_toasts, (QStringList{u"show:Turning on cloud transcription…"_s, u"update:Cloud transcription turned on"_s}));

  m_toasts.clear();
  m_settings->setDeclinedVersion(2);
  // Without currentVersion the reply reads as 0 of 2: consent no longer holds, yet the call
  // succeeded and returns a value.
  m_client->reply = json::Object{{u"acceptedVersion"_s, 0}};
  const auto off = toggle(false, std::nullopt);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->holds());
  EXPECT_EQ(m_asked, 1);  // no question to turn off
  EXPECT_EQ(json::parseUtf8(m_client->sent[1].body), json::Value(json::Object{{u"version"_s, 0}}));
  EXPECT_EQ(m_settings->transcriptionDeclinedVersion(), 2);  // left as it was
  EXPECT_EQ(m_toasts,
            (QStringList{u"show:Turning off cloud transcription…"_s, u"update:Cloud transcription turned off"_s}));

  // A failure ends the toast with its text; a screen gone meanwhile only loses the toast.
  m_toasts.clear();
  m_client->down = true;
  // No consent comes back, and the same text goes to the error callback and to the toast.
  EXPECT_FALSE(toggle(false, std::nullopt));
  const QString offline = u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s;
  EXPECT_EQ(m_errors, QStringList{offline});
  EXPECT_EQ(m_toasts, (QStringList{u"show:Turning off cloud transcription…"_s, u"fail:"_s + offline}));
  m_toasts.clear();
  m_shown = false;
  // Turning off does not check the screen before it shows the toast, so "show" is still logged.
  // The failure then finds the screen hidden and only dismisses.
  EXPECT_FALSE(toggle(false, std::nullopt));
  EXPECT_EQ(m_toasts, (QStringList{u"show:Turning off cloud transcription…"_s, u"dismiss"_s}));
  // Still the one error from the step before: a hidden screen gets no error callback.
  EXPECT_EQ(m_errors.size(), 1);
}

// Adds the inputs of the settings row, with a sign-in flag that a test can turn off while a row
// exists.
class TranscribeWithTest : public ConsentTest {
protected:
  TranscriptionSettingsInputs inputs(std::optional<bool> answer, TranscriptionEnginePolicy *policy = nullptr) {
    TranscriptionSettingsInputs in;
    in.settings = m_settings.get();
    in.policy = policy;
    // Evaluated on each call, so clearing m_signedIn signs out a row that has already been built.
    in.client = [this]() -> std::shared_ptr<SpeechServiceClient> {
      if (!m_signedIn) return nullptr;
      return m_client;
    };
    in.failures = readServerDown;
    in.screen = screen(answer);
    return in;
  }
  // Flags in the order of choices(): the cloud first, then this device.
  static QList<bool> enabled(const TranscriptionSettings &row) {
    QList<bool> out;
    for (const auto &choice : row.choices()) out.append(choice.enabled);
    return out;
  }
  bool m_signedIn = true;
};

// Follows one row through the readiness of the device model, a consent fetch, a failed fetch and
// signing out, and checks which engine is shown and which choices are open.
TEST_F(TranscribeWithTest, ShownEngineAndEnabledChoices) {
  TranscriptionSettings row(inputs(true));
  const auto choices = row.choices();
  ASSERT_EQ(choices.size(), 2);
  EXPECT_EQ(choices[0].key, u"transcribe-with-cloud"_s);
  EXPECT_EQ(choices[0].label, u"Cloud"_s);
  EXPECT_EQ(choices[1].key, u"transcribe-with-device"_s);
  EXPECT_EQ(choices[1].label, u"This device"_s);
  // Signed in, the stored engine is the one that runs and shows, consent known or not.
  EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::cloud);
  EXPECT_EQ(row.shownEngine(), TranscriptEngine::cloud);
  EXPECT_EQ(row.valueText(), u"Cloud"_s);
  EXPECT_EQ(row.subtitle(), u"Cloud is quicker. This device works offline"_s);
  EXPECT_EQ(enabled(row), (QList<bool>{true, false}));  // no speech model
  row.setDeviceReadiness(false, false);
  EXPECT_EQ(enabled(row), (QList<bool>{true, false}));
  row.setDeviceReadiness(false, true);
  // The pair (false, true) opens the device choice, and (true, nullopt) below leaves it open.
  EXPECT_EQ(enabled(row), (QList<bool>{true, true}));
  row.setDeviceReadiness(true, std::nullopt);
  EXPECT_EQ(enabled(row), (QList<bool>{true, true}));

  m_client->reply = json::Object{{u"acceptedVersion"_s, 2}};
  testing::awaitTask(row.fetchConsent());
  ASSERT_EQ(m_client->sent.size(), 1);
  EXPECT_EQ(m_client->sent[0].method, "GET");
  EXPECT_EQ(row.shownEngine(), TranscriptEngine::cloud);
  EXPECT_EQ(row.valueText(), u"Cloud"_s);
  // A change in the settings shows in the row at once, without a new fetch.
  m_settings->setTranscriptEngine(TranscriptEngine::device);
  EXPECT_EQ(row.shownEngine(), TranscriptEngine::device);

  // A failed fetch leaves the consent as it was; signed out shows the device engine.
  m_client->down = true;
  testing::awaitTask(row.fetchConsent());
  // The successful fetch gave version 2, and the failed one does not wipe it.
  EXPECT_TRUE(row.consentGranted());
  m_settings->setTranscriptEngine(TranscriptEngine::cloud);
  m_signedIn = false;
  // The stored engine is still the cloud; only what the row shows has changed.
  EXPECT_EQ(row.shownEngine(), TranscriptEngine::device);
  EXPECT_EQ(row.subtitle(), u"Cloud needs you signed in. This device works offline"_s);
  EXPECT_EQ(enabled(row), (QList<bool>{false, true}));
  testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::cloud));
  EXPECT_EQ(m_asked, 0);
  // Both are the GET requests from above, the failed one included. Choosing the cloud while signed
  // out neither asks nor sends.
  EXPECT_EQ(m_client->sent.size(), 2);
}

// Chooses the cloud with a refusal, with a failing service and with success, then switches with
// consent held and at last withdraws it. Settings and counters carry over from step to step.
TEST_F(TranscribeWithTest, ChoosingCloudAsksForConsentFirst) {
  // Starts on the device engine, so an attempt that fails can be seen to leave it alone.
  m_settings->setTranscriptEngine(TranscriptEngine::device);
  {
    // "Not now": nothing is sent or stored but the declined version.
    TranscriptionSettings row(inputs(false));
    testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::cloud));
    EXPECT_EQ(m_asked, 1);
    EXPECT_TRUE(m_client->sent.isEmpty());
    EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::device);
    EXPECT_EQ(m_settings->transcriptionDeclinedVersion(), 2);
    EXPECT_FALSE(row.consentBusy());
  }
  {
    // A failed request shows its text under the group and keeps the engine.
    TranscriptionSettings row(inputs(true));
    m_client->down = true;
    testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::cloud));
    EXPECT_EQ(row.consentError(), u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s);
    EXPECT_FALSE(row.consentBusy());
    EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::device);
  }
  // Declared before the row that is given a pointer to it, so it is destroyed after the row.
  TranscriptionEnginePolicy policy(*m_settings);
  TranscriptionSettings row(inputs(true, &policy));
  m_client->down = false;
  m_client->reply = json::Object{{u"acceptedVersion"_s, 2}};
  // The failed attempt left its own toast entries in the log.
  m_toasts.clear();
  testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::cloud));
  // One question each for the refusal, the failed request and this success.
  EXPECT_EQ(m_asked, 3);
  // Takes the last request because the failed attempt was recorded as well.
  EXPECT_EQ(json::parseUtf8(m_client->sent.last().body), json::Value(json::Object{{u"version"_s, 2}}));
  EXPECT_EQ(m_toasts, (QStringList{u"show:Turning on cloud transcription…"_s, u"update:Cloud transcription turned on"_s}));
  EXPECT_TRUE(row.consentGranted());
  EXPECT_FALSE(row.consentError());
  EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::cloud);
  // The refusal from the first step outlived the failed request and goes only now that consent has
  // come back.
  EXPECT_FALSE(m_settings->transcriptionDeclinedVersion());
  EXPECT_EQ(row.valueText(), u"Cloud"_s);

  // With consent held, switching engines asks nothing.
  testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::device));
  testing::awaitTask(row.chooseTranscriptEngine(TranscriptEngine::cloud));
  EXPECT_EQ(m_asked, 3);
  EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::cloud);

  // Withdrawing keeps the stored engine, which still runs and shows; the service decides.
  m_client->reply = json::Object{{u"acceptedVersion"_s, 0}};
  // The call reports success although the reply says 0, since withdrawing is what was asked for.
  EXPECT_TRUE(testing::awaitTask(row.changeSpeechConsent(false)));
  EXPECT_EQ(m_settings->transcriptEngine(), TranscriptEngine::cloud);
  EXPECT_EQ(row.shownEngine(), TranscriptEngine::cloud);
  EXPECT_FALSE(row.consentGranted());
}

// ---------------------------------------------------------------------------------------------

TEST(Summarisers, CloudRequestsAndRefusals) {
  auto client = std::make_shared<RecordingClient>();
  // A second pointer, captured by reference: resetting it later signs the summariser out, while
  // `client` still keeps the requests for the checks.
  std::shared_ptr<SpeechServiceClient> signedIn = client;
  CloudSummariser cloud([&signedIn] { return signedIn; });
  EXPECT_EQ(cloud.readiness(), SummarizerReadiness::ready);
  // The number among the points is expected back as the text "2".
  client->reply = json::parse(uR"({"engine":"e","title":"T","points":["a",2]})").toObject();
  const SummaryResult result =
      testing::awaitTask(cloud.summarise(u"  be brief "_s, u"job-1"_s, u"en"_s, u"Hello there."_s));
  EXPECT_EQ(result, (SummaryResult{u"e"_s, u"T"_s, {u"a"_s, u"2"_s}}));
  EXPECT_EQ(client->sent[0].path, u"speech/summarize"_s);
  // The instruction arrives trimmed: "  be brief " becomes "be brief".
  EXPECT_EQ(json::parseUtf8(client->sent[0].body),
            json::parse(uR"({"jobId":"job-1","lang":"en","text":"Hello there.","instruction":"be brief"})"));
  EXPECT_EQ(client->sent[0].headers.value(0).second, "application/json");
  // An instruction of blanks only is left out of the body altogether.
  testing::awaitTask(cloud.summarise(u"   "_s, u"job-1"_s, u"en"_s, u"x"_s));
  EXPECT_FALSE(json::parseUtf8(client->sent[1].body).toObject().contains(u"instruction"));
  // A rewrite takes its answer from "text", not from the title and points of a summary.
  client->reply = json::parse(uR"({"engine":"e","text":"Rewritten"})").toObject();
  EXPECT_EQ(testing::awaitTask(cloud.rewrite(u" shorter "_s, u"job-1"_s, u"en"_s, u"x"_s)), u"Rewritten"_s);
  EXPECT_EQ(json::parseUtf8(client->sent[2].body).toObject().value(u"instruction").toString(), u"shorter"_s);

  // Gives the readiness and message of a refused call. A call that goes through gives `ready` with
  // an empty text, which matches none of the expected refusals.
  const auto refusal = [&](std::optional<QString> jobId) -> std::pair<SummarizerReadiness, QString> {
    try {
      testing::awaitTask(cloud.summarise(std::nullopt, jobId, u"en"_s, u"x"_s));
    } catch (const SummariserUnavailable &e) {
      return {e.readiness(), e.message()};
    }
    return {SummarizerReadiness::ready, {}};
  };
  EXPECT_EQ(refusal(std::nullopt),
            std::pair(SummarizerReadiness::unsupported, u"Transcribe this recording again to write from it."_s));
  signedIn.reset();
  EXPECT_EQ(cloud.readiness(), SummarizerReadiness::needsAccount);
  EXPECT_EQ(refusal(u"job-1"_s),
            std::pair(SummarizerReadiness::needsAccount, u"Sign in to have summaries written for you."_s));
  // Two summaries and one rewrite; neither refusal reached the client.
  EXPECT_EQ(client->sent.size(), 3);
}

// A runtime whose answers are released one at a time by the test.
class ScriptedRuntime final : public LlmRuntime {
public:
  class Conversation final : public LlmConversation {
  public:
    explicit Conversation(ScriptedRuntime *runtime) : m_runtime(runtime) {}
    QCoro::Task<QString> send(QString text) override {
      // Copied into the coroutine's frame, so the code after the wait does not go through the
      // conversation object.
      ScriptedRuntime *runtime = m_runtime;
      runtime->prompts.append(text);
      ++runtime->active;
      // Keeps the highest number of sends open at once; two overlapping generations would make it
      // 2.
      runtime->maxActive = std::max(runtime->maxActive, runtime->active);
      auto gate = std::make_shared<QPromise<void>>();
      gate->start();
      // Gates are opened in the order of the prompts, the oldest first.
      runtime->gates.append(gate);
      const QFuture<void> wait = gate->future();
      co_await wait;
      --runtime->active;
      // The number is the count of prompts when the answer resumes, so the first is 1 only if the
      // second prompt has not been sent yet. The blanks let the test see that answer() trims.
      co_return u"  answer "_s + QString::number(runtime->prompts.size()) + u"  "_s;
    }
    void close() override {}

  private:
    ScriptedRuntime *m_runtime;
  };
  class Model final : public LlmModel {
  public:
    explicit Model(ScriptedRuntime *runtime) : m_runtime(runtime) {}
    std::unique_ptr<LlmConversation> openConversation(int replyTokens, double temperature, double topP) override {
      m_runtime->conversations.append({replyTokens, temperature, topP});
      return std::make_unique<Conversation>(m_runtime);
    }
    // Counted in the runtime, because the model object is gone once it is unloaded.
    void close() override { ++m_runtime->closes; }

  private:
    ScriptedRuntime *m_runtime;
  };
  QCoro::Task<void> initialise() override { co_return; }
  QCoro::Task<std::unique_ptr<LlmModel>> open(QString file, int maxTokens) override {
    // One entry per load, so two answers on a shared model leave a single entry.
    opened.append(file);
    openTokens = maxTokens;
    co_return std::make_unique<Model>(this);
  }
  void release() {
    // Does nothing when no prompt is waiting, so a test has to let the prompt reach its gate
    // first.
    if (!gates.isEmpty()) gates.takeFirst()->finish();
  }

  QStringList opened;
  int openTokens = 0;
  QStringList prompts;
  QList<std::tuple<int, double, double>> conversations;
  QList<std::shared_ptr<QPromise<void>>> gates;
  int active = 0;
  int maxActive = 0;
  int closes = 0;
};

// Takes one summariser through a refused answer, two answers started together and two idle
// minutes.
TEST(Summarisers, OnDeviceGeneratesOneAtATimeOnOneLoadAndUnloadsWhenIdle) {
  QTemporaryDir dir;
  // An empty file is enough: the load only checks that it exists, and the scripted runtime does
  // not read it.
  ASSERT_TRUE(QFile(dir.filePath(u"gemma-4-E2B-it.litertlm"_s)).open(QIODevice::WriteOnly));
  testing::FakeClock clock;
  testing::FakeScheduler scheduler(clock);
  ScriptedRuntime runtime;
  bool ready = false;
  OnDeviceSummariserOptions options;
  options.runtime = &runtime;
  options.modelReady = [&ready] { return ready; };
  options.modelFolder = dir.path();
  options.scheduler = &scheduler;
  // Declared after the runtime and the scheduler, so it is destroyed first; its destructor cancels
  // the timer and may close a model that still uses the runtime.
  OnDeviceSummariser summariser(options);
  EXPECT_EQ(summariser.readiness(), SummarizerReadiness::unsupported);
  try {
    // Fails before the load. It has to free the generation slot as well, or the two answers below
    // would wait for good.
    testing::awaitTask(summariser.answer(u"Be kind"_s, u"Hi"_s));
    ADD_FAILURE() << "no failure";
  } catch (const SummariserUnavailable &e) {
    EXPECT_EQ(e.readiness(), SummarizerReadiness::needsDownload);
    EXPECT_EQ(e.message(), u"Download the summary model to write summaries on this device."_s);
  }
  ready = true;
  auto first = summariser.answer(u"Be kind"_s, u"Hi"_s);
  auto second = summariser.answer(u"Be brief"_s, u"Bye"_s);
  // Lets both run as far as they can: the first stops at its gate, the second waits for the first
  // to end.
  settleEvents();
  EXPECT_EQ(runtime.prompts, QStringList{u"Be kind\n\nHi"_s});  // the second waits
  runtime.release();
  EXPECT_EQ(testing::awaitTask(std::move(first)), u"answer 1"_s);
  // Gives the second prompt time to reach its gate; without it, release() could find nothing to
  // open.
  settleEvents();
  runtime.release();
  EXPECT_EQ(testing::awaitTask(std::move(second)), u"answer 2"_s);
  EXPECT_EQ(runtime.maxActive, 1);
  // One entry for two answers: the second used the model that the first had loaded.
  EXPECT_EQ(runtime.opened, QStringList{dir.filePath(u"gemma-4-E2B-it.litertlm"_s)});
  EXPECT_EQ(runtime.openTokens, 4096);
  ASSERT_EQ(runtime.conversations.size(), 2);
  // A reply limit of 520 tokens, temperature 1.0 and top-p 0.2.
  EXPECT_EQ(runtime.conversations[0], std::make_tuple(520, 1.0, 0.2));
  EXPECT_TRUE(summariser.isLoaded());
  // The default idle time is 120000 ms, so the model is still open after 119 s and closes with the
  // one second that follows.
  scheduler.advance(119s);
  EXPECT_TRUE(summariser.isLoaded());
  scheduler.advance(1s);
  EXPECT_FALSE(summariser.isLoaded());
  EXPECT_EQ(runtime.closes, 1);
}

}  // namespace
}  // namespace tuvo
