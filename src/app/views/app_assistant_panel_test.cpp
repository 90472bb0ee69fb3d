// The assistant panel in the whole application, signed in to the stand-in (or not): opened by
// its key and by the find palette, a question answered with the notes it read, and the panel
// kept out of sight while the assistant is off.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/views/assistant_layout.h"
#include "ai/views/assistant_panel.h"
#include "app/views/testdata/app_devices.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "ui/home/home_workspace.h"
#include "ui/days/views/day_strip_bar.h"
#include "ui/palette/views/command_palette_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::AppDevice;

// Each test runs the whole application window against a server that lives inside the test process,
// and checks it through both the widgets on screen and the controllers behind them. A test first
// builds the device, through startApp or by hand, because every other helper reaches the window
// through it. Input then goes in as key events or as calls on the home workspace, and waits that
// run the event loop let the panel, the chat and the server's answer catch up. What the server
// counted as requests at the end shows whether a question left the device.
class AppAssistantPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    // With no wait between codes, a sign-in is not held up by a code sent shortly before.
    server.service().limits().codeResendAfter = std::chrono::seconds(0);
  }
  // Consent is given signed in or not, so that a signed-out question is stopped by the missing
  // sign-in and not by missing consent.
  void startApp(bool signedIn) {
    device = std::make_unique<AppDevice>(server);
    device->start();
    if (signedIn) device->signIn(server, u"ann@example.org"_s, true);
    app().chats().settings().giveCloudConsent();
    // At 1280 the panel docks beside the notes; the day strip test narrows the window to 1000 to
    // make it float.
    app().window()->resize(1280, 800);
    app().window()->show();
    // QApplication::focusWidget() gives null while no window of the application is active, and
    // press() would then send its keys to the window itself.
    app().window()->activateWindow();
    spinEvents(100);
  }
  // Valid only once device is set, as the pointer is followed without a check.
  AppEntry &app() { return *device->app; }
  // The panel on screen; one that closed may wait for its deletion a while.
  AssistantPanel *panel() {
    for (AssistantPanel *p : app().window()->findChildren<AssistantPanel *>()) {
      if (p->isVisible()) return p;
    }
    return nullptr;
  }
  // The key as the keyboard sends it: to the widget that has the focus, else the window.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : app().window(), key, modifiers);
    spinEvents(60);
  }
  // Needs an open panel. It returns as soon as Return is sent, so the caller has to wait for the
  // answer or the blocker. A failed assertion here leaves only this helper, not the test that
  // called it.
  void ask(const QString &question) {
    ASSERT_TRUE(panel());
    QPlainTextEdit *field = panel()->field();
    field->setFocus();
    QTest::keyClicks(field, question);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Gives null if no palette turned up, so callers assert the result before using it. The query is
  // typed key by key, which lets the palette update its entries as it does for a user.
  CommandPalettePanel *openPalette(const QString &query) {
    app().openFinder();
    CommandPalettePanel *palette = nullptr;
    waitUntil([&] { return (palette = app().window()->findChild<CommandPalettePanel *>()) != nullptr; });
    if (palette) QTest::keyClicks(palette->field(), query);
    spinEvents(60);
    return palette;
  }
  void screenshot(const QString &name) {
    // QPixmap::save does not create folders, so the folder is made first. The result of the save
    // is not checked: a picture that could not be written fails no test.
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    app().window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + name);
  }

  // Members are destroyed in reverse order: the device with its application goes first, while its
  // data folder and the server still exist.
  standin::StandInServer server;
  ScopedAppDataHome home;
  std::unique_ptr<AppDevice> device;
};

TEST_F(AppAssistantPanelTest, APeriodsPanelAsksAboutItsMostUsedTag) {
  startApp(true);
  // The note's text never says "Budget", so a question with that word can only come from the tag.
  const QString id = app().notes().createNote(u"Quarter plan\nNumbers for the quarter.\n"_s)->id;
  const std::optional<Tag> budget = app().tags().createTag(u"Budget");
  ASSERT_TRUE(budget);
  ASSERT_TRUE(app().tags().setNoteTags(id, {budget->id}));
  // The day is taken in the application's time zone, not the machine's, so that it is the day the
  // new note falls on. At 23:30 UTC, for example, a zone two hours ahead is already on the next
  // date.
  const QDate today = app().settings().inTimeZone(Instant::fromDateTime(QDateTime::currentDateTimeUtc())).date();
  app().home()->openAssistant(std::nullopt, false, RecapPeriod::containing(today, RecapKind::day, Qt::Sunday));
  QAbstractButton *topic = nullptr;
  waitUntil([&] {
    for (QAbstractButton *b : app().window()->findChildren<QAbstractButton *>())
      if (b->isVisible() && b->text() == u"What did I decide about Budget?"_s) topic = b;
    return topic != nullptr;
  });
  EXPECT_NE(topic, nullptr) << "the period's question about its tag is offered";
}

TEST_F(AppAssistantPanelTest, CtrlJOpensThePanelAndAnAnswerOpensTheNotesItRead) {
  startApp(true);
  const QString trip = app().notes().createNote(u"Lisbon trip\nThe hotel is near the river.\n"_s)->id;
  device->open(trip);
  // The key toggles the panel, so it must be closed here for the press below to open it.
  ASSERT_EQ(panel(), nullptr);
  press(Qt::Key_J, Qt::ControlModifier);
  waitUntil([&] { return panel() != nullptr; });
  ASSERT_TRUE(panel());
  EXPECT_TRUE(app().home()->assistantPanel().isOpen());
  EXPECT_FALSE(app().window()->findChild<AssistantLayout *>()->floats()) << "1280 px docks the panel";

  ask(u"Where is the Lisbon hotel?"_s);
  AssistantController *assistant = app().assistant();
  // Two messages are the question and its answer; waiting for the controller to be idle as well
  // keeps the checks from reading an answer still in progress.
  waitUntil([&] {
    const std::optional<Chat> chat = assistant->currentChat();
    return chat && chat->messages.size() == 2 && !assistant->busy();
  });
  const Chat chat = *assistant->currentChat();
  EXPECT_TRUE(chat.messages[1].text.startsWith(u"The stand-in read "_s));
  EXPECT_TRUE(panel()->field()->toPlainText().isEmpty());
  QAbstractButton *chip = nullptr;
  // The chip's object name ends in the note's id, so finding it shows that this very note was
  // listed as read.
  waitUntil([&] { return (chip = panel()->findChild<QAbstractButton *>(u"tuvo-ai-read-"_s + trip)) != nullptr; });
  ASSERT_TRUE(chip);
  spinEvents(100);
  screenshot(u"assistant-panel-light.png"_s);
  app().settings().setAppearance(AppearanceMode::dark);
  spinEvents(150);
  screenshot(u"assistant-panel-dark.png"_s);

  // With the trip still open, the wait after the chip's click would be met at once and prove
  // nothing, so another note is made active first.
  const QString other = app().notes().createNote(u"Groceries\n"_s)->id;
  device->open(other);
  ASSERT_EQ(app().home()->activeNoteId(), other);
  // Searched for again, as the earlier pointer dates from before the change of appearance and of
  // note, and its widget may have been replaced.
  chip = panel()->findChild<QAbstractButton *>(u"tuvo-ai-read-"_s + trip);
  ASSERT_TRUE(chip);
  chip->click();
  waitUntil([&] { return app().home()->activeNoteId() == trip; });

  press(Qt::Key_J, Qt::ControlModifier);
  waitUntil([&] { return panel() == nullptr; });
  EXPECT_FALSE(app().home()->assistantPanel().isOpen());
}

TEST_F(AppAssistantPanelTest, TheDayStripTurnsCompactWhileThePanelFloatsOverANarrowerWindow) {
  startApp(false);
  app().window()->resize(1000, 800);
  spinEvents(100);
  // A visible bar without a strip counts as compact. No visible bar gives false, the same answer
  // as a full strip.
  auto stripCompact = [&] {
    for (DayStripBar *bar : app().window()->findChildren<DayStripBar *>()) {
      if (bar->isVisible()) return bar->strip() == nullptr;
    }
    return false;
  };
  ASSERT_FALSE(stripCompact());
  // The panel is toggled three times: open and floating at 1000, closed again, then open and
  // docked at 1280. The window is widened while the panel is closed, so the last opening starts
  // from the wide layout.
  app().home()->toggleAssistant();
  waitUntil([&] { return panel() != nullptr; });
  EXPECT_TRUE(app().window()->findChild<AssistantLayout *>()->floats());
  waitUntil([&] { return stripCompact(); });
  app().home()->toggleAssistant();
  waitUntil([&] { return !stripCompact(); });
  app().window()->resize(1280, 800);
  spinEvents(100);
  app().home()->toggleAssistant();
  waitUntil([&] { return panel() != nullptr; });
  spinEvents(100);
  EXPECT_FALSE(stripCompact()) << "docked, the panel leaves the strip its room";
}

TEST_F(AppAssistantPanelTest, ThePalettesAskOpensThePanelWithTheQuestionAsked) {
  startApp(true);
  app().notes().createNote(u"Budget\nRent and food.\n"_s);
  CommandPalettePanel *palette = openPalette(u"What is my budget?"_s);
  ASSERT_TRUE(palette);
  EXPECT_TRUE(palette->state().canAskAssistant());
  // Tab in the palette's field hands the typed text to the assistant; the palette needs no entry
  // selected for it.
  QTest::keyClick(palette->field(), Qt::Key_Tab);
  waitUntil([&] { return panel() != nullptr; });
  AssistantController *assistant = app().assistant();
  waitUntil([&] {
    const std::optional<Chat> chat = assistant->currentChat();
    return chat && chat->messages.size() == 2 && !assistant->busy();
  });
  EXPECT_EQ(assistant->currentChat()->messages[0].text, u"What is my budget?"_s);
  // One request shows that the question was sent once, not again when the panel opened.
  EXPECT_EQ(server.service().aiRequests().size(), 1);
}

TEST_F(AppAssistantPanelTest, SignedOutTheQuestionShowsTheSignInCardAndStaysInItsChat) {
  startApp(false);
  press(Qt::Key_J, Qt::ControlModifier);
  waitUntil([&] { return panel() != nullptr; });
  ask(u"What did I plan?"_s);
  AssistantController *assistant = app().assistant();
  // The question ends with a blocker in place of an answer, so the wait is for that and not for a
  // second message.
  waitUntil([&] { return assistant->blocker().has_value() && !assistant->busy(); });
  EXPECT_TRUE(std::holds_alternative<NeedsSignIn>(*assistant->blocker()));
  ASSERT_TRUE(assistant->currentChat());
  // One message means the question was kept and no answer or error text was added to the chat.
  ASSERT_EQ(assistant->currentChat()->messages.size(), 1);
  EXPECT_EQ(assistant->currentChat()->messages[0].text, u"What did I plan?"_s);
  waitUntil([&] { return panel()->findChild<QWidget *>(u"tuvo-ai-notice"_s) != nullptr; });
  EXPECT_TRUE(server.service().aiRequests().isEmpty());
}

TEST_F(AppAssistantPanelTest, WithTheAssistantOffThereIsNoToggleNoPanelAndNoAskInThePalette) {
  // The device is built by hand because the assistant must be off before the window is first
  // shown, and startApp would show it first.
  device = std::make_unique<AppDevice>(server);
  device->start();
  app().chats().settings().setEnabled(false);
  app().window()->resize(1280, 800);
  app().window()->show();
  spinEvents(100);
  // Both ways in are tried, the toggle and the opening with a question, and neither may open the
  // panel.
  app().home()->toggleAssistant();
  app().home()->openAssistant(u"Anything?"_s);
  spinEvents(60);
  EXPECT_FALSE(app().home()->assistantPanel().isOpen());
  EXPECT_EQ(panel(), nullptr);
  QWidget *toggle = app().window()->findChild<QWidget *>(u"page-tuvo-ai"_s);
  // The toggle may be missing altogether or exist hidden; both pass.
  EXPECT_TRUE(toggle == nullptr || !toggle->isVisible());
  CommandPalettePanel *palette = openPalette(u"Anything"_s);
  ASSERT_TRUE(palette);
  EXPECT_FALSE(palette->state().canAskAssistant());
  for (const PaletteEntry &entry : palette->state().entries())
    EXPECT_FALSE(entry.target && std::holds_alternative<AskAssistantTarget>(*entry.target)) << entry.title.toStdString();
}

}  // namespace
}  // namespace tuvo
