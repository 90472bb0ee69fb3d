// The connector's read tools in the whole application: what the person types in the editor is
// what an outside assistant lists, and a note put in Hidden Notes is gone for it.
#include "ai/connector/connector_settings.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/apphour_editor_fixture.h"
#include "core/json/json.h"
#include "editor/note/note_editor_core.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppConnectorRead : public AppHourEditorTest {
protected:
  // Client tokens go to a keyring of the test's, never the desktop's.
  void adjustOptions(AppEntryOptions &options) override { options.keyring = &m_keyring; }

  // One tools/call over real HTTP; the JSON-RPC result.
  json::Value callTool(const QString &url, const QString &token, const QString &name, const json::Object &arguments) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    const json::Object message{{u"jsonrpc"_s, u"2.0"_s},
                               {u"id"_s, ++m_id},
                               {u"method"_s, u"tools/call"_s},
                               {u"params"_s, json::Object{{u"name"_s, name}, {u"arguments"_s, arguments}}}};
    QNetworkReply *reply = m_http.post(request, json::encodeUtf8(message));
    waitUntil([&] { return reply->isFinished(); });
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const json::Value answer = json::parseUtf8(reply->readAll());
    reply->deleteLater();
    return answer[u"result"];
  }

private:
  MemorySecureStorage m_keyring;
  QNetworkAccessManager m_http;
  qint64 m_id = 0;
};

TEST_F(AppConnectorRead, ANoteTypedInTheEditorIsListedAndGoneOnceHidden) {
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  testing::awaitTask(connector->setEnabled(true));
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  ASSERT_TRUE(connector->endpointUrl());
  const QString url = *connector->endpointUrl();
  const QString token = testing::awaitTask(connector->makeConnectorToken(McpClientKind::other));

  NoteEditor *editor = openNote(u"Groceries\n"_s);
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(10));
  spinEvents(100);
  typeSlowly(u"oat milk"_s, 20);
  waitUntil([&] { return stored().contains(u"oat milk"_s); });
  ASSERT_TRUE(stored().contains(u"oat milk"_s)) << stored().toStdString();

  const json::Value listed = callTool(url, token, u"list_notes"_s, {{u"query"_s, u"oat milk"_s}});
  const json::Array notes = listed[u"structuredContent"][u"notes"].toArray();
  ASSERT_EQ(notes.size(), 1) << json::encode(listed).toStdString();
  EXPECT_EQ(notes[0][u"id"].toString(), m_noteId);
  EXPECT_EQ(notes[0][u"snippet"].toString(), u"oat milk"_s);
  const json::Value read = callTool(url, token, u"read_note"_s, {{u"id"_s, m_noteId}});
  EXPECT_EQ(read[u"structuredContent"][u"body"].toString(), stored());

  app->notes().hideNotes({m_noteId});
  const json::Value hidden = callTool(url, token, u"read_note"_s, {{u"id"_s, m_noteId}});
  EXPECT_TRUE(hidden[u"isError"].toBool());
  EXPECT_EQ(hidden[u"content"].toArray()[0][u"text"].toString(), u"No note with that id."_s);
  EXPECT_TRUE(callTool(url, token, u"list_notes"_s, {{u"query"_s, u"oat milk"_s}})[u"structuredContent"][u"notes"]
                  .toArray()
                  .isEmpty());
}

}  // namespace
}  // namespace tuvo
