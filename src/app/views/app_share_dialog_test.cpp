// The share dialog in the running application over the stand-in: the workspace's share action
// opens it, and sharing, access, roles and stopping go through the real controller.
#include "account/crypto/sealed_box.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "core/json/json.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/toast_center.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "sync/client/network_watch.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/kit/menu_probe.h"
#include "testing/kit/zoom_measure.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sharing/views/invite_composer.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/share_widgets.h"
#include "ui/sharing/views/sharing_dialogs.h"
#include "ui/sharing/views/sharing_page.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Each lookup starts from the window again and returns null when nothing fitting is shown, because
// the dialog and its parts are built anew while a test runs. Keep keys rather than widget pointers
// across a step that may rebuild them.
class AppShareDialogTest : public StandInAppTest {
protected:
  void SetUp() override { startSignedIn(); }
  // Dereferences the account and its controller's sharing without a check, which relies on the
  // sign-in done in SetUp.
  sharing::SharingController &sharing() { return *app->account()->controller().sharing(); }
  // Only a visible dialog counts, so the tests can wait for null as the sign that it has closed,
  // even if the widget itself still exists among the window's children.
  ShareDialog *dialog() {
    for (ShareDialog *d : app->window()->findChildren<ShareDialog *>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  template <typename T = QWidget>
  T *control(const QString &key) {
    // Parts made again are shown by their layout a moment later.
    spinEvents(10);
    // Looked up after the events have run, since they may have closed or replaced the dialog.
    // Visibility is asked relative to the dialog, so a part hidden inside it is passed over
    // whatever the state of the window around it.
    ShareDialog *d = dialog();
    if (!d) return nullptr;
    for (T *w : d->findChildren<T *>(key))
      if (w->isVisibleTo(d)) return w;
    return nullptr;
  }
  QPushButton *button(const QString &key) { return control<QPushButton>(key); }
  // Counts by the two ends of the path. "spaces" as both start and end finds the making of a
  // space, path "spaces", but not "spaces/s1/invites", which "spaces/" with "/invites" finds.
  // Without an end each path with that start counts, so "invites" also takes in
  // "invites/t/accept".
  int requests(const QByteArray &method, const QString &start, const QString &end = {}) {
    int n = 0;
    for (const standin::LoggedRequest &r : server.service().requestLog())
      if (r.method == method && r.path.startsWith(start) && r.path.endsWith(end)) ++n;
    return n;
  }
  // Empty both without a toast center and without a current toast, so a wait for a certain text
  // simply goes on until that toast is up.
  QString toastText() {
    const ToastCenter *center = toastCenterFor(app->window());
    return center && center->current() ? center->current()->message : QString();
  }
  // Grabs the dialog's parent, so the picture holds what surrounds the dialog too. The folder is a
  // string literal joined to the slash at compile time.
  void shot(const QString &name) {
    settleEvents();
    QWidget *panel = dialog() ? dialog()->parentWidget() : nullptr;
    ASSERT_NE(panel, nullptr);
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    EXPECT_TRUE(panel->grab().toImage().save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + name));
  }
  // Both looks of the open dialog.
  void shots(const QString &state) {
    for (const auto &[mode, look] :
         {std::pair{AppearanceMode::light, u"light"_s}, std::pair{AppearanceMode::dark, u"dark"_s}}) {
      // The setting has to change before the rebuild, or the new parts would take the colours of
      // the look before. Rebuilding also means that pointers to the dialog's controls taken before
      // this call must not be used after it.
      app->settings().setAppearance(mode);
      settleEvents();
      // Colours are read when the dialog is built.
      dialog()->rebuild();
      shot(u"share_dialog_"_s + state + u'_' + look + u".png"_s);
    }
    // Puts the setting back for the steps that follow; this method does not rebuild the dialog
    // once more.
    app->settings().setAppearance(AppearanceMode::light);
  }


  // Two things change together: the link that carries the requests and the network state that the
  // application is told. The engine takes notice later, so callers wait on syncStatus() before
  // they look at the dialog.
  void setOnline(bool online) {
    link->setOnline(online);
    network.setState(online ? sync::NetworkState::up : sync::NetworkState::down);
  }
  sync::SyncStatus syncStatus() { return app->account()->controller().engine()->status(); }
  // Every control of the dialog that changes sharing, as a key and whether it is on.
  QStringList controlsOn() {
    // A control that is not shown is left out rather than listed as off. Comparing two of these
    // lists therefore notices a control that came or went as well as one that changed its state.
    QStringList out;
    for (const QString &key :
         {u"share-email"_s, u"share-submit-Share"_s, u"share-role-member"_s, u"stop-sharing"_s, u"share-link-switch"_s})
      if (QWidget *w = control(key)) out.append(key + (w->isEnabled() ? u" on"_s : u" off"_s));
    // These keys end in a token, so they are found by their beginning and listed without it, one
    // entry for each invitation row. The dialog must be open here, as it is used without a check.
    for (QWidget *w : dialog()->findChildren<QPushButton *>())
      if (w->objectName().startsWith(u"invite-menu-"_s) && w->isVisibleTo(dialog()))
        out.append(u"invite-menu "_s + (w->isEnabled() ? u"on"_s : u"off"_s));
    return out;
  }
  // The last POST reports body.
  std::optional<json::Value> lastReport() {
    // The log runs from oldest to newest and a later match replaces an earlier one. Empty when no
    // report was posted since the log was last cleared.
    std::optional<json::Value> body;
    for (const standin::LoggedRequest &r : server.service().requestLog())
      if (r.method == "POST" && r.path == u"reports"_s) body = json::parse(QString::fromUtf8(r.body));
    return body;
  }
  // Whether `path` was read after the last report went.
  bool readAfterReport(const QString &path) {
    // Each report starts the question afresh: GET, POST gives false, POST, GET gives true, and
    // POST, GET, POST gives false again, because nothing was read after the second report.
    bool reported = false;
    bool read = false;
    for (const standin::LoggedRequest &r : server.service().requestLog()) {
      if (r.method == "POST" && r.path == u"reports"_s) reported = true, read = false;
      else if (reported && r.method == "GET" && r.path == path) read = true;
    }
    return read;
  }
  // For dialogs that hang on the window beside the share dialog, which control() would not find.
  // One that exists but is hidden counts as absent.
  QWidget *shownDialog(const QString &key) {
    QWidget *w = app->window()->findChild<QWidget *>(key);
    return w && w->isVisible() ? w : nullptr;
  }
  QWidget *waitForDialog(const QString &key) {
    // The widget is looked up once more after the wait, so callers get null if it did not appear
    // and must check for it.
    waitUntil([&] { return shownDialog(key) != nullptr; });
    return shownDialog(key);
  }
  // Bo's space with an invitation to Ann, read by Ann's controller.
  QString invitedByBo() {
    // Kept in the fixture so that Bo's client outlives this method.
    bo = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-bo"_s);
    (void)bo->signIn(server.service(), u"bo@example.org"_s);
    const json::Object sealed{{u"v"_s, 1}, {u"epk"_s, u"AAAA"_s}, {u"n"_s, u"AAAA"_s}, {u"ct"_s, u"AAAA"_s}};
    // The space is made by calls straight to the service, so Ann's application knows nothing of it
    // until the refresh below.
    const standin::testing::Reply made =
        bo->call("POST", u"spaces"_s, json::Object{{u"name"_s, u"With ann"_s}, {u"spaceKey"_s, sealed}});
    EXPECT_EQ(made.status, 200);
    const QString spaceId = made.json[u"id"].toString();
    EXPECT_EQ(bo->call("POST", u"spaces/"_s + spaceId + u"/invites"_s,
                       json::Object{{u"email"_s, u"ann@example.org"_s}, {u"role"_s, u"viewer"_s}})
                  .status,
              200);
    // Awaited to its end, so that on return the invitation is already among receivedInvites(),
    // whose first entry the callers take without looking.
    testing::awaitTask(sharing().refreshAll());
    return spaceId;
  }
  // The next `count` requests (all when negative) of `method` to `path` fail on the service.
  void refuse(const QString &path, const QByteArray &method = "POST", int count = 1) {
    // Has to be set before the request it is meant for. With the defaults one POST fails and the
    // next goes through, which is how the tests get a failure followed by a good second try. A
    // negative count lasts until clearFailures().
    standin::Failure failure;
    failure.path = path;
    failure.method = method;
    failure.status = 500;
    failure.count = count;
    server.service().injectFailure(failure);
  }
  // Set by invitedByBo() and null in tests that do not call it. The first test declares a local
  // client of the same name, which hides this one.
  std::unique_ptr<standin::testing::ScriptedClient> bo;
};

// One note goes the whole way: personal, shared, joined by Bo, his role changed, offline and back,
// personal again. Each stage builds on the state left by the one before it, so steps cannot be
// moved or dropped singly.
TEST_F(AppShareDialogTest, ShareANoteSeeThePersonChangeTheRoleAndStop) {
  const QString noteId = app->notes().createNote(u"Plans\nfor the trip"_s)->id;
  app->home()->openNoteById(noteId);
  settleEvents();
  // More → Share note.
  AppIconButton *more = app->homeView()->header()->moreButton();
  ASSERT_NE(more, nullptr);
  QTest::mouseClick(more, Qt::LeftButton);
  MenuView *pageMenu = testing::shownMenuIn(*app->window());
  ASSERT_NE(pageMenu, nullptr);
  ASSERT_TRUE(testing::pressMenuEntry(*pageMenu, u"page-more-share"_s));
  waitUntil([&] { return dialog() != nullptr; });
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->objectName(), u"share-dialog"_s);
  // Sharing opens over the workspace; it must not bring up the settings, here or after Done at the
  // end.
  for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(control<QLabel>(u"share-title"_s)->text(), u"Share"_s);
  EXPECT_EQ(button(u"stop-sharing"_s), nullptr) << "a note never shared has no footer";

  // What signing in and opening the note requested is dropped, so the counts below belong to this
  // one share.
  server.service().clearRequestLog();
  QLineEdit *field = dialog()->emailField();
  field->setFocus();
  QTest::keyClicks(field, u"bo@example.org"_s);
  QTest::keyClick(field, Qt::Key_Return);
  // The notice comes at the end of the share, so after it the requests are in the log and the note
  // has its space.
  waitUntil([&] { return dialog()->model().notice().has_value(); });
  EXPECT_NE(button(u"stop-sharing"_s), nullptr) << "the footer gains Stop sharing";
  // A personal note needs a space before anyone can be invited: one request makes it and one
  // invites Bo into it. A count of 1 for each also says that neither was repeated.
  EXPECT_EQ(requests("POST", u"spaces"_s, u"spaces"_s), 1);
  EXPECT_EQ(requests("POST", u"spaces/"_s, u"/invites"_s), 1);
  ASSERT_TRUE(app->notes().findNote(noteId).value()->spaceId);
  const QString spaceId = *app->notes().findNote(noteId).value()->spaceId;
  // A copy, because the invitation's token is used again below, after the pictures and when Bo
  // accepts, whatever refreshes do to the store meanwhile.
  const sharing::Space space = *app->account()->controller().spaces()->find(spaceId);
  ASSERT_EQ(space.invites.size(), 1);
  EXPECT_NE(control(u"invite-row-"_s + space.invites.first().token), nullptr) << "the invited person is listed";
  EXPECT_EQ(dialog()->model().notice(), u"Shared with bo"_s);
  // Rebuilds the dialog twice, so the field taken above is not used from here on and each button
  // is looked up anew.
  shots(u"owner"_s);

  // Bo joins; his row offers the role menu, and "Can view" changes his role on the service.
  standin::testing::ScriptedClient bo(server.baseUrl(), u"dev-bo"_s);
  // The id that the service gives Bo is part of the keys of his row and menu, and of the path his
  // role is changed at.
  const QString boId = bo.signIn(server.service(), u"bo@example.org"_s);
  ASSERT_EQ(bo.call("POST", u"invites/"_s + space.invites.first().token + u"/accept"_s).status, 200);
  // Bo accepted on the service without Ann's application taking part; this reads the change in at
  // a known moment, and the wait that follows is for the dialog to show it.
  testing::awaitTask(sharing().refreshAll());
  waitUntil([&] { return button(u"member-menu-"_s + boId) != nullptr; });
  QPushButton *menu = button(u"member-menu-"_s + boId);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(), u"Can edit"_s);
  EXPECT_FALSE(menu->icon().isNull()) << "the kit's chevron says the button opens a menu";
  menu->click();
  MenuView *open = testing::shownMenuIn(*app->window());
  ASSERT_NE(open, nullptr);
  // Cleared with the menu open but nothing chosen yet, so the PUT counted below can only come from
  // the choice.
  server.service().clearRequestLog();
  ASSERT_TRUE(testing::pressMenuEntry(*open, u"member-menu-"_s + boId + u"-view"_s));
  waitUntil([&] { return toastText() == u"bo can view now"_s; });
  EXPECT_EQ(toastText(), u"bo can view now"_s);
  EXPECT_EQ(requests("PUT", u"spaces/"_s + spaceId + u"/members/"_s + boId), 1);

  // Offline: every control and the footer off; back online, on again in the same dialog.
  const QStringList on = controlsOn();
  EXPECT_TRUE(on.contains(u"stop-sharing on"_s)) << on.join(u", "_s).toStdString();
  setOnline(false);
  // Two steps: the engine has to notice that the network is gone, then the dialog has to redraw
  // from that. Looking after the first alone could still find the controls on.
  waitUntil([&] { return syncStatus() == sync::SyncStatus::offline; });
  ASSERT_EQ(syncStatus(), sync::SyncStatus::offline);
  settleEvents();
  EXPECT_NE(control(u"share-offline"_s), nullptr);
  // The expected list is made from the one taken online: "stop-sharing on" becomes "stop-sharing
  // off". The space in the pattern keeps an "on" within a key untouched. Equal lists mean that the
  // same controls are still shown, in the same order, with none left on.
  QStringList off = on;
  off.replaceInStrings(u" on"_s, u" off"_s);
  EXPECT_EQ(controlsOn(), off);
  shots(u"offline"_s);
  setOnline(true);
  waitUntil([&] { return syncStatus() == sync::SyncStatus::idle; });
  settleEvents();
  // Checked in the dialog that was open all along: coming back online has to turn the controls on
  // without opening it again.
  EXPECT_EQ(controlsOn(), on);
  EXPECT_EQ(control(u"share-offline"_s), nullptr);

  QPushButton *stop = button(u"stop-sharing"_s);
  ASSERT_NE(stop, nullptr);
  stop->click();
  QPushButton *ok = nullptr;
  // The question is a child of the window and not of the share dialog, so button() would not find
  // it. It is looked up on each turn, as it appears some time after the click.
  waitUntil([&] {
    ok = app->window()->findChild<QPushButton *>(u"sharing-ask-ok"_s);
    return ok && ok->isVisible();
  });
  ASSERT_NE(ok, nullptr);
  ok->click();
  // The note losing its space and the toast are waited for one after the other, since the first
  // does not say that the second is already up.
  waitUntil([&] { return !app->notes().findNote(noteId).value()->spaceId; });
  EXPECT_FALSE(app->notes().findNote(noteId).value()->spaceId) << "the note is personal again";
  waitUntil([&] { return toastText().startsWith(u"Stopped sharing"_s); });
  EXPECT_EQ(toastText(), u"Stopped sharing “Plans”"_s);
  EXPECT_EQ(button(u"stop-sharing"_s), nullptr);

  QPushButton *done = button(u"share-done"_s);
  ASSERT_NE(done, nullptr);
  done->click();
  waitUntil([&] { return dialog() == nullptr; });
  EXPECT_EQ(dialog(), nullptr);
  for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) EXPECT_FALSE(page->isVisible());
}

// A note of Bo's space: the member's view, with More and the member's footer.
TEST_F(AppShareDialogTest, AMemberSeesWhoHasAccessAndCanLeave) {
  const QString spaceId = invitedByBo();
  // The invitation just made is the only one Ann has, so the first is Bo's. Its token has to be
  // taken before accepting, which needs it.
  const QString token = app->account()->controller().spaces()->receivedInvites().first().token;
  (void)testing::awaitTask(sharing().acceptInvite(token));
  const QString noteId = app->notes().createNote(u"From Bo"_s)->id;
  // The note is made as Ann's own and then moved by setting its space in the store. That gives a
  // note in a space she does not own without Bo having to write one. The data is copied, changed
  // and wrapped in a new Note.
  app->notes().updateMany({noteId}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  });
  app->home()->shareNote(noteId);
  waitUntil([&] { return dialog() != nullptr; });
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(control<QLabel>(u"share-title"_s)->text(), u"Shared with you"_s);
  EXPECT_NE(control<QAbstractButton>(u"share-more"_s), nullptr);
  EXPECT_NE(button(u"copy-note"_s), nullptr);
  EXPECT_NE(button(u"leave-space"_s), nullptr);
  EXPECT_EQ(button(u"stop-sharing"_s), nullptr);
  EXPECT_EQ(dialog()->emailField()->isVisibleTo(dialog()), false) << "a member adds nobody";
  // Titles keep 4 lines and subtitles 2, the last one cut.
  const QFont font = control<QLabel>(u"share-subtitle"_s)->font();
  // 500 characters, far more than four lines of 200 pixels hold, so both limits below have to cut.
  const QString longText = u"and a title that goes on "_s.repeated(20);
  for (const int lines : {2, 4}) {
    const QString cut = cutToLines(longText, font, 200, lines);
    // Lines are joined by line breaks, one fewer than there are lines: 1 for a subtitle of 2
    // lines, 3 for a title of 4. The cut shows as an ellipsis, U+2026, at the very end.
    EXPECT_EQ(cut.count(u'\n'), lines - 1) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
  }
  // A text that fits comes back unchanged, with neither a break nor an ellipsis.
  EXPECT_EQ(cutToLines(u"From Bo"_s, font, 200, 2), u"From Bo"_s);
  shots(u"member"_s);

  // More → Report this note: the note's text goes only with the consent box ticked.
  app->notes().updateContent(noteId, u"  From Bo\nwith words  "_s, {}, {}, std::nullopt, false);
  settleEvents();
  control<QAbstractButton>(u"share-more"_s)->click();
  MenuView *menu = testing::shownMenuIn(*app->window());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"report-note"_s));
  QWidget *report = nullptr;
  // The assignment inside the condition keeps the dialog found on the last turn, for use after the
  // wait.
  waitUntil([&] { return (report = app->window()->findChild<QWidget *>(u"report-dialog"_s)) && report->isVisible(); });
  ASSERT_NE(report, nullptr);
  auto *consent = report->findChild<QCheckBox *>(u"include-note-content"_s);
  ASSERT_NE(consent, nullptr);
  consent->setChecked(true);
  server.service().clearRequestLog();
  report->findChild<QPushButton *>(u"file-report"_s)->click();
  waitUntil([&] { return toastText() == u"Report sent. We will review it."_s; });
  EXPECT_EQ(toastText(), u"Report sent. We will review it."_s);
  std::optional<json::Value> body;
  for (const standin::LoggedRequest &r : server.service().requestLog())
    if (r.method == "POST" && r.path == u"reports"_s) body = json::parse(QString::fromUtf8(r.body));
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)[u"kind"].toString(), u"note"_s);
  // The blanks at both ends and the line break arrive as they stand in the note: the content is
  // not trimmed, unlike the details a person types.
  EXPECT_EQ((*body)[u"content"].toString(), u"  From Bo\nwith words  "_s);
  EXPECT_TRUE((*body)[u"contentConsent"].toBool());
  EXPECT_NE(dialog(), nullptr) << "the share dialog stays";
}

// The service wants the sharing terms first: agreeing shares, and the refused step ran again.
TEST_F(AppShareDialogTest, TheTermsAreAskedOnceAndTheShareGoesThrough) {
  server.service().setTermsRequired(true);
  const QString noteId = app->notes().createNote(u"Terms"_s)->id;
  app->home()->shareNote(noteId);
  waitUntil([&] { return dialog() != nullptr; });
  ASSERT_NE(dialog(), nullptr);
  // Cleared before the address is entered, so that the refused attempt is counted together with
  // the one after agreeing.
  server.service().clearRequestLog();
  QTest::keyClicks(dialog()->emailField(), u"cy@example.org"_s);
  QTest::keyClick(dialog()->emailField(), Qt::Key_Return);
  QPushButton *agree = nullptr;
  waitUntil([&] {
    return (agree = app->window()->findChild<QPushButton *>(u"accept-sharing-terms"_s)) && agree->isVisible();
  });
  ASSERT_NE(agree, nullptr);
  agree->click();
  waitUntil([&] { return dialog()->model().notice().has_value(); });
  EXPECT_EQ(dialog()->model().notice(), u"Shared with cy"_s);
  // The refusal that brought up the terms is not left behind as an error in the dialog.
  EXPECT_FALSE(dialog()->model().error());
  EXPECT_EQ(requests("POST", u"terms"_s), 1);
  // The order is POST spaces, refused; POST terms; POST spaces again, made. The person enters the
  // address once and the second attempt starts by itself.
  EXPECT_EQ(requests("POST", u"spaces"_s, u"spaces"_s), 2) << "refused once, then made";
}

// The agreement does not reach the service: the dialog stays with the reason and agrees on a
// second try, and only then does the share go through.
TEST_F(AppShareDialogTest, TermsThatFailToSendKeepTheDialog) {
  server.service().setTermsRequired(true);
  // Fails the first agreement only; the second click below meets a service that answers.
  refuse(u"terms"_s);
  const QString noteId = app->notes().createNote(u"Terms"_s)->id;
  app->home()->shareNote(noteId);
  waitUntil([&] { return dialog() != nullptr; });
  ASSERT_NE(dialog(), nullptr);
  server.service().clearRequestLog();
  QTest::keyClicks(dialog()->emailField(), u"cy@example.org"_s);
  QTest::keyClick(dialog()->emailField(), Qt::Key_Return);
  QWidget *terms = waitForDialog(u"sharing-terms"_s);
  ASSERT_NE(terms, nullptr);
  auto *agree = terms->findChild<QPushButton *>(u"accept-sharing-terms"_s);
  auto *later = terms->findChild<QPushButton *>(u"decline-sharing-terms"_s);
  agree->click();
  waitUntil([&] { return toastText() == u"Could not enable sharing"_s; });
  EXPECT_EQ(toastText(), u"Could not enable sharing"_s);
  // Compares the widget itself, so a dialog closed and opened again would not pass. That matters
  // for the pointers to its buttons and error label, which are used further on.
  EXPECT_EQ(shownDialog(u"sharing-terms"_s), terms) << "the dialog stays";
  auto *error = terms->findChild<QLabel *>(u"sharing-terms-error"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(error->text().isEmpty());
  EXPECT_TRUE(agree->isEnabled());
  EXPECT_TRUE(later->isEnabled());
  // The one request is the attempt that was refused for want of the terms. Since the agreement
  // failed, sharing must not be tried again yet.
  EXPECT_EQ(requests("POST", u"spaces"_s, u"spaces"_s), 1) << "nothing ran again";

  agree->click();
  waitUntil([&] { return dialog()->model().notice().has_value(); });
  EXPECT_EQ(dialog()->model().notice(), u"Shared with cy"_s);
  EXPECT_EQ(shownDialog(u"sharing-terms"_s), nullptr);
  // The failed agreement and the good one; the log was not cleared between them.
  EXPECT_EQ(requests("POST", u"terms"_s), 2);
  EXPECT_EQ(requests("POST", u"spaces"_s, u"spaces"_s), 2) << "refused once, then made";
}

// What the report dialog sends for each kind of subject, and what it offers.
TEST_F(AppShareDialogTest, ReportBodiesAreSentAsTheyWereEntered) {
  using sharing::ReportKind;
  // Each row gives a report, what the person enters, and then what the dialog should show and
  // send.
  struct Case {
    const char *what;
    ShareReport report;
    QString details;
    bool tick;  // the copy box, when there is one
    QString title;
    bool copyOffered;
    // A key missing here must be missing from the body as well: blank details leave out "details"
    // altogether, and an unticked copy leaves out "content" but still sends "contentConsent" as
    // false.
    json::Object sent;  // every key of the body but "kind" and "reason"
  };
  const auto target = [](ReportKind kind, std::optional<QString> space, std::optional<QString> note,
                         std::optional<QString> email, std::optional<QString> content) {
    sharing::ReportTarget t;
    t.kind = kind;
    t.spaceId = std::move(space);
    t.noteId = std::move(note);
    t.email = std::move(email);
    t.content = std::move(content);
    return t;
  };
  // In the last row tick is true although no box is offered: a note of blanks has nothing worth
  // copying, so the tick has nowhere to go and the body goes without content.
  const Case cases[] = {
      {"a member by name, details trimmed",
       {target(ReportKind::member, u"s1"_s, {}, u"bo@example.org"_s, {}), u"Bo"_s},
       u"  spam again \n"_s,
       false,
       u"Report Bo"_s,
       false,
       {{u"details"_s, u"spam again"_s}, {u"spaceId"_s, u"s1"_s}, {u"email"_s, u"bo@example.org"_s},
        {u"contentConsent"_s, false}}},
      {"a member without a name, blank details",
       {target(ReportKind::member, u"s1"_s, {}, u"bo@example.org"_s, {}), std::nullopt},
       u" \n\t "_s,
       false,
       u"Report bo@example.org"_s,
       false,
       {{u"spaceId"_s, u"s1"_s}, {u"email"_s, u"bo@example.org"_s}, {u"contentConsent"_s, false}}},
      {"a note with text, copy not ticked",
       {target(ReportKind::note, u"s1"_s, u"n1"_s, {}, u" words "_s), std::nullopt},
       {},
       false,
       u"Report this note"_s,
       true,
       {{u"spaceId"_s, u"s1"_s}, {u"noteId"_s, u"n1"_s}, {u"contentConsent"_s, false}}},
      {"a note with text, copy ticked",
       {target(ReportKind::note, u"s1"_s, u"n1"_s, {}, u" words "_s), std::nullopt},
       {},
       true,
       u"Report this note"_s,
       true,
       {{u"spaceId"_s, u"s1"_s},
        {u"noteId"_s, u"n1"_s},
        {u"content"_s, u" words "_s},
        {u"contentConsent"_s, true}}},
      {"a note of blanks",
       {target(ReportKind::note, u"s1"_s, u"n1"_s, {}, u"  \n "_s), std::nullopt},
       {},
       true,
       u"Report this note"_s,
       false,
       {{u"spaceId"_s, u"s1"_s}, {u"noteId"_s, u"n1"_s}, {u"contentConsent"_s, false}}},
  };
  // The first reading after signing in.
  waitUntil([&] { return requests("GET", u"invites"_s) > 0; });
  settleEvents();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    server.service().clearRequestLog();
    // The coroutine below writes its result here through a reference, so it has to finish before
    // this round of the loop ends. Empty means that the dialog has not ended yet.
    std::optional<bool> sent;
    (void)[](QPointer<QWidget> at, QPointer<sharing::SharingController> s, ShareReport r,
       std::optional<bool> &out) -> QCoro::Task<void> {
      // The lambda captures nothing and gets all it needs as parameters, because these are copied
      // into the coroutine's frame. Captures would live in the lambda object, a temporary that is
      // gone while the dialog is still open. The task starts at once and runs on although its
      // handle is dropped.
      QCoro::Task<bool> showing = showReportDialog(at, s, std::move(r));
      out = co_await showing;
    }(app->window(), &sharing(), c.report, sent);
    QWidget *report = waitForDialog(u"report-dialog"_s);
    ASSERT_NE(report, nullptr);
    bool titled = false;
    for (QLabel *l : report->findChildren<QLabel *>()) titled |= l->text() == c.title;
    EXPECT_TRUE(titled) << c.title.toStdString();
    auto *copy = report->findChild<QCheckBox *>(u"include-note-content"_s);
    // The box has to be there exactly when the row says so; a missing one is right for members and
    // for a note of blanks.
    EXPECT_EQ(copy != nullptr, c.copyOffered);
    if (copy) {
      EXPECT_FALSE(copy->isChecked()) << "unticked at first";
    }
    if (copy && c.tick) copy->setChecked(true);
    // The button's key and the word sent differ: "sexualContent" here, "sexual-content" in the
    // body.
    report->findChild<QRadioButton *>(u"reason-sexualContent"_s)->click();
    report->findChild<QPlainTextEdit *>(u"report-details"_s)->setPlainText(c.details);
    report->findChild<QPushButton *>(u"file-report"_s)->click();
    waitUntil([&] { return sent.has_value(); });
    EXPECT_EQ(sent, true);
    EXPECT_EQ(toastText(), u"Report sent. We will review it."_s);
    EXPECT_EQ(shownDialog(u"report-dialog"_s), nullptr);
    const std::optional<json::Value> body = lastReport();
    ASSERT_TRUE(body);
    // Two kinds are enough here, as the table holds only members and notes; a report of an
    // invitation is checked in the next test.
    json::Object expected{{u"kind"_s, c.report.target.kind == ReportKind::note ? u"note"_s : u"member"_s},
                          {u"reason"_s, u"sexual-content"_s}};
    for (const auto &[key, item] : c.sent) expected.insert(key, item);
    // In the service's key order.
    EXPECT_EQ(json::encode(*body), json::encode(json::Value(expected)));
    // Whether a member's or a note's report reads the invitations again is not checked here:
    // the app's own refreshes read them at any moment.
  }
}

// An invitation reported from the sidebar: a refused send keeps every input and says why; the
// send that goes through reads the invitations again, and counts as sent when that reading fails.
TEST_F(AppShareDialogTest, AReportThatFailsKeepsItsInputsAndAnInvitationReportRefreshes) {
  (void)invitedByBo();
  const QString token = app->account()->controller().spaces()->receivedInvites().first().token;
  app->window()->resize(1200, 800);
  // The invitation has its row in the sidebar's shared space, so the list is opened and switched
  // there before the row's button is looked for.
  app->home()->setNotesListOpen(true);
  app->home()->showSpace(LibrarySpace::shared);
  QWidget *more = nullptr;
  waitUntil([&] {
    // Looked up again on each turn, since the sidebar may build its rows anew as it fills.
    more = app->window()->findChild<QWidget *>(u"sidebar-invite-more-"_s + token);
    return more && more->isVisibleTo(app->window());
  });
  ASSERT_NE(more, nullptr);
  QTest::mouseClick(more, Qt::LeftButton);
  MenuView *menu = testing::shownMenuIn(*app->window());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"invite-report-"_s + token));
  QWidget *report = waitForDialog(u"report-dialog"_s);
  ASSERT_NE(report, nullptr);
  bool titled = false;
  for (QLabel *l : report->findChildren<QLabel *>()) titled |= l->text() == u"Report this invitation"_s;
  EXPECT_TRUE(titled);
  EXPECT_EQ(report->findChild<QCheckBox *>(u"include-note-content"_s), nullptr) << "no note text, no copy";

  // One failure only, so the second click on the same button can succeed.
  refuse(u"reports"_s);
  server.service().clearRequestLog();
  auto *reason = report->findChild<QRadioButton *>(u"reason-harassment"_s);
  auto *details = report->findChild<QPlainTextEdit *>(u"report-details"_s);
  auto *send = report->findChild<QPushButton *>(u"file-report"_s);
  reason->click();
  QTest::keyClicks(details, u"He keeps asking"_s);
  send->click();
  waitUntil([&] { return toastText() == u"Could not send report"_s; });
  EXPECT_EQ(toastText(), u"Could not send report"_s);
  // The same widget with the same choice and text, and the controls on again: the person can send
  // once more without entering anything twice.
  ASSERT_EQ(shownDialog(u"report-dialog"_s), report) << "the dialog stays";
  EXPECT_TRUE(reason->isChecked());
  EXPECT_EQ(details->toPlainText(), u"He keeps asking"_s);
  EXPECT_TRUE(details->isEnabled());
  EXPECT_TRUE(send->isEnabled());
  auto *error = report->findChild<QLabel *>(u"report-error"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(error->text().isEmpty());

  // The report goes but reading the invitations again fails: still sent, and sent once.
  server.service().clearRequestLog();
  // This time the report itself is answered and each reading of the invitations fails, until the
  // failures are cleared below.
  refuse(u"invites"_s, "GET", -1);
  send->click();
  // Both conditions are needed. The request can be in the log while the toast still says that the
  // report is being sent, and the toast alone would not show that the invitations were asked for.
  waitUntil([&] { return readAfterReport(u"invites"_s) && toastText() != u"Sending report…"_s; });
  server.service().clearFailures();
  EXPECT_EQ(toastText().toStdString(), "Report sent. We will review it.");
  EXPECT_TRUE(readAfterReport(u"invites"_s)) << "the invitations are read again";
  // The failed first try went with the cleared log, so this counts the second click alone: a
  // failed reading afterwards must not send the report again.
  EXPECT_EQ(requests("POST", u"reports"_s), 1);
  EXPECT_EQ(shownDialog(u"report-dialog"_s), nullptr);
  const std::optional<json::Value> body = lastReport();
  ASSERT_TRUE(body);
  // An invitation is named by its token and by the address of the one who sent it; there is no
  // space or note in the body. Comparing the whole encoded text would also notice a key too many.
  const json::Object expected{{u"kind"_s, u"invitation"_s},
                              {u"reason"_s, u"harassment"_s},
                              {u"details"_s, u"He keeps asking"_s},
                              {u"token"_s, token},
                              {u"email"_s, u"bo@example.org"_s},
                              {u"contentConsent"_s, false}};
  EXPECT_EQ(json::encode(*body), json::encode(json::Value(expected)));
}

// Bo opens the note on his device: Ann's dialog, open meanwhile, shows him here now.
TEST_F(AppShareDialogTest, SomeoneInTheNoteShowsAsHereNow) {
  const QString noteId = app->notes().createNote(u"Together"_s)->id;
  // Shared through the controller and not the dialog, which is opened only once Bo is a member, so
  // that his row is there from the start.
  const sharing::Space space =
      testing::awaitTask(sharing().shareNoteWithPerson(noteId, u"bo@example.org"_s, sharing::SpaceRole::member));
  standin::testing::ScriptedClient boClient(server.baseUrl(), u"dev-bo"_s);
  const QString boId = boClient.signIn(server.service(), u"bo@example.org"_s);
  ASSERT_EQ(boClient.call("POST", u"invites/"_s + space.invites.first().token + u"/accept"_s).status, 200);
  testing::awaitTask(sharing().refreshAll());
  app->home()->shareNote(noteId);
  // Waits for Bo's row as well as for the dialog, because the people may be listed later than the
  // dialog opens.
  waitUntil([&] { return dialog() != nullptr && control(u"member-row-"_s + boId) != nullptr; });
  const QString rowKey = u"member-row-"_s + boId;
  ASSERT_NE(control(rowKey), nullptr);
  // Nobody has been announced yet. Without this check a dot that is always drawn would pass what
  // follows.
  EXPECT_EQ(control(u"presence-dot"_s), nullptr);

  // The payload has to be sealed with the key that Ann's session will open it with. Bo's scripted
  // client is handed that key from Ann's store.
  const std::optional<QByteArray> key = app->account()->controller().spaces()->spaceKey(space.id);
  ASSERT_TRUE(key);
  standin::testing::SocketClient socket(boClient);
  ASSERT_TRUE(socket.connected());
  socket.send({{u"t"_s, u"sub"_s}, {u"spaces"_s, json::Object{{space.id, 0}}}});
  (void)socket.drain(200);
  // The frame is addressed to the space, while the note it concerns stands only inside the sealed
  // payload.
  const QByteArray payload = json::encode(json::Value(json::Object{{u"note"_s, noteId}})).toUtf8();
  const auto present = [&] {
    ShareDialog *d = dialog();
    // The row is looked up on each call, as the dialog may rebuild it, and the dot only within it,
    // so that a dot beside somebody else would not count.
    QWidget *row = d ? control(rowKey) : nullptr;
    return row && row->findChild<QWidget *>(u"presence-dot"_s);
  };
  // Until Ann's session listens to the space, a frame reaches nobody: send again until seen.
  for (int i = 0; i < 20 && !present(); ++i) {
    socket.send({{u"t"_s, u"presence"_s},
                 {u"spaceId"_s, space.id},
                 {u"active"_s, true},
                 {u"payload"_s, crypto::sealBytes(payload, *key).toJson()}});
    // Gives the frame time to arrive and be drawn before the next try. Twenty rounds of 100 ms
    // make about two seconds before the test gives up.
    spinEvents(100);
  }
  ASSERT_TRUE(present());
  EXPECT_EQ(control<QLabel>(rowKey + u"-subtitle"_s)->text(), u"Here now"_s);

  // Leaving takes a single frame, since by now Ann's session is known to listen, and it needs no
  // sealed note.
  socket.send({{u"t"_s, u"presence"_s}, {u"spaceId"_s, space.id}, {u"active"_s, false}, {u"payload"_s, json::Object{}}});
  waitUntil([&] { return !present(); });
  EXPECT_FALSE(present()) << "gone when Bo leaves the note";
}

// The dialog and the Shared page, made at one zoom, follow a later one while they stay open:
// their text and the lengths they are laid out with.
TEST_F(AppShareDialogTest, TheDialogAndTheSharedPageFollowAZoomChangeWhileOpen) {
  const QString noteId = app->notes().createNote(u"Plans\nfor the trip"_s)->id;
  app->window()->resize(600, 720);
  app->window()->show();
  // The page sits inside the settings, which may keep it while it is hidden, so only a visible one
  // is returned. This is also the find step of the second view below.
  const auto shownPage = [this]() -> QWidget * {
    for (SharingPage *p : app->window()->findChildren<SharingPage *>())
      if (p->isVisible()) return p;
    return nullptr;
  };
  // Lengths the views draw or lay out themselves: the gap between the chips of the addresses
  // chosen and the faces of the people listed.
  const auto ownLengths = [](QWidget &shown) {
    // The list has no names, only an order: the gaps between chips, then the widths of the faces.
    // Two lists can be compared item by item only when they have the same length, which the test
    // waits for and then asserts.
    QList<int> lengths;
    for (ShareEmailChips *chips : shown.findChildren<ShareEmailChips *>()) {
      QLayout *flow = chips->layout();
      // A gap needs two chips, so fewer add nothing to the list.
      if (!chips->isVisible() || !flow || flow->count() < 2) continue;
      // Beside the first chip, or on the next row when they wrap: the same gap.
      const QRect first = flow->itemAt(0)->geometry();
      const QRect second = flow->itemAt(1)->geometry();
      // QRect::right() is the last pixel inside, hence the further 1. A chip from 10 with a width
      // of 50 ends at 59; with the next one starting at 68 the gap is 68 - 59 - 1 = 8. The same
      // goes for bottom() when the second chip has wrapped.
      lengths.append(second.top() == first.top() ? second.left() - first.right() - 1
                                                 : second.top() - first.bottom() - 1);
    }
    for (PersonAvatar *face : shown.findChildren<PersonAvatar *>())
      if (face->isVisible()) lengths.append(face->width());
    return lengths;
  };
  // What the loop below needs to treat both views alike. An ASSERT failing inside one of these
  // functions leaves only that function, so the loop checks for itself that the view was found.
  struct OpenView {
    const char *name;
    std::function<void()> open;
    // The view of the moment: one built again is found again.
    std::function<QWidget *()> find;
    std::function<void()> close;
  };
  const std::vector<OpenView> views{
      {"share dialog",
       [&] {
         app->home()->openNoteById(noteId);
         settleEvents();
         QTest::mouseClick(app->homeView()->header()->moreButton(), Qt::LeftButton);
         MenuView *menu = testing::shownMenuIn(*app->window());
         ASSERT_NE(menu, nullptr);
         ASSERT_TRUE(testing::pressMenuEntry(*menu, u"page-more-share"_s));
         waitUntil([&] { return dialog() != nullptr; });
         // Shared with one person, whose face is listed, and two more addresses chosen.
         QLineEdit *field = dialog()->emailField();
         // Return shares with Bo, which puts a face in the list. The two addresses added
         // afterwards stay as chips and are not sent, so there is one gap to measure.
         field->setFocus();
         QTest::keyClicks(field, u"bo@example.org"_s);
         QTest::keyClick(field, Qt::Key_Return);
         waitUntil([&] { return dialog()->model().notice().has_value(); });
         dialog()->model().addSuggestion(u"cy@example.org"_s);
         dialog()->model().addSuggestion(u"di@example.org"_s);
       },
       [&]() -> QWidget * { return dialog(); },
       [&] {
         QTest::keyClick(dialog()->emailField(), Qt::Key_Escape);
         waitUntil([&] { return dialog() == nullptr; });
       }},
      {"shared page",
       [&] {
         app->openSettings(u"sharing"_s);
         waitUntil([&] { return shownPage() != nullptr; });
       },
       shownPage,
       [&] {
         // The shared page is closed by closing the settings around it.
         for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
           if (page->isVisible()) page->close();
         settleEvents();
       }},
  };
  for (const OpenView &view : views) {
    SCOPED_TRACE(view.name);
    // The view before this one ended at 125 %, so each starts again from 100 % before it is
    // opened.
    app->settings().setZoom(1.0);
    settleEvents();
    view.open();
    // The people listed come once the view has read them, later on a busy machine.
    waitUntil([&] { return view.find() && !ownLengths(*view.find()).isEmpty(); });
    // Used only until the zoom changes, as the view may then be replaced. All that is compared
    // later is therefore measured now and kept as numbers.
    QWidget *before = view.find();
    ASSERT_NE(before, nullptr);
    const int textBefore = testing::largestText(*before);
    const int lengthsBefore = testing::keptLengths(*before);
    const QList<int> ownBefore = ownLengths(*before);
    app->settings().setZoom(1.25);
    settleEvents();
    // A view built again at the new zoom shows its parts, and reads its people again, once laid out.
    waitUntil([&] {
      // Text that has a size and as many lengths as before tell that the rebuilt view is filled;
      // measured sooner, it could lack its people.
      return view.find() && testing::largestText(*view.find()) > 0 &&
             ownLengths(*view.find()).size() == ownBefore.size();
    });
    QWidget *after = view.find();
    ASSERT_NE(after, nullptr);
    const int textAfter = testing::largestText(*after);
    const int lengthsAfter = testing::keptLengths(*after);
    // The zoom grows by 1.25 but 1.15 is enough, which leaves room for rounding to whole pixels:
    // 13 px becomes 16.25, drawn as 16, and 14.95 is asked for. A size that did not follow stays
    // at 13 and fails.
    EXPECT_GE(textAfter, textBefore * 1.15) << "text: " << textBefore << " px at 100 %, " << textAfter << " px at 125 %";
    EXPECT_GE(lengthsAfter, lengthsBefore * 1.15)
        << "lengths: " << lengthsBefore << " px at 100 %, " << lengthsAfter << " px at 125 %";
    // The dialog lists the person it was shared with and two chosen addresses; the page lists her.
    const QList<int> ownAfter = ownLengths(*after);
    // With nothing measured the loop below would compare nothing and pass, so an empty list has to
    // fail here.
    ASSERT_FALSE(ownBefore.isEmpty());
    ASSERT_EQ(ownAfter.size(), ownBefore.size());
    for (qsizetype i = 0; i < ownBefore.size(); ++i)
      EXPECT_GE(ownAfter[i], ownBefore[i] * 1.15)
          << "length " << i << ": " << ownBefore[i] << " px at 100 %, " << ownAfter[i] << " px at 125 %";
    view.close();
  }
  // Leaves the setting as the loop found it.
  app->settings().setZoom(1.0);
}

}  // namespace
}  // namespace tuvo
