#pragma once

#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/tasks_page.h"
#include "ui/settings/views/settings_page.h"

#include <QAbstractButton>

namespace tuvo {

// The settings page opened at a section, once it shows; null when it does not.
inline SettingsPage *openSettingsPage(AppEntry &app, const QString &section) {
  app.openSettings(section);
  spinEvents(100);
  for (SettingsPage *page : app.window()->findChildren<SettingsPage *>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

// The Tasks page reached through the rail's Tasks tile; null when it does not show.
inline TasksPage *openTasksFromRail(AppEntry &app) {
  auto *rail = app.window()->findChild<QAbstractButton *>(QStringLiteral("rail-tasks"));
  if (!rail) return nullptr;
  rail->click();
  spinEvents(100);
  TasksPage *page = app.homeView()->tasksPage();
  return page && page->isVisible() ? page : nullptr;
}

}  // namespace tuvo
