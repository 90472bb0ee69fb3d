/*
 * Builds the tasks screen and its filter sidebar and keeps both in step with the workspace's
 * filter and the controller's task list. sync() is the way in for workspace changes; it updates
 * the view and the progress header and ends in syncSidebar(), which also runs by itself when the
 * controller or the hints change. The filter is not copied here: it is read from the workspace
 * whenever needed, and a choice in the sidebar goes back to the workspace. Workspace and
 * controller are held by reference and must outlive the page.
 */
#include "ui/home/views/tasks_page.h"

#include "tasks/task_hints.h"
#include "tasks/task_list_controller.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/tasks_pane_header.h"
#include "tasks/views/tasks_sidebar.h"
#include "ui/home/home_workspace.h"
#include "ui/sidebar/views/notes_list_header.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "platform/desktop/views/keyboard_router.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// Turns "Ctrl + N" into "Ctrl+N". A missing callback and an empty label both give no hint at all,
// so callers need not tell the two apart.
std::optional<QString> keyHintOf(const std::function<QString()> &label) {
  if (!label) return std::nullopt;
  QString text = label();
  if (text.isEmpty()) return std::nullopt;
  return text.replace(QStringLiteral(" + "), QStringLiteral("+"));
}

}  // namespace

// The services are moved into m_services before the body runs, so the body must read the member
// and not the parameter. m_env has to be complete before the band, the progress header, the view
// and the sidebar are made, as they all take it.
TasksPage::TasksPage(HomeWorkspace &home, TaskListController &controller, TasksPageServices services,
                     QWidget *parent)
    : QWidget(parent), m_home(home), m_controller(controller), m_services(std::move(services)) {
  setObjectName(QStringLiteral("tasks-page"));
  m_theme = currentUiThemePtr();
  m_env = TaskViewEnv::fromTheme(currentUiTheme(this), {m_services.textScale, m_services.textScale});
  m_env.images = m_services.images;
  m_env.animations = m_services.scheduler;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  m_headerRow = new QWidget;
  m_headerRow->setObjectName(QStringLiteral("tasks-header"));
  auto *headerLayout = new QHBoxLayout(m_headerRow);
  setScaledMargins(*headerLayout, 24, 6, 8, 6);
  m_band = new TasksBandTitle(m_env, m_headerRow);
  headerLayout->addWidget(m_band);
  headerLayout->addStretch(1);
  // The callback looks the page up through a guarded pointer and reads the filter when it is
  // called, so it acts on the note chosen then and not on the one at construction.
  QPointer<TasksPage> self(this);
  m_progress = new TasksProgressHeader(m_env, controller, [self] {
    if (TasksPage *page = self.data()) page->m_controller.chooseAgain(page->m_home.taskFilter().noteId);
  }, m_headerRow);
  headerLayout->addWidget(m_progress);

  TasksViewInputs in;
  in.controller = &controller;
  in.header = m_headerRow;
  in.noteLabel = [&home](const Note &note) { return home.sharedWithLabel(note); };
  in.openNote = [&home](const QString &noteId) { home.openNoteById(noteId); };
  in.showDone = [&home] { home.showDoneTasks(); };
  in.waitingTest = [&home] { return home.waitingTest(); };
  // No day is given for a note that is not visible or has not been placed on a day.
  in.dayOf = [&home](const TaskItem &item) -> std::optional<QDate> {
    const std::optional<HomeNote> note = home.visibleNote(item.note->id);
    if (!note || !note->dayPlaced) return std::nullopt;
    return note->day;
  };
  in.newNoteKeyLabel = keyHintOf(m_services.newNoteShortcut);
  in.howTasksWorksUnseen = hintUnseen();
  m_view = new TasksView(m_env, std::move(in), home.taskFilter(), this);
  column->addWidget(m_view);

  auto *listHeader = new NotesListHeader({});
  // Made without a parent, because the sidebar is shown outside this page. The destructor deals
  // with it if nobody else has deleted it. The list header is given away here and found again by
  // type in syncSidebar().
  m_sidebar = new TasksSidebar(m_env, listHeader, m_services.scheduler);
  if (m_services.hints) {
    connect(m_services.hints, &TaskHints::changed, this, [this] {
      m_view->setHowTasksWorksUnseen(hintUnseen());
      syncSidebar();
    });
  }
  connect(&controller, &Observable::changed, this, [this] { syncSidebar(); });
  // Once the page is shown again, its add field takes the focus.
  connect(&home, &HomeWorkspace::taskEntryFocusRequested, this, [this] {
    // What is typed before the field has the focus goes into it.
    KeyboardRouter::install();
    // The wait of one event loop turn lets the page be shown first. With this as the context, the
    // call is dropped if the page is destroyed meanwhile, and a field still not visible is left
    // alone.
    QTimer::singleShot(0, this, [this] {
      if (m_view->addField()->isVisible()) m_view->addField()->field()->setFocus(Qt::OtherFocusReason);
    });
  });
  // Comes last because it uses the view, the progress header, the band and the sidebar.
  sync();
}

// The pointer is null if the sidebar was already deleted along with the widget it was placed in.
// Otherwise it is deleted from the event loop, so a handler of the sidebar that is still running
// can finish.
TasksPage::~TasksPage() {
  if (TasksSidebar *sidebar = m_sidebar.data()) sidebar->deleteLater();
}

// m_gotIt wins for the life of this page. Without a hints service the hint counts as unseen until
// then.
bool TasksPage::hintUnseen() const {
  if (m_gotIt) return false;
  return !m_services.hints || !m_services.hints->howTasksWorksSeen();
}

// The shortcut label is read again on each call, so a changed binding shows up. The header row is
// hidden while the done tasks are listed.
void TasksPage::sync() {
  const TaskFilter &filter = m_home.taskFilter();
  m_view->setFilter(filter);
  m_view->setNewNoteKeyLabel(keyHintOf(m_services.newNoteShortcut));
  m_progress->setFilter(filter);
  m_headerRow->setVisible(!filter.done);
  syncSidebar();
}

// Updates the band title first and only then looks for the sidebar, so the title stays right even
// after the sidebar is gone.
void TasksPage::syncSidebar() {
  const TaskFilter &filter = m_home.taskFilter();
  m_band->setInputs(tasksBandTitleText(
                        filter, m_controller.taskList(),
                        [this](const QString &id) -> std::optional<Note> {
                          // The title needs a whole note but has only its id, so the note is taken
                          // from a task that belongs to it, open tasks first. A note without tasks
                          // in either list is not found.
                          for (const TaskItem &item : m_controller.taskList().open)
                            if (item.note->id == id) return item.note;
                          for (const TaskItem &item : m_controller.taskList().done)
                            if (item.note->id == id) return item.note;
                          return std::nullopt;
                        },
                        [this](const Note &note) { return m_home.sharedWithLabel(note); }),
                    QDateTime::fromMSecsSinceEpoch(m_controller.nowMillis()));
  TasksSidebar *sidebar = m_sidebar.data();
  if (!sidebar) return;
  // Read once, so the count in the header and the rows below it come from the same list.
  const QList<TaskItem> open = m_controller.visibleItems();
  if (auto *header = sidebar->findChild<NotesListHeader *>()) {
    NotesListHeaderConfig config;
    config.title = QStringLiteral("Tasks");
    config.count = int(open.size());
    config.noun = QStringLiteral("task");
    config.qualifier = QStringLiteral("open");
    header->setConfig(std::move(config));
  }
  TasksSidebarInputs in;
  in.taskList = m_controller.taskList();
  in.items = open;
  in.labelOf = [this](const Note &note) { return m_home.sharedWithLabel(note); };
  in.activeFilter = filter;
  in.onSelect = [this](const TaskFilter &chosen) { m_home.selectTaskFilter(chosen); };
  in.onSearch = m_services.openFinder;
  in.searchShortcut = m_services.findShortcut ? m_services.findShortcut() : QString();
  // The callback is set only while the hint is unseen; afterwards the inputs carry none.
  if (hintUnseen()) {
    QPointer<TasksPage> self(this);
    in.onGotIt = [self] {
      TasksPage *page = self.data();
      if (!page) return;
      // Set before the hints are marked, since their changed signal can lead straight back into
      // syncSidebar(), which must already see the hint as done. The explicit calls below also
      // cover a page without a hints service.
      page->m_gotIt = true;
      if (page->m_services.hints) page->m_services.hints->markHowTasksWorksSeen();
      page->m_view->setHowTasksWorksUnseen(false);
      page->syncSidebar();
    };
  }
  sidebar->setInputs(std::move(in));
}

// Returns true only when a task was there to complete: not in the list of done tasks, and not
// while the controller has no decided next task for the chosen note.
bool TasksPage::completeDoNow() {
  if (m_home.taskFilter().done) return false;
  const UpNextView view = m_controller.upNextView(m_home.taskFilter().noteId);
  if (!std::holds_alternative<UpNextDecided>(view.state)) return false;
  m_view->completeDoNow();
  return true;
}

}  // namespace tuvo
