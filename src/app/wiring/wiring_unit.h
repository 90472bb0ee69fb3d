#pragma once

#include "ui/home/home_workspace.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/note_pane_editors.h"
#include "ui/home/workspace_key_handlers.h"

namespace tuvo {

// What the home is made of, filled by the units phase by phase.
struct HomeBuild {
  HomePorts ports;
  // Only when the home makes its own note editors (no factory was handed in).
  NotePaneEditors::Options editors;
  HomeSidebarServices list;
  HomeViewServices view;
  WorkspaceKeyHooks keys;
  // Set as the home is made: the workspace before the editors' phase, the editors (when the
  // home makes them) before the list's, the view before its own phase.
  HomeWorkspace *workspace = nullptr;
  NotePaneEditors *paneEditors = nullptr;
  HomeWorkspaceView *homeView = nullptr;
  // What the shell view shows: the view itself, or a unit's widget around it (the key layer).
  QWidget *shown = nullptr;
  // The widget the view is made in, when a unit's widget is to hold it: set before the view's
  // phase. A laid-out tree moved to another parent has every widget polished again under the
  // application's style sheet, so the view is made where it stays.
  QWidget *viewParent = nullptr;
};

// One feature's wiring: made from the AppContext, it connects the feature's views to its
// stores and services and owns what it builds. The entry point runs each phase over every
// unit in its fixed order, and destroys them in reverse.
class WiringUnit {
public:
  WiringUnit() = default;
  WiringUnit(const WiringUnit &) = delete;
  WiringUnit &operator=(const WiringUnit &) = delete;
  virtual ~WiringUnit() = default;

  // What the root is built over; the root and the shell view are made after this.
  virtual void beforeRoot() {}
  // What the workspace asks of the feature; the workspace is made after this.
  virtual void addPorts(HomeBuild &home) { (void)home; }
  // The workspace is made.
  virtual void workspaceMade(HomeBuild &home) { (void)home; }
  // What the note editors take of the feature; the editors are made after this. Runs only
  // when the home makes its own editors.
  virtual void addEditorOptions(HomeBuild &home) { (void)home; }
  // What the notes list shows of the feature.
  virtual void addListServices(HomeBuild &home) { (void)home; }
  // What the workspace's view shows of it, and the keys it adds; the view is made after this.
  virtual void addViewServices(HomeBuild &home) { (void)home; }
  // The view is made; the workspace starts after this.
  virtual void viewMade(HomeBuild &home) { (void)home; }
  // The workspace has started and the window shows it.
  virtual void started() {}
  // The window is about to go: let go of the workspace before anything is destroyed.
  virtual void dispose() {}
};

}  // namespace tuvo
