// What sharing and the account tell the person in the running application over the stand-in:
// a viewer's note says so where it is edited, and addresses and names too long to use are
// refused in words before anything is sent.
#include "account/crypto/sealed_box.h"
#include "account/screens/views/account_card.h"
#include "account/screens/views/profile_editor.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "core/json/json.h"
#include "editor/note/views/editor_info_row.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "testing/kit/menu_probe.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/voice/await_task.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppShareStateTest : public StandInAppTest {
protected:
  void SetUp() override { startSignedIn(); }
  sharing::SharingController &sharing() { return *app->account()->controller().sharing(); }
  template <typename T>
  T *shown(const QString &key) {
    for (T *w : app->window()->findChildren<T *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  int requests(const QByteArray &method, const QString &start) {
    int n = 0;
    for (const standin::LoggedRequest &r : server.service().requestLog())
      if (r.method == method && r.path.startsWith(start)) ++n;
    return n;
  }
  // Bo's space, joined by Ann as a viewer.
  QString joinedBosSpaceAsViewer() {
    bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
    (void)bo->signIn(server.service(), u"bo@example.org"_s);
    const json::Object sealed{{u"v"_s, 1}, {u"epk"_s, u"AAAA"_s}, {u"n"_s, u"AAAA"_s}, {u"ct"_s, u"AAAA"_s}};
    const standin::testing::Reply made =
        bo->call("POST", u"spaces"_s, json::Object{{u"name"_s, u"With ann"_s}, {u"spaceKey"_s, sealed}});
    const QString spaceId = made.json[u"id"].toString();
    EXPECT_EQ(bo->call("POST", u"spaces/"_s + spaceId + u"/invites"_s,
                       json::Object{{u"email"_s, u"ann@example.org"_s}, {u"role"_s, u"viewer"_s}})
                  .status,
              200);
    testing::awaitTask(sharing().refreshAll());
    const auto invites = app->account()->controller().spaces()->receivedInvites();
    EXPECT_EQ(invites.size(), 1);
    if (!invites.isEmpty()) (void)testing::awaitTask(sharing().acceptInvite(invites.first().token));
    return spaceId;
  }
  ShareDialog *openShareDialog(const QString &noteId) {
    app->home()->openNoteById(noteId);
    settleEvents();
    AppIconButton *more = app->homeView()->header()->moreButton();
    if (!more) return nullptr;
    QTest::mouseClick(more, Qt::LeftButton);
    MenuView *menu = testing::shownMenuIn(*app->window());
    if (!menu || !testing::pressMenuEntry(*menu, u"page-more-share"_s)) return nullptr;
    ShareDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = shown<ShareDialog>(u"share-dialog"_s)) != nullptr; });
    return dialog;
  }
  std::unique_ptr<standin::testing::ScriptedClient> bo;
};

TEST_F(AppShareStateTest, AViewersNoteSaysViewOnlyInItsStatusLine) {
  const QString spaceId = joinedBosSpaceAsViewer();
  ASSERT_TRUE(app->account()->controller().spaces()->find(spaceId));
  // The note as Ann's pull hands it over.
  const Note theirs = app->notes().createNote(u"Trip from bo\nDays and trains"_s);
  app->notes().updateMany({theirs->id}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  });
  app->window()->resize(1200, 800);
  app->home()->openNoteById(theirs->id);
  EditorInfoRow *row = nullptr;
  waitUntil([&] {
    row = shown<EditorInfoRow>({});
    return row && row->inputs().readOnlyLabel.has_value();
  });
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->inputs().readOnlyLabel, u"View only"_s);
  EXPECT_TRUE(row->shownKeys().contains(u"view-only-status"_s)) << row->shownKeys().join(u", ").toStdString();
}

TEST_F(AppShareStateTest, AnAddressTooLongForMailIsRefusedBeforeAnythingIsSent) {
  const QString noteId = app->notes().createNote(u"Plans\nfor the trip"_s)->id;
  ShareDialog *dialog = openShareDialog(noteId);
  ASSERT_NE(dialog, nullptr);
  server.service().clearRequestLog();
  const QString address = QString(5000, u'a') + u"@example.org"_s;
  ASSERT_EQ(address.size(), 5012);
  QLineEdit *field = dialog->emailField();
  field->setFocus();
  field->insert(address);
  QTest::keyClick(field, Qt::Key_Return);
  waitUntil([&] { return dialog->model().error().has_value(); });
  EXPECT_EQ(dialog->model().error(),
            u"“"_s + address.left(30) + u"…"_s + address.right(30) + u"” isn’t an email address."_s);
  EXPECT_EQ(requests("POST", u"spaces"_s), 0);
  EXPECT_FALSE(app->notes().findNote(noteId).value()->spaceId);
  if (QPushButton *done = shown<QPushButton>(u"share-done"_s)) done->click();
  waitUntil([&] { return shown<ShareDialog>(u"share-dialog"_s) == nullptr; });
}

// The application ends while the share dialog is open with the focus in its address field: the
// window closes on its way out and loses its activation, and the dialog is not built again over
// parts that are already going.
TEST_F(AppShareStateTest, EndingTheAppWithTheShareDialogOpenEndsCleanly) {
  const QString noteId = app->notes().createNote(u"Plans\nfor the trip"_s)->id;
  ShareDialog *dialog = openShareDialog(noteId);
  ASSERT_NE(dialog, nullptr);
  QLineEdit *field = dialog->emailField();
  app->window()->activateWindow();
  field->setFocus();
  waitUntil([&] { return field->hasFocus(); });
  ASSERT_TRUE(field->hasFocus());
  const QPointer<ShareDialog> held(dialog);
  waitFor(app->saveBeforeQuit());
  app.reset();
  EXPECT_TRUE(held.isNull());
}

// A person waiting to join through the link is found where the space is managed, not only in
// a toast: in the share dialog's people, and on the Shared page, which opens the group's dialog
// with the link's approval switch even before anyone asks.
TEST_F(AppShareStateTest, JoinRequestsAndTheGroupDialogAreReachableWhereTheSpaceIsManaged) {
  session::SessionController &session = app->account()->controller();
  const QString noteId = app->notes().createNote(u"Trip\nDays and trains"_s)->id;
  const sharing::Space space = testing::awaitTask(sharing().createSpace(u"Trip"_s));
  testing::awaitTask(sharing().moveNoteToSpace(noteId, space.id));
  const sharing::ShareLink made =
      testing::awaitTask(session.joinRequests()->newShareLink(space.id, true, sharing::SpaceRole::member));
  // Before anyone asks: the Shared page lists the group, whose dialog holds the switch.
  app->openSettings(u"sharing"_s);
  QPushButton *manage = nullptr;
  waitUntil([&] { return (manage = shown<QPushButton>(u"group-manage-"_s + space.id)) != nullptr; });
  ASSERT_NE(manage, nullptr);
  EXPECT_EQ(manage->text(), u"Manage"_s);
  manage->click();
  QPushButton *approval = nullptr;
  waitUntil([&] { return (approval = shown<QPushButton>(u"link-approval"_s)) != nullptr; });
  ASSERT_NE(approval, nullptr);
  if (QPushButton *done = shown<QPushButton>(u"share-done"_s)) done->click();
  waitUntil([&] { return shown<QPushButton>(u"link-approval"_s) == nullptr; });

  // Cy asks to join; the share dialog of the note lists the request and approves it.
  standin::testing::ScriptedClient cy(server.baseUrl(), u"dev-cy"_s);
  const QString cyId = cy.signIn(server.service(), u"cy@example.org"_s);
  ASSERT_EQ(cy.call("POST", u"links/"_s + made.url.path().section(u'/', -1) + u"/request"_s).status, 200);
  ShareDialog *dialog = openShareDialog(noteId);
  ASSERT_NE(dialog, nullptr);
  QPushButton *approve = nullptr;
  waitUntil([&] { return (approve = shown<QPushButton>(u"join-request-approve-"_s + cyId)) != nullptr; });
  ASSERT_NE(approve, nullptr);
  EXPECT_NE(shown<QPushButton>(u"share-manage-group"_s), nullptr);
  approve->click();
  waitUntil([&] { return dialog->model().notice() == u"cy@example.org now has access."_s; });
  EXPECT_EQ(dialog->model().notice(), u"cy@example.org now has access."_s);
  waitUntil([&] { return shown<QPushButton>(u"join-request-approve-"_s + cyId) == nullptr; });

  // "Manage group" hands over to the group's dialog.
  shown<QPushButton>(u"share-manage-group"_s)->click();
  waitUntil([&] { return shown<QPushButton>(u"link-approval"_s) != nullptr; });
  EXPECT_EQ(shown<ShareDialog>(u"share-dialog"_s), nullptr);
  if (QPushButton *done = shown<QPushButton>(u"share-done"_s)) done->click();
  waitUntil([&] { return shown<QPushButton>(u"link-approval"_s) == nullptr; });
}

// The group's dialog lists its people as the share dialog does: a face, the line under the
// name, and "Here now" with its dot while someone is in the group's notes.
TEST_F(AppShareStateTest, TheGroupDialogListsItsPeopleAsTheShareDialogDoes) {
  const QString noteId = app->notes().createNote(u"Together"_s)->id;
  const sharing::Space space =
      testing::awaitTask(sharing().shareNoteWithPerson(noteId, u"bo@example.org"_s, sharing::SpaceRole::member));
  standin::testing::ScriptedClient boClient(server.baseUrl(), u"dev-bo"_s);
  const QString boId = boClient.signIn(server.service(), u"bo@example.org"_s);
  ASSERT_EQ(boClient.call("POST", u"invites/"_s + space.invites.first().token + u"/accept"_s).status, 200);
  testing::awaitTask(sharing().refreshAll());
  app->openSettings(u"sharing"_s);
  QPushButton *manage = nullptr;
  waitUntil([&] { return (manage = shown<QPushButton>(u"group-manage-"_s + space.id)) != nullptr; });
  ASSERT_NE(manage, nullptr);
  manage->click();
  const QString rowKey = u"member-row-"_s + boId;
  const auto group = [&]() -> QWidget * { return shown<QWidget>(u"share-group-dialog"_s); };
  const auto row = [&]() -> QWidget * { return group() ? group()->findChild<QWidget *>(rowKey) : nullptr; };
  waitUntil([&] { return row() != nullptr; });
  ASSERT_NE(row(), nullptr);
  EXPECT_NE(row()->findChild<PersonAvatar *>(), nullptr) << "a face";
  const auto subtitle = [&] {
    const QLabel *label = row() ? row()->findChild<QLabel *>(rowKey + u"-subtitle"_s) : nullptr;
    return label ? label->text() : QString();
  };
  // Bo's device has made no keys yet: the line under his name says so, as in the share dialog.
  EXPECT_EQ(subtitle(), u"Hasn’t unlocked yet"_s);
  EXPECT_NE(group()->findChild<QPushButton *>(u"member-menu-"_s + boId), nullptr);

  const std::optional<QByteArray> key = app->account()->controller().spaces()->spaceKey(space.id);
  ASSERT_TRUE(key);
  standin::testing::SocketClient socket(boClient);
  ASSERT_TRUE(socket.connected());
  socket.send({{u"t"_s, u"sub"_s}, {u"spaces"_s, json::Object{{space.id, 0}}}});
  (void)socket.drain(200);
  const QByteArray payload = json::encode(json::Value(json::Object{{u"note"_s, noteId}})).toUtf8();
  const auto present = [&] { return row() && row()->findChild<QWidget *>(u"presence-dot"_s); };
  // Until Ann's session listens to the space, a frame reaches nobody: send again until seen,
  // for as long as a loaded machine may take to subscribe.
  QElapsedTimer sending;
  sending.start();
  while (!present() && sending.elapsed() < 15000) {
    socket.send({{u"t"_s, u"presence"_s},
                 {u"spaceId"_s, space.id},
                 {u"active"_s, true},
                 {u"payload"_s, crypto::sealBytes(payload, *key).toJson()}});
    runEventsUntil([&] { return present(); }, 100);
  }
  ASSERT_TRUE(present());
  EXPECT_EQ(subtitle(), u"Here now"_s);
  // Presence frames still arriving rebuild the dialog's rows and buttons: look for Done anew
  // until it has closed the dialog.
  QElapsedTimer closing;
  closing.start();
  while (group() && closing.elapsed() < 15000) {
    if (QPushButton *done = shown<QPushButton>(u"share-done"_s)) done->click();
    runEventsUntil([&] { return group() == nullptr; }, 200);
  }
  EXPECT_EQ(group(), nullptr);
}

// "Edit profile" in the settings' account view stays open, with what was typed, while the page
// is built again: answers that come in after it opened, or any setting changing, rebuild it.
TEST_F(AppShareStateTest, EditProfileStaysOpenWhileTheSettingsPageIsBuiltAgain) {
  app->openSettings(u"account"_s);
  QPushButton *edit = nullptr;
  waitUntil([&] { return (edit = shown<QPushButton>(u"edit-profile"_s)) != nullptr; });
  ASSERT_NE(edit, nullptr);
  settleEvents();
  ASSERT_NE(edit = shown<QPushButton>(u"edit-profile"_s), nullptr);
  edit->click();
  QLineEdit *name = nullptr;
  waitUntil([&] { return (name = shown<QLineEdit>(u"profile-name-input"_s)) != nullptr; });
  ASSERT_NE(name, nullptr);
  name->selectAll();
  name->insert(u"Ann Lee"_s);
  app->settings().setPaper(PaperStyle::notepad);
  settleEvents();
  name = shown<QLineEdit>(u"profile-name-input"_s);
  ASSERT_NE(name, nullptr) << "the editor went with the rebuild";
  EXPECT_EQ(name->text(), u"Ann Lee"_s);
  EXPECT_EQ(shown<QPushButton>(u"edit-profile"_s), nullptr);
}

// The profile editor over the app's own session (the settings page remakes its account view
// as the account settles, so the editor is held here).
TEST_F(AppShareStateTest, APastedNameTooLongIsRefusedInWordsAndNotSaved) {
  session::SessionController &session = app->account()->controller();
  const QString before = session.user()->name;
  QWidget window;
  auto *editor = new accountui::ProfileEditor(
      session, accountui::AccountScreenEnv{}, false, [] {}, &window);
  window.show();
  QLineEdit *name = editor->findChild<QLineEdit *>(u"profile-name-input"_s);
  ASSERT_NE(name, nullptr);
  server.service().clearRequestLog();
  name->selectAll();
  name->insert(QString(3004, u'n'));
  settleEvents();
  EXPECT_EQ(name->text().size(), 3004) << "a paste is not cut short without a word";
  auto *error = editor->findChild<accountui::AccountNotice *>(u"account-error"_s);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), u"Enter a name between 1 and 50 characters."_s);
  EXPECT_TRUE(error->isVisible());
  auto *save = editor->findChild<QPushButton *>(u"save-profile"_s);
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->isEnabled());
  QTest::keyClick(name, Qt::Key_Return);
  settleEvents();
  EXPECT_EQ(requests("PATCH", u"account"_s), 0);
  EXPECT_EQ(session.user()->name, before);
}

}  // namespace
}  // namespace tuvo
