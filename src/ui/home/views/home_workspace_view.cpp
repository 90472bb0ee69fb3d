/*
 * Lays out the home window: a navigation rail, a sidebar, and a main column of header, tab strip
 * and panes, where the tasks page takes the panes' place while tasks are shown. The workspace
 * holds the state; its changed signal runs rebuild(), which reads that state again and hands fresh
 * inputs to the parts. The rail and the header first compare a shape of plain values and skip the
 * update when it is equal. User actions travel the other way, through callbacks into the workspace
 * or the host's services. Many of those services are optional and tested before use, but the
 * library must be set.
 */
#include "ui/home/views/home_workspace_view.h"

#include "ui/home/views/recording_bar.h"
#include "ui/home/voice_capture.h"
#include "voice/recorder/voice_recorder.h"

#include "ui/home/views/animated_reveal.h"

#include "editor/field/slash_command_menu.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/note_editor.h"

#include "core/observable.h"
#include "ui/home/home_workspace.h"
#include "ui/home/page_actions.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/sidebar_layout.h"
#include "settings/settings_rules.h"
#include "ui/home/note_tab_items.h"
#include "ui/home/views/note_tab_strip.h"
#include "kit/icon_set.h"
#include "kit/save_indicator.h"
#include "ui/home/views/tasks_page.h"
#include "tasks/views/tasks_sidebar.h"
#include "kit/views/inline_save_status.h"
#include "kit/views/menu_view.h"
#include "kit/views/save_state_label.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/views/sync_status_badge.h"
#include "kit/views/popover.h"
#include "ui/sidebar/page_header_layout.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/toolkit_style.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/tasks_view.h"

#include <QLineEdit>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// The window's backdrop: the page colour, or nothing when window surfaces are translucent.
class Surface final : public QWidget {
public:
  explicit Surface(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("workspace-surface")); }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    // One translucent surface is enough to leave the backdrop out: opacities of 1 and 0.9 paint
    // nothing here.
    if (ui.glassOpacity < 1 || ui.glassSideOpacity < 1) return;
    QPainter(this).fillRect(rect(), ui.background.toQColor());
  }
};

// The collection outranks the space, so the archive shows its own icon whichever space is current.
// Only NotesShow::all falls through to the second switch.
const IconGlyph &pageIconFor(const HomeWorkspace &home) {
  switch (home.currentCollection()) {
    case NotesShow::archive: return iconArchive();
    case NotesShow::trash: return iconTrash();
    case NotesShow::hidden: return iconLock();
    case NotesShow::all: break;
  }
  switch (home.currentSpace()) {
    case LibrarySpace::notes: return iconNote();
    case LibrarySpace::tasks: return iconCheckSquare();
    case LibrarySpace::drawings: return iconPen();
    case LibrarySpace::shared: return iconUsers();
  }
  return iconNote();
}

}  // namespace

// Goes from the general to the specific and returns as soon as nothing more applies: a collection
// has only icon and title, the tasks page adds "Done" when that filter is on, and a note adds its
// folder path.
PageTitle HomeWorkspaceView::pageTitleFor(const HomeWorkspace &home,
                                          const std::function<QList<PathPart>(const QString &)> &notePath) {
  PageTitle title;
  title.icon = pageIconFor(home);
  title.title = home.pageTitleText();
  if (home.currentCollection() != NotesShow::all) return title;
  if (home.tasksShown()) {
    if (home.taskFilter().done) title.parts.append({QString(), QStringLiteral("Done")});
    return title;
  }
  const std::optional<HomeNote> note = home.visibleNote(home.activeNoteId());
  // Notes of other people's spaces have no place in the person's folders.
  if (!note || note->shared) return title;
  // The path is assigned and the drawing appended after it; the other way round the assignment
  // would drop the drawing. A drawing two folders deep, with one part for each folder, ends up
  // with three parts, the last carrying its own id.
  if (notePath) title.parts = notePath(note->id);
  if (note->drawing) title.parts.append({QString(), note->title, note->id});
  return title;
}

HomeWorkspaceView::HomeWorkspaceView(HomeWorkspace &home, HomeViewServices services, QWidget *parent)
    : QWidget(parent), m_home(home), m_services(std::move(services)) {
  Q_ASSERT(m_services.library);
  setObjectName(QStringLiteral("home-workspace"));
  // The defaults must be in place before the callbacks are copied for the panes below and before
  // the first rebuild(), because listOpen() and setListOpen() call them without a check.
  if (!m_services.notesListOpen) m_services.notesListOpen = [this] { return m_home.notesListOpen(); };
  if (!m_services.setNotesListOpen) m_services.setNotesListOpen = [this](bool open) { m_home.setNotesListOpen(open); };
  if (!m_services.drawingsDestination) m_services.drawingsDestination = [this] { return m_home.drawingsShown(); };

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *surface = new Surface(this);
  outer->addWidget(surface);
  // Added after the surface, so the bar takes its height at the bottom of the window, below rail
  // and content alike.
  addRecordingBar(*outer);
  auto *row = new QHBoxLayout(surface);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  m_rail = new NavigationRail({}, surface);
  row->addWidget(m_rail);
  m_content = new QWidget(surface);
  m_content->setObjectName(QStringLiteral("workspace-content"));
  m_content->installEventFilter(this);
  row->addWidget(m_content, 1);
  auto *contentLayout = new QVBoxLayout(m_content);
  contentLayout->setContentsMargins(0, 0, 0, 0);

  m_sidebar = new QWidget(m_content);
  m_sidebar->setObjectName(QStringLiteral("sidebar"));
  m_sidebar->setAutoFillBackground(true);
  auto *sidebarLayout = new QVBoxLayout(m_sidebar);
  sidebarLayout->setContentsMargins(0, 0, 0, 0);
  if (m_services.notesList) sidebarLayout->addWidget(m_services.notesList);

  m_main = new QWidget(m_content);
  m_main->setObjectName(QStringLiteral("main-column"));
  auto *column = new QVBoxLayout(m_main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (m_services.makeDayStrip) m_dayStrip = m_services.makeDayStrip(m_main);
  // The strip is created once and stays hidden here; rebuildHeader() hands the same widget to the
  // header on pages that show it.
  if (m_dayStrip) m_dayStrip->hide();
  if (m_services.makeAssistantToggle) m_assistantToggle = m_services.makeAssistantToggle(m_main);
  if (m_assistantToggle) m_assistantToggle->hide();
  // The header takes a single trailing widget. With a save indicator, the badge and the assistant
  // toggle share a container; without one, the toggle itself is the trailing widget, or there is
  // none.
  if (m_services.saveIndicator) {
    m_headerEnd = new QWidget(m_main);
    auto *end = new QHBoxLayout(m_headerEnd);
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(0);
    m_saveBadge = new SyncStatusBadge(*m_services.saveIndicator, m_headerEnd);
    m_inlineStatus = new InlineSaveStatus(*m_services.saveIndicator, this);
    m_saveBadge->setTextScale(m_services.textScale);
    end->addWidget(m_saveBadge, 0, Qt::AlignVCenter);
    if (m_assistantToggle) {
      m_assistantToggle->setParent(m_headerEnd);
      // Reverses the hide() above, which would otherwise persist in the new parent. The toggle
      // still appears only once the container is shown.
      m_assistantToggle->show();
      end->addWidget(m_assistantToggle, 0, Qt::AlignVCenter);
    }
    m_headerEnd->hide();
  } else {
    m_headerEnd = m_assistantToggle;
  }
  m_header = new NotesPageHeader({}, m_main);
  // Queued, so the tasks page is replaced from the event loop and not in the middle of the
  // notifier's signal.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &HomeWorkspaceView::rethemeTasks,
          Qt::QueuedConnection);
  column->addWidget(m_header);
  m_tabs = new NoteTabStrip(m_main);
  // The strip opens and closes smoothly as tabs come and go.
  m_tabReveal = new AnimatedReveal(m_tabs, false, m_main);
  column->addWidget(m_tabReveal);
  PanesAreaServices panes;
  panes.library = m_services.library;
  panes.editors = m_services.editors;
  panes.closeTabShortcut = m_services.closeTabShortcut;
  panes.newNoteShortcut = m_services.newNoteShortcut;
  panes.drawingsDestination = m_services.drawingsDestination;
  panes.notesListOpen = m_services.notesListOpen;
  panes.setNotesListOpen = m_services.setNotesListOpen;
  panes.newNote = m_services.newNote;
  panes.folderPage = m_services.folderPage;
  m_panes = new PanesArea(m_home, std::move(panes), m_main);
  column->addWidget(m_panes, 1);
  m_panes->installEventFilter(this);
  // A host may wrap the main column, and the layout then holds the wrapper. m_main stays the
  // column itself, which rebuildTasks() relies on when it adds the tasks page.
  QWidget *mainSlot = m_services.wrapMainColumn ? m_services.wrapMainColumn(m_main, m_content) : m_main;
  m_sidebarLayout = new SidebarLayout(m_sidebar, mainSlot, m_content);
  contentLayout->addWidget(m_sidebarLayout);

  // The mouse's side buttons (and swipes) step through the folders or the visit history.
  m_pointerScope = new PointerScopeBinding(this, [this](BackForwardStep step) {
    // Back is -1 and forward is 1 for the task filter; outside the tasks page the workspace
    // decides what a step means.
    if (m_home.tasksShown()) return m_home.stepTaskFilter(step == BackForwardStep::back ? -1 : 1);
    return m_home.onPointerStep(step);
  });

  // A stored width passes through the same settings rule as a newly dragged one, so the layout
  // never starts from a raw stored value.
  if (m_services.sidebarWidth) m_storedSidebarWidth = settingsrules::sidebarWidth(m_services.sidebarWidth());
  if (m_services.editorsRelay) m_services.editorsRelay->setTarget(m_panes);
  connect(&m_home, &HomeWorkspace::changed, this, [this] { rebuild(); });
  // An edited text refreshes only the panes; rail, header and tabs wait for the changed signal.
  connect(&m_home, &HomeWorkspace::noteTextChanged, this, [this] { m_panes->rebuild(isWide()); });
  if (m_services.updateNotifier) connect(m_services.updateNotifier, &Observable::changed, this, [this] { rebuildRail(); });
  // Entries may be null and are skipped. These notices touch the rail alone, so the rest of the
  // window is not rebuilt for them.
  for (Observable *notifier : m_services.railNotifiers) {
    if (notifier) connect(notifier, &Observable::changed, this, [this] { rebuildRail(); });
  }
  // Must stay last: it uses the rail, header, tabs, panes and sidebar layout without checking that
  // they exist.
  rebuild();
}

// The relay is not owned here and may live on, so it must let go of the panes before they are
// destroyed with this view's children.
HomeWorkspaceView::~HomeWorkspaceView() {
  if (m_services.editorsRelay) m_services.editorsRelay->setTarget(nullptr);
}

// Measures the top-level window and not this view, so the rail or a host's surrounding widgets do
// not affect the choice.
bool HomeWorkspaceView::isWide() const {
  return isWideWindow(window()->width());
}

bool HomeWorkspaceView::listOpen() const {
  return m_services.notesListOpen();
}

void HomeWorkspaceView::setListOpen(bool open) {
  m_services.setNotesListOpen(open);
  // A host flag outside the workspace does not rebuild by itself.
  rebuild();
}

bool HomeWorkspaceView::sidebarOverlaid() const {
  return listOpen() && !isWide();
}

// Shows a folder's page in the active tab or in a new one. Both ways go through runTabChange(),
// with the actual change passed as a function that reports whether anything changed.
void HomeWorkspaceView::openFolder(const QString &folderId, bool newTab) {
  if (folderId.isEmpty()) return;
  if (newTab) {
    m_home.runTabChange({}, [this, folderId] {
      // A folder that already has a tab does not get a second one; false reports that nothing was
      // opened.
      if (m_home.workspace().tabIndexOfFolder(folderId) >= 0) return false;
      return m_home.workspace().openFolderInNewTab(folderId, true);
    });
    return;
  }
  // In a narrow window the open list lies over the page and would cover the folder just chosen. In
  // a wide window it stands beside the page and stays open.
  if (sidebarOverlaid()) setListOpen(false);
  const std::optional<WorkspaceTab> tab = m_home.workspace().activeTab();
  // The folder replaces what the active tab shows, so that tab's notes are named as leaving. A new
  // tab displaces nothing and passes an empty list.
  const QStringList leaving = tab ? tab->noteIds() : QStringList();
  m_home.runTabChange(leaving, [this, folderId] { return m_home.workspace().openFolder(folderId); });
}

bool HomeWorkspaceView::stepHistory(bool back) { return m_home.stepHistory(back); }

void HomeWorkspaceView::layoutSidebar() {
  SidebarLayoutInputs in;
  in.storedWidth = m_storedSidebarWidth;
  // The width is normalised first, so the member, the host's setting and the next layout share one
  // value. The member is updated even when the host offers nowhere to save it.
  in.onWidthChanged = [this](double width) {
    m_storedSidebarWidth = settingsrules::sidebarWidth(width);
    if (m_services.setSidebarWidth) m_services.setSidebarWidth(m_storedSidebarWidth);
    layoutSidebar();
  };
  in.onHide = [this] { setListOpen(false); };
  in.shown = listOpen();
  in.overlay = !isWide();
  m_sidebarLayout->setInputs(std::move(in));
}

// Only watches and passes each event on. The content area can change size without this view doing
// so, for instance when the rail's width changes, and the panes' width decides where the save
// status stands.
bool HomeWorkspaceView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_content && event->type() == QEvent::Resize) layoutSidebar();
  if (watched == m_panes && event->type() == QEvent::Resize) updateInlineStatus();
  return QWidget::eventFilter(watched, event);
}

void HomeWorkspaceView::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Queued: the palette arrives before the theme's style sheet.
  if (event->type() == QEvent::PaletteChange && m_tasksPage)
    QMetaObject::invokeMethod(this, &HomeWorkspaceView::rethemeTasks, Qt::QueuedConnection);
}

// Replaces the whole tasks page when its theme or text scale is no longer current, then moves the
// view's state, the typed text and the focus to the new one.
void HomeWorkspaceView::rethemeTasks() {
  TasksPage *old = m_tasksPage.data();
  // Palette and scale changes can each queue a call. Once the page matches both values, a further
  // call ends here and does not build it again.
  if (!old || (old->theme() == currentUiThemePtr() && old->textScale() == interfaceScale().textFactor())) return;
  // What was being typed and where the focus was outlive the page.
  QLineEdit *oldField = old->view()->addField()->field();
  const QString typed = oldField->text();
  // Read before hide(), because hiding a focused widget takes the focus away from it.
  const bool focused = oldField->hasFocus();
  if (QWidget *sidebar = old->sidebar()) sidebar->hide();
  old->hide();
  // Deletion waits for the event loop, so the old view can still be read by carryOver() below.
  old->deleteLater();
  // Has to be cleared before rebuildTasks(), which builds a page only when there is none. It may
  // also build none, if tasks are not shown just now, hence the check after it.
  m_tasksPage = nullptr;
  rebuildTasks();
  if (TasksPage *page = m_tasksPage.data()) {
    page->view()->carryOver(*old->view());
    QLineEdit *field = page->view()->addField()->field();
    field->setText(typed);
    if (focused) field->setFocus(Qt::OtherFocusReason);
  }
}

// A resize can cross the wide limit, which decides both whether the sidebar overlays the page and
// how the panes are arranged.
void HomeWorkspaceView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutSidebar();
  m_panes->rebuild(isWide());
}

void HomeWorkspaceView::rebuildRail() {
  NavigationRailConfig rail;
  rail.space = m_home.currentSpace();
  rail.onSelectSpace = [this](LibrarySpace space) { m_home.showSpace(space); };
  if (m_services.openSettings) {
    rail.onOpenSettings = [this] { m_services.openSettings(QString()); };
    rail.onAccount = [this] { m_services.openSettings(QStringLiteral("account")); };
  }
  if (m_services.invitationCount) rail.invitationCount = m_services.invitationCount();
  // Without the callback the rail offers no tasks, since a missing function counts as false.
  rail.tasksAvailable = m_services.tasksAvailable && m_services.tasksAvailable();
  if (m_services.openSettingsShortcut) rail.settingsShortcut = m_services.openSettingsShortcut();
  if (m_services.updateInfo) rail.update = m_services.updateInfo();
  if (m_services.accountUser) rail.user = m_services.accountUser();
  if (m_services.accountSyncStatus) rail.syncStatus = m_services.accountSyncStatus();
  if (m_services.writingStreak) rail.writingStreak = m_services.writingStreak();
  // The callbacks reach this view alone; everything else the rail draws is in its shape.
  RailShape shape{
      rail.space, rail.invitationCount, rail.tasksAvailable, rail.settingsShortcut,     rail.update,
      rail.user,  rail.syncStatus,      rail.writingStreak,  bool(rail.onOpenSettings), bool(rail.onAccount)};
  // Skipping the update leaves the earlier callbacks in the rail. That works because they capture
  // only this view and read its state when called; whether the two optional ones exist is part of
  // the shape. A new drawn value must be added to the shape, or its changes will not reach the
  // rail.
  if (m_railShape == shape) return;
  m_railShape = std::move(shape);
  m_rail->setConfig(std::move(rail));
}

void HomeWorkspaceView::rebuildHeader() {
  const LibrarySpace space = m_home.currentSpace();
  const bool inAll = m_home.currentCollection() == NotesShow::all;
  NotesPageHeaderConfig header;
  // The notes page and folder pages show the day strip where the title would be.
  const bool dayStrip = m_dayStrip && inAll && (space == LibrarySpace::notes || !m_home.folderPage().isEmpty());
  // Only one of the two is filled in. The archive or the tasks space, for example, gets a computed
  // title, while a folder page in the "all" collection gets the strip if there is one.
  if (dayStrip) header.dayTitle = m_dayStrip;
  else header.pageTitle = pageTitleFor(m_home, m_services.notePath);
  header.onPathChosen = [this](const QString &folderId, bool newTab) { openFolder(folderId, newTab); };
  header.onNoteChosen = [this](const QString &noteId, bool beside) { openNotePathLink(m_home, noteId, beside); };
  header.sidebarShown = listOpen();
  header.onShowNotes = [this] { setListOpen(true); };
  if (m_services.toggleSidebarShortcut) header.showNotesHint = m_services.toggleSidebarShortcut();
  // Only the drawings space makes drawings; tasks and shared fall back to a note.
  const QString kind = space == LibrarySpace::drawings ? QStringLiteral("drawing") : QStringLiteral("note");
  header.newAction = makeNewItemAction(kind, m_services.newNoteShortcut ? m_services.newNoteShortcut() : QString(),
                                       [this, drawing = space == LibrarySpace::drawings] {
                                         if (m_services.newNote)
                                           m_services.newNote();
                                         else
                                           m_home.newNote({.drawing = drawing});
                                       });
  // Runs before the shape comparison, so the save status follows the page even when the header
  // itself is left alone.
  updateInlineStatus();
  header.updateState = m_services.updateState;
  header.trailing = m_headerEnd;
  header.moreActions = moreActions();
  header.onMore = [this](const QString &id, QRectF anchor) { onMoreChosen(id, anchor); };
  // The callbacks reach this view alone; everything else the header draws is in its shape.
  HeaderShape shape{header.pageTitle, header.dayTitle, header.sidebarShown, header.showNotesHint,
                    header.newAction ? header.newAction->label : QString(),
                    header.newAction ? header.newAction->tooltip : QString(), space == LibrarySpace::drawings,
                    header.updateState, header.trailing, {}};
  // Each action becomes five strings, the last holding its flags. A plain enabled action without a
  // check mark gives "01-1"; with one it gives "011" when checked and "010" when not, so a mere
  // toggle still counts as a change.
  for (const MenuAction &action : std::as_const(header.moreActions)) {
    shape.moreActions << action.id << action.label << action.icon.name.toString() << action.hint.value_or(QString())
                      << QStringLiteral("%1%2%3").arg(action.destructive).arg(action.enabled).arg(
                             action.checked ? int(*action.checked) : -1);
  }
  // The drawings flag is in the shape because the new-item callback captures it by value: were it
  // left out, a kept header could go on creating the previous kind.
  if (m_headerShape == shape) return;
  m_headerShape = std::move(shape);
  m_header->setConfig(std::move(header));
}

void HomeWorkspaceView::updateInlineStatus() {
  // The sync banner stands where "Saved" would; a failed save still shows over it.
  std::optional<SaveStatus> notice;
  if (const std::optional<SyncBanner> banner = m_home.syncBanner())
    notice = SaveStatus{iconCloudOff(), banner->title, banner->text};
  bool inArea = false;
  // The inline status and the badge exclude each other. If there is no inline status, inArea stays
  // false and the badge remains visible.
  if (InlineSaveStatus *status = m_inlineStatus) {
    const bool noteShown = !m_home.tasksShown() && !m_home.activeNoteId().isEmpty();
    inArea = inlineStatusShown(noteShown, !m_home.folderPage().isEmpty(), m_panes->width(), !listOpen(), 0);
    status->set(inArea, notice);
  }
  if (SyncStatusBadge *badge = m_saveBadge.data()) {
    if (badge->label()->notice() != notice) badge->setNotice(notice);
    badge->setVisible(!inArea);
  }
}

// Chooses between the page menu and the folder menu. The choice must match onMoreChosen(), which
// splits by folderPage() in the same way.
QList<MenuAction> HomeWorkspaceView::moreActions() const {
  const PageActionsInput in = m_home.pageActionsInput();
  const QString folder = m_home.folderPage();
  if (folder.isEmpty()) return pageActions(in);
  // Keeping the window on top is the one folder page entry that does not need runFolderAction, so
  // it is the one left without it.
  if (!m_services.runFolderAction) return {keepOnTopAction(in.onTop, in.onTopHint)};
  // Stays true when the library does not list the folder.
  bool canNest = true;
  for (const HomeFolder &f : m_services.library->allFolders()) {
    if (f.id == folder) canNest = f.canNest;
  }
  return folderPageActions(in.onTop, in.onTopHint, canNest);
}

void HomeWorkspaceView::onMoreChosen(const QString &id, QRectF anchor) {
  const QString folder = m_home.folderPage();
  // "on-top" concerns the window and not the folder, so on a folder page it passes this branch and
  // reaches runPageAction() at the end.
  if (!folder.isEmpty() && id != QLatin1String("on-top")) {
    if (m_services.runFolderAction) m_services.runFolderAction(id, folder, anchor);
    return;
  }
  const QString noteId = m_home.activeNoteId();
  if (id == QLatin1String("share")) {
    m_home.shareNote(noteId);
    return;
  }
  // With no active note the choice ends here and is not handed on as a page action.
  if (id == QLatin1String("tags")) {
    if (!noteId.isEmpty()) showTagsPopover(this, MenuGeometry{anchor, {-1, -1}, {}}, {noteId});
    return;
  }
  if (id == QLatin1String("folder")) {
    openFolderMenu(noteId, anchor);
    return;
  }
  m_home.runPageAction(id, noteId);
}

void HomeWorkspaceView::openFolderMenu(const QString &noteId, QRectF anchor) {
  if (!noteId.isEmpty()) m_home.moveNotesToFolder({noteId}, anchor);
}

// Runs for every workspace change, so the steps must bear repetition: rail and header compare
// shapes, and the tasks page is built once and then only shown, hidden or synced.
void HomeWorkspaceView::rebuild() {
  rebuildRail();
  rebuildHeader();
  rebuildTabs();
  rebuildTasks();
  layoutSidebar();
  m_panes->rebuild(isWide());
}

TasksPage *HomeWorkspaceView::tasksPage() const { return m_tasksPage.data(); }

// Several editors may exist under the panes, so both visibility and note id must match; the first
// match wins if a note is open twice. isVisible() is also false while the window is hidden, and
// then the result is null.
NoteEditor *HomeWorkspaceView::activeEditor() const {
  const QString id = m_home.activeNoteId();
  if (id.isEmpty() || m_home.tasksShown()) return nullptr;
  for (NoteEditor *editor : m_panes->findChildren<NoteEditor *>()) {
    if (editor->isVisible() && editor->noteId() == id) return editor;
  }
  return nullptr;
}

bool HomeWorkspaceView::openFindInActiveNote() {
  NoteEditor *editor = activeEditor();
  if (!editor) return false;
  editor->openFind();
  return true;
}

// False means that nothing was started, either for want of a visible editor or because the note
// may not be edited.
bool HomeWorkspaceView::insertImageInActiveNote() {
  NoteEditor *editor = activeEditor();
  if (!editor || !m_home.isEditable(editor->noteId())) return false;
  editor->mediaAdding().pick(SlashCommandType::image);
  return true;
}

// Builds the tasks page the first time it is needed and keeps it afterwards, so what it holds
// survives a visit to the notes.
void HomeWorkspaceView::rebuildTasks() {
  const bool shown = m_home.tasksShown() && m_home.hasTasksView();
  TaskListController *controller = shown ? m_home.taskController() : nullptr;
  if (controller && !m_tasksPage) {
    TasksPageServices tasks;
    tasks.hints = m_services.taskHints;
    tasks.images = m_services.taskImages;
    tasks.newNoteShortcut = m_services.newNoteShortcut;
    tasks.findShortcut = m_services.findShortcut;
    tasks.openFinder = m_services.openFinder;
    tasks.scheduler = m_services.scheduler;
    tasks.textScale = interfaceScale().textFactor();
    m_tasksPage = new TasksPage(m_home, *controller, std::move(tasks), m_main);
    // The cast relies on the constructor having given m_main a QVBoxLayout; the stretch of 1 lets
    // the page fill the space the hidden panes leave.
    static_cast<QVBoxLayout *>(m_main->layout())->addWidget(m_tasksPage, 1);
    // The page's own sidebar shares the column with the notes list, and the visibility calls below
    // show one of the two at a time.
    m_sidebar->layout()->addWidget(m_tasksPage->sidebar());
  }
  // False when the controller is gone even though a page still exists; that page is then hidden,
  // not destroyed.
  const bool page = controller && m_tasksPage;
  if (TasksPage *tasksPage = m_tasksPage.data()) {
    tasksPage->setVisible(page);
    if (QWidget *sidebar = tasksPage->sidebar()) sidebar->setVisible(page);
    if (page) tasksPage->sync();
    // Switching to Tasks is a step forward; the page the window opens on just stands.
    if (page && m_tasksPageShown == false) tasksPage->view()->playEntrance(1);
  }
  // Stored only after the entrance check, which has to compare with the state of the previous
  // rebuild.
  m_tasksPageShown = page;
  if (m_services.notesList) m_services.notesList->setVisible(!page);
  m_panes->setVisible(!page);
}

void HomeWorkspaceView::rebuildTabs() {
  const auto label = [](const std::function<QString()> &f) { return f ? f() : QString(); };
  NoteTabStripInputs in = noteTabStripInputs(m_home, *m_services.library, label(m_services.closeTabShortcut),
                                             label(m_services.newNoteInNewTabShortcut));
  // The tab count is read before the inputs are moved into the strip; afterwards the list could no
  // longer be relied on.
  const bool shown = noteTabStripShown(m_home, in.tabs.size());
  m_tabs->setInputs(std::move(in));
  m_tabReveal->setRevealed(shown);
}

// Adds the bar only if the workspace can capture voice; otherwise the layout holds nothing below
// the surface.
void HomeWorkspaceView::addRecordingBar(QVBoxLayout &outer) {
  VoiceCapture *voice = m_home.voiceCapture();
  if (!voice) return;
  VoiceRecorder &recorder = voice->recorder();
  // The actions are kept by the bar and may outlast the recorder. The guarded pointer turns null
  // with it, and a press then does nothing.
  QPointer<VoiceRecorder> held(&recorder);
  RecordingActions actions;
  actions.pause = [held] {
    if (VoiceRecorder *r = held.data()) (void)r->pause();
  };
  actions.resume = [held] {
    if (VoiceRecorder *r = held.data()) (void)r->resume();
  };
  actions.discard = [held] {
    if (VoiceRecorder *r = held.data()) (void)r->cancel();
  };
  actions.stopAndKeep = [this, held] {
    VoiceRecorder *r = held.data();
    // Passes on the note the recording belongs to, not the active one, since another note may have
    // been opened meanwhile. Without a recording state there is nothing to keep and the press is
    // ignored.
    if (r && r->state()) m_home.recordVoiceNote(r->state()->noteId);
  };
  const double scale = m_services.textScale;
  m_recordingBar = new RecordingBar(recorder, std::move(actions), [scale] { return scale; }, this);
  outer.addWidget(m_recordingBar);
}

}  // namespace tuvo
