/*
 * Ties together the window, the tray icon, the system-wide keys, autostart and the way out of the
 * program. setTrayHost() and setHotkeyFacility() come first, since start() asks the tray host
 * whether it is available and registers keys only through a facility already set. From then on a
 * settings change leads to applyTray(), while the tray, the keys and the window call back into the
 * shell to show, hide or quit. Saving on the way out goes through saveBeforeQuit(), whose run in
 * progress quit() and the shutdown channel share. dispose() drops hooks and lets go of keys and
 * tray.
 */
#include "app/desktop_shell.h"

#include "core/log.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/system_hotkeys.h"
#include "platform/desktop/tray_icon.h"
#include "platform/menu_bar_panel_channel.h"
#include "platform/system_shutdown.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "store/quit_save.h"

#include <QPromise>

namespace tuvo {

DesktopShell::DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent)
    : Observable(parent), m_settings(settings), m_store(store) {}

DesktopShell::~DesktopShell() = default;

void DesktopShell::start(SystemShutdownChannel *shutdown, AutostartEntry *autostart, ShortcutSettings *shortcuts) {
  m_shortcuts = shortcuts;
  m_shutdown = shutdown;
  if (shutdown) {
    connect(shutdown, &SystemShutdownChannel::saveRequested, this, [this] { (void)saveBeforeQuit(); });
    connect(shutdown, &SystemShutdownChannel::shutdownRequested, this, [this] { (void)quit(); });
  }
  m_autostart = autostart;
  if (autostart) {
    try {
      // A throw here costs only a log line; the rest of the start still runs.
      autostart->refresh();
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not update the autostart entry: "), error);
    }
    m_autostartSupported = autostart->isSupported();
    m_autostartEnabled = m_autostartSupported && autostart->isEnabled();
    // Autostart is switched on by default one time: the flag is set before the attempt, so a
    // failed attempt is not repeated and a later switch-off stands.
    if (m_autostartSupported && !m_settings.loginItemDefaulted()) {
      m_settings.setLoginItemDefaulted();
      (void)setAutostart(true);
    }
  }
  // The first refusal stops the rest and stays as the shell's error.
  if (shortcuts) {
    // openMenuBarPanel is not in this list, as its key depends on the tray and is left to
    // applyTray().
    for (ShortcutAction action : {ShortcutAction::openApp, ShortcutAction::newNoteAnywhere}) {
      if (m_hotkeyError) break;
      m_hotkeyError = registerHotkey(action, shortcuts->bindingFor(action));
    }
    m_keysStoppedAtStart = m_hotkeyError.has_value();
  }
  m_hasTrayHost = m_trayHost && m_trayHost->isAvailable();
  m_trayHostAsked = true;
  applyTray();
  connect(&m_settings, &Observable::changed, this, &DesktopShell::applyTray, Qt::UniqueConnection);
  notifyChanged();
}

void DesktopShell::setTrayHost(TrayHost *host, const QString &iconPath) {
  // The old icon goes before a new host is taken; a null host just leaves the shell without one.
  // The actions look up hooks and commands when they run, so what is registered later is found.
  if (m_tray) m_tray->teardown();
  m_tray.reset();
  m_trayHost = host;
  if (!host) return;
  TrayIcon::Actions actions;
  actions.open = [this] { showAndFocus(); };
  actions.newNote = [this] { newNoteAnywhere(); };
  actions.newTask = [this] {
    runInWorkspace([](const WorkspaceCommands &c) {
      if (c.newTask) c.newTask(QString());
    });
  };
  actions.settings = [this] {
    runInWorkspace([](const WorkspaceCommands &c) {
      if (c.openSettings) c.openSettings();
    });
  };
  actions.quit = [this] { (void)quit(); };
  m_tray = std::make_unique<TrayIcon>(*host, std::move(actions), iconPath);
}

void DesktopShell::setHotkeyFacility(HotkeyFacility *facility) {
  if (m_hotkeys) m_hotkeys->unregisterAll();
  m_hotkeys.reset();
  if (!facility) return;
  m_hotkeys = std::make_unique<SystemHotkeys>(*facility, [this](ShortcutAction action) {
    if (m_disposed) return;
    if (action == ShortcutAction::newNoteAnywhere) return newNoteAnywhere();
    if (action == ShortcutAction::openMenuBarPanel) return toggleMenuBarPanel();
    toggleWindow();
  });
}

// An empty result means no refusal, not that the key is held: it also comes back when there is no
// facility. isHotkeyHeld() tells the two apart.
std::optional<QString> DesktopShell::registerHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) {
  // Wayland gives no application a key from anywhere.
  if (m_isWayland) return std::nullopt;
  if (!m_hotkeys) return std::nullopt;
  return m_hotkeys->registerHotkey(action, combo);
}

std::optional<QString> DesktopShell::reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) {
  const bool panel = action == ShortcutAction::openMenuBarPanel;
  // The panel is only reached through the tray's place: its key is held while the icon shows.
  m_hotkeyError = registerHotkey(action, panel && !m_trayVisible ? std::nullopt : combo);
  // A key accepted later lifts the stop set at start, so applyTray() may hold the panel's key
  // again.
  if (!m_hotkeyError) m_keysStoppedAtStart = false;
  if (panel && m_tray) m_tray->refreshTooltip();
  notifyChanged();
  return m_hotkeyError;
}

bool DesktopShell::isHotkeyTaken(ShortcutAction action) const { return m_hotkeys && m_hotkeys->isTaken(action); }

bool DesktopShell::isHotkeyHeld(ShortcutAction action) const { return m_hotkeys && m_hotkeys->isRegistered(action); }

std::optional<QRect> DesktopShell::trayIconGeometry() const {
  if (!m_trayVisible || !m_trayHost) return std::nullopt;
  return m_trayHost->iconGeometry();
}

void DesktopShell::applyTray() {
  if (m_disposed) return;
  const bool want = m_hasTrayHost && m_settings.keepRunningInBackground();
  // Settings changes of every kind lead here, so an unchanged answer returns before keys or
  // observers are touched.
  if (m_trayWanted == want) return;
  m_trayWanted = want;
  if (m_tray) m_tray->setVisible(want);
  // What the tray really shows can fall short of what is wanted; onCloseRequested() goes by this
  // value, so it hides the window only when an icon can bring it back.
  m_trayVisible = want && m_tray && m_tray->isVisible();
  if (!want) {
    if (MenuBarPanelChannel *panel = m_panel.data()) panel->hide();
  }
  // The panel's key is held while the icon shows, unless a refusal at start stopped the keys.
  const bool holdPanelKey = m_trayVisible && m_shortcuts && !m_keysStoppedAtStart;
  const std::optional<KeyCombo> panelKey =
      holdPanelKey ? m_shortcuts->bindingFor(ShortcutAction::openMenuBarPanel) : std::nullopt;
  // Only a new refusal is stored; a success leaves an earlier error standing.
  if (std::optional<QString> refused = registerHotkey(ShortcutAction::openMenuBarPanel, panelKey)) m_hotkeyError = refused;
  if (m_tray) m_tray->refreshTooltip();
  notifyChanged();
  // Without the tray a hidden window could not be reached again.
  if (!want && m_windowVisible && !m_windowVisible()) showAndFocus();
}

void DesktopShell::runInWorkspace(const std::function<void(const WorkspaceCommands &)> &action) {
  if (MenuBarPanelChannel *panel = m_panel.data()) panel->hide();
  showAndFocus(false);
  // A copy: the action may register new commands while it runs.
  if (const std::optional<WorkspaceCommands> commands = m_workspaceCommands) action(*commands);
}

void DesktopShell::showAndFocus(bool focusEditor) {
  if (m_disposed) return;
  if (m_showWindow) m_showWindow();
  if (focusEditor && m_windowShownHook) m_windowShownHook();
}

void DesktopShell::toggleWindow() {
  // Hides only a window that is both visible and active. One that is visible behind others is
  // shown and focused instead, as is a hidden one.
  if (m_windowVisible && m_windowActive && m_windowVisible() && m_windowActive()) {
    if (m_hideWindow) m_hideWindow();
    return;
  }
  showAndFocus();
}

void DesktopShell::toggleMenuBarPanel() {
  MenuBarPanelChannel *panel = m_panel.data();
  if (panel && panel->isSupported()) {
    panel->toggle();
    return;
  }
  toggleWindow();
}

QFuture<bool> DesktopShell::saveBeforeQuit() {
  // A second caller joins the running save. The member is cleared at its end, so a later call
  // saves anew, unlike quit(), whose future is kept.
  if (m_saving) return *m_saving;
  rememberBounds();
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  m_saving = result;
  auto finish = [this, promise](bool ok) {
    m_saving.reset();
    promise->addResult(ok);
    promise->finish();
  };
  // Whatever the root's step says, the store's own last save retries once and logs a
  // failure, so that a full disk at quit is never reported as saved.
  auto lastSave = [this, finish](bool) { tuvo::saveBeforeQuit(m_store).then(this, finish); };
  // Success, a standard exception and any other exception from the root's step each lead to
  // lastSave, so a failed step still gets the store its last save.
  auto flush = [this, lastSave] {
    if (!m_saveBeforeQuit) return lastSave(true);
    m_saveBeforeQuit()
        .then(this, lastSave)
        .onFailed(this, [lastSave](const std::exception &error) {
          logFailure(QStringLiteral("could not finish saving before quit: "), error);
          lastSave(false);
        })
        .onFailed(this, [lastSave] { lastSave(false); });
  };
  if (!m_beforeSaving) {
    flush();
    return result;
  }
  // A file of its own that fails is logged by its store and does not hold the quit up.
  m_beforeSaving().then(this, flush).onFailed(this, flush);
  return result;
}

QFuture<void> DesktopShell::quit() {
  if (m_quitting) return *m_quitting;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // Kept before saving starts, so a quit asked for meanwhile gets this future and starts no second
  // one.
  m_quitting = promise->future();
  // Quitting never stops at a failed step: "quit" is always sent.
  saveBeforeQuit().then(this, [this, promise](bool saved) {
    // Nobody is asked at the end of a session: the changes go where the next start finds them.
    if (!saved) (void)m_store.keepUnsavedCopy();
    if (m_tray) m_tray->teardown();
    if (m_shutdown) m_shutdown->quit(saved ? 0 : 1);
    promise->finish();
  });
  return *m_quitting;
}

// Returns false when the window goes to the tray instead of closing, true when quitting has begun.
// The answer comes at once; the hiding waits for a recording to end and follows even if that
// fails.
bool DesktopShell::onCloseRequested() {
  if (m_trayVisible) {
    rememberBounds();
    // A recording is not left running behind a hidden window.
    const auto hide = [this] {
      if (m_hideWindow && !m_disposed) m_hideWindow();
    };
    if (!m_stopRecording) {
      hide();
      return false;
    }
    m_stopRecording().then(this, hide).onFailed(this, [hide](const std::exception &error) {
      logFailure(QStringLiteral("could not finish the recording: "), error);
      hide();
    });
    return false;
  }
  (void)quit();
  return true;
}

void DesktopShell::rememberBounds() {
  if (!m_rememberBounds) return;
  try {
    m_rememberBounds();
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not remember the window bounds: "), error);
  }
}

void DesktopShell::onWindowEvent(WindowEvent event) {
  if (m_disposed) return;
  switch (event) {
    case WindowEvent::focus:
      if (m_windowShownHook) m_windowShownHook();
      return;
    case WindowEvent::move:
    case WindowEvent::resize: {
      // A drag sends many of these, so saving waits for kBoundsDebounce; moved and resized cancel
      // the wait and save at once.
      Scheduler &scheduler = m_scheduler ? *m_scheduler : QtScheduler::instance();
      m_boundsTimer = scheduler.schedule(kBoundsDebounce, this, [this] {
        rememberBounds();
      });
      return;
    }
    case WindowEvent::moved:
    case WindowEvent::resized:
      m_boundsTimer.cancel();
      rememberBounds();
      return;
  }
}

void DesktopShell::newNoteAnywhere() {
  if (m_disposed) return;
  showAndFocus(false);
  if (m_newNoteHook) m_newNoteHook();
}

std::optional<QString> DesktopShell::setAutostart(bool on) {
  if (!m_autostart) return std::nullopt;
  std::optional<QString> failure = setAutostartEnabled(*m_autostart, on);
  // Read back rather than taken from `on`, so a failed change shows the state that really holds.
  m_autostartEnabled = m_autostart->isEnabled();
  notifyChanged();
  return failure;
}

void DesktopShell::dispose() {
  m_disposed = true;
  m_boundsTimer.cancel();
  disconnect(&m_settings, nullptr, this, nullptr);
  if (m_tray) m_tray->teardown();
  if (m_hotkeys) m_hotkeys->unregisterAll();
  if (m_shutdown) disconnect(m_shutdown, nullptr, this, nullptr);
  // With these two gone a later saveBeforeQuit() skips their steps and still runs the store's last
  // save.
  m_saveBeforeQuit = {};
  m_beforeSaving = {};
  m_stopRecording = {};
  m_newNoteHook = {};
  m_windowShownHook = {};
  m_workspaceCommands.reset();
  m_showWindow = {};
  m_hideWindow = {};
}

}  // namespace tuvo
