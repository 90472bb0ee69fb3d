/*
 * Ann's side is the real application started by the base fixture, while Bo is only a scripted HTTP
 * client and a socket whose messages are written by hand. A test first calls boJoins, which shares
 * the note, accepts the invite and subscribes, then passes the returned bundle to boIsIn and
 * boLeaves. Both sides meet in the space: its id addresses each presence message and its key seals
 * the caret payload.
 */
#pragma once

// Two accounts in one shared note: the running application as Ann over the stand-in, and Bo
// as a second device on the sync socket who says where his caret is.
#include "account/crypto/sealed_box.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "core/json/json.h"
#include "editor/note/views/note_editor.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "sync/engine/sync_engine.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace tuvo {

class AppCoEditorsTest : public StandInAppTest {
protected:
  void SetUp() override { startSignedIn(); }
  // Dereferences what the session controller holds, so it needs the signed-in state that SetUp
  // establishes; the same goes for engine().
  sharing::SharingController &sharing() { return *app->account()->controller().sharing(); }
  sync::SyncEngine &engine() { return *app->account()->controller().engine(); }
  // Hidden editors of the same note are passed over; null when none is visible.
  NoteEditor *editorOf(const QString &noteId) {
    for (NoteEditor *editor : app->window()->findChildren<NoteEditor *>())
      if (editor->noteId() == noteId && editor->isVisible()) return editor;
    return nullptr;
  }

  // Ann shares the note with Bo, whose device accepts and listens on the sync socket.
  struct BoInSpace {
    sharing::Space space;
    std::unique_ptr<standin::testing::ScriptedClient> client;
    QString id;
    QByteArray key;
    // Built from *client and declared after it, so it is destroyed first.
    std::unique_ptr<standin::testing::SocketClient> socket;
  };
  BoInSpace boJoins(const QString &noteId) {
    BoInSpace bo;
    bo.space = testing::awaitTask(
        sharing().shareNoteWithPerson(noteId, QStringLiteral("bo@example.org"), sharing::SpaceRole::member));
    bo.client = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), QStringLiteral("dev-bo"));
    bo.id = bo.client->signIn(server.service(), QStringLiteral("bo@example.org"));
    // EXPECT, not ASSERT, because this method returns a value: a refused accept is recorded and
    // the steps below still run.
    EXPECT_EQ(
        bo.client->call("POST", QStringLiteral("invites/") + bo.space.invites.first().token + QStringLiteral("/accept"))
            .status,
        200);
    testing::awaitTask(sharing().refreshAll());
    // Bo's key is read from Ann's own space store, not obtained through Bo's client; a missing key
    // becomes an empty array, which the next check reports.
    bo.key = app->account()->controller().spaces()->spaceKey(bo.space.id).value_or(QByteArray());
    EXPECT_FALSE(bo.key.isEmpty());
    bo.socket = std::make_unique<standin::testing::SocketClient>(*bo.client);
    EXPECT_TRUE(bo.socket->connected());
    bo.socket->send(
        {{QStringLiteral("t"), QStringLiteral("sub")}, {QStringLiteral("spaces"), json::Object{{bo.space.id, 0}}}});
    (void)bo.socket->drain(200);
    return bo;
  }
  // Bo's device says he is in the note, his caret at `at` of `text`.
  void boIsIn(const BoInSpace &bo, const QString &noteId, qsizetype at, const QString &text) {
    // Ann's engine computes the position for Bo. Passing `at` as both ends makes a caret, not a
    // range: 5 gives 5 to 5. Without a result the message still goes out as active, just with no
    // "sel".
    const std::optional<sync::PresenceSelection> sel = engine().presenceSelection(noteId, at, at, text);
    json::Object payload{{QStringLiteral("noteId"), noteId}, {QStringLiteral("v"), 2}};
    if (sel) payload.insert(QStringLiteral("sel"), json::Array{sel->anchor.toJson(), sel->focus.toJson()});
    bo.socket->send(
        {{QStringLiteral("t"), QStringLiteral("presence")},
         {QStringLiteral("spaceId"), bo.space.id},
         {QStringLiteral("active"), true},
         {QStringLiteral("payload"), crypto::sealBytes(json::encode(json::Value(payload)).toUtf8(), bo.key).toJson()}});
  }
  static void boLeaves(const BoInSpace &bo) {
    // Leaving carries no caret, so the payload is a plain empty object and the key is not used.
    bo.socket->send({{QStringLiteral("t"), QStringLiteral("presence")},
                     {QStringLiteral("spaceId"), bo.space.id},
                     {QStringLiteral("active"), false},
                     {QStringLiteral("payload"), json::Object{}}});
  }
};

}  // namespace tuvo
