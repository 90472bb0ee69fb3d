#pragma once

#include "core/time/instant.h"
#include "model/note.h"
#include "settings/settings_enums.h"
#include "ui/home/notes_filter_menu_model.h"
#include "ui/sidebar/note_summary_cache.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/folder_actions_view.h"
#include "ui/sidebar/views/invitation_cards.h"

#include <QDateTime>
#include <QKeySequence>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class FolderStore;
class HomeWorkspace;
class NotePresenceSource;
class Observable;
class Sidebar;
struct NoteDragData;
struct SidebarConfig;

// What the notes list needs beside the workspace.
struct HomeSidebarServices {
  // The notes with these ids, in the given order; ids without a note are left out.
  std::function<QList<Note>(const QStringList &ids)> notes;
  // Changes of the note store that the workspace does not rebuild for (an edited body).
  Observable *notesChanged = nullptr;
  std::function<Instant()> now;
  std::function<QDateTime(Instant)> inTimeZone;  // UTC when none
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;
  // A note's tags as the rows' colour dots; none: no dots.
  std::function<QList<NoteTagView>(const QString &noteId)> tagsOf;
  // The calculator the previews are evaluated with; a new object re-summarises every row.
  // None: previews show no results.
  std::function<PreviewCalculatorRef()> previewCalculator;
  Observable *calculatorChanged = nullptr;
  // Who is in each shared note right now; none: the rows name nobody.
  NotePresenceSource *presence = nullptr;
  // The find palette; none: the search box only shows the query.
  std::function<void()> openFinder;
  std::function<void()> newNote;  // by default the workspace's createNote()
  // Labels of the bound key combinations ("Ctrl + N"), empty when unbound.
  std::function<QString()> findShortcut;
  std::function<QString()> newNoteShortcut;
  std::function<QString()> toggleSidebarShortcut;
  std::function<QString()> assistantShortcut;
  std::function<std::optional<QKeySequence>()> deleteNoteBinding;
  // The settings the list reads, and their notice; none: by date, asking before deleting.
  std::function<NotesGrouping()> grouping;
  std::function<bool()> askBeforeDeleting;
  Observable *settingsChanged = nullptr;
  // The sharing controller while an account with sharing is ready; none: no sharing.
  std::function<const SidebarSharing *()> sharing;
  std::function<void(const QString &email)> showSharingSettings;
  // The received invitations and their dialogs; no controller: no invitations shown.
  SidebarInvitationsConfig invitations;
  // The recap timeline's schedule and fold state; asked only where the timeline applies.
  std::function<std::optional<SidebarTimelineInput>()> recapTimeline;
  // The View menu and the active-filter chip over the list; none: neither is shown.
  std::function<ViewMenuInputs()> viewMenu;
  // The person's text scale (the view context's); none: 1.
  std::function<double()> textScale;
  // Whether the workspace keeps folders, so notes can be filed; none: no folders.
  std::function<bool()> foldersPresent;
  // The names of the folders that hold a note, the top folder first; none: rows show no path.
  std::function<QStringList(const QString &noteId)> folderNamesOf;
  // The folder tree and the switch to it: the store, the "foldersShown.v1" flag, the open
  // folders ("openFolders.v1"), showing a folder's page and the folder actions' toasts and
  // picker. No store: no folder mode.
  FolderStore *folderStore = nullptr;
  std::function<bool()> foldersShown;
  std::function<void(bool)> setFoldersShown;
  std::function<QSet<QString>()> openFolders;
  std::function<void(const QString &folderId, bool open)> setFolderOpen;
  std::function<void(const QString &folderId, bool newTab)> showFolder;
  std::function<void(const QString &folderId)> onFolderCreated;
  FolderActionServices folderActions;
  // Carries out a drag of notes out of the list; none: runNoteDrag.
  std::function<void(const NoteDragData &data, QWidget *source)> dragNotes;
};

// Feeds the sidebar from the home workspace: builds its whole config from the workspace's
// state and hands it over after each batch of changes. While the list is hidden it waits
// and catches up when shown, so a closed list costs nothing.
class HomeSidebarBinding final : public QObject {
  Q_OBJECT

public:
  // The sidebar (a Sidebar) with its binding as a child, ready for HomeViewServices::notesList.
  [[nodiscard]] static QWidget *create(HomeWorkspace &home, HomeSidebarServices services, QWidget *parent = nullptr);

  HomeSidebarBinding(HomeWorkspace &home, HomeSidebarServices services, Sidebar &sidebar);

  [[nodiscard]] SidebarConfig config() const;
  // The row menu of another list of the person's own notes (a folder page's): the notes
  // list's entries for these notes, outside collections, and the callbacks behind them.
  [[nodiscard]] static SidebarConfig noteMenuConfig(HomeWorkspace &home, const HomeSidebarServices &services,
                                                    const QStringList &noteIds);
  void apply();
  // Applies once after the current batch of events.
  void schedule();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  HomeWorkspace &m_home;
  HomeSidebarServices m_services;
  Sidebar &m_sidebar;  // the parent: it outlives the binding
  bool m_scheduled = false;
  bool m_stale = true;
};

}  // namespace tuvo
