/*
 * Builds the notes sidebar and keeps it in step with one SidebarConfig. setConfig is the hub: it
 * stores the config, feeds the header, search box and invitations, has rebuildItems and
 * applyFolderMode renew the list and the folder tree, then picks the page of m_stack to show.
 * rebuildItems makes a new SidebarModel, and the rows, the keys and the selection bar are derived
 * from it. Input comes back through the callbacks set in applyKeys, which mostly end in functions
 * of the config; those may be empty and are tested before use.
 */
#include "ui/sidebar/views/sidebar.h"

#include "ui/sidebar/sidebar_texts.h"
#include "ui/sidebar/views/folder_tree_view_switch.h"
#include "ui/sidebar/views/note_context_menu_view.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_sheet.h"
#include "ui/sidebar/views/selection_bar_view.h"
#include "ui/sidebar/views/sidebar_search_box.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QLabel *emptyLabel(const QString &text, const QString &key, const TextStyle &style, const QColor &colour,
                   QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(key);
  setInterfaceFont(*label, style);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

// The parts are made with empty configs and added in the order they appear from top to bottom.
// setConfig comes last because it touches nearly all of them. The folder tree and the switch are
// missing here: applyFolderMode makes them when they are first wanted.
Sidebar::Sidebar(SidebarConfig config, QWidget *parent) : QWidget(parent) {
  setObjectName(u"notes-sidebar"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new NotesListHeader({}, this);
  column->addWidget(m_header);
  m_search = new SidebarSearchBox({}, this);
  auto *searchRow = new QVBoxLayout;
  setScaledMargins(*searchRow, 10, 0, 10, 8);
  searchRow->addWidget(m_search);
  column->addLayout(searchRow);
  m_newFolder = new NewFolderButton(
      [this] {
        // Looked up at the press, as the tree is made after this button and is null until folders
        // have been shown once.
        if (m_folderTree) m_folderTree->startNewFolder(std::nullopt);
      },
      1.0, this);
  auto *newFolderRow = new QVBoxLayout;
  setScaledMargins(*newFolderRow, 10, 0, 10, 8);
  newFolderRow->addWidget(m_newFolder);
  m_newFolder->hide();
  column->addLayout(newFolderRow);
  m_tools = new QVBoxLayout;
  column->addLayout(m_tools);
  m_bar = new SelectionBarView(this);
  column->addWidget(m_bar);
  m_stack = new QStackedWidget(this);
  m_list = new NotesListView(m_stack);
  m_rows = new SidebarNoteRowModel(m_list);
  m_list->setModel(m_rows);
  m_list->setItemDelegate(new SidebarNoteRowDelegate(m_list));
  m_stack->addWidget(m_list);
  m_empty = new QWidget(m_stack);
  m_empty->setObjectName(u"sidebar-empty-state"_s);
  m_stack->addWidget(m_empty);
  m_invitations = new SidebarInvitations({});
  m_body = new SidebarBody(m_invitations, m_stack, this);
  m_body->setInvitationsShown(false);
  // The body alone has a stretch factor, so it takes the height the other parts leave.
  column->addWidget(m_body, 1);
  m_column = column;
  setConfig(std::move(config));
}

Sidebar::~Sidebar() = default;

void Sidebar::showInvitations() {
  InvitationsController *controller = m_config.invitations.controller;
  // Needs the shared tab, a controller and at least one received invitation. If one is lacking,
  // the view gets an empty config in place of the current one and the body hides it.
  const bool shown = m_config.sharedTabShown && controller && !controller->receivedInvites().isEmpty();
  m_invitations->setConfig(shown ? m_config.invitations : SidebarInvitationsConfig{});
  m_body->setInvitationsShown(shown);
}

void Sidebar::setConfig(SidebarConfig config) {
  // Replaced before anything else, because the methods called below read m_config and not the
  // parameter.
  m_config = std::move(config);
  m_header->setConfig(m_config.header);
  SidebarSearchBoxConfig search;
  search.onOpen = m_config.openFinder;
  search.query = m_config.rows.query;
  search.onClear = m_config.clearSearch;
  search.shortcut = m_config.findShortcut;
  search.hint = m_config.searchPlaceholder;
  // Without a finder the box could only be pressed in vain.
  m_search->setVisible(bool(search.onOpen) || !search.query.trimmed().isEmpty());
  // Moved last, after the visibility test has read onOpen and query.
  m_search->setConfig(std::move(search));
  if (m_config.timeline && m_config.timeline->fold) {
    // A period opened or closed builds the timeline again.
    disconnect(m_foldWatch);
    // The former connection is dropped first, so repeated calls of setConfig leave one watch and
    // not one for each call.
    m_foldWatch = connect(m_config.timeline->fold, &Observable::changed, this, [this] { rebuildItems(); });
  } else {
    disconnect(m_foldWatch);
  }
  // The recap icons follow the recap store: a making's parts, a recap kept.
  disconnect(m_recapWatch);
  if (m_config.timeline && m_config.timeline->store)
    m_recapWatch = connect(m_config.timeline->store, &Observable::changed, this, [this] {
      // The store tells of every chat change, a streamed answer's too: one rebuild a turn.
      if (m_recapRebuildPending) return;
      m_recapRebuildPending = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change that arrives while rebuilding schedules another
        // one. Ten changes in one turn lead to a single rebuild: the first sets the flag and the
        // other nine return early.
        m_recapRebuildPending = false;
        rebuildItems();
      });
    });
  // The order matters: rebuildEmptyState asks the model made here about the shared tab, and
  // applyFolderMode makes the tree that is set as the current page below.
  rebuildItems();
  applyFolderMode();
  showInvitations();
  // Folders come before the empty state, so the tree stays on show even when there are no notes.
  if (showingFolders()) {
    m_stack->setCurrentWidget(m_folderTree);
  } else if (m_config.notes.isEmpty()) {
    rebuildEmptyState();
    m_stack->setCurrentWidget(m_empty);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
  // The active row comes into view when it changes, not on every rebuild.
  if (m_config.rows.activeNoteId != m_shownActive) {
    // Remembered even when it is empty, so that opening the same note again after none was active
    // counts as a change.
    m_shownActive = m_config.rows.activeNoteId;
    // An empty id or a note outside the shown day takes the other branch and is shown at once,
    // without being asked to the top.
    if (m_config.inShownDay && !m_shownActive.isEmpty() && m_config.inShownDay(m_shownActive)) {
      // A note of the shown day leads the list, once the list has laid itself out.
      QTimer::singleShot(0, m_list, [list = QPointer<NotesListView>(m_list), id = m_shownActive] {
        NotesListView *view = list.data();
        if (view) view->showNote(id, QAbstractItemView::PositionAtTop);
      });
    } else {
      m_list->showNote(m_shownActive);
    }
  }
}

// Copies what the model needs out of the config. The width is passed separately because it belongs
// to the widget, and the has... flags reduce functions to whether they may be offered.
SidebarModelInputs sidebarModelInputs(const SidebarConfig &config, int width) {
  SidebarModelInputs in;
  in.notes = config.notes;
  in.pinnedIds = config.rows.pinnedIds;
  in.activeNoteId = config.rows.activeNoteId;
  in.query = config.rows.query;
  in.showingArchive = config.showingArchive;
  in.showingHidden = config.showingHidden;
  in.showingTrash = config.showingTrash;
  in.pinnedOnly = config.pinnedOnly;
  in.grouping = config.grouping;
  in.sharedTab = config.sharedTab;
  in.drawingsSpace = config.drawingsSpace;
  in.idsInTabs = config.idsInTabs;
  in.askBeforeDeleting = config.askBeforeDeleting;
  in.inTimeZone = config.rows.inTimeZone;
  // Today has to be reckoned in the zone the rows use, or notes near midnight fall under the wrong
  // day. If inTimeZone goes two hours ahead, 23:30 on the 4th becomes 01:30 on the 5th, and today
  // is the 5th.
  in.today = (config.rows.inTimeZone ? config.rows.inTimeZone(config.rows.now) : config.rows.now.toDateTime())
                 .date();
  in.noteDay = config.rows.noteDay;
  in.tagOf = config.tagOf;
  // 344 stands in for a width that is not positive, as it does for the selection bar.
  in.width = width > 0 ? width : 344;
  in.textScale = config.textScale;
  in.sharing = config.sharing;
  in.presentUserIds = config.presentUserIds;
  in.selection = config.rows.selection;
  in.selectionActive = config.rows.selectionActive;
  in.foldersPresent = config.foldersPresent;
  in.timeline = config.timeline;
  // These flags are set only if the function exists, and applyKeys relies on it: it calls
  // openToTheSide and openInNewTab without a test of its own. In a collection all three are off.
  in.hasOpenInNewTab = bool(config.openInNewTab) && !sidebarCollectionShown(config);
  in.hasOpenToTheSide = bool(config.openToTheSide) && !sidebarCollectionShown(config);
  in.hasTogglePinned = bool(config.togglePinned) && !sidebarCollectionShown(config);
  in.hasShowSharingSettings = bool(config.showSharingSettings) && config.sharing;
  return in;
}

SidebarRowContext Sidebar::rowContext() const {
  // Works on a copy of the configured rows and fills in what was left out, so a function given by
  // the config is kept, apart from folderPathOf, which is replaced below.
  SidebarRowContext rows = m_config.rows;
  if (!rows.inShownDay) rows.inShownDay = m_config.inShownDay;
  // With sharing, a note of a space is shared: it carries the people glyph, names who is in
  // it, and says so when the person may only view it.
  if (const SidebarSharing *sharing = m_config.sharing) {
    if (!rows.isShared) rows.isShared = [](const Note &n) { return n->spaceId.has_value(); };
    // The bare pointer is captured, so the sharing object has to live as long as the rows use this
    // context.
    if (!rows.viewOnly) rows.viewOnly = [sharing](const Note &n) { return !sharing->canEditNote(n); };
  }
  // A note that can be filed (and is not in Recently deleted) names the folders it lies in.
  if (m_config.folderNamesOf && m_config.foldersPresent && !collectionShown()) {
    rows.folderPathOf = [names = m_config.folderNamesOf,
                         sharing = m_config.sharing](const Note &n) -> std::optional<QString> {
      // Nothing is returned for a note in the trash or one that cannot be filed, so such a row
      // names no folder.
      if (n->trashedAt || !noteFileable(n, true, false, sharing)) return std::nullopt;
      return folderPathText(names(n->id));
    };
  }
  return rows;
}

// Renews the model and all that hangs on it, then scrolls so that the item at the top of the view
// stays where it was. The item is found again by its key, since its row number may have changed.
void Sidebar::rebuildItems() {
  // Kept across the rebuild: the item at the top of the view and how far it is scrolled.
  QString anchorKey;
  int anchorOffset = 0;
  if (m_rows->rowCount() > 0) {
    // A point just inside the top left corner finds the first item in view, even one that is
    // partly scrolled away.
    const QModelIndex top = m_list->indexAt(QPoint(4, 1));
    if (top.isValid()) {
      anchorKey = top.data(SidebarNoteRowModel::KeyRole).toString();
      // Negative when the item is cut off at the top: scrolled 20 px into it, the offset is -20.
      anchorOffset = m_list->visualRect(top).top();
    }
  }
  const int scrollBefore = m_list->verticalScrollBar()->value();
  // Has to come before the calls below, because applyKeys uses m_model without a test and
  // rebuildSelectionBar hides the bar when there is none.
  m_model = std::make_unique<SidebarModel>(sidebarModelInputs(m_config, width()));
  // Kept so that resizeEvent can tell when a new width calls for another number of columns.
  m_columns = m_model->pinnedColumns();
  m_rows->setItems(m_config.notes, m_model->items(), rowContext());
  auto *delegate = static_cast<SidebarNoteRowDelegate *>(m_list->itemDelegate());
  delegate->setTextScale(m_config.textScale);
  m_list->setTextScale(m_config.textScale);
  applyKeys();
  rebuildSelectionBar();
  // A list that stood at its very top stays there, so items added at the head come into view
  // instead of being scrolled past.
  if (anchorKey.isEmpty() || scrollBefore == 0) return;
  const int row = m_rows->rowOfKey(anchorKey);
  // The item has gone, so there is nothing to line up with.
  if (row < 0) return;
  // Forces the pending layout now; visualRect would otherwise not yet reflect the new rows.
  m_list->doItemsLayout();
  const QModelIndex at = m_rows->index(row);
  const int now = m_list->visualRect(at).top();
  // Moves the bar by as much as the item has shifted. With the bar at 300, the item now at 80 and
  // its former offset at -20, the value becomes 300 + 80 + 20 = 400.
  m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->value() + now - anchorOffset);
}

// A change in the number of columns rebuilds the items, which renews the bar as well; any other
// change of width renews the bar alone. A change in height does neither, and without a model
// nothing happens.
void Sidebar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The pinned row's cards follow the width.
  if (m_model && pinnedColumns(width(), m_config.textScale) != m_columns) rebuildItems();
  // The bar's buttons fit the new width.
  else if (m_model && event->size().width() != event->oldSize().width()) rebuildSelectionBar();
}

QStringList Sidebar::visibleNoteIds() const {
  if (showingFolders() && m_folderTree) return m_folderTree->visibleNoteIds();
  // Empty until the first model has been made.
  return m_model ? m_model->visibleNoteIds() : QStringList{};
}

// Brings the tools, the switch and the tree in line with the folder mode of the current config.
// The tree is made when folders are first shown and then kept in the stack, so later calls only
// hand it new inputs.
void Sidebar::applyFolderMode() {
  const bool shown = showingFolders();
  m_newFolder->setVisible(shown);
  // The tools narrow the notes list; the tree shows every folder.
  for (int i = 0; i < m_tools->count(); ++i) {
    // Layout items that are spacings or nested layouts have no widget and are passed over.
    if (QWidget *w = m_tools->itemAt(i)->widget()) w->setVisible(!shown);
  }
  const bool switchWanted = m_config.folderMode && m_config.folderMode->setShown;
  if (m_switch && (!switchWanted || m_switch->showingFolders() != shown)) {
    // The switch may be the caller: it goes once the current event is done.
    m_switch->hide();
    m_switch->deleteLater();
    // With the pointer cleared, the next step can put a fresh switch in place during this same
    // call, if one is still wanted.
    m_switch = nullptr;
  }
  if (switchWanted && !m_switch) {
    m_switch = new NotesFoldersSwitch(shown, m_config.folderMode->setShown, m_config.textScale, m_config.scheduler, this);
    m_column->addWidget(m_switch);
    m_column->setAlignment(m_switch, Qt::AlignBottom);
    setScaledMargins(*m_switch, 10, 0, 10, 8);
  }
  // A hidden tree is not updated; it gets current inputs on the next call that shows it.
  if (!shown) return;
  FolderTreeInputs tree = m_config.folderMode->tree;
  // The inputs are a copy, so the config stays as it was. Notes that came with them are dropped
  // and picked anew from the sidebar's own list.
  tree.notes.clear();
  // The tree holds the person's own notes that can be filed.
  for (const Note &note : m_config.notes) {
    if (noteFileable(note, true, false, m_config.sharing)) tree.notes.append(note);
  }
  // A known active note overrides the tree's own. The list, the day test, the open and drag
  // functions that follow are filled in only where the tree's config left them empty.
  if (!m_config.rows.activeNoteId.isEmpty()) tree.activeNoteId = m_config.rows.activeNoteId;
  if (tree.shownNoteIds.isEmpty()) tree.shownNoteIds = m_config.rows.shownIds;
  if (!tree.inShownDay) tree.inShownDay = m_config.rows.inShownDay ? m_config.rows.inShownDay : m_config.inShownDay;
  if (!tree.openNote) tree.openNote = m_config.openNote;
  if (!tree.dragNote && m_config.dragNotes) {
    tree.dragNote = [this](const QString &noteId, QWidget *source) {
      // The note is looked up when the drag starts, so one that has since left the list is not
      // dragged.
      const std::optional<Note> note = [&]() -> std::optional<Note> {
        for (const Note &n : m_config.notes) {
          if (n->id == noteId) return n;
        }
        return std::nullopt;
      }();
      if (note) m_config.dragNotes(SidebarDragData{noteId, note->displayTitle(), {}, {noteId}}, source);
    };
  }
  // The two menu functions go together: if openNoteMenu is missing, noteHasMenu is replaced too,
  // so both speak of the same menu.
  if (!tree.openNoteMenu) {
    tree.noteHasMenu = [this](const QString &noteId) { return hasNoteMenu(noteMenuInputsOf(*this, noteId)); };
    tree.openNoteMenu = [this](const QString &noteId, QPoint at) { openNoteMenu(*this, noteId, at); };
  }
  tree.textScale = m_config.textScale;
  if (!m_folderTree) {
    m_folderTree = new FolderTreeView(std::move(tree), m_stack);
    m_stack->addWidget(m_folderTree);
  } else {
    m_folderTree->setInputs(std::move(tree));
  }
}

QRect Sidebar::noteRowOnScreen(const QString &noteId) const {
  // The base class answers for the notes list; the tree's rows are looked up here under the key
  // "note-" and the id.
  if (!showingFolders() || !m_folderTree) return NoteMenuHost::noteRowOnScreen(noteId);
  const QRect local = m_folderTree->rowRect(m_folderTree->rowIndexOf(u"note-"_s + noteId));
  // No rectangle for the row gives an empty result, not a point on the screen.
  if (local.isNull()) return {};
  return {m_folderTree->viewport()->mapToGlobal(local.topLeft()), local.size()};
}

bool Sidebar::noteRowListed(const QString &noteId) const {
  if (!showingFolders() || !m_folderTree) return NoteMenuHost::noteRowListed(noteId);
  return m_folderTree->rowIndexOf(u"note-"_s + noteId) >= 0;
}

std::optional<Note> Sidebar::activeNote() const { return m_model ? m_model->activeNote() : std::nullopt; }

// Moving the cursor previews the note the model names as the target. At a step without a target,
// nothing is called.
void Sidebar::moveCursor(int step) {
  if (!m_model || !m_config.previewNote) return;
  if (const std::optional<QString> target = m_model->moveTarget(step)) m_config.previewNote(*target);
}

void Sidebar::activateItem(const QString &key) {
  // Looked up by key at the press, since the rows may have been rebuilt after the key was handed
  // out; a key no longer listed is ignored.
  const int row = m_rows->rowOfKey(key);
  if (row < 0 || !m_model) return;
  // A reference into the row model's list. The calls below can lead to a rebuild that replaces
  // that list, so item must not be read after them.
  const SidebarItem &item = m_rows->items()[row];
  switch (item.kind) {
    case SidebarItemKind::pinnedHeading:
      if (item.viewAllPinned && m_config.showPinnedOnly) m_config.showPinnedOnly(true);
      break;
    case SidebarItemKind::timelineCard:
      // No rebuild is asked for here: setConfig watches the fold and rebuilds when it reports a
      // change.
      if (m_config.timeline && m_config.timeline->fold && item.recapPeriod())
        m_config.timeline->fold->toggle(*item.recapPeriod());
      break;
    case SidebarItemKind::shareHeading:
      if (const ShareHeadingInputs heading = m_model->shareHeading(item.groupKey);
          heading.tapEmail && m_config.showSharingSettings)
        m_config.showSharingSettings(*heading.tapEmail);
      break;
    default:
      break;
  }
}

// Opens the recap of a timeline item. A key that is not listed, or an item without a period, does
// nothing.
void Sidebar::openRecapOf(const QString &key, const QRectF &mark) {
  const int row = m_rows->rowOfKey(key);
  if (row < 0 || !m_model) return;
  const SidebarItem &item = m_rows->items()[row];
  const std::optional<RecapPeriod> period = item.recapPeriod();
  if (!period) return;
  // The sheet opens beside the list, not over it.
  QRectF anchor = mark;
  const QRect list(m_list->mapToGlobal(QPoint(0, 0)), m_list->size());
  // Stretches the anchor to the list's right edge. With a list from 100 that is 344 wide, a mark
  // from 400 to 420 becomes 400 to 444. The maximum keeps the width from turning negative when the
  // mark starts beyond that edge.
  if (!list.isEmpty()) anchor.setRight(std::max(anchor.left(), double(list.left() + list.width())));
  const std::optional<SidebarTimelineInput> &timeline = m_model->inputs().timeline;
  RecapSheetStory story;
  if (timeline) story = {timeline->storyFor, timeline->openStory};
  // Emptiness is tested on the mark itself, because the stretched anchor may have gained a width.
  // Without a mark the sheet gets no anchor.
  showRecapSheetFor(this, *period, mark.isEmpty() ? std::nullopt : std::optional<QRectF>(anchor),
                    timeline ? timeline->store : nullptr, timeline ? timeline->actions : RecapActions{},
                    m_model->inputs().today, std::move(story));
}

// A single note goes through the config's own delete or archive function, as the flag says; a
// selection goes through runPickedAction, where the action carries its meaning and the flag plays
// no part.
void Sidebar::runKeyAction(const std::optional<SidebarKeyAction> &action, bool remove) {
  if (!action) return;
  if (action->single) {
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString id = action->ids.value(0);
    if (remove && m_config.deleteNote) m_config.deleteNote(id);
    else if (!remove && m_config.archive) m_config.archive(id);
  } else if (m_config.runPickedAction) {
    m_config.runPickedAction(action->action, action->ids);
  }
}

// Makes the list's whole set of callbacks anew after each rebuild. What is not allowed now is left
// empty, and the handlers read m_config when they run.
void Sidebar::applyKeys() {
  NotesListKeys keys;
  keys.onMove = [this](int step) { moveCursor(step); };
  keys.onEnter = m_config.commitPreview;
  keys.onOpenInNewTab = collectionShown() ? std::function<void()>() : m_config.openPreviewInNewTab;
  keys.onOpenRow = [this](const QString &noteId) {
    // During a selection a press on a row picks or drops the note; at other times it opens it.
    if (!selectionMode()) {
      if (m_config.openNote) m_config.openNote(noteId);
    } else if (m_config.toggleSelected) {
      m_config.toggleSelected(noteId);
    }
  };
  keys.onToggleRow = m_config.toggleSelected;
  keys.onRangeRow = m_config.selectRange;
  if (!m_config.notes.isEmpty()) {
    keys.onExtend = m_config.extendSelection;
    keys.onSelectAll = m_config.selectAll;
  }
  keys.onItem = [this](const QString &key) { activateItem(key); };
  keys.onRecapMark = [this](const QString &key, const QRectF &mark) { openRecapOf(key, mark); };
  if (m_model->inputs().hasOpenToTheSide) {
    keys.onAltRow = [this](const QString &id) {
      // A note already on show, as the active one or beside it, is not opened a second time.
      if (selectionMode() || id == m_config.rows.activeNoteId || m_config.rows.shownIds.contains(id)) return;
      m_config.openToTheSide(id);
    };
  }
  if (m_model->inputs().hasOpenInNewTab) {
    keys.onMiddleRow = [this](const QString &id) {
      // A note that already has a tab gets no other one.
      if (selectionMode() || m_config.idsInTabs.contains(id)) return;
      m_config.openInNewTab(id);
    };
  }
  const bool selectionMode = this->selectionMode();
  // Escape undoes one thing at a time. With a selection inside the pinned-only view, the first
  // press clears the selection; the keys are then rebuilt and the next press leaves the view.
  if (selectionMode && m_config.clearSelection) keys.onEscape = m_config.clearSelection;
  else if (m_config.pinnedOnly && m_config.showPinnedOnly) keys.onEscape = [this] { m_config.showPinnedOnly(false); };
  // Removing comes first, and archiving is bound only if removing is not possible. Each is bound
  // just when the function it would end in exists: the note's own for a single note,
  // runPickedAction for several. The action is captured with its ids, which stay right because a
  // rebuild sets the keys again.
  if (const std::optional<SidebarKeyAction> remove = m_model->deleteKeyAction();
      remove && (remove->single ? bool(m_config.deleteNote) : bool(m_config.runPickedAction))) {
    keys.onRemove = [this, remove] { runKeyAction(remove, true); };
  } else if (const std::optional<SidebarKeyAction> archive = m_model->archiveKeyAction();
             archive && (archive->single ? bool(m_config.archive) : bool(m_config.runPickedAction))) {
    keys.onArchive = [this, archive] { runKeyAction(archive, false); };
  }
  keys.removeBinding = m_config.deleteNoteBinding;
  addNoteMenuKeys(*this, keys);
  m_list->setKeys(std::move(keys));
}

// Fills the page shown when there are no notes. It is built from scratch each time, as the title,
// detail and button depend on the query and on the collection shown.
void Sidebar::rebuildEmptyState() {
  for (QWidget *child : m_empty->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    // As in the selection bar, a press on the old button may be what led here, so the widgets
    // leave at once but are deleted later.
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  // A widget accepts no second layout while it still has one. On the first call this deletes null,
  // which does nothing.
  delete m_empty->layout();
  SidebarEmptyInputs in;
  in.query = m_config.rows.query;
  in.whenPhrase = m_config.whenPhrase;
  in.drawingsSpace = m_config.drawingsSpace;
  in.showingArchive = m_config.showingArchive;
  in.showingHidden = m_config.showingHidden;
  in.showingTrash = m_config.showingTrash;
  // Either source is enough; the model may be missing, so it is tested first.
  in.sharedTabShown = m_config.sharedTabShown || (m_model && m_model->sharedTabShown());
  in.canStartSharing = bool(m_config.startSharing);
  const SidebarEmptyTexts texts = sidebarEmptyState(in);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_empty);
  // With equal stretches above and below, the deeper bottom margin lifts the block above the
  // middle, by (48 - 24) / 2 = 12 when unscaled.
  setScaledMargins(*column, 24, 24, 24, 48);
  setScaledSpacing(*column, 8);
  column->addStretch(1);
  const TextStyle titleFont =
      texts.prominent ? ui.handwrittenStyle() : makeTextStyle(ui.textSecondary, std::nullopt, 13, 400);
  column->addWidget(emptyLabel(texts.title, u"sidebar-empty-title"_s, titleFont,
                               (texts.prominent ? ui.text : ui.textSecondary).toQColor(), m_empty));
  if (texts.detail) {
    column->addWidget(emptyLabel(*texts.detail, u"sidebar-empty-detail"_s,
                                 makeTextStyle(ui.textFaint, std::nullopt, 12.5, 400),
                                 ui.textFaint.toQColor(), m_empty));
  }
  std::function<void()> action;
  switch (texts.action) {
    case SidebarEmptyAction::anyTime:
      action = m_config.setAnyTime;
      break;
    case SidebarEmptyAction::createDrawing:
      action = m_config.createDrawing;
      break;
    case SidebarEmptyAction::startSharing:
      action = m_config.startSharing;
      break;
    case SidebarEmptyAction::none:
      break;
  }
  // Texts may name an action for which the config has no function; then no button is made.
  if (action) {
    auto *button = new QPushButton(texts.actionLabel, m_empty);
    button->setObjectName(texts.actionKey);
    button->setProperty("buttonKind", u"filled"_s);
    button->setCursor(Qt::PointingHandCursor);
    setScaledMinimumWidth(*button, 30);
    setScaledMinimumHeight(*button, 30);
    // The handler owns a copy of the action, so it stays whole when the press replaces the config.
    connect(button, &QPushButton::clicked, m_empty, [action] { action(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

}  // namespace tuvo
