// Joining by link in the running application over the stand-in: links handed to the app as a
// second start hands them over, the landing dialog and the invitation sheet, and the owner's
// side, where a waiting request is announced and approved in the space's group dialog.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "platform/desktop/link_router.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sync/client/network_watch.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/sharing/views/join_dialogs.h"
#include "account/screens/views/sharing_readiness_view.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sharing/views/share_group_dialog.h"
#include "ui/sharing/views/sharing_dialogs.h"
#include "ui/sharing/views/sharing_page.h"
#include "ui/sharing/views/space_sections.h"
#include "ui/sharing/views/share_with_person_sheet.h"
#include "kit/views/menu_view.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "sync/engine/sync_engine.h"
#include "testing/kit/menu_probe.h"
#include "kit/theme/views/toolkit_style.h"
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Sent as the space's key when Bo makes a space through plain service calls. The tests look at
// names, roles, requests and membership on his side, so he never has to open anything with it.
const json::Object kSealed{{u"v"_s, 1}, {u"epk"_s, u"AAAA"_s}, {u"n"_s, u"AAAA"_s}, {u"ct"_s, u"AAAA"_s}};

// Ann is the whole application in this process; Bo is a scripted client that calls the same
// service directly, so a test can act as the other person without a second window. Widgets are
// found by object name, and a pointer to one holds only until the view is built again, which an
// answer from the service can cause at any turn of the event loop. The helpers below therefore
// look widgets up afresh.
class AppJoinLinkTest : public StandInAppTest {
protected:
  void SetUp() override { startSignedOut(); }
  session::SessionController &session() { return app->account()->controller(); }
  // Dereferenced unchecked, so a test calls it after signInAnn(). A test that needs the same
  // controller across a sign-out holds it in a QPointer.
  sharing::SharingController &sharing() { return *session().sharing(); }
  // Waits for the engine and its connected socket, not just for the sign-in: later steps read the
  // engine's status, and what Bo does at the service should find Ann's side listening.
  void signInAnn() {
    signInOnStandIn(session(), server, u"ann@example.org"_s);
    waitUntil([&] { return session().engine() && session().engine()->socketConnected(); });
  }
  // Bo's space named `name` with a share link; the link's token.
  QString boSpaceWithLink(const QString &name, bool approval, const QString &role = u"member"_s) {
    // Bo is named before the space is made, because the dialogs show the name next to the address.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. boId
    // and boSpace are left set for the test.
    bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
    boId = bo->signIn(server.service(), u"bo@example.org"_s);
    EXPECT_EQ(bo->call("PATCH", u"account"_s, json::Object{{u"name"_s, u"Bo"_s}}).status, 200);
    const standin::testing::Reply made =
        bo->call("POST", u"spaces"_s, json::Object{{u"name"_s, name}, {u"spaceKey"_s, kSealed}});
    EXPECT_EQ(made.status, 200);
    boSpace = made.json[u"id"].toString();
    const standin::testing::Reply linked = bo->call("PUT", u"spaces/"_s + boSpace + u"/link"_s,
                                                    json::Object{{u"role"_s, role}, {u"approval"_s, approval}});
    EXPECT_EQ(linked.status, 200);
    return linked.json[u"token"].toString();
  }
  // A space link carries the token of a share link and opens “join-link-sheet”; the invite link
  // below carries the token of an invitation and opens “invitation-sheet”. The relative path is
  // resolved against the base, so a base path of / and the token abc give /space/abc.
  QString spaceLink(const QString &token) const { return link->baseUrl().resolved(QUrl(u"space/"_s + token)).toString(); }
  QString inviteLink(const QString &token) const { return link->baseUrl().resolved(QUrl(u"join/"_s + token)).toString(); }

  // During a rebuild an old widget can still be there, hidden, under the same name, so the first
  // visible one counts and not the first found.
  QWidget *shown(const QString &key) {
    for (QWidget *w : app->window()->findChildren<QWidget *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  QWidget *waitShown(const QString &key) {
    waitUntil([&] { return shown(key) != nullptr; });
    return shown(key);
  }
  // A rebuild made a moment ago shows what it made on the next turn of the event loop, and
  // the service's answers rebuild at any moment: look again for a little while.
  QPushButton *button(QWidget *in, const QString &key, int patienceMs = 3000) {
    // The events run at least once, even with a patience of 0, and the guard notices when they
    // delete `in`. isVisibleTo() asks about the button within `in`, whatever the state of the
    // window above. A missing button costs the whole wait, so checks for absence pass 200 to 500
    // ms, and some loops that look again pass 100.
    QElapsedTimer waited;
    waited.start();
    const QPointer<QWidget> guard(in);
    do {
      settleEvents();
      if (!guard) return nullptr;
      for (QPushButton *b : guard->findChildren<QPushButton *>(key))
        if (b->isVisibleTo(guard)) return b;
    } while (waited.elapsed() < patienceMs);
    return nullptr;
  }
  // Clicks the button in what `in` gives at the moment, which the settings may build again.
  bool clickIn(const std::function<QWidget *()> &in, const QString &key) {
    // `in` is asked again in each round, and the click follows the search with no event turn
    // between, so the button cannot be deleted after it was found. Gives false after 5 s without
    // it.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
      settleEvents();
      if (QWidget *now = in())
        for (QPushButton *b : now->findChildren<QPushButton *>(key))
          if (b->isVisibleTo(now)) {
            b->click();
            return true;
          }
    }
    return false;
  }
  // What `read` gives once two looks in a row agree.
  QStringList steady(const std::function<QStringList()> &read) {
    // A view caught between two rebuilds reads one way now and another a turn later: the readings
    // A, B, B return B. After 200 rounds without two equal in a row, the last reading is left to
    // the caller's comparison.
    QStringList last = read();
    for (int i = 0; i < 200; ++i) {
      settleEvents();
      QStringList now = read();
      if (now == last) return now;
      last = std::move(now);
    }
    return last;
  }
  // The dialog's lines, the error lines after a "!".
  QStringList lines(QWidget *in) {
    // The “!” makes an unexpected error line fail a comparison even if its words are right: an
    // error reading Offline comes out as !Offline. `in` is held as a plain pointer through the
    // event turns, so it must stay alive meanwhile.
    return steady([in] {
      QStringList out;
      if (!in) return out;
      for (QLabel *l : in->findChildren<QLabel *>())
        if (l->isVisibleTo(in) && l->objectName().startsWith(u"sharing-message"_s))
          out.append((l->objectName().endsWith(u"error"_s) ? u"!"_s : QString()) + l->text());
      return out;
    });
  }
  // Captions in the order of the widget tree, which the comparisons check along with the words.
  QStringList buttons(QWidget *in) {
    return steady([in] {
      QStringList out;
      for (QPushButton *b : in->findChildren<QPushButton *>())
        if (b->isVisibleTo(in)) out.append(b->text());
      return out;
    });
  }
  // Null once the dialog is hidden or gone, which the test of leaving a space waits for.
  ShareGroupDialog *groupDialog() {
    for (ShareGroupDialog *d : app->window()->findChildren<ShareGroupDialog *>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  QString toastText() {
    const ToastCenter *center = toastCenterFor(app->window());
    return center && center->current() ? center->current()->message : QString();
  }

  // Set by the helpers that bring Bo in and empty until then. Calling such a helper again replaces
  // the client.
  std::unique_ptr<standin::testing::ScriptedClient> bo;
  QString boId;
  QString boSpace;
};

TEST_F(AppJoinLinkTest, LinkReceivedSignedOutAsksOnceThenOpensAfterSignInAndAsksToJoin) {
  // Approval is on, so the link leads to a request that the owner must grant, not straight to
  // membership.
  const QString token = boSpaceWithLink(u"Trip"_s, true);
  app->links().receive(spaceLink(token));
  waitUntil([&] { return toastText() == u"Sign in to open that link."_s; });
  EXPECT_EQ(toastText(), u"Sign in to open that link."_s);
  // Another change of the session while still signed out does not say it again.
  ToastCenter *center = toastCenterFor(app->window());
  // With the toast put away, an empty text below proves that the repeated change shows nothing,
  // instead of finding the first toast still up.
  center->hideToast();
  emit session().changed();
  settleEvents();
  EXPECT_EQ(toastText(), QString());
  EXPECT_EQ(shown(u"join-link-sheet"_s), nullptr);

  signInAnn();
  QWidget *dialog = waitShown(u"join-link-sheet"_s);
  ASSERT_NE(dialog, nullptr) << "the pending link opens by itself once the account is ready";
  waitUntil([&] { return !lines(dialog).isEmpty(); });
  EXPECT_EQ(lines(dialog), (QStringList{u"Bo (bo@example.org) shared “Trip” with this link."_s,
                                        u"You can view and edit notes."_s, u"Request access and wait for approval."_s}));
  EXPECT_EQ(buttons(dialog), (QStringList{u"Not now"_s, u"Ask to join"_s}));

  button(dialog, u"join-link-ask"_s)->click();
  // The dialog stays the same widget and changes its text, so the wait is for the first line and
  // not for a new sheet.
  waitUntil([&] { return lines(dialog).value(0).startsWith(u"Your request"_s); });
  EXPECT_EQ(lines(dialog), (QStringList{u"Your request to join “Trip” is pending."_s,
                                        u"Notes appear after Bo approves it."_s}))
      << "the two pending lines, and no notice";
  EXPECT_EQ(buttons(dialog), QStringList{u"Done"_s});
  // Asked from Bo's side, so the request is known to be at the service and not just worded in
  // Ann's dialog.
  const standin::testing::Reply requests = bo->call("GET", u"spaces/"_s + boSpace + u"/requests"_s);
  ASSERT_EQ(requests.json[u"requests"].toArray().size(), 1) << "the owner sees one request waiting";
  EXPECT_EQ(requests.json[u"requests"].toArray().first()[u"email"].toString(), u"ann@example.org"_s);
  button(dialog, u"join-dialog-dismiss"_s)->click();
  waitUntil([&] { return shown(u"join-link-sheet"_s) == nullptr; });
  EXPECT_EQ(shown(u"join-link-sheet"_s), nullptr);
}

TEST_F(AppJoinLinkTest, LinkWithoutApprovalLetsThePersonInWithTheNotesArriveNotice) {
  // Ann is signed in first, so the link opens at once. Without approval the button is
  // “join-link-join” in place of “join-link-ask”, and the viewer role gives the sentence about not
  // editing. The sheet speaks of “these notes” where the links to Trip and Garden show the space's
  // name.
  signInAnn();
  const QString token = boSpaceWithLink(u"Shared by link"_s, false, u"viewer"_s);
  app->links().receive(spaceLink(token));
  QWidget *dialog = waitShown(u"join-link-sheet"_s);
  ASSERT_NE(dialog, nullptr);
  waitUntil([&] { return !lines(dialog).isEmpty(); });
  EXPECT_EQ(lines(dialog), (QStringList{u"Bo (bo@example.org) shares these notes with anyone who has this link."_s,
                                        u"You can view them but cannot edit them."_s}));
  button(dialog, u"join-link-join"_s)->click();
  waitUntil([&] { return lines(dialog).size() == 2 && lines(dialog).first() == u"You are in."_s; });
  EXPECT_EQ(lines(dialog), (QStringList{u"You are in."_s,
                                        u"The notes arrive when someone already sharing them next opens Tuvo Notes."_s}));
  EXPECT_EQ(buttons(dialog), QStringList{u"Done"_s}) << "Done alone once in";
  // The dialog's words do not prove that the controller's list of spaces has caught up, so
  // membership gets its own wait.
  waitUntil([&] { return sharing().spaceById(boSpace).has_value(); });
  EXPECT_TRUE(sharing().spaceById(boSpace).has_value()) << "the account is a member of the space";
}

TEST_F(AppJoinLinkTest, ALinkToASpaceAlreadyInvitingTheAccountAcceptsTheInvitation) {
  signInAnn();
  // The link asks for approval, but an invitation to Ann's address is made as well before she
  // opens it. Accepting that makes her a member at once, with no wait for Bo.
  const QString token = boSpaceWithLink(u"Trip"_s, true, u"viewer"_s);
  ASSERT_EQ(bo->call("POST", u"spaces/"_s + boSpace + u"/invites"_s,
                     json::Object{{u"email"_s, u"ann@example.org"_s}, {u"role"_s, u"viewer"_s}})
                .status,
            200);
  app->links().receive(spaceLink(token));
  QWidget *dialog = waitShown(u"join-link-sheet"_s);
  ASSERT_NE(dialog, nullptr);
  waitUntil([&] { return !lines(dialog).isEmpty(); });
  EXPECT_EQ(lines(dialog), (QStringList{u"Bo already invited you to “Trip” by email."_s,
                                        u"You can view notes but cannot edit them."_s}));
  EXPECT_EQ(buttons(dialog), (QStringList{u"Not now"_s, u"Accept invitation"_s}));
  button(dialog, u"join-link-accept"_s)->click();
  waitUntil([&] { return lines(dialog).value(0) == u"You are in “Trip”."_s; });
  EXPECT_EQ(lines(dialog), (QStringList{u"You are in “Trip”."_s, u"Joined. The notes arrive when someone already "
                                                                  u"sharing them next opens Tuvo Notes."_s}));
  EXPECT_EQ(buttons(dialog), QStringList{u"Done"_s});
  EXPECT_TRUE(sharing().spaceById(boSpace).has_value()) << "the account is in the space";
}

TEST_F(AppJoinLinkTest, InvitationForAnotherAccountSaysSoWithDoneAlone) {
  signInAnn();
  (void)boSpaceWithLink(u"Trip"_s, true);
  // Just the space is needed from the helper, not its link. The token under test is that of an
  // invitation to a third address, which Ann's account may not use.
  const standin::testing::Reply invited =
      bo->call("POST", u"spaces/"_s + boSpace + u"/invites"_s,
               json::Object{{u"email"_s, u"carl@example.org"_s}, {u"role"_s, u"member"_s}});
  ASSERT_EQ(invited.status, 200);
  const QString token = invited.json[u"token"].toString();
  ASSERT_FALSE(token.isEmpty());
  app->links().receive(inviteLink(token));
  QWidget *sheet = waitShown(u"invitation-sheet"_s);
  ASSERT_NE(sheet, nullptr);
  waitUntil([&] { return !lines(sheet).isEmpty(); });
  // No “!” in front: the refusal is an ordinary line of the sheet, not one of its error lines.
  EXPECT_EQ(lines(sheet), QStringList{u"That invitation is not for the account you are signed in with, or it has "
                                      u"expired. Sign in with the address it was sent to, or ask for a new one."_s});
  EXPECT_EQ(buttons(sheet), QStringList{u"Done"_s});
}

TEST_F(AppJoinLinkTest, ALinkArrivingWhileADialogIsOpenOpensRightAfterIt) {
  signInAnn();
  const QString first = boSpaceWithLink(u"Trip"_s, true);
  app->links().receive(spaceLink(first));
  QWidget *dialog = waitShown(u"join-link-sheet"_s);
  ASSERT_NE(dialog, nullptr);
  const standin::testing::Reply other =
      bo->call("POST", u"spaces"_s, json::Object{{u"name"_s, u"Garden"_s}, {u"spaceKey"_s, kSealed}});
  const QString otherSpace = other.json[u"id"].toString();
  const QString second = bo->call("PUT", u"spaces/"_s + otherSpace + u"/link"_s,
                                  json::Object{{u"role"_s, u"member"_s}, {u"approval"_s, true}})
                             .json[u"token"]
                             .toString();
  // The same space gets a link with approval off. The second and third link differ in just that
  // setting, and the wording that follows from it tells below which of them was opened.
  const QString third = bo->call("PUT", u"spaces/"_s + otherSpace + u"/link"_s,
                                 json::Object{{u"role"_s, u"member"_s}, {u"approval"_s, false}})
                            .json[u"token"]
                            .toString();
  app->links().receive(spaceLink(second));
  app->links().receive(spaceLink(third));
  settleEvents();
  EXPECT_EQ(app->window()->findChildren<LinkLandingDialog *>().size(), 1) << "one dialog at a time";
  button(dialog, u"join-dialog-dismiss"_s)->click();
  // The dismissed dialog can still be found for a moment, so the wait asks for a different widget
  // that already has its lines.
  waitUntil([&] {
    QWidget *next = shown(u"join-link-sheet"_s);
    return next && next != dialog && !lines(next).isEmpty();
  });
  QWidget *next = shown(u"join-link-sheet"_s);
  ASSERT_NE(next, nullptr);
  // “shares … with anyone who has this link” is the wording for no approval, so this is the third
  // link; the second would say that Bo shared “Garden” with this link.
  EXPECT_EQ(lines(next).value(0), u"Bo (bo@example.org) shares “Garden” with anyone who has this link."_s)
      << "the later link replaced the earlier one and opens next";
  button(next, u"join-dialog-dismiss"_s)->click();
  settleEvents();
  // The second link was replaced, not queued, so nothing is left waiting after this dialog.
  EXPECT_EQ(app->links().pending(), std::nullopt);
}

TEST_F(AppJoinLinkTest, TheOwnerIsToldOfAWaitingRequestAndApprovesItInTheGroupDialog) {
  signInAnn();
  const sharing::Space space = testing::awaitTask(sharing().createSpace(u"Trip"_s));
  sharing::JoinRequestPoller *poller = session().joinRequests();
  ASSERT_NE(poller, nullptr);
  const sharing::ShareLink made = testing::awaitTask(poller->newShareLink(space.id, true, sharing::SpaceRole::member));
  // The last segment of the path is the token: /space/abc gives abc. Bo needs just this to ask
  // through the service.
  const QString token = made.url.path().section(u'/', -1);
  bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
  boId = bo->signIn(server.service(), u"bo@example.org"_s);
  ASSERT_EQ(bo->call("PATCH", u"account"_s, json::Object{{u"name"_s, u"Bo"_s}}).status, 200);
  ASSERT_EQ(bo->call("POST", u"links/"_s + token + u"/request"_s).status, 200);
  // The service tells the owner's devices; the controller's change brings a poll.
  // Polls come at most every 15 s.
  QElapsedTimer waited;
  // 40 s leaves room for two poll intervals of 15 s and the answers, as the request can arrive
  // right after a poll.
  waited.start();
  while (!toastText().contains(u"join “Trip”."_s) && waited.elapsed() < 40000) spinEvents(20);
  EXPECT_TRUE(toastText() == u"Bo is waiting to join “Trip”."_s || toastText() == u"Bo asked to join “Trip”."_s)
      << toastText().toStdString();
  ToastCenter *center = toastCenterFor(app->window());
  ASSERT_TRUE(center->current());
  EXPECT_EQ(center->current()->actionLabel, u"Review"_s);
  center->pressAction(center->current()->id);
  waitUntil([&] { return groupDialog() != nullptr; });
  ShareGroupDialog *group = groupDialog();
  ASSERT_NE(group, nullptr) << "Review opens the space's group dialog";
  waitUntil([&] { return button(group, u"join-request-approve-"_s + boId) != nullptr; });
  QPushButton *approve = button(group, u"join-request-approve-"_s + boId);
  ASSERT_NE(approve, nullptr) << "Bo waits to join";
  approve->click();
  waitUntil([&] { return group->notice().has_value(); });
  EXPECT_EQ(group->notice(), u"Bo now has access."_s);
  // The notice does not prove the membership, so the space is read until Bo is in it.
  waitUntil([&] {
    const std::optional<sharing::Space> now = sharing().spaceById(space.id);
    return now && now->memberById(boId);
  });
  const std::optional<sharing::Space> now = sharing().spaceById(space.id);
  ASSERT_TRUE(now);
  EXPECT_NE(now->memberById(boId), nullptr) << "Bo is a member";
  EXPECT_EQ(button(group, u"join-request-approve-"_s + boId, 500), nullptr) << "the request left the list";
}

TEST_F(AppJoinLinkTest, SharingNoticesBecomeToastsOnceAndNotAfterSignOut) {
  signInAnn();
  ToastCenter *center = toastCenterFor(app->window());
  for (const sharing::SharingNotice &notice :
       {sharing::SharingNotice{u"Bo shared 2 notes with you"_s, false},
        sharing::SharingNotice{u"Couldn't remove bo@example.org"_s, true}}) {
    // A plain notice and an error run through the same steps. The counter catches a second toast
    // with the same text, which comparing the current toast would not show.
    const qint64 before = center->counter();
    emit sharing().notice(notice);
    settleEvents();
    ASSERT_TRUE(center->current());
    EXPECT_EQ(center->current()->message, notice.text);
    EXPECT_EQ(center->current()->error, notice.isError);
    EXPECT_TRUE(center->current()->actionLabel.isEmpty()) << "no action on a notice";
    EXPECT_EQ(center->counter(), before + 1) << "one toast per notice";
  }
  // Signing out may delete the controller or leave it alive for a while, and the weak pointer
  // allows for both. If it lives, its late notice must find no listener that makes a toast.
  QPointer<sharing::SharingController> old(&sharing());
  testing::awaitTask(session().signOut());
  waitUntil([&] { return session().state() == session::AccountState::signedOut; });
  center->hideToast();
  // Read after signing out and hiding the toast, so that toasts from the sign-out itself are not
  // counted.
  const qint64 before = center->counter();
  if (old) emit old->notice(sharing::SharingNotice{u"late"_s, false});
  settleEvents();
  EXPECT_EQ(center->counter(), before) << "the old controller's notices show nothing";
}

TEST_F(AppJoinLinkTest, SettingsSharingTurnsIntoTheSharedPageOnceReadyAndJoinsByCode) {
  app->openSettings(u"sharing"_s);
  settleEvents();
  // Found once and used to the end: the shared page has to turn up inside these same settings
  // while they stay open.
  SettingsPage *settings = app->window()->findChild<SettingsPage *>();
  ASSERT_NE(settings, nullptr);
  auto *sentence = settings->findChild<accountui::SharingReadinessView *>();
  ASSERT_NE(sentence, nullptr);
  EXPECT_EQ(sentence->text(), u"Sign in, and unlock your notes, to share them with people."_s);
  EXPECT_EQ(settings->findChild<SharingPage *>(), nullptr);
  signInAnn();
  waitUntil([&] { return settings->findChild<SharingPage *>() != nullptr; });
  SharingPage *page = settings->findChild<SharingPage *>();
  ASSERT_NE(page, nullptr) << "the page swaps in without reopening the settings";
  waitUntil([&] { return settings->findChild<accountui::SharingReadinessView *>() == nullptr; });

  // An invitation from Bo waits for Ann.
  (void)boSpaceWithLink(u"Trip"_s, true);
  ASSERT_EQ(bo->call("POST", u"spaces/"_s + boSpace + u"/invites"_s,
                     json::Object{{u"email"_s, u"ann@example.org"_s}, {u"role"_s, u"viewer"_s}})
                .status,
            200);
  testing::awaitTask(sharing().refreshAll());
  settleEvents();
  const auto label = [&](const QString &key) -> QString {
    for (QLabel *l : page->findChildren<QLabel *>(key))
      if (l->isVisibleTo(page)) return l->text();
    return {};
  };
  waitUntil([&] { return !label(u"sharing-invites"_s).isEmpty(); });
  EXPECT_EQ(label(u"sharing-invites"_s), u"Waiting for you  1"_s);

  // A code that is no token is still sent, as typed after its last "/", and refused under More.
  button(page, u"join-row"_s)->click();
  settleEvents();
  QLineEdit *code = nullptr;
  for (QLineEdit *f : page->findChildren<QLineEdit *>(u"join-code"_s))
    if (f->isVisibleTo(page)) code = f;
  ASSERT_NE(code, nullptr);
  // Just “not a token”, the part after the last slash, is used as the code; the rest of the typed
  // address plays no part in where the request goes.
  QTest::keyClicks(code, u"https://elsewhere.example/x/not a token"_s);
  // Cleared just before submitting, so that a match in the log can only come from this code.
  server.service().clearRequestLog();
  button(page, u"join-submit"_s)->click();
  waitUntil([&] { return page->sectionError(u"join"_s).has_value(); });
  EXPECT_EQ(page->sectionError(u"join"_s), u"That invitation is not for this account, or has expired."_s);
  bool sent = false;
  // The path is compared by its two ends, invites/ and /accept; the code stands between them and
  // is not compared.
  for (const standin::LoggedRequest &r : server.service().requestLog())
    if (r.method == "POST" && r.path.startsWith(u"invites/"_s) && r.path.endsWith(u"/accept"_s)) sent = true;
  EXPECT_TRUE(sent) << "the code reached the service";
}

// The group dialog of Ann's space, with the same services the app gives it.
class AppGroupDialogTest : public AppJoinLinkTest {
protected:
  // The base starts the application signed out, so it has to run first. Every test of this class
  // then begins with Ann signed in.
  void SetUp() override {
    AppJoinLinkTest::SetUp();
    signInAnn();
  }
  // Two things change together: the link the requests travel over, and the network state that the
  // application is told. The engine's status follows with a delay, so the offline test waits for
  // it before looking at the dialog.
  void setOnline(bool online) {
    link->setOnline(online);
    network.setState(online ? sync::NetworkState::up : sync::NetworkState::down);
  }
  // The ports hold plain pointers to the session's objects, so Ann must be signed in. The
  // callbacks hold weak ones, because they can be called after a sign-out has removed what they
  // point to; a status asked for without an engine reads offline.
  ShareGroupDialog *openGroup(const QString &spaceId) {
    ShareDialogPorts ports;
    ports.sharing = &sharing();
    ports.notes = &app->notes();
    ports.poller = session().joinRequests();
    ports.trust = session().trust();
    QPointer<session::SessionController> held(&session());
    ports.syncStatus = [held] {
      const sync::SyncEngine *engine = held ? held->engine() : nullptr;
      return engine ? engine->status() : sync::SyncStatus::offline;
    };
    ports.syncChanges = session().engine();
    ports.links.emplace(link->baseUrl());
    QPointer<QWidget> at(app->window());
    QPointer<sharing::SharingController> controller(&sharing());
    ports.ask = [at](SharingQuestion q) { return askSharingConfirm(at, std::move(q)); };
    ports.askTerms = [at, controller] { return askSharingTerms(at, controller, QUrl(QStringLiteral("https://service.test/terms"))); };
    ports.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    ports.toast = [at](const ToastConfig &config) {
      if (at) showToast(at, config);
    };
    showShareGroupDialog(app->window(), spaceId, ports);
    waitUntil([&] { return groupDialog() != nullptr; });
    return groupDialog();
  }
  // Ann's space "Trip" holding `notes` new notes, with Bo as a member.
  QString spaceWithBo(int notes) {
    // Bo has not signed in yet when the first note is shared, so the share starts as an
    // invitation, which he accepts afterwards. With 3 notes, sharing the first makes the space and
    // the other two are moved in one after another. `notes` must be at least 1, because the first
    // id is read unchecked. The invitation's token comes from Ann's controller, which takes one
    // refresh; a second refresh shows her that Bo has joined. boSpace is not set here.
    QStringList ids;
    for (int i = 0; i < notes; ++i) ids.append(app->notes().createNote(u"Note "_s + QString::number(i))->id);
    const sharing::Space made =
        testing::awaitTask(sharing().shareNote(ids.first(), {{u"bo@example.org"_s, sharing::SpaceRole::member}}));
    for (int i = 1; i < ids.size(); ++i) testing::awaitTask(sharing().moveNoteToSpace(ids[i], made.id));
    bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
    boId = bo->signIn(server.service(), u"bo@example.org"_s);
    EXPECT_EQ(bo->call("PATCH", u"account"_s, json::Object{{u"name"_s, u"Bo Berg"_s}}).status, 200);
    testing::awaitTask(sharing().refreshAll());
    // Empty until the refreshed space lists an invitation, so the wait below also covers an answer
    // that comes late.
    const auto invited = [&] {
      const std::optional<sharing::Space> now = sharing().spaceById(made.id);
      return now && !now->invites.isEmpty() ? now->invites.first().token : QString();
    };
    waitUntil([&] { return !invited().isEmpty(); });
    EXPECT_EQ(bo->call("POST", u"invites/"_s + invited() + u"/accept"_s).status, 200);
    testing::awaitTask(sharing().refreshAll());
    noteIds = ids;
    return made.id;
  }
  // The question's card (the route's barrier carries the same name).
  QWidget *askCard() {
    // Asking for the OK button as a direct child picks the card, since the barrier has it only
    // further down.
    for (QWidget *w : app->window()->findChildren<QWidget *>(u"sharing-ask"_s))
      if (w->isVisible() && w->findChild<QPushButton *>(u"sharing-ask-ok"_s, Qt::FindDirectChildrenOnly)) return w;
    return nullptr;
  }
  QWidget *question() {
    waitUntil([&] { return askCard() != nullptr; });
    return askCard();
  }
  QString questionTitle() {
    QWidget *ask = askCard();
    return ask ? ask->accessibleName() : QString();
  }
  // An empty `end` matches any path. The count covers the time since the log was last cleared.
  int requestCount(const QByteArray &method, const QString &start, const QString &end = {}) {
    int n = 0;
    for (const standin::LoggedRequest &r : server.service().requestLog())
      if (r.method == method && r.path.startsWith(start) && r.path.endsWith(end)) ++n;
    return n;
  }
  // Both looks of what `find` gives at the moment (a change of look may build it again).
  void shots(const std::function<QWidget *()> &find, const QString &name) {
    // One call writes two pictures: the name shared_page_person gives shared_page_person_light.png
    // and shared_page_person_dark.png. An ASSERT in here ends the helper, not the calling test.
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    for (const auto &[mode, look] :
         {std::pair{AppearanceMode::light, u"light"_s}, std::pair{AppearanceMode::dark, u"dark"_s}}) {
      app->settings().setAppearance(mode);
      settleEvents();
      QWidget *panel = find();
      ASSERT_NE(panel, nullptr);
      if (auto *group = qobject_cast<ShareGroupDialog *>(panel)) group->rebuild();
      if (auto *page = qobject_cast<SharingPage *>(panel)) page->rebuild();
      settleEvents();
      // The rebuild and the event turn after it can put another widget in the panel's place, so it
      // is looked up again before the picture is taken.
      panel = find();
      ASSERT_NE(panel, nullptr);
      // A group dialog is pictured with the widget around it, a page of the settings with the
      // whole window.
      QWidget *target = qobject_cast<ShareGroupDialog *>(panel) ? panel->parentWidget() : app->window();
      EXPECT_TRUE(target->grab().toImage().save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + name + u'_' + look + u".png"_s));
    }
    app->settings().setAppearance(AppearanceMode::light);
  }
  // Settings › Sharing opened; the page of the moment, which the settings may build again.
  std::function<QWidget *()> openSharedPage() {
    // The returned function looks the page up at each call and gives null once the settings are
    // closed, so tests pass the function around and not a page. It captures the fixture and is
    // valid as long as the test runs.
    app->openSettings(u"sharing"_s);
    std::function<QWidget *()> page = [this]() -> QWidget * {
      for (SharingPage *p : app->window()->findChildren<SharingPage *>())
        if (p->isVisible()) return p;
      return nullptr;
    };
    waitUntil([&] { return page() != nullptr; });
    return page;
  }
  // Bo Berg's space "Recipes" with an invitation for Ann, which Ann's controller has read.
  QString boInvitesAnn() {
    // The reverse of spaceWithBo(): Bo owns the space and Ann is only invited, so a test can go on
    // to accept, block or leave. The id is returned, and boSpace stays unset.
    bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
    boId = bo->signIn(server.service(), u"bo@example.org"_s);
    EXPECT_EQ(bo->call("PATCH", u"account"_s, json::Object{{u"name"_s, u"Bo Berg"_s}}).status, 200);
    const standin::testing::Reply made =
        bo->call("POST", u"spaces"_s, json::Object{{u"name"_s, u"Recipes"_s}, {u"spaceKey"_s, kSealed}});
    EXPECT_EQ(made.status, 200);
    const QString spaceId = made.json[u"id"].toString();
    EXPECT_EQ(bo->call("POST", u"spaces/"_s + spaceId + u"/invites"_s,
                       json::Object{{u"email"_s, u"ann@example.org"_s}, {u"role"_s, u"member"_s}})
                  .status,
              200);
    testing::awaitTask(sharing().refreshAll());
    return spaceId;
  }
  // Filled by spaceWithBo() in the order of creation, so the first id is the oldest of its notes.
  QStringList noteIds;
};

TEST_F(AppGroupDialogTest, OfflineLeavesOnlyDoneAndAnAddressWithoutAtIsRefused) {
  const QString spaceId = spaceWithBo(1);
  ShareGroupDialog *group = openGroup(spaceId);
  ASSERT_NE(group, nullptr);
  waitUntil([&] { return button(group, u"link-access"_s) != nullptr; });
  shots([&]() -> QWidget * { return groupDialog(); }, u"shared_page_group"_s);
  QLineEdit *email = nullptr;
  // The field is cleared and searched again in every round, because a pointer from the round
  // before may belong to a view that has been rebuilt.
  waitUntil([&] {
    settleEvents();
    email = nullptr;
    for (QLineEdit *f : group->findChildren<QLineEdit *>(u"group-email"_s))
      if (f->isVisibleTo(group)) email = f;
    return email != nullptr;
  });
  ASSERT_NE(email, nullptr);
  server.service().clearRequestLog();
  // There is no @ in it, so the dialog must refuse it by itself; the request count below proves
  // that nothing was sent.
  QTest::keyClicks(email, u"bo at example"_s);
  button(group, u"group-invite"_s)->click();
  settleEvents();
  EXPECT_EQ(group->error(), u"Enter an email address."_s);
  EXPECT_EQ(requestCount("POST", u"spaces/"_s, u"/invites"_s), 0) << "nobody invited";

  setOnline(false);
  // The dialog reads the status through a port, so the engine has to report offline before the
  // rebuild for the controls to be drawn that way.
  waitUntil([&] { return session().engine()->status() == sync::SyncStatus::offline; });
  group->rebuild();
  settleEvents();
  const QStringList enabled = steady([group] {
    QStringList on;
    for (QPushButton *b : group->findChildren<QPushButton *>())
      if (b->isVisibleTo(group) && b->isEnabled()) on.append(b->objectName());
    return on;
  });
  EXPECT_EQ(enabled, QStringList{u"share-done"_s}) << "offline, only Done is left";
  for (QLineEdit *f : group->findChildren<QLineEdit *>())
    if (f->isVisibleTo(group)) {
      EXPECT_FALSE(f->isEnabled());
    }
  setOnline(true);
}

TEST_F(AppGroupDialogTest, ARoleChangeInASpaceOfThreeNotesAsksFirst) {
  // Three notes, because the role belongs to the space: changing it for one note changes it for
  // all, and that is what gets asked. With a single note nothing is asked, as the person page test
  // shows.
  const QString spaceId = spaceWithBo(3);
  ShareGroupDialog *group = openGroup(spaceId);
  waitUntil([&] { return button(group, u"member-menu-"_s + boId) != nullptr; });
  button(group, u"member-menu-"_s + boId)->click();
  MenuView *menu = testing::shownMenuIn(*app->window());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"member-menu-"_s + boId + u"-view"_s));
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Let Bo only view?"_s);
  QLabel *body = nullptr;
  // The body is found by its first words and then compared whole, so the count of 3 is checked as
  // well.
  if (QWidget *card = askCard())
    for (QLabel *l : card->findChildren<QLabel *>())
      if (l->text().startsWith(u"Bo sees"_s)) body = l;
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->text(), u"Bo sees 3 notes you share together, and the change is for all of them."_s);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return group->notice() == u"Access changed"_s; });
  waitUntil([&] {
    const std::optional<sharing::Space> now = sharing().spaceById(spaceId);
    const sharing::SpaceMember *member = now ? now->memberById(boId) : nullptr;
    return member && member->role == sharing::SpaceRole::viewer;
  });
}

TEST_F(AppGroupDialogTest, StoppingASpaceWithNoVisibleNoteToastsWithoutUndoAndAVanishedSpaceHasEnded) {
  // Shared notes cannot be hidden; a space left without any note shows the same.
  const sharing::Space empty = testing::awaitTask(sharing().createSpace(u"Trip"_s));
  (void)testing::awaitTask(sharing().inviteToSpace(empty.id, u"bo@example.org"_s, sharing::SpaceRole::member));
  const QString spaceId = empty.id;
  ShareGroupDialog *group = openGroup(spaceId);
  button(group, u"stop-sharing"_s)->click();
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Stop sharing?"_s);
  // Bo has only been invited here and has given no name, so the text calls him by the part of the
  // address before the @, “bo” in lower case.
  QStringList texts;
  if (QWidget *card = askCard())
    for (QLabel *l : card->findChildren<QLabel *>()) texts.append(l->text());
  EXPECT_TRUE(texts.contains(u"bo loses access. Everything here stays in your notes, with every change."_s))
      << texts.join(u" | "_s).toStdString();
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return toastText().startsWith(u"Stopped sharing"_s); });
  const ToastCenter *center = toastCenterFor(app->window());
  EXPECT_EQ(center->current()->message, u"Stopped sharing"_s);
  EXPECT_TRUE(center->current()->actionLabel.isEmpty()) << "nothing visible to share back";

  // The second half needs a space that vanishes under an open dialog, as when another device ends
  // the share.
  const QString other = spaceWithBo(1);
  ShareGroupDialog *again = openGroup(other);
  ASSERT_NE(button(again, u"stop-sharing"_s), nullptr);
  // Stopped through the controller and not with the dialog's button, so the dialog has to learn of
  // it from the change alone.
  testing::awaitTask(sharing().stopSharingSpace(other));
  waitUntil([&] { return again->findChild<QLabel *>(u"space-missing"_s) != nullptr; });
  EXPECT_EQ(again->findChild<QLabel *>(u"space-missing"_s)->text(), u"This share has ended"_s);
  EXPECT_EQ(button(again, u"stop-sharing"_s, 500), nullptr) << "no footer action";
}

TEST_F(AppGroupDialogTest, TheLinkPanelCreatesCopiesAndChangesOnlyWhatWasChosen) {
  const QString spaceId = spaceWithBo(1);
  ShareGroupDialog *group = openGroup(spaceId);
  waitUntil([&] { return button(group, u"link-access"_s) != nullptr; });
  EXPECT_TRUE(button(group, u"link-access"_s)->text().startsWith(u"Only people you invite"_s));
  EXPECT_EQ(button(group, u"link-approval"_s, 200), nullptr) << "no link, no switch";
  EXPECT_EQ(button(group, u"link-replace"_s, 200), nullptr);
  // The entry's name is made from the access: anyoneCanView presses link-access-anyoneCanView. An
  // ASSERT in here leaves the lambda, not the test.
  const auto choose = [&](const QString &access) {
    button(group, u"link-access"_s)->click();
    MenuView *menu = testing::shownMenuIn(*app->window());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::pressMenuEntry(*menu, u"link-access-"_s + access));
    settleEvents();
  };
  server.service().clearRequestLog();
  // The space has no link yet, so “invitedOnly” is what is already shown. Neither the PUT that
  // makes a link nor a DELETE of one may go out.
  choose(u"invitedOnly"_s);
  EXPECT_EQ(requestCount("PUT", u"spaces/"_s, u"/link"_s) + requestCount("DELETE", u"spaces/"_s, u"/link"_s), 0)
      << "the shown access sends nothing";
  choose(u"anyoneCanView"_s);
  waitUntil([&] { return group->notice().has_value(); });
  EXPECT_EQ(group->notice(), u"Link copied. Anyone who opens it can view, in Tuvo Notes."_s);
  const std::optional<sharing::ShareLink> made = session().joinRequests()->shareLinkOf(spaceId);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->role, sharing::SpaceRole::viewer);
  EXPECT_FALSE(made->approval);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), made->url.toString());
  waitUntil([&] { return button(group, u"link-approval"_s) != nullptr; });
  // Approval on, then edit → view changes only the role.
  button(group, u"link-approval"_s)->click();
  waitUntil([&] { return session().joinRequests()->shareLinkOf(spaceId)->approval; });
  // Set to edit first, so that the choice of view below is a real change from member to viewer.
  choose(u"anyoneCanEdit"_s);
  waitUntil([&] { return session().joinRequests()->shareLinkOf(spaceId)->role == sharing::SpaceRole::member; });
  // The log is cleared after the steps that set things up, so it covers the last choice alone. A
  // PUT is how a new link is made, and its absence shows that the role changed on the link already
  // given out.
  server.service().clearRequestLog();
  choose(u"anyoneCanView"_s);
  waitUntil([&] { return session().joinRequests()->shareLinkOf(spaceId)->role == sharing::SpaceRole::viewer; });
  EXPECT_TRUE(session().joinRequests()->shareLinkOf(spaceId)->approval) << "the approval stays as it was";
  EXPECT_EQ(requestCount("PUT", u"spaces/"_s, u"/link"_s), 0) << "no new link";

  // "Copy link" under the menu below 520 px, beside it from 520.
  for (const int width : {519, 520}) {
    // 519 and 520 are the two sides of the limit, so moving it by one pixel fails one of the
    // rounds.
    app->window()->resize(width, app->window()->height());
    settleEvents();
    group->rebuild();
    settleEvents();
    // Both looked up in one go: a rebuild between them would leave one of them gone.
    const QStringList placed = steady([&] {
      QPushButton *menuButton = nullptr;
      QPushButton *copy = nullptr;
      for (QPushButton *b : group->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(group)) continue;
        if (b->objectName() == u"link-access") menuButton = b;
        if (b->objectName() == u"link-copy") copy = b;
      }
      if (!menuButton || !copy) return QStringList{};
      // Both tops are measured in the dialog's coordinates. Tops at 200 and 202 differ by 2, which
      // is below 4 and means beside; at 200 and 240 they differ by 40, which means under.
      const bool beside = qAbs(copy->mapTo(group, QPoint()).y() - menuButton->mapTo(group, QPoint()).y()) < 4;
      return QStringList{beside ? u"beside"_s : u"under"_s};
    });
    EXPECT_EQ(placed, QStringList{width >= 520 ? u"beside"_s : u"under"_s}) << width;
  }
}

TEST_F(AppGroupDialogTest, TheSheetFailingOnTheThirdNoteKeepsOnlyThatOneChosen) {
  // The third note is already shared with Bo: sharing it again is refused.
  (void)spaceWithBo(1);
  // The note already shared with Bo is the oldest of the three, which puts it last in the list.
  const QString c = noteIds.first();
  const QString a = app->notes().createNote(u"Alpha"_s)->id;
  const QString b = app->notes().createNote(u"Beta"_s)->id;
  // The order is read from live() and not assumed, because which notes get shared before the
  // refusal depends on it.
  QStringList order;
  for (const Note &note : app->notes().live())
    if (note->id == a || note->id == b || note->id == c) order.append(note->id);
  ASSERT_EQ(order.size(), 3);
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"share-with-someone"_s));
  waitUntil([&] { return app->window()->findChild<ShareWithPersonSheet *>() != nullptr; });
  ShareWithPersonSheet *sheet = app->window()->findChild<ShareWithPersonSheet *>();
  auto *email = sheet->findChild<QLineEdit *>(u"picker-email"_s);
  ASSERT_NE(email, nullptr);
  QTest::keyClicks(email, u"bo@example.org"_s);
  for (const QString &id : order) sheet->toggle(id);
  button(sheet, u"picker-share"_s)->click();
  waitUntil([&] { return sheet->error().has_value(); });
  const int failedAt = int(order.indexOf(c));
  ASSERT_EQ(failedAt, 2) << "the list's order puts the newest notes first";
  EXPECT_EQ(sheet->error(), u"Shared 2 of 3. They are already in this space."_s);
  // The ids from the refusal on: with the two new notes at 0 and 1 and the failure at 2, just the
  // note Bo already had is left.
  QSet<QString> left(order.cbegin() + failedAt, order.cend());
  EXPECT_EQ(sheet->selected(), left) << "only the notes not shared stay chosen";
}

TEST_F(AppGroupDialogTest, UndoOfStopSharingWithAPersonSharesEveryNoteBack) {
  (void)spaceWithBo(2);
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"person-open-bo@example.org"_s));
  // The page is asked for in each round with a patience of 100 ms, because opening the person can
  // build it again.
  waitUntil([&] { return button(page(), u"stop-sharing-with"_s, 100) != nullptr; });
  ASSERT_TRUE(clickIn(page, u"stop-sharing-with"_s));
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Stop sharing with Bo?"_s);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return toastText() == u"Stopped sharing with Bo"_s; });
  // A member and a pending invitation count alike, since sharing again can end in either. A note
  // without a space, or in one that is not of the team kind, counts as not shared.
  const auto holdsBo = [&](const QString &noteId) {
    const std::optional<Note> note = app->notes().findNote(noteId);
    const std::optional<sharing::Space> space = note ? sharing().spaceOfNote(*note) : std::nullopt;
    if (!space || space->kind != sharing::SpaceKind::team) return false;
    for (const sharing::SpaceMember &m : space->members)
      if (m.email == u"bo@example.org") return true;
    for (const sharing::SentInvite &i : space->invites)
      if (i.email == u"bo@example.org") return true;
    return false;
  };
  EXPECT_FALSE(holdsBo(noteIds[0]) || holdsBo(noteIds[1])) << "Bo lost access";
  ToastCenter *center = toastCenterFor(app->window());
  ASSERT_TRUE(center->current());
  EXPECT_EQ(center->current()->actionLabel, u"Undo"_s);
  center->pressAction(center->current()->id);
  // “Stopped sharing with Bo” also ends in “ Bo”, so the wait has to exclude it to catch the next
  // toast.
  waitUntil([&] { return toastText().endsWith(u" Bo"_s) && toastText() != u"Stopped sharing with Bo"_s; });
  EXPECT_TRUE(toastText() == u"Shared again with Bo"_s || toastText() == u"Invitation sent to Bo"_s)
      << toastText().toStdString();
  EXPECT_TRUE(holdsBo(noteIds[0]) && holdsBo(noteIds[1])) << "every note is shared with Bo again";
  // A change of look builds the settings again: the person is chosen again for the picture.
  shots(
      [&]() -> QWidget * {
        // shots() runs this lookup twice for each look, so the person is selected only when nobody
        // is.
        auto *now = qobject_cast<SharingPage *>(page());
        if (now && !now->selectedPerson()) now->selectPerson(u"bo@example.org"_s);
        return now;
      },
      u"shared_page_person"_s);
}

TEST_F(AppGroupDialogTest, WaitingToJoinDeclinesAfterAskingAndApprovesAll) {
  const sharing::Space space = testing::awaitTask(sharing().createSpace(u"Trip"_s));
  const sharing::ShareLink made =
      testing::awaitTask(session().joinRequests()->newShareLink(space.id, true, sharing::SpaceRole::member));
  const QString token = made.url.path().section(u'/', -1);
  QStringList ids;
  std::vector<std::unique_ptr<standin::testing::ScriptedClient>> people;
  // Each request comes from an account of its own, and ids keeps their order: 0 is bo, 1 is cy, 2
  // is di. The clients stay in `people` until the test ends.
  for (const QString &who : {u"bo"_s, u"cy"_s, u"di"_s}) {
    people.push_back(std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-"_s + who));
    ids.append(people.back()->signIn(server.service(), who + u"@example.org"_s));
    ASSERT_EQ(people.back()->call("POST", u"links/"_s + token + u"/request"_s).status, 200);
  }
  ShareGroupDialog *group = openGroup(space.id);
  waitUntil([&] { return button(group, u"join-requests-approve-all"_s, 100) != nullptr; });
  EXPECT_EQ(button(group, u"join-requests-approve-all"_s)->text(), u"Approve all 3"_s);
  // Rebuilding draws the requests from the cache; the service is asked once per opening.
  settleEvents();
  // Cleared after the opening has asked the service, so what counts from here is three rebuilds
  // and the test's own fetch. The expected total of 1 is that fetch; a rebuild that asked would
  // push it higher.
  server.service().clearRequestLog();
  for (int i = 0; i < 3; ++i) {
    group->rebuild();
    settleEvents();
  }
  // One fetch of the test's own, sent after anything the rebuilds sent.
  (void)testing::awaitTask(session().joinRequests()->getRequests(space.id));
  settleEvents();
  EXPECT_EQ(requestCount("GET", u"spaces/"_s + space.id, u"/requests"_s), 1);

  // Declining asks first; cancelling changes nothing.
  button(group, u"join-request-decline-"_s + ids[2])->click();
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Decline this request?"_s);
  button(askCard(), u"sharing-ask-cancel"_s)->click();
  waitUntil([&] { return askCard() == nullptr; });
  // Still listed after cancelling, so the same request can be declined in the second pass.
  EXPECT_NE(button(group, u"join-request-decline-"_s + ids[2]), nullptr);
  button(group, u"join-request-decline-"_s + ids[2])->click();
  ASSERT_NE(question(), nullptr);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return group->notice() == u"Request declined"_s; });
  EXPECT_EQ(button(group, u"join-request-decline-"_s + ids[2], 300), nullptr) << "the request left the list";

  waitUntil([&] { return button(group, u"join-requests-approve-all"_s, 100) != nullptr; });
  EXPECT_EQ(button(group, u"join-requests-approve-all"_s)->text(), u"Approve all 2"_s);
  button(group, u"join-requests-approve-all"_s)->click();
  waitUntil([&] { return group->notice() == u"2 people now have access."_s; });
  waitUntil([&] {
    const std::optional<sharing::Space> now = sharing().spaceById(space.id);
    return now && now->memberById(ids[0]) && now->memberById(ids[1]);
  });
  const std::optional<sharing::Space> after = sharing().spaceById(space.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->memberById(ids[2]), nullptr) << "the declined one stays out";
  EXPECT_EQ(button(group, u"join-requests-approve-all"_s, 300), nullptr) << "nobody waits any more";
}

TEST_F(AppGroupDialogTest, SharedPageScreenshots) {
  (void)spaceWithBo(1);
  const std::function<QWidget *()> page = openSharedPage();
  settleEvents();
  // Writes pictures and compares nothing; it fails when the page cannot be found or a file cannot
  // be saved.
  shots(page, u"shared_page_overview"_s);
}

TEST_F(AppGroupDialogTest, GroupDialogScreenshots) {
  const QString spaceId = spaceWithBo(2);
  (void)openGroup(spaceId);
  settleEvents();
  shots([this]() -> QWidget * { return groupDialog(); }, u"shared_page_group"_s);
}

// The text of the label `key` on show in `in` (a rebuild leaves the old one hidden a moment).
QString shownText(QWidget *in, const QString &key) {
  // Callers pass page() straight in, which is null while no shared page is visible; that reads as
  // empty text.
  if (!in) return {};
  for (QLabel *label : in->findChildren<QLabel *>(key))
    if (label->isVisibleTo(in)) return label->text();
  return {};
}

// Presses the entry `value` of the menu that `key`'s button opened; the labels it offered.
QStringList chooseFrom(QWidget &window, const QString &key, const QString &value) {
  MenuView *menu = testing::shownMenuIn(window);
  if (!menu) return {};
  QStringList labels = testing::menuLabels(menu);
  labels.removeAll(QString());  // dividers
  // Entries are named after the button and the value: the key person-menu with the value block
  // presses person-menu-block. An empty value just reads the labels.
  if (!value.isEmpty()) {
    EXPECT_TRUE(testing::pressMenuEntry(*menu, key + u'-' + value)) << value.toStdString();
  }
  return labels;
}

TEST_F(AppGroupDialogTest, PersonPageChangesOneNotesAccessAndAnInvitationOffersOnlyStopping) {
  const QString spaceId = spaceWithBo(1);
  const QString noteId = noteIds.first();
  // Cy never signs in, so this share stays an invitation for the whole test.
  const QString cyNote = app->notes().createNote(u"Cy's list"_s)->id;
  (void)testing::awaitTask(sharing().shareNote(cyNote, {{u"cy@example.org"_s, sharing::SpaceRole::viewer}}));
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"person-open-bo@example.org"_s));
  waitUntil([&] { return !shownText(page(), u"person-status"_s).isEmpty(); });
  EXPECT_EQ(shownText(page(), u"person-status"_s), u"sharing since today"_s);
  EXPECT_NE(button(page(), u"person-menu"_s), nullptr);
  EXPECT_EQ(button(page(), u"person-menu"_s)->accessibleName(), u"More for Bo Berg"_s);
  ASSERT_TRUE(clickIn(page, u"access-"_s + noteId));
  EXPECT_EQ(chooseFrom(*app->window(), u"access-"_s + noteId, u"view"_s),
            (QStringList{u"Can edit"_s, u"Can view"_s, u"Stop sharing this note"_s}));
  // One note in the space: nothing is asked.
  waitUntil([&] { return toastText() == u"Bo can view now"_s; });
  EXPECT_EQ(askCard(), nullptr);
  waitUntil([&] {
    const std::optional<sharing::Space> now = sharing().spaceById(spaceId);
    return now && now->memberById(boId) && now->memberById(boId)->role == sharing::SpaceRole::viewer;
  });

  // Cy is only invited: the access reads so, and stopping is all the menu offers.
  ASSERT_TRUE(clickIn(page, u"sharing-back"_s));
  ASSERT_TRUE(clickIn(page, u"person-open-cy@example.org"_s));
  waitUntil([&] { return shownText(page(), u"person-status"_s) == u"invited, not joined yet"_s; });
  QPushButton *access = button(page(), u"access-"_s + cyNote);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->text(), u"Invited · Can view"_s);
  ASSERT_TRUE(clickIn(page, u"access-"_s + cyNote));
  // Compare the three entries offered for Bo above: an invitation shows its role but gives no way
  // to change it here.
  EXPECT_EQ(chooseFrom(*app->window(), u"access-"_s + cyNote, u"stop"_s), QStringList{u"Stop sharing this note"_s});
  ASSERT_NE(question(), nullptr);
  // Someone only invited goes by the address's name.
  EXPECT_EQ(questionTitle().toStdString(), "Stop sharing “Cy's list” with cy?");
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return toastText() == u"Stopped sharing “Cy's list” with cy"_s; });
  ToastCenter *center = toastCenterFor(app->window());
  ASSERT_TRUE(center->current());
  EXPECT_EQ(center->current()->actionLabel, u"Undo"_s);
  center->pressAction(center->current()->id);
  waitUntil([&] { return toastText() == u"Invitation sent to cy@example.org"_s; });

  // A note's row opens the note in the workspace behind the settings, which close.
  const auto shownRow = [&]() -> QWidget * {
    // Once the settings close, page() is null and the empty list makes the loop do nothing.
    for (QWidget *w : page() ? page()->findChildren<QWidget *>(u"mine-"_s + cyNote + u"-row"_s) : QList<QWidget *>{})
      if (w->isVisibleTo(page())) return w;
    return nullptr;
  };
  waitUntil([&] { return shownRow() != nullptr; });
  settleEvents();
  QWidget *row = shownRow();
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
  waitUntil([&] { return app->home()->activeNoteId() == cyNote; });
  // A null page means that the settings are closed, since the function finds only visible ones.
  waitUntil([&] { return page() == nullptr; });
}

TEST_F(AppGroupDialogTest, AnInvitersBlockFromTheInvitationMenuIsUndoneUnderBlockedPeople) {
  (void)boInvitesAnn();
  ASSERT_EQ(sharing().receivedInvites().size(), 1);
  // The token names the invitation's widgets, so it is kept for finding the menu now and for
  // proving it gone after the block.
  const QString token = sharing().receivedInvites().first().token;
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"invite-menu-"_s + token));
  EXPECT_EQ(chooseFrom(*app->window(), u"invite-menu-"_s + token, u"block"_s),
            (QStringList{u"Report…"_s, u"Block Bo Berg…"_s}));
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Block Bo Berg?"_s);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return sharing().blockedPeople().size() == 1; });
  waitUntil([&] { return toastText() == u"Blocked Bo Berg"_s; });
  EXPECT_EQ(toastText().toStdString(), "Blocked Bo Berg");
  if (auto *now = qobject_cast<SharingPage *>(page())) {
    EXPECT_EQ(now->sectionError(u"invites"_s).value_or(QString()).toStdString(), "") << toastText().toStdString();
  }
  // Blocking has two effects, a new entry among the blocked people and the loss of the waiting
  // invitation, and both must hold at the same moment.
  waitUntil([&] { return sharing().receivedInvites().isEmpty() && sharing().blockedPeople().size() == 1; });
  EXPECT_EQ(button(page(), u"invite-menu-"_s + token, 200), nullptr) << "the invitation went away";

  ASSERT_TRUE(clickIn(page, u"blocked-people"_s));
  waitUntil([&] { return !shownText(page(), u"block-bo@example.org-subtitle"_s).isEmpty(); });
  EXPECT_EQ(shownText(page(), u"block-bo@example.org-subtitle"_s), u"Blocked today"_s);
  ASSERT_TRUE(clickIn(page, u"unblock-bo@example.org"_s));
  waitUntil([&] { return toastText() == u"Unblocked bo@example.org"_s; });
  EXPECT_TRUE(sharing().blockedPeople().isEmpty());
  waitUntil([&] { return shownText(page(), u"blocked-people-title-subtitle"_s) == u"Nobody"_s; });
}

TEST_F(AppGroupDialogTest, BlockingFromThePersonMenuReturnsToTheOverview) {
  (void)spaceWithBo(1);
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"person-open-bo@example.org"_s));
  ASSERT_TRUE(clickIn(page, u"person-menu"_s));
  // The entry says “Block Bo…” with the first name, while the question and the toast use “Bo
  // Berg”. In the invitation's menu the full name stands in the entry as well.
  EXPECT_EQ(chooseFrom(*app->window(), u"person-menu"_s, u"block"_s), (QStringList{u"Report…"_s, u"Block Bo…"_s}));
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Block Bo Berg?"_s);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return toastText() == u"Blocked Bo Berg"_s; });
  waitUntil([&] {
    // The overview is the page with nobody selected. The page is looked up anew, as blocking can
    // build it again.
    auto *now = qobject_cast<SharingPage *>(page());
    return now && !now->selectedPerson();
  });
  EXPECT_EQ(sharing().blockedPeople().size(), 1);
}

TEST_F(AppGroupDialogTest, AMemberLeavesTheSpaceFromItsGroupDialogKeepingACopy) {
  const QString spaceId = boInvitesAnn();
  ASSERT_EQ(sharing().receivedInvites().size(), 1);
  (void)testing::awaitTask(sharing().acceptInvite(sharing().receivedInvites().first().token));
  // Ann makes the note herself and moves it into Bo's space, so the space holds one note on her
  // device without Bo sending any.
  const QString noteId = app->notes().createNote(u"Soup"_s)->id;
  ASSERT_TRUE(app->notes().moveToSpace(noteId, std::nullopt, spaceId).has_value());
  ShareGroupDialog *group = openGroup(spaceId);
  EXPECT_EQ(button(group, u"stop-sharing"_s, 200), nullptr) << "only the owner stops the share";
  ASSERT_NE(button(group, u"leave-space"_s), nullptr);
  button(group, u"leave-space"_s)->click();
  ASSERT_NE(question(), nullptr);
  // With one note in the space the question names the note, “Soup”, and not the space, “Recipes”.
  EXPECT_EQ(questionTitle().toStdString(), "Leave “Soup”?");
  auto *keep = askCard()->findChild<QCheckBox *>(u"sharing-ask-option"_s);
  ASSERT_NE(keep, nullptr);
  EXPECT_TRUE(keep->isChecked()) << "a copy is kept unless the person says otherwise";
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return groupDialog() == nullptr; });
  // A closed dialog does not prove that the membership has ended, so each has its own wait.
  waitUntil([&] { return !sharing().spaceById(spaceId).has_value(); });
  bool copied = false;
  // The note that was shared carries the space's id. One with the same title and no space can only
  // be the private copy.
  for (const Note &note : app->notes().notes())
    if (!note->spaceId && note.displayTitle() == u"Soup"_s) copied = true;
  EXPECT_TRUE(copied) << "the note stays as Ann's own copy";
}

TEST_F(AppGroupDialogTest, LeavingANoteSomeoneSharesWithoutACopyToastsLeft) {
  const QString spaceId = boInvitesAnn();
  ASSERT_EQ(sharing().receivedInvites().size(), 1);
  (void)testing::awaitTask(sharing().acceptInvite(sharing().receivedInvites().first().token));
  // A note of Bo's space as Ann's device holds it.
  const QString noteId = app->notes().createNote(u"Soup"_s)->id;
  ASSERT_TRUE(app->notes().moveToSpace(noteId, std::nullopt, spaceId).has_value());
  // Leaves the same kind of space as the test above, but from the person's page instead of the
  // group dialog, and with the copy turned down.
  const std::function<QWidget *()> page = openSharedPage();
  ASSERT_TRUE(clickIn(page, u"person-open-bo@example.org"_s));
  ASSERT_TRUE(clickIn(page, u"received-"_s + noteId));
  EXPECT_EQ(chooseFrom(*app->window(), u"received-"_s + noteId, u"leave"_s),
            (QStringList{u"Open"_s, u"Make a private copy"_s, u"Leave this note"_s}));
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(questionTitle(), u"Leave “Soup”?"_s);
  auto *keep = askCard()->findChild<QCheckBox *>(u"sharing-ask-option"_s);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->text(), u"Keep a private copy in my notes"_s);
  keep->setChecked(false);
  button(askCard(), u"sharing-ask-ok"_s)->click();
  waitUntil([&] { return toastText() == u"Left"_s; });
  waitUntil([&] { return !sharing().spaceById(spaceId).has_value(); });
}

}  // namespace
}  // namespace tuvo
