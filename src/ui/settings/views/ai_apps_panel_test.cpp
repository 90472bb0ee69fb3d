/*
 * Drives the AI apps panel through its real widgets, over a real connector that runs on an
 * in-memory keyring, a test clock and a listen hook. The fixture puts one view of the panel into a
 * shown host window; tests find widgets by object name, click them, wait for the connector or the
 * setup to settle, and compare exact label texts, the clipboard and the connector's own state. The
 * state is split: tokens, clients and activity live in the connector, the last snippet in the
 * panel's setup, and the views only draw both. The closing table test needs none of this and
 * checks the order in which the state line picks its text.
 */
#include "ui/settings/views/ai_apps_panel.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/connector/connector_settings.h"
#include "ai/connector/connector_setup_panel.h"
#include "ai/views/snippet_box.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "ui/settings/ai_apps_panel_texts.h"
#include "ui/settings/views/settings_rows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include "testing/account/memory_secure_storage.h"
#include "testing/model/record_store_fixture.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Whether a label under `w` reads exactly `text`.
bool showsText(const QWidget *w, const QString &text) {
  // A null widget counts as not showing the text, so a lookup that found nothing fails the
  // expectation instead of crashing the run.
  if (!w) return false;
  const QList<QLabel *> labels = w->findChildren<QLabel *>();
  return std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) { return l->text() == text; });
}

// The panel over a connector of the test's: its ports free or taken, an opener that opens,
// refuses or throws, the clipboard of the offscreen platform.
class AiAppsPanelTest : public testing::RecordStoreFixture {
protected:
  enum class Opener { opens, refuses, throws };

  // Declaration order matters here: the secret store is built on the keyring and the warning, the
  // connector on the store. Members are destroyed in reverse, so each goes before what it was
  // built on.
  MemorySecureStorage keyring;
  KeyringWarning warning;
  std::unique_ptr<SecureStore> secrets;
  std::unique_ptr<ConnectorSettings> connector;
  std::unique_ptr<AiAppsPanel> panel;
  QWidget host;
  bool portsFree = true;
  Opener opener = Opener::refuses;
  QStringList opened;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // The file is loaded before the connector gets it, so the connector does not start over
    // records that are still being read.
    testing::waitFor(file->load());
    secrets = std::make_unique<SecureStore>(keyring, warning);
    ConnectorSettingsOptions o;
    o.file = file.get();
    o.secrets = secrets.get();
    o.scheduler = &scheduler;
    // The hook reads portsFree on each call, so a test can change it between two turn-ons. It
    // ignores the requested port and binds port 0, which lets the system pick a free one; runs
    // therefore cannot collide, but the port in a snippet differs from run to run.
    o.listen = [this](QTcpServer &server, quint16) { return portsFree && server.listen(QHostAddress::LocalHost, 0); };
    connector = std::make_unique<ConnectorSettings>(std::move(o));
    panel = makePanel(connector.get());
    host.resize(720, 900);
    new QVBoxLayout(&host);
    host.layout()->addWidget(panel->view(&host));
    host.show();
  }
  void TearDown() override {
    // The panel goes first, so it is no longer there to follow the connector while that shuts
    // down.
    panel.reset();
    if (connector) connector->dispose();
  }
  // Takes the connector as an argument so that a test can put a second panel over the same one, as
  // when the page is opened anew.
  std::unique_ptr<AiAppsPanel> makePanel(ConnectorSettings *c) {
    return std::make_unique<AiAppsPanel>(
        c,
        [this](const QUrl &url) {
          // Recorded before the outcome is decided, so refused and throwing openings are listed in
          // `opened` too.
          opened.append(url.toString(QUrl::FullyEncoded));
          if (opener == Opener::throws) throw std::runtime_error("no handler");
          return opener == Opener::opens;
        },
        nullptr, clock);
  }

  // Looks among descendants only, so `under` itself is not matched. Names such as mcp-undo can
  // occur in several rows; pass the row to get the one inside it. The result is null when nothing
  // has that name or it is not a W.
  template <typename W = QWidget>
  W *find(const QString &key, const QWidget *under = nullptr) const {
    return (under ? under : &host)->findChild<W *>(key);
  }
  QWidget *appRow(McpClientKind kind) const { return find(u"mcp-client-"_s + mcpClientKindName(kind)); }
  // The app's row must exist, as it is dereferenced; null means the row is there without a
  // snippet.
  SnippetBox *snippetIn(McpClientKind kind) const { return appRow(kind)->findChild<SnippetBox *>(); }
  // A missing widget records a fatal failure but only leaves this helper, so the calling test
  // carries on. The view may rebuild its rows after a click, so look widgets up again afterwards
  // instead of keeping pointers.
  void tap(const QString &key) {
    QWidget *w = find(key);
    ASSERT_NE(w, nullptr) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4));
    settleEvents();
  }
  // Presses an app's connect button and waits for the connection to be handed over.
  void connectApp(McpClientKind kind) {
    tap(u"mcp-connect-"_s + mcpClientKindName(kind));
    // This works only because the click marks the setup busy before tap() returns; if it started
    // later, the wait would end at once with nothing handed over.
    waitUntil([this] { return !panel->setup()->busy(); });
  }
  // Call it only while the switch is off, since the tap toggles. enabled() follows the switch and
  // not the listening socket: it turns true even when no port binds, so the wait ends in that case
  // too.
  void turnOn() {
    tap(u"mcp-enabled"_s);
    waitUntil([this] { return connector->enabled(); });
  }
};

TEST_F(AiAppsPanelTest, NoPortBindsShowsTheStartMessageAndEveryConnectButtonStaysOff) {
  portsFree = false;
  EXPECT_TRUE(showsText(find(u"mcp-enabled"_s), u"Off. No assistant can reach your notes"_s));
  turnOn();
  EXPECT_TRUE(showsText(find(u"mcp-enabled"_s), u"Tuvo Notes couldn’t open a connection on this computer."_s));
  for (const McpClientKind kind : aiAppsPanelKinds()) {
    auto *button = find<QAbstractButton>(u"mcp-connect-"_s + mcpClientKindName(kind));
    ASSERT_NE(button, nullptr) << mcpClientKindName(kind).toStdString();
    EXPECT_FALSE(button->isEnabled()) << mcpClientKindName(kind).toStdString();
  }
  EXPECT_EQ(find(u"mcp-client-claudeDesktop"_s), nullptr) << "no row on this platform";

  // Off and on again with a port free: the message goes and the apps can be connected.
  tap(u"mcp-enabled"_s);
  EXPECT_TRUE(showsText(find(u"mcp-enabled"_s), u"Off. No assistant can reach your notes"_s));
  portsFree = true;
  turnOn();
  EXPECT_TRUE(showsText(find(u"mcp-enabled"_s), u"On this computer only"_s));
  EXPECT_TRUE(find<QAbstractButton>(u"mcp-connect-claudeCode"_s)->isEnabled());
}

TEST_F(AiAppsPanelTest, AConnectionShowsItsMaskedSnippetInItsOwnRowUntilTheNext) {
  turnOn();
  connectApp(McpClientKind::claudeCode);
  const QString command = QApplication::clipboard()->text();
  // The comparison stops before the port number, which the system chose.
  ASSERT_TRUE(command.startsWith(u"claude mcp add --transport http --scope user tuvo-notes http://127.0.0.1:"_s));
  // Everything after "Bearer " is the token plus one closing character, which chopped(1) takes
  // off.
  const QString token = command.section(u"Bearer "_s, 1).chopped(1);
  ASSERT_EQ(token.size(), 48);
  // Shows that the copied token is the live one and not just text of the right length.
  ASSERT_EQ(connector->clientForToken(token), u"claudeCode"_s);
  SnippetBox *box = snippetIn(McpClientKind::claudeCode);
  ASSERT_NE(box, nullptr);
  QString masked = command;
  // The mask is 5 + 12 + 3 = 20 characters for a token of 48, so the dots do not tell its length.
  // The 40 characters hidden are those from index 5 up to the last three, the same stretch the
  // check below looks for.
  masked.replace(token, token.left(5) + QString(12, u'•') + token.right(3));
  EXPECT_EQ(box->text(), masked);
  EXPECT_FALSE(box->text().contains(token.mid(5, 40))) << "nothing of the secret past the prefix but its last three";
  EXPECT_TRUE(showsText(appRow(McpClientKind::claudeCode), u"Copied. Paste it in Terminal, then ask Claude about your notes"_s));
  ASSERT_NE(find(u"mcp-copy-again"_s, appRow(McpClientKind::claudeCode)), nullptr);
  // Overwrites the clipboard so that the next check cannot pass on what the first copy left there.
  QApplication::clipboard()->setText(u"something else"_s);
  tap(u"mcp-copy-again"_s);
  EXPECT_EQ(QApplication::clipboard()->text(), command) << "copied again whole";

  // The setup keeps one connection at a time, so a second one takes the box away from the first
  // row. That app's token stays valid, which is why its row now waits and still offers to revoke.
  connectApp(McpClientKind::codex);
  EXPECT_EQ(snippetIn(McpClientKind::claudeCode), nullptr) << "the box moved to Codex";
  ASSERT_NE(snippetIn(McpClientKind::codex), nullptr);
  EXPECT_TRUE(snippetIn(McpClientKind::codex)->text().startsWith(u"[mcp_servers.tuvo-notes]"_s));
  EXPECT_TRUE(showsText(appRow(McpClientKind::claudeCode), u"Waiting for the app to connect"_s));
  EXPECT_NE(find(u"mcp-revoke-claudeCode"_s), nullptr);

  opener = Opener::opens;
  connectApp(McpClientKind::vsCode);
  EXPECT_TRUE(opened.last().startsWith(u"vscode:mcp/install?"_s));
  // Searches the whole host and not one row, so a box left behind in the Codex row would be caught
  // as well.
  EXPECT_EQ(host.findChild<SnippetBox *>(), nullptr) << "an opened link leaves nothing to copy again";
  EXPECT_TRUE(showsText(appRow(McpClientKind::vsCode), u"Opened VS Code. Confirm there to finish"_s));
  EXPECT_NE(find(u"mcp-connect-vsCode"_s), nullptr) << "its row offers to connect again";
  EXPECT_EQ(find(u"mcp-copy-again"_s), nullptr);

  // An opener that throws counts as one that did not open: the JSON is copied instead.
  opener = Opener::throws;
  connectApp(McpClientKind::cursor);
  EXPECT_TRUE(showsText(appRow(McpClientKind::cursor), u"Cursor didn’t open, so its JSON is copied instead"_s));
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"{\n  \"mcpServers\""_s));
  ASSERT_NE(snippetIn(McpClientKind::cursor), nullptr);
  EXPECT_FALSE(panel->setup()->busy());

  // Revoked, a row offers its app again.
  tap(u"mcp-revoke-claudeCode"_s);
  // Revoking finishes later than the click, so the test waits for the client to leave the
  // connector before it reads the row.
  waitUntil([this] { return !connector->clients().count(McpClientKind::claudeCode); });
  EXPECT_TRUE(showsText(appRow(McpClientKind::claudeCode), u"Paste one command in Terminal"_s));
  EXPECT_NE(find(u"mcp-connect-claudeCode"_s), nullptr);
  EXPECT_FALSE(connector->clientForToken(token));
}

TEST_F(AiAppsPanelTest, WhileAConnectionIsMadeNoOtherCanStartAndTurningOffThenShowsNoSnippet) {
  turnOn();
  keyring.hold = true;  // the token's record waits on the keyring
  tap(u"mcp-connect-codex"_s);
  // The token is still held at the keyring here, so the loop below sees the buttons during the
  // connection and not after it.
  ASSERT_TRUE(panel->setup()->busy());
  for (const McpClientKind kind : aiAppsPanelKinds())
    EXPECT_FALSE(find(u"mcp-connect-"_s + mcpClientKindName(kind))->isEnabled()) << mcpClientKindName(kind).toStdString();
  QApplication::clipboard()->setText(u"before"_s);
  // Switches off between the request for the token and its arrival, the one moment when a finished
  // token has no running connector to be used with.
  tap(u"mcp-enabled"_s);
  EXPECT_FALSE(connector->enabled());
  keyring.hold = false;
  keyring.release();
  waitUntil([this] { return !panel->setup()->busy(); });
  EXPECT_EQ(host.findChild<SnippetBox *>(), nullptr);
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s) << "nothing copied once the connector stopped";
  // The snippet is dropped but the token is not: it stays recorded, so its row waits for the app
  // like any other connected one.
  EXPECT_EQ(connector->clients().count(McpClientKind::codex), 1u) << "the token was made";
  EXPECT_TRUE(showsText(appRow(McpClientKind::codex), u"Waiting for the app to connect"_s));
}

// The snippet belongs to the panel and not to its views, so a second view of the same panel shows
// the same box. A second panel on the same connector knows that a token exists, but has no snippet
// for it.
TEST_F(AiAppsPanelTest, TheSetupLastsAsLongAsThePageAndNoLonger) {
  turnOn();
  connectApp(McpClientKind::other);
  // The page draws its sections again: the same box.
  QWidget again;
  QWidget *redrawn = panel->view(&again);
  ASSERT_NE(redrawn->findChild<SnippetBox *>(), nullptr);
  EXPECT_EQ(redrawn->findChild<SnippetBox *>()->text(), snippetIn(McpClientKind::other)->text());
  // A page opened anew: the app waits, the snippet and its token are gone from the screen.
  std::unique_ptr<AiAppsPanel> reopened = makePanel(connector.get());
  QWidget fresh;
  QWidget *view = reopened->view(&fresh);
  EXPECT_EQ(view->findChild<SnippetBox *>(), nullptr);
  EXPECT_TRUE(showsText(view->findChild<QWidget *>(u"mcp-client-other"_s), u"Waiting for the app to connect"_s));
  EXPECT_NE(view->findChild<QWidget *>(u"mcp-revoke-other"_s), nullptr);
}

TEST_F(AiAppsPanelTest, TheNewestEightCallsAreListedAndUndoOnlyWhereItStillHolds) {
  turnOn();
  (void)testing::awaitTask(connector->makeConnectorToken(McpClientKind::other));
  // Making a token is not a call, so it adds no activity line.
  EXPECT_EQ(find(u"mcp-activity-0"_s), nullptr);
  EXPECT_TRUE(showsText(appRow(McpClientKind::other), u"Waiting for the app to connect"_s));
  int undone = 0;
  // Calls 0 to 10 are recorded a minute apart and listed newest first, so row r shows call 10 - r
  // and row 7 shows call 3. Only calls 9 and 10 carry an undo, and only that of call 9 still
  // holds. Call 8 is the refused one, which puts it in row 2.
  for (int i = 0; i < 11; ++i) {
    std::shared_ptr<ToolUndo> undo;
    if (i >= 9) undo = std::make_shared<ToolUndo>(ToolUndo{[i] { return i == 9; }, [&undone] { ++undone; }});
    clock.advance(std::chrono::minutes(1));
    connector->recordUse(u"other"_s, u"Call %1"_s.arg(i), i == 8, undo);
  }
  for (int row = 0; row < 8; ++row) ASSERT_NE(find(u"mcp-activity-%1"_s.arg(row)), nullptr) << row;
  EXPECT_EQ(find(u"mcp-activity-8"_s), nullptr) << "only the newest eight";
  EXPECT_TRUE(showsText(find(u"mcp-activity-0"_s), u"Call 10"_s));
  EXPECT_TRUE(showsText(find(u"mcp-activity-0"_s), u"Another app"_s));
  EXPECT_EQ(find(u"mcp-undo"_s, find(u"mcp-activity-0"_s)), nullptr) << "its undo no longer holds";
  EXPECT_NE(find(u"mcp-undo"_s, find(u"mcp-activity-1"_s)), nullptr);
  EXPECT_NE(find(u"mcp-activity-refused"_s, find(u"mcp-activity-2"_s)), nullptr);
  EXPECT_EQ(find(u"mcp-activity-refused"_s, find(u"mcp-activity-1"_s)), nullptr);
  EXPECT_TRUE(showsText(appRow(McpClientKind::other), u"Connected · used just now"_s));
  clock.advance(std::chrono::minutes(5));
  // Moving the clock alone redraws nothing; this use does, and row 0 then shows its new age.
  connector->recordUse(u"other"_s, std::nullopt, false, {});  // a use without a line, as tools/list: no new row
  EXPECT_TRUE(showsText(find(u"mcp-activity-0"_s), u"5 min ago"_s));

  QTest::mouseClick(find(u"mcp-undo"_s, find(u"mcp-activity-1"_s)), Qt::LeftButton);
  settleEvents();
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(find(u"mcp-undo"_s, find(u"mcp-activity-1"_s)), nullptr) << "a change is taken back once";

  tap(u"mcp-clear-activity"_s);
  EXPECT_EQ(find(u"mcp-activity-0"_s), nullptr);
  EXPECT_TRUE(connector->activity().isEmpty());
  // Clearing reaches the store as well: an empty list is written over the old one.
  EXPECT_EQ(stored(u"mcp.activity.v1"), u"[]"_s);
}

TEST_F(AiAppsPanelTest, AllowChangesCannotFlipWhileTheConnectorIsOff) {
  // Set through the connector while it is off, so the row has a stored value to show that no tap
  // put there.
  connector->setWrites(true);
  auto *writes = find<SettingsSwitchRow>(u"mcp-allow-changes"_s);
  ASSERT_NE(writes, nullptr);
  EXPECT_TRUE(writes->value()) << "the stored value shows";
  EXPECT_FALSE(writes->isEnabled());
  // A disabled widget ignores mouse events, so the value must still be on afterwards.
  tap(u"mcp-allow-changes"_s);
  EXPECT_TRUE(connector->writes());
  turnOn();
  // Looked up again, because turning on redraws the view and `writes` may point to a row that is
  // gone.
  EXPECT_TRUE(find(u"mcp-allow-changes"_s)->isEnabled());
  tap(u"mcp-allow-changes"_s);
  EXPECT_FALSE(connector->writes());
  EXPECT_FALSE(find<SettingsSwitchRow>(u"mcp-allow-changes"_s)->value());
}

TEST_F(AiAppsPanelTest, WithoutAConnectorThePanelSaysWhereAssistantsConnect) {
  AiAppsPanel none(nullptr, {});
  QWidget parent;
  QWidget *view = none.view(&parent);
  EXPECT_EQ(view->objectName(), u"mcp-apps"_s);
  EXPECT_TRUE(showsText(view, u"AI apps"_s));
  EXPECT_TRUE(showsText(view, u"Assistants connect through Tuvo Notes on this computer."_s));
  EXPECT_EQ(view->findChild<QWidget *>(u"mcp-enabled"_s), nullptr);

  const QList<SettingsSearchEntry> without = none.searchEntries();
  ASSERT_EQ(without.size(), 1);
  EXPECT_EQ(without[0].key, u"mcp-apps"_s);
  EXPECT_TRUE(without[0].keywords.contains(u"model context protocol"_s));
  // Writes are on while the connector is off, so the two search values below differ and cannot be
  // mixed up unnoticed.
  connector->setWrites(true);
  const QList<SettingsSearchEntry> with = panel->searchEntries();
  ASSERT_EQ(with.size(), 3);
  EXPECT_EQ(with[0].key, u"mcp-enabled"_s);
  EXPECT_EQ(with[0].value, u"Off"_s);
  EXPECT_EQ(with[1].value, u"On"_s);
  EXPECT_EQ(with[2].key, u"mcp-connect"_s);
  EXPECT_TRUE(with[2].keywords.contains(u"revoke"_s));
  for (const SettingsSearchEntry &e : with) EXPECT_EQ(e.group, u"AI apps"_s);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Each case leaves the lower-ranked conditions set, so the table proves precedence and not just
// wording: off wins over a failed start and a move, a failed start wins over a move, and the plain
// text is left for when nothing else applies.
TEST(ConnectorStateText, OffThenWhyItDidNotStartThenMovedThenOn) {
  const std::optional<QString> failed = u"Tuvo Notes couldn’t open a connection on this computer."_s;
  const struct {
    bool enabled;
    std::optional<QString> startMessage;
    bool moved;
    QString shown;
  } cases[] = {
      {false, failed, true, u"Off. No assistant can reach your notes"_s},
      {true, failed, true, *failed},
      {true, std::nullopt, true, u"Moved, because the old spot was taken. Connect your apps again"_s},
      {true, std::nullopt, false, u"On this computer only"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(connectorStateText(c.enabled, c.startMessage, c.moved), c.shown);
}

}  // namespace
}  // namespace tuvo
