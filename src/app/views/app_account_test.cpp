// The running application builds the account session on its service address: the settings'
// "Account & sync" section signs in against the stand-in.
#include "account/screens/views/account_section.h"
#include "account/screens/views/key_change_flow.h"
#include "account/screens/views/sharing_readiness_view.h"
#include "account/screens/views/sign_in_screen.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/app_home_session.h"
#include "app/app_root.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/upload_from_another_device.h"
#include "attachments/attachment_store.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/engine/sync_engine.h"
#include "testing/voice/await_task.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/note_pane_editors.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sidebar/views/invitation_cards.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/rail_destination_button.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// The app in a home of its own, on a stand-in service and a keyring in memory.
// Bo, signed in on the stand-in, makes a space and invites `email` to it as a viewer; its id,
// or empty when the service refused.
QString invitedByBo(standin::testing::ScriptedClient &bo, standin::StandInServer &server, const QString &email) {
  (void)bo.signIn(server.service(), u"bo@example.org"_s);
  const json::Object sealed{{u"v"_s, 1}, {u"epk"_s, u"AAAA"_s}, {u"n"_s, u"AAAA"_s}, {u"ct"_s, u"AAAA"_s}};
  const standin::testing::Reply made =
      bo.call("POST", u"spaces"_s, json::Object{{u"name"_s, u"With ann"_s}, {u"spaceKey"_s, sealed}});
  if (made.status != 200) return {};
  const QString spaceId = made.json[u"id"].toString();
  const standin::testing::Reply invited = bo.call("POST", u"spaces/"_s + spaceId + u"/invites"_s,
                                                   json::Object{{u"email"_s, email}, {u"role"_s, u"viewer"_s}});
  return invited.status == 200 ? spaceId : QString();
}

class AppAccountTest : public ::testing::Test {
protected:
  void SetUp() override {
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ASSERT_TRUE(server.listen());
    options.channels = &channels;
    options.testHarness = true;
    options.keyring = &keyring;
    ServiceEndpoints endpoints;
    endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
        server.baseUrl();
    endpoints.deadline = 2s;
    options.endpoints = endpoints;
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", previousXdg); }
  // Signs Ann in with the mailbox's code and sets up her keys: the session is ready.
  session::SessionController &signInReady(AppEntry &app, const QString &email) {
    session::SessionController &controller = app.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
    EXPECT_TRUE(tuvo::testing::awaitTask(controller.sendSignInCode(email)));
    tuvo::testing::awaitTask(controller.signInWithCode(server.service().latestCode(email), email));
    EXPECT_TRUE(tuvo::testing::awaitTask(controller.updateProfileName(std::nullopt, u"Ann Lee"_s, false)));
    EXPECT_TRUE(tuvo::testing::awaitTask(controller.createKeys(u"correct horse battery staple"_s)).has_value());
    return controller;
  }

  QTemporaryDir home;
  const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
  standin::StandInServer server;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  AppEntryOptions options;
};

TEST_F(AppAccountTest, TheSettingsSectionSignsInOnTheConfiguredService) {
  {
    AppEntry app(QStringList{}, options);
    waitFor(app.start());
    settleEvents();
    ASSERT_NE(app.account(), nullptr);
    session::SessionController &controller = app.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });

    app.openSettings(u"account"_s);
    settleEvents();
    SettingsPage *page = app.window()->findChild<SettingsPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model().selectedSection(), SettingsSection::account);
    auto *screen = page->findChild<accountui::SignInScreen *>();
    ASSERT_NE(screen, nullptr);
    screen->emailField()->input()->setText(u"ann@example.org"_s);
    screen->primaryButton()->click();
    waitUntil([&] { return screen->step() == SignInStep::code && !screen->busy(); });
    screen->codeField()->input()->setText(server.service().latestCode(u"ann@example.org"_s));
    screen->primaryButton()->click();
    waitUntil([&] { return controller.state() == session::AccountState::needsProfile; });
    settleEvents();
    auto *section = page->findChild<accountui::AccountSection *>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->screen(), accountui::AccountScreen::profileSetup);
    EXPECT_TRUE(keyring.entries.contains(u"veverized.sessionToken"_s));
    page->close();
    settleEvents();
    waitFor(app.saveBeforeQuit());
  }
  // Quitting before the name was chosen: the next start picks the sign-in up where it stopped.
  {
    AppEntry again(QStringList{}, options);
    waitFor(again.start());
    session::SessionController &controller = again.account()->controller();
    waitUntil([&] { return controller.state() != session::AccountState::restoring; });
    EXPECT_EQ(controller.state(), session::AccountState::needsProfile);
    waitFor(again.saveBeforeQuit());
  }
}

// The root drives the account session itself: its restore at start, the engine with the
// window's lifecycle, the attachment transfer, and the workspace's session states.
TEST_F(AppAccountTest, TheRootRunsTheSessionItsEngineAndItsTransfer) {
  const QString ann = u"ann@example.org"_s;
  const QString passphrase = u"correct horse battery staple"_s;
  const QByteArray fileKey(32, 'f');
  const QByteArray bytes = QByteArray("%PDF-1.7 a report of the other device ").repeated(300);
  {
    AppEntry app(QStringList{}, options);
    waitFor(app.start());
    ASSERT_NE(app.account(), nullptr);
    session::SessionController &controller = app.account()->controller();
    RootSession *rootSession = app.root()->services().session;
    ASSERT_NE(rootSession, nullptr) << "the root holds the account session";
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
    EXPECT_EQ(rootSession->syncEngine(), nullptr);
    EXPECT_EQ(app.attachmentTransfer(), nullptr);
    EXPECT_EQ(app.homeSession()->accountState(), AccountState::signedOut);

    // Settings › Sharing says what the account still needs, and follows it as it changes.
    app.openSettings(u"sharing"_s);
    settleEvents();
    SettingsPage *page = app.window()->findChild<SettingsPage *>();
    ASSERT_NE(page, nullptr);
    auto *sharing = page->findChild<accountui::SharingReadinessView *>();
    ASSERT_NE(sharing, nullptr);
    EXPECT_EQ(sharing->text(), u"Sign in, and unlock your notes, to share them with people."_s);
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.sendSignInCode(ann)));
    tuvo::testing::awaitTask(controller.signInWithCode(server.service().latestCode(ann), ann));
    EXPECT_EQ(sharing->text(), u"Finish your profile before sharing notes."_s);
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.updateProfileName(std::nullopt, u"Ann Lee"_s, false)));
    EXPECT_EQ(sharing->text(), u"Save your passphrase to start sharing notes."_s);
    page->close();
    settleEvents();
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.createKeys(passphrase)).has_value());
    ASSERT_EQ(controller.state(), session::AccountState::ready);
    EXPECT_EQ(app.homeSession()->accountState(), AccountState::ready);
    ASSERT_NE(rootSession->syncEngine(), nullptr);
    sync::SyncEngine *engine = controller.engine();
    waitUntil([&] { return engine->socketConnected(); });

    // The window going to the background pauses the session's engine; back, it runs again.
    app.root()->onLifecycleChange(LifecycleState::paused);
    EXPECT_FALSE(engine->socketConnected());
    app.root()->onLifecycleChange(LifecycleState::resumed);
    waitUntil([&] { return engine->socketConnected(); });

    // Downloads go through the session's transfer.
    RootAttachmentTransfer *transfer = app.attachmentTransfer();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer, rootSession->attachmentTransfer());
    const QString id = uploadFromAnotherDevice(server.baseUrl(), *controller.token(), bytes, fileKey);
    ASSERT_FALSE(id.isEmpty());
    const Note note = app.notes().createNote();
    app.notes().updateContent(note->id, QString(QChar(0xFFFC)), {},
                              QList<Attachment>{Attachment(0, sha256Hex(bytes), fileKey, u"application/pdf"_s,
                                                           bytes.size(), id, FileAttachment{u"report.pdf"_s})},
                              std::nullopt, false);
    const std::optional<QByteArray> got = resultOf(transfer->cachedBytes(sha256Hex(bytes)));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, bytes);
    EXPECT_NE(transfer->uploadProgress(sha256Hex(bytes)), nullptr);
    waitFor(app.saveBeforeQuit());
  }
  // The next start: the root restores the session from the keyring, and the engine runs.
  {
    AppEntry again(QStringList{}, options);
    waitFor(again.start());
    session::SessionController &controller = again.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::ready; });
    ASSERT_NE(again.root()->services().session->syncEngine(), nullptr);
    waitUntil([&] { return again.homeSession()->accountState() == AccountState::ready; });
    ASSERT_NE(again.attachmentTransfer(), nullptr);
    // A sign-out ends the engine and the transfer with the session.
    tuvo::testing::awaitTask(controller.signOut());
    EXPECT_EQ(again.root()->services().session->syncEngine(), nullptr);
    EXPECT_EQ(again.homeSession()->accountState(), AccountState::signedOut);
    EXPECT_EQ(again.homeSession()->syncStatus(), SyncStatus::signedOut);
    EXPECT_FALSE(again.homeSession()->sessionEnded());
    EXPECT_EQ(again.attachmentTransfer(), nullptr);
    waitFor(again.saveBeforeQuit());
  }
}

// The system clock, put ahead by the test: real timers, but a minute can pass at once.
class AheadClock final : public Clock {
public:
  [[nodiscard]] Instant now() const override {
    Instant at = SystemClock::instance().now();
    at += ahead;
    return at;
  }
  std::chrono::milliseconds ahead{0};
};

const QString kNudgeText = u"Add a recovery key, so a forgotten passphrase never locks you out."_s;

QString shownToast(AppEntry &app) {
  const ToastCenter *center = toastCenterFor(app.window());
  return center && center->current() ? center->current()->message : QString();
}

// Keys set up, the recovery key never confirmed saved: a minute after the window opened the
// workspace nudges once, "Set up" opens the key change for a recovery key, and neither a
// later change of the session nor a restart nudges again.
TEST_F(AppAccountTest, TheRecoveryNudgeShowsOnceAMinuteAfterSetUpWithoutASavedRecoveryKey) {
  const QString ann = u"ann@example.org"_s;
  AheadClock clock;
  QtScheduler scheduler(&clock);
  options.scheduler = &scheduler;
  QSet<qint64> nudgeIds;  // the nudge toasts shown
  {
    AppEntry app(QStringList{}, options);
    waitFor(app.start());
    app.window()->resize(1100, 760);
    app.window()->show();
    session::SessionController &controller = app.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
    ToastCenter *center = toastCenterFor(app.window());
    ASSERT_NE(center, nullptr);
    QObject::connect(center, &ToastCenter::changed, center, [&] {
      if (center->current() && center->current()->message == kNudgeText) nudgeIds.insert(center->current()->id);
    });
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.sendSignInCode(ann)));
    tuvo::testing::awaitTask(controller.signInWithCode(server.service().latestCode(ann), ann));
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.updateProfileName(std::nullopt, u"Ann Lee"_s, false)));
    // The window closed while the new recovery key showed: the key was never confirmed saved.
    ASSERT_TRUE(tuvo::testing::awaitTask(controller.createKeys(u"correct horse battery staple"_s)).has_value());
    ASSERT_EQ(controller.state(), session::AccountState::ready);
    ASSERT_TRUE(controller.recoveryUnsaved());
    EXPECT_TRUE(app.homeSession()->shouldNudgeRecovery());
    settleEvents();
    EXPECT_TRUE(nudgeIds.isEmpty()) << "not within a minute of the window opening";

    // A minute on, the next change of the session nudges: here the sync of a new note.
    clock.ahead = 61s;
    const Note note = app.notes().createNote();
    app.notes().updateContent(note->id, u"Groceries\n"_s, {}, {}, std::nullopt, false);
    waitUntil([&] { return !nudgeIds.isEmpty(); });
    EXPECT_EQ(shownToast(app), kNudgeText);
    EXPECT_FALSE(app.homeSession()->shouldNudgeRecovery());
    EXPECT_FALSE(controller.shouldNudgeRecovery());

    // "Set up" opens the key change at the recovery-key step.
    ASSERT_TRUE(center->current().has_value());
    EXPECT_EQ(center->current()->actionLabel, u"Set up"_s);
    center->pressAction(center->current()->id);
    accountui::KeyChangeFlow *flow = nullptr;
    waitUntil([&] { return (flow = app.window()->findChild<accountui::KeyChangeFlow *>()) != nullptr; });
    ASSERT_NE(flow, nullptr);

    // Later changes of the session do not nudge again.
    tuvo::testing::awaitTask(controller.refreshKeyBundle());
    app.notes().updateContent(note->id, u"Groceries and more\n"_s, {}, {}, std::nullopt, false);
    waitUntil([&] { return controller.engine() && controller.engine()->status() == sync::SyncStatus::idle; });
    settleEvents();
    EXPECT_EQ(nudgeIds.size(), 1);
    waitFor(app.saveBeforeQuit());
  }
  // Never again on this device for this account.
  {
    AppEntry again(QStringList{}, options);
    waitFor(again.start());
    again.window()->show();
    session::SessionController &controller = again.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::ready; });
    tuvo::testing::awaitTask(controller.refreshKeyBundle());
    clock.ahead = 122s;
    tuvo::testing::awaitTask(controller.refreshKeyBundle());
    settleEvents();
    EXPECT_TRUE(controller.recoveryUnsaved());
    EXPECT_FALSE(controller.shouldNudgeRecovery());
    EXPECT_NE(shownToast(again), kNudgeText);
    waitFor(again.saveBeforeQuit());
  }
}

// The workspace's sharing flag follows the session: notes can be shared only while the
// session holds its space store, and the share action then opens the share dialog.
TEST_F(AppAccountTest, TheWorkspaceCanShareOnlyWhileTheSessionIsReady) {
  const QString ann = u"ann@example.org"_s;
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  session::SessionController &controller = app.account()->controller();
  waitUntil([&] { return controller.state() == session::AccountState::signedOut; });
  AppHomeSession *shown = app.homeSession();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->sharingReady());
  ASSERT_TRUE(tuvo::testing::awaitTask(controller.sendSignInCode(ann)));
  tuvo::testing::awaitTask(controller.signInWithCode(server.service().latestCode(ann), ann));
  EXPECT_FALSE(shown->sharingReady()) << "no space store before the keys";
  ASSERT_TRUE(tuvo::testing::awaitTask(controller.updateProfileName(std::nullopt, u"Ann Lee"_s, false)));
  ASSERT_TRUE(tuvo::testing::awaitTask(controller.createKeys(u"correct horse battery staple"_s)).has_value());
  ASSERT_NE(controller.spaces(), nullptr);
  EXPECT_TRUE(shown->sharingReady());

  const Note note = app.notes().createNote();
  app.notes().updateContent(note->id, u"Plans\n"_s, {}, {}, std::nullopt, false);
  app.home()->shareNote(note->id);
  settleEvents();
  ShareDialog *dialog = app.window()->findChild<ShareDialog *>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(app.window()->findChild<SettingsPage *>(), nullptr) << "the dialog, not Settings";
  QTest::keyClick(dialog->emailField(), Qt::Key_Escape);
  settleEvents();

  tuvo::testing::awaitTask(controller.signOut());
  EXPECT_FALSE(shown->sharingReady());
  waitFor(app.saveBeforeQuit());
}

// While the session runs, a new picture is wanted by its engine and by the pictures' badges
// at once: both go through the session's transfer, and the service receives one upload.
TEST_F(AppAccountTest, APictureGoesUpOnceWhileTheSessionsEngineRuns) {
  const QString ann = u"ann@example.org"_s;
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  session::SessionController &controller = signInReady(app, ann);
  ASSERT_EQ(controller.state(), session::AccountState::ready);
  ASSERT_NE(controller.attachmentTransfer(), nullptr);
  EXPECT_EQ(app.pictureUploadTransfer(), controller.attachmentTransfer());
  ASSERT_NE(app.voiceServices(), nullptr);

  // Large enough that sealing and sending it spans the engine's next run.
  QByteArray picture(6 * 1024 * 1024, '\0');
  for (qsizetype i = 0; i < picture.size(); ++i) picture[i] = char((i * 2654435761u) >> 13);
  tuvo::testing::awaitTask(app.voiceServices()->blobs().saveBytes(picture, u".png"_s));
  server.service().clearRequestLog();
  const Note note = app.notes().createNote();
  ImageAttachment image;
  image.width = 2000;
  image.height = 1500;
  app.notes().updateContent(note->id, QString(QChar(0xFFFC)), {},
                            QList<Attachment>{Attachment(0, sha256Hex(picture), QByteArray(32, 'p'), u"image/png"_s,
                                                         picture.size(), std::nullopt, image)},
                            std::nullopt, false);
  const auto uploaded = [&] {
    const std::optional<Note> now = app.notes().findNote(note->id);
    return now && (*now)->attachments.size() == 1 && (*now)->attachments.first().isUploaded();
  };
  waitUntil(uploaded);
  ASSERT_TRUE(uploaded());
  waitUntil([&] { return controller.engine()->status() == sync::SyncStatus::idle; });
  settleEvents();
  int granted = 0;
  for (const standin::LoggedRequest &r : server.service().requestLog())
    if (r.method == "POST" && r.path == u"attachments"_s) ++granted;
  EXPECT_EQ(granted, 1) << "one slot for the one picture";
  waitFor(app.saveBeforeQuit());
}

// A note of another account's space opens for editing only while the role there allows it.
TEST_F(AppAccountTest, ANoteOfAnotherAccountsSpaceFollowsTheRoleItGives) {
  const QString ann = u"ann@example.org"_s;
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  session::SessionController &controller = signInReady(app, ann);
  sharing::SharingController *sharing = controller.sharing();
  ASSERT_NE(sharing, nullptr);

  // Bo shares a space with Ann as a viewer; Ann accepts.
  standin::testing::ScriptedClient bo(server.baseUrl(), u"dev-bo"_s);
  const QString spaceId = invitedByBo(bo, server, ann);
  ASSERT_FALSE(spaceId.isEmpty());
  tuvo::testing::awaitTask(sharing->refreshAll());
  ASSERT_EQ(controller.spaces()->receivedInvites().size(), 1);
  const QString token = controller.spaces()->receivedInvites().first().token;
  (void)tuvo::testing::awaitTask(sharing->acceptInvite(token));

  const Note made0 = app.notes().createNote(u"From bo"_s);
  app.notes().updateMany({made0->id}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  });
  const auto editable = [&] { return app.paneEditors()->isEditable(*app.notes().findNote(made0->id)); };
  ASSERT_NE(app.paneEditors(), nullptr);
  EXPECT_FALSE(editable());

  const QString annId = controller.spaces()->accountId();
  ASSERT_EQ(bo.call("PUT", u"spaces/"_s + spaceId + u"/members/"_s + annId, json::Object{{u"role"_s, u"member"_s}})
                .status,
            200);
  tuvo::testing::awaitTask(sharing->refreshAll());
  EXPECT_TRUE(editable());

  tuvo::testing::awaitTask(controller.signOut());
  EXPECT_FALSE(editable()) << "nobody signed in: notes of a space are read-only";
  waitFor(app.saveBeforeQuit());
}

// Another account's invitation shows on the rail's Shared tile; once accepted, the note of
// that space is listed under Shared and opens read-only for a viewer.
TEST_F(AppAccountTest, AnInvitationCountsOnTheSharedTileAndItsNoteIsListedUnderShared) {
  const QString ann = u"ann@example.org"_s;
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  const auto sharedTile = [&]() -> RailDestinationButton * {
    NavigationRail *rail = app.window()->findChild<NavigationRail *>();
    return rail ? rail->destination(LibrarySpace::shared) : nullptr;
  };
  settleEvents();
  EXPECT_EQ(sharedTile(), nullptr) << "no sharing while nobody is signed in";
  session::SessionController &controller = signInReady(app, ann);
  sharing::SharingController *sharing = controller.sharing();
  ASSERT_NE(sharing, nullptr);
  settleEvents();
  ASSERT_NE(sharedTile(), nullptr);
  EXPECT_EQ(sharedTile()->config().badge, 0);

  standin::testing::ScriptedClient bo(server.baseUrl(), u"dev-bo"_s);
  const QString spaceId = invitedByBo(bo, server, ann);
  ASSERT_FALSE(spaceId.isEmpty());
  tuvo::testing::awaitTask(sharing->refreshAll());
  settleEvents();
  ASSERT_NE(sharedTile(), nullptr);
  EXPECT_EQ(sharedTile()->config().badge, 1);

  // Accepted from its card above the shared list.
  const QString token = controller.spaces()->receivedInvites().first().token;
  app.window()->resize(1200, 800);
  app.home()->setNotesListOpen(true);
  app.home()->showSpace(LibrarySpace::shared);
  settleEvents();
  const auto shownCard = [&]() -> InvitationCard * {
    for (InvitationCard *each : app.window()->findChildren<InvitationCard *>(u"sidebar-invite-"_s + token))
      if (each->isVisibleTo(app.window())) return each;
    return nullptr;
  };
  InvitationCard *card = shownCard();
  ASSERT_NE(card, nullptr);
  card->acceptButton()->click();
  waitUntil([&] { return controller.spaces()->find(spaceId).has_value(); });
  settleEvents();
  EXPECT_EQ(sharedTile()->config().badge, 0);
  EXPECT_EQ(shownCard(), nullptr);
  (void)app.notes().createNote(u"Ann's own"_s);
  // The note as Ann's pull hands it over.
  const Note theirs = app.notes().createNote(u"Trip from bo"_s);
  app.notes().updateMany({theirs->id}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  });
  app.home()->showSpace(LibrarySpace::shared);
  settleEvents();
  const auto listed = [&] {
    QStringList ids;
    for (const HomeNote &n : app.home()->listedNotes()) ids.append(n.id);
    return ids;
  };
  EXPECT_EQ(app.home()->currentSpace(), LibrarySpace::shared);
  EXPECT_EQ(listed(), QStringList{theirs->id}) << "only the other account's note is shared";
  app.home()->showSpace(LibrarySpace::notes);
  EXPECT_FALSE(listed().contains(theirs->id));
  EXPECT_FALSE(app.home()->canEdit(theirs->id));
  EXPECT_FALSE(app.paneEditors()->isEditable(*app.notes().findNote(theirs->id)));
  waitFor(app.saveBeforeQuit());
}

// A removal held for its Undo goes as soon as the window does, not 4 s later.
TEST_F(AppAccountTest, AHeldRemovalIsSentWhenTheWindowGoes) {
  AppEntry app(QStringList{}, options);
  waitFor(app.start());
  session::SessionController &controller = signInReady(app, u"ann@example.org"_s);
  sharing::SharingController *sharing = controller.sharing();
  ASSERT_NE(sharing, nullptr);
  const Note note = app.notes().createNote(u"Plans"_s);
  sharing::People people{{u"bo@x.org"_s, sharing::SpaceRole::member}, {u"cy@x.org"_s, sharing::SpaceRole::member}};
  (void)tuvo::testing::awaitTask(sharing->shareNote(note->id, people));
  sharing->holdRemoval(note->id, u"bo@x.org"_s);
  server.service().clearRequestLog();
  ASSERT_NE(app.root(), nullptr);
  app.root()->onLifecycleChange(LifecycleState::hidden);
  QElapsedTimer waited;
  waited.start();
  while (!sharing->heldRemovals().isEmpty() && waited.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_TRUE(sharing->heldRemovals().isEmpty());
  int cancelled = 0;
  for (const standin::LoggedRequest &r : server.service().requestLog())
    if (r.method == "DELETE" && r.path.contains(u"/invites/"_s)) ++cancelled;
  EXPECT_EQ(cancelled, 1);
  waitFor(app.saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
