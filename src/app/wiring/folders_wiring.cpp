/*
 * Puts folders into the home: the notes list, the folder pages, the location over a note and the
 * menus all work on the one folder store. Folder actions from the path and from a card's menu meet
 * in runAction, which needs the home view and does nothing without it; the list gets a copy of the
 * same action services. The folder page borrows its row services from the notes list, so the list
 * services have to be filled in before the view services.
 */
#include "app/wiring/folders_wiring.h"

#include "app/views/app_entry.h"
#include "app/views/window_home_dialogs.h"
#include "app/views/window_home_toasts.h"
#include "editor/note/folder_path.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "ui/home/views/folder_page_view_binding.h"
#include "ui/sidebar/views/folder_picker.h"

#include <QPointer>

namespace tuvo {

// The action services are filled in here because addListServices copies them and runAction passes
// them on; a change made after that copy would not reach the list.
FoldersWiring::FoldersWiring(AppContext &context) : m_context(context) {
  m_actions.toast = [&toasts = context.toasts](const QString &text, bool error, std::function<void()> undo) {
    HomeToast toast;
    toast.text = text;
    toast.error = error;
    // The button appears only when there is something to undo; an error without an undo is plain
    // text.
    if (undo) {
      toast.actionLabel = QStringLiteral("Undo");
      toast.actionId = QStringLiteral("undo-folder");
      toast.action = std::move(undo);
    }
    toasts.show(std::move(toast));
  };
  // A folder's "Move to…" picks its new parent in the searchable folder picker.
  m_actions.pickFolder = [](QWidget *over, const MenuGeometry &anchor, const FolderMovePick &pick,
                            std::function<void(std::optional<std::optional<QString>>)> done) {
    FolderPickerInputs in;
    in.folderStore = pick.store;
    in.currentFolderIds = {pick.currentParent};
    in.movingFolderId = pick.movingFolderId;
    in.canPick = pick.canPick;
    // The outer optional tells a choice from none: a picker that ends without one reports
    // std::nullopt, while a choice reports its folderId as a set value.
    showFolderPicker(over, anchor, std::move(in), [done = std::move(done)](std::optional<FolderChoice> choice) {
      if (choice) done(choice->folderId);
      else done(std::nullopt);
    });
  };
}

void FoldersWiring::runAction(const QString &actionId, const MenuGeometry &anchor, const FolderNode &node) const {
  HomeWorkspaceView *view = m_context.entry.homeView();
  if (!view) return;
  QList<Note> fileable;
  // Drawings are left out, so the action is never offered one as a note to file.
  for (const Note &note : m_context.notes.live()) {
    if (!note->drawing) fileable.append(note);
  }
  runFolderAction(view, actionId, anchor, node, fileable, m_context.folders, m_actions);
}

void FoldersWiring::addPorts(HomeBuild &home) {
  (void)home;
  // Done in the ports stage, so the dialogs know the folders before the workspace is constructed.
  m_context.dialogs.setFolderStore(&m_context.folders);
}

void FoldersWiring::addEditorOptions(HomeBuild &home) {
  FolderStore &folders = m_context.folders;
  home.editors.folderPath = [&folders](const QString &noteId) { return folderPathOf(folders, noteId); };
  // The location over a note opens its innermost folder's page.
  home.editors.openLocation = [&folders, &entry = m_context.entry](const QString &noteId) {
    const QList<FolderNode> path = folderPathOf(folders, noteId);
    HomeWorkspaceView *view = entry.homeView();
    // The path runs from the outermost folder inwards: for a note in Plans inside Work, last() is
    // Plans. A note in no folder has an empty path, and nothing opens.
    if (!path.isEmpty() && view) view->openFolder(path.last().id, false);
  };
}

void FoldersWiring::addListServices(HomeBuild &home) {
  AppContext &c = m_context;
  HomeSidebarServices &list = home.list;
  FolderStore &folders = c.folders;
  AppSettings &settings = c.settings;
  list.foldersPresent = [] { return true; };
  list.folderNamesOf = [&folders](const QString &noteId) {
    QStringList names;
    for (const FolderNode &folder : folderPathOf(folders, noteId)) names << folder.name;
    return names;
  };
  list.folderStore = &folders;
  list.foldersShown = [&settings] { return settings.foldersShown(); };
  list.setFoldersShown = [&settings](bool shown) { settings.setFoldersShown(shown); };
  list.openFolders = [&settings] {
    const QStringList &open = settings.openFolders();
    // Settings keep a list, the notes list wants a set; the copy is a snapshot, and changes go
    // back through setFolderOpen.
    return QSet<QString>(open.cbegin(), open.cend());
  };
  list.setFolderOpen = [&settings](const QString &folderId, bool open) { settings.setOpenFolders(folderId, open); };
  // A new tab opens behind the current one, unless a tab shows the folder already.
  list.showFolder = [&entry = c.entry, workspace = QPointer<HomeWorkspace>(home.workspace)](const QString &folderId,
                                                                                          bool newTab) {
    HomeWorkspace *w = workspace.data();
    if (newTab && w) {
      // The test for an existing tab runs inside the tab change, on the workspace as it is then.
      // Returning false leaves the tabs as they are.
      w->runTabChange({}, [w, folderId] {
        if (w->workspace().tabIndexOfFolder(folderId) >= 0) return false;
        // The flag is true only when no tab is active, so the first tab does come to the front.
        return w->workspace().openFolderInNewTab(folderId, !w->workspace().activeTab().has_value());
      });
      return;
    }
    // Reached for a plain open, or when the workspace is gone; the view then decides, with newTab
    // passed along.
    if (HomeWorkspaceView *v = entry.homeView()) v->openFolder(folderId, newTab);
  };
  // A new folder's page opens in a tab of its own, with the Add notes panel.
  list.onFolderCreated = [&settings, workspace = QPointer<HomeWorkspace>(home.workspace)](const QString &folderId) {
    settings.setAddNotesShown(true);
    HomeWorkspace *w = workspace.data();
    // The panel setting above is stored even if no page opens here, which is the case in any
    // collection other than all notes.
    if (!w || w->currentCollection() != NotesShow::all) return;
    w->runTabChange({}, [w, folderId] {
      if (w->workspace().tabIndexOfFolder(folderId) >= 0) return false;
      // Unlike showFolder, this passes true even when another tab is active, so the new folder's
      // page is the one in front.
      return w->workspace().openFolderInNewTab(folderId, true);
    });
  };
  list.folderActions = m_actions;
}

void FoldersWiring::addViewServices(HomeBuild &home) {
  AppContext &c = m_context;
  FolderStore &folders = c.folders;
  AppSettings &settings = c.settings;
  home.view.notePath = [&folders](const QString &noteId) { return noteLocationParts(folderPathOf(folders, noteId)); };
  home.view.runFolderAction = [this, &folders](const QString &actionId, const QString &folderId, QRectF anchor) {
    // An id that is no longer in the tree is ignored.
    if (const FolderNode *node = folders.tree().node(folderId)) runAction(actionId, MenuGeometry{anchor, {-1, -1}, {}}, *node);
  };
  // The folder page lists its notes as the notes list does.
  const HomeSidebarServices &list = home.list;
  // The services are copied one by one as they stand now. The day lookup, for example, comes from
  // the days wiring during the list stage, which the assembly completes for its units before this
  // stage begins.
  HomeFolderPageServices page;
  page.folders = &folders;
  page.notes = list.notes;
  page.now = list.now;
  page.inTimeZone = list.inTimeZone;
  page.noteDay = list.noteDay;
  page.tagsOf = list.tagsOf;
  page.grouping = list.grouping;
  page.addNotesShown = [&settings] { return settings.addNotesShown(); };
  page.setAddNotesShown = [&settings](bool shown) { settings.setAddNotesShown(shown); };
  // A subfolder card's menu: the folder's actions, without a new folder inside it.
  page.openCardMenu = [this](const FolderNode &node, QPoint at) {
    HomeWorkspaceView *view = m_context.entry.homeView();
    if (!view) return;
    // The callback keeps its own copy of the node, as the reference may not last until the menu is
    // answered. No action id means nothing was chosen.
    showFolderActionsMenu(view, at, node, false, [this, node](std::optional<QString> actionId, const MenuGeometry &anchor) {
      if (actionId) runAction(*actionId, anchor, node);
    });
  };
  page.textScale = list.textScale;
  page.viewMenu = list.viewMenu;
  page.changes = {&c.notes, &settings, &c.tags};
  // The page's rows offer the notes list's menu.
  page.noteMenu = [workspace = home.workspace, rows = list](const QStringList &ids) {
    return HomeSidebarBinding::noteMenuConfig(*workspace, rows, ids);
  };
  // The page services are captured by value, since the HomeBuild does not outlive the build.
  home.view.folderPage = [workspace = home.workspace, page](const QString &folderId, QWidget *existing, QWidget *parent) {
    return HomeFolderPageBinding::pageFor(*workspace, page, folderId, existing, parent);
  };
  // Null when the editors were supplied through the options instead of made by the assembly. The
  // connection ends with the editors.
  if (NotePaneEditors *editors = home.paneEditors)
    QObject::connect(&folders, &Observable::changed, editors, &NotePaneEditors::refreshLocations);
}

}  // namespace tuvo
