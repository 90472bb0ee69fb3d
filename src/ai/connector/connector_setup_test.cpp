/*
 * Checks what a person is handed when linking an AI app to the connector, first as plain text and
 * then through the panel. The installer test compares each snippet, command and link with a fixed
 * address and token, decoding the links back to JSON. The panel tests run on a fixture that starts
 * a real ConnectorSettings on a local port and replaces the clipboard and the link opener with
 * lists the tests read. Tokens there are issued while connecting, so the tests dig them out of the
 * copied text or the opened link.
 */
#include "ai/connector/connector_installer.h"
#include "ai/connector/connector_setup_panel.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "core/json/json.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include "testing/account/memory_secure_storage.h"
#include "testing/model/record_store_fixture.h"
#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const ConnectorInstaller kInstaller{u"http://127.0.0.1:41234/mcp"_s, u"tuvo_abc"_s};

TEST(ConnectorInstaller, EveryForm) {
  EXPECT_EQ(kInstaller.jsonSnippet(), u"{\n"
                                      "  \"mcpServers\": {\n"
                                      "    \"tuvo-notes\": {\n"
                                      "      \"type\": \"http\",\n"
                                      "      \"url\": \"http://127.0.0.1:41234/mcp\",\n"
                                      "      \"headers\": {\n"
                                      "        \"Authorization\": \"Bearer tuvo_abc\"\n"
                                      "      }\n"
                                      "    }\n"
                                      "  }\n"
                                      "}"_s);
  // Parsing the snippet again proves it is valid JSON, which the text comparison above would not
  // notice if both sides had the same slip.
  const json::Value back = json::parse(kInstaller.jsonSnippet());
  EXPECT_EQ(back[u"mcpServers"].toObject().keys(), QStringList{u"tuvo-notes"_s});
  EXPECT_EQ(kInstaller.codexSnippet(), u"[mcp_servers.tuvo-notes]\nurl = \"http://127.0.0.1:41234/mcp\"\n"
                                       "http_headers = { Authorization = \"Bearer tuvo_abc\" }\n"_s);
  EXPECT_EQ(kInstaller.claudeCodeCommand(), u"claude mcp add --transport http --scope user tuvo-notes "
                                            "http://127.0.0.1:41234/mcp --header \"Authorization: Bearer tuvo_abc\""_s);

  const QString vs = kInstaller.vsCodeLink();
  ASSERT_TRUE(vs.startsWith(u"vscode:mcp/install?"_s));
  // The prefix "vscode:mcp/install?" is 19 characters long, so what remains is the percent-encoded
  // JSON alone.
  const QString query = vs.mid(19);
  // Raw braces, quotes or colons here would mean the JSON went into the link without being
  // encoded.
  EXPECT_FALSE(query.contains(u'{') || query.contains(u'"') || query.contains(u':'));
  const json::Value vsConfig = json::parse(QUrl::fromPercentEncoding(query.toUtf8()));
  // The order of the keys counts too, as the two lists are compared element by element.
  EXPECT_EQ(vsConfig.toObject().keys(), (QStringList{u"name"_s, u"type"_s, u"url"_s, u"headers"_s}));

  const QUrl cursor(kInstaller.cursorLink());
  EXPECT_EQ(cursor.scheme(), u"cursor"_s);
  EXPECT_EQ(cursor.path(), u"/mcp/install"_s);
  const QUrlQuery cursorQuery(cursor);
  EXPECT_EQ(cursorQuery.queryItemValue(u"name"_s), u"tuvo-notes"_s);
  // The config is Base64 inside a percent-encoded query value. Taking it fully encoded and
  // decoding it once by hand keeps characters such as + and = intact for the Base64 step.
  const QByteArray config = QByteArray::fromBase64(
      QUrl::fromPercentEncoding(cursorQuery.queryItemValue(u"config"_s, QUrl::FullyEncoded).toUtf8()).toUtf8());
  EXPECT_EQ(json::encode(json::parseUtf8(config)),
            u"{\"url\":\"http://127.0.0.1:41234/mcp\",\"headers\":{\"Authorization\":\"Bearer tuvo_abc\"}}"_s);

  const QString token = u"tuvo_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq"_s;
  // The first five characters, twelve dots, the last three.
  EXPECT_EQ(maskedSnippet(u"x "_s + token + u" y"_s, token), u"x tuvo_••••••••••••opq y"_s);
  // Five leading and three trailing characters would already cover this seven-character token, so
  // it is masked whole.
  EXPECT_EQ(maskedSnippet(u"a tuvo_ab b"_s, u"tuvo_ab"_s), u"a •••••••••••• b"_s);
}

// The members are declared in order of dependence: settings uses secrets, and panel uses settings.
// Destruction runs the other way, so the panel goes first and the keyring last; keep that order
// when adding members.
class ConnectorSetupTest : public testing::RecordStoreFixture {
protected:
  MemorySecureStorage keyring;
  KeyringWarning warning;
  std::unique_ptr<SecureStore> secrets;
  std::unique_ptr<ConnectorSettings> settings;
  std::unique_ptr<ConnectorSetupPanel> panel;
  QStringList copied;
  // What the link opener answers. The lambda reads it at the time of the call, so a test can
  // change it between two connections.
  bool opens = false;
  QStringList openedLinks;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    testing::waitFor(file->load());
    secrets = std::make_unique<SecureStore>(keyring, warning);
    ConnectorSettingsOptions o;
    o.file = file.get();
    o.secrets = secrets.get();
    o.scheduler = &scheduler;
    // The port asked for is ignored and 0 passed instead, which lets the system pick a free one,
    // so tests running side by side don't fight over a port.
    o.listen = [](QTcpServer &server, quint16) { return server.listen(QHostAddress::LocalHost, 0); };
    settings = std::make_unique<ConnectorSettings>(std::move(o));
    testing::awaitTask(settings->setEnabled(true));
    ConnectorSetupEnvironment env;
    env.copy = [this](const QString &text) {
      copied.append(text);
      return QtFuture::makeReadyFuture();
    };
    env.tryOpenExternal = [this](const QString &link) {
      openedLinks.append(link);
      return opens;
    };
    panel = std::make_unique<ConnectorSetupPanel>(*settings, std::move(env));
  }
};

TEST_F(ConnectorSetupTest, ConnectingCopiesOrOpensAndMasksTheBox) {
  testing::awaitTask(panel->connectClient(McpClientKind::codex));
  ASSERT_EQ(copied.size(), 1);
  EXPECT_TRUE(copied[0].startsWith(u"[mcp_servers.tuvo-notes]"_s));
  EXPECT_EQ(panel->message(), u"Copied. Add it to Codex’s config file, then start Codex"_s);
  // Cuts the bare token out of the copied text: what follows "Bearer ", up to the closing quote.
  EXPECT_FALSE(panel->shownSnippet()->contains(copied[0].section(u"Bearer "_s, 1).section(u'"', 0, 0)))
      << "the box never shows the whole token";
  EXPECT_TRUE(panel->shownSnippet()->contains(u"••••••••••••"_s));
  EXPECT_EQ(panel->rowAction(McpClientKind::codex), ConnectorSetupPanel::RowAction::copyAgain);

  opens = false;
  // The opener refuses the link here, so the panel has to fall back to the clipboard.
  testing::awaitTask(panel->connectClient(McpClientKind::cursor));
  EXPECT_EQ(panel->message(), u"Cursor didn’t open, so its JSON is copied instead"_s);
  EXPECT_TRUE(copied.last().startsWith(u"{\n  \"mcpServers\""_s));
  // The snippet in the box now belongs to Cursor, so Codex's row no longer offers to copy again
  // and offers to revoke instead.
  EXPECT_EQ(panel->rowAction(McpClientKind::codex), ConnectorSetupPanel::RowAction::revoke);

  opens = true;
  testing::awaitTask(panel->connectClient(McpClientKind::vsCode));
  EXPECT_EQ(panel->message(), u"Opened VS Code. Confirm there to finish"_s);
  EXPECT_FALSE(panel->snippet()) << "nothing to copy again";
  EXPECT_TRUE(openedLinks.last().startsWith(u"vscode:mcp/install?"_s));
}

TEST_F(ConnectorSetupTest, ASecondConnectionRetiresTheFirstTokenAndAStoppedConnectorShowsNothing) {
  opens = true;
  testing::awaitTask(panel->connectClient(McpClientKind::cursor));
  // Read before the second connection, which appends its own link and would then be the last one.
  const QString first = QUrlQuery(QUrl(openedLinks.last())).queryItemValue(u"config"_s, QUrl::FullyEncoded);
  testing::awaitTask(panel->connectClient(McpClientKind::cursor));
  const auto tokenOf = [](const QString &config) {
    const QByteArray json = QByteArray::fromBase64(QUrl::fromPercentEncoding(config.toUtf8()).toUtf8());
    // Skips the seven characters of "Bearer " to leave the token.
    return json::parseUtf8(json)[u"headers"][u"Authorization"].toString().mid(7);
  };
  const QString second = QUrlQuery(QUrl(openedLinks.last())).queryItemValue(u"config"_s, QUrl::FullyEncoded);
  EXPECT_FALSE(settings->clientForToken(tokenOf(first)));
  EXPECT_EQ(settings->clientForToken(tokenOf(second)), u"cursor"_s);

  testing::awaitTask(settings->setEnabled(false));
  // Compared as a difference, so the check holds whatever was copied earlier in the test.
  const qsizetype before = copied.size();
  testing::awaitTask(panel->connectClient(McpClientKind::other));
  EXPECT_EQ(copied.size(), before) << "no snippet once the connector stopped";
  EXPECT_FALSE(panel->busy());
  EXPECT_FALSE(panel->canConnect());
}

}  // namespace
}  // namespace tuvo
