#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

class QWidget;

namespace tuvo {

class MenuBarPanelChannel;
class QtPanelHost;
class TaskListController;

// The menu-bar panel: its host window and channel on the desktop shell, and its content for
// each showing over the notes, the tasks and the recorder.
class MenuBarPanelWiring final : public WiringUnit {
public:
  explicit MenuBarPanelWiring(AppContext &context);
  ~MenuBarPanelWiring() override;

  void beforeRoot() override;
  void dispose() override;

private:
  // The panel's content for one showing, inside the panel's window.
  void buildPanel(QWidget &window);

  AppContext &m_context;
  std::unique_ptr<QtPanelHost> m_host;
  std::unique_ptr<MenuBarPanelChannel> m_panel;
  // The panel's task list; it outlives the panel's window.
  std::unique_ptr<TaskListController> m_tasks;
};

}  // namespace tuvo
