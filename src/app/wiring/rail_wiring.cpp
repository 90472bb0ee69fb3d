/*
 * Gives the home view what the rail and the frame around the panes show: key hints, the sidebar's
 * width, update news and the writing streak. Values that change are handed over as lambdas read on
 * demand, each beside an object that tells of changes.
 */
#include "app/wiring/rail_wiring.h"

#include "app/update_button_source.h"
#include "app/update_checker.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/writing_streak.h"
#include "settings/app_settings.h"

namespace tuvo {

RailWiring::RailWiring(AppContext &context) : m_context(context) {}

RailWiring::~RailWiring() = default;

void RailWiring::addViewServices(HomeBuild &home) {
  AppContext &c = m_context;
  HomeViewServices &view = home.view;
  view.closeTabShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::closeTab);
  view.newNoteShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::newNote);
  view.newNoteInNewTabShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::newNoteInNewTab);
  view.toggleSidebarShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::toggleSidebar);
  view.openSettingsShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::openSettings);
  AppSettings &settings = c.settings;
  view.sidebarWidth = [&settings] { return settings.sidebarWidth(); };
  view.setSidebarWidth = [&settings](double width) { settings.setSidebarWidth(width); };
  UpdateChecker &updates = c.updates;
  view.updateInfo = [&updates] {
    RailUpdateInfo info;
    // The version keeps its default when the installed release isn't known.
    if (const auto &installed = updates.installed()) info.version = installed->version;
    info.updateAvailable = updates.hasUpdate();
    return info;
  };
  view.updateNotifier = &updates;
  // Made once and kept here, because the view gets a bare pointer to it; this unit must outlive
  // the view.
  if (!m_updateButton) m_updateButton = std::make_unique<UpdateCheckerButtonState>(updates);
  view.updateState = m_updateButton.get();
  // The streak is counted from the notes and the present time at each call, so the note store
  // joins the rail's notifiers below.
  view.writingStreak = [&notes = c.notes, &clock = c.scheduler.clock()] { return WritingStreak::of(notes, clock.now()); };
  view.railNotifiers.append(&c.notes);
}

}  // namespace tuvo
