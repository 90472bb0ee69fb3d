/*
 * Keeps the notes list in step with the workspace by building a complete SidebarConfig and handing
 * it to the sidebar. Signals from the workspace and the optional services lead to schedule(),
 * which marks the list stale and queues one apply() for the next turn of the event loop. A hidden
 * sidebar only stays stale and is brought up to date by its Show event. Values in the config are a
 * snapshot of that moment, while its callbacks act on the live workspace, which must therefore
 * outlive them. The note row actions are shared with noteMenuConfig(), which serves other lists of
 * the same notes.
 */
#include "ui/home/views/home_sidebar_binding.h"

#include "core/observable.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/note_draggable.h"
#include "ui/sidebar/note_presence.h"
#include "ui/home/views/view_menu_slot.h"
#include "ui/sidebar/views/sidebar.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Nothing for any time, so the caller can tell "no time filter" from a phrase. The switch has no
// default, which lets compilers warn when a new value is not handled here.
std::optional<QString> whenPhrase(NotesWhen when) {
  switch (when) {
    case NotesWhen::anyTime:
      return std::nullopt;
    case NotesWhen::today:
      return u"changed today"_s;
    case NotesWhen::thisWeek:
      return u"changed this week"_s;
    case NotesWhen::lastWeek:
      return u"changed last week"_s;
    case NotesWhen::thisMonth:
      return u"changed this month"_s;
  }
  return std::nullopt;
}

// An empty list returns before the end, so it leaves the selection as it is. Otherwise the
// selection is cleared last, after the action has been given its ids.
void runPickedOn(HomeWorkspace &home, PickedAction action, const QStringList &ids) {
  if (ids.isEmpty()) return;
  switch (action) {
    case PickedAction::openTabs: home.openInNewTabs(ids); break;
    case PickedAction::pin: home.setPinned(ids, true); break;
    case PickedAction::unpin: home.setPinned(ids, false); break;
    case PickedAction::hide: home.hideNotes(ids); break;
    case PickedAction::unhide: home.unhideNotes(ids); break;
    case PickedAction::archive: home.archiveNotes(ids); break;
    case PickedAction::restore: home.restoreNotes(ids); break;
    case PickedAction::putBack: home.putBack(ids); break;
    case PickedAction::deleteNotes: home.confirmDelete(ids); break;
    case PickedAction::deleteNow: home.confirmDeleteForGood(ids, true); break;
  }
  // An action on the picked notes ends selecting.
  home.selection().clear();
}

// What a note row's menu needs, for the notes list and for other lists of the same notes;
// `c.showingTrash` is set first.
void addNoteRowActions(SidebarConfig &c, HomeWorkspace &home, const HomeSidebarServices &services, bool collection) {
  // A missing service falls back to asking before a delete, to no folders and to no sharing. The
  // entries below depend on these values, so they are set first.
  c.askBeforeDeleting = services.askBeforeDeleting ? services.askBeforeDeleting() : true;
  c.foldersPresent = services.foldersPresent && services.foldersPresent();
  c.sharing = services.sharing ? services.sharing() : nullptr;
  if (services.deleteNoteBinding) c.deleteNoteBinding = services.deleteNoteBinding();
  HomeWorkspace *h = &home;
  // In a collection these stay unset, and an unset callback is how the list knows not to offer the
  // action.
  if (!collection) {
    c.openToTheSide = [h](const QString &id) { h->openListedBeside(id); };
    c.openInNewTab = [h](const QString &id) { h->openInNewTabs({id}); };
    c.togglePinned = [h](const QString &id) { h->togglePin(id); };
  }
  if (c.sharing) c.shareNote = [h](const QString &id) { h->shareNote(id); };
  c.runPickedAction = [h](PickedAction action, const QStringList &picked) { runPickedOn(*h, action, picked); };
  if (c.foldersPresent) {
    c.moveNotesToFolder = [h](const QStringList &picked, const MenuGeometry &anchor) {
      h->moveNotesToFolder(picked, anchor.rect);
    };
  }
  c.archive = [h](const QString &id) { h->archiveNotes({id}); };
  // Chosen when the config is built, not on the click: a config made for the trash deletes for
  // good, any other goes through deleteOne().
  if (c.showingTrash) c.deleteNote = [h](const QString &id) { h->confirmDeleteForGood({id}); };
  else c.deleteNote = [h](const QString &id) { h->deleteOne(id); };
}

// The page's title, except that the view of all pinned notes names itself.
QString listTitle(const HomeWorkspace &home) {
  // Pinned only inside a collection, such as the archive, keeps the collection's own title.
  if (home.pinnedOnly() && home.currentCollection() == NotesShow::all) return u"Pinned"_s;
  return home.pageTitleText();
}

}  // namespace

QWidget *HomeSidebarBinding::create(HomeWorkspace &home, HomeSidebarServices services, QWidget *parent) {
  // Starts with an empty config; the binding fills it on its first apply(). The sidebar owns the
  // binding as its QObject parent, so the pointer made on the next line needs no other owner.
  auto *sidebar = new Sidebar({}, parent);
  new HomeSidebarBinding(home, std::move(services), *sidebar);
  return sidebar;
}

// `this` is the context of each connection, so they all end when the sidebar deletes the binding.
// The services' sources are optional and are connected only when present.
HomeSidebarBinding::HomeSidebarBinding(HomeWorkspace &home, HomeSidebarServices services, Sidebar &sidebar)
    : QObject(&sidebar), m_home(home), m_services(std::move(services)), m_sidebar(sidebar) {
  // Must be in place before the sidebar is first shown, as a stale list is refreshed by the Show
  // event this filter sees.
  sidebar.installEventFilter(this);
  connect(&m_home, &HomeWorkspace::changed, this, [this] { schedule(); });
  if (m_services.notesChanged) connect(m_services.notesChanged, &Observable::changed, this, [this] { schedule(); });
  if (m_services.calculatorChanged)
    connect(m_services.calculatorChanged, &Observable::changed, this, [this] { schedule(); });
  if (m_services.presence) connect(m_services.presence, &Observable::changed, this, [this] { schedule(); });
  if (m_services.settingsChanged)
    connect(m_services.settingsChanged, &Observable::changed, this, [this] { schedule(); });
  // Rows of dragged notes dim while the drag runs.
  connect(&CurrentNoteDrag::instance(), &Observable::changed, this, [this] { schedule(); });
  // Asks for the first fill. If the sidebar is not visible yet, this only marks it stale and the
  // Show event does the work.
  schedule();
}

// Two flags work together: m_stale says the list is out of date, m_scheduled that a timer is
// already waiting. Ten changes in one turn set m_stale ten times but start one timer.
void HomeSidebarBinding::schedule() {
  m_stale = true;
  if (m_scheduled || !m_sidebar.isVisible()) return;
  m_scheduled = true;
  // One rebuild per batch: typing changes the store on every key.
  QTimer::singleShot(0, this, [this] {
    // Cleared before apply(), so that a change reported during the rebuild can queue another one.
    m_scheduled = false;
    // Checked again because things may have moved on since the timer was set: a Show event may
    // have applied already, or the sidebar may be hidden, in which case it stays stale until it is
    // shown.
    if (m_stale && m_sidebar.isVisible()) apply();
  });
}

// Applies at once instead of through the timer, so a list that changed while hidden is current as
// it appears. The event is passed on, not consumed.
bool HomeSidebarBinding::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &m_sidebar && event->type() == QEvent::Show && m_stale) apply();
  return QObject::eventFilter(watched, event);
}

void HomeSidebarBinding::apply() {
  // Cleared first: a change that arrives while the config is built marks the list stale again and
  // is not lost.
  m_stale = false;
  m_sidebar.setConfig(config());
  if (m_services.viewMenu) {
    // The slot is made on the first round that has a View menu and found again by its type
    // afterwards, so repeated rebuilds refresh its inputs without adding a second one.
    auto *slot = m_sidebar.findChild<ViewMenuSlot *>();
    if (!slot) {
      slot = new ViewMenuSlot(&m_sidebar);
      m_sidebar.toolsRow()->addWidget(slot);
    }
    slot->setInputs(m_services.viewMenu());
  }
}

// The order matters in places: showingTrash must be set before addNoteRowActions() is called, and
// the sharing and folder values that call fills in are read further down.
SidebarConfig HomeSidebarBinding::config() const {
  SidebarConfig c;
  // Listed once and used for the rows, the pinned ids, the header count and the notes' days, so
  // that these agree with each other.
  const QList<HomeNote> listed = m_home.listedNotes();
  QStringList ids;
  ids.reserve(listed.size());
  for (const HomeNote &n : listed) {
    ids.append(n.id);
    if (n.pinned) c.rows.pinnedIds.insert(n.id);
  }
  if (m_services.notes) c.notes = m_services.notes(ids);
  const NotesShow show = m_home.currentCollection();
  c.showingArchive = show == NotesShow::archive;
  c.showingHidden = show == NotesShow::hidden;
  c.showingTrash = show == NotesShow::trash;
  c.pinnedOnly = m_home.pinnedOnly();
  c.drawingsSpace = m_home.currentSpace() == LibrarySpace::drawings;
  c.whenPhrase = whenPhrase(m_home.filters().when);

  c.rows.activeNoteId = m_home.activeNoteId();
  if (show == NotesShow::all) {
    for (const WorkspacePane &pane : m_home.workspace().activePanes()) c.rows.shownIds.insert(pane.noteId);
    // The active note is added beside the panes' notes; the check keeps an empty id out of the set
    // when no note is active.
    if (!c.rows.activeNoteId.isEmpty()) c.rows.shownIds.insert(c.rows.activeNoteId);
  }
  c.rows.selection = m_home.selection().selectedSet();
  c.rows.selectionActive = m_home.selection().active();
  c.rows.draggedIds = CurrentNoteDrag::instance().draggedIds();
  c.rows.query = m_home.searchQuery();
  c.rows.now = m_services.now ? m_services.now() : Instant::fromDateTime(QDateTime::currentDateTimeUtc());
  c.rows.inTimeZone = m_services.inTimeZone;
  c.rows.noteDay = m_services.noteDay;
  c.rows.tagsOf = m_services.tagsOf;
  if (m_services.previewCalculator) c.rows.calculator = m_services.previewCalculator();
  if (m_services.presence) {
    // The callback stays in the config until the next rebuild, and the source may be destroyed
    // before that. The QPointer then reads as null and the row shows no people.
    c.rows.peopleOf = [presence = QPointer<NotePresenceSource>(m_services.presence)](const Note &note) {
      NotePresenceSource *source = presence.data();
      return source ? rowPeopleOf(source->presenceOf(note->id)) : QList<RowPerson>{};
    };
  }

  HomeWorkspace *home = &m_home;
  const bool collection = show != NotesShow::all;
  c.grouping = m_services.grouping ? m_services.grouping() : NotesGrouping::byDate;
  addNoteRowActions(c, m_home, m_services, collection);
  c.textScale = m_services.textScale ? m_services.textScale() : 1.0;
  c.folderNamesOf = m_services.folderNamesOf;
  c.sharedTab = m_home.sidebarTab() == SidebarTab::shared;
  // sharedTab only says which tab is chosen. The tab's content needs sharing to be present and no
  // collection to be open as well, and only then are invitations passed on.
  c.sharedTabShown = c.sharing && !collection && c.sharedTab;
  if (c.sharedTabShown) {
    c.invitations = m_services.invitations;
    HomeWorkspace *h = &m_home;
    c.invitations.onJoined = [h] { h->setSidebarTab(SidebarTab::shared); };
  }
  // Covers the panes of all tabs, unlike shownIds above, which takes only those of the active tab:
  // a note in a background tab is in this set but need not be in the other.
  if (!collection) {
    for (const WorkspaceTab &tab : m_home.workspace().tabs()) {
      for (const WorkspacePane &pane : tab.panes) c.idsInTabs.insert(pane.noteId);
    }
  }
  if (m_services.tagsOf) {
    c.tagOf = [tagsOf = m_services.tagsOf](const QString &id) -> std::optional<QString> {
      const QList<NoteTagView> tags = tagsOf(id);
      // A row gets one tag, the first in the service's order, or none.
      return tags.isEmpty() ? std::nullopt : std::optional<QString>(tags.first().name);
    };
  }
  if (m_services.presence) {
    c.presentUserIds = [presence = QPointer<NotePresenceSource>(m_services.presence)](const QString &id) {
      QStringList users;
      if (NotePresenceSource *source = presence.data()) {
        for (const PresentPerson &p : source->presenceOf(id)) users.append(p.userId);
      }
      return users;
    };
  }
  // The timeline: only the plain dated list of the person's own notes.
  const ListFilters &listFilters = m_home.filters();
  // A single failed condition leaves the timeline out. The query is trimmed, so one of only spaces
  // still counts as no search.
  const bool timelineApplies = m_services.recapTimeline && m_home.currentSpace() == LibrarySpace::notes &&
                               !c.sharedTab && !m_home.folderViewShown() && !collection && !c.pinnedOnly &&
                               c.grouping == NotesGrouping::byDate && m_home.searchQuery().trimmed().isEmpty() &&
                               listFilters.when == NotesWhen::anyTime && !m_home.filtersActive();
  if (timelineApplies) c.timeline = m_services.recapTimeline();

  c.header.title = listTitle(m_home);
  // The second argument says the list is dated, which leaves out unpinned notes placed on a later
  // day. With four notes and one of them waiting for tomorrow, the header shows 3 by date and 4 in
  // another grouping.
  c.header.count = m_home.listCount(listed, c.grouping == NotesGrouping::byDate);
  c.header.noun = c.drawingsSpace ? u"drawing"_s : u"note"_s;
  if (c.pinnedOnly) c.header.onBack = [home] { home->setPinnedOnly(false); };
  // The service's own action wins. The fallback creates a drawing or a note according to the space
  // at the time of this build.
  c.header.onNew = m_services.newNote ? m_services.newNote : std::function<void()>([home, drawing = c.drawingsSpace] {
    home->newNote({.drawing = drawing});
  });
  c.createDrawing = [home] { home->newNote({.drawing = true}); };
  c.header.onHide = [home] { home->setNotesListOpen(false); };
  if (m_services.newNoteShortcut) c.header.newShortcut = m_services.newNoteShortcut();
  if (m_services.toggleSidebarShortcut) c.header.hideShortcut = m_services.toggleSidebarShortcut();
  if (m_home.assistantEnabled() && !c.drawingsSpace) {
    c.header.onAsk = [home] { home->toggleAssistant(); };
    if (m_services.assistantShortcut) c.header.askShortcut = m_services.assistantShortcut();
  }
  if (m_services.findShortcut) c.findShortcut = m_services.findShortcut();

  c.openFinder = m_services.openFinder;
  c.clearSearch = [home] { home->setSearchQuery(QString()); };
  c.openNote = [home](const QString &id) { home->openListedNote(id); };
  c.previewNote = [home](const QString &id) { home->previewNote(id); };
  c.commitPreview = [home] { home->commitPreview(); };
  // Returning does both halves: the note from before the preview becomes active again and the
  // previewed one moves to a background tab.
  if (!collection) c.openPreviewInNewTab = [home] { home->returnFromPreview(); };
  if (c.sharing && m_services.showSharingSettings) {
    c.showSharingSettings = m_services.showSharingSettings;
    c.startSharing = [show = m_services.showSharingSettings] { show(QString()); };
  }
  // With no day shown the test stays unset, which the list can tell apart from a test that no note
  // passes.
  if (const std::optional<QDate> shownDay = m_home.workspace().dayInTabs(); shownDay && !collection) {
    // A note's day: the day the workspace recorded for it, else its placed day or edit day.
    QHash<QString, QDate> days;
    days.reserve(listed.size());
    for (const HomeNote &n : listed) days.insert(n.id, n.day);
    // Runs second because insert() replaces: a note listed under the 5th with the 7th recorded
    // here counts as a note of the 7th.
    for (const auto &[id, day] : m_home.pendingNoteDays()) days.insert(id, day);
    const QStringList dayNotes = m_home.workspace().dayNotes();
    // The days are captured by value, so the answers belong to the day shown at this build until
    // the next config replaces them. An id without a known day gives an invalid date, which
    // matches no valid day, and can then pass only as one of dayNotes.
    c.inShownDay = [days, dayNotes, day = *shownDay](const QString &id) {
      return days.value(id) == day || dayNotes.contains(id);
    };
  }
  if (m_home.canEmptyCollection()) c.emptyCollection = [home] { home->emptyCollection(); };
  c.showPinnedOnly = [home](bool on) { home->setPinnedOnly(on); };
  c.clearSelection = [home] { home->selection().clear(); };
  c.startSelecting = [home] { home->selection().startExplicit(); };
  // The list's visible order and the active note, read when the gesture happens.
  Sidebar *sidebar = &m_sidebar;
  const auto activeId = [home]() -> std::optional<QString> {
    const QString id = home->activeNoteId();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  };
  c.toggleSelected = [home, activeId](const QString &id) {
    // The active note goes along only with the toggle that begins a selection; once selecting is
    // active, nothing is passed.
    home->selection().toggle(id, home->selection().active() ? std::nullopt : activeId());
  };
  c.selectRange = [home, sidebar, activeId](const QString &id) {
    home->selection().selectRange(sidebar->visibleNoteIds(), id, activeId());
  };
  c.extendSelection = [home, sidebar, activeId](int step) {
    home->selection().extendSelection(sidebar->visibleNoteIds(), step, activeId());
  };
  c.selectAll = [home, sidebar] { home->selection().selectAll(sidebar->visibleNoteIds()); };
  c.dragSelectStart = [home](const QString &id) { home->selection().setAnchor(id); };
  c.dragSelectTo = [home, sidebar](const QString &id) { home->selection().dragTo(sidebar->visibleNoteIds(), id); };
  // The service is captured by copy, so the callback does not depend on the binding. Without one,
  // the built-in note drag runs.
  c.dragNotes = [drag = m_services.dragNotes](const SidebarDragData &data, QWidget *source) {
    const NoteDragData notes{data.noteId, data.label, data.ids};
    if (drag) drag(notes, source);
    else runNoteDrag(source, notes);
  };
  // Folder mode is offered on the person's own notes, outside collections.
  if (m_services.folderStore && !collection && m_home.currentSpace() == LibrarySpace::notes && !c.sharedTab) {
    SidebarFolderMode mode;
    // Without a foldersShown service the mode is still offered, but it starts with the notes
    // showing.
    mode.shown = m_services.foldersShown && m_services.foldersShown();
    mode.setShown = m_services.setFoldersShown;
    FolderTreeInputs &tree = mode.tree;
    tree.folderStore = m_services.folderStore;
    if (m_services.openFolders) tree.openFolders = m_services.openFolders();
    tree.setFolderOpen = m_services.setFolderOpen;
    if (const QString page = m_home.folderPage(); !page.isEmpty()) tree.selectedFolderId = page;
    tree.showFolder = m_services.showFolder;
    tree.onFolderCreated = m_services.onFolderCreated;
    // Only the notes that may be filed count in a drag: the person's own, no drawings.
    tree.draggedIds = [notesOf = m_services.notes,
                       sharing = c.sharing](const QMimeData *mime) -> std::optional<QStringList> {
      const std::optional<NoteDragData> drag = noteDragFromMime(mime);
      // Nothing means the drag carries no notes at all; an empty list means it carries notes of
      // which none may be filed.
      if (!drag) return std::nullopt;
      const QStringList dragged = drag->dragged();
      if (!notesOf) return dragged;
      // The set only answers which notes may be filed; the loop below keeps the order of the drag.
      // Dragging a, d, b with d a drawing gives a, b. An id the notes service does not return is
      // left out too.
      QSet<QString> fileable;
      for (const Note &n : notesOf(dragged)) {
        if (noteFileable(n, true, false, sharing)) fileable.insert(n->id);
      }
      QStringList out;
      for (const QString &id : dragged) {
        if (fileable.contains(id)) out.append(id);
      }
      return out;
    };
    tree.noteDragInProgress = [] { return !CurrentNoteDrag::instance().draggedIds().isEmpty(); };
    tree.actions = m_services.folderActions;
    c.folderMode = std::move(mode);
  }
  c.setAnyTime = [home] {
    // Reads the filters at the click and changes only the time, so the other filters stay as they
    // are then.
    ListFilters filters = home->filters();
    filters.when = NotesWhen::anyTime;
    home->setFilters(filters);
  };
  return c;
}

// Fills only what a row's menu reads, so the result is not a full config for a Sidebar. It holds
// for the workspace as it is at the call and must be built anew for each menu.
SidebarConfig HomeSidebarBinding::noteMenuConfig(HomeWorkspace &home, const HomeSidebarServices &services,
                                                 const QStringList &noteIds) {
  SidebarConfig c;
  c.rows.activeNoteId = home.activeNoteId();
  for (const WorkspacePane &pane : home.workspace().activePanes()) c.rows.shownIds.insert(pane.noteId);
  if (!c.rows.activeNoteId.isEmpty()) c.rows.shownIds.insert(c.rows.activeNoteId);
  for (const WorkspaceTab &tab : home.workspace().tabs()) {
    for (const WorkspacePane &pane : tab.panes) c.idsInTabs.insert(pane.noteId);
  }
  for (const QString &id : noteIds) {
    // An id the workspace does not find as a visible note is treated as not pinned.
    if (const std::optional<HomeNote> note = home.visibleNote(id); note && note->pinned) c.rows.pinnedIds.insert(id);
  }
  // Passing false for the collection means the tab, side and pin entries are set here even while
  // the notes list shows a collection.
  addNoteRowActions(c, home, services, false);
  return c;
}

}  // namespace tuvo
