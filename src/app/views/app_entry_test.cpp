// The whole application in this process, offscreen: a first start on an empty folder, a
// note written, a second pane opened, quit, and a second start that finds it all back; the
// find palette opened from the notes list.
#include "app/views/app_entry.h"
#include "app/views/testdata/full_disk_files.h"
#include "app/views/testdata/in_process_app.h"

#include "app/app_root.h"
#include "app/onboarding.h"
#include "app/unsaved_quit.h"
#include "app/views/app_shell_view.h"
#include "ui/home/views/focus_ring.h"
#include "app/views/keyboard_reveal_view.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/recently_deleted_banner.h"
#include "kit/views/sync_status_badge.h"
#include "kit/views/toast_view.h"
#include "ui/palette/views/command_palette_panel.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/sidebar_search_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>

#include "testing/account/memory_secure_storage.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The application-support folder follows XDG_DATA_HOME, as on a person's machine.
class AppEntryTest : public ::testing::Test {
protected:
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  // Never the desktop's keyring: one found missing stays missing for the whole test program.
  MemorySecureStorage keyring;

  [[nodiscard]] QString settingsPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/tuvo-notes.json"_s;
  }
  // Starts an application on the fixture's folder, channels and keyring. Calling it again in the
  // same test is therefore a restart that reads what the first one saved. The options carry plain
  // pointers to fixture members, so the entry must be destroyed before the fixture.
  std::unique_ptr<AppEntry> launch() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.keyring = &keyring;
    auto entry = std::make_unique<AppEntry>(QStringList{}, options);
    const QFuture<void> started = entry->start();
    waitFor(started);
    // Work put off until after the first frame runs from timers, so the event loop has to turn
    // once more after start() has ended.
    spinEvents();
    return entry;
  }
  // Takes the pointer by reference and empties it, so the old application is gone before a test
  // launches the next one on the same file.
  void quit(std::unique_ptr<AppEntry> &entry) {
    const QFuture<bool> saved = entry->saveBeforeQuit();
    waitFor(saved);
    EXPECT_TRUE(saved.result());
    entry.reset();
  }
};

SidebarSearchBox *visibleSearchBox(QWidget *window) {
  // findChildren() also returns hidden boxes, so the first match could be one nobody can click.
  for (SidebarSearchBox *box : window->findChildren<SidebarSearchBox *>()) {
    if (box->isVisibleTo(window)) return box;
  }
  return nullptr;
}

// Counts by visibility, since a dismissed panel can remain a child of the window until its
// deferred deletion is carried out.
int visiblePanels(QWidget *window) {
  int shown = 0;
  for (const CommandPalettePanel *open : window->findChildren<CommandPalettePanel *>()) {
    if (open->isVisible()) ++shown;
  }
  return shown;
}

TEST_F(AppEntryTest, AMaximisedWindowKeepsTheBoundsItReturnsToAndWaylandKeepsThePosition) {
  auto entry = launch();
  QWidget *window = entry->window();
  window->resize(700, 650);
  spinEvents();
  // Saving does not end the application, so the test can use it as a checkpoint and go on with the
  // same window.
  waitFor(entry->saveBeforeQuit());
  EXPECT_EQ(entry->settings().windowSize(), QSizeF(700, 650));

  window->showMaximized();
  spinEvents(200);
  // Without this the next size check would pass even if the window had never been maximised.
  ASSERT_TRUE(window->windowState() & Qt::WindowMaximized);
  waitFor(entry->saveBeforeQuit());
  // The stored size is the one the window returns to, 700 by 650, and not the size it has while
  // maximised.
  EXPECT_EQ(entry->settings().windowSize(), QSizeF(700, 650));
  window->showNormal();
  quit(entry);

  // On Wayland the size is kept but the saved position stays what it was.
  channels.wayland = FakePlatformChannels::Reply<bool>::of(true);
  entry = launch();
  const std::optional<QPointF> saved = entry->settings().windowPosition();
  window = entry->window();
  // Moved by an offset that is not zero, so a position stored by mistake would differ from the one
  // read above.
  window->move(window->x() + 37, window->y() + 23);
  window->resize(720, 660);
  spinEvents();
  waitFor(entry->saveBeforeQuit());
  EXPECT_EQ(entry->settings().windowSize(), QSizeF(720, 660));
  // Both sides fall back to the origin, so having no saved position before and after also counts
  // as unchanged.
  EXPECT_EQ(entry->settings().windowPosition().value_or(QPointF(0, 0)), saved.value_or(QPointF(0, 0)));
  quit(entry);
}

TEST_F(AppEntryTest, FirstStartOnAnEmptyFolderOpensTheWindowWithOneWelcomeNote) {
  // Checked before the launch, so the test stops before an application could write outside the
  // temporary folder.
  ASSERT_TRUE(settingsPath().startsWith(home.path()));
  auto app = launch();
  QWidget *window = app->window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), u"Tuvo Notes"_s);
  EXPECT_EQ(window->size(), QSize(600, 720));
  ASSERT_EQ(app->notes().live().size(), 1);
  EXPECT_EQ(app->notes().live().first()->body, kWelcomeNoteText);
  ASSERT_NE(app->root(), nullptr);
  // The first start names the welcome note as its start note, and the workspace has to open
  // exactly that one.
  EXPECT_EQ(app->root()->startNoteId(), app->notes().live().first()->id);
  ASSERT_NE(app->home(), nullptr);
  EXPECT_EQ(app->home()->activeNoteId(), *app->root()->startNoteId());
  ASSERT_NE(app->shellView(), nullptr);
  EXPECT_TRUE(app->shellView()->shownTheme() != nullptr);
  quit(app);
  EXPECT_TRUE(QFile::exists(settingsPath()));

  app = launch();
  // Still one note: the welcome note was read back and not made a second time. With notes on file
  // there is no start note either.
  EXPECT_EQ(app->notes().live().size(), 1);
  EXPECT_FALSE(app->root()->startNoteId().has_value());
}

TEST_F(AppEntryTest, ANoteAndASecondPaneSurviveQuitAndRestart) {
  auto app = launch();
  const QString welcome = app->notes().live().first()->id;
  const QString created = app->home()->createNote();
  ASSERT_FALSE(created.isEmpty());
  spinEvents();
  // Typed into the new note's editor, which takes the focus when the note is created.
  QWidget *focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  // The keys below go to whatever holds the focus, so it must be a widget inside this window or
  // the text would land elsewhere.
  ASSERT_TRUE(app->window()->isAncestorOf(focused));
  // The empty string types nothing, and its Return leaves a blank line between the heading and the
  // list.
  for (const QString &line : {u"# Groceries"_s, QString(), u"- **milk**"_s, u"eggs"_s}) {
    QTest::keyClicks(focused, line);
    QTest::keyClick(focused, Qt::Key_Return);
  }
  spinEvents(400);
  ASSERT_TRUE(app->home()->canSplit());
  app->home()->openBeside(welcome);
  spinEvents();
  ASSERT_EQ(app->home()->workspace().activePanes().size(), 2);
  quit(app);

  app = launch();
  const std::optional<Note> back = app->notes().findNote(created);
  ASSERT_TRUE(back.has_value());
  // Fragments are compared and not the whole body, which leaves open what the editor itself adds
  // when Return is pressed in a list.
  EXPECT_TRUE((*back)->body.contains(u"# Groceries"_s));
  EXPECT_TRUE((*back)->body.contains(u"**milk**"_s));
  EXPECT_EQ(app->notes().live().size(), 2);
  const QList<WorkspacePane> panes = app->home()->workspace().activePanes();
  ASSERT_EQ(panes.size(), 2);
  QStringList shown;
  for (const WorkspacePane &pane : panes) shown << pane.noteId;
  // Only membership is checked; the order of the two panes is left open.
  EXPECT_TRUE(shown.contains(created));
  EXPECT_TRUE(shown.contains(welcome));
  quit(app);
}

TEST_F(AppEntryTest, TheWindowWidthAndTheFolderStoreReachTheWorkspace) {
  auto app = launch();
  HomeWorkspace *home = app->home();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->foldersLoaded());
  EXPECT_FALSE(home->isWide()) << "the first window is 600 px wide";
  app->window()->resize(900, 720);
  // No events are spun between the resize and the check, so the new width has to reach the
  // workspace within the resize itself.
  EXPECT_TRUE(home->isWide());
  // One pixel under the limit, to pin the boundary: 900 is wide, 719 is not.
  app->window()->resize(719, 720);
  EXPECT_FALSE(home->isWide()) << "below 720 px the notes list lies over the page";
  quit(app);
}

TEST_F(AppEntryTest, PutBackFromTheBannerRestoresTheNoteInTheStore) {
  auto app = launch();
  const QString id = app->notes().live().first()->id;
  (void)app->notes().trashNotes({id});
  // The only note was just trashed, so showing the trash has to make it the active one; the banner
  // belongs to such an open note.
  app->home()->toggleCollection(NotesShow::trash);
  spinEvents();
  ASSERT_EQ(app->home()->activeNoteId(), id);
  RecentlyDeletedBanner *banner = app->homeView()->panesArea()->banner();
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(banner->offersPutBack());
  QTest::mouseClick(banner->putBackLink(), Qt::LeftButton);
  // Checked straight after the click: the store changes within the click handler, not on a later
  // turn of the event loop.
  ASSERT_TRUE(app->notes().findLiveNote(id).has_value());
  ToastCenter *toasts = toastCenterFor(app->window());
  ASSERT_NE(toasts, nullptr);
  ASSERT_TRUE(toasts->current().has_value());
  EXPECT_EQ(toasts->current()->message, u"Put back in Notes"_s);
  EXPECT_EQ(toasts->current()->icon.name.toString(), u"iconRestore"_s);
  quit(app);
}

TEST_F(AppEntryTest, ThemeFollowsTheAppearanceSetting) {
  auto app = launch();
  AppShellView *shell = app->shellView();
  app->settings().setAppearance(AppearanceMode::dark);
  // The shell follows the setting at once, so no events are spun here. The open page is looked at
  // further down, after a spin.
  EXPECT_TRUE(shell->shownTheme()->isDark());
#ifdef TUVO_ARTEFACT_DIR
  // Built only when a folder for screenshots is defined. The block saves one picture per theme and
  // leaves the window wider, with two panes and the light theme.
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  // Wide enough for two panes: the welcome note beside a new note typed in markdown.
  app->window()->resize(1100, 720);
  spinEvents(100);
  const QString welcome = app->notes().live().first()->id;
  app->home()->createNote();
  spinEvents();
  for (const QString &line : {u"# Packing list"_s, u"- [ ] tent"_s, u"**stove** and *gas*"_s}) {
    QTest::keyClicks(QApplication::focusWidget(), line);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  ASSERT_TRUE(app->home()->canSplit());
  app->home()->openBeside(welcome);
  spinEvents(200);
  EXPECT_EQ(app->home()->workspace().activePanes().size(), 2);
  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/main_window_dark.png"));
  app->settings().setAppearance(AppearanceMode::light);
  spinEvents(200);
  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/main_window_light.png"));
#endif
  // Set again because the screenshot block above may have left the light theme on.
  app->settings().setAppearance(AppearanceMode::dark);
  spinEvents(100);
  const QImage darkWindow = app->window()->grab().toImage();
  // Samples one pixel in the lower middle, at (300, 540) in a 600 by 720 image, which lies on the
  // page. qGray() runs from 0 for black to 255 for white, so a light page would be far above 96.
  EXPECT_LT(qGray(darkWindow.pixel(darkWindow.width() / 2, darkWindow.height() * 3 / 4)), 96)
      << "the open note's page follows the theme too";
  app->settings().setAppearance(AppearanceMode::light);
  EXPECT_FALSE(shell->shownTheme()->isDark());
  quit(app);
}

// A small window with a scrolled list of buttons and a text field, to drive the focus views.
class FocusViewsTest : public ::testing::Test {
protected:
  // Owns the widgets below through Qt's parent links, so the raw pointers stay valid as long as
  // the fixture does.
  QWidget window;
  QScrollArea *scroll = nullptr;
  QList<QPushButton *> buttons;
  QLineEdit *field = nullptr;
  FocusRing *ring = nullptr;
  KeyboardRevealView *reveal = nullptr;

  void SetUp() override {
    auto *layout = new QVBoxLayout(&window);
    field = new QLineEdit(&window);
    layout->addWidget(field);
    scroll = new QScrollArea(&window);
    // Made without a parent; setWidget() below hands it to the scroll area.
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    // Thirty buttons of 40 px need at least 1200 px in a window 300 px high. Button 25 starts at
    // least 1000 px down, so it is out of view until something scrolls.
    for (int i = 0; i < 30; ++i) {
      auto *b = new QPushButton(QString::number(i));
      b->setFixedHeight(40);
      // Strong focus accepts both Tab and a click; the tests use each.
      b->setFocusPolicy(Qt::StrongFocus);
      listLayout->addWidget(b);
      buttons << b;
    }
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    window.resize(300, 300);
    ring = new FocusRing(&window);
    reveal = new KeyboardRevealView(&window);
    window.show();
    // Focus changes only take effect in the active window, so it is activated before a test calls
    // setFocus().
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Compares both rectangles in global coordinates, because the button and the viewport have
  // different parents. A button that is partly in view counts as shown.
  [[nodiscard]] bool shows(QWidget *w) const {
    const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return view.intersects(r);
  }
};

TEST_F(FocusViewsTest, KeyboardFocusOnAHiddenButtonScrollsItIntoView) {
  // A press of Shift tells the views that the keyboard is in use, without moving the focus or
  // typing anything.
  QTest::keyClick(&window, Qt::Key_Shift);
  // Makes sure the button starts out of view; otherwise the check after the focus change would
  // prove nothing.
  ASSERT_FALSE(shows(buttons[25]));
  buttons[25]->setFocus(Qt::TabFocusReason);
  spinEvents();
  EXPECT_TRUE(shows(buttons[25]));
  EXPECT_EQ(ring->ringWidget(), buttons[25]);
}

TEST_F(FocusViewsTest, PointerFocusNeitherScrollsNorShowsARing) {
  // The keyboard is used first, so the click below has to switch keyboard mode off and not merely
  // find it off.
  QTest::keyClick(&window, Qt::Key_Shift);
  QTest::mouseClick(buttons[0], Qt::LeftButton);
  EXPECT_FALSE(ring->keyboardMode());
  // Focus set by code after a pointer action: the far button receives it, yet the list must stay
  // where it is.
  buttons[25]->setFocus(Qt::OtherFocusReason);
  spinEvents();
  EXPECT_FALSE(shows(buttons[25]));
  EXPECT_EQ(ring->ringWidget(), nullptr);
}

TEST_F(FocusViewsTest, TextFieldsGetNoRing) {
  QTest::keyClick(&window, Qt::Key_Shift);
  buttons[0]->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(ring->ringWidget(), buttons[0]);
  // The ringed widget also carries a "focusRing" property, which has to be cleared again when the
  // focus leaves it.
  EXPECT_TRUE(buttons[0]->property("focusRing").toBool());
  // Arrives by Tab, so the missing ring is due to the kind of widget and not to the way the focus
  // came.
  field->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(ring->ringWidget(), nullptr);
  EXPECT_FALSE(buttons[0]->property("focusRing").toBool());
}

TEST_F(AppEntryTest, TheSearchBoxOpensThePaletteAndEnterOpensTheTypedNote) {
  auto app = launch();
  HomeWorkspace *home = app->home();
  ASSERT_NE(home, nullptr);
  const QString welcome = app->notes().live().first()->id;
  const QString created = home->createNote();
  spinEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), u"Zebra crossing plans"_s);
  spinEvents(400);
  // Goes back to the welcome note, so that the new note becoming active later can only come from
  // the palette's pick.
  home->openNoteById(welcome);
  spinEvents();
  ASSERT_EQ(home->activeNoteId(), welcome);

  home->setNotesListOpen(true);
  spinEvents();
  SidebarSearchBox *search = visibleSearchBox(app->window());
  ASSERT_NE(search, nullptr) << "the search box shows once a finder is set";
  // The search box is a button that opens the palette; the typing happens in the panel's own
  // field.
  auto *searchField = qobject_cast<QAbstractButton *>(search->box());
  ASSERT_NE(searchField, nullptr);
  // Escape dismisses without touching the workspace.
  searchField->click();
  spinEvents();
  CommandPalettePanel *dismissed = app->window()->findChild<CommandPalettePanel *>();
  ASSERT_NE(dismissed, nullptr);
  QTest::keyClick(dismissed->field(), Qt::Key_Escape);
  spinEvents(600);
  EXPECT_EQ(home->activeNoteId(), welcome);
  EXPECT_EQ(visiblePanels(app->window()), 0);
  // Carries out pending deleteLater() calls now, so the dismissed panel is not found again below.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  searchField->click();
  spinEvents();
  CommandPalettePanel *panel = nullptr;
  for (CommandPalettePanel *open : app->window()->findChildren<CommandPalettePanel *>()) {
    if (open->isVisible()) panel = open;
  }
  ASSERT_NE(panel, nullptr);

  QTest::keyClicks(panel->field(), u"Zebra"_s);
  spinEvents();
  QTest::keyClick(panel->field(), Qt::Key_Return);
  spinEvents(600);
  EXPECT_EQ(home->activeNoteId(), created);
  EXPECT_EQ(visiblePanels(app->window()), 0) << "a pick closes the palette";
  // The first window is narrow and its notes list lies over the page, so a pick has to close the
  // list as well to uncover the note.
  EXPECT_FALSE(home->sidebarOverlayOpen());

  const QFuture<bool> saved = app->saveBeforeQuit();
  waitFor(saved);
  app.reset();
}

// Answers the quit prompt from a script.
class ScriptedQuitPrompt final : public UnsavedQuitPrompt {
public:
  QList<UnsavedQuitChoice> answers;
  QString copyPath;
  int asked = 0;
  // Answers before ask() returns, taking the script from the front. When the script runs out, the
  // assertion leaves without answering, and the quit under test does not finish.
  void ask(const QString &detail, std::function<void(UnsavedQuitChoice)> answer) override {
    ++asked;
    EXPECT_EQ(detail, kUnsavedQuitText);
    ASSERT_FALSE(answers.isEmpty());
    answer(answers.takeFirst());
  }
  std::optional<QString> chooseCopyPath(const QString &) override { return copyPath; }
};

TEST_F(AppEntryTest, FullDiskShowsTheFailureAndQuitAsksBeforeTheNoteIsLost) {
  // Shared with the application, so the test can switch the disk between full and free while it
  // runs.
  auto files = std::make_shared<FullOnDemandFiles>();
  ScriptedQuitPrompt prompt;
  // Built by hand because launch() passes neither a disk layer nor a prompt.
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.files = files;
  options.quitPrompt = &prompt;
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  spinEvents();
  auto *badge = app->window()->findChild<SyncStatusBadge *>();
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(app->saveIndicator(), nullptr);

  // Filled only after the start, so that loading is not what fails.
  files->full = true;
  app->notes().createNote(u"typed on a full disk"_s);
  app->saveIndicator()->beginSaving();
  waitUntil([&] { return badge->showsFailure(); });
  ASSERT_TRUE(badge->shown().has_value());
  EXPECT_EQ(badge->shown()->label, u"Couldn't save"_s);
  EXPECT_EQ(badge->toolTip(), u"Couldn't save on this device. It tries again in a few seconds."_s);
  EXPECT_EQ(badge->objectName(), u"page-saved"_s);

  struct Step {
    const char *label;
    QList<UnsavedQuitChoice> answers;
    int asked;
    std::optional<int> status;
  };
  // Inside the temporary home but away from the settings file, whose own writes keep failing.
  const QString copy = home.filePath(u"elsewhere/notes-copy.json"_s);
  prompt.copyPath = copy;
  const Step steps[] = {
      {"stay keeps the window", {UnsavedQuitChoice::stay}, 1, std::nullopt},
      {"a retry fails again, then a copy is saved", {UnsavedQuitChoice::retry, UnsavedQuitChoice::saveCopy}, 2, 0},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.label);
    prompt.asked = 0;
    prompt.answers = step.answers;
    // The outer optional tells whether the callback ran, the inner one what it got. Staying gives
    // a filled outer with an empty inner, which a single optional could not tell from no call at
    // all.
    std::optional<std::optional<int>> done;
    app->quitWhenSaved([&](std::optional<int> status) { done = status; });
    waitUntil([&] { return done.has_value(); });
    ASSERT_TRUE(done.has_value());
    // In the second step the first save fails and asks once, the retry fails and asks again, and
    // the copy then ends the quit with status 0: two questions.
    EXPECT_EQ(prompt.asked, step.asked);
    EXPECT_EQ(*done, step.status);
  }
  QFile saved(copy);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("typed on a full disk"));
  // The failed writes must not leave temporary files beside the settings file.
  EXPECT_TRUE(QDir(QFileInfo(settingsPath()).absolutePath()).entryList({u"*.tmp"_s}, QDir::Files).isEmpty());

  // Room again: the quit saves and asks nothing.
  files->full = false;
  prompt.asked = 0;
  // The same application quits once more, which shows that the failed attempts kept the note in
  // memory for a later save.
  std::optional<std::optional<int>> done;
  app->quitWhenSaved([&](std::optional<int> status) { done = status; });
  waitUntil([&] { return done.has_value(); });
  EXPECT_EQ(prompt.asked, 0);
  EXPECT_EQ(done, std::optional<std::optional<int>>(0));
  // The failure badge has to go away by itself once a write succeeds.
  waitUntil([&] { return !badge->showsFailure(); });
  app.reset();
  QFile file(settingsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("typed on a full disk"));
}

TEST_F(AppEntryTest, FileKeptAsideIsToldOnceOnScreen) {
  // No application has run yet, so the folder for the prepared file may not exist.
  QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
  {
    // The inner scope closes the file, and so flushes it, before the application reads it.
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The note's id is the number 5 where the application uses text ids. The load has to repair
    // it: the note stays under a new id and the original file is kept aside.
    file.write(R"({"notes.v2":{"notes":[{"id":5,"body":"kept under a new id","createdAt":1,"updatedAt":2}]}})");
  }
  auto app = launch();
  ToastCenter *toasts = toastCenterFor(app->window());
  ASSERT_NE(toasts, nullptr);
  ASSERT_TRUE(toasts->current().has_value());
  EXPECT_TRUE(toasts->current()->message.startsWith(u"Part of your notes file had to be repaired"_s));
  // The message names the kept file, so the person can find it.
  EXPECT_TRUE(toasts->current()->message.contains(app->settingsFile().keptAsidePath()));
  bool found = false;
  for (const Note &n : app->notes().notes()) found |= n->body == u"kept under a new id"_s;
  EXPECT_TRUE(found);
  quit(app);
  // Read cleanly now: a second start keeps nothing aside and says nothing.
  app = launch();
  // The first quit wrote the repaired notes, so this load finds nothing to mend.
  EXPECT_TRUE(app->settingsFile().keptAsidePath().isEmpty());
  const ToastCenter *again = toastCenterFor(app->window());
  // Having no toast, or a toast about something else, is fine; only a second repair message would
  // fail.
  EXPECT_TRUE(!again || !again->current() || !again->current()->message.contains(u"notes file"_s));
}

SettingsPage *shownSettingsPage(QWidget *window) {
  for (SettingsPage *page : window->findChildren<SettingsPage *>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

TEST_F(AppEntryTest, TheRailAndThePalettePicksOpenTheSettingsPage) {
  auto app = launch();
  QWidget *window = app->window();
  // Found by object name, so renaming the rail's button breaks this test.
  auto *button = window->findChild<QAbstractButton *>(u"rail-settings"_s);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisibleTo(window)) << "the rail offers settings once the page can open";
  button->click();
  spinEvents();
  SettingsPage *page = shownSettingsPage(window);
  ASSERT_NE(page, nullptr);
  // Opened without a section, the page starts at appearance; the palette pick below has to land
  // elsewhere to show that its target was used.
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::appearance);
  page->close();
  spinEvents(400);
  // Removes the closed page for good, so the page found after the pick is a new one.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shownSettingsPage(window), nullptr);

  // The target pairs a section with the key of a row in it; both have to travel from the palette
  // to the page.
  app->home()->runFinderPick(SettingsEntryTarget{u"window"_s, u"reset-panel-widths"_s});
  spinEvents(100);
  page = shownSettingsPage(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::window);
  EXPECT_NE(page->findRowByKey(u"reset-panel-widths"_s), nullptr);
  quit(app);
}

}  // namespace
}  // namespace tuvo
