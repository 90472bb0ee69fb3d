// The assistant's chats in the whole application: read once the notes are in, kept across a
// restart, and carried to the service only as sealed records.
#include "ai/chats/chat_store.h"
#include "app/views/testdata/app_devices.h"
#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::AppDevice;

// The title and the message each hold a rare word, "Marmalade" and "quincejelly", that the test
// searches for in what the server received. Change either here and the searches below must change
// with it, or they pass without checking anything.
Chat secretChat() {
  Chat c;
  c.id = u"6a1b7a0c-3f55-4d0e-9e1a-2b5c7d8e9f01"_s;
  c.title = u"Marmalade plans"_s;
  c.createdAt = c.updatedAt = c.titleAt = c.modelAt = Instant::fromMillis(1'767'000'000'000);
  c.model = cloudModelOption();
  c.messages = {ChatMessage{u"0b6d2f1e-1c3a-4b5d-8e7f-9a0b1c2d3e4f"_s, TuvoRole::user, u"Where is the quincejelly recipe?"_s,
                            c.createdAt, {}, 0, std::nullopt, std::nullopt}};
  return c;
}

class AppChatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    server.service().limits().codeResendAfter = std::chrono::seconds(0);
  }
  // Declared before the home, and both outlive the device, a local of the test body: the
  // application is gone before the server it talks to.
  standin::StandInServer server;
  ScopedAppDataHome home;
};

TEST_F(AppChatsTest, ChatsLoadAfterTheNotesSyncSealedAndSurviveARestart) {
  AppDevice device(server);
  device.start();
  device.signIn(server, u"ann@example.org"_s, true);
  ChatStore &chats = device.app->chats();
  chats.putChat(secretChat());

  const QString userId = device.controller().user()->id;
  // The wait ends at two records or more, so the exact count is checked apart from it, on the
  // account looked up afresh.
  waitUntil([&] {
    const standin::Account *account = server.service().account(userId);
    return account && account->records.size() >= 2;
  });
  const standin::Account *account = server.service().account(userId);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->records.size(), 2) << "the head and the one part";
  // The whole record is encoded, so a readable word in any of its fields is found, not just in the
  // sealed part.
  for (const standin::StoredRecord &stored : account->records) {
    const QString text = json::encode(stored.record);
    EXPECT_FALSE(text.contains(u"Marmalade"_s) || text.contains(u"quincejelly"_s)) << "sealed";
  }
  // The bodies sent are searched too, since a request can carry text that no stored record keeps.
  for (const auto &request : server.service().requestLog())
    EXPECT_FALSE(request.body.contains("quincejelly") || request.body.contains("Marmalade")) << request.path.toStdString();

  // The first application quits before a second one is built over the same folder, keyring and
  // channels.
  device.quit();
  AppEntryOptions options = standInAppOptions(device.channels, device.keyring, device.link.baseUrl());
  options.folder = device.dir.path();
  device.app = std::make_unique<AppEntry>(QStringList{}, options);
  const QFuture<void> started = device.app->start();
  // A small settings file may be read at once; when it is not, the chats wait for the notes.
  if (!device.app->notes().isLoaded()) {
    EXPECT_TRUE(device.app->chats().chats().isEmpty()) << "nothing before the notes have loaded";
    EXPECT_FALSE(device.app->chats().isLoaded());
  }
  // The size is asserted first because the next line indexes the first chat.
  waitFor(started);
  ASSERT_EQ(device.app->chats().chats().size(), 1);
  EXPECT_EQ(device.app->chats().chats()[0].messages[0].text, u"Where is the quincejelly recipe?"_s);
}

}  // namespace
}  // namespace tuvo
