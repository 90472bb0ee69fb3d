// The running application answers who may change a note of a space from the signed-in
// account's sharing controller: a viewer's note opens read-only, a member's for editing.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "core/json/json.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "ui/home/views/note_pane_editors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Runs the application against a server inside the test process and checks whether one note may be
// edited as its space's role changes. The fixture prepares the data directory, server and options,
// and the test then builds the application from them. Ann acts through the application's
// controllers, while Bo talks to the same server through a scripted client, so Ann's side learns
// of Bo's changes when it refreshes. The same check runs three times: as viewer, as member and
// after signing out.
class AppSharingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the test body builds AppEntry, so the application starts with the temporary
    // directory as its data home.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ASSERT_TRUE(server.listen());
    options.channels = &channels;
    options.testHarness = true;
    options.keyring = &keyring;
    ServiceEndpoints endpoints;
    // Read after listen() has succeeded; all four hosts lead to the one local server.
    endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
        server.baseUrl();
    endpoints.deadline = 2s;
    options.endpoints = endpoints;
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", previousXdg); }

  QTemporaryDir home;
  // Initialised while the fixture is constructed, before SetUp overwrites the variable, so
  // TearDown has the earlier value to put back.
  const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
  standin::StandInServer server;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  AppEntryOptions options;
};

TEST_F(AppSharingTest, ANoteOfAnotherAccountsSpaceFollowsTheRoleItGives) {
  const QString ann = u"ann@example.org"_s;
  // The options hold pointers to the fixture's channels and keyring, which outlive this local.
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  session::SessionController &controller = app.account()->controller();
  waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
  ASSERT_TRUE(tuvo::testing::awaitTask(controller.sendSignInCode(ann)));
  // The code is taken straight from the server's service, so the request above must have finished
  // first.
  tuvo::testing::awaitTask(controller.signInWithCode(server.service().latestCode(ann), ann));
  ASSERT_TRUE(tuvo::testing::awaitTask(controller.createKeys(u"correct horse battery staple"_s)).has_value());
  sharing::SharingController *sharing = controller.sharing();
  ASSERT_NE(sharing, nullptr);

  // Bo shares a space with Ann as a viewer; Ann accepts.
  standin::testing::ScriptedClient bo(server.baseUrl(), u"dev-bo"_s);
  (void)bo.signIn(server.service(), u"bo@example.org"_s);
  const json::Object sealed{{u"v"_s, 1}, {u"epk"_s, u"AAAA"_s}, {u"n"_s, u"AAAA"_s}, {u"ct"_s, u"AAAA"_s}};
  const standin::testing::Reply made =
      bo.call("POST", u"spaces"_s, json::Object{{u"name"_s, u"With ann"_s}, {u"spaceKey"_s, sealed}});
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  const QString spaceId = made.json[u"id"].toString();
  ASSERT_EQ(bo.call("POST", u"spaces/"_s + spaceId + u"/invites"_s,
                    json::Object{{u"email"_s, ann}, {u"role"_s, u"viewer"_s}})
                .status,
            200);
  // Bo's calls changed only the server; this refresh brings the invite, and the token needed to
  // accept it, to Ann's side.
  tuvo::testing::awaitTask(sharing->refreshAll());
  ASSERT_EQ(controller.spaces()->receivedInvites().size(), 1);
  const QString token = controller.spaces()->receivedInvites().first().token;
  (void)tuvo::testing::awaitTask(sharing->acceptInvite(token));

  const Note made0 = app.notes().createNote(u"From bo"_s);
  // The note is made in Ann's own store, and a changed copy with the space's id ties it to Bo's
  // space. Bo's client never sends it.
  app.notes().updateMany({made0->id}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  });
  // Looks the note up anew at each call, so every check sees its current state. The result is
  // dereferenced, so the note must still be in the store, even after signing out.
  const auto editable = [&] { return app.paneEditors()->isEditable(*app.notes().findNote(made0->id)); };
  ASSERT_NE(app.paneEditors(), nullptr);
  EXPECT_FALSE(editable());

  const QString annId = controller.spaces()->accountId();
  // Bo raises the role on the server from viewer to member; the note is checked again only after
  // Ann's next refresh.
  ASSERT_EQ(bo.call("PUT", u"spaces/"_s + spaceId + u"/members/"_s + annId, json::Object{{u"role"_s, u"member"_s}})
                .status,
            200);
  tuvo::testing::awaitTask(sharing->refreshAll());
  EXPECT_TRUE(editable());

  tuvo::testing::awaitTask(controller.signOut());
  EXPECT_FALSE(editable()) << "nobody signed in: notes of a space are read-only";
  waitFor(app.saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
