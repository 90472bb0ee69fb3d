#pragma once

#include "ui/home/home_ports.h"
#include "settings/settings_rules.h"
#include "ui/home/pane_rules.h"
#include "kit/menu_model.h"
#include "kit/path_row_plan.h"
#include "kit/views/page_title.h"
#include "model/writing_streak.h"
#include "ui/sidebar/account_button_model.h"
#include "ui/sidebar/rail_model.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tuvo {

class RecordingBar;
class SidebarLayout;

class HomeEditorsRelay;
class HomeWorkspace;
class NavigationRail;
class NoteEditor;
class NotesPageHeader;
class Observable;
class SaveIndicator;
class UpdateButtonState;
class SyncStatusBadge;
class InlineSaveStatus;
class PaneEditorFactory;
class PanesArea;
class PointerScopeBinding;
class AnimatedReveal;
class Scheduler;
class TaskHints;
class TaskImageSource;
class TasksPage;
class NoteTabStrip;

// What the main window's workspace needs beside the headless model. Every member may be
// left empty; the view then offers less (no sidebar, no shortcut hints, plain editors).
struct HomeViewServices {
  HomeLibrary *library = nullptr;  // required: titles and existence of notes
  PaneEditorFactory *editors = nullptr;
  // The notes list shown in the sidebar; the view takes ownership.
  QWidget *notesList = nullptr;
  // "sidebar.v1": read once, written on every divider drag.
  std::function<double()> sidebarWidth;
  std::function<void(double)> setSidebarWidth;
  // By default the workspace's own notes-list flag.
  std::function<bool()> notesListOpen;
  std::function<void(bool)> setNotesListOpen;
  // Display texts of the bound key combinations ("Ctrl + W"), empty when unbound.
  std::function<QString()> closeTabShortcut;
  std::function<QString()> newNoteShortcut;
  std::function<QString()> newNoteInNewTabShortcut;
  std::function<QString()> toggleSidebarShortcut;
  std::function<QString()> openSettingsShortcut;
  // True while the Drawings destination is shown; by default the workspace's own flag.
  std::function<bool()> drawingsDestination;
  // The workspace's new-note operation; by default the model's createNote().
  std::function<void()> newNote;
  // Pointed at the panes area while the view lives.
  HomeEditorsRelay *editorsRelay = nullptr;
  // The folders holding a note, outermost first; none: pages show no folder path.
  std::function<QList<PathPart>(const QString &noteId)> notePath;
  // Builds the day strip that stands in for the page title on the notes page and folder
  // pages; none: the title is shown there too.
  std::function<QWidget *(QWidget *parent)> makeDayStrip;
  // The settings page at a section ("account") or at its start (empty).
  std::function<void(const QString &section)> openSettings;
  // The running version and offered update; the rail rebuilds when `updateNotifier` changes.
  std::function<RailUpdateInfo()> updateInfo;
  Observable *updateNotifier = nullptr;
  // What the header's update button follows; none: no update button.
  UpdateButtonState *updateState = nullptr;
  // The rail's foot: the signed-in person, the sync state (none while no sync engine runs)
  // and the writing streak; the rail rebuilds when one of `railNotifiers` changes.
  std::function<std::optional<SessionUser>()> accountUser;
  std::function<std::optional<sync::SyncStatus>()> accountSyncStatus;
  std::function<WritingStreak()> writingStreak;
  QList<Observable *> railNotifiers;
  // Without a task list there is no Tasks destination.
  std::function<bool()> tasksAvailable;
  // What the Tasks page reads besides the workspace's controller; none: hints unseen for the
  // run, pictures as placeholders, no search from its sidebar.
  TaskHints *taskHints = nullptr;
  TaskImageSource *taskImages = nullptr;
  std::function<QString()> findShortcut;
  std::function<void()> openFinder;
  Scheduler *scheduler = nullptr;
  // Pending invitations; none while no sharing service runs.
  std::function<std::optional<int>()> invitationCount;
  // The settings file's save state, shown in the page header; none: no save state there.
  SaveIndicator *saveIndicator = nullptr;
  // The person's text scale: the save state's slot widens with it.
  double textScale = 1;
  // The assistant's toggle for the header's right end; none without an assistant.
  std::function<QWidget *(QWidget *parent)> makeAssistantToggle;
  // What stands in the main column's place, holding it (the assistant's layout); none: the
  // column alone.
  std::function<QWidget *(QWidget *mainColumn, QWidget *parent)> wrapMainColumn;
  // Runs an action of a folder page's menu ("rename", "new", "move", "delete") on the folder,
  // placed at the menu; none: that menu offers only keeping the window on top.
  std::function<void(const QString &actionId, const QString &folderId, QRectF anchor)> runFolderAction;
  // The page of a folder tab: `existing` updated when it can be, else a new page; none: the
  // folder's name stands in.
  std::function<QWidget *(const QString &folderId, QWidget *existing, QWidget *parent)> folderPage;
};

// The main window's content: the navigation rail, the sidebar split (beside the page in a
// wide window, over it in a narrow one), the page header, the tab strip and the panes
// area, rebuilt from the home workspace whenever it changes.
class HomeWorkspaceView final : public QWidget {
  Q_OBJECT

public:
  HomeWorkspaceView(HomeWorkspace &home, HomeViewServices services, QWidget *parent = nullptr);
  ~HomeWorkspaceView() override;

  [[nodiscard]] PanesArea *panesArea() const { return m_panes; }
  [[nodiscard]] NoteTabStrip *tabStrip() const { return m_tabs; }
  [[nodiscard]] AnimatedReveal *tabReveal() const { return m_tabReveal; }
  [[nodiscard]] NavigationRail *rail() const { return m_rail; }
  [[nodiscard]] NotesPageHeader *header() const { return m_header; }
  [[nodiscard]] QWidget *sidebar() const { return m_sidebar; }
  [[nodiscard]] SidebarLayout *sidebarLayout() const { return m_sidebarLayout; }
  // Made the first time Tasks is shown; null before and without tasks.
  [[nodiscard]] TasksPage *tasksPage() const;
  // Opens the find bar of the active note's editor; false when no note is shown.
  bool openFindInActiveNote();
  // The image chooser of the active note's editor; false when no editable note is active.
  bool insertImageInActiveNote();
  // The window is wide from 720 logical pixels.
  [[nodiscard]] bool isWide() const;
  // The open notes list lies over the page rather than beside it.
  [[nodiscard]] bool sidebarOverlaid() const;

  // The title, icon and folder path the header shows for the workspace's state.
  [[nodiscard]] static PageTitle pageTitleFor(const HomeWorkspace &home,
                                              const std::function<QList<PathPart>(const QString &)> &notePath);

  // Shows a folder's page: in the current tab (closing the narrow overlay), or in a tab of
  // its own unless one is open for it.
  void openFolder(const QString &folderId, bool newTab);
  // A step of the visit history from the mouse's side buttons; false when nothing moved.
  bool stepHistory(bool back);

  void rebuild();

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  [[nodiscard]] NoteEditor *activeEditor() const;
  // The recording bar along the window's foot, where the workspace records voice notes.
  void addRecordingBar(QVBoxLayout &outer);
  [[nodiscard]] bool listOpen() const;
  void setListOpen(bool open);
  void rebuildRail();
  void rebuildHeader();
  // A narrow editor area shows the save and sync status in the note's info row instead.
  void updateInlineStatus();
  // The header's More menu: the page's actions, or the folder page's.
  [[nodiscard]] QList<MenuAction> moreActions() const;
  void onMoreChosen(const QString &id, QRectF anchor);
  void openFolderMenu(const QString &noteId, QRectF anchor);
  void layoutSidebar();

  HomeWorkspace &m_home;
  HomeViewServices m_services;
  NavigationRail *m_rail = nullptr;
  QWidget *m_content = nullptr;
  SidebarLayout *m_sidebarLayout = nullptr;
  QWidget *m_sidebar = nullptr;
  QWidget *m_main = nullptr;
  NotesPageHeader *m_header = nullptr;
  // What the header last showed: a rebuild after a key that left it alone keeps its buttons
  // instead of making them again.
  struct HeaderShape {
    std::optional<PageTitle> pageTitle;
    QWidget *dayTitle = nullptr;
    bool sidebarShown = false;
    QString showNotesHint;
    QString newLabel, newTooltip;
    bool drawings = false;
    const void *updateState = nullptr;
    QWidget *trailing = nullptr;
    QStringList moreActions;
    bool operator==(const HeaderShape &) const = default;
  };
  std::optional<HeaderShape> m_headerShape;
  // What the rail last showed: every key typed tells the rail of a store change, and leaves
  // it as it was.
  struct RailShape {
    LibrarySpace space = LibrarySpace::notes;
    std::optional<int> invitationCount;
    bool tasksAvailable = false;
    QString settingsShortcut;
    RailUpdateInfo update;
    std::optional<SessionUser> user;
    std::optional<sync::SyncStatus> syncStatus;
    WritingStreak writingStreak;
    bool settings = false;
    bool account = false;
    bool operator==(const RailShape &) const = default;
  };
  std::optional<RailShape> m_railShape;
  QPointer<QWidget> m_dayStrip;
  QPointer<QWidget> m_assistantToggle;
  QPointer<SyncStatusBadge> m_saveBadge;
  InlineSaveStatus *m_inlineStatus = nullptr;
  // The header's right end: the save state, then the assistant's toggle.
  QPointer<QWidget> m_headerEnd;
  NoteTabStrip *m_tabs = nullptr;
  AnimatedReveal *m_tabReveal = nullptr;
  void rebuildTabs();
  void rebuildTasks();
  // The task pieces hold the theme and text scale they were built with: new ones build the
  // page again.
  void rethemeTasks();
  PanesArea *m_panes = nullptr;
  RecordingBar *m_recordingBar = nullptr;
  QPointer<TasksPage> m_tasksPage;
  // Whether the last rebuild showed the Tasks page; none before the first.
  std::optional<bool> m_tasksPageShown;
  PointerScopeBinding *m_pointerScope = nullptr;
  double m_storedSidebarWidth = settingsrules::kSidebarDefault;
};

}  // namespace tuvo
