/*
 * Exercises the connector settings against a JSON file on disk, with random numbers, port binding
 * and mostly the keyring replaced by scripted ones. Each test sets up the draws and taken ports,
 * acts, and often restarts to see what was really saved. start() builds the settings and waits for
 * their load, while restart() first tears them down and reopens the file.
 */
#include "ai/connector/connector_settings.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "core/json/json.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

#include "testing/account/memory_secure_storage.h"
#include "testing/account/private_keyring.h"
#include "testing/model/record_store_fixture.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::awaitTask;

class ConnectorSettingsTest : public testing::RecordStoreFixture {
protected:
  MemorySecureStorage keyring;
  KeyringWarning warning;
  std::unique_ptr<SecureStore> secrets;
  QList<quint32> draws;  // handed out in turn; then 0
  QSet<quint16> taken;
  QList<quint16> tried;
  std::unique_ptr<ConnectorSettings> settings;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    testing::waitFor(file->load());
  }
  // Without a storage argument the in-memory keyring is used. When the file says enabled, the load
  // in here already binds a port, so draws and taken must be set beforehand.
  void start(SecureStorage *storage = nullptr) {
    secrets = std::make_unique<SecureStore>(storage ? *storage : keyring, warning);
    ConnectorSettingsOptions o;
    o.file = file.get();
    o.secrets = secrets.get();
    o.scheduler = &scheduler;
    // The modulo keeps a scripted number below the bound, as the settings expect of their random
    // source.
    o.random = [this](quint32 bound) { return draws.isEmpty() ? 0u : draws.takeFirst() % bound; };
    // Taken ports refuse; a free one binds any port, the settings keep the one asked for.
    o.listen = [this](QTcpServer &server, quint16 port) {
      tried.append(port);
      return !taken.contains(port) && server.listen(QHostAddress::LocalHost, 0);
    };
    settings = std::make_unique<ConnectorSettings>(std::move(o));
    awaitTask(settings->load());
  }
  // The settings go first, because they hold plain pointers to the file and the secrets that are
  // replaced next. The flush brings waiting writes to disk before the file is read anew.
  void restart(SecureStorage *storage = nullptr) {
    settings.reset();
    testing::waitFor(file->flush());
    openFile();
    testing::waitFor(file->load());
    start(storage);
  }
};

TEST_F(ConnectorSettingsTest, PortsAreDrawnSavedAndMoved) {
  start();
  // 5 gives port 40005, which is taken, and 7 gives 40007. The 9 is drawn as well but never tried,
  // since all candidates are drawn before the first bind.
  draws = {5, 7, 9};
  taken = {40005};
  awaitTask(settings->setEnabled(true));
  EXPECT_EQ(tried, (QList<quint16>{40005, 40007})) << "no saved port: only drawn ones";
  EXPECT_EQ(settings->savedPort(), 40007);
  EXPECT_FALSE(settings->portMoved());
  EXPECT_EQ(settings->endpointUrl(), u"http://127.0.0.1:40007/mcp"_s);
  EXPECT_TRUE(stored(ConnectorSettings::kSettingsKey).contains(u"\"port\":40007"_s));

  // The saved port is now taken and the first draw gives 40011. No setEnabled is needed: the
  // stored switch makes the load start the server.
  taken = {40007};
  draws = {11};
  tried.clear();
  restart();
  EXPECT_EQ(tried.first(), 40007) << "the saved port first";
  EXPECT_EQ(settings->savedPort(), 40011);
  EXPECT_TRUE(settings->portMoved());

  awaitTask(settings->setEnabled(false));
  EXPECT_FALSE(settings->portMoved());
  EXPECT_FALSE(settings->endpointUrl());
  // With no draws left each number is 0, so all twelve drawn candidates are port 40000. Together
  // with the saved 40011 that makes thirteen refused attempts.
  taken = {40011, 40000};
  tried.clear();
  awaitTask(settings->setEnabled(true));
  EXPECT_EQ(tried.size(), 13) << "the saved port and twelve drawn";
  EXPECT_EQ(settings->startError(), u"Tuvo Notes couldn’t open a connection on this computer."_s);
  EXPECT_TRUE(settings->enabled()) << "the switch stays on";
}

TEST_F(ConnectorSettingsTest, TokensActivityAndUndo) {
  start();
  // One number per token byte. The second token below uses 1 instead of 255, so the two are sure
  // to differ.
  draws = QList<quint32>(32, 255);
  const QString first = awaitTask(settings->makeConnectorToken(McpClientKind::claudeCode));
  // Five characters of prefix and 43 for 32 bytes in unpadded base64.
  EXPECT_EQ(first.size(), 48);
  EXPECT_TRUE(first.startsWith(u"tuvo_"_s));
  EXPECT_EQ(settings->clientForToken(first), u"claudeCode"_s);
  settings->recordUse(u"claudeCode"_s, std::nullopt, false, nullptr);
  EXPECT_TRUE(settings->clients().at(McpClientKind::claudeCode).lastUsed);

  draws = QList<quint32>(32, 1);
  const QString second = awaitTask(settings->makeConnectorToken(McpClientKind::claudeCode));
  EXPECT_FALSE(settings->clientForToken(first)) << "a new token retires the old one";
  // A new token starts a new client record, so the earlier use is forgotten too.
  EXPECT_FALSE(settings->clients().at(McpClientKind::claudeCode).lastUsed);
  EXPECT_EQ(settings->clientForToken(second), u"claudeCode"_s);

  int undone = 0;
  // One more than the log keeps. Each undo adds its own index, which shows which one ran: the
  // latest adds 50, and running it twice would give 100.
  for (int i = 0; i < 51; ++i) {
    auto undo = std::make_shared<ToolUndo>(ToolUndo{[] { return true; }, [&undone, i] { undone += i; }});
    settings->recordUse(u"claudeCode"_s, u"Line %1"_s.arg(i), i % 2 == 0, undo);
  }
  ASSERT_EQ(settings->activity().size(), 50);
  EXPECT_EQ(settings->activity().front().text, u"Line 50"_s);
  EXPECT_EQ(settings->activity().back().text, u"Line 1"_s) << "the 51st drops the oldest";
  // A copy, so it can still be passed in after the log has changed; the undo is found by its
  // serial.
  const ConnectorActivity latest = settings->activity().front();
  EXPECT_TRUE(settings->canUndo(latest));
  settings->undoActivity(latest);
  settings->undoActivity(latest);
  EXPECT_EQ(undone, 50) << "taken back once";
  EXPECT_FALSE(settings->canUndo(latest));

  restart();
  EXPECT_EQ(settings->activity().size(), 50);
  EXPECT_TRUE(settings->activity().front().refused);
  EXPECT_FALSE(settings->activity()[1].refused);
  EXPECT_EQ(settings->clientForToken(second), u"claudeCode"_s) << "the hash survives a restart";

  awaitTask(settings->forgetClient(McpClientKind::claudeCode));
  EXPECT_FALSE(settings->clientForToken(second));
  settings->clearActivity();
  EXPECT_EQ(stored(ConnectorSettings::kActivityKey), u"[]"_s);
}

TEST_F(ConnectorSettingsTest, DamagedStoresLoadWhatReads) {
  // The switch and the port have the wrong type and "robot" is no known kind, while writes and the
  // second log line are fine.
  writeFile(u"{\"mcp.v1\":{\"enabled\":\"yes\",\"writes\":true,\"port\":\"80\"},"
            "\"mcp.activity.v1\":[{\"client\":\"robot\",\"text\":\"x\",\"at\":1},{\"client\":\"codex\",\"text\":\"kept\",\"at\":2}]}"_s);
  openFile();
  testing::waitFor(file->load());
  // The hash "ab" loads because only its type is checked, not its length. The second item has a
  // number for its kind and is skipped.
  keyring.entries.insert(u"mcp.clients.v1"_s, u"[{\"kind\":\"codex\",\"hash\":\"ab\",\"created\":1},{\"kind\":7}]"_s);
  start();
  EXPECT_FALSE(settings->enabled()) << "only exactly true";
  EXPECT_TRUE(settings->writes());
  EXPECT_FALSE(settings->savedPort());
  ASSERT_EQ(settings->activity().size(), 1);
  EXPECT_EQ(settings->activity()[0].text, u"kept"_s);
  EXPECT_EQ(settings->clients().size(), 1u);

  // The settings entry is still in the file, so the restart does ask the keyring; the empty list
  // comes from the failed read.
  keyring.failAll = true;
  restart();
  EXPECT_TRUE(settings->clients().empty()) << "an unreadable keyring: every token refused";
}

// Built on first use and then shared by later callers in the process.
PrivateKeyring &connectorKeyring() {
  static PrivateKeyring keyring;
  return keyring;
}

TEST_F(ConnectorSettingsTest, TheSystemKeyringKeepsOnlyHashes) {
  ASSERT_TRUE(connectorKeyring().running());
  KeychainSecureStorage system(u"tuvo-notes-connector-test"_s);
  start(&system);
  const QString token = awaitTask(settings->makeConnectorToken(McpClientKind::other));
  // A second storage object under the same name reads the entry back, so the check sees what the
  // keyring holds and not something the first object remembers.
  KeychainSecureStorage reader(u"tuvo-notes-connector-test"_s);
  const SecureStorageReply held = resultOf(reader.read(u"mcp.clients.v1"_s));
  ASSERT_EQ(held.kind, SecureStorageReply::Kind::ok);
  EXPECT_FALSE(held.value.contains(token));
  // Skips the five-character prefix, to catch a token stored without it.
  EXPECT_FALSE(held.value.contains(token.mid(5, 20)));
  // 64 hex digits are the 32 bytes of a SHA-256.
  EXPECT_TRUE(QRegularExpression(u"\"hash\":\"[0-9a-f]{64}\""_s).match(held.value).hasMatch());
  restart(&system);
  EXPECT_EQ(settings->clientForToken(token), u"other"_s);
}

}  // namespace
}  // namespace tuvo
