/*
 * Connects the main window, the workspace and the application settings to the desktop shell. The
 * shell is made before the root and gets callbacks over the window; the key layer is made later as
 * the parent of the workspace view and then takes the view's place as what is shown. Once the home
 * stands, the shell gets its workspace commands and is started. From then on window events reach
 * the shell through an event filter, and shell requests reach the workspace through guarded
 * pointers that do nothing after it is gone.
 */
#include "app/wiring/desktop_shell_wiring.h"

#include "app/desktop_shell.h"
#include "app/views/app_entry.h"
#include "app/views/app_shell_view.h"
#include "kit/views/focus_return.h"
#include "kit/views/overlay_layer.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/system_hotkeys.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/views/qt_tray_host.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "platform/qt_window_manager.h"
#include "settings/app_settings.h"
#include "settings/window_placement.h"
#include "ui/home/app_settings_home_actions.h"
#include "ui/home/workspace_key_handlers.h"
#include "platform/desktop/views/keyboard_router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tuvo {

namespace {

// A new note's editor takes the focus a frame later: what is typed meanwhile goes there.
WorkspaceShortcutActions withTypeAhead(WorkspaceShortcutActions actions) {
  // An empty action stays empty: a wrapper around it would look set and yet have nothing to call.
  if (actions.newNote) {
    actions.newNote = [next = std::move(actions.newNote)] {
      KeyboardRouter::install();
      next();
    };
  }
  return actions;
}

}  // namespace

DesktopShellWiring::DesktopShellWiring(AppContext &context) : m_context(context) {}

DesktopShellWiring::~DesktopShellWiring() = default;

// From here on closing, moving or resizing the window no longer reaches the shell.
void DesktopShellWiring::dispose() { m_context.window.removeEventFilter(this); }

void DesktopShellWiring::beforeRoot() {
  AppContext &c = m_context;
  m_shell = std::make_unique<DesktopShell>(c.settings, c.settingsFile);
  m_shell->setScheduler(c.options.scheduler);
  // The shell may still ask while the window goes.
  const QPointer<QWidget> window(&c.window);
  m_shell->setRememberBounds([&c, window] {
    // A maximised or full-screen window keeps the bounds it will return to.
    const QWidget *shown = window.data();
    // Nothing is saved either when the window is gone or has no native handle.
    if (!shown || !shown->windowHandle() || (shown->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    c.settings.saveWindowBounds(currentWindowBounds(c.settings, c.windowManager, c.entry.isWayland()));
  });
  m_shell->setShowWindow([window] {
    QWidget *shown = window.data();
    if (!shown) return;
    // Restored from minimised as it was: a maximised window stays maximised.
    if (shown->isMinimized()) shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    // A hidden window has to be shown before it can be raised and given the focus.
    shown->show();
    shown->raise();
    shown->activateWindow();
  });
  m_shell->setHideWindow([window] {
    if (QWidget *shown = window.data()) shown->hide();
  });
  // The first answer is whether the window is visible, the second whether it is also the active
  // one. Qt counts a minimised window as visible, so it passes the first test.
  m_shell->setWindowState(
      [window] {
        const QWidget *shown = window.data();
        return shown && shown->isVisible();
      },
      [window] {
        const QWidget *shown = window.data();
        return shown && shown->isVisible() && shown->isActiveWindow();
      });
  m_shell->setIsWayland(c.entry.isWayland());
  // The shell gets raw pointers to the tray host and the hotkeys. Both are declared before the
  // shell in the class, so they are destroyed after it; keep that order.
  m_trayHost = std::make_unique<QtTrayHost>();
  m_shell->setTrayHost(m_trayHost.get(),
                       trayIconPath(QCoreApplication::applicationDirPath(), AutostartEntry().isInContainer()));
  m_hotkeys = makeDesktopHotkeys();
  m_shell->setHotkeyFacility(m_hotkeys.get());
  c.window.installEventFilter(this);
}

void DesktopShellWiring::addPorts(HomeBuild &home) {
  m_actions = std::make_unique<AppSettingsHomeActions>(
      m_context.settings, [&shortcuts = m_context.shortcuts](const QString &action) { return shortcuts.labelFor(action); });
  home.ports.actions = m_actions.get();
}

void DesktopShellWiring::addViewServices(HomeBuild &home) {
  AppSettings &settings = m_context.settings;
  home.keys.zoomIn = [&settings] { (void)settings.zoomIn(); };
  home.keys.zoomOut = [&settings] { (void)settings.zoomOut(); };
  home.keys.resetZoom = [&settings] { (void)settings.resetZoom(); };
  home.keys.toggleResults = [&settings] { (void)settings.toggleResultsVisible(); };
  home.keys.toggleAlwaysOnTop = [&settings] { settings.setAlwaysOnTop(!settings.alwaysOnTop()); };
  // The shell pointer is copied now, so beforeRoot must have run; otherwise the hook holds null
  // and does nothing.
  home.keys.openMenuBarPanel = [shell = m_shell.get()] {
    if (shell) shell->toggleMenuBarPanel();
  };
  // The key layer is made first, where the shell view shows it, and the view inside it.
  m_keys = new WorkspaceShortcutLayer(nullptr, {}, m_context.shortcuts, m_context.shellView);
  // The view is constructed with this parent, so it has to be set before the assembly makes the
  // view.
  home.viewParent = m_keys;
}

void DesktopShellWiring::viewMade(HomeBuild &home) {
  HomeWorkspace &workspace = *home.workspace;
  WorkspaceShortcutLayer *keys = m_keys;
  // The layer wraps whatever is shown at this point and becomes the shown widget itself below, so
  // a unit that runs later finds the layer there and not the bare view.
  keys->setChild(home.shown);
  // Bound once now for the first state, then again on each workspace change. The later calls use a
  // copy of home.keys, because the HomeBuild is a local of the assembly and is gone by then.
  keys->setActions(withTypeAhead(workspaceKeyHandlers(workspace, home.keys)));
  // Which keys are bound follows the workspace: tabs, panes, collections and destinations.
  connect(&workspace, &HomeWorkspace::changed, keys,
          [keys, &workspace, hooks = home.keys] { keys->setActions(withTypeAhead(workspaceKeyHandlers(workspace, hooks))); });
  home.shown = keys;
  OverlayLayer::of(&m_context.window)->setRestingFocus(keys);
  // Keys typed after a dialog, a popup or a screen ends go where they went before.
  FocusReturn::watch(&m_context.window);
}

void DesktopShellWiring::started() {
  AppEntry &entry = m_context.entry;
  // Read here and not earlier, as the workspace is made after beforeRoot has run.
  QPointer<HomeWorkspace> ws(entry.home());
  WorkspaceCommands commands;
  commands.newTask = [ws](const QString &text) {
    if (HomeWorkspace *w = ws.data()) w->showTasksAndAdd(text);
  };
  commands.openSettings = [&entry] { entry.openSettings({}); };
  commands.openFinder = [&entry] { entry.openFinder(); };
  commands.openNote = [ws](const QString &id) {
    if (HomeWorkspace *w = ws.data()) w->openNoteById(id);
  };
  commands.showNote = [ws](const QString &id) {
    HomeWorkspace *w = ws.data();
    if (!w) return;
    // Unlike openNote, this leaves whatever space is shown and goes to Notes first.
    w->showSpace(LibrarySpace::notes);
    // Opened once Notes has been laid out again.
    QTimer::singleShot(0, w, [ws, id] {
      // The timer is bound to the workspace as its context, so a call still pending when the
      // workspace goes is dropped.
      if (HomeWorkspace *again = ws.data()) again->openNoteById(id);
    });
  };
  commands.showTasks = [ws] {
    if (HomeWorkspace *w = ws.data()) w->showSpace(LibrarySpace::tasks);
  };
  m_shell->setWorkspaceCommands(std::move(commands));
  m_shell->setNewNoteHook([ws] {
    // The new note's editor takes the focus a frame later; what is typed meanwhile goes there.
    KeyboardRouter::install();
    if (HomeWorkspace *w = ws.data()) (void)w->newNote();
  });
  // Started last, with the window callbacks, tray, hotkeys and workspace commands in place for
  // whatever the shell asks first.
  m_shell->start(m_context.options.shutdown, m_context.options.autostart, &m_context.shortcuts);
}

bool DesktopShellWiring::eventFilter(QObject *watched, QEvent *event) {
  if (watched != &m_context.window || !m_shell) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      // False means the window is not to close now. The event is both ignored and swallowed:
      // ignoring tells Qt to leave the window open, and returning true keeps the window's own
      // close handler from running.
      if (!m_shell->onCloseRequested()) {
        event->ignore();
        return true;
      }
      break;
    case QEvent::Move:
      // Moves, resizes and activation are only reported; they go on to the window as usual.
      m_shell->onWindowEvent(DesktopShell::WindowEvent::move);
      break;
    case QEvent::Resize:
      m_shell->onWindowEvent(DesktopShell::WindowEvent::resize);
      break;
    case QEvent::WindowActivate:
      m_shell->onWindowEvent(DesktopShell::WindowEvent::focus);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
