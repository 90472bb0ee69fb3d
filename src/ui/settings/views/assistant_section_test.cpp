// The "Voice & AI" section's assistant groups and the rest of its voice rows, offscreen on a
// settings page over a real assistant controller (the command lines looked for in an empty
// folder) and a real chat store; the mobile data question, the licence links with openers that
// fail, and what the Sharing section is handed.
#include "ui/settings/views/assistant_section.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/ai/agent_rig.h"
#include "testing/model/note_store_fixture.h"
#include "testing/wait_for.h"
#include "ui/settings/assistant_section_texts.h"
#include "ui/settings/views/default_model_setting.h"
#include "ui/settings/views/settings_page.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/settings/views/voice_section.h"
#include "voice/models/model_download_manager.h"
#include "voice/voice_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Keeps the settings, shortcuts, voice settings, chat store and controller over the fixture's one
// file and opens a SettingsPage on them. A test takes inputs(), changes the fields it cares about,
// hands them to open() and then finds widgets by object name. Two plain members stand in for sync:
// syncing is what the store is told, syncRuns counts the runs it asks for.
class AssistantSettingsTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
    shortcuts = std::make_unique<ShortcutSettings>(*file);
    shortcuts->load();
    voice = std::make_unique<VoiceSettings>(*file);
    chats = std::make_unique<ChatStore>(
        *file, [] { return true; }, clock);
    // Both closures read the fixture when they are called, so a test may flip syncing after SetUp
    // and the store follows. The run is a future that has already finished, which lets
    // clearAllChats() get past its co_await without a network.
    chats->attachSync({[this] { return syncing; },
                       [this] {
                         ++syncRuns;
                         return QtFuture::makeReadyFuture();
                       },
                       {}});
    AssistantControllerOptions options;
    options.clock = &clock;
    options.secrets = &secrets;
    // A loopback base keeps the OpenRouter requests on this machine, whatever network the tests
    // run on.
    options.openRouterBase = QUrl(u"http://127.0.0.1:9/"_s);
    options.agents = rig.options();
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
  }
  // The page was handed raw pointers to the controller and the stores, so the window that owns it
  // goes first. The controller goes next, while the chat store it was built on is still alive.
  void TearDown() override {
    window.reset();
    controller.reset();
  }

  // The assistant groups are drawn in the voice section, so the page starts there. Speech models,
  // openers and the metered check stay unset; a test that needs one sets it before open().
  SettingsPageInputs inputs() {
    SettingsPageInputs in;
    in.settings = settings.get();
    in.shortcuts = shortcuts.get();
    in.voice.settings = voice.get();
    in.assistant = controller.get();
    in.chats = chats.get();
    in.initialSection = SettingsSection::voice;
    return in;
  }
  // Each call replaces the window and so destroys the page opened before it; pointers into that
  // page must not be used afterwards. The returned page belongs to the window, not to the caller.
  SettingsPage *open(SettingsPageInputs in) {
    window = std::make_unique<QWidget>();
    window->resize(1000, 900);
    window->show();
    auto *page = new SettingsPage(std::move(in), window.get());
    page->show();
    settleEvents();
    return page;
  }
  // One round can post work for the next, such as a rebuild that follows a changed signal, so
  // several rounds run before a test looks at the widgets.
  static void settleEvents() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Buttons are pressed through click(), which needs no position; other rows get a real mouse
  // press near their top left corner. A null widget fails the test, but the assertion returns from
  // this helper only and the test body carries on.
  static void click(QWidget *w) {
    ASSERT_NE(w, nullptr);
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      b->click();
    else
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    settleEvents();
  }
  // Several widgets can carry the same object name, some of them hidden, so the first visible one
  // counts. Null means that none is on screen, which the tests also use to check that a dialog has
  // closed.
  template <typename W = QWidget>
  W *shown(const QString &key) {
    for (W *w : window->findChildren<W *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // A null widget gives an empty list, so a missing row shows up as a failed contains() and not as
  // a crash.
  QStringList texts(QWidget *in) {
    QStringList out;
    if (!in) return out;
    for (QLabel *l : in->findChildren<QLabel *>()) out.append(l->text());
    return out;
  }
  // The id doubles as the title. For a recap it is enough that the field holds something:
  // clearChatHistory() only asks has_value() to choose its wording.
  Chat chat(const QString &id, bool recap = false) {
    Chat c;
    c.id = id;
    c.title = id;
    c.createdAt = c.updatedAt = clock.now();
    c.model = cloudModelOption();
    if (recap) c.recap = json::Object{{u"kind"_s, u"day"_s}};
    return c;
  }
  // Reads the file itself and not the store's copy in memory, so it shows what has really been
  // written. A file that cannot be opened gives an empty string, and a polling test simply keeps
  // waiting.
  [[nodiscard]] QString onDisk() const {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testing::AgentRig rig;
  MemorySecureStorage keyring;
  KeyringWarning keyringState;
  // Built from references to the two members above it. Members are initialised in the order they
  // are declared, so those two have to stay in front.
  SecureStore secrets{keyring, keyringState};
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<ShortcutSettings> shortcuts;
  std::unique_ptr<VoiceSettings> voice;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
  std::unique_ptr<QWidget> window;
  bool syncing = false;
  int syncRuns = 0;
};

// Joins the groups of the two sections in the order the page shows them and compares them with
// literal texts, so a changed heading, key, subtitle or search word fails here. The agents are
// missing on purpose, which gives Codex and Claude Code their "Not found" subtitle.
TEST_F(AssistantSettingsTest, TheGroupsFollowTheSummariesWithTheAccountsInTheirOrderAndSearchWords) {
  SettingsPage *page = open(inputs());
  QStringList headings;
  QList<SettingsItemGroup> groups = page->voiceSection()->groups();
  groups += page->assistantSection()->groups();
  for (const SettingsItemGroup &g : groups) headings.append(g.heading.value_or(QString()));
  EXPECT_EQ(headings,
            (QStringList{u"Voice notes"_s, u"Transcription"_s, u"Summaries"_s, u"Tuvo AI"_s, u"Your accounts"_s}));
  // The heading check above puts "Your accounts" at the end, so last() is the accounts group. It
  // is a reference into groups, which must not change from here on.
  const SettingsItemGroup &accounts = groups.last();
  EXPECT_EQ(accounts.headingNote, u"Models from a plan or key you already have. Hidden notes never go to them"_s);
  struct Row {
    QString key, title, subtitle;
    QStringList words;
  };
  const QList<Row> expected{
      {u"tuvo-account-codex"_s,
       u"Codex"_s,
       u"Not found on this computer. Install it, sign in, then check again"_s,
       {u"openai"_s, u"gpt"_s, u"codex cli"_s}},
      {u"tuvo-account-claudeCode"_s,
       u"Claude Code"_s,
       u"Not found on this computer. Install it, sign in, then check again"_s,
       {u"anthropic"_s, u"claude"_s}},
      {u"tuvo-account-openRouter"_s,
       u"Your key"_s,
       u"Get a key, then add it here, for answers from a plan you pay for"_s,
       {u"api key"_s, u"key"_s, u"gemini"_s}},
  };
  ASSERT_EQ(accounts.items.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].key.toStdString());
    EXPECT_EQ(accounts.items[i].key, expected[i].key);
    EXPECT_EQ(accounts.items[i].title, expected[i].title);
    EXPECT_EQ(accounts.items[i].description, expected[i].subtitle);
    EXPECT_EQ(accounts.items[i].keywords, expected[i].words);
    EXPECT_NE(page->findRowByKey(expected[i].key), nullptr) << "drawn by its account row";
  }
  // The search reaches the rows by their words.
  const struct {
    QString query, first;
  } searches[] = {{u"api key"_s, u"tuvo-account-openRouter"_s},
                  {u"claude"_s, u"tuvo-account-claudeCode"_s},
                  {u"conversations"_s, u"tuvo-ai-clear-history"_s},
                  {u"new chats"_s, u"tuvo-ai-default-model"_s}};
  // Only the first hit is compared, since a word may match other rows as well. "conversations",
  // for example, is a keyword of the clear row and appears in neither its title nor its
  // description, so finding it proves that keywords are searched.
  for (const auto &s : searches) {
    page->searchField()->setText(s.query);
    settleEvents();
    const QList<SettingsSearchEntry> found = page->model().results();
    ASSERT_FALSE(found.isEmpty()) << s.query.toStdString();
    EXPECT_EQ(found.first().key, s.first) << s.query.toStdString();
  }
}

// Types half a key, makes the page rebuild through an unrelated switch and looks for the same text
// again. This works because accountRow() moves the held widget to the new page content; a row
// built anew would come up with its form closed and the field empty.
TEST_F(AssistantSettingsTest, AnOpenKeyFormAndItsTextOutliveARebuildOfThePage) {
  QList<QUrl> asked;
  SettingsPageInputs in = inputs();
  in.openUrl = [&asked](const QUrl &url) {
    asked.append(url);
    return false;
  };
  SettingsPage *page = open(in);
  // "Get a key" goes through the page's opener; a refusal says so.
  click(page->findRowByKey(u"tuvo-openrouter-get-key"_s));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.first().host(), u"openrouter.ai"_s);
  ToastCenter *toasts = toastCenterFor(window.get());
  ASSERT_TRUE(toasts && toasts->current());
  EXPECT_EQ(toasts->current()->message, u"Could not open the page for a key"_s);
  click(page->findRowByKey(u"tuvo-openrouter-add-key"_s));
  auto *field = shown<QLineEdit>(u"tuvo-openrouter-key-field"_s);
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, u"sk-or-v1-half"_s);
  // Another row of the section changes, and the page draws every row again.
  click(page->findRowByKey(u"voice-summary-toggle"_s));
  ASSERT_FALSE(voice->summarize());
  // Looked up afresh, since the rebuild may have replaced the widget. The last check then asks for
  // the field inside the row the page now finds, so a leftover form outside that row would not
  // pass.
  field = shown<QLineEdit>(u"tuvo-openrouter-key-field"_s);
  ASSERT_NE(field, nullptr) << "the form is still open";
  EXPECT_EQ(field->text(), u"sk-or-v1-half"_s);
  EXPECT_EQ(page->findRowByKey(u"tuvo-account-openRouter"_s)->findChild<QLineEdit *>(u"tuvo-openrouter-key-field"_s),
            field);
}

// Compares the least width the content asks for with the width the viewport offers; a single label
// that refuses to wrap pushes the first above the second.
TEST_F(AssistantSettingsTest, TheSectionFitsTheNarrowestWindow) {
  // With a model manager in the inputs the voice section also has the licence credits to draw, and
  // those are among the long texts this test is about.
  ModelDownloadManager models(ModelCatalogue::shipped(), dir.filePath(u"models"_s), nullptr, scheduler);
  SettingsPageInputs in = inputs();
  in.voice.models = &models;
  window = std::make_unique<QWidget>();
  window->resize(400, 520);
  window->show();
  auto *page = new SettingsPage(std::move(in), window.get());
  page->show();
  settleEvents();
  // The measurement is meant for the single-pane layout, so the test stops if a window 400 px wide
  // still gets two panes.
  ASSERT_FALSE(page->twoPane());
  QWidget *content = page->contentView()->content();
  ASSERT_NE(content, nullptr);
  // The accounts' heading note and the licences' credits wrap rather than widening every row
  // past the pane.
  EXPECT_LE(content->minimumSizeHint().width(), page->contentView()->scroll()->viewport()->width());
}

// Checks the text function with and without a key, then the drawn row. The default binding must
// exist for this: were it missing, both halves would expect the same sentence and prove nothing.
TEST_F(AssistantSettingsTest, TheSubtitleNamesTheKeyOnlyWhileItIsBound) {
  const std::optional<KeyCombo> ctrlJ = shortcuts->bindingFor(ShortcutAction::toggleTuvoAi);
  ASSERT_TRUE(ctrlJ);
  EXPECT_EQ(assistantSubtitle(ctrlJ), u"Answers from your notes in a panel beside the page. Ctrl+J opens it"_s);
  EXPECT_EQ(assistantSubtitle(std::nullopt), u"Answers from your notes in a panel beside the page"_s);
  SettingsPage *page = open(inputs());
  EXPECT_TRUE(texts(page->findRowByKey(u"tuvo-ai-toggle"_s))
                  .contains(u"Answers from your notes in a panel beside the page. Ctrl+J opens it"_s));
  // No row is clicked after this, so the shorter subtitle can only come from the page following
  // the shortcut settings by itself.
  shortcuts->unbind(ShortcutAction::toggleTuvoAi);
  settleEvents();
  EXPECT_TRUE(
      texts(page->findRowByKey(u"tuvo-ai-toggle"_s)).contains(u"Answers from your notes in a panel beside the page"_s));
}

// Follows one press of the switch through the controller, the stored setting, the redrawn row and
// the search index. The stored value is read right after the click, without polling for a write.
TEST_F(AssistantSettingsTest, TurningTuvoAiOffWritesItsSettingAtOnce) {
  SettingsPage *page = open(inputs());
  int told = 0;
  QObject::connect(controller.get(), &Observable::changed, [&told] { ++told; });
  auto *toggle = qobject_cast<SettingsSwitchRow *>(page->findRowByKey(u"tuvo-ai-toggle"_s));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->value());
  click(toggle);
  EXPECT_FALSE(controller->isEnabled());
  EXPECT_EQ(json::encode(file->get(AssistantSettings::kKey)[u"enabled"]), u"false"_s);
  // At least one, because the number of notifications per switch is not part of what is promised.
  EXPECT_GE(told, 1) << "the controller's listeners hear of it";
  // Found again by its key: the change makes the page draw its rows anew, and the earlier pointer
  // may belong to a row that is gone.
  toggle = qobject_cast<SettingsSwitchRow *>(page->findRowByKey(u"tuvo-ai-toggle"_s));
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->value());
  const QList<SettingsSearchEntry> index = page->searchIndex();
  const auto entry =
      std::find_if(index.begin(), index.end(), [](const auto &e) { return e.key == u"tuvo-ai-toggle"_s; });
  ASSERT_NE(entry, index.end());
  EXPECT_EQ(entry->value, u"Off"_s);
  // On counts as the default, so groups() marks the item as changed exactly when the assistant is
  // off.
  EXPECT_TRUE(entry->changed);
}

// Goes through the four combinations of sync and recap, each with its own subtitle and question,
// and presses Cancel before Clear so that both answers are covered. The store is shared by all
// four cases, so every one has to end with an empty list for the counts of the next to hold.
TEST_F(AssistantSettingsTest, ClearingSaysWhereItReachesAndKeepsTheDeletionsOnDisk) {
  const struct {
    bool syncs, recap;
    QString subtitle, question;
  } cases[] = {
      {false, false, u"Deletes every Tuvo AI chat on this computer"_s,
       u"Every Tuvo AI chat on this computer is deleted. This can\u2019t be undone."_s},
      {true, false, u"Deletes every Tuvo AI chat on all your devices"_s,
       u"Every Tuvo AI chat is deleted on all your devices. This can\u2019t be undone."_s},
      {true, true, u"Deletes every Tuvo AI chat on all your devices"_s,
       u"Every Tuvo AI chat is deleted on all your devices. This also deletes your recaps. This can\u2019t be undone."_s},
      {false, true, u"Deletes every Tuvo AI chat on this computer"_s,
       u"Every Tuvo AI chat on this computer is deleted. This also deletes your recaps. This can\u2019t be undone."_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    // Set before the page opens, because the subtitle is worked out from syncsChats() when the
    // rows are built.
    syncing = c.syncs;
    syncRuns = 0;
    chats->putChat(chat(u"plain"_s));
    if (c.recap) chats->putChat(chat(u"recap"_s, true));
    controller->selectChat(u"plain"_s);
    SettingsPage *page = open(inputs());
    EXPECT_TRUE(texts(page->findRowByKey(u"tuvo-ai-clear-history"_s)).contains(c.subtitle));
    // Cancel keeps every chat.
    click(page->findRowByKey(u"tuvo-ai-clear"_s));
    ASSERT_NE(shown(u"tuvo-ai-clear-dialog"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"tuvo-ai-clear-dialog-text"_s)->text(), c.question);
    click(shown(u"tuvo-ai-clear-cancel"_s));
    // One chat is always there and the recap adds a second. The count also shows that the case
    // before left nothing behind.
    EXPECT_EQ(chats->chats().size(), c.recap ? 2 : 1);
    // "Clear" empties the list, keeps the deletions for sync and is on disk without waiting.
    clock.advance(std::chrono::seconds(5));
    const qint64 at = clock.now().toMillis();
    click(page->findRowByKey(u"tuvo-ai-clear"_s));
    click(shown(u"tuvo-ai-clear-confirm"_s));
    // Clearing is a coroutine and may still be running when the click returns, so the checks wait
    // for the list to empty.
    waitUntil([&] { return chats->chats().isEmpty(); });
    EXPECT_EQ(syncRuns, c.syncs ? 1 : 0) << "a sync runs first only while chats sync";
    // clearAllChats() starts a new chat before it deletes, so the chat selected above is no longer
    // the current one.
    EXPECT_FALSE(controller->currentChat());
    const json::Value stored = file->get(ChatStore::kChatsKey);
    EXPECT_EQ(json::encode(stored[u"chats"]), u"[]"_s);
    EXPECT_EQ(stored[u"deleted"][u"plain"].toInt(), at);
    // The file still says "chats":[] from the case before until this clearing's write lands, so
    // the wait is for this clearing's own stamp beside the empty list.
    const QString stamp = u"\"plain\":"_s + QString::number(at);
    const bool written = runEventsUntil(
        [&] {
          const QString disk = onDisk();
          return disk.contains(u"\"chats\":[]"_s) && disk.contains(stamp);
        },
        15000);
    EXPECT_TRUE(written) << onDisk().toStdString();
    window.reset();
  }
}

// Covers both ends of the menu: no choices gives no menu, and with choices there is one entry for
// each, in the same order. The pick is then followed into the controller and onto the button.
TEST_F(AssistantSettingsTest, TheDefaultModelMenuStoresTheChoiceAndTheButtonFollows) {
  SettingsPage *page = open(inputs());
  auto *control = page->findChild<DefaultModelSetting *>();
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->button(), nullptr);
  EXPECT_EQ(control->button()->objectName(), u"tuvo-default-model-menu"_s);
  // Signed out with no account: nothing to choose, so no menu.
  EXPECT_EQ(control->openMenu(), nullptr);

  // A stored OpenRouter key reaching its presets makes them choices.
  waitFor(keyring.write(QString::fromUtf16(OpenRouterClient::kKeyEntry), u"sk-or-v1-abcd"_s));
  QCoro::waitFor(controller->refreshModels());
  settleEvents();
  control = page->findChild<DefaultModelSetting *>();
  ASSERT_NE(control, nullptr);
  const QList<ModelOption> choices = controller->defaultModelChoices();
  ASSERT_FALSE(choices.isEmpty());
  QPointer<MenuView> menu = control->openMenu();
  ASSERT_TRUE(menu);
  QStringList keys;
  for (const MenuEntry &e : menu->navigator().entries()) keys.append(e.key);
  ASSERT_EQ(keys.size(), choices.size());
  // A key is made of the prefix, the model's kind and its id, joined by hyphens; the kind keeps
  // equal ids from different sources apart.
  EXPECT_EQ(keys.first(), u"tuvo-default-"_s + tuvoModelKindName(choices.first().kind) + u'-' + choices.first().id);
  const ModelOption last = choices.last();
  emit menu->finished(keys.last());
  settleEvents();
  EXPECT_TRUE(controller->defaultOption().sameAs(last));
  EXPECT_EQ(control->button()->text(), modelLabel(last));
}

TEST_F(AssistantSettingsTest, MobileDataPromptTextsKeysAndAnswers) {
  // Sizes are in decimal units: 670,478,772 bytes read as 670 MB, where units of 1024 would give
  // about 639. In the same way 2,588,147,712 bytes further down are 2.6 GB and not 2.4.
  const MobileDataQuestion q = mobileDataQuestion(670'478'772, u"Speech model"_s);
  EXPECT_EQ(q.title, u"Download Speech model on mobile data?"_s);
  EXPECT_EQ(q.body,
            u"It's 670 MB. Waiting for Wi-Fi keeps it off your data plan; it starts when you join one while "
            u"Tuvo Notes is open."_s);
  EXPECT_EQ(mobileDataChoiceText(MobileDataChoice::now), u"MobileDataChoice.now"_s);
  EXPECT_EQ(mobileDataChoiceText(MobileDataChoice::onWifi), u"MobileDataChoice.onWifi"_s);
  window = std::make_unique<QWidget>();
  window->resize(800, 600);
  window->show();
  const struct {
    QString press;  // empty: dismissed
    std::optional<MobileDataChoice> answer;
  } cases[] = {{u"mobile-data-now"_s, MobileDataChoice::now},
               {u"mobile-data-wifi"_s, MobileDataChoice::onWifi},
               {QString(), std::nullopt}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    // The outer optional tells whether the callback ran at all, the inner one what it was given.
    // Dismissing must run it with no value, which a single optional could not tell from a callback
    // that was never called.
    std::optional<std::optional<MobileDataChoice>> got;
    QPointer<PopoverRoute> route = showMobileDataPrompt(window.get(), 2'588'147'712, u"Summary model"_s,
                                                        [&got](std::optional<MobileDataChoice> a) { got = a; });
    settleEvents();
    ASSERT_NE(shown(u"mobile-data-dialog"_s), nullptr);
    EXPECT_EQ(shown<QLabel>(u"mobile-data-dialog-text"_s)->text(),
              u"It's 2.6 GB. Waiting for Wi-Fi keeps it off your data plan; it starts when you join one while Tuvo "
              u"Notes is open."_s);
    EXPECT_EQ(shown<QPushButton>(u"mobile-data-now"_s)->text(), u"Use mobile data"_s);
    EXPECT_EQ(shown<QPushButton>(u"mobile-data-wifi"_s)->text(), u"Wait for Wi-Fi"_s);
    if (c.press.isEmpty())
      route->close();
    else
      click(shown(c.press));
    settleEvents();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.answer);
  }
}

// Opens the page on a connection reported as metered and answers the question in the two ways that
// must leave the model absent. The second round also shows that the download button still works
// after a dismissal.
TEST_F(AssistantSettingsTest, OnAMeteredConnectionTheSpeechModelAsksBeforeItsDownload) {
  ModelDownloadManager models(ModelCatalogue::shipped(), dir.filePath(u"models"_s), nullptr, scheduler);
  SettingsPageInputs in = inputs();
  in.voice.models = &models;
  in.voice.isMetered = [] { return true; };
  SettingsPage *page = open(in);
  const LocalModel speech = ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSpeechModelId));
  // A precondition: the question depends on the model being larger than this threshold, so a
  // smaller shipped model would make the rest of the test meaningless.
  ASSERT_GT(speech.size(), kMeteredAskBytes);
  // Dismissed, or waiting for Wi-Fi with no network to wait on: nothing starts.
  for (const QString &answer : {QString(), u"mobile-data-wifi"_s}) {
    click(page->findRowByKey(u"local-download-parakeet-tdt-0.6b-v3-int8"_s));
    ASSERT_NE(shown(u"mobile-data-dialog"_s), nullptr) << answer.toStdString();
    EXPECT_EQ(shown<QLabel>(u"mobile-data-dialog-text"_s)->text(),
              u"It's 670 MB. Waiting for Wi-Fi keeps it off your data plan; it starts when you join one while Tuvo "
              u"Notes is open."_s);
    if (answer.isEmpty())
      QTest::keyClick(shown(u"mobile-data-dialog"_s), Qt::Key_Escape);
    else
      click(shown(answer));
    settleEvents();
    // The dialog has to be gone before the next round, or that round would find this one and pass
    // without a new question.
    EXPECT_EQ(shown(u"mobile-data-dialog"_s), nullptr);
    EXPECT_EQ(models.status(speech).state, LocalModelStatus::absent);
  }
}

// Works in three steps: the catalogue's texts, then openModelLicence() alone with each kind of
// opener, then the toast on a real page. The function returns a message naming the host when
// opening fails and nothing when it succeeds.
TEST_F(AssistantSettingsTest, LicenceLinksCreditEachModelAndAFailedOpeningToastsItsHost) {
  // The shipped catalogue's credits.
  const struct {
    const char *id;
    QString description, licence, host;
  } credits[] = {
      {ModelCatalogue::kSpeechModelId, u"Turns speech into text on this device · "_s, u"CC-BY-4.0"_s,
       u"creativecommons.org"_s},
      {ModelCatalogue::kSummaryModelId, u"Writes summaries on this device · "_s, u"Apache-2.0"_s, {}},
      {ModelCatalogue::kNoiseModelId, u"Removes background noise on this device · "_s, u"Apache-2.0"_s,
       u"www.apache.org"_s},
  };
  for (const auto &c : credits) {
    const LocalModel model = ModelCatalogue::shippedModel(QString::fromLatin1(c.id));
    EXPECT_EQ(model.description, c.description) << c.id;
    EXPECT_EQ(model.licence, c.licence) << c.id;
    // A case without a host leaves the address unchecked; description and licence are still
    // compared.
    if (!c.host.isEmpty()) {
      EXPECT_EQ(QUrl(model.licenceUrl).host(), c.host) << c.id;
    }
  }

  LocalModel model = ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSpeechModelId));
  int asked = 0;
  const std::function<bool(const QUrl &)> refuses = [&asked](const QUrl &) {
    ++asked;
    return false;
  };
  // An opener that throws has to end in the same message as one that returns false, so the
  // exception must not get out of openModelLicence().
  const std::function<bool(const QUrl &)> throws = [&asked](const QUrl &) -> bool {
    ++asked;
    throw std::runtime_error("no browser");
  };
  const std::function<bool(const QUrl &)> opens = [&asked](const QUrl &) {
    ++asked;
    return true;
  };
  EXPECT_EQ(openModelLicence(model, refuses), u"Could not open creativecommons.org"_s);
  EXPECT_EQ(openModelLicence(model, throws), u"Could not open creativecommons.org"_s);
  EXPECT_EQ(openModelLicence(model, opens), std::nullopt);
  // Each of the three openers ran exactly once. The count is used again after the loop to show
  // that it has not moved.
  EXPECT_EQ(asked, 3);
  // Each of these lacks a usable host: one has a space in it, one is plain words, one is empty and
  // one stops after the scheme. The result is no message at all, as there is no host to name.
  for (const QString &bad : {u"http://exa mple.org/x"_s, u"not an address"_s, QString(), u"https://"_s}) {
    model.licenceUrl = bad;
    EXPECT_EQ(openModelLicence(model, refuses), std::nullopt) << bad.toStdString();
  }
  EXPECT_EQ(asked, 3) << "an address that does not parse is never handed on";

  // On the page, a throwing opener and a refusing one give the same toast.
  ModelDownloadManager models(ModelCatalogue::shipped(), dir.filePath(u"models"_s), nullptr, scheduler);
  for (const auto &opener : {refuses, throws}) {
    SettingsPageInputs in = inputs();
    in.voice.models = &models;
    in.voice.openUrl = opener;
    SettingsPage *page = open(in);
    QWidget *credit = page->findRowByKey(u"voice-local-model-credit-parakeet-tdt-0.6b-v3-int8"_s);
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(credit)->text(), u"Turns speech into text on this device · "_s);
    auto *link =
        qobject_cast<QAbstractButton *>(page->findRowByKey(u"voice-local-model-licence-gemma-4-e2b-it-litertlm"_s));
    // Found as a button while the credit is a label: only the licence name can be pressed, and the
    // sentence before it is plain text.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), u"Apache-2.0"_s);
    click(page->findRowByKey(u"voice-local-model-licence-parakeet-tdt-0.6b-v3-int8"_s));
    ToastCenter *toasts = toastCenterFor(window.get());
    ASSERT_TRUE(toasts && toasts->current());
    EXPECT_EQ(toasts->current()->message, u"Could not open creativecommons.org"_s);
    EXPECT_TRUE(toasts->current()->error);
    // Closes the page before the next opener gets its turn, so the toast read in the next round
    // cannot be left over from this one.
    window.reset();
  }
}

// Opens the page twice with the same focus, first at the sharing section and then at the voice
// section, and records what each build of the sharing view receives.
TEST_F(AssistantSettingsTest, TheSharingSectionIsHandedTheFocusOnlyWhenThePageOpenedThere) {
  const SharingRequest focus{u"bo@example.org"_s, true};
  QList<std::optional<SharingRequest>> handed;
  const auto withFocus = [&](std::optional<SettingsSection> at) {
    SettingsPageInputs in = inputs();
    in.initialSection = at;
    in.sharingFocus = focus;
    // Takes the place of the real sharing view. The page calls it for every view it builds, so
    // handed ends up with one entry per build, in order.
    in.sharingSection = [&handed](QWidget *parent, const std::optional<SharingRequest> &f) -> QWidget * {
      handed.append(f);
      auto *view = new QWidget(parent);
      view->setObjectName(u"sharing-slot"_s);
      return view;
    };
    return in;
  };
  SettingsPage *page = open(withFocus(SettingsSection::sharing));
  ASSERT_FALSE(handed.isEmpty());
  EXPECT_EQ(handed.first(), focus);
  // Every view of the section the page builds gets it, also after a move away and back.
  page->selectSection(SettingsSection::voice);
  page->selectSection(SettingsSection::sharing);
  settleEvents();
  // At least two, one build before the move away and one after the return. The exact number is
  // left open because the page may rebuild more often.
  ASSERT_GE(handed.size(), 2);
  for (const auto &f : handed) EXPECT_EQ(f, focus);

  // Drops the first page's entries, so that the checks below see only builds of the page that
  // opened at voice.
  handed.clear();
  page = open(withFocus(SettingsSection::voice));
  page->selectSection(SettingsSection::sharing);
  settleEvents();
  ASSERT_FALSE(handed.isEmpty());
  for (const auto &f : handed) EXPECT_EQ(f, std::nullopt);
}

}  // namespace
}  // namespace tuvo
