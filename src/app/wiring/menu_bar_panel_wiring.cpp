/*
 * Sets up the panel's host and channel in beforeRoot and fills the panel's window later, when the
 * host calls buildPanel with it. Host and channel are linked both ways, and the desktop shell, if
 * there is one, gets the channel too. The panel's actions don't reach the workspace directly: they
 * go through the shell, which runs them with a set of WorkspaceCommands. The channel and the task
 * controller belong to this unit and the panel gets bare pointers to them, so both must outlive
 * the panel's window.
 */
#include "app/wiring/menu_bar_panel_wiring.h"

#include "app/app_voice_recorder.h"
#include "app/desktop_shell.h"
#include "app/views/app_entry.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/views/qt_panel_host.h"
#include "tasks/task_list_controller.h"
#include "ui/home/home_workspace.h"
#include "ui/menubar/views/menu_bar_panel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace tuvo {

MenuBarPanelWiring::MenuBarPanelWiring(AppContext &context) : m_context(context) {}

MenuBarPanelWiring::~MenuBarPanelWiring() = default;

void MenuBarPanelWiring::beforeRoot() {
  m_host = std::make_unique<QtPanelHost>(m_context.entry.isWayland());
  m_host->setContent([this](QWidget &window) { buildPanel(window); });
  // The shell is asked at each call, so an icon that appears or moves later is still found;
  // without a shell there is no anchor.
  m_host->setAnchor([&entry = m_context.entry]() -> std::optional<QRect> {
    const DesktopShell *shell = entry.shell();
    return shell ? shell->trayIconGeometry() : std::nullopt;
  });
  m_panel = std::make_unique<MenuBarPanelChannel>(*m_host, m_context.scheduler);
  m_host->setChannel(m_panel.get());
  if (DesktopShell *shell = m_context.entry.shell()) shell->setPanel(m_panel.get());
}

void MenuBarPanelWiring::dispose() {
  if (m_tasks) m_tasks->dispose();
}

void MenuBarPanelWiring::buildPanel(QWidget &window) {
  AppContext &c = m_context;
  AppEntry &entry = c.entry;
  const auto canEdit = [&entry](const Note &note) {
    const HomeWorkspace *workspace = entry.home();
    return workspace && workspace->canEdit(note->id);
  };
  // Made at the first showing and kept for the later ones. It keeps the canEdit of that first
  // call, which stays right because the lambda looks the workspace up each time instead of holding
  // it.
  if (!m_tasks) m_tasks = std::make_unique<TaskListController>(canEdit, c.tasks, c.notes, c.scheduler.clock());
  // Every panel action first hides the panel and brings the window forward.
  const auto inWorkspace = [&entry](std::function<void(const WorkspaceCommands &)> action) {
    if (DesktopShell *shell = entry.shell()) shell->runInWorkspace(action);
  };
  MenuBarPanelInputs in;
  in.channel = m_panel.get();
  in.notes = &c.notes;
  in.tasks = m_tasks.get();
  in.settings = &c.settings;
  in.shortcuts = &c.shortcuts;
  in.canEdit = canEdit;
  // The empty action is enough: bringing the window forward is already part of running anything in
  // the workspace.
  in.workspace.showApp = [inWorkspace] { inWorkspace([](const WorkspaceCommands &) {}); };
  in.workspace.openFinder = [inWorkspace] {
    inWorkspace([](const WorkspaceCommands &commands) {
      if (commands.openFinder) commands.openFinder();
    });
  };
  in.workspace.openNote = [inWorkspace](const QString &id) {
    inWorkspace([id](const WorkspaceCommands &commands) {
      if (commands.openNote) commands.openNote(id);
    });
  };
  in.workspace.showNote = [inWorkspace](const QString &id) {
    inWorkspace([id](const WorkspaceCommands &commands) {
      if (commands.showNote) commands.showNote(id);
    });
  };
  in.workspace.showTasks = [inWorkspace] {
    inWorkspace([](const WorkspaceCommands &commands) {
      if (commands.showTasks) commands.showTasks();
    });
  };
  // The panel offers its own key only while the desktop holds it for us (with the tray icon).
  in.isHotkeyTaken = [&entry](ShortcutAction action) {
    const DesktopShell *shell = entry.shell();
    // With no shell nothing can hold a key, so every action counts as taken. Otherwise the panel's
    // own key is tested the other way round from the rest: not held means taken.
    if (!shell) return true;
    return action == ShortcutAction::openMenuBarPanel ? !shell->isHotkeyHeld(action) : shell->isHotkeyTaken(action);
  };
  in.recorder = c.voiceRecorder ? &c.voiceRecorder->recorder() : nullptr;
  in.clock = &c.scheduler.clock();
  in.scheduler = &c.scheduler;
  in.appImage = trayIconPath(QCoreApplication::applicationDirPath(), AutostartEntry().isInContainer());
  window.setAttribute(Qt::WA_TranslucentBackground);
  auto *column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  // Stretch 0 with top alignment keeps the panel at its own height instead of spreading it over
  // the window.
  column->addWidget(new MenuBarPanel(std::move(in), &window), 0, Qt::AlignTop);
}

}  // namespace tuvo
