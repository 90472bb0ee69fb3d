// The account rows offscreen over the real controller: the OpenRouter row against its
// stand-in with the key in an in-memory keyring, the Codex row over the fake command line.
#include "ai/views/provider_account_row.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "model/note_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/ai/agent_rig.h"
#include "testing/model/note_store_fixture.h"
#include "testing/stand_in/open_router_stand_in.h"
#include "testing/wait_for.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each test drives the row by clicks and keys, then checks three places: the texts shown, the
// entries in the keyring and the controller's statuses.
class ProviderRowTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    installToolkitTheme(*qApp, toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(standIn.listen());
    // Any other key, such as the sk-or-v1-wrong used below, is refused.
    for (const QString &key : {u"k1234"_s, u"k12"_s, u"sk-or-v1-good"_s}) standIn.acceptKey(key);
    standIn.listModels({u"openai/gpt-5.5"_s});
    chats = std::make_unique<ChatStore>(
        *file, [] { return true; }, clock);
    AssistantControllerOptions options;
    options.clock = &clock;
    options.secrets = &secrets;
    options.openRouterBase = QUrl(standIn.base());
    // Short, because the test with a stalled reply has to wait this limit out.
    options.openRouterCheckLimit = std::chrono::milliseconds(800);
    options.agents = rig.options();
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
  }
  // Replaces the row of an earlier call; find() and statusLine() look only at the latest one.
  ProviderAccountRow &row(TuvoAccountKind kind) {
    ProviderAccountRow::Options options;
    options.openUrl = [this](const QUrl &url) {
      opened.append(url);
      // Notes the address and claims failure, so no browser opens during the tests.
      return false;
    };
    shown = std::make_unique<ProviderAccountRow>(*controller, kind, options);
    shown->resize(480, 120);
    shown->show();
    return *shown;
  }
  // Finds a widget by object name among those not hidden within the row. The key form exists even
  // when it is not shown, and a replaced status row can linger until its deletion, so a name alone
  // is not enough.
  template <typename T>
  T *find(const QString &key) {
    settleEvents();
    for (T *w : shown->findChildren<T *>(key))
      if (w->isVisibleTo(shown.get())) return w;
    return nullptr;
  }
  QString statusLine() {
    QLabel *label = find<QLabel>(u"tuvo-account-status"_s);
    // Empty while the key form is open, as no status label is visible then.
    return label ? label->text() : QString();
  }
  // Types the key and presses Enter, as the person would, and waits for the check.
  void enterKey(const QString &key) {
    ASSERT_TRUE(find<QPushButton>(u"tuvo-openrouter-add-key"_s) || find<QPushButton>(u"tuvo-openrouter-replace-key"_s));
    // The button is named differently after a rejected key, so either one may open the form.
    QPushButton *open = find<QPushButton>(u"tuvo-openrouter-add-key"_s);
    if (!open) open = find<QPushButton>(u"tuvo-openrouter-replace-key"_s);
    QTest::mouseClick(open, Qt::LeftButton);
    QLineEdit *field = find<QLineEdit>(u"tuvo-openrouter-key-field"_s);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, key);
    QTest::keyClick(field, Qt::Key_Return);
    // save() runs up to its wait inside the key press, so checking is already set when this starts
    // and cannot be mistaken for finished.
    waitUntil([this] { return !shown->state().checking; });
    settleEvents();
  }

  standin::OpenRouterStandIn standIn;
  testing::AgentRig rig;
  MemorySecureStorage keyring;
  KeyringWarning keyringState;
  // Members are destroyed in reverse order: the row goes before the controller, the controller
  // before the chats, and the store before the keyring it refers to.
  SecureStore secrets{keyring, keyringState};
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
  std::unique_ptr<ProviderAccountRow> shown;
  QList<QUrl> opened;
};

TEST_F(ProviderRowTest, AnAcceptedKeyShowsItsEndingAndARefusedOneCanBeReplaced) {
  // The line shows the last four characters, 1234 of k1234, and a shorter key such as k12 in full.
  const struct {
    QString key;
    QString line;
  } keys[] = {{u"k1234"_s, u"Key ending 1234, kept on this computer"_s},
              {u"k12"_s, u"Key ending k12, kept on this computer"_s}};
  for (const auto &k : keys) {
    SCOPED_TRACE(k.key.toStdString());
    row(TuvoAccountKind::openRouter);
    EXPECT_EQ(statusLine(), u"Get a key, then add it here, for answers from a plan you pay for"_s);
    enterKey(k.key);
    EXPECT_EQ(statusLine(), k.line);
    EXPECT_NE(find<QPushButton>(u"tuvo-openrouter-remove"_s), nullptr);
    EXPECT_EQ(keyring.entries.value(u"veverized.openRouterKey"_s), k.key);
    QTest::mouseClick(find<QPushButton>(u"tuvo-openrouter-remove"_s), Qt::LeftButton);
    // Removal finishes later. Both the keyring and the controller must have let go of the key, or
    // the next round would start with an account already connected.
    waitUntil([this] { return keyring.entries.isEmpty() && !controller->openRouter()->hasKey(); });
  }

  row(TuvoAccountKind::openRouter);
  enterKey(u"sk-or-v1-wrong"_s);
  EXPECT_EQ(statusLine(), u"This key was rejected"_s);
  EXPECT_NE(find<QPushButton>(u"tuvo-openrouter-replace-key"_s), nullptr);
  // A refused key is never written to the keyring.
  EXPECT_TRUE(keyring.entries.isEmpty());
  // This time the form opens through the replace button, and an accepted key clears the rejection.
  enterKey(u"sk-or-v1-good"_s);
  EXPECT_EQ(statusLine(), u"Key ending good, kept on this computer"_s);
}

TEST_F(ProviderRowTest, AnUnansweredCheckKeepsTheFormOpenAndStoresNothing) {
  row(TuvoAccountKind::openRouter);
  standin::HttpResponse stall;
  // The reply never comes, so the check ends at the 800 ms limit set in SetUp().
  stall.stall = true;
  standIn.script(u"key"_s, stall);
  enterKey(u"k1234"_s);
  ASSERT_NE(find<QLineEdit>(u"tuvo-openrouter-key-field"_s), nullptr) << "the form stays open";
  EXPECT_EQ(find<QLabel>(u"tuvo-openrouter-key-error"_s)->text(), u"Couldn't reach OpenRouter. Try again."_s);
  // The form stays, but the key has been cleared from it.
  EXPECT_TRUE(find<QLineEdit>(u"tuvo-openrouter-key-field"_s)->text().isEmpty());
  // No answer is not a refusal: the two lead to different states and texts.
  EXPECT_FALSE(shown->state().rejected);
  EXPECT_TRUE(keyring.entries.isEmpty());
  EXPECT_EQ(controller->statuses()[2].state, TuvoAccountStatus::notConnected);
  // The form's own words about where the key goes.
  bool noted = false;
  // The note has no object name, so it is looked up by its text.
  for (QLabel *label : shown->findChildren<QLabel *>())
    noted = noted || label->text() == u"Kept in your keyring on this computer, never synced"_s;
  EXPECT_TRUE(noted);
}

TEST_F(ProviderRowTest, ABlankKeySendsNothingAndAKeyringThatWillNotKeepItSaysSo) {
  row(TuvoAccountKind::openRouter);
  QTest::mouseClick(find<QPushButton>(u"tuvo-openrouter-add-key"_s), Qt::LeftButton);
  QLineEdit *field = find<QLineEdit>(u"tuvo-openrouter-key-field"_s);
  ASSERT_NE(field, nullptr);
  // Offscreen there may be no focused window, and then the focus cannot be tested.
  EXPECT_TRUE(field->hasFocus() || !QApplication::focusWindow());
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  // Three spaces trim to an empty key, so save() returns before it marks a check or sends a
  // request.
  QTest::keyClicks(field, u"   "_s);
  QTest::keyClick(field, Qt::Key_Return);
  settleEvents();
  EXPECT_FALSE(shown->state().checking);
  EXPECT_TRUE(standIn.requests().isEmpty());
  // Closes the form, since enterKey() starts from the button of the status row.
  QTest::mouseClick(find<QPushButton>(u"tuvo-openrouter-cancel"_s), Qt::LeftButton);

  // The key itself is accepted and only writing it fails, so the account ends up connected while
  // the keyring stays empty.
  keyring.failWritesOf.insert(u"veverized.openRouterKey"_s);
  enterKey(u"k1234"_s);
  EXPECT_EQ(statusLine(), u"Could not keep the key in the keyring. It works until you quit."_s);
  EXPECT_TRUE(keyring.entries.isEmpty());
  EXPECT_EQ(controller->statuses()[2].state, TuvoAccountStatus::connected);

  // The keys page cannot be opened here: the opener was asked for it.
  QTest::mouseClick(find<QPushButton>(u"tuvo-openrouter-remove"_s), Qt::LeftButton);
  // The button for getting a key returns only once the removal is through.
  waitUntil([this] { return find<QPushButton>(u"tuvo-openrouter-get-key"_s) != nullptr; });
  QTest::mouseClick(find<QPushButton>(u"tuvo-openrouter-get-key"_s), Qt::LeftButton);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://openrouter.ai/settings/keys"_s)});
}

TEST_F(ProviderRowTest, ACommandLineRowChecksAgainAndSwitchesOnceFound) {
  row(TuvoAccountKind::codex);
  EXPECT_EQ(statusLine(), u"Not found on this computer. Install it, sign in, then check again"_s);
  // The command line appears only after the row was drawn, so the row must learn of it through the
  // check again button. The lines below script what the fake program answers to each question.
  rig.install(u"codex"_s);
  rig.script(u"codex"_s, u"version"_s, "codex-cli 0.160.2\n");
  rig.script(u"codex"_s, u"features"_s, "sqlite stable true\n");
  rig.script(u"codex"_s, u"status"_s, "", 0);
  rig.script(u"codex"_s, u"models"_s, R"({"models":[{"slug":"gpt-5.5","display_name":"G","visibility":"list"}]})");
  QTest::mouseClick(find<QPushButton>(u"tuvo-agent-check-again"_s), Qt::LeftButton);
  // The check runs in the background; the switch appears when the rebuilt row finds the account
  // connected.
  waitUntil([this] { return find<QCheckBox>(u"tuvo-agent-switch"_s) != nullptr; });
  EXPECT_EQ(statusLine(), u"Found on this computer"_s);
  QCheckBox *toggle = find<QCheckBox>(u"tuvo-agent-switch"_s);
  EXPECT_TRUE(toggle->isChecked());
  // A real click emits toggled, which passes through setToolEnabled() into the stored chat
  // settings read below.
  toggle->click();
  EXPECT_FALSE(chats->settings().accountEnabled(TuvoAccountKind::codex));
  EXPECT_NE(find<QCheckBox>(u"tuvo-agent-switch"_s), nullptr) << "still a switch row while connected";
}

}  // namespace
}  // namespace tuvo
