/*
 * Runs the two service clients against the fixture's test service and checks what callers get for
 * each kind of answer, stall or oversized body. A test first injects an answer for a path, then
 * makes the call through outcomeOf, which turns a result or exception into an Outcome with kind,
 * message and details. Tests that look at sent headers or bodies read them from the service's
 * request log, mostly clearing it beforehand. The address tests need no service and check URL
 * building and the constructor's refusal directly.
 */
#include "sync/client/sync_api_client.h"

#include "core/json/json.h"
#include "sync/client/cloud_service_client.h"
#include "testing/sync/sync_client_fixture.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sync::testing {

namespace {

class RequestCoreTest : public SyncClientTest {};

// One injected answer with the outcome expected for it. An empty `message` or `code` means that
// the row does not check it.
struct StatusCase {
  const char *name;
  int status;
  QByteArray body;
  // Set in just the rows whose `body` is empty.
  bool emptyBody;
  bool allowNotFound;
  QString kind;
  QString message;
  QString code;
};

// Covers the branches of send() after the transfer. The three 409 rows differ only in
// "generation": an integer means a reset, a missing or text one an ordinary refusal. The two 404
// rows differ only in allowNotFound.
TEST_F(RequestCoreTest, StatusesBecomeTheirErrorKinds) {
  const StatusCase cases[] = {
      {"401", 401, R"({"code":"UNAUTHORIZED"})", false, false, u"signedOut"_s, u"session rejected"_s, {}},
      {"426", 426, R"({"error":"upgrade-required"})", false, false, u"outdated"_s,
       u"Please update Tuvo Notes to keep your notes in sync."_s, {}},
      {"409 keys-changed with generation", 409, R"({"error":"keys-changed","generation":3})", false, false,
       u"reset"_s, u"encryption was reset"_s, {}},
      {"409 keys-changed without generation", 409, R"({"error":"keys-changed"})", false, false, u"refusal"_s,
       u"409 keys-changed"_s, u"keys-changed"_s},
      {"409 keys-changed with a text generation", 409, R"({"error":"keys-changed","generation":"3"})", false, false,
       u"refusal"_s, u"409 keys-changed"_s, u"keys-changed"_s},
      {"404 allowed", 404, R"({"error":"nope"})", false, true, u"ok"_s, {}, {}},
      {"404 not allowed", 404, R"({"error":"nope"})", false, false, u"refusal"_s, u"404 nope"_s, u"nope"_s},
      {"429", 429, R"({"error":"slow down"})", false, false, u"unreachable"_s, u"server returned 429"_s, {}},
      {"503", 503, "", true, false, u"unreachable"_s, u"server returned 503"_s, {}},
      {"400 not JSON", 400, "<html>bad</html>", false, false, u"refusal"_s, u"400 server returned 400"_s,
       u"server returned 400"_s},
      {"403 with code", 403, R"({"error":"owner-only"})", false, false, u"refusal"_s, u"403 owner-only"_s,
       u"owner-only"_s},
      {"200 empty", 200, "", true, false, u"ok"_s, {}, {}},
      {"200 array", 200, "[1,2]", false, false, u"ok"_s, {}, {}},
      {"200 not JSON", 200, "hello", false, false, u"badReply"_s, u"response was not JSON"_s, {}},
  };
  for (const StatusCase &c : cases) {
    SCOPED_TRACE(c.name);
    standin::Failure failure;
    failure.path = u"probe"_s;
    failure.status = c.status;
    failure.rawBody = c.body;
    failure.emptyBody = c.emptyBody;
    service().injectFailure(failure);
    json::Object reply;
    // The lambda captures nothing and takes its state as parameters: those live in the coroutine's
    // frame, while captures would live in the temporary closure. `into` refers to `reply`, which
    // outlives the call.
    const Outcome out = outcomeOf([](SyncApiClient &api, bool allow, json::Object &into) -> QCoro::Task<void> {
      into = co_await api.send("GET", api.address(u"probe"_s), std::nullopt, allow);
    }(*api, c.allowNotFound, reply));
    EXPECT_EQ(out.kind, c.kind);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(out.message, c.message);
    }
    if (!c.code.isEmpty()) {
      EXPECT_EQ(out.code, c.code);
    }
    // Applies to the allowed 404, whose error body is dropped, and to the successes with an empty
    // body or an array, which read as an empty object.
    if (c.kind == u"ok") {
      EXPECT_TRUE(reply.isEmpty());
    }
    // These errors come from a real answer, so they carry its status;
    // StallBeforeTheHeadersTimesOut checks the opposite.
    if (c.status == 429 || c.status == 503) {
      EXPECT_EQ(out.status, c.status);
      EXPECT_TRUE(out.answered);
    }
    if (c.kind == u"refusal") {
      EXPECT_EQ(out.status, c.status);
    }
    // Picks the row with the HTML body by its fallback code. A body that is not JSON leaves the
    // refusal with an empty object.
    if (c.code == u"server returned 400") {
      EXPECT_TRUE(out.body.isEmpty());
    }
  }
}

TEST_F(RequestCoreTest, NoTokenSendsNothing) {
  auto signedOut = client(std::nullopt);
  // Cleared so that the empty log at the end speaks for this call alone, showing that the token
  // check comes before any transfer.
  service().clearRequestLog();
  const Outcome out = outcomeOf(signedOut->request("GET", u"keys"_s));
  EXPECT_EQ(out.kind, u"signedOut"_s);
  EXPECT_EQ(out.message, u"not signed in"_s);
  EXPECT_TRUE(service().requestLog().isEmpty());
}

TEST_F(RequestCoreTest, FiveHeadersInOrderOnGetAndDelete) {
  // The fixture's value behind the key generation header, expected as "1" below.
  generation = 1;
  for (const QByteArray &method : {QByteArray("GET"), QByteArray("DELETE")}) {
    SCOPED_TRACE(method.constData());
    service().clearRequestLog();
    (void)outcomeOf(api->send(method, api->address(u"blocks/x%40y.org"_s)));
    // Stops the test here if nothing arrived, since lastRequest() needs a logged request.
    ASSERT_FALSE(service().requestLog().isEmpty());
    // Keeps just the headers that send() sets, because the network stack adds its own. Comparing
    // lists checks the order along with names and values.
    QList<std::pair<QByteArray, QByteArray>> ours;
    for (const auto &header : lastRequest().headers)
      if (header.first == "authorization" || header.first == "accept" || header.first.startsWith("x-veverized-"))
        ours.append(header);
    const QList<std::pair<QByteArray, QByteArray>> expected{
        {"authorization", "Bearer " + scripted->token.toUtf8()},
        {"accept", "application/json"},
        {"x-veverized-device", "0123456789abcdef0123456789abcdef"},
        {"x-veverized-protocol", "7"},
        {"x-veverized-key-generation", "1"}};
    EXPECT_EQ(ours, expected);
    bool hasContentType = false;
    for (const auto &header : lastRequest().headers) hasContentType |= header.first == "content-type";
    // Neither call passes a body, and send() sets the content type only when there is one.
    EXPECT_FALSE(hasContentType);
  }
}

TEST_F(RequestCoreTest, JsonBodyCarriesItsContentType) {
  service().clearRequestLog();
  (void)outcomeOf(api->request("POST", u"blocks"_s, json::Object{{u"email"_s, u"bo@example.org"_s}}));
  QByteArray type;
  for (const auto &header : lastRequest().headers)
    if (header.first == "content-type") type = header.second;
  EXPECT_EQ(type, "application/json; charset=utf-8");
  // Compares the exact bytes, so the encoder must write compact JSON without spaces.
  EXPECT_EQ(lastRequest().body, R"({"email":"bo@example.org"})");
}

// With no headers at all, the header timeout ends the request as "timed out"; a stall later in the
// body has another message. Short limits of 300 ms keep the test quick.
TEST_F(RequestCoreTest, StallBeforeTheHeadersTimesOut) {
  auto quick = client(scripted->token, 300ms, 300ms);
  standin::Failure failure;
  failure.path = u"probe"_s;
  failure.stall = true;
  service().injectFailure(failure);
  const Outcome out = outcomeOf(quick->request("GET", u"probe"_s));
  EXPECT_EQ(out.kind, u"unreachable"_s);
  EXPECT_EQ(out.message, u"timed out"_s);
  EXPECT_FALSE(out.answered);
  EXPECT_FALSE(out.status.has_value());
}

TEST_F(RequestCoreTest, StallInsideAReplyBodyIsCaught) {
  auto quick = client(scripted->token, 300ms, 300ms);
  standin::Failure failure;
  failure.path = u"probe"_s;
  failure.status = 200;
  // The padding makes a body of 4010 bytes, enough to be split into pieces.
  failure.rawBody = R"({"pad":")" + QByteArray(4000, 'x') + R"("})";
  failure.pieces = 4;
  // Pieces 50 ms apart stay well inside the 300 ms limit, so it is the silence after the first
  // piece that trips it, not slow delivery.
  failure.pieceDelayMs = 50;
  failure.stallAfterPiece = 1;
  service().injectFailure(failure);
  const Outcome out = outcomeOf(quick->request("GET", u"probe"_s));
  EXPECT_EQ(out.kind, u"unreachable"_s);
  EXPECT_EQ(out.message, u"reply stalled"_s);
}

TEST_F(RequestCoreTest, OversizedReplyIsRefused) {
  standin::Failure failure;
  failure.path = u"probe"_s;
  failure.status = 200;
  // Ten bytes over the client's limit of 16 MiB. The content does not matter, as the size is
  // refused before decoding.
  failure.rawBody = QByteArray(SyncApiClient::kMaxJsonReplyBytes + 10, ' ');
  // The service's own limit is raised to 64 MiB, above the size of this body, so that the refusal
  // comes from the client.
  service().limits().maxJsonBytes = 64 * 1024 * 1024;
  service().injectFailure(failure);
  const Outcome out = outcomeOf(api->request("GET", u"probe"_s));
  EXPECT_EQ(out.kind, u"badReply"_s);
  EXPECT_EQ(out.message, u"response was too large"_s);
}

TEST_F(RequestCoreTest, KeyGenerationIsReadAtEachRequest) {
  // Set after the fixture has built `api`, so a value read once at construction would not show up
  // as "4".
  generation = 4;
  service().clearRequestLog();
  (void)outcomeOf(api->request("GET", u"keys"_s));
  QByteArray sent;
  for (const auto &header : lastRequest().headers)
    if (header.first == "x-veverized-key-generation") sent = header.second;
  EXPECT_EQ(sent, "4");
}

// Shows that the stall limit starts anew with each piece. A limit on the whole download would end
// it after about 400 ms.
TEST_F(RequestCoreTest, DownloadStallsAfterItsLastPieceEvenWhenLongerThanTheWatchdog) {
  auto quick = client(scripted->token, 400ms, 400ms);
  standin::Failure failure;
  failure.path = u"blob"_s;
  failure.status = 200;
  failure.rawBody = QByteArray(5000, 'b');
  failure.pieces = 5;
  failure.pieceDelayMs = 150;
  failure.stallAfterPiece = 3;
  service().injectFailure(failure);
  QElapsedTimer timer;
  timer.start();
  const Outcome out = outcomeOf(quick->download(server.baseUrl().resolved(QUrl(u"blob"_s))));
  EXPECT_EQ(out.kind, u"unreachable"_s);
  EXPECT_EQ(out.message, u"download stalled"_s);
  EXPECT_FALSE(out.answered);
  // Three pieces have at least two gaps of 150 ms between them, and 400 ms of silence follow the
  // last one: 300 + 400 = 700 ms.
  EXPECT_GT(timer.elapsed(), 700);
}

// Storage answers go through checkTransferStatus, except for 404, which is a result and not an
// error.
TEST_F(RequestCoreTest, DownloadStatuses) {
  struct Case {
    int status;
    QString kind;
    QString message;
  };
  const Case cases[] = {
      {404, u"ok"_s, {}},
      {503, u"unreachable"_s, u"reading an attachment failed with 503"_s},
      {429, u"unreachable"_s, u"reading an attachment failed with 429"_s},
      {403, u"refusal"_s, u"403 reading an attachment failed with 403"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    service().injectFailure(failureAt(u"blob"_s, "GET", c.status));
    // Starts with a value, so that the 404 row can show it being replaced by nothing.
    std::optional<QByteArray> got = QByteArray("x");
    const Outcome out = outcomeOf([](SyncApiClient &api, QUrl url, std::optional<QByteArray> &into) -> QCoro::Task<void> {
      into = co_await api.download(url);
    }(*api, server.baseUrl().resolved(QUrl(u"blob"_s)), got));
    EXPECT_EQ(out.kind, c.kind);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(out.message, c.message);
    }
    if (c.status == 404) {
      EXPECT_FALSE(got.has_value());
    }
    // The storage answered here, yet neither field is set: those are kept for answers to a request
    // core.
    if (c.kind == u"unreachable") {
      EXPECT_FALSE(out.answered);
      EXPECT_FALSE(out.status.has_value());
    }
    if (c.kind == u"refusal") {
      // The code is the sentence alone; only the message has the status in front.
      EXPECT_EQ(out.code, u"reading an attachment failed with 403"_s);
    }
  }
}

TEST_F(RequestCoreTest, DownloadBeyondTheAnnouncedSizeIsRefused) {
  standin::Failure failure;
  failure.path = u"blob"_s;
  failure.status = 200;
  failure.rawBody = QByteArray(100, 'b');
  // One injected answer serves both downloads below.
  failure.count = 2;
  service().injectFailure(failure);
  const QUrl url = server.baseUrl().resolved(QUrl(u"blob"_s));
  // The edge of the limit for a body of 100 bytes: 59 + 41 = 100 still fits, while 58 + 41 = 99 is
  // one too few.
  EXPECT_EQ(outcomeOf(api->download(url, 59)).kind, u"ok"_s);
  EXPECT_EQ(outcomeOf(api->download(url, 58)).message, u"download was larger than announced"_s);
}

TEST_F(RequestCoreTest, UploadReportsProgressPerPiece) {
  // The sizes lie on both sides of a piece boundary: 65536 bytes go out as one piece, and one byte
  // more needs a second.
  for (const qint64 size : {qint64(65536), qint64(65537)}) {
    SCOPED_TRACE(size);
    service().injectFailure(failureAt(u"up"_s, "PUT", 200));
    QList<double> progress;
    const Outcome out = outcomeOf(api->uploadAttachment(server.baseUrl().resolved(QUrl(u"up"_s)),
                                                        QByteArray(size, 'u'),
                                                        [&progress](double p) { progress.append(p); }));
    EXPECT_EQ(out.kind, u"ok"_s);
    // The client reports 0.0 itself before sending, then once per piece: two values for one piece,
    // three for two.
    ASSERT_EQ(progress.size(), size == 65536 ? 2 : 3);
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_EQ(progress.last(), 1.0);
    if (size == 65537) {
      EXPECT_LT(progress[1], 1.0);
      // After the first of two pieces the share is 65536 / 65537, about 0.99998.
      EXPECT_GT(progress[1], 0.999);
    }
    bool serviceHeader = false;
    for (const auto &header : lastRequest().headers)
      serviceHeader |= header.first == "authorization" || header.first.startsWith("x-veverized-");
    // The session token belongs to the sync server and must not reach a storage address.
    EXPECT_FALSE(serviceHeader);
    EXPECT_EQ(lastRequest().body.size(), size);
  }
}

TEST_F(RequestCoreTest, UploadStatusAndStall) {
  service().injectFailure(failureAt(u"up"_s, "PUT", 500));
  const QUrl url = server.baseUrl().resolved(QUrl(u"up"_s));
  // The empty callback also exercises the upload without progress reports.
  EXPECT_EQ(outcomeOf(api->uploadAttachment(url, QByteArray(10, 'u'), {})).message,
            u"storing an attachment failed with 500"_s);
  auto quick = client(scripted->token, 300ms, 300ms);
  standin::Failure stall;
  stall.path = u"up"_s;
  stall.stall = true;
  service().injectFailure(stall);
  EXPECT_EQ(outcomeOf(quick->uploadAttachment(url, QByteArray(10, 'u'), {})).message, u"upload stalled"_s);
}

TEST(ServiceAddressTest, OnlyHttpsOrLoopbackHttp) {
  EXPECT_TRUE(isAllowedServiceAddress(QUrl(u"https://sync.example.org/"_s)));
  // Passes only in a build that defines TUVO_ALLOW_LOOPBACK_HTTP; otherwise https is the one
  // scheme accepted.
  EXPECT_TRUE(isAllowedServiceAddress(QUrl(u"http://127.0.0.1:8080/"_s)));
  EXPECT_FALSE(isAllowedServiceAddress(QUrl(u"http://sync.example.org/"_s)));
  EXPECT_FALSE(isAllowedServiceAddress(QUrl(u"ftp://sync.example.org/"_s)));
  SyncApiClientConfig plain;
  plain.baseAddress = QUrl(u"http://example.org/"_s);
  // The address is enough to cause the throw, because the constructor checks it before using
  // anything else from the configuration.
  EXPECT_THROW(SyncApiClient{plain}, std::invalid_argument);
}

TEST(ServiceAddressTest, SegmentsAreEncodedAndNeverResolved) {
  // No network manager is needed, since address() works on the base address alone.
  SyncApiClientConfig config;
  config.baseAddress = QUrl(u"https://sync.example.org/api/"_s);
  SyncApiClient client(config);
  // Compared in fully encoded form, because other forms may decode sequences and hide how the
  // segment was written.
  EXPECT_EQ(client.address(u"blocks/"_s + pathSegment(u"ann@example.org")).toString(QUrl::FullyEncoded),
            u"https://sync.example.org/api/blocks/ann%40example.org"_s);
  // Each dot becomes "%252E". A single encoding as "%2E" would be taken for a dot segment and
  // remove "invites" from the path.
  EXPECT_EQ(client.address(u"invites/"_s + pathSegment(u"..") + u"/accept"_s).toString(QUrl::FullyEncoded),
            u"https://sync.example.org/api/invites/%252E%252E/accept"_s);
  EXPECT_EQ(client.address(u"invites/"_s + pathSegment(u"x?y") + u"/accept"_s).toString(QUrl::FullyEncoded),
            u"https://sync.example.org/api/invites/x%3Fy/accept"_s);
  EXPECT_EQ(client.address(u"sync/ops"_s, {{u"space"_s, u"a&b=c"_s}}).query(QUrl::FullyEncoded),
            u"space=a%26b%3Dc"_s);
}

}  // namespace

}  // namespace tuvo::sync::testing


namespace tuvo::sync::testing {
namespace {

class CloudClientTest : public SyncClientTest {
protected:
  // Makes a cloud client on the fixture's network manager and base address, with no device or key
  // generation source.
  std::unique_ptr<CloudServiceClient> cloud() {
    CloudServiceClientConfig config;
    config.baseAddress = server.baseUrl();
    const QString token = scripted->token;
    // The closure holds its own copy of the token and is stored in the configuration, so the token
    // source does not depend on `scripted` later.
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.httpClient = &nam;
    return std::make_unique<CloudServiceClient>(config);
  }
};

// Where this client differs from SyncApiClient: a 503 with an error code is a refusal, a 404
// without JSON has the code "error", and a success that is not JSON is accepted.
TEST_F(CloudClientTest, StatusesAndHeaders) {
  struct Case {
    int status;
    QByteArray body;
    QString kind;
    QString message;
  };
  const Case cases[] = {
      {503, R"({"error":"speech-busy"})", u"refusal"_s, u"503 speech-busy"_s},
      {500, "", u"unreachable"_s, u"server returned 500"_s},
      {404, "x", u"refusal"_s, u"404 error"_s},
      {401, "", u"signedOut"_s, u"session rejected"_s},
      {200, "not json", u"ok"_s, {}},
  };
  auto client = cloud();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    standin::Failure failure = failureAt(u"speech/summarize"_s, "POST", c.status);
    failure.rawBody = c.body;
    failure.emptyBody = c.body.isEmpty();
    service().injectFailure(failure);
    const Outcome out = outcomeOf(client->send("POST", u"speech/summarize"_s, json::Object{{u"text"_s, u"t"_s}}));
    EXPECT_EQ(out.kind, c.kind);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(out.message, c.message);
    }
    // Only the 500 row gets here. The server did answer, but the status stays unset, as just the
    // sync server's core fills it in.
    if (c.kind == u"unreachable") {
      EXPECT_TRUE(out.answered);
      EXPECT_FALSE(out.status.has_value());
    }
  }
  service().injectFailure(failureAt(u"speech/transcribe"_s, "POST", 200));
  service().clearRequestLog();
  (void)outcomeOf(client->send("POST", u"speech/transcribe"_s, json::Object{}, QByteArray("audio"),
                               {{"content-type", "audio/mp4"}, {"x-speech-model", "m"}}));
  // The bytes passed as the extra argument are what is sent, not the JSON object beside them, and
  // the caller's content type goes with them.
  EXPECT_EQ(lastRequest().body, "audio");
  QList<QByteArray> names;
  QByteArray type;
  for (const auto &header : lastRequest().headers) {
    names.append(header.first);
    if (header.first == "content-type") type = header.second;
  }
  EXPECT_EQ(type, "audio/mp4");
  // The device and key generation headers belong to the sync server's requests; the protocol
  // header is shared by both clients.
  EXPECT_FALSE(names.contains("x-veverized-device"));
  EXPECT_FALSE(names.contains("x-veverized-key-generation"));
  EXPECT_TRUE(names.contains("x-veverized-protocol"));
}

}  // namespace
}  // namespace tuvo::sync::testing
