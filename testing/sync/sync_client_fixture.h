#pragma once

// A signed-in account on a stand-in started on a free port, and sync server clients for it.
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvo::sync::testing {

class SyncClientTest : public ::testing::Test {
protected:
  // The order matters: baseUrl is read after listen, and the token exists only after signIn. A
  // failed ASSERT returns early with api still null, and gtest then skips the test body.
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    scripted = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), QStringLiteral("dev-1"));
    userId = scripted->signIn(server.service(), QStringLiteral("ann@example.org"));
    ASSERT_FALSE(scripted->token.isEmpty());
    api = client(scripted->token);
  }

  // The token is fixed per client; std::nullopt gives one whose token source yields no token.
  std::unique_ptr<SyncApiClient> client(std::optional<QString> token,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                        std::chrono::milliseconds stall = std::chrono::seconds(10)) {
    SyncApiClientConfig config;
    config.baseAddress = server.baseUrl();
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.deviceId = [] { return QStringLiteral("0123456789abcdef0123456789abcdef"); };
    // Read through this on each call, so a test can change generation after the client is built;
    // the client must not outlive the fixture.
    config.keyGenerationSource = [this] { return generation; };
    config.httpClient = &nam;
    config.timeout = timeout;
    config.stallTimeout = stall;
    return std::make_unique<SyncApiClient>(config);
  }

  standin::Service &service() { return server.service(); }
  const standin::LoggedRequest &lastRequest() { return service().requestLog().last(); }

  standin::StandInServer server;
  QNetworkAccessManager nam;
  std::unique_ptr<standin::testing::ScriptedClient> scripted;
  QString userId;
  qint64 generation = 1;
  // Declared last, so destroyed first, while nam and server still exist.
  std::unique_ptr<SyncApiClient> api;
};

inline standin::Failure failureAt(const QString &path, const QByteArray &method, int status) {
  standin::Failure failure;
  failure.path = path;
  failure.method = method;
  failure.status = status;
  return failure;
}

// Runs the task; the ServiceError it ends with, copied into a small description.
struct Outcome {
  QString kind;  // "ok", "signedOut", "unreachable", "badReply", "refusal", "outdated", "reset", "other"
  QString message;
  std::optional<int> status;
  // Copied only from UnreachableError; a refusal with status 409 still leaves this false.
  bool answered = false;
  QString code;
  json::Object body;
};

// The task's value is discarded. Specific errors must be caught before std::exception, or they
// would all become "other".
template <typename T>
Outcome outcomeOf(QCoro::Task<T> task) {
  Outcome out;
  try {
    tuvo::testing::awaitTask(std::move(task));
    out.kind = QStringLiteral("ok");
  } catch (const ServerRefusal &e) {
    out = {QStringLiteral("refusal"), e.message(), e.status(), false, e.code(), e.body()};
  } catch (const SignedOutError &e) {
    out = {QStringLiteral("signedOut"), e.message(), std::nullopt, false, {}, {}};
  } catch (const UnreachableError &e) {
    out = {QStringLiteral("unreachable"), e.message(), e.status(), e.answered(), {}, {}};
  } catch (const OutdatedClientError &e) {
    out = {QStringLiteral("outdated"), e.message(), std::nullopt, false, {}, {}};
  } catch (const EncryptionResetError &e) {
    out = {QStringLiteral("reset"), e.message(), std::nullopt, false, {}, {}};
  } catch (const BadReplyError &e) {
    out = {QStringLiteral("badReply"), e.message(), std::nullopt, false, {}, {}};
  } catch (const std::exception &e) {
    out = {QStringLiteral("other"), QString::fromUtf8(e.what()), std::nullopt, false, {}, {}};
  }
  return out;
}

}  // namespace tuvo::sync::testing
