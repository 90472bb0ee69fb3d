#include "app/home_wiring.h"

#include "app/app_root.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "ui/home/home_workspace.h"

#include <QPointer>

namespace tuvo {

void addMissingSubsystemDefaults(NoteStoreHomeLibrary::Extras &extras) {
  if (!extras.canEdit) extras.canEdit = [](const QString &) { return false; };
  if (!extras.isShared) extras.isShared = [](const QString &) { return false; };
  if (!extras.tasksNoteId) extras.tasksNoteId = [] { return QString(); };
}

HomeWiring::HomeWiring(HomeWorkspace &home, FolderStore &folders, DayTabsStore &dayTabs, AppRoot *root, QObject *parent)
    : QObject(parent), m_home(&home) {
  // Either side may go first: the connections live with the wiring and check the workspace.
  // The workspace itself ignores folder changes until the folders have loaded.
  connect(&folders, &Observable::changed, this, [this] {
    if (HomeWorkspace *shown = m_home) shown->onFoldersChanged();
  });
  connect(&dayTabs, &Observable::changed, this, [this] {
    if (HomeWorkspace *shown = m_home) shown->onDayTabsChanged();
  });
  if (root) {
    connect(root, &AppRoot::lifecycleChanged, this, [this](LifecycleState state) {
      if (HomeWorkspace *shown = m_home) shown->onLifecycleChanged(state == LifecycleState::resumed);
    });
  }
  auto loaded = [this] {
    HomeWorkspace *shown = m_home;
    if (shown && shown->isOnScreen()) shown->onFoldersLoaded();
  };
  // An unreadable folders key loads as no folders; the tabs still reconcile.
  folders.load().then(this, [loaded](bool) { loaded(); }).onFailed(this, loaded);
}

void HomeWiring::setWindowWidth(double width) {
  if (HomeWorkspace *shown = m_home) shown->setWindowWidth(width);
}

}  // namespace tuvo
