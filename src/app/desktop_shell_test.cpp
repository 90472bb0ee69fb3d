/*
 * Drives a DesktopShell through quitting, closing, autostart, window bounds, the tray and
 * system-wide hotkeys, with fakes for the desktop and a real settings store in a temporary folder.
 * The base fixture builds store, settings and shell and replaces the root's flush with a promise
 * that the test answers, so a test can act while a save is still running. A derived fixture adds
 * the tray host, the hotkey facility and two flags that play the window; its wiring has to run
 * before the shell starts. Results are read from what the fakes recorded: exit statuses, tray
 * calls and registered keys.
 */
#include "app/desktop_shell.h"

#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/menu_bar_panel_channel.h"
#include "platform/system_shutdown.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/platform/fake_desktop_facilities.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

// Collects the "VeveRized: " log lines while it lives.
class ShellLogCapture {
public:
  // Clears what an earlier capture left, because the list is static and outlives the object. Two
  // captures alive at once would share that list.
  ShellLogCapture() {
    lines().clear();
    // qInstallMessageHandler takes a plain function pointer, so the lambda can't capture and has
    // to reach the list through a static function. It takes messages of any type and doesn't pass
    // them on to the previous handler; the prefix is applied later, in count().
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
      lines().append(text);
    });
  }
  ~ShellLogCapture() { qInstallMessageHandler(m_previous); }
  [[nodiscard]] int count(const QString &prefix) const {
    return int(std::count_if(lines().cbegin(), lines().cend(), [&](const QString &l) { return l.startsWith(prefix); }));
  }

private:
  static QStringList &lines() {
    static QStringList all;
    return all;
  }
  QtMessageHandler m_previous;
};

// Stands in for the session's end: the ask methods emit the signals the shell listens to, and
// quit() records the status instead of ending the process. The length of `quits` therefore shows
// how often the shell asked to end.
class FakeShutdownChannel final : public SystemShutdownChannel {
public:
  QList<int> quits;
  void quit(int status) override { quits.append(status); }
  void askSave() { emit saveRequested(); }
  void askShutdown() { emit shutdownRequested(); }
};

// `dir` is declared before the store so that it is destroyed after it, and the folder still exists
// while the store goes away.
class DesktopShellTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  tuvo::testing::FakeClock clock;
  FakePlatformChannels channels;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<DesktopShell> shell;
  FakeShutdownChannel shutdown;
  int flushes = 0;
  std::shared_ptr<QPromise<bool>> flush;  // the running flush, answered by the test

  void SetUp() override { boot(); }

  // Also called in the middle of a test to imitate the next launch: the folder stays the same, so
  // the new store loads what the previous run wrote.
  void boot() {
    // The shell holds references to the settings and the store, so it goes first, then the
    // settings, which refer to the store. The flush then puts pending changes on disk before a
    // second store reads the same file.
    shell.reset();
    settings.reset();
    if (file) waitFor(file->flush());
    JsonFileStoreOptions options;
    options.folder = dir.path();
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), options);
    waitFor(file->load());
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    settings->load();
    shell = std::make_unique<DesktopShell>(*settings, *file);
    // The promise is started but not finished, so the save hangs until the test answers it. A
    // second flush would replace `flush` and raise the count, which is how a save that wasn't
    // shared would show.
    shell->setSaveBeforeQuit([this] {
      ++flushes;
      flush = std::make_shared<QPromise<bool>>();
      flush->start();
      return flush->future();
    });
  }
  // Needs a quit already under way: after finishing the flush it waits for a status in
  // `shutdown.quits`, and a save alone doesn't put one there.
  void answerFlush(bool ok = true) {
    ASSERT_TRUE(flush);
    flush->addResult(ok);
    flush->finish();
    waitUntil([this] { return !shutdown.quits.isEmpty(); });
  }
};

// The save request starts the flush; the two shutdown requests and the tray's quit then join it.
// Four requests thus end in one flush and a single status 0.
TEST_F(DesktopShellTest, SaveThenShutdownFlushesOnceAndQuitsOnce) {
  shell->start(&shutdown);
  shutdown.askSave();
  shutdown.askShutdown();
  shutdown.askShutdown();
  (void)shell->quit();  // the tray's quit while the save runs
  EXPECT_EQ(flushes, 1);
  EXPECT_TRUE(shutdown.quits.isEmpty());  // not before the save is done
  answerFlush();
  // answerFlush() returns at the first status, so the remaining events are run here to let a
  // surplus flush or quit show itself.
  settleEvents();
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(shutdown.quits, QList<int>{0});
}

// The future carries an exception rather than false. The shell has to catch it, put its text at
// the end of the log line and still ask the channel to end, or a failing disk would keep the
// application open. The count of 1 shows that a step that throws isn't run again.
TEST_F(DesktopShellTest, FailedFlushIsLoggedAndQuitGoesOn) {
  ShellLogCapture log;
  shell->setSaveBeforeQuit([this]() -> QFuture<bool> {
    ++flushes;
    return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("disk gone")));
  });
  shell->start(&shutdown);
  shutdown.askShutdown();
  waitUntil([this] { return !shutdown.quits.isEmpty(); });
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(shutdown.quits.size(), 1);
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not finish saving before quit: disk gone")), 1);
}

TEST_F(DesktopShellTest, SignalsSaveThenShutdownOnce) {
  QList<int> ends;
  // Has to exist before the signals are raised, since SIGTERM by default ends the process, here
  // the test run itself.
  LinuxSystemShutdown watcher([&ends](int status) { ends.append(status); });
  shell->start(&watcher);
  std::raise(SIGTERM);
  std::raise(SIGTERM);
  waitUntil([this] { return flushes == 1; });
  settleEvents();
  ASSERT_TRUE(flush);
  // Answered by hand because answerFlush() waits on the fixture's channel, while this watcher
  // reports its status to `ends`.
  flush->addResult(true);
  flush->finish();
  waitUntil([&ends] { return !ends.isEmpty(); });
  settleEvents();
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(ends, QList<int>{0});
}

// Both ways of closing remember the bounds, hence 1 and then 2. Hiding to the tray doesn't flush,
// as the application keeps running; without the tray the close is allowed at once and the quit
// goes on behind it until the flush is answered.
TEST_F(DesktopShellTest, CloseHidesWithTheTrayElseSavesAndEnds) {
  int hides = 0;
  int remembered = 0;
  shell->setHideWindow([&hides] { ++hides; });
  shell->setRememberBounds([&remembered] { ++remembered; });
  shell->start(&shutdown);
  shell->setTrayVisible(true);
  EXPECT_FALSE(shell->onCloseRequested());
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(remembered, 1);
  EXPECT_EQ(flushes, 0);
  shell->setTrayVisible(false);
  EXPECT_TRUE(shell->onCloseRequested());
  EXPECT_EQ(remembered, 2);
  answerFlush();
  EXPECT_EQ(shutdown.quits, QList<int>{0});
}

// Three launches on one settings file. Under Flatpak nothing is written and the default isn't
// marked as applied, so the second launch can still turn autostart on. That launch sets the mark,
// the person switches autostart off, and the third launch finds the mark and leaves the entry
// absent.
TEST_F(DesktopShellTest, AutostartIsTurnedOnOncePerSettingsFileAndNeverInFlatpak) {
  AutostartContext context;
  // The configuration folder and the root prefix point into the temporary folder, which keeps the
  // test away from the real autostart entries of whoever runs it.
  context.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  context.rootPrefix = dir.filePath(QStringLiteral("root"));
  context.executablePath = QStringLiteral("/opt/tuvo/veverized");
  const QString path = dir.filePath(QStringLiteral("config/autostart/com.corvanta.veverized.desktop"));

  AutostartContext flatpak = context;
  flatpak.environment.insert(QStringLiteral("FLATPAK_ID"), QStringLiteral("x"));
  AutostartEntry inFlatpak(flatpak);
  shell->start(&shutdown, &inFlatpak);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(settings->loginItemDefaulted());

  boot();
  AutostartEntry entry(context);
  shell->start(&shutdown, &entry);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(shell->autostartEnabled());
  EXPECT_TRUE(settings->loginItemDefaulted());
  EXPECT_EQ(shell->setAutostart(false), std::nullopt);
  EXPECT_FALSE(shell->autostartEnabled());

  boot();
  shell->start(&shutdown, &entry);
  EXPECT_FALSE(QFile::exists(path));  // switched off stays off
}

}  // namespace

namespace {

// The move at 0 ms starts the timer and the resize at 100 ms restarts it, so nothing is kept at
// 279 ms and the bounds are kept at 280 ms. Had the resize not restarted it, the timer would have
// fired at 180 ms.
TEST_F(DesktopShellTest, BoundsAreKept180MsAfterTheLastMoveAndAtOnceWhenItEnds) {
  tuvo::testing::FakeScheduler scheduler(clock);
  ShellLogCapture log;
  int remembered = 0;
  bool windowGone = false;
  shell->setScheduler(&scheduler);
  shell->setRememberBounds([&] {
    if (windowGone) throw std::runtime_error("the window is gone");
    ++remembered;
  });
  shell->start(&shutdown);

  shell->onWindowEvent(DesktopShell::WindowEvent::move);
  scheduler.advance(std::chrono::milliseconds(100));
  shell->onWindowEvent(DesktopShell::WindowEvent::resize);
  scheduler.advance(std::chrono::milliseconds(179));
  EXPECT_EQ(remembered, 0);
  scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(remembered, 1);

  shell->onWindowEvent(DesktopShell::WindowEvent::move);
  shell->onWindowEvent(DesktopShell::WindowEvent::moved);  // at once, and the timer is dropped
  EXPECT_EQ(remembered, 2);
  scheduler.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(remembered, 2);

  // The hook can throw when the window is already gone. The shell turns that into a log line, so
  // the exception doesn't leave onWindowEvent().
  windowGone = true;
  shell->onWindowEvent(DesktopShell::WindowEvent::resized);
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not remember the window bounds: the window is gone")), 1);

  windowGone = false;
  // Leaves a timer running on purpose: dispose() must drop it, or the hook would run 180 ms later
  // on a shell that is already disposed, and the count would reach 3.
  shell->onWindowEvent(DesktopShell::WindowEvent::resize);
  shell->dispose();
  scheduler.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(remembered, 2);
}

TEST_F(DesktopShellTest, FocusCallsTheWindowShownHook) {
  int shown = 0;
  shell->setWindowShownHook([&shown] { ++shown; });
  shell->onWindowEvent(DesktopShell::WindowEvent::focus);
  EXPECT_EQ(shown, 1);
}

}  // namespace

namespace {

// The shell with a tray host and a hotkey facility, and a window it can show and hide.
class ShellDesktopTest : public DesktopShellTest {
protected:
  tuvo::testing::FakeTrayHost tray;
  tuvo::testing::FakeHotkeyFacility keys;
  std::unique_ptr<ShortcutSettings> shortcuts;
  bool visible = true;
  bool active = true;
  int newNotes = 0;

  // Call it before start(), which is when the shell asks the tray host and registers the keys. The
  // lambdas tie the shell's view of the window to the two flags.
  void wire() {
    shortcuts = std::make_unique<ShortcutSettings>(*file);
    shortcuts->load();
    shell->setTrayHost(&tray, QStringLiteral("/icon.png"));
    shell->setHotkeyFacility(&keys);
    // A hidden window is reported as not active even though hiding leaves `active` true. The
    // toggle hides only a window that is both shown and focused, so the next press shows it again.
    shell->setWindowState([this] { return visible; }, [this] { return visible && active; });
    shell->setShowWindow([this] { visible = active = true; });
    shell->setHideWindow([this] { visible = false; });
    shell->setNewNoteHook([this] { ++newNotes; });
  }
};

// The tray follows the setting while the shell runs, without a new start. If the icon goes while
// the window is hidden, the shell shows the window, because otherwise nothing on the screen would
// lead back to it.
TEST_F(ShellDesktopTest, TrayFollowsTheSettingAndItsQuitJoinsARunningSave) {
  wire();
  settings->setKeepRunningInBackground(true);
  shell->start(&shutdown, nullptr, shortcuts.get());
  ASSERT_TRUE(shell->trayVisible());
  EXPECT_EQ(tray.tooltip, QStringLiteral("Tuvo Notes"));

  // Closing hides to the tray and keeps running.
  EXPECT_FALSE(shell->onCloseRequested());
  EXPECT_FALSE(visible);
  tray.send(TrayEvent::Kind::leftPress);
  EXPECT_TRUE(visible);

  // Turning the setting off while hidden brings the window back.
  EXPECT_FALSE(shell->onCloseRequested());
  settings->setKeepRunningInBackground(false);
  EXPECT_FALSE(shell->trayVisible());
  EXPECT_TRUE(visible);
  EXPECT_EQ(tray.calls.last(), QStringLiteral("destroyIcon"));

  settings->setKeepRunningInBackground(true);
  // The save is already running when the tray's quit is clicked twice, so both clicks have to join
  // it: one flush, one status.
  shutdown.askSave();
  tray.click(QStringLiteral("quit"));  // while the save runs
  tray.click(QStringLiteral("quit"));
  EXPECT_EQ(flushes, 1);
  answerFlush();
  settleEvents();
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(shutdown.quits, QList<int>{0});
  EXPECT_EQ(tray.calls.last(), QStringLiteral("destroyIcon"));  // removed on quit
}

TEST_F(ShellDesktopTest, RunInWorkspaceShowsTheWindowAndRunsOnlyRegisteredCommands) {
  wire();
  visible = false;
  QStringList ran;
  const auto addTask = [&ran](const WorkspaceCommands &c) { c.newTask(QString()); };
  shell->runInWorkspace(addTask);  // nothing registered yet: the window shows, nothing runs
  EXPECT_TRUE(visible);
  EXPECT_TRUE(ran.isEmpty());

  // Only newTask is filled in. Calling one of the empty functions would throw
  // std::bad_function_call, so the action passed in must keep to newTask.
  WorkspaceCommands commands;
  commands.newTask = [&ran](const QString &text) { ran.append(QStringLiteral("newTask:") + text); };
  shell->setWorkspaceCommands(commands);
  visible = false;
  shell->runInWorkspace(addTask);
  EXPECT_TRUE(visible);
  EXPECT_EQ(ran, QStringList{QStringLiteral("newTask:")});

  shell->dispose();  // the workspace's commands go with the shell
  EXPECT_FALSE(shell->hasWorkspaceCommands());
}

// The setting asks for the background but the host has no tray. Hiding would leave a running
// application with no icon to reopen it, so the close saves and ends instead.
TEST_F(ShellDesktopTest, WithoutATrayHostCloseSavesAndEnds) {
  wire();
  tray.available = false;
  settings->setKeepRunningInBackground(true);
  shell->start(&shutdown, nullptr, shortcuts.get());
  EXPECT_FALSE(shell->trayVisible());
  EXPECT_TRUE(shell->onCloseRequested());
  answerFlush();
  EXPECT_EQ(shutdown.quits, QList<int>{0});
}

TEST_F(ShellDesktopTest, StartRegistersOpenAndNewNoteAndTheirKeysAct) {
  wire();
  settings->setKeepRunningInBackground(false);
  shell->start(&shutdown, nullptr, shortcuts.get());
  // Comparing the whole list fixes the order too: the open key comes before the new-note key,
  // which matters because a refusal at start stops the keys after it.
  EXPECT_EQ(keys.calls, (QStringList{QStringLiteral("register veverized.openApp"),
                                     QStringLiteral("register veverized.newNoteAnywhere")}));
  EXPECT_EQ(shell->hotkeyError(), std::nullopt);

  // Alt+Shift+L hides a shown, focused window and brings it back.
  ASSERT_TRUE(keys.press(0x7000F, {HotkeyModifier::alt, HotkeyModifier::shift}));
  EXPECT_FALSE(visible);
  ASSERT_TRUE(keys.press(0x7000F, {HotkeyModifier::alt, HotkeyModifier::shift}));
  EXPECT_TRUE(visible);
  ASSERT_TRUE(keys.press(0x70011, {HotkeyModifier::alt, HotkeyModifier::shift}));
  EXPECT_EQ(newNotes, 1);

  // Without the tray the menu-bar panel's key is not held, even when rebound.
  KeyCombo panelKey = ShortcutSettings::defaultFor(ShortcutAction::openMenuBarPanel);
  // No answer here means no refusal; it doesn't mean that the key is held, as the next check
  // shows.
  EXPECT_EQ(shell->reregisterHotkey(ShortcutAction::openMenuBarPanel, panelKey), std::nullopt);
  EXPECT_FALSE(keys.calls.contains(QStringLiteral("register veverized.openMenuBarPanel")));
}

// The panel's key goes with the tray icon: held while it shows, given back when it goes.
TEST_F(ShellDesktopTest, PanelKeyIsHeldWhileTheTrayShowsAndOpensThePanel) {
  wire();
  tuvo::testing::FakePanelHost panelHost;
  // Runs on Qt's real timers rather than the fake clock, which is why the test waits for the panel
  // instead of advancing time.
  MenuBarPanelChannel panel(panelHost, QtScheduler::instance());
  shell->setPanel(&panel);
  settings->setKeepRunningInBackground(true);
  shell->start(&shutdown, nullptr, shortcuts.get());
  ASSERT_TRUE(shell->trayVisible());
  EXPECT_TRUE(keys.calls.contains(QStringLiteral("register veverized.openMenuBarPanel")));
  EXPECT_TRUE(shell->isHotkeyHeld(ShortcutAction::openMenuBarPanel));
  const QList<HotkeyModifier> altShift{HotkeyModifier::alt, HotkeyModifier::shift};
  ASSERT_TRUE(keys.press(0x7002C, altShift));
  waitUntil([&] { return panel.isShown(); });
  EXPECT_TRUE(panel.isShown());

  // Rebinding re-registers it at once; the old key is free again.
  KeyCombo moved = ShortcutSettings::defaultFor(ShortcutAction::openMenuBarPanel);
  moved.logicalKey = 'p';
  moved.physicalKey = 0x70013;
  EXPECT_EQ(shell->reregisterHotkey(ShortcutAction::openMenuBarPanel, moved), std::nullopt);
  EXPECT_FALSE(keys.press(0x7002C, altShift));
  EXPECT_TRUE(keys.press(0x70013, altShift));

  // A key another application holds is refused and counts as taken.
  keys.heldElsewhere.insert({0x70014, altShift});
  moved.physicalKey = 0x70014;
  EXPECT_EQ(shell->reregisterHotkey(ShortcutAction::openMenuBarPanel, moved), kHotkeyTakenText);
  EXPECT_EQ(shell->hotkeyError(), kHotkeyTakenText);
  EXPECT_TRUE(keys.press(0x70013, altShift)) << "the refused change should keep the earlier key";

  // The tray goes: the panel hides and the key is given back.
  settings->setKeepRunningInBackground(false);
  EXPECT_FALSE(panel.isShown());
  EXPECT_FALSE(shell->isHotkeyHeld(ShortcutAction::openMenuBarPanel));
  EXPECT_TRUE(keys.registered.find(QStringLiteral("veverized.openMenuBarPanel")) == keys.registered.end());
  // The refused rebinding above doesn't count as a refusal at start, so the returning icon takes
  // the panel's key again.
  settings->setKeepRunningInBackground(true);
  EXPECT_TRUE(shell->isHotkeyHeld(ShortcutAction::openMenuBarPanel));
}

TEST_F(ShellDesktopTest, PanelKeyFollowsTheOtherKeysRefusalAndTheTraysPlace) {
  wire();
  tray.geometry = QRect(1577, 1, 22, 22);
  keys.heldElsewhere.insert({0x7000F, {HotkeyModifier::alt, HotkeyModifier::shift}});
  // The setting is left untouched here, and the tray still shows: a fresh settings file has
  // background running switched on.
  shell->start(&shutdown, nullptr, shortcuts.get());
  ASSERT_TRUE(shell->trayVisible());
  // The first refusal stops the rest, the panel's key too.
  EXPECT_FALSE(keys.calls.contains(QStringLiteral("register veverized.openMenuBarPanel")));
  EXPECT_FALSE(shell->isHotkeyHeld(ShortcutAction::openMenuBarPanel));
  EXPECT_EQ(shell->trayIconGeometry(), std::optional<QRect>(QRect(1577, 1, 22, 22)));
  // The host still has its rectangle, so the missing place comes from the icon being gone.
  settings->setKeepRunningInBackground(false);
  EXPECT_EQ(shell->trayIconGeometry(), std::nullopt) << "no place without the icon";
}

// Guards against treating the end of a move like the end of the window. After each event the tray,
// the close, the hotkey and the setting are tried again; one note per pass gives the 2 at the end.
TEST_F(ShellDesktopTest, AFinishedMoveOrResizeKeepsTheTrayAndTheKeys) {
  wire();
  settings->setKeepRunningInBackground(true);
  shell->start(&shutdown, nullptr, shortcuts.get());
  ASSERT_TRUE(shell->trayVisible());
  for (DesktopShell::WindowEvent ended : {DesktopShell::WindowEvent::moved, DesktopShell::WindowEvent::resized}) {
    shell->onWindowEvent(ended);
    // In the second pass the last tray call stems from switching the setting back on at the end of
    // the first.
    EXPECT_NE(tray.calls.last(), QStringLiteral("destroyIcon"));
    EXPECT_FALSE(keys.calls.contains(QStringLiteral("unregister veverized.openApp")));
    // Still wired: the left click shows, the close only hides, the key makes a note.
    visible = false;
    tray.send(TrayEvent::Kind::leftPress);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(shell->onCloseRequested());
    EXPECT_TRUE(keys.press(0x70011, {HotkeyModifier::alt, HotkeyModifier::shift}));
    settings->setKeepRunningInBackground(false);  // the setting is still followed
    EXPECT_FALSE(shell->trayVisible());
    settings->setKeepRunningInBackground(true);
    EXPECT_TRUE(shell->trayVisible());
  }
  EXPECT_EQ(newNotes, 2);
}

// The close is refused at once, but the hiding waits for the recording's future. The window
// therefore stays visible between the two settleEvents() calls and goes only after the promise has
// finished.
TEST_F(ShellDesktopTest, HidingToTheTrayFinishesARunningRecordingFirst) {
  wire();
  settings->setKeepRunningInBackground(true);
  shell->start(&shutdown, nullptr, shortcuts.get());
  ASSERT_TRUE(shell->trayVisible());
  auto recording = std::make_shared<QPromise<void>>();
  recording->start();
  int stops = 0;
  shell->setStopRecording([&] {
    ++stops;
    return recording->future();
  });
  EXPECT_FALSE(shell->onCloseRequested());
  settleEvents();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(visible) << "hidden while the recording still runs";
  recording->finish();
  settleEvents();
  EXPECT_FALSE(visible);
  EXPECT_TRUE(shutdown.quits.isEmpty());
}

TEST_F(ShellDesktopTest, AFirstRefusalAtStartStopsTheRest) {
  wire();
  keys.heldElsewhere.insert({0x7000F, {HotkeyModifier::alt, HotkeyModifier::shift}});
  shell->start(&shutdown, nullptr, shortcuts.get());
  // The refused attempt is recorded as well, so a single entry means that the new-note key wasn't
  // even tried.
  EXPECT_EQ(keys.calls, QStringList{QStringLiteral("register veverized.openApp")});
  EXPECT_EQ(shell->hotkeyError(), kHotkeyTakenText);
  EXPECT_TRUE(shell->isHotkeyTaken(ShortcutAction::openApp));
}

TEST_F(ShellDesktopTest, OnWaylandNothingIsRegisteredAndNothingRefused) {
  wire();
  shell->setIsWayland(true);
  // This key would be refused if the shell tried it, so an empty call list together with no error
  // shows that no attempt was made.
  keys.heldElsewhere.insert({0x7000F, {HotkeyModifier::alt, HotkeyModifier::shift}});
  shell->start(&shutdown, nullptr, shortcuts.get());
  EXPECT_TRUE(keys.calls.isEmpty());
  EXPECT_EQ(shell->hotkeyError(), std::nullopt);
  EXPECT_EQ(shell->reregisterHotkey(ShortcutAction::openApp, ShortcutSettings::defaultFor(ShortcutAction::openApp)),
            std::nullopt);
}

}  // namespace
