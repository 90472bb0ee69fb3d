// The AI apps panel in the whole application over the root's own connector: turned on by a
// click in Settings › Voice & AI, "Another app" connected, and the copied JSON handed to the
// published MCP client (node with the pinned SDK), which connects, lists the tools and calls
// one; the call shows under "Recent activity", and once revoked the app is refused.
#include "ai/connector/connector_settings.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "core/json/json.h"
#include "settings/app_settings.h"
#include "ui/settings/views/settings_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppAiAppsTest : public InProcessAppTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.listen());
    InProcessAppTest::SetUp();
  }
  // Client tokens go to a keyring of the test's, never the desktop's; the account's service is
  // the stand-in.
  void adjustOptions(AppEntryOptions &options) override {
    options = standInAppOptions(channels, m_keyring, m_server.baseUrl());
  }

  SettingsPage *openVoiceSettings() {
    app->openSettings(u"voice"_s);
    spinEvents(100);
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }
  static void click(SettingsPage *page, const QString &key) {
    QWidget *w = page->findRowByKey(key);
    ASSERT_NE(w, nullptr) << key.toStdString();
    ASSERT_TRUE(w->isEnabled()) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, 6));
    spinEvents();
  }
  static bool shows(SettingsPage *page, const QString &key, const QString &text) {
    QWidget *w = page->findRowByKey(key);
    if (!w) return false;
    const QList<QLabel *> labels = w->findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) { return l->text() == text; });
  }
  // Node with the pinned MCP client on the app's JSON, while this application keeps answering.
  struct NodeRun {
    int exitCode = -1;
    QString output;
  };
  static NodeRun runClient(const QString &config, const QString &mode) {
    return runNode({QStringLiteral(TUVO_MCP_APP_CHECK), config, mode});
  }
  static NodeRun runNode(const QStringList &arguments) {
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TUVO_MCP_SDK"_s, QStringLiteral(TUVO_MCP_SDK));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral(TUVO_NODE), arguments);
    EXPECT_TRUE(node.waitForStarted(5000)) << "node with the pinned SDK is needed";
    waitUntil([&] { return node.state() == QProcess::NotRunning; });
    NodeRun run;
    run.output = QString::fromUtf8(node.readAll());
    run.exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    return run;
  }

  standin::StandInServer m_server;

private:
  MemorySecureStorage m_keyring;
};

TEST_F(AppAiAppsTest, AnAppConnectedFromTheSettingsUsesTheNotesUntilItIsRevoked) {
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(shows(page, u"mcp-enabled"_s, u"Off. No assistant can reach your notes"_s));
  ASSERT_FALSE(page->findRowByKey(u"mcp-connect-other"_s)->isEnabled()) << "nothing to connect to while off";

  click(page, u"mcp-enabled"_s);
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  EXPECT_TRUE(connector->enabled());
  EXPECT_TRUE(shows(page, u"mcp-enabled"_s, u"On this computer only"_s));
  const QList<SettingsSearchEntry> index = page->searchIndex();
  const auto found = std::find_if(index.begin(), index.end(), [](const SettingsSearchEntry &e) { return e.key == u"mcp-enabled"_s; });
  ASSERT_NE(found, index.end());
  EXPECT_EQ(found->value, u"On"_s);

  QApplication::clipboard()->clear();
  click(page, u"mcp-connect-other"_s);
  waitUntil([] { return QApplication::clipboard()->text().contains(u"mcpServers"_s); });
  const QString config = QApplication::clipboard()->text();
  const json::Value server = json::parse(config)[u"mcpServers"][u"tuvo-notes"];
  EXPECT_EQ(server[u"url"].toString(), *connector->endpointUrl());
  const QString token = server[u"headers"][u"Authorization"].toString().mid(7);
  EXPECT_EQ(connector->clientForToken(token), u"other"_s);
  waitUntil([&] { return page->findRowByKey(u"mcp-copy-again"_s) != nullptr; });
  EXPECT_TRUE(shows(page, u"mcp-client-other"_s, u"Copied. Add it where that app connects to other apps"_s));

  const NodeRun used = runClient(config, u"use"_s);
  EXPECT_EQ(used.exitCode, 0) << used.output.toStdString();
  EXPECT_TRUE(used.output.contains(u" list_notes"_s)) << used.output.toStdString();

  // The call is listed under "Recent activity" as the app's.
  waitUntil([&] { return page->findRowByKey(u"mcp-activity-0"_s) != nullptr; });
  ASSERT_FALSE(connector->activity().isEmpty());
  EXPECT_TRUE(connector->activity().front().text.startsWith(u"Listed "_s));
  EXPECT_TRUE(shows(page, u"mcp-activity-0"_s, u"Another app"_s));
  EXPECT_TRUE(shows(page, u"mcp-activity-0"_s, connector->activity().front().text));

  // Opened again, the page shows the app connected, and its Revoke.
  page->close();
  spinEvents(300);
  page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->findRowByKey(u"mcp-copy-again"_s), nullptr) << "the snippet went with the page";
  EXPECT_TRUE(shows(page, u"mcp-client-other"_s, u"Connected · used just now"_s));
  click(page, u"mcp-revoke-other"_s);
  waitUntil([&] { return !connector->clients().count(McpClientKind::other); });

  const NodeRun refused = runClient(config, u"refused"_s);
  EXPECT_EQ(refused.exitCode, 0) << refused.output.toStdString();
  EXPECT_TRUE(shows(page, u"mcp-client-other"_s, u"Any other app that can connect on this computer"_s));
}

// An assistant's whole session through the pinned client: list, read, search, a change of every
// kind read back, and a long list paged to its end; the app logs each call.
TEST_F(AppAiAppsTest, ThePublishedClientWorksThroughTheNotesAndPagesToTheEndOfALongList) {
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  click(page, u"mcp-enabled"_s);
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  page->close();
  spinEvents(200);
  page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  click(page, u"mcp-allow-changes"_s);
  waitUntil([&] { return connector->writes(); });
  ASSERT_TRUE(connector->writes());
  QApplication::clipboard()->clear();
  click(page, u"mcp-connect-other"_s);
  waitUntil([] { return QApplication::clipboard()->text().contains(u"mcpServers"_s); });

  const NodeRun run = runNode({QStringLiteral(TUVO_MCP_APP_JOURNEY), QApplication::clipboard()->text()});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(u"FAILED"_s)) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(u"ok: the last page ends with the last task"_s)) << run.output.toStdString();
  const QList<ConnectorActivity> activity = connector->activity();
  EXPECT_TRUE(std::any_of(activity.begin(), activity.end(), [](const ConnectorActivity &a) {
    return a.text == u"Edited “Garden plan 🌱”"_s && !a.refused;
  }));
}

// Every line the toolkit and the application log while it runs, from any thread, kept for the
// test to read.
class LogCapture {
public:
  LogCapture() {
    const QMutexLocker lock(&mutex());
    kept().clear();
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
      const QMutexLocker held(&mutex());
      kept().append(message);
    });
  }
  ~LogCapture() { qInstallMessageHandler(m_previous); }
  static QStringList lines() {
    const QMutexLocker lock(&mutex());
    return kept();
  }

private:
  static QMutex &mutex() {
    static QMutex m;
    return m;
  }
  static QStringList &kept() {
    static QStringList k;
    return k;
  }
  QtMessageHandler m_previous = nullptr;
};

// An install link carries the token. On a desktop where nothing handles vscode: or cursor:
// (here: no program on the path at all), the link falls back to the JSON and no log line
// holds the token.
TEST_F(AppAiAppsTest, AnInstallLinkThatCannotOpenLeavesTheTokenOutOfEveryLogLine) {
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  click(page, u"mcp-enabled"_s);
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  QTemporaryDir nothing;
  ASSERT_TRUE(nothing.isValid());
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(nothing.path()));
  for (const auto &[key, label] : {std::pair{u"vsCode"_s, u"VS Code"_s}, std::pair{u"cursor"_s, u"Cursor"_s}}) {
    SCOPED_TRACE(key.toStdString());
    QApplication::clipboard()->clear();
    QStringList logged;
    {
      LogCapture capture;
      click(page, u"mcp-connect-"_s + key);
      waitUntil([] { return QApplication::clipboard()->text().contains(u"mcpServers"_s); });
      spinEvents(200);
      logged = LogCapture::lines();
    }
    const QString token =
        json::parse(QApplication::clipboard()->text())[u"mcpServers"][u"tuvo-notes"][u"headers"][u"Authorization"].toString().mid(7);
    ASSERT_TRUE(token.startsWith(u"tuvo_"_s));
    for (const QString &line : logged) EXPECT_FALSE(line.contains(token)) << line.toStdString();
    waitUntil([&] { return shows(page, u"mcp-client-"_s + key, label + u" didn’t open, so its JSON is copied instead"_s); });
    EXPECT_TRUE(shows(page, u"mcp-client-"_s + key, label + u" didn’t open, so its JSON is copied instead"_s));
  }
  qputenv("PATH", path);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Pictures for a person to look at: the whole section, signed in, an app connected through the
// panel and its call listed, in light and dark.
TEST_F(AppAiAppsTest, TheWholeSectionSignedInWithAConnectedAppAndItsActivity) {
  ASSERT_NE(app->account(), nullptr);
  signInOnStandIn(app->account()->controller(), m_server, u"ann@example.org"_s);
  spinEvents();
  ConnectorSettings *connector = app->connector();
  ASSERT_NE(connector, nullptr);
  app->window()->resize(1100, 860);  // two panes
  spinEvents();
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  click(page, u"mcp-enabled"_s);
  waitUntil([&] { return connector->endpointUrl().has_value(); });
  click(page, u"mcp-connect-other"_s);
  waitUntil([] { return QApplication::clipboard()->text().contains(u"mcpServers"_s); });
  const NodeRun used = runClient(QApplication::clipboard()->text(), u"use"_s);
  ASSERT_EQ(used.exitCode, 0) << used.output.toStdString();
  waitUntil([&] { return page->findRowByKey(u"mcp-activity-0"_s) != nullptr; });

  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  for (const auto mode : {AppearanceMode::light, AppearanceMode::dark}) {
    app->settings().setAppearance(mode);
    spinEvents(200);
    QWidget *section = page->contentView()->content();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(page->findRowByKey(u"mcp-copy-again"_s), nullptr) << "the snippet stays through the redraw";
    const QString name = mode == AppearanceMode::dark ? u"settings_voice_ai_dark.png"_s : u"settings_voice_ai_light.png"_s;
    EXPECT_TRUE(section->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + name));
  }
}

}  // namespace
}  // namespace tuvo
