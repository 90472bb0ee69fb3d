#pragma once

#include "ui/home/store_home_ports.h"

#include <QObject>
#include <QPointer>

namespace tuvo {

class AppRoot;
class DayTabsStore;
class FolderStore;
class HomeWorkspace;

// The root's answers to what the home workspace asks of subsystems this build does not have:
// no sharing controller (a note of a space is not the person's to edit, and none counts as
// another space's note) and no task tracker (no tasks note).
void addMissingSubsystemDefaults(NoteStoreHomeLibrary::Extras &extras);

// Keeps the home workspace in step with the stores and the application around it: the folder
// store's load and changes, the saved order of day tabs, the lifecycle and the window width.
class HomeWiring final : public QObject {
  Q_OBJECT

public:
  // Made once the workspace has started; `root` may be null (no lifecycle then). Starts the
  // folder store's load, which the entry point may already have started: both get the same load.
  HomeWiring(HomeWorkspace &home, FolderStore &folders, DayTabsStore &dayTabs, AppRoot *root,
             QObject *parent = nullptr);

  void setWindowWidth(double width);

private:
  QPointer<HomeWorkspace> m_home;
};

}  // namespace tuvo
