// The assistant connector in the whole application: it listens where its settings say once the
// window is up, answers a client holding a token made through it, and is gone after quitting.
#include "ai/connector/connector_settings.h"
#include "app/views/testdata/in_process_app.h"
#include "core/json/json.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs the app in this process on a temporary folder whose notes file switches the connector on,
// then speaks to it over real HTTP. Order matters: the settings are written before AppEntry is
// built, the endpoint is awaited before a token is made, and the app is destroyed before the port
// is tried again. freePort binds port 0 on loopback so that the system picks a number, and the
// probe's destructor gives it up for the app.
quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST(AppConnector, ListensWhereItsSettingsSayAndStopsOnQuit) {
  ScopedAppDataHome home;
  QTemporaryDir dir;
  const quint16 port = freePort();
  {
    // The inner scope closes the file, so its bytes are on disk before the app starts.
    QFile file(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"mcp.v1\":{\"enabled\":true,\"writes\":false,\"port\":" + QByteArray::number(port) + "}}");
  }
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  AppEntryOptions options = standInAppOptions(channels, keyring, QUrl(u"http://127.0.0.1:9"_s));
  options.folder = dir.path();
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  // If this wait runs out, the assertion below stops the test before the empty optional is
  // dereferenced for the request.
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  ASSERT_EQ(connector->endpointUrl(), u"http://127.0.0.1:%1/mcp"_s.arg(port));
  const QString token = testing::awaitTask(connector->makeConnectorToken(McpClientKind::other));

  QNetworkAccessManager http;
  QNetworkRequest request(QUrl(*connector->endpointUrl()));
  request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
  request.setRawHeader("authorization", "Bearer " + token.toUtf8());
  QNetworkReply *reply = http.post(request, QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
  waitUntil([&] { return reply->isFinished(); });
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  const json::Value answer = json::parseUtf8(reply->readAll());
  EXPECT_EQ(answer[u"result"][u"serverInfo"][u"name"].toString(), u"tuvo-notes"_s);
  reply->deleteLater();

  waitFor(app->saveBeforeQuit());
  app.reset();
  QTcpSocket after;
  after.connectToHost(u"127.0.0.1"_s, port);
  // connectToHost returns while the attempt is still under way, so only a settled state, refused
  // or connected, tells whether the port is still served.
  waitUntil([&] { return after.state() == QAbstractSocket::UnconnectedState || after.state() == QAbstractSocket::ConnectedState; });
  EXPECT_NE(after.state(), QAbstractSocket::ConnectedState) << "nothing listens after quitting";
}

}  // namespace
}  // namespace tuvo
