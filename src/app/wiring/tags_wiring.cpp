/*
 * Gives the notes list its tag chips and View menu, and the home view its tag pickers and tag
 * rows. The list callbacks work out their answer on each call from plain references and pointers,
 * so the stores and the workspace must outlive them. The picker and row factories hold QPointers
 * instead and return null once the workspace or the tag store is gone.
 */
#include "app/wiring/tags_wiring.h"

#include "app/views/window_home_toasts.h"
#include "core/time/clock.h"
#include "kit/views/popover.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "ui/home/notes_filter_menu_model.h"
#include "ui/home/tag_picker_scope.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/note_tag_row.h"
#include "ui/sidebar/views/tag_picker_list.h"

#include <QPointer>

namespace tuvo {

void TagsWiring::addListServices(HomeBuild &home) {
  AppContext &c = m_context;
  TagStore &tags = c.tags;
  AppSettings &settings = c.settings;
  home.list.tagsOf = [&tags](const QString &noteId) {
    QList<NoteTagView> shown;
    for (const Tag &tag : tags.tagsOf(noteId)) shown.append({tagColourByName(tag.colour.v), tag.name.v});
    return shown;
  };
  // Copies the workspace and library pointers out of home, so the callback does not depend on home
  // itself still existing when the menu opens.
  home.list.viewMenu = [&c, &tags, &settings, hiddenKey = shortcutLabelOf(c.shortcuts, ShortcutAction::toggleHiddenFolder),
                        workspace = home.workspace, library = home.ports.library] {
    ViewMenuSettings view;
    view.hiddenFolderVisible = settings.hiddenFolderVisible();
    const QString hidden = hiddenKey();
    // An empty label leaves hiddenShortcut unset.
    if (!hidden.isEmpty()) view.hiddenShortcut = hidden;
    view.grouping = settings.notesGrouping();
    view.setGrouping = [&settings](NotesGrouping grouping) { settings.setNotesGrouping(grouping); };
    // Taken from the clock each time the menu is built, so the day is right even when the app has
    // been running past midnight.
    view.today = settings.dayOf(c.scheduler.clock().now());
    ViewMenuInputs in =
        viewMenuInputsOf(*workspace, *library, view, tagFilterMenuEntries(workspaceTagEntries(*workspace, tags)));
    in.tagStore = &tags;
    in.undoToast = [&toasts = c.toasts](const QString &text, std::function<void()> undo) {
      HomeToast toast;
      toast.text = text;
      toast.actionLabel = QStringLiteral("Undo");
      toast.actionId = QStringLiteral("undo-delete-tag");
      toast.action = std::move(undo);
      toasts.show(std::move(toast));
    };
    return in;
  };
}

void TagsWiring::viewMade(HomeBuild &home) {
  const QPointer<HomeWorkspace> workspace(home.workspace);
  const QPointer<TagStore> tags(&m_context.tags);
  new TagsScope(
      [workspace, tags](const QStringList &noteIds, std::function<void()> done) -> QWidget * {
        HomeWorkspace *w = workspace.data();
        TagStore *store = tags.data();
        return w && store ? makeTagPickerPanel(workspaceTagPickerScope(*w, *store), noteIds, std::move(done)) : nullptr;
      },
      home.homeView,
      [workspace, tags](const QString &noteId) -> QWidget * {
        HomeWorkspace *w = workspace.data();
        TagStore *store = tags.data();
        if (!w || !store) return nullptr;
        return new NoteTagRow(workspaceTagPickerScope(*w, *store), noteId, [workspace](const QString &tagId) {
          // Checked again at the click, because the row may still be on screen after the workspace
          // has gone.
          if (HomeWorkspace *shown = workspace.data()) shown->showNotesWithTag(tagId);
        });
      });
}

}  // namespace tuvo
