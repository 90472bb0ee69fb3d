#pragma once

#include "core/observable.h"
#include "core/time/scheduler.h"
#include "platform/menu_bar_panel_channel.h"

#include <QFuture>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AppSettings;
class AutostartEntry;
class HotkeyFacility;

class SystemHotkeys;
class TrayHost;
class TrayIcon;
struct KeyCombo;
enum class ShortcutAction;
class JsonFileStore;
class ShortcutSettings;
class SystemShutdownChannel;

// What the home workspace lets the shell and the menu-bar panel do while it is shown.
struct WorkspaceCommands {
  std::function<void(const QString &text)> newTask;  // shows Tasks and adds; empty text focuses the field
  std::function<void()> openSettings;
  std::function<void()> openFinder;
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const QString &noteId)> showNote;  // Notes first, then the note
  std::function<void()> showTasks;
};

// What ties the application to the desktop: the orderly save and quit (also when the session
// ends), the close of the window, the autostart entry and the outside "new note".
class DesktopShell : public Observable {
  Q_OBJECT

public:
  using SaveStep = std::function<QFuture<bool>()>;
  // What the window reports while it moves or is resized (`move`, `resize`) and once that has
  // ended (`moved`, `resized`); Qt only reports the first two.
  enum class WindowEvent { focus, move, resize, moved, resized };
  static constexpr std::chrono::milliseconds kBoundsDebounce{180};

  DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent = nullptr);
  ~DesktopShell() override;

  // The root's flush before quitting.
  void setSaveBeforeQuit(SaveStep step) { m_saveBeforeQuit = std::move(step); }
  // Files written before the root's flush (the task documents before the settings file that
  // anchors them), whoever quits: the window, the tray or the end of the session.
  void setBeforeSaving(std::function<QFuture<void>()> step) { m_beforeSaving = std::move(step); }
  // Finishes a running recording; the window hides to the tray only once it has.
  void setStopRecording(std::function<QFuture<void>()> stop) { m_stopRecording = std::move(stop); }
  // Remembers the window's bounds (when given a way to read them) before saving.
  void setRememberBounds(std::function<void()> remember) { m_rememberBounds = std::move(remember); }
  void setNewNoteHook(std::function<void()> hook) { m_newNoteHook = std::move(hook); }
  void setWindowShownHook(std::function<void()> hook) { m_windowShownHook = std::move(hook); }
  // Registered by the home workspace when it starts; none while it is not shown.
  void setWorkspaceCommands(std::optional<WorkspaceCommands> commands) { m_workspaceCommands = std::move(commands); }
  [[nodiscard]] bool hasWorkspaceCommands() const { return m_workspaceCommands.has_value(); }
  // Hides the menu-bar panel, shows the window without focusing the editor, then runs
  // `action` on the workspace's commands when the workspace has registered them.
  void runInWorkspace(const std::function<void(const WorkspaceCommands &)> &action);
  // Times the bounds while the window moves; the application's timers when not given.
  void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
  void setShowWindow(std::function<void()> show) { m_showWindow = std::move(show); }
  void setHideWindow(std::function<void()> hide) { m_hideWindow = std::move(hide); }
  // Set by the tray while its icon shows: closing the window then hides it instead.
  void setTrayVisible(bool visible) { m_trayVisible = visible; }
  // Whether the window is shown, and shown and focused (for the "open" hotkey's toggle).
  void setWindowState(std::function<bool()> visible, std::function<bool()> active) {
    m_windowVisible = std::move(visible);
    m_windowActive = std::move(active);
  }
  // The desktop's facilities, given before start; without them there is no tray and every
  // system-wide hotkey is refused.
  void setTrayHost(TrayHost *host, const QString &iconPath);
  void setHotkeyFacility(HotkeyFacility *facility);
  void setIsWayland(bool wayland) { m_isWayland = wayland; }
  [[nodiscard]] bool isWayland() const { return m_isWayland; }
  void setPanel(MenuBarPanelChannel *panel) { m_panel = panel; }

  // Listens to the channel; refreshes the autostart entry and turns it on once per settings
  // file. Either may be null.
  void start(SystemShutdownChannel *shutdown = nullptr, AutostartEntry *autostart = nullptr,
             ShortcutSettings *shortcuts = nullptr);
  // False when the changes did not reach the disk, after one retry; the failure is logged
  // as "could not finish saving before quit: ". A call while one runs shares it.
  QFuture<bool> saveBeforeQuit();
  // Saves, then asks the channel to end with 0, or 1 when the save failed. Runs once.
  QFuture<void> quit();
  // The window's close: true when it may close (the application then quits).
  bool onCloseRequested();
  // Bounds are kept 180 ms after the last move or resize, at once when it has ended.
  void onWindowEvent(WindowEvent event);
  void newNoteAnywhere();
  void showAndFocus(bool focusEditor = true);
  // Hides a shown and focused window, else shows and focuses it.
  void toggleWindow();
  // The menu-bar panel when the desktop can show it, else the window.
  void toggleMenuBarPanel();
  // Shows or removes the tray icon as "keepRunningInBackground.v1" and the tray host say.
  void applyTray();
  [[nodiscard]] bool trayVisible() const { return m_trayVisible; }
  [[nodiscard]] bool hasTrayHost() const { return m_hasTrayHost; }
  // Nothing until the shell has asked the desktop at start.
  [[nodiscard]] std::optional<bool> trayHostAnswer() const {
    return m_trayHostAsked ? std::optional<bool>(m_hasTrayHost) : std::nullopt;
  }
  // Nothing, or "That shortcut is already used by your desktop or another app.".
  std::optional<QString> registerHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo);
  // From the shortcut settings: keeps the answer as the shell's hotkey error.
  std::optional<QString> reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo);
  [[nodiscard]] bool isHotkeyTaken(ShortcutAction action) const;
  // Whether the desktop holds the action's key for this application now.
  [[nodiscard]] bool isHotkeyHeld(ShortcutAction action) const;
  // Where the tray shows its icon, when the icon shows and the tray tells.
  [[nodiscard]] std::optional<QRect> trayIconGeometry() const;
  [[nodiscard]] const std::optional<QString> &hotkeyError() const { return m_hotkeyError; }
  // Nothing on success, else the text for the person.
  std::optional<QString> setAutostart(bool on);
  [[nodiscard]] bool autostartSupported() const { return m_autostartSupported; }
  [[nodiscard]] bool autostartEnabled() const { return m_autostartEnabled; }
  [[nodiscard]] ShortcutSettings *shortcuts() const { return m_shortcuts; }
  void dispose();
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
  void rememberBounds();

  AppSettings &m_settings;
  JsonFileStore &m_store;
  SaveStep m_saveBeforeQuit;
  std::function<QFuture<void>()> m_beforeSaving;
  std::function<QFuture<void>()> m_stopRecording;
  std::function<void()> m_rememberBounds;
  std::function<void()> m_newNoteHook;
  std::function<void()> m_windowShownHook;
  std::optional<WorkspaceCommands> m_workspaceCommands;
  std::function<bool()> m_windowVisible;
  std::function<bool()> m_windowActive;
  Scheduler *m_scheduler = nullptr;
  std::unique_ptr<TrayIcon> m_tray;
  TrayHost *m_trayHost = nullptr;
  QPointer<MenuBarPanelChannel> m_panel;
  std::unique_ptr<SystemHotkeys> m_hotkeys;
  std::optional<QString> m_hotkeyError;
  // A refusal at start stops the later keys (the panel's too) until a key is set again.
  bool m_keysStoppedAtStart = false;
  std::optional<bool> m_trayWanted;
  bool m_hasTrayHost = false;
  bool m_trayHostAsked = false;
  bool m_isWayland = false;
  TimerHandle m_boundsTimer;
  std::function<void()> m_showWindow;
  std::function<void()> m_hideWindow;
  QPointer<SystemShutdownChannel> m_shutdown;
  AutostartEntry *m_autostart = nullptr;
  ShortcutSettings *m_shortcuts = nullptr;
  std::optional<QFuture<bool>> m_saving;
  std::optional<QFuture<void>> m_quitting;
  bool m_trayVisible = false;
  bool m_autostartSupported = false;
  bool m_autostartEnabled = false;
  bool m_disposed = false;
};

}  // namespace tuvo
