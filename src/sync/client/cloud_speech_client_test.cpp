#include "sync/client/cloud_speech_client.h"

#include "core/json/json.h"
#include "sync/client/cloud_service_client.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/voice/audio_tools.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo::sync {
namespace {

using testing::failureAt;

// The cloud transcriber over real HTTP to the stand-in service.
class CloudSpeechTest : public testing::SyncClientTest {
protected:
  // An empty token builds a client whose token source answers with no token. The source captures
  // the token by value because it is called long after this function has returned.
  std::shared_ptr<CloudSpeechClient> speechClient(std::optional<QString> token) {
    CloudServiceClientConfig config;
    config.baseAddress = server.baseUrl();
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.httpClient = &nam;
    return std::make_shared<CloudSpeechClient>(std::make_shared<CloudServiceClient>(config));
  }
  // Every call in a test writes the same path, so a second recording replaces the first.
  QString recording(const QByteArray &bytes) {
    const QString path = dir.filePath(u"note.m4a"_s);
    EXPECT_TRUE(tuvo::testing::writeBytes(path, bytes));
    return path;
  }
  QTemporaryDir dir;
};

// Names are compared byte for byte, so callers pass them in lower case. The "(none)" answer keeps
// a header that was not sent apart from one sent empty.
QByteArray headerOf(const standin::LoggedRequest &request, const QByteArray &name) {
  for (const auto &[key, value] : request.headers) {
    if (key == name)
      return value;
  }
  return "(none)";
}

TEST_F(CloudSpeechTest, ExactRequestAndOneIdForEveryAttempt) {
  std::shared_ptr<SpeechServiceClient> client = speechClient(scripted->token);
  CloudTranscriber cloud([&client] { return client; });
  // 70000 bytes is more than one default upload piece of 65536. The pattern makes lost or shifted
  // bytes show up in the comparison: i * 7 is cut to one byte, so index 37 gives 259, stored as 3.
  QByteArray audio(70000, '\0');
  for (int i = 0; i < audio.size(); ++i)
    audio[i] = char(i * 7);
  const QString file = recording(audio);

  // The first attempt fails on the server, the second goes through: the same request id.
  service().injectFailure(failureAt(u"speech/transcribe"_s, "POST", 500));
  // A 500 surfaces as UnreachableError and the transcriber does not retry by itself: the second
  // attempt is the separate call below, with the same id passed in.
  EXPECT_THROW(tuvo::testing::awaitTask(cloud.transcribe(file, std::nullopt, u"req-7"_s)), UnreachableError);
  const TranscriptionResult result = tuvo::testing::awaitTask(cloud.transcribe(file, std::nullopt, u"req-7"_s));

  QList<standin::LoggedRequest> attempts;
  // The log holds every request the server saw, so only those to the transcription path are
  // counted.
  for (const standin::LoggedRequest &r : service().requestLog()) {
    if (r.path == u"speech/transcribe")
      attempts.append(r);
  }
  ASSERT_EQ(attempts.size(), 2);
  for (const standin::LoggedRequest &r : attempts) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, audio);
    EXPECT_EQ(headerOf(r, "x-speech-request-id"), "req-7");
    // Without a language the header is left out entirely rather than sent empty; the German call
    // further down checks the other case.
    EXPECT_EQ(headerOf(r, "x-speech-language"), "(none)");
    EXPECT_EQ(headerOf(r, "content-type"), "audio/mp4");
    EXPECT_EQ(headerOf(r, "x-speech-model"), "microsoft/mai-transcribe-2");
    EXPECT_EQ(headerOf(r, "authorization"), "Bearer " + scripted->token.toUtf8());
    EXPECT_EQ(headerOf(r, "accept"), "application/json");
    EXPECT_EQ(headerOf(r, "x-veverized-protocol"), "7");
  }
  EXPECT_EQ(result.language, u"en"_s);
  EXPECT_EQ(result.engine, u"stand-in/speech"_s);
  EXPECT_EQ(result.jobId, u"job-1"_s);
  ASSERT_EQ(result.segments.size(), 2);
  EXPECT_EQ(result.segments[0].t, u"Hello there."_s);

  const TranscriptionResult german = tuvo::testing::awaitTask(cloud.transcribe(file, u"de"_s, u"req-8"_s));
  EXPECT_EQ(german.language, u"de"_s);
  EXPECT_EQ(headerOf(service().speechRequests().last(), "x-speech-language"), "de");
}

TEST_F(CloudSpeechTest, MalformedSegmentIsSkipped) {
  std::shared_ptr<SpeechServiceClient> client = speechClient(scripted->token);
  CloudTranscriber cloud([&client] { return client; });
  // Of the four segments, the second has a string where "s" needs a number and the third has no
  // "t". The first and fourth remain, and the fourth's "sp" of -1 is read as no speaker value.
  service().setTranscribeReply(json::parseUtf8(R"({"jobId":"j","lang":"fr","engine":"e","segments":[
      {"s":0,"e":10,"t":"un"},{"s":"0","e":10,"t":"bad"},{"s":20,"e":30},{"s":40,"e":50,"t":"deux","sp":-1}]})")
                                   .toObject());
  const TranscriptionResult result = tuvo::testing::awaitTask(cloud.transcribe(recording("abc"), u"fr"_s, u"r"_s));
  ASSERT_EQ(result.segments.size(), 2);
  EXPECT_EQ(result.segments[1], (TranscriptSegment{40, 50, u"deux"_s, std::nullopt}));
}

TEST_F(CloudSpeechTest, SignedOutAndRejectedSessions) {
  std::shared_ptr<SpeechServiceClient> client;
  // The callback captures the variable by reference, so assigning client later in the test changes
  // what the next transcribe call uses.
  CloudTranscriber cloud([&client] { return client; });
  const QString file = recording("abc");
  try {
    tuvo::testing::awaitTask(cloud.transcribe(file, std::nullopt, u"r"_s));
    ADD_FAILURE() << "no failure";
  } catch (const TranscriberUnavailable &error) {
    EXPECT_EQ(error.readiness(), TranscriberReadiness::needsAccount);
    EXPECT_EQ(error.message(), u"Sign in to have recordings transcribed for you."_s);
  }
  // A client without a token, and one whose token the server no longer knows.
  client = speechClient(std::nullopt);
  // The client exists here, so the failure comes from the missing token as SignedOutError, not as
  // the TranscriberUnavailable seen above.
  EXPECT_THROW(tuvo::testing::awaitTask(cloud.transcribe(file, std::nullopt, u"r"_s)), SignedOutError);
  client = speechClient(u"stale-token"_s);
  try {
    tuvo::testing::awaitTask(cloud.transcribe(file, std::nullopt, u"r"_s));
    ADD_FAILURE() << "no failure";
  } catch (const SignedOutError &error) {
    EXPECT_STREQ(error.what(), "session rejected");
  }
  // Neither the missing client, the missing token nor the stale one may leave a transcription
  // behind on the server.
  EXPECT_TRUE(service().speechRequests().isEmpty());
}

}  // namespace
}  // namespace tuvo::sync
