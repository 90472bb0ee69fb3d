#pragma once

#include "core/observable.h"

#include <QFuture>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AppSettings;
class AutostartEntry;
class JsonFileStore;
class ShortcutSettings;
class SystemShutdownChannel;

// What ties the application to the desktop: the orderly save and quit (also when the session
// ends), the close of the window, the autostart entry and the outside "new note".
class DesktopShell : public Observable {
  Q_OBJECT

public:
  using SaveStep = std::function<QFuture<bool>()>;

  DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent = nullptr);
  ~DesktopShell() override;

  // The root's flush before quitting.
  void setSaveBeforeQuit(SaveStep step) { m_saveBeforeQuit = std::move(step); }
  // Remembers the window's bounds (when given a way to read them) before saving.
  void setRememberBounds(std::function<void()> remember) { m_rememberBounds = std::move(remember); }
  void setNewNoteHook(std::function<void()> hook) { m_newNoteHook = std::move(hook); }
  void setShowWindow(std::function<void()> show) { m_showWindow = std::move(show); }
  void setHideWindow(std::function<void()> hide) { m_hideWindow = std::move(hide); }
  // Set by the tray while its icon shows: closing the window then hides it instead.
  void setTrayVisible(bool visible) { m_trayVisible = visible; }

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
  void newNoteAnywhere();
  // Nothing on success, else the text for the person.
  std::optional<QString> setAutostart(bool on);
  [[nodiscard]] bool autostartSupported() const { return m_autostartSupported; }
  [[nodiscard]] bool autostartEnabled() const { return m_autostartEnabled; }
  [[nodiscard]] ShortcutSettings *shortcuts() const { return m_shortcuts; }
  void dispose();
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
  AppSettings &m_settings;
  JsonFileStore &m_store;
  SaveStep m_saveBeforeQuit;
  std::function<void()> m_rememberBounds;
  std::function<void()> m_newNoteHook;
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
