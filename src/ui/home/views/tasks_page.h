#pragma once

#include "kit/theme/ui_theme.h"
#include "tasks/views/task_details_sheet.h"
#include "tasks/views/tasks_sidebar.h"
#include "tasks/views/tasks_view.h"

#include <QPointer>

namespace tuvo {

class HomeWorkspace;
class Scheduler;
class TaskHints;
class TaskListController;
class TasksBandTitle;
class TasksProgressHeader;
class TasksSidebar;

struct TasksPageServices {
  // The one-time hints; none: the how-it-works card shows and "Got it" only hides it for now.
  TaskHints *hints = nullptr;
  TaskImageSource *images = nullptr;
  std::function<QString()> newNoteShortcut;  // "Ctrl + N", empty when unbound
  std::function<QString()> findShortcut;
  std::function<void()> openFinder;
  Scheduler *scheduler = nullptr;
  double textScale = 1;
};

// The Tasks space of the window: the Tasks view with its header, and the sidebar of filters
// that stands in for the notes list.
class TasksPage final : public QWidget {
  Q_OBJECT

public:
  TasksPage(HomeWorkspace &home, TaskListController &controller, TasksPageServices services,
            QWidget *parent = nullptr);
  ~TasksPage() override;

  [[nodiscard]] TasksView *view() const { return m_view; }
  // The theme the page was built with.
  [[nodiscard]] const UiThemePtr &theme() const { return m_theme; }
  [[nodiscard]] double textScale() const { return m_services.textScale; }
  // Owned by the page; the workspace view places it in the sidebar.
  [[nodiscard]] TasksSidebar *sidebar() const { return m_sidebar; }
  [[nodiscard]] TasksBandTitle *bandTitle() const { return m_band; }
  [[nodiscard]] TasksProgressHeader *progress() const { return m_progress; }
  // The workspace changed: its filter, the notes.
  void sync();

  // Ctrl+Return: the Do now task is done.
  bool completeDoNow();

private:
  void syncSidebar();
  [[nodiscard]] bool hintUnseen() const;

  HomeWorkspace &m_home;
  TaskListController &m_controller;
  TasksPageServices m_services;
  UiThemePtr m_theme;
  TaskViewEnv m_env;
  QWidget *m_headerRow;
  TasksBandTitle *m_band;
  TasksProgressHeader *m_progress;
  TasksView *m_view;
  QPointer<TasksSidebar> m_sidebar;
  bool m_gotIt = false;
};

}  // namespace tuvo
