#pragma once

#include "model/note.h"
#include "kit/menu_placement.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/views/folder_tree_view.h"
#include "ui/sidebar/views/invitation_cards.h"
#include "ui/sidebar/views/note_context_menu_view.h"
#include "ui/sidebar/views/notes_list_header.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QStackedWidget;

namespace tuvo {

class NewFolderButton;
class NotesFoldersSwitch;
class NotesListView;
class Scheduler;
class SelectionBarView;
class SidebarSearchBox;

// The folder mode: the switch between notes and folders, and while folders show, the New
// folder button over the folder tree in place of the notes list.
struct SidebarFolderMode {
  bool shown = false;
  std::function<void(bool folders)> setShown;  // none: no switch
  // The sidebar hands in its notes, the active note and the row gestures.
  FolderTreeInputs tree;
};

// Every input of the sidebar, handed in whole on each rebuild of the workspace. An absent
// callback removes the gesture or key that would call it.
struct SidebarConfig {
  QList<Note> notes;        // the view's notes, filtered and ordered
  SidebarRowContext rows;   // pins, the active note, the query, the clock
  bool showingArchive = false;
  bool showingHidden = false;
  bool showingTrash = false;
  bool pinnedOnly = false;
  bool drawingsSpace = false;
  bool sharedTabShown = false;  // the shared tab, as the workspace shows it
  bool sharedTab = false;       // SidebarTab shared
  NotesGrouping grouping = NotesGrouping::byDate;
  const SidebarSharing *sharing = nullptr;  // while an account with sharing is ready
  // The received invitations, shown above the list on the shared tab; no controller: none.
  SidebarInvitationsConfig invitations;
  std::optional<SidebarTimelineInput> timeline;
  QSet<QString> idsInTabs;
  bool askBeforeDeleting = false;
  double textScale = 1;
  bool foldersPresent = false;
  std::optional<SidebarFolderMode> folderMode;
  Scheduler *scheduler = nullptr;  // the switch's hover wait; the application's when none
  // A note's first tag, for the tag groups; none: every note is "No tag".
  std::function<std::optional<QString>(const QString &noteId)> tagOf;
  // The names of the folders that hold a note, the top folder first; none: rows show no path.
  std::function<QStringList(const QString &noteId)> folderNamesOf;
  // Who is in each shared note right now, by user id.
  std::function<QStringList(const QString &noteId)> presentUserIds;
  std::optional<QString> whenPhrase;  // the time filter's phrase while one is on
  NotesListHeaderConfig header;
  QString findShortcut;  // label of the find binding
  QString searchPlaceholder = QStringLiteral("Search");
  std::optional<QKeySequence> deleteNoteBinding;

  std::function<void()> openFinder;
  std::function<void()> clearSearch;
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const QString &noteId)> previewNote;
  std::function<void()> commitPreview;
  std::function<void()> openPreviewInNewTab;
  std::function<void(bool)> showPinnedOnly;
  std::function<void()> clearSelection;
  // "Select notes": selection mode with nothing picked yet.
  std::function<void()> startSelecting;
  // The selection's gestures: Ctrl+click (and a click in selection mode), Shift+click,
  // Shift+Up and Shift+Down, Ctrl+A.
  std::function<void(const QString &noteId)> toggleSelected;
  std::function<void(const QString &noteId)> selectRange;
  std::function<void(int step)> extendSelection;
  std::function<void()> selectAll;
  std::function<void()> setAnyTime;
  std::function<void()> createDrawing;
  std::function<void()> startSharing;
  std::function<void(const QString &noteId)> archive;
  std::function<void(const QString &noteId)> deleteNote;
  std::function<void(const QString &noteId)> openToTheSide;
  std::function<void(const QString &noteId)> openInNewTab;
  std::function<void(const QString &noteId)> togglePinned;
  std::function<void(PickedAction, const QStringList &ids)> runPickedAction;
  std::function<void(const QString &email)> showSharingSettings;
  // Recently deleted: every note there for good; Archive: every archived note. None when
  // the collection is empty or another list is shown.
  std::function<void()> emptyCollection;
  // While the editor shows a day: whether the note belongs to it. The active note of that
  // day comes to the top of the list.
  std::function<bool(const QString &noteId)> inShownDay;
  // A row's "Share note" or "Manage sharing"; none: no such entry.
  std::function<void(const QString &noteId)> shareNote;
  // The folder picker for notes, placed where a menu or button stood; none: no filing here.
  std::function<void(const QStringList &ids, const MenuGeometry &anchor)> moveNotesToFolder;
  // A mouse drag over rows: where it began, and each new row it reaches.
  std::function<void(const QString &noteId)> dragSelectStart;
  std::function<void(const QString &noteId)> dragSelectTo;
  // Drags notes out of the list (to panes, folders, days); returns when the drag ends.
  std::function<void(const SidebarDragData &data, QWidget *source)> dragNotes;
};

// Archive, Hidden Notes or Recently deleted rather than the notes themselves.
[[nodiscard]] inline bool sidebarCollectionShown(const SidebarConfig &config) {
  return config.showingArchive || config.showingHidden || config.showingTrash;
}
// What the list model is built from: the config's notes as they show in a list this wide.
[[nodiscard]] SidebarModelInputs sidebarModelInputs(const SidebarConfig &config, int width);

// The left column of the main window: the list header, the search box and the notes of
// the current view, or the empty state when there are none. It keeps no state of its own
// beyond what it derives from the config.
class Sidebar final : public QWidget, public NoteMenuHost {
  Q_OBJECT

public:
  explicit Sidebar(SidebarConfig config, QWidget *parent = nullptr);
  ~Sidebar() override;

  void setConfig(SidebarConfig config);
  [[nodiscard]] const SidebarConfig &config() const { return m_config; }

  [[nodiscard]] QStringList visibleNoteIds() const;
  [[nodiscard]] const SidebarModel &model() const { return *m_model; }
  [[nodiscard]] std::optional<Note> activeNote() const;
  // The keys' actions, for the list and for tests.
  void moveCursor(int step);

  [[nodiscard]] NotesListHeader *header() const { return m_header; }
  [[nodiscard]] SidebarSearchBox *searchBox() const { return m_search; }
  // Under the search box: the workspace's controls that narrow the list.
  [[nodiscard]] QBoxLayout *toolsRow() const { return m_tools; }
  [[nodiscard]] NotesListView *list() const { return m_list; }
  [[nodiscard]] SidebarNoteRowModel *rows() const { return m_rows; }
  [[nodiscard]] QWidget *emptyState() const { return m_empty; }
  [[nodiscard]] SelectionBarView *selectionBar() const { return m_bar; }
  // Null while no folder mode is offered, or folders were never shown.
  [[nodiscard]] FolderTreeView *folderTree() const { return m_folderTree; }
  [[nodiscard]] NotesFoldersSwitch *foldersSwitch() const { return m_switch; }
  [[nodiscard]] NewFolderButton *newFolderButton() const { return m_newFolder; }
  [[nodiscard]] bool showingFolders() const { return m_config.folderMode && m_config.folderMode->shown; }

  [[nodiscard]] QWidget *noteMenuOwner() override { return this; }
  [[nodiscard]] const SidebarModel &noteMenuModel() const override { return model(); }
  [[nodiscard]] const SidebarConfig &noteMenuConfig() const override { return m_config; }
  [[nodiscard]] NotesListView *noteMenuList() const override { return m_list; }
  // While folders show, a filed note's row of the tree.
  [[nodiscard]] QRect noteRowOnScreen(const QString &noteId) const override;
  [[nodiscard]] bool noteRowListed(const QString &noteId) const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  [[nodiscard]] bool selectionMode() const {
    return m_config.rows.selectionActive || !m_config.rows.selection.isEmpty();
  }
  [[nodiscard]] bool collectionShown() const { return sidebarCollectionShown(m_config); }
  [[nodiscard]] SidebarRowContext rowContext() const;
  void rebuildItems();
  void showInvitations();
  void activateItem(const QString &key);
  void openRecapOf(const QString &key, const QRectF &mark);
  void runKeyAction(const std::optional<SidebarKeyAction> &action, bool remove);
  void applyKeys();
  void rebuildEmptyState();
  void rebuildSelectionBar();
  void applyFolderMode();

  SidebarConfig m_config;
  NotesListHeader *m_header = nullptr;
  SidebarSearchBox *m_search = nullptr;
  QBoxLayout *m_tools = nullptr;
  SelectionBarView *m_bar = nullptr;
  QStackedWidget *m_stack = nullptr;
  SidebarInvitations *m_invitations = nullptr;
  SidebarBody *m_body = nullptr;
  NotesListView *m_list = nullptr;
  SidebarNoteRowModel *m_rows = nullptr;
  QWidget *m_empty = nullptr;
  FolderTreeView *m_folderTree = nullptr;
  NewFolderButton *m_newFolder = nullptr;
  NotesFoldersSwitch *m_switch = nullptr;
  QBoxLayout *m_column = nullptr;
  QString m_shownActive;
  std::unique_ptr<SidebarModel> m_model;
  int m_columns = 0;
  QMetaObject::Connection m_foldWatch;
  QMetaObject::Connection m_recapWatch;
  bool m_recapRebuildPending = false;
};

}  // namespace tuvo
