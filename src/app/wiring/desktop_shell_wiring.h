#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <QObject>

#include <memory>

namespace tuvo {

class AppSettingsHomeActions;
class DesktopShell;
class HotkeyFacility;
class QtTrayHost;
class WorkspaceShortcutLayer;

// Shortcuts and the desktop shell: the shell over the window (tray, system-wide hotkeys,
// autostart, the end of session), the workspace's key layer and the actions' key labels.
class DesktopShellWiring final : public QObject, public WiringUnit {
public:
  explicit DesktopShellWiring(AppContext &context);
  ~DesktopShellWiring() override;

  void beforeRoot() override;
  void addPorts(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  void viewMade(HomeBuild &home) override;
  void started() override;
  void dispose() override;

  [[nodiscard]] DesktopShell *shell() const { return m_shell.get(); }

protected:
  // With the tray icon shown, closing hides the window; otherwise it saves and quits.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  AppContext &m_context;
  std::unique_ptr<QtTrayHost> m_trayHost;
  std::unique_ptr<HotkeyFacility> m_hotkeys;
  std::unique_ptr<DesktopShell> m_shell;
  std::unique_ptr<AppSettingsHomeActions> m_actions;
  // The workspace's key layer, the shell view's child, made before the view it holds.
  WorkspaceShortcutLayer *m_keys = nullptr;
};

}  // namespace tuvo
