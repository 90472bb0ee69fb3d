#pragma once

#include <QFuture>
#include <QObject>

#include <functional>

namespace tuvo {

class AppSettings;
class JsonFileStore;

// The part of the desktop shell the root hands its quit step to: before the application
// quits it remembers the window bounds and runs the root's save step. Hotkeys, tray and the
// menu-bar panel belong to the desktop shell's own subsystem.
class DesktopShell : public QObject {
  Q_OBJECT

public:
  using SaveStep = std::function<QFuture<bool>()>;

  DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent = nullptr);

  void setSaveBeforeQuit(SaveStep step) { m_saveBeforeQuit = std::move(step); }
  // Remembers the window's bounds (when given a way to read them) before saving.
  void setRememberBounds(std::function<void()> remember) { m_rememberBounds = std::move(remember); }
  void start();
  // False when the changes did not reach the disk, after one retry; the failure is logged
  // as "could not finish saving before quit: ".
  QFuture<bool> saveBeforeQuit();
  void dispose();
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
  AppSettings &m_settings;
  JsonFileStore &m_store;
  SaveStep m_saveBeforeQuit;
  std::function<void()> m_rememberBounds;
  bool m_disposed = false;
};

}  // namespace tuvo
