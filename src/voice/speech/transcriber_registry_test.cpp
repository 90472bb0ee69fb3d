/*
 * Tests how the registry ranks and picks engines, how the service follows the chosen engine, and
 * what the cloud transcriber sends and accepts. Fakes with fixed answers count their calls, which
 * shows which engines were asked as well as which one won. A recording client keeps the requests
 * and returns a prepared reply, so no network is needed. Tasks are run to their end by awaitTask,
 * which also lets their exceptions reach the test.
 */
#include "voice/speech/transcriber_registry.h"

#include "voice/speech/cloud_transcriber.h"
#include "voice/speech/system_transcriber.h"
#include "store/json_file_store.h"
#include "voice/transcription/engine_policy.h"
#include "voice/voice_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Gives a fixed readiness and returns its name as the engine, so a result tells which fake
// produced it. The public counters can be reset between two steps of a test.
class FakeTranscriber : public Transcriber {
public:
  FakeTranscriber(QString name, TranscriberReadiness readiness) : m_name(std::move(name)), m_readiness(readiness) {}
  QCoro::Task<TranscriberReadiness> readiness() override {
    ++asked;
    co_return m_readiness;
  }
  QCoro::Task<TranscriptionResult> transcribe(QString, std::optional<QString> language, QString) override {
    ++transcribed;
    TranscriptionResult result;
    result.engine = m_name;
    // A missing language becomes "mul" in the result, while a given one is passed through.
    result.language = language.value_or(u"mul"_s);
    co_return result;
  }
  QString m_name;
  TranscriberReadiness m_readiness;
  int asked = 0;
  int transcribed = 0;
};

using R = TranscriberReadiness;

TEST(TranscriberRegistry, RanksAnswersAndPicksTheFirstReady) {
  const struct {
    const char *name;
    QList<R> engines;
    R readiness;
    int picked;  // -1: none
    // Readiness calls during one pick, summed over all fakes; compared only in cases where an
    // engine is picked.
    int askedAfterPick;
  } cases[] = {
      {"system unsupported, device ready", {R::unsupported, R::ready}, R::ready, 1, 2},
      {"no model: needsDownload beats unsupported", {R::unsupported, R::needsDownload}, R::needsDownload, -1, 2},
      {"first ready wins, later not asked", {R::ready, R::needsDownload}, R::ready, 0, 1},
      {"rank 0 never replaces the starting unsupported", {R::needsAccount, R::unsupported}, R::unsupported, -1, 2},
      {"preparing below needsDownload", {R::preparing, R::needsDownload, R::needsSystemFeature}, R::needsSystemFeature, -1, 3},
      {"nothing", {}, R::unsupported, -1, 0},
  };
  for (const auto &c : cases) {
    // Owns the fakes, while the registry gets plain pointers. Each fake has its own allocation, so
    // those pointers stay valid when the vector grows.
    std::vector<std::unique_ptr<FakeTranscriber>> fakes;
    QList<Transcriber *> engines;
    for (R r : c.engines) {
      // The name is the fake's index, as the size is read before the fake is added. The engine
      // name can then be compared with `picked`.
      fakes.push_back(std::make_unique<FakeTranscriber>(QString::number(fakes.size()), r));
      engines.append(fakes.back().get());
    }
    TranscriberRegistry registry(engines);
    EXPECT_EQ(testing::awaitTask(registry.readiness()), c.readiness) << c.name;
    // The readiness check above has already asked the engines, so the counters restart to cover
    // pick alone. With unsupported before ready, pick asks 2 engines; with ready in front it asks
    // 1.
    for (auto &f : fakes)
      f->asked = 0;
    if (c.picked >= 0) {
      EXPECT_EQ(testing::awaitTask(registry.pick()), engines[c.picked]) << c.name;
      int asked = 0;
      for (auto &f : fakes)
        asked += f->asked;
      EXPECT_EQ(asked, c.askedAfterPick) << c.name;
      EXPECT_EQ(testing::awaitTask(registry.transcribe(u"f"_s, u"en"_s, u"r"_s)).engine, QString::number(c.picked));
    } else {
      try {
        // Has to throw; the line after it runs only when it did not.
        testing::awaitTask(registry.transcribe(u"f"_s, u"en"_s, u"r"_s));
        ADD_FAILURE() << c.name << ": no failure";
      } catch (const TranscriberUnavailable &error) {
        EXPECT_EQ(error.readiness(), c.readiness) << c.name;
        EXPECT_EQ(error.message(), u"No transcriber is ready on this device."_s) << c.name;
      }
      // A registry without a ready engine must fail before it hands the recording to anyone.
      for (auto &f : fakes)
        EXPECT_EQ(f->transcribed, 0) << c.name;
    }
  }
}

// Puts the real system engine in front of a ready fake: its unsupported answer is passed over and
// does not stop the search.
TEST(TranscriberRegistry, SystemEngineOnLinuxIsUnsupported) {
  SystemTranscriber system([] { return std::optional<QString>(u"en"_s); });
  EXPECT_EQ(testing::awaitTask(system.readiness()), R::unsupported);
  FakeTranscriber device(u"device"_s, R::ready);
  TranscriberRegistry registry({&system, &device});
  EXPECT_EQ(testing::awaitTask(registry.pick()), &device);
}

TEST(TranscriptionService, EngineSwitchAppliesAtTheNextCall) {
  FakeTranscriber cloud(u"cloud"_s, R::needsAccount);
  FakeTranscriber device(u"device"_s, R::ready);
  std::optional<TranscriptEngine> engine;
  // The getter captures the variable by reference, so assigning `engine` below is the whole switch
  // and the service is not built again. The device fake takes the place of the registry.
  TranscriptionService service([&engine] { return engine; }, cloud, device);
  // No engine is set yet, which means the cloud.
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"cloud"_s);
  // The cloud's own answer is passed on even though the device is ready: the service does not fall
  // back to the other side.
  EXPECT_EQ(testing::awaitTask(service.readiness()), R::needsAccount);
  engine = TranscriptEngine::device;
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"device"_s);
  EXPECT_EQ(testing::awaitTask(service.readiness()), R::ready);
  engine = TranscriptEngine::cloud;
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"cloud"_s);
  // With an empty getter, chosen must not call it, since calling an empty std::function throws.
  TranscriptionService noPolicy({}, cloud, device);
  EXPECT_EQ(&noPolicy.chosen(), &cloud);
}

// As the application wires it: the settings' engine, read through the policy at every call.
TEST(TranscriptionService, EngineChosenInTheSettingsAppliesAtTheNextCall) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  JsonFileStore file(u"settings.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  // The store is loaded before the settings read from it.
  waitFor(file.load());
  VoiceSettings settings(file);
  settings.load();
  TranscriptionEnginePolicy policy(settings);
  FakeTranscriber cloud(u"cloud"_s, R::ready);
  FakeTranscriber device(u"device"_s, R::ready);
  TranscriptionService service([&policy]() -> std::optional<TranscriptEngine> { return policy.effectiveTranscriber(); },
                               cloud, device);
  // Nothing is stored in the new directory, so this also checks that the policy starts with the
  // cloud.
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"cloud"_s);
  settings.setTranscriptEngine(TranscriptEngine::device);
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"device"_s);
  settings.setTranscriptEngine(TranscriptEngine::cloud);
  EXPECT_EQ(testing::awaitTask(service.transcribe(u"f"_s, {}, u"r"_s)).engine, u"cloud"_s);
  policy.dispose();
}

// Stands in for the speech service: each request is kept in order, and the answer is whatever
// `reply` holds when send runs. Set `reply` before the call it is meant for.
class RecordingSpeechClient : public SpeechServiceClient {
public:
  QCoro::Task<json::Object> send(QByteArray method, QString path, QByteArray bytes, Headers headers) override {
    Request request;
    request.method = method;
    request.path = path;
    request.bytes = bytes;
    request.headers = headers;
    requests.append(request);
    co_return reply;
  }
  // send can use this type above its declaration because member function bodies see the complete
  // class.
  struct Request {
    QByteArray method;
    QString path;
    QByteArray bytes;
    Headers headers;
  };
  QList<Request> requests;
  json::Object reply;
};

TEST(CloudTranscriber, SignedOutAndReplies) {
  // A null client means signed out. The getter reads this variable by reference, so filling it
  // later signs in the same CloudTranscriber.
  std::shared_ptr<RecordingSpeechClient> client;
  CloudTranscriber cloud([&client]() -> std::shared_ptr<SpeechServiceClient> { return client; });
  EXPECT_EQ(testing::awaitTask(cloud.readiness()), R::needsAccount);
  try {
    // The file does not exist, yet the failure is about signing in, so the account is checked
    // before the file matters.
    testing::awaitTask(cloud.transcribe(u"/nowhere.m4a"_s, {}, u"r"_s));
    ADD_FAILURE() << "no failure";
  } catch (const TranscriberUnavailable &error) {
    EXPECT_EQ(error.readiness(), R::needsAccount);
    EXPECT_EQ(error.message(), u"Sign in to have recordings transcribed for you."_s);
  }

  client = std::make_shared<RecordingSpeechClient>();
  EXPECT_EQ(testing::awaitTask(cloud.readiness()), R::ready);
  QTemporaryDir dir;
  const QString file = dir.filePath(u"note.m4a"_s);
  // The length is given because the data begins with a zero byte, where a length found by scanning
  // would stop. The 13 bytes are the 12 written ones and the literal's closing zero.
  const QByteArray audio("\x00\x01m4a bytes\xff", 13);
  ASSERT_TRUE(testing::writeBytes(file, audio));
  // Of the four entries two survive: the one with a negative start and the one that is not an
  // object are dropped without failing the reply. The numeric job id comes back as the string
  // "42".
  client->reply = json::parseUtf8(R"({"jobId":42,"lang":"de","engine":"cloud-x","segments":[
      {"s":0,"e":900,"t":"Hallo"},{"s":-1,"e":5,"t":"bad"},{"s":1000,"e":2000,"t":"Welt","sp":1},"junk"]})")
                      .toObject();
  const TranscriptionResult result = testing::awaitTask(cloud.transcribe(file, std::nullopt, u"req-1"_s));
  EXPECT_EQ(result.engine, u"cloud-x"_s);
  EXPECT_EQ(result.language, u"de"_s);
  EXPECT_EQ(result.jobId, u"42"_s);
  ASSERT_EQ(result.segments.size(), 2);
  // "sp" fills the segment's last field.
  EXPECT_EQ(result.segments[1], (TranscriptSegment{1000, 2000, u"Welt"_s, 1}));
  ASSERT_EQ(client->requests.size(), 1);
  EXPECT_EQ(client->requests[0].method, "POST");
  EXPECT_EQ(client->requests[0].path, u"speech/transcribe"_s);
  EXPECT_EQ(client->requests[0].bytes, audio);
  using H = SpeechServiceClient::Headers;
  // No language was given, so there are three headers and none of them names a language.
  EXPECT_EQ(client->requests[0].headers, (H{{"content-type", "audio/mp4"}, {"x-speech-request-id", "req-1"},
                                            {"x-speech-model", "microsoft/mai-transcribe-2"}}));

  // An empty reply is not an error: it gives no segments and no job id.
  client->reply = {};
  const TranscriptionResult empty = testing::awaitTask(cloud.transcribe(file, u"fr"_s, u"req-1"_s));
  EXPECT_TRUE(empty.segments.isEmpty());
  EXPECT_FALSE(empty.jobId);
  // A given language takes the third place in the headers.
  EXPECT_EQ(client->requests[1].headers[2], (std::pair<QByteArray, QByteArray>("x-speech-language", "fr")));
}

}  // namespace
}  // namespace tuvo
