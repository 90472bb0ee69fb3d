// The account screens on a real session controller against the stand-in service, driven
// through their keys and buttons offscreen.
#include "account/crypto/recovery_key.h"
#include "account/hidden/hidden_notes_credential.h"
#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/lock_secure_store.h"
#include "account/hidden/system_authenticator.h"
#include "core/time/clock.h"
#include "settings/app_settings.h"
#include "ui/settings/views/settings_page.h"
#include "account/screens/views/account_section.h"
#include "account/screens/views/previous_key_unlock_sheet.h"
#include "account/screens/views/delete_account_dialog.h"
#include "account/screens/views/first_setup_dialogs.h"
#include "account/screens/views/key_change_flow.h"
#include "account/screens/views/profile_editor.h"
#include "account/screens/views/secret_sheets.h"
#include "account/screens/views/sign_in_screen.h"
#include "account/screens/views/signed_in_account_view.h"
#include "account/screens/views/unlock_screen.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/session/session_device.h"
#include "testing/stand_in/stand_in_server.h"
#include "kit/file_save.h"
#include "kit/toast_center.h"
#include "kit/views/brand_header.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tuvo;
using namespace tuvo::accountui;
using namespace tuvo::testing;
using session::AccountState;

namespace {

// One address and one secret serve the tests here. kPass becomes the passphrase that unlocks the
// notes in readyFirstDevice(), and in the sign-in tests it stands for the account's password
// instead.
const QString kAnn = QStringLiteral("ann@example.org");
const QString kPass = QStringLiteral("correct horse battery staple");

// The save dialog: answers with the path given, after running `during`.
struct ScriptedChooser final : SaveFileChooser {
  // Empty until a test sets it, so an unscripted save counts as a cancelled dialog.
  std::optional<QString> path;
  // Runs inside the chooser call, while the screen that asked is still waiting for its answer.
  // That is the one moment at which a test can see what is disabled during a save.
  std::function<void()> during;
  int asked = 0;
  std::optional<QString> chooseSavePath(const QString &, const QList<SaveFileType> &) override {
    ++asked;
    if (during) during();
    return path;
  }
};

// Finds the first descendant of type T that is visible within `root`. Without a name it takes T of
// any name. The result is null when nothing matches, and the pointer holds just until the view
// next redraws, so look again after waiting.
template <typename T>
T *shown(QWidget &root, const QString &name = {}) {
  // Widgets added to a shown parent become visible from the event loop.
  QCoreApplication::processEvents();
  // Visibility is measured relative to `root`, so a widget on a hidden page is passed over even
  // though it exists under the same name.
  for (T *w : root.findChildren<T *>(name))
    if (w->isVisibleTo(&root)) return w;
  return nullptr;
}

QAbstractButton *button(QWidget &root, const QString &key) { return shown<QAbstractButton>(root, key); }

// The shown button's text, empty while none is shown: the view may draw its rows again
// between two looks.
QString buttonText(QWidget &root, const QString &key) {
  // The button is looked up once and the pointer kept: a second lookup runs the event loop again
  // and could find it gone.
  QAbstractButton *b = button(root, key);
  return b ? b->text() : QString();
}

// Presses the button found by its object name, through a real mouse event. The checks are ASSERTs
// in a helper, so a missing or disabled button ends this function and marks the test failed, while
// the calling test runs on.
void click(QWidget &root, const QString &key) {
  settleEvents();  // laid out: a press outside a button's box is no click
  QAbstractButton *b = button(root, key);
  ASSERT_NE(b, nullptr) << key.toStdString();
  ASSERT_TRUE(b->isEnabled()) << key.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Every label text under `root`, for looking a sentence up.
QStringList labelTexts(QWidget &root) {
  QStringList out;
  for (QLabel *l : root.findChildren<QLabel *>())
    if (l->isVisibleTo(&root)) out.append(l->text());
  return out;
}

// Matches a label's whole text. For a part of a sentence, filter labelTexts() instead.
bool hasText(QWidget &root, const QString &text) { return labelTexts(root).contains(text); }

class AccountScreensTest : public ::testing::Test {
protected:
  // The palette is installed before a test builds its widgets, and the server listens before
  // device() asks for its base URL.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(server.listen());
    window.resize(720, 900);
    window.show();
  }
  // The order matters. The section works on a device's controller, so it goes first. Then the
  // deletions it left pending are run, since those widgets may still refer to the controller, and
  // the devices go last.
  void TearDown() override {
    delete section;
    section = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleEvents();
    devices.clear();
  }

  // What one device leaves on disk and in its keyring. It lives in the fixture apart from the
  // SessionDevice, so a test can read the keyring entries after the session has changed state.
  struct Slot {
    QTemporaryDir dir;
    MemorySecureStorage keyring;
  };

  // The fixture keeps the devices: the section goes first, in TearDown.
  SessionDevice *device(Slot &slot) {
    // Restoring first brings the session out of its starting state, so the caller gets a device
    // that is ready to sign in or to be shown.
    auto d = std::make_unique<SessionDevice>(slot.dir.path(), slot.keyring, server.baseUrl());
    d->restore();
    devices.push_back(std::move(d));
    return devices.back().get();
  }

  // The callbacks capture the fixture and read its fields when called. A test can therefore change
  // `keyringRunning` or `picked` after the section is built, and the next call sees the new value.
  AccountScreenEnv env() {
    AccountScreenEnv e;
    e.keyringRunning = [this] { return keyringRunning; };
    e.saver = &chooser;
    e.pickImage = [this](QWidget *) { return picked; };
    return e;
  }

  // Replaces the section with one for this device, so a test can show several devices in turn.
  // Pass `settle` as false to see the view before the replies to its first requests are handled.
  void showSection(SessionDevice &d, bool settle = true) {
    delete section;
    section = new AccountSection(*d.controller, env(), &window);
    // The layout is made on the first call and reused after that. A deleted section drops out of
    // it by itself.
    window.layout() ? void() : void(new QVBoxLayout(&window));
    window.layout()->addWidget(section);
    section->show();
    if (settle) settleEvents();
  }

  // Takes a fresh account through each setup step to `ready`: sign in, name the profile, create
  // the keys under kPass, and report the recovery key as saved. Returns the recovery key in its
  // text form, or an empty string if no keys were made.
  QString readyFirstDevice(SessionDevice &d) {
    d.signIn(server.service(), kAnn);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(awaitTask(d.controller->updateProfileName(std::nullopt, QStringLiteral("Ann Lee"), false)));
    const std::optional<QByteArray> recovery = awaitTask(d.controller->createKeys(kPass));
    EXPECT_EQ(d.state(), AccountState::ready);
    d.controller->firstRecoveryKeySaved();
    return recovery ? crypto::formatRecoveryKey(*recovery) : QString();
  }

  // A key change through the controller's own operations, as the flow makes them.
  void changePassphrase(SessionDevice &d, const QString &passphrase) {
    // requestProof() answers with a value when something went wrong, so an empty result is the
    // success. It must come before latestCode() is read, as it makes the service issue the code.
    ASSERT_FALSE(awaitTask(d.controller->requestProof(sync::KeyProofAction::passphrase)).has_value());
    const session::ProofCheck check = awaitTask(
        d.controller->checkProofCode(sync::KeyProofAction::passphrase, server.service().latestCode(kAnn)));
    ASSERT_TRUE(check.proof.has_value());
    // The plan is prepared first and applied in a second step together with the proof, so the same
    // plan could be applied again with another proof.
    const std::optional<session::KeyChangePlan> plan = awaitTask(d.controller->preparePassphraseChange(passphrase));
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(awaitTask(d.controller->applyKeyChange(*plan, check.proof)).kind, session::KeyChangeResult::Kind::done);
  }

  // Members are destroyed in reverse order, so the server, declared first, outlives the devices
  // and the window that talk to it. The slots likewise outlive the devices built on them.
  standin::StandInServer server;
  Slot a, b, c;
  std::vector<std::unique_ptr<SessionDevice>> devices;
  QWidget window;
  // A child of `window`, deleted by hand in TearDown() and showSection() because it must go before
  // the devices, whereas the window outlives them.
  AccountSection *section = nullptr;
  bool keyringRunning = true;
  ScriptedChooser chooser;
  QStringList picked;
};

TEST_F(AccountScreensTest, EachStateShowsItsScreen) {
  auto d = device(a);
  d->signIn(server.service(), kAnn);
  showSection(*d);
  // Pairs each state with its screen and the object name of its view. `locked` and `keysChanged`
  // share the unlock screen, which tells the two apart by its texts.
  const struct {
    AccountState state;
    AccountScreen screen;
    const char *viewName;
  } cases[] = {{AccountState::restoring, AccountScreen::busy, "account-restoring"},
               {AccountState::signedOut, AccountScreen::signIn, "sign-in-screen"},
               {AccountState::needsProfile, AccountScreen::profileSetup, "profile-setup"},
               {AccountState::needsPassphrase, AccountScreen::passphraseSetup, "passphrase-setup"},
               {AccountState::locked, AccountScreen::unlock, "unlock-screen"},
               {AccountState::keysChanged, AccountScreen::unlock, "unlock-screen"},
               {AccountState::needsAccountDecision, AccountScreen::keepLocalNotes, "keep-local-notes"},
               {AccountState::ready, AccountScreen::signedIn, "signed-in-account"}};
  for (const auto &c : cases) {
    // Sets the state directly, without the account work that would lead there, so the section is
    // tested as a plain mapping from state to screen.
    d->controller->changeState(c.state);
    settleEvents();
    EXPECT_EQ(section->screen(), c.screen) << c.viewName;
    // ASSERT, as the next line dereferences the view.
    ASSERT_NE(section->screenView(), nullptr);
    EXPECT_EQ(section->screenView()->objectName(), QString::fromUtf8(c.viewName));
  }
}

TEST_F(AccountScreensTest, SignInStepsKeepTheirInputs) {
  auto d = device(a);
  showSection(*d);
  auto *screen = qobject_cast<SignInScreen *>(section->screenView());
  ASSERT_NE(screen, nullptr);
  QTest::keyClicks(screen->emailField()->input(), kAnn);
  // The links are named by their place on the card, not by what they do. This same key means "Use
  // a password" on the e-mail step, "Back" on the reset step and "Email me a code instead" on the
  // password step.
  click(window, u"sign-in-lead-link"_qs);  // "Use a password"
  EXPECT_EQ(screen->step(), SignInStep::password);
  QTest::keyClicks(screen->passwordField()->input(), kPass);
  // The text is checked before the click because the key alone doesn't tell which action the link
  // has on this step.
  ASSERT_EQ(button(window, u"sign-in-trail-link"_qs)->text(), u"Forgot password?");
  click(window, u"sign-in-trail-link"_qs);
  EXPECT_EQ(screen->step(), SignInStep::resetRequest);
  EXPECT_EQ(screen->card()->title(), u"Reset your password");
  click(window, u"sign-in-lead-link"_qs);  // "Back"
  EXPECT_EQ(screen->step(), SignInStep::password);
  // The steps share one set of fields, so going to the reset step and back must lose neither the
  // address nor the password.
  EXPECT_EQ(screen->emailField()->text(), kAnn);
  EXPECT_EQ(screen->passwordField()->text(), kPass);
  EXPECT_TRUE(screen->codeField()->text().isEmpty());
}

// Checks the order in which the three inputs are destroyed. Qt deletes a parent's children in the
// order of its child list, so this shows how the fields stand in the screen even when they are
// hidden.
TEST_F(AccountScreensTest, SignInFieldsGoEmailCodePassword) {
  auto d = device(a);
  showSection(*d);
  auto *screen = qobject_cast<SignInScreen *>(section->screenView());
  ASSERT_NE(screen, nullptr);
  QStringList gone;
  // Listed in another order than the expected one, so the result cannot come from the order of the
  // connections.
  const std::pair<AccountTextField *, QString> fields[] = {
      {screen->passwordField(), u"password"_qs}, {screen->emailField(), u"email"_qs}, {screen->codeField(), u"code"_qs}};
  // The init-capture copies the name: a structured binding cannot be captured directly in C++17,
  // and the copy also outlives the loop.
  for (const auto &[field, name] : fields)
    QObject::connect(field->input(), &QObject::destroyed, [&gone, name = name] { gone.append(name); });
  // Leaving `signedOut` makes the section drop the sign-in screen, which destroys its fields.
  d->controller->changeState(AccountState::locked);
  // Deferred deletions are not run by a plain processEvents() call at this level, so they are sent
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(gone, (QStringList{u"email"_qs, u"code"_qs, u"password"_qs}));
}

TEST_F(AccountScreensTest, RefusedSignInKeepsItsStepAndShowsTheServiceMessage) {
  // The account must exist with a password beforehand, so the refusal comes from the wrong
  // password and not from an unknown address.
  server.service().createAccount(kAnn, kPass);
  auto d = device(a);
  showSection(*d);
  auto *screen = qobject_cast<SignInScreen *>(section->screenView());
  ASSERT_NE(screen, nullptr);
  QTest::keyClicks(screen->emailField()->input(), kAnn);
  click(window, u"sign-in-lead-link"_qs);
  QTest::keyClicks(screen->passwordField()->input(), u"not the password"_qs);
  QTest::keyClick(screen->passwordField()->input(), Qt::Key_Return);
  // Checked before the event loop runs again, so the screen has to be busy from the moment Enter
  // is handled and not from the first reply.
  EXPECT_TRUE(screen->busy());
  // Enter while the request runs starts nothing more.
  QTest::keyClick(screen->passwordField()->input(), Qt::Key_Return);
  waitUntil([&] { return !screen->busy(); });
  EXPECT_EQ(screen->step(), SignInStep::password);
  ASSERT_TRUE(d->controller->errorMessage().has_value());
  auto *error = shown<QLabel>(window, u"account-error"_qs);
  ASSERT_NE(error, nullptr);
  // The label repeats the controller's message word for word, while the toast below carries a
  // general sentence of the screen's own.
  EXPECT_EQ(error->text(), *d->controller->errorMessage());
  EXPECT_EQ(screen->passwordField()->text(), u"not the password");
  ASSERT_TRUE(toastCenterFor(&window)->current().has_value());
  EXPECT_EQ(toastCenterFor(&window)->current()->message, u"Could not sign in");

  // The code path: a wrong code keeps the code step.
  click(window, u"sign-in-lead-link"_qs);  // "Email me a code instead"
  click(window, u"sign-in-primary"_qs);
  // Both conditions are needed: the step tells that the code was requested, and `busy` must have
  // ended before the button takes another click.
  waitUntil([&] { return screen->step() == SignInStep::code && !screen->busy(); });
  QTest::keyClicks(screen->codeField()->input(), u"000000"_qs);
  click(window, u"sign-in-primary"_qs);
  waitUntil([&] { return !screen->busy(); });
  EXPECT_EQ(screen->step(), SignInStep::code);
  EXPECT_TRUE(shown<QLabel>(window, u"account-error"_qs) != nullptr);
  // A refused code must leave the session as it was, not half signed in.
  EXPECT_EQ(d->state(), AccountState::signedOut);

  // The right code signs in and the section moves on.
  screen->codeField()->input()->setText(server.service().latestCode(kAnn));
  click(window, u"sign-in-primary"_qs);
  // Waits for the sign-in screen to be left rather than for a certain next screen, since that
  // depends on what the account still lacks.
  waitUntil([&] { return section->screen() != AccountScreen::signIn; });
  EXPECT_NE(d->state(), AccountState::signedOut);
}

TEST_F(AccountScreensTest, KeyringNoticeHeadsEveryStep) {
  // Set before the section is built, so the screen's first drawing already carries the notice.
  keyringRunning = false;
  auto d = device(a);
  showSection(*d);
  auto *screen = qobject_cast<SignInScreen *>(section->screenView());
  ASSERT_NE(screen, nullptr);
  for (SignInStep step :
       {SignInStep::email, SignInStep::code, SignInStep::password, SignInStep::resetRequest, SignInStep::resetCode}) {
    screen->goToStep(step);
    QWidget *first = nullptr;
    // Walks the card's layout from the top to its first visible widget. An entry can be a spacer
    // or a nested layout, for which widget() is null, and hidden widgets of other steps are passed
    // over.
    for (int i = 0; i < screen->card()->body()->count() && !first; ++i) {
      QWidget *w = screen->card()->body()->itemAt(i)->widget();
      if (w && w->isVisibleTo(screen)) first = w;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), u"keyring-notice") << static_cast<int>(step);
  }
  // Changing the flag tells nobody. The notice goes away when refresh() asks `keyringRunning`
  // again.
  keyringRunning = true;
  screen->refresh();
  EXPECT_EQ(shown<QLabel>(window, u"keyring-notice"_qs), nullptr);
}

TEST_F(AccountScreensTest, UnlockTextsAfterAPassphraseChangeAndAfterAReset) {
  auto devA = device(a);
  // Device A sets the account up under kPass and then moves to `second`, so B joins an account
  // whose passphrase has already changed once.
  readyFirstDevice(*devA);
  const QString second = QStringLiteral("second passphrase of ann");
  changePassphrase(*devA, second);

  auto devB = device(b);
  devB->signIn(server.service(), kAnn);
  // The account has keys but this device doesn't hold them yet, so signing in ends at `locked` and
  // not at `ready`.
  ASSERT_EQ(devB->state(), AccountState::locked);
  showSection(*devB);
  auto *unlock = qobject_cast<UnlockScreen *>(section->screenView());
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->card()->title(), u"Unlock your notes");
  // The passphrase from before the change: a likely mistake, for which the screen has its own
  // sentence instead of a bare refusal.
  QTest::keyClicks(unlock->secretField()->input(), kPass);
  QTest::keyClick(unlock->secretField()->input(), Qt::Key_Return);
  waitUntil([&] { return !unlock->busy(); });
  ASSERT_TRUE(unlock->error().has_value());
  // Just the start is compared, because the date of the change follows.
  EXPECT_TRUE(unlock->error()->startsWith(u"That doesn't match. Your passphrase was changed on ")) << unlock->error()->toStdString();
  EXPECT_EQ(unlock->secretField()->text(), kPass) << "the input keeps its text";
  // This device saw an older bundle: the description names the change.
  devB->controller->writeAccountSetting(u"keys.seen.v1"_qs, json::Value(0));
  unlock->refresh();
  EXPECT_TRUE(unlock->card()->description().startsWith(u"Your passphrase was changed on ")) << unlock->card()->description().toStdString();
  // Switching to the recovery key clears the text and the error.
  click(window, u"unlock-switch-mode"_qs);
  // Fetched again after the switch, so the checks don't rest on a pointer from before it.
  unlock = qobject_cast<UnlockScreen *>(section->screenView());
  EXPECT_TRUE(unlock->secretField()->text().isEmpty());
  EXPECT_FALSE(unlock->error().has_value());
  EXPECT_EQ(unlock->secretField()->label(), u"Recovery key");
  // Back to the passphrase, since the recovery key mode would take `second` for a recovery key.
  click(window, u"unlock-switch-mode"_qs);
  QTest::keyClicks(unlock->secretField()->input(), second);
  click(window, u"unlock"_qs);
  waitUntil([&] { return devB->state() == AccountState::ready; });
  settleEvents();
  EXPECT_EQ(section->screen(), AccountScreen::signedIn);

  // A resets encryption; B's next run learns of it.
  ASSERT_FALSE(awaitTask(devA->controller->requestProof(sync::KeyProofAction::reset)).has_value());
  // The proof is tied to its action: the code is requested and checked as `reset`, not as
  // `passphrase`.
  const session::ProofCheck check =
      awaitTask(devA->controller->checkProofCode(sync::KeyProofAction::reset, server.service().latestCode(kAnn)));
  ASSERT_TRUE(check.proof.has_value());
  const session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(QStringLiteral("third passphrase")));
  ASSERT_EQ(awaitTask(devA->controller->applyReset(plan, check.proof)).kind, session::KeyChangeResult::Kind::done);
  // B's socket stayed up: it hears of the reset unasked.
  waitUntil([&] { return devB->state() == AccountState::keysChanged; });
  settleEvents();
  // The signed-in view has stood in between, so this is a new unlock screen and the earlier
  // pointer must not be used.
  unlock = qobject_cast<UnlockScreen *>(section->screenView());
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->card()->title(), u"Enter your new passphrase");
  EXPECT_TRUE(unlock->card()->description().startsWith(u"Encryption was reset on "));
  // `second` opened this account until the reset and `third passphrase` does now. The screen
  // recognises the older one and says so.
  QTest::keyClicks(unlock->secretField()->input(), second);
  click(window, u"unlock"_qs);
  waitUntil([&] { return !unlock->busy(); });
  ASSERT_TRUE(unlock->error().has_value());
  EXPECT_TRUE(unlock->error()->startsWith(u"That's your passphrase from before the reset. Enter the one set on "))
      << unlock->error()->toStdString();
}

// A device that never held a note brings the notes from before a reset back through the
// signed-in view's row and its sheet.
TEST_F(AccountScreensTest, NotesFromBeforeAResetComeBackThroughTheRestoreSheet) {
  auto devA = device(a);
  readyFirstDevice(*devA);
  const QString space = server.service().personalSpaceId(devA->controller->user()->id);
  const Note kept = devA->notes->createNote(QStringLiteral("written before the reset"));
  // The note has to reach the service before the reset, or there would be nothing from before it
  // to bring back. createNote() returns before the upload is done, hence the wait.
  waitUntil([&] {
    const standin::Space *held = server.service().space(space);
    // The space may not be there yet on the first looks, so null counts as not uploaded.
    return held && std::any_of(held->items.begin(), held->items.end(), [&](const json::Object &item) {
             return item.value(u"noteId").toString() == kept->id;
           });
  });
  ASSERT_FALSE(awaitTask(devA->controller->requestProof(sync::KeyProofAction::reset)).has_value());
  const session::ProofCheck check =
      awaitTask(devA->controller->checkProofCode(sync::KeyProofAction::reset, server.service().latestCode(kAnn)));
  ASSERT_TRUE(check.proof.has_value());
  const QString fresh = QStringLiteral("passphrase after the reset");
  const session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(fresh));
  ASSERT_EQ(awaitTask(devA->controller->applyReset(plan, check.proof)).kind, session::KeyChangeResult::Kind::done);

  // The new device reads no note log: only the archive can bring the note here.
  standin::Failure noPull;
  noPull.path = QStringLiteral("sync/ops");
  noPull.method = "GET";
  noPull.status = 503;
  noPull.count = -1;
  // Injected before device C exists, so not even its first sync can read the log.
  server.service().injectFailure(noPull);
  // Built by hand instead of with device(), which has no way to change the engine options. With
  // the socket opener left empty, the note can't arrive by a push either. The device still goes
  // into `devices`, so TearDown() clears it in the right order.
  devices.push_back(std::make_unique<SessionDevice>(c.dir.path(), c.keyring, server.baseUrl(), nullptr,
                                                    [](sync::SyncEngineOptions &engine) { engine.openSocket = {}; }));
  SessionDevice &devC = *devices.back();
  devC.restore();
  devC.signIn(server.service(), kAnn);
  // Unlocking takes the passphrase from after the reset. That gives the new keys, which do not
  // open the older notes.
  ASSERT_TRUE(awaitTask(devC.controller->unlockWithPassphrase(fresh)));
  showSection(devC);
  // The row with its button depends on replies from the service, so it may show up some time after
  // the section does.
  waitUntil([&] { return button(window, u"restore"_qs) != nullptr; });
  click(window, u"restore"_qs);
  waitUntil([&] { return shown<PreviousKeyUnlockSheet>(window) != nullptr; });
  auto *secret = shown<AccountTextField>(window, u"restore-secret"_qs);
  ASSERT_NE(secret, nullptr);
  // The sheet asks for the passphrase from before the reset, which is kPass and not `fresh`.
  QTest::keyClicks(secret->input(), kPass);
  click(window, u"restore-confirm"_qs);
  // findNote() finding the same id on C proves the restore, as both other ways for the note to get
  // there are closed.
  waitUntil([&] { return devC.notes->findNote(kept->id).has_value(); });
  EXPECT_EQ((*devC.notes->findNote(kept->id))->body, kept->body);
  // The sheet closes by itself once the restore is done. No click asks for it.
  waitUntil([&] { return shown<PreviousKeyUnlockSheet>(window) == nullptr; });
  server.service().clearFailures();
}

TEST_F(AccountScreensTest, DeletingAnAccountThatOwnsSpacesNamesThemAndDeletesNothing) {
  auto d = device(a);
  readyFirstDevice(*d);
  showSection(*d);
  standin::Failure owned;
  owned.path = u"account"_qs;
  owned.method = "DELETE";
  owned.status = 409;
  // Three entries, of which the middle one has no name. The message must skip it and still name
  // the other two: "Trips, Team A".
  owned.body = json::Object{{u"error"_qs, u"owned-spaces"_qs},
                            {u"spaces"_qs, json::Array{json::Object{{u"name"_qs, u"Trips"_qs}}, json::Object{{u"x"_qs, 1}},
                                                       json::Object{{u"name"_qs, u"Team A"_qs}}}}};
  server.service().injectFailure(owned);
  click(window, u"delete-account"_qs);
  settleEvents();
  auto *dialog = window.findChild<DeleteAccountDialog *>();
  ASSERT_NE(dialog, nullptr);
  // The button stays disabled until the typed address matches the account's.
  EXPECT_FALSE(dialog->deleteButton()->isEnabled());
  QTest::keyClicks(dialog->confirmField()->input(), u"  ANN@example.org "_qs);
  EXPECT_TRUE(dialog->deleteButton()->isEnabled()) << "other letter case and blanks still match";
  QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
  waitUntil([&] { return !dialog->busy(); });
  auto *error = shown<QLabel>(*dialog, u"account-error"_qs);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), u"Hand over or stop sharing the spaces you own first: Trips, Team A.");
  // After a refusal the device must still be fully usable: signed in, holding its token, and with
  // the master key left in the keyring.
  EXPECT_EQ(d->state(), AccountState::ready);
  EXPECT_TRUE(d->controller->token().has_value());
  EXPECT_TRUE(a.keyring.entries.contains(u"veverized.masterKey"_qs));
}

TEST_F(AccountScreensTest, KeyChangeRetryAfterProofRequiredReusesThePlanAndPassphrase) {
  auto d = device(a);
  readyFirstDevice(*d);
  showSection(*d);
  click(window, u"change-passphrase"_qs);
  settleEvents();
  auto *flow = window.findChild<KeyChangeFlow *>();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->title(), u"Change your passphrase");
  click(window, u"key-change-continue"_qs);
  // The step is checked together with `busy`, as the next click needs an enabled button as well as
  // the right step.
  waitUntil([&] { return flow->step() == KeyChangeFlow::Step::code && !flow->busy(); });
  QTest::keyClicks(shown<QLineEdit>(window, u"key-change-code"_qs), server.service().latestCode(kAnn));
  click(window, u"key-change-confirm-code"_qs);
  waitUntil([&] { return flow->step() == KeyChangeFlow::Step::passphrase && !flow->busy(); });
  // The flow makes up the new passphrase and shows it, so the test reads it from there. It is
  // needed again after the retry and for the other device.
  const QString passphrase = flow->newPassphrase();
  standin::Failure proofGone;
  // Makes applying the change fail as if the proof had run out. The flow must then go back for a
  // new code and keep what it has prepared.
  proofGone.path = u"keys/passphrase"_qs;
  proofGone.method = "POST";
  proofGone.status = 403;
  proofGone.body = json::Object{{u"error"_qs, u"proof-required"_qs}};
  server.service().injectFailure(proofGone);
  click(window, u"confirm-new-passphrase"_qs);
  waitUntil([&] { return flow->step() == KeyChangeFlow::Step::code && !flow->busy(); });
  EXPECT_EQ(flow->problem().value_or(QString()), u"That code has expired. Send another to try again.");
  ASSERT_TRUE(flow->plan().has_value());
  const auto *firstPlan = std::get_if<session::PassphrasePlan>(&*flow->plan());
  ASSERT_NE(firstPlan, nullptr);
  // A copy, because `firstPlan` points into the flow's own plan, which may change during the
  // retry.
  const crypto::SealedBox sealedBefore = firstPlan->box;
  // The service's own clock is moved, so the test doesn't have to wait out the pause.
  server.service().advanceClock(std::chrono::minutes(1));  // past the resend pause
  click(window, u"key-change-resend"_qs);
  waitUntil([&] { return !flow->busy(); });
  EXPECT_FALSE(flow->problem().has_value());
  // latestCode() now gives the code from the resend, not the one used the first time.
  QTest::keyClicks(shown<QLineEdit>(window, u"key-change-code"_qs), server.service().latestCode(kAnn));
  click(window, u"key-change-confirm-code"_qs);
  waitUntil([&] { return flow->step() == KeyChangeFlow::Step::passphrase && !flow->busy(); });
  // The user may have saved the passphrase on the first try, so the retry must not show another
  // one.
  EXPECT_EQ(flow->newPassphrase(), passphrase);
  EXPECT_TRUE(std::get<session::PassphrasePlan>(*flow->plan()).box.sameAs(sealedBefore)) << "the same sealed keys";
  // Becomes null when the flow is deleted, which is how its closing is seen. `flow` itself must
  // not be used after that.
  QPointer<KeyChangeFlow> open(flow);
  click(window, u"confirm-new-passphrase"_qs);
  waitUntil([&] { return open.isNull(); });
  ToastCenter *toasts = toastCenterFor(&window);
  waitUntil([&] { return toasts->current() && toasts->current()->message == u"Passphrase changed"; });

  // Another device opens the account with the passphrase that was shown.
  auto other = device(b);
  // This device starts without keys, so unlocking proves that the service now holds keys sealed
  // under the new passphrase.
  other->signIn(server.service(), kAnn);
  EXPECT_TRUE(awaitTask(other->controller->unlockWithPassphrase(passphrase)));
}

TEST_F(AccountScreensTest, ResetStartsWithWhatToTryFirst) {
  auto d = device(a);
  readyFirstDevice(*d);
  // Puts a device that is really `ready` on the unlock screen, where the reset button is. The
  // account and its keys are untouched.
  d->controller->changeState(AccountState::locked);
  showSection(*d);
  click(window, u"reset-encryption"_qs);
  settleEvents();
  auto *flow = window.findChild<KeyChangeFlow *>();
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->title(), u"Try these first");
  // The preview is loaded after the flow opens, so its absence at first is no error.
  waitUntil([&] { return flow->preview().has_value() && !flow->busy(); });
  // A search for part of a label, unlike hasText() on the next line, which needs the full
  // sentence.
  EXPECT_FALSE(labelTexts(*flow).filter(u"Look for your recovery key"_qs).isEmpty());
  EXPECT_TRUE(hasText(*flow, u"Resetting is the last resort. Your notes are safe either way."_qs));
  EXPECT_FALSE(flow->problem().has_value()) << flow->problem().value_or(QString()).toStdString();
  click(window, u"key-change-continue"_qs);
  waitUntil([&] { return flow->step() == KeyChangeFlow::Step::explain; });
  EXPECT_EQ(flow->title(), u"What a reset does");
  EXPECT_EQ(button(window, u"key-change-cancel"_qs), nullptr) << "no Cancel on this step";
  // The address is masked to its first letter and three dots. "ann" has two letters left to hide,
  // so the dots don't give away the length.
  EXPECT_TRUE(hasText(*flow, u"To check it's you, we'll email a code to a•••@example.org."_qs));
  click(window, u"key-change-back"_qs);
  EXPECT_EQ(flow->step(), KeyChangeFlow::Step::first);
  QPointer<KeyChangeFlow> open(flow);
  click(window, u"key-change-cancel"_qs);
  // The closed flow is deleted later and not during the click, so the pending deletion is run
  // before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull());
  EXPECT_EQ(d->state(), AccountState::locked) << "nothing changed";
}

TEST_F(AccountScreensTest, ProfileNameRulesAndPhoto) {
  auto d = device(a);
  d->signIn(server.service(), kAnn);
  ASSERT_EQ(d->state(), AccountState::needsProfile);
  showSection(*d);
  auto *editor = window.findChild<ProfileEditor *>();
  ASSERT_NE(editor, nullptr);
  QLineEdit *name = shown<QLineEdit>(window, u"profile-name-input"_qs);
  ASSERT_NE(name, nullptr);
  // In the first setup the button reads "Continue", as more steps follow.
  EXPECT_EQ(button(window, u"save-profile"_qs)->text(), u"Continue");
  EXPECT_FALSE(button(window, u"save-profile"_qs)->isEnabled());
  QTest::keyClicks(name, u"   "_qs);
  EXPECT_FALSE(button(window, u"save-profile"_qs)->isEnabled()) << "blanks only";
  name->clear();
  QTest::keyClicks(name, QString(51, u'n'));
  EXPECT_EQ(name->text().size(), 50) << "the 51st character is refused";
  EXPECT_TRUE(button(window, u"save-profile"_qs)->isEnabled());
  name->clear();
  // Tab and line break are dropped and not turned into blanks, so "Ann\tLee\n" gives "AnnLee".
  QApplication::clipboard()->setText(u"Ann\tLee\n"_qs);
  name->setFocus();
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name->text(), u"AnnLee");

  // A photo of 3000 by 2000 becomes the centre square as a JPEG data address.
  QTemporaryDir pictures;
  QImage wide(3000, 2000, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  const QString path = pictures.filePath(u"wide.png"_qs);
  ASSERT_TRUE(wide.save(path));
  // The image picker of env() returns this list, so the next click on the photo button "chooses"
  // the file.
  picked = {path};
  // Connected before the click, so the signal can't be missed however soon the picture is ready.
  QSignalSpy prepared(editor, &ProfileEditor::photoPrepared);
  click(window, u"choose-profile-photo"_qs);
  waitUntil([&] { return prepared.count() == 1; });
  ASSERT_TRUE(editor->photo().has_value());
  ASSERT_TRUE(editor->photo()->startsWith(u"data:image/jpeg;base64,"));
  // 23 is the length of the prefix checked above, "data:image/jpeg;base64,". What follows it is
  // the picture itself.
  const QImage square = QImage::fromData(QByteArray::fromBase64(editor->photo()->mid(23).toLatin1()), "JPEG");
  EXPECT_EQ(square.size(), QSize(256, 256));
  EXPECT_EQ(button(window, u"choose-profile-photo"_qs)->text(), u"Change photo");
  EXPECT_NE(button(window, u"remove-profile-photo"_qs), nullptr);

  // While saving, Save and Cancel are disabled (the editor of the signed-in view).
  auto *dialogEditor = new ProfileEditor(*d->controller, env(), false, [] {}, &window);
  dialogEditor->show();
  // Looked up under this editor and not under `window`, where the setup editor has widgets of the
  // same names.
  QLineEdit *dialogName = dialogEditor->findChild<QLineEdit *>(u"profile-name-input"_qs);
  QTest::keyClicks(dialogName, u"Ann Lee"_qs);
  // Holds the reply back for 300 ms without refusing the request: the name is saved in the end,
  // and the busy state lasts long enough to be seen.
  standin::Failure slow;
  slow.path = u"account"_qs;
  slow.method = "PATCH";
  slow.status = 0;
  slow.delayMs = 300;
  server.service().injectFailure(slow);
  QTest::mouseClick(dialogEditor->findChild<QPushButton *>(u"save-profile"_qs), Qt::LeftButton);
  EXPECT_TRUE(dialogEditor->busy());
  EXPECT_FALSE(dialogEditor->findChild<QPushButton *>(u"save-profile"_qs)->isEnabled());
  EXPECT_FALSE(dialogEditor->findChild<QPushButton *>(u"cancel-profile"_qs)->isEnabled());
  EXPECT_FALSE(dialogEditor->findChild<QPushButton *>(u"choose-profile-photo"_qs)->isEnabled());
  waitUntil([&] { return !dialogEditor->busy(); });
  EXPECT_EQ(d->controller->user()->name, u"Ann Lee");
  // Deleted here because TearDown() removes the section alone before the devices, and this editor
  // works on a device's controller.
  delete dialogEditor;
}

TEST_F(AccountScreensTest, PasswordRowChecksThenOffersToCreate) {
  auto d = device(a);
  readyFirstDevice(*d);
  // Not settled, so the reply about the password is still to come and the row shows its waiting
  // text.
  showSection(*d, false);
  auto *row = shown<QWidget>(window, u"password-row"_qs);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(hasText(*row, u"Checking…"_qs));
  EXPECT_EQ(button(window, u"password"_qs), nullptr);
  // The button is looked up anew on each turn, since the row may be drawn again when the reply
  // arrives.
  waitUntil([&] { return buttonText(window, u"password"_qs) == u"Create…"; });
  waitUntil([&] {
    QWidget *now = shown<QWidget>(window, u"password-row"_qs);
    return now && hasText(*now, u"Not set. You sign in with an emailed code"_qs);
  });
}

TEST_F(AccountScreensTest, SignedInActionsSyncCreateAPasswordAndSignOut) {
  auto d = device(a);
  readyFirstDevice(*d);
  // A second session on the same account, so there is another device to sign out later.
  auto other = device(b);
  other->signIn(server.service(), kAnn);
  showSection(*d);
  ToastCenter *toasts = toastCenterFor(&window);
  click(window, u"sync-now"_qs);
  waitUntil([&] { return toasts->current() && toasts->current()->message == u"Notes synced"; });

  // A password, created with an e-mailed code.
  waitUntil([&] { return button(window, u"password"_qs) != nullptr; });
  click(window, u"password"_qs);
  settleEvents();
  click(window, u"password-continue"_qs);  // "Send code"
  waitUntil([&] { return shown<QWidget>(window, u"password-code"_qs) != nullptr; });
  const QString code = server.service().latestCode(kAnn);
  // The code is typed in two groups, as people copy it: 123456 becomes "123 456". The field must
  // accept the blank.
  QTest::keyClicks(shown<AccountTextField>(window, u"password-code"_qs)->input(), code.left(3) + u' ' + code.mid(3));
  QTest::keyClicks(shown<AccountTextField>(window, u"new-password"_qs)->input(), u"a long new password"_qs);
  ASSERT_EQ(button(window, u"password-continue"_qs)->text(), u"Create password");
  click(window, u"password-continue"_qs);
  waitUntil([&] { return toasts->current() && toasts->current()->message == u"Password created"; });
  settleEvents();
  // The row has to learn of the new password: its button goes from "Create…" to "Change…".
  waitUntil([&] { return buttonText(window, u"password"_qs) == u"Change…"; });

  // Other devices, after a confirmation.
  click(window, u"sign-out-others"_qs);
  settleEvents();
  click(window, u"sign-out-others-confirm"_qs);
  waitUntil([&] { return toasts->current() && toasts->current()->message == u"Other devices signed out"; });

  click(window, u"sign-out"_qs);
  waitUntil([&] { return d->state() == AccountState::signedOut; });
  settleEvents();
  EXPECT_EQ(section->screen(), AccountScreen::signIn);
  // Signing out takes the master key off the device. A refused account deletion, in contrast,
  // leaves it there.
  EXPECT_FALSE(a.keyring.entries.contains(u"veverized.masterKey"_qs));
}

// Needs no account or device: the sheet gets the key bytes and the chooser directly and shows
// itself over the window.
TEST_F(AccountScreensTest, RecoveryKeySheetSavesCopiesAndStaysPut) {
  QTemporaryDir dir;
  const QByteArray key(32, '\x5a');
  const QString text = crypto::formatRecoveryKey(key);
  ASSERT_EQ(text.size(), 64);
  // The future finishes when the sheet is closed, so it tells a sheet that is still open from one
  // that was confirmed.
  QFuture<void> closed = showRecoveryKeySheet(&window, key, u"Save your recovery key"_qs, false, &chooser);
  settleEvents();
  auto *sheet = window.findChild<RecoveryKeySheet *>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(shown<QLabel>(window, u"recovery-key-sentence"_qs)->text(),
            u"Keep this with your passphrase. It unlocks your notes if you forget the passphrase.");
  // A cancelled save changes nothing.
  click(window, u"download-recovery-key"_qs);
  // The chooser was asked but has no path yet, so this is the cancelled save. The button must not
  // claim that anything was saved.
  EXPECT_EQ(chooser.asked, 1);
  EXPECT_EQ(button(window, u"download-recovery-key"_qs)->text(), u"Download");
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // A save writes the text form and one line break, for the owner only.
  chooser.path = dir.filePath(u"tuvo-notes-recovery-key.txt"_qs);
  // The key can't be confirmed as saved while the save dialog is still open.
  chooser.during = [&] { EXPECT_FALSE(button(window, u"confirm-recovery-key-saved"_qs)->isEnabled()); };
  // The chooser answers within the click, so the file can be read on the next line without
  // waiting.
  click(window, u"download-recovery-key"_qs);
  QFile saved(*chooser.path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), text.toUtf8() + "\n");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(*chooser.path).constData(), &info), 0);
  // The mask leaves out the file type bits. 0600 lets the owner read and write and gives nobody
  // else access, as the file holds the key in plain text.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(button(window, u"download-recovery-key"_qs)->text(), u"✓ Saved");
  click(window, u"copy-recovery-key"_qs);
  EXPECT_EQ(QApplication::clipboard()->text(), text);
  // A click beside the sheet keeps it; so does Escape.
  auto *barrier = window.findChild<OverlayBarrier *>();
  ASSERT_NE(barrier, nullptr);
  // Near the corner of the barrier, where the sheet doesn't cover it.
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(sheet, Qt::Key_Escape);
  settleEvents();
  EXPECT_NE(window.findChild<RecoveryKeySheet *>(), nullptr);
  EXPECT_FALSE(closed.isFinished());
  // Confirming is what closes the sheet, after a click outside and Escape have both failed to.
  click(window, u"confirm-recovery-key-saved"_qs);
  waitFor(closed);
}

TEST_F(AccountScreensTest, FirstSetupKeepsTheUnsavedFlagUntilTheKeyIsConfirmed) {
  auto d = device(a);
  d->signIn(server.service(), kAnn);
  // With a name on the profile, the next thing the account lacks is its passphrase.
  ASSERT_TRUE(awaitTask(d->controller->updateProfileName(std::nullopt, u"Ann Lee"_qs, false)));
  ASSERT_EQ(d->state(), AccountState::needsPassphrase);
  showSection(*d);
  auto *setup = qobject_cast<SavePassphraseDialog *>(section->screenView());
  ASSERT_NE(setup, nullptr);
  // Kept now, because the dialog is replaced by the signed-in view once the keys are made.
  const QString passphrase = setup->passphrase();
  QTemporaryDir dir;
  chooser.path = dir.filePath(u"tuvo-notes-passphrase.txt"_qs);
  chooser.during = [&] { EXPECT_FALSE(setup->confirmButton()->isEnabled()) << "disabled while the file is written"; };
  click(window, u"download-passphrase"_qs);
  // The button is enabled again as soon as the save is over.
  EXPECT_TRUE(setup->confirmButton()->isEnabled());
  click(window, u"confirm-passphrase-saved"_qs);
  // Confirming the passphrase creates the keys. Just then is there a recovery key to show, so the
  // sheet comes second.
  waitUntil([&] { return window.findChild<RecoveryKeySheet *>() != nullptr; });
  EXPECT_EQ(d->state(), AccountState::ready);
  EXPECT_EQ(section->screen(), AccountScreen::signedIn) << "the sheet shows over the signed-in view";
  // Were the app to stop now, the flag would still ask for a new recovery key.
  EXPECT_TRUE(d->controller->recoveryUnsaved());
  click(window, u"confirm-recovery-key-saved"_qs);
  // The flag is cleared after the click on Confirm, not when the sheet appears, and this may take
  // a few turns of the event loop.
  waitUntil([&] { return !d->controller->recoveryUnsaved(); });
  // The passphrase shown is the account's.
  auto other = device(b);
  other->signIn(server.service(), kAnn);
  EXPECT_TRUE(awaitTask(other->controller->unlockWithPassphrase(passphrase)));
}

// Checks when a stored entry counts as a PIN, first on the lock itself and then through the
// settings page. It runs without the fixture, so it installs the palette itself.
TEST(HiddenPinCheck, OnlyAReadablePinCredentialCounts) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  HiddenNotesCredential pin;
  // Filler bytes are enough, as the test checks whether an entry can be read and not whether a PIN
  // matches.
  pin.salt = QByteArray(16, 's');
  pin.verifier = QByteArray(32, 'v');
  // The cases are no entry, broken JSON, a credential of another method, a good PIN credential,
  // and the same one in a keyring that fails. The last has to count as no PIN, although the entry
  // is there.
  const struct {
    std::optional<QString> entry;
    bool failing;
    bool exists;
  } cases[] = {{std::nullopt, false, false},
               {u"{not json"_qs, false, false},
               {u"{\"v\":1,\"method\":\"system\"}"_qs, false, false},
               {pin.toJson(), false, true},
               {pin.toJson(), true, false}};
  for (const auto &c : cases) {
    // New for each case, so no entry or failure carries over to the next one.
    MemorySecureStorage storage;
    if (c.entry) storage.entries.insert(u"veverized.hiddenNotesCredential"_qs, *c.entry);
    storage.failAll = c.failing;
    KeyringWarning keyring;
    LockSecureStore store(storage, keyring);
    SystemAuthentication platform;
    SystemAuthenticator authenticator(platform);
    HiddenNotesLock lock(store, authenticator, SystemClock::instance());
    EXPECT_EQ(resultOf(lock.hasPin()), c.exists) << c.entry.value_or(u"none"_qs).toStdString();
    // The settings page asks once when it opens.
    QTemporaryDir dir;
    JsonFileStore file(u"tuvo-notes.json"_qs, JsonFileStore::Options{dir.path(), nullptr, nullptr, {}});
    waitFor(file.load());
    AppSettings settings(file, nullptr);
    settings.load();
    SettingsPageInputs in;
    in.settings = &settings;
    // The page holds this callback, which refers to `lock`, so the page must not outlive it.
    in.hiddenPinExists = [&lock] { return lock.hasPin(); };
    QWidget window;
    window.resize(1000, 800);
    window.show();
    auto *page = new SettingsPage(in, &window);
    page->show();
    settleEvents();
    EXPECT_EQ(page->hiddenPinExists(), c.exists);
    // The page goes first, while the lock and settings it uses still exist. The flush then
    // finishes pending writes before the temporary folder is removed.
    delete page;
    waitFor(file.flush());
  }
}

TEST(BrandHeader, LogoAtItsDrawnSizeAndOneNameForTheRow) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QWidget window;
  auto *header = new BrandHeader(48, 32, 12, &window);
  window.show();
  auto *logo = header->findChild<BrandLogo *>();
  ASSERT_NE(logo, nullptr);
  ASSERT_FALSE(logo->image().isNull()) << "the logo asset is built in";
  // The picture is measured in device pixels, rounded up: at a ratio of 1 the side is 48, at 1.5
  // it is 72, and at 1.1 it is 53 (from 52.8).
  const int side = static_cast<int>(std::ceil(48 * logo->devicePixelRatioF()));
  // The longer side is compared, so a logo that isn't square fits as well.
  EXPECT_EQ(std::max(logo->image().width(), logo->image().height()), side);
  // The widget keeps its size in logical pixels whatever the ratio.
  EXPECT_EQ(logo->size(), QSize(48, 48));
  EXPECT_EQ(header->accessibleName(), u"Tuvo Notes");
  EXPECT_EQ(header->findChild<QLabel *>(u"brand-title"_qs)->text(), u"Tuvo Notes");
  // Logo, gap and title side by side, with no further margin: 48 + 12 + the title's width.
  EXPECT_EQ(header->sizeHint().width(), 48 + 12 + header->findChild<QLabel *>(u"brand-title"_qs)->sizeHint().width());
}

// Draws three screens in both themes and saves six pictures. It checks that each one could be
// drawn and written, not what it looks like.
TEST_F(AccountScreensTest, Screenshots) {
  auto signedOut = device(a);
  auto locked = device(b);
  auto ready = device(c);
  // Must come before `locked` signs in: an account that already has keys is what puts the second
  // device in `locked` and not in the setup.
  readyFirstDevice(*ready);
  locked->signIn(server.service(), kAnn);
  ASSERT_EQ(locked->state(), AccountState::locked);
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  const struct {
    UiThemePtr theme;
    const char *suffix;
  } themes[] = {{ThemePalettes::riverbankLight(), "light"}, {ThemePalettes::riverbankDark(), "dark"}};
  for (const auto &t : themes) {
    // The palette is changed before showSection() builds the view, so each section is made under
    // the theme it is drawn in.
    installToolkitPalette(toToolkitTheme(t.theme));
    const struct {
      SessionDevice *device;
      const char *name;
    } shots[] = {{signedOut, "account_sign_in"}, {locked, "account_unlock"}, {ready, "account_signed_in"}};
    for (const auto &s : shots) {
      showSection(*s.device);
      settleEvents();
      const QImage image = window.grab().toImage();
      ASSERT_FALSE(image.isNull());
      // The file name joins view and theme, as in account_unlock_dark.png.
      EXPECT_TRUE(image.save(QStringLiteral(TUVO_ARTEFACT_DIR "/%1_%2.png").arg(QString::fromUtf8(s.name), QString::fromUtf8(t.suffix))));
    }
  }
  // The palette belongs to the whole process, so the light one is put back for whatever runs next.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
