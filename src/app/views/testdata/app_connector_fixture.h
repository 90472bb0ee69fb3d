#pragma once

// The whole application in this process with its assistant connector on: calls to its tools
// over real HTTP, what the person types in a note's editor beside them.
#include "ai/connector/connector_settings.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/apphour_editor_fixture.h"
#include "core/json/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

namespace tuvo {

// The whole application with its connector on, a client token made through it, and calls over
// real HTTP to the root's server.
class AppConnectorTest : public AppHourEditorTest {
protected:
  // Starts the server (with changes allowed when asked) and makes a token.
  void startConnector(bool writes) {
    ConnectorSettings *connector = app->connector();
    ASSERT_NE(connector, nullptr);
    connector->setWrites(writes);
    testing::awaitTask(connector->setEnabled(true));
    waitUntil([&] { return connector->endpointUrl().has_value(); });
    ASSERT_TRUE(connector->endpointUrl());
    m_url = *connector->endpointUrl();
    m_token = testing::awaitTask(connector->makeConnectorToken(McpClientKind::other));
  }
  json::Value callTool(const QString &name, const json::Object &arguments) { return callTool(m_url, m_token, name, arguments); }
  // Client tokens go to a keyring of the test's, never the desktop's.
  void adjustOptions(AppEntryOptions &options) override { options.keyring = &m_keyring; }

  // One tools/call over real HTTP; the JSON-RPC result.
  json::Value callTool(const QString &url, const QString &token, const QString &name, const json::Object &arguments) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    const json::Object message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                               {QStringLiteral("id"), ++m_id},
                               {QStringLiteral("method"), QStringLiteral("tools/call")},
                               {QStringLiteral("params"), json::Object{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}}}};
    QNetworkReply *reply = m_http.post(request, json::encodeUtf8(message));
    waitUntil([&] { return reply->isFinished(); });
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const json::Value answer = json::parseUtf8(reply->readAll());
    reply->deleteLater();
    return answer[u"result"];
  }

private:
  QString m_url, m_token;
  MemorySecureStorage m_keyring;
  QNetworkAccessManager m_http;
  qint64 m_id = 0;
};

}  // namespace tuvo
