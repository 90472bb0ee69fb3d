/*
 * Builds the task screen: an add field above a scrolling list, with a slot beside them for the
 * details sheet of the selected task. User actions go to the controller, and its changed signal
 * leads back to scheduleRebuild, which folds many requests into one rebuildNow on a later turn of
 * the event loop. Each rebuild replaces the list widget, but rows are kept by task id in m_rows
 * and moved into the new list. Selection, pinned places, the picked note and the day's start live
 * in the view, so they outlast a rebuild. Callbacks given to rows, cards and menus hold a QPointer
 * to the view, because they can outlive it.
 */
#include "tasks/views/tasks_view.h"

#include "tasks/task_list_controller.h"
#include "tasks/views/do_now_card.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/task_details_sheet.h"
#include "tasks/views/task_ranking_flow.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/step_slide.h"
#include "kit/views/toast_view.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace tuvo {

namespace {

// The date is taken in local time, so 15:40 becomes 00:00 of the same local day.
QDateTime localMidnightOf(qint64 millis) {
  return QDateTime(QDateTime::fromMSecsSinceEpoch(millis).date(), QTime(0, 0));
}

// A widget with space around another.
QWidget *insetBox(QWidget *child, int left, int top, int right, int bottom) {
  // The box has no parent yet; the layout it is added to gives it one. The child moves into the
  // box and is deleted with it.
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  setScaledMargins(*layout, left, top, right, bottom);
  layout->setSpacing(0);
  child->setParent(box);
  layout->addWidget(child);
  return box;
}

QWidget *hairline(const Colour &colour) {
  auto *line = new QWidget;
  line->setFixedHeight(1);
  // A plain widget does not paint its Window colour by itself, so without the fill the line would
  // be invisible. The height is one pixel at each interface scale.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour.toQColor());
  line->setPalette(palette);
  return line;
}

// The question before a task is removed: "Cancel" answers false, "Remove" true.
QWidget *removeTaskPanel(PopoverRoute &route, const RemoveTaskTexts &texts) {
  // The button handlers reach the route only through this weak pointer, so a click after the route
  // is gone does nothing.
  QPointer<PopoverRoute> weak(&route);
  auto *panel = new RoutePanel(weak);
  panel->setObjectName(QStringLiteral("tasks-remove-dialog"));
  auto *outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 10);
  auto *title = new QLabel(texts.title, content);
  title->setObjectName(QStringLiteral("tasks-remove-title"));
  // Plain text keeps QLabel from reading markup characters in the text as formatting.
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  setInterfaceFont(*title, titleFont, 16);
  column->addWidget(title);
  auto *text = new QLabel(texts.text, content);
  text->setObjectName(QStringLiteral("tasks-remove-text"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  column->addWidget(text);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), content);
  cancel->setObjectName(QStringLiteral("tasks-remove-cancel"));
  auto *remove = new QPushButton(QStringLiteral("Remove"), content);
  remove->setObjectName(QStringLiteral("tasks-remove-confirm"));
  remove->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(remove);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, panel, [weak] {
    // The variant becomes the answer passed to onClosed in confirmRemove, which treats false and
    // no answer at all alike.
    if (PopoverRoute *open = weak.data()) open->close(QVariant(false));
  });
  QObject::connect(remove, &QPushButton::clicked, panel, [weak] {
    if (PopoverRoute *open = weak.data()) open->close(QVariant(true));
  });
  outer->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), 320, nullptr, 420));
  panel->setFocusPolicy(Qt::StrongFocus);
  return panel;
}

}  // namespace

TaskSectionHeader::TaskSectionHeader(const TaskViewEnv &env, const QString &text, QWidget *parent) : QWidget(parent) {
  // The object name is derived from the visible text: "Up next" gives "tasks-section-up-next".
  // Changing a heading therefore changes the name under which the widget is found.
  setObjectName(QStringLiteral("tasks-section-") + text.toLower().replace(u' ', u'-'));
  auto *layout = new QVBoxLayout(this);
  setScaledMargins(*layout, 10, 24, 0, 6);
  m_text = new TaskText(text, taskTextStyle(env.palette.mutedText, 12, 16), env.s(), 1, this);
  m_text->setAccessibleRole(QAccessible::Heading);
  layout->addWidget(m_text);
}

// Builds the whole list once from its inputs and has no way to update it; rebuildNow makes a new
// one when tasks change. Each day group gives a heading with its count, then one row per task.
DoneListView::DoneListView(const TaskViewEnv &env, Inputs inputs, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tasks-done-list"));
  const TaskThemeRoles &theme = env.theme;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_titleRow = new QWidget(this);
  // A grid lets placeCount move the count from beside the title to the row below it. The empty
  // third column takes the spare width, so both texts stay at the left.
  auto *grid = new QGridLayout(m_titleRow);
  setScaledMargins(*grid, 10, 0, 10, 0);
  grid->setHorizontalSpacing(interfaceScale().lengthPx(10));
  grid->setVerticalSpacing(0);
  m_title = new TaskText(QStringLiteral("Done"), taskTextStyle(theme.primaryText, 32, 40, 600), env.s(), 1, m_titleRow);
  m_title->setAccessibleRole(QAccessible::Heading);
  m_count = new TaskText(QString::number(inputs.list.done.size()) + QStringLiteral(" completed"),
                         taskTextStyle(theme.tertiaryText, 13, 16), env.s(), 1, m_titleRow);
  m_count->setObjectName(QStringLiteral("tasks-done-count"));
  grid->addWidget(m_title, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->addWidget(m_count, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
  grid->setColumnStretch(2, 1);
  column->addWidget(m_titleRow);
  addScaledSpacing(*column, 6);
  auto *explain = new TaskText(QStringLiteral("Newest first, by the day each was finished. Unticking one puts it back at "
                                              "the end of the list."),
                               taskTextStyle(theme.secondaryText, 13, 18), env.s(), 10, this);
  column->addWidget(insetBox(explain, 10, 0, 10, 0));
  for (const DoneDayGroup &group : doneDayGroups(inputs.list.done)) {
    auto *heading = new QWidget(this);
    auto *row = new QHBoxLayout(heading);
    setScaledMargins(*row, 10, 18, 10, 4);
    setScaledSpacing(*row, 8);
    auto *label = new TaskText(doneDayLabel(group.day, inputs.today), taskTextStyle(theme.headingText, 15, 22, 600),
                               env.s(), 1, heading);
    label->setAccessibleRole(QAccessible::Heading);
    m_dayLabels.append(label);
    row->addWidget(label, 1);
    row->addWidget(new TaskText(QString::number(group.items.size()), taskTextStyle(theme.tertiaryText, 12, 16), env.s(),
                                1, heading));
    column->addWidget(heading);
    for (const TaskItem &item : group.items) {
      // Stays empty when the note cannot be edited or no test was given, so the row gets no untick
      // action.
      std::function<void()> untick;
      if (inputs.canEdit && inputs.canEdit(item.note))
        untick = [f = inputs.untick, item] {
          if (f) f(item);
        };
      auto *done = new DoneTaskRow(env, item, inputs.noteLabel ? inputs.noteLabel(item) : std::nullopt,
                                   std::move(untick), [f = inputs.openNote, id = item.note->id] {
                                     if (f) f(id);
                                   },
                                   this);
      column->addWidget(done);
    }
  }
}

QStringList DoneListView::dayLabels() const {
  QStringList out;
  for (const TaskText *label : m_dayLabels) out.append(label->text());
  return out;
}

// The base class runs first, then the count is placed for the width the view now has.
void DoneListView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeCount();
}

void DoneListView::placeCount() {
  const InterfaceScale &k = interfaceScale();
  // The count goes below the title when both texts and the gap between them exceed the width
  // inside the side margins. With unscaled lengths, a title of 80 and a count of 90 need 180: a
  // width of 200 leaves exactly 180 and keeps them side by side, while 199 leaves 179 and moves
  // the count down.
  const bool below =
      m_title->sizeHint().width() + k.lengthPx(10) + m_count->sizeHint().width() > width() - k.lengthPx(10 + 10);
  // Moving the count changes the layout, which can bring another resize. Returning when nothing
  // changes ends that round and spares the grid on ordinary resizes.
  if (below == m_countBelow) return;
  m_countBelow = below;
  auto *grid = static_cast<QGridLayout *>(m_titleRow->layout());
  grid->removeWidget(m_count);
  if (below) grid->addWidget(m_count, 1, 0, Qt::AlignLeft | Qt::AlignTop);
  else grid->addWidget(m_count, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
}

// The controller is read from m_inputs, since the inputs parameter has been moved from by then;
// m_inputs must therefore stay declared before m_controller in the class. The controller must not
// be null.
TasksView::TasksView(const TaskViewEnv &env, TasksViewInputs inputs, TaskFilter filter, QWidget *parent)
    : QWidget(parent), m_env(env), m_inputs(std::move(inputs)), m_controller(m_inputs.controller),
      m_filter(std::move(filter)) {
  Q_ASSERT(m_controller);
  setObjectName(QStringLiteral("tasks-view"));
  m_today = localMidnightOf(m_controller->nowMillis());
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto *left = m_left = new QWidget(this);
  auto *leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(0);
  // The optional header is given to the left part, which then owns it and hides it along with the
  // list when the sheet covers everything.
  if (m_inputs.header) {
    m_inputs.header->setParent(left);
    leftColumn->addWidget(m_inputs.header);
  }
  m_scroll = new QScrollArea(left);
  m_scroll->setObjectName(QStringLiteral("tasks-scroll"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_area = new QWidget(m_scroll);
  m_area->setObjectName(QStringLiteral("tasks-content"));
  auto *areaRow = new QHBoxLayout(m_area);
  // These margins are only a start: placeColumn replaces them with scaled ones at the end of the
  // first rebuild.
  areaRow->setContentsMargins(24, 20, 0, 48);
  areaRow->setSpacing(0);
  m_column = new QWidget(m_area);
  m_column->setObjectName(QStringLiteral("tasks-list"));
  m_column->setFocusPolicy(Qt::StrongFocus);
  // Key presses that a focused child ignores are passed up to its parents, so this filter sees
  // those as well as the keys sent to the column itself.
  m_column->installEventFilter(this);
  areaRow->addWidget(m_column, 0, Qt::AlignTop);
  areaRow->addStretch(1);
  m_columnLayout = new QVBoxLayout(m_column);
  m_columnLayout->setContentsMargins(0, 0, 0, 0);
  m_columnLayout->setSpacing(0);
  // The add field lives outside the part that is replaced on a rebuild, so its text and focus
  // survive one.
  m_addSlot = new QWidget(m_column);
  auto *addLayout = new QVBoxLayout(m_addSlot);
  addLayout->setContentsMargins(0, 0, 0, 0);
  TaskAddFieldActions actions;
  actions.onSubmit = [this] { submitNewTask(); };
  actions.onEscape = [this] { m_column->setFocus(Qt::OtherFocusReason); };
  // The pick may be nullopt, meaning no particular note. m_chosen tells that apart from no pick
  // having been made.
  actions.onPickNote = [this](const std::optional<QString> &noteId) {
    m_chosenNoteId = noteId;
    m_chosen = true;
    scheduleRebuild();
  };
  actions.labelOf = m_inputs.noteLabel;
  m_addField = new TaskAddField(env, std::move(actions), m_addSlot);
  m_addField->setKeyHint(m_inputs.newNoteKeyLabel);
  addLayout->addWidget(m_addField);
  m_viewOnly = new TaskText(QStringLiteral("You can view this note, not change it."),
                            taskTextStyle(env.palette.mutedText, 13, 18), env.s(), 3, m_addSlot);
  m_viewOnly->setObjectName(QStringLiteral("tasks-add-view-only"));
  setScaledMargins(*m_viewOnly, 10, 8, 10, 0);
  addLayout->addWidget(m_viewOnly);
  m_columnLayout->addWidget(m_addSlot);
  m_scroll->setWidget(m_area);
  // The viewport can change width without the view being resized, for instance when the vertical
  // scroll bar appears, so it is watched on its own.
  m_scroll->viewport()->installEventFilter(this);
  // The fade stays off at rest: an effect renders the whole column through a pixmap.
  m_entranceFade = new QGraphicsOpacityEffect(m_column);
  m_entranceFade->setEnabled(false);
  m_column->setGraphicsEffect(m_entranceFade);
  m_entrance = new QVariantAnimation(this);
  m_entrance->setDuration(StepSlide::kDurationMs);
  m_entrance->setStartValue(0.0);
  m_entrance->setEndValue(1.0);
  connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyEntrance(v.toDouble()); });
  connect(m_entrance, &QVariantAnimation::finished, this, [this] { applyEntrance(1); });
  leftColumn->addWidget(m_scroll, 1);
  row->addWidget(left, 1);
  m_sheetSlot = new QWidget(this);
  auto *sheetLayout = new QVBoxLayout(m_sheetSlot);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  m_sheetSlot->hide();
  row->addWidget(m_sheetSlot);

  connect(m_controller, &Observable::changed, this, [this] { scheduleRebuild(); });
  // The column's width and margins are stored as plain pixels worked out from the scale, so they
  // must be computed again when it changes. The sheet's size hint is refreshed before its
  // placement is decided.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    if (m_sheet) m_sheet->updateGeometry();
    placeSheet();
    placeColumn();
  });
  connect(m_controller, &TaskListController::revealRequested, this, [this] { consumeRevealRequest(); });
  // Once the application is out of sight, pinned rows can move to their real sections without the
  // user seeing them jump.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) onApplicationHidden();
  });
  // Builds at once, so the view has content before it is first shown. It uses the column, add
  // field, scroll area and sheet slot, so it has to come after all of them.
  rebuildNow();
}

TasksView::~TasksView() { *m_alive = false; }

// A widget gets a show event each time it reappears, so m_started limits this to the first. The
// reveal request is taken one turn later, and the focus is set a turn after that, behind any
// rebuild the request has queued.
void TasksView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_started) return;
  m_started = true;
  QPointer<TasksView> self(this);
  QTimer::singleShot(0, this, [self] {
    TasksView *view = self.data();
    if (!view) return;
    view->consumeRevealRequest();
    QTimer::singleShot(0, view, [self] {
      TasksView *later = self.data();
      if (!later) return;
      // A text field keeps the focus it has.
      const QWidget *focus = QApplication::focusWidget();
      if (qobject_cast<const QLineEdit *>(focus) || (focus && focus->inherits("QPlainTextEdit"))) return;
      later->m_column->setFocus(Qt::OtherFocusReason);
    });
  });
}

void TasksView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeSheet();
}

// Decides from the width and zoom whether the sheet sits beside the list or covers it, and hides
// or shows the list to match. It runs on resize, on a scale change and in each rebuild, so it has
// to be cheap when nothing changes.
void TasksView::placeSheet() {
  const bool covers =
      m_sheet && taskDetailsPlacement(width(), TaskDetailsSheet::kWidth, interfaceScale().zoom) ==
                     TaskDetailsPlacement::covering;
  if (m_sheet) m_sheet->setCoversList(covers);
  // isHidden reads the widget's own flag, which is right even before the view is on screen;
  // isVisible would be false then whatever the placement.
  if (m_left->isHidden() == covers) return;
  // Captured before the hide: Qt would pass the focus on to whatever comes next.
  const QWidget *focus = QApplication::focusWidget();
  const bool focusInList = focus && m_left->isAncestorOf(focus);
  m_left->setVisible(!covers);
  // The keys follow what is visible: focus that was in the list, or nowhere, goes to the sheet
  // that now covers it. covers is only true when there is a sheet, so m_sheet is not null here.
  if (covers && (focusInList || !focus)) m_sheet->setFocus(Qt::OtherFocusReason);
  // The sheet itself held the keys only to close it; a field in it keeps them.
  else if (!covers && focus && focus == m_sheet) m_column->setFocus(Qt::OtherFocusReason);
}

// Setting the same filter again changes nothing, so pins and a half-made choice survive it. A new
// filter drops the picked note, and the add field then follows the filter's note again.
void TasksView::setFilter(const TaskFilter &filter) {
  if (filter == m_filter) return;
  m_filter = filter;
  m_controller->resetPickState();
  m_chosen = false;
  refreshDay();
  scheduleRebuild();
}

void TasksView::setHowTasksWorksUnseen(bool unseen) {
  if (m_inputs.howTasksWorksUnseen == unseen) return;
  m_inputs.howTasksWorksUnseen = unseen;
  scheduleRebuild();
}

// Needs no rebuild, because the add field stays the same widget throughout; the stored label only
// keeps the inputs up to date.
void TasksView::setNewNoteKeyLabel(const std::optional<QString> &label) {
  m_inputs.newNoteKeyLabel = label;
  m_addField->setKeyHint(label);
}

// Apart from the constructor, this is the only place that moves m_today. A view left open from
// 23:50 to 00:10 goes on using the earlier midnight until the filter changes or the application is
// hidden, so its list does not shift at midnight by itself.
void TasksView::refreshDay() {
  m_pinned.clear();
  m_today = localMidnightOf(m_controller->nowMillis());
}

void TasksView::onApplicationHidden() {
  refreshDay();
  scheduleRebuild();
}

// Asks the controller anew instead of using what was last drawn, so a command acts on the present
// pair. The result is empty on the done list and whenever there is no pair to choose from.
std::optional<UpNextPair> TasksView::currentPair() {
  if (m_filter.done) return std::nullopt;
  const UpNextView view = m_controller->upNextView(m_filter.noteId);
  if (const auto *pair = std::get_if<UpNextPair>(&view.state)) return *pair;
  return std::nullopt;
}

// This and the next two commands return false when there is no pair, so the caller can tell that
// nothing was done.
bool TasksView::keepChampionCommand() {
  const std::optional<UpNextPair> pair = currentPair();
  if (!pair) return false;
  m_controller->keepChampion(*pair);
  return true;
}

bool TasksView::pickChallengerCommand() {
  const std::optional<UpNextPair> pair = currentPair();
  if (!pair) return false;
  m_controller->pickChallenger(*pair);
  return true;
}

// Ending the choice early makes the current champion the task to do now.
bool TasksView::stopChoosingCommand() {
  const std::optional<UpNextPair> pair = currentPair();
  if (!pair) return false;
  m_controller->makeDoNow(pair->champion);
  return true;
}

// Does nothing unless a task has been decided on and its note can be edited, the same condition
// under which the card gets its done action.
void TasksView::completeDoNow() {
  if (m_filter.done) return;
  const UpNextView view = m_controller->upNextView(m_filter.noteId);
  const auto *decided = std::get_if<UpNextDecided>(&view.state);
  if (!decided || !m_controller->canEditNote(decided->item.note)) return;
  (void)m_controller->completeTask(decided->item, m_filter.noteId);
}

// Remembers the place among the visible tasks as well as the id. The place is what onListKey falls
// back on once the task has left the list; it is -1 when the task is not visible now.
void TasksView::openDetails(const TaskItem &item) {
  m_selectedId = item.id();
  const QList<TaskItem> visible = m_controller->visibleItems(m_filter.noteId);
  m_selectedIndex = -1;
  for (qsizetype i = 0; i < visible.size(); ++i)
    if (visible[i].id() == item.id()) m_selectedIndex = int(i);
  scheduleRebuild();
  // Focus goes to the column so the arrow keys work at once. If the sheet turns out to cover the
  // list, placeSheet hands the focus on to it in the rebuild.
  m_column->setFocus(Qt::OtherFocusReason);
}

// Renews only touchedAt; the task keeps its place and its marks.
void TasksView::keepTask(const TaskItem &item) {
  const qint64 now = m_controller->nowMillis();
  m_controller->updateEntry(item, [now](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.touchedAt = now;
    return entry.copyWith(changes);
  });
}

// Clears both marks with a single clock reading, so they carry the same stamp. enteredAt is left
// alone, which is the difference from moveToEnd.
void TasksView::takeOutOfUpNext(const TaskItem &item) {
  const qint64 now = m_controller->nowMillis();
  m_controller->updateEntry(item, [now](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.dot = StampedValue<bool>{false, now};
    changes.doNow = StampedValue<bool>{false, now};
    changes.touchedAt = now;
    return entry.copyWith(changes);
  });
}

// Gives the task a new enteredAt and clears its marks, so it counts as just entered. Returns the
// stamp it used, which notFinished needs.
qint64 TasksView::moveToEnd(const TaskItem &item) {
  const qint64 now = m_controller->nowMillis();
  m_controller->updateEntry(item, [now](const TaskEntry &entry) {
    TaskEntryChanges changes;
    changes.enteredAt = now;
    changes.touchedAt = now;
    changes.dot = StampedValue<bool>{false, now};
    changes.doNow = StampedValue<bool>{false, now};
    return entry.copyWith(changes);
  });
  return now;
}

void TasksView::notFinished(const TaskItem &item) {
  // Read before the move, because moveToEnd gives this task a new time. The later of the two is
  // passed on: with 5000 before and a move at 6000 the pick restarts after 6000, but if the clock
  // lags and gives 4000 it restarts after 5000.
  const qint64 before = m_controller->maxOrderTime();
  const qint64 moved = moveToEnd(item);
  m_controller->restartPickAfter(std::max(before, moved));
  m_controller->continueAfterDone(m_filter.noteId);
}

// The actions hold the task as it was when the row was built, by value, so they do not depend on
// the row staying alive. The nullopt entries stand between three groups: changes to the list, ways
// to open, and removal.
TaskMenuEntries TasksView::menuEntriesFor(const TaskItem &item, TaskSection section) {
  QPointer<TasksView> self(this);
  // Turns a member function into a menu action that first checks the view still exists. It accepts
  // only functions returning void, so moveToEnd, which returns a stamp, has its own lambda.
  const auto run = [self, item](void (TasksView::*action)(const TaskItem &)) {
    return [self, item, action] {
      if (TasksView *view = self.data()) (view->*action)(item);
    };
  };
  TaskMenuEntries entries;
  entries.append(TaskMenuEntry{QStringLiteral("Do now"), [self, item] {
                                 if (TasksView *v = self.data()) v->m_controller->makeDoNow(item);
                               }});
  if (section == TaskSection::upNext)
    entries.append(TaskMenuEntry{QStringLiteral("Take out of Up next"), run(&TasksView::takeOutOfUpNext)});
  else
    entries.append(TaskMenuEntry{QStringLiteral("Add to Up next"), [self, item] {
                                   if (TasksView *v = self.data()) v->m_controller->addToUpNext(item);
                                 }});
  entries.append(TaskMenuEntry{QStringLiteral("Move to the end"), [self, item] {
                                 if (TasksView *v = self.data()) (void)v->moveToEnd(item);
                               }});
  entries.append(std::nullopt);
  entries.append(TaskMenuEntry{QStringLiteral("Details"), run(&TasksView::openDetails)});
  const QString label = m_inputs.noteLabel ? m_inputs.noteLabel(item.note) : item.note.displayTitle();
  entries.append(TaskMenuEntry{QStringLiteral("Open “") + label + QStringLiteral("”"),
                               [open = m_inputs.openNote, id = item.note->id] {
                                 if (open) open(id);
                               }});
  entries.append(std::nullopt);
  entries.append(TaskMenuEntry{QStringLiteral("Remove…"), run(&TasksView::confirmRemove)});
  return entries;
}

// Tasks in the tasks note get no label, so a row names its note only when the task comes from
// elsewhere.
std::optional<QString> TasksView::noteLabelOf(const TaskItem &item) const {
  if (m_controller->taskList().isInTasksNote(item)) return std::nullopt;
  return m_inputs.noteLabel ? m_inputs.noteLabel(item.note) : item.note.displayTitle();
}

// A pick wins even when it is nullopt: with the filter on one note and a pick of no note, the
// result is nullopt and not the filter's note.
std::optional<QString> TasksView::addTargetNoteId() const { return m_chosen ? m_chosenNoteId : m_filter.noteId; }

// Only the id is known, so the note itself is looked for in the open tasks, then the done ones,
// then the tasks note. Nullopt can mean no target or a note not found in any of these; rebuildNow
// leaves adding possible in both cases.
std::optional<Note> TasksView::addTargetNote() const {
  const std::optional<QString> id = addTargetNoteId();
  if (!id) return std::nullopt;
  for (const TaskItem &item : m_controller->taskList().open)
    if (item.note->id == *id) return item.note;
  for (const TaskItem &item : m_controller->taskList().done)
    if (item.note->id == *id) return item.note;
  const std::optional<Note> &tasksNote = m_controller->taskList().tasksNote;
  if (tasksNote && (*tasksNote)->id == *id) return tasksNote;
  return std::nullopt;
}

void TasksView::submitNewTask() {
  const QString text = m_addField->field()->text();
  // Text of blanks alone is ignored and left in the field. Otherwise the field is cleared before
  // the add finishes, so the next task can be typed meanwhile, and the text is handed over
  // untrimmed.
  if (text.trimmed().isEmpty()) return;
  m_addField->field()->clear();
  (void)addTask(text, addTargetNoteId());
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// The view may be destroyed during the wait, so self is checked before any member is touched.
QCoro::Task<void> TasksView::addTask(QString text, std::optional<QString> noteId) {
  QPointer<TasksView> self(this);
  QPointer<TaskListController> controller(m_controller);
  const std::optional<QString> id = co_await controller->addTask(std::move(text), std::move(noteId));
  if (!self) co_return;
  // Without an id from the controller this also clears the earlier one, so the previously added
  // row stops being marked as new, and no check for visibility is queued.
  m_justAddedId = id;
  m_checkAddedRow = id.has_value();
  scheduleRebuild();
}

// Whether the note is editable is read once and carried through to removeTask, so the question and
// the later message use the same wording even if that changes in between.
void TasksView::confirmRemove(const TaskItem &item) {
  const QString label = m_inputs.noteLabel ? m_inputs.noteLabel(item.note) : item.note.displayTitle();
  const bool editable = m_controller->canEditNote(item.note);
  const RemoveTaskTexts texts = removeTaskTexts(editable, label);
  AppModalConfig modal;
  modal.routeName = QStringLiteral("tasks-remove");
  modal.builder = [texts](PopoverRoute &route) { return removeTaskPanel(route, texts); };
  QPointer<TasksView> self(this);
  modal.onClosed = [self, item, editable](std::optional<QVariant> answer) {
    // Closing the question without a button gives no answer, which counts as Cancel.
    if (!answer || !answer->toBool() || !self) return;
    (void)self->removeTask(item, editable);
  };
  (void)showAppModal(this, std::move(modal));
}

QCoro::Task<void> TasksView::removeTask(TaskItem item, bool editable) {
  QPointer<TasksView> self(this);
  QPointer<TaskListController> controller(m_controller);
  // The label must be made before the call below, which moves the item away.
  const QString label = m_inputs.noteLabel ? m_inputs.noteLabel(item.note) : item.note.displayTitle();
  const std::optional<TaskListController::UndoAction> undo = co_await controller->removeTask(std::move(item));
  // Without an undo action nothing is announced. The toast gets its own copy of the action, so it
  // does not rely on this coroutine still being there.
  if (!undo || !self) co_return;
  ToastConfig snack;
  snack.message = removeTaskTexts(editable, label).removed;
  snack.actionLabel = QStringLiteral("Undo");
  snack.action = [undo = *undo] { (void)undo(); };
  snack.duration = std::chrono::seconds(4);
  showToast(this, snack);
}

// Pins the row where it was before the first toggle, so ticking the third row of a section leaves
// it there instead of sending it off under the pointer. Later toggles keep that first place. The
// pin is set before toggleDone, so a rebuild caused by the change already finds it.
void TasksView::toggleFromRow(const TaskItem &item, std::optional<std::pair<TaskSection, int>> place) {
  if (place && !m_pinned.contains(item.id())) {
    m_pinned.insert(item.id(), *place);
    scheduleRebuild();
  }
  (void)m_controller->toggleDone(item, !item.line.checked);
}

// Null for an unknown id, and also for a row that has since been deleted, as the map holds
// QPointers.
TaskRow *TasksView::rowFor(const QString &taskId) const {
  const auto it = m_rows.constFind(taskId);
  return it == m_rows.cend() ? nullptr : it->data();
}

// Works out all inputs afresh and puts them into the task's existing row if there is one, or into
// a new row. A row without a section is never pinned when toggled.
TaskRow *TasksView::buildRow(const TaskItem &item, int index, std::optional<TaskSection> section, QWidget *parent) {
  TaskRowInputs in(item);
  in.key = item.id();
  in.done = item.line.checked;
  in.now = Instant::fromMillis(m_controller->nowMillis());
  in.noteLabel = noteLabelOf(item);
  in.flash = m_justAddedId == item.id();
  // Only open tasks get a menu; one without a section gets the menu of the rest section.
  if (!item.line.checked) in.menuEntries = menuEntriesFor(item, section.value_or(TaskSection::rest));
  QPointer<TasksView> self(this);
  // For a note that cannot be edited onToggle stays empty.
  if (m_controller->canEditNote(item.note)) {
    std::optional<std::pair<TaskSection, int>> place;
    if (section) place = std::pair{*section, index};
    in.onToggle = [self, item, place] {
      if (TasksView *v = self.data()) v->toggleFromRow(item, place);
    };
  }
  in.onOpenNote = [open = m_inputs.openNote, id = item.note->id] {
    if (open) open(id);
  };
  in.onOpenDetails = [self, item] {
    if (TasksView *v = self.data()) v->openDetails(item);
  };
  in.onKeep = [self, item] {
    if (TasksView *v = self.data()) v->keepTask(item);
  };
  in.onRemove = [self, item] {
    if (TasksView *v = self.data()) v->confirmRemove(item);
  };
  // The same task keeps its row, so a flash or a hover carries on.
  TaskRow *row = rowFor(item.id());
  // rebuildNow clears this mark on the kept rows before it builds. A row that is already marked
  // has a place in this build, so a second appearance of the same task gets a new row, which then
  // takes over the entry in m_rows.
  if (row && !row->property("tasks-used").toBool()) {
    // Callers pass no parent, so this takes the row out of the old list before that list is
    // deleted. It also hides the row until rebuildNow shows it again.
    row->setParent(parent);
    row->setInputs(std::move(in));
  } else {
    row = new TaskRow(m_env, std::move(in), parent);
    row->setObjectName(item.id());
    m_rows.insert(item.id(), row);
  }
  row->setProperty("tasks-used", true);
  return row;
}

// Puts the card for the current state on top, then "Up next", then the rest together with today's
// done tasks, then "Later". The returned widget has no parent; rebuildNow puts it into the column.
QWidget *TasksView::buildMainList(const TaskList &list, const UpNextView &view) {
  auto *host = new QWidget;
  auto *column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  addScaledSpacing(*column, 12);
  const QList<TaskItem> doneToday = tasksDoneToday(list, m_filter.noteId, m_today);
  const auto labelOf = [this](const TaskItem &item) { return noteLabelOf(item); };
  QPointer<TasksView> self(this);
  const std::optional<QString> noteId = m_filter.noteId;

  if (std::holds_alternative<UpNextEmpty>(view.state)) {
    auto *empty = new TasksEmptyMessage(m_env, tasksEmptyMessage(!doneToday.isEmpty()));
    column->addWidget(insetBox(empty, 10, 8, 10, 0));
  } else if (const auto *pair = std::get_if<UpNextPair>(&view.state)) {
    TaskRankingInputs in(*pair);
    in.now = Instant::fromMillis(m_controller->nowMillis());
    in.noteLabel = labelOf;
    // The callbacks need a copy, because pair points into the view state, which does not outlive
    // this build.
    const UpNextPair shown = *pair;
    in.onKeep = [self, shown] {
      if (TasksView *v = self.data()) v->m_controller->keepChampion(shown);
    };
    in.onPick = [self, shown] {
      if (TasksView *v = self.data()) v->m_controller->pickChallenger(shown);
    };
    in.onStop = [self, shown] {
      if (TasksView *v = self.data()) v->m_controller->makeDoNow(shown.champion);
    };
    in.justDone = m_controller->justDoneItem();
    in.explanation = m_inputs.howTasksWorksUnseen;
    column->addWidget(new TaskRankingFlow(m_env, std::move(in)));
  } else if (const auto *decided = std::get_if<UpNextDecided>(&view.state)) {
    const TaskItem item = decided->item;
    DoNowCardInputs in(item);
    in.noteLabel = noteLabelOf(item);
    in.onOpenDetails = [self, item] {
      if (TasksView *v = self.data()) v->openDetails(item);
    };
    in.onNotFinished = [self, item] {
      if (TasksView *v = self.data()) v->notFinished(item);
    };
    if (m_controller->canEditNote(item.note))
      in.onDone = [self, item, noteId] {
        if (TasksView *v = self.data()) (void)v->m_controller->completeTask(item, noteId);
      };
    column->addWidget(new DoNowCard(m_env, std::move(in)));
  } else if (const auto *end = std::get_if<UpNextEndOfDay>(&view.state)) {
    QList<QWidget *> rows;
    // These rows get no section, so the index of 0 is never used and ticking one does not pin it.
    for (const TaskItem &item : end->items) rows.append(buildRow(item, 0, std::nullopt, nullptr));
    column->addWidget(new EndOfDayCard(m_env, int(doneToday.size()), rows, [self] {
      if (TasksView *v = self.data()) v->m_controller->dismissEndOfDay();
    }));
    if (!doneToday.isEmpty()) {
      addScaledSpacing(*column, 8);
      column->addWidget(new DoneTodayCard(m_env, int(doneToday.size()), m_inputs.showDone));
    }
  }

  const QSet<QString> top = taskTopCardIds(view.state);
  // Each entry carries an index, which buildRow hands to the toggle action; that index is what
  // gets pinned. All three sections are worked out from the same pins, list and top card ids.
  const QList<TaskSectionEntry> upNext = taskSectionEntries(view.upNext, TaskSection::upNext, m_pinned, list, top);
  const QList<TaskSectionEntry> rest = taskSectionEntries(view.rest, TaskSection::rest, m_pinned, list, top);
  const QList<TaskSectionEntry> done = taskSectionEntries(doneToday, TaskSection::done, m_pinned, list, top);
  if (!upNext.isEmpty()) {
    column->addWidget(new TaskSectionHeader(m_env, QStringLiteral("Up next")));
    QList<QWidget *> rows;
    for (const TaskSectionEntry &e : upNext) rows.append(buildRow(e.item, e.index, TaskSection::upNext, nullptr));
    auto *group = new TaskRowGroup(rows);
    group->setObjectName(QStringLiteral("tasks-up-next"));
    column->addWidget(group);
  }
  if (!rest.isEmpty() || !done.isEmpty()) {
    // Done tasks follow the open ones in a single group, and the line above it is drawn only when
    // there is an "Up next" section to divide it from.
    QList<QWidget *> rows;
    for (const TaskSectionEntry &e : rest) rows.append(buildRow(e.item, e.index, TaskSection::rest, nullptr));
    for (const TaskSectionEntry &e : done) rows.append(buildRow(e.item, e.index, TaskSection::done, nullptr));
    auto *group = new TaskRowGroup(rows);
    group->setObjectName(QStringLiteral("tasks-rest"));
    if (!upNext.isEmpty()) {
      column->addWidget(hairline(m_env.theme.faintBorder));
      addScaledSpacing(*column, 8);
    } else {
      addScaledSpacing(*column, 12);
    }
    column->addWidget(group);
  }
  // Collects the open tasks of the filter's note that the controller does not count as visible:
  // with A, B and C open and A and C visible, only B appears under "Later".
  QList<TaskItem> waiting;
  {
    QSet<QString> visibleIds;
    for (const TaskItem &item : m_controller->visibleItems(m_filter.noteId)) visibleIds.insert(item.id());
    for (const TaskItem &item : list.openItemsOfNote(m_filter.noteId))
      if (!visibleIds.contains(item.id())) waiting.append(item);
  }
  if (!waiting.isEmpty()) {
    column->addWidget(new TaskSectionHeader(m_env, QStringLiteral("Later")));
    column->addWidget(new WaitingTasksRow(m_env, waiting, m_inputs.dayOf, m_inputs.openNote));
  }
  return host;
}

// Several calls within one turn lead to a single build, and callers can go on using the present
// widgets until then.
void TasksView::scheduleRebuild() {
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  QTimer::singleShot(0, this, [this] {
    // A direct rebuildNow, as in carryOver, clears the flag, and the queued call then has nothing
    // left to do.
    if (m_rebuildPending) rebuildNow();
  });
}

// The order matters: note the focus, settle the sheet, build the new list, retire the old one,
// then drop the rows not used. Building comes before retiring because it moves the kept rows out
// of the old list.
void TasksView::rebuildNow() {
  m_rebuildPending = false;
  // Set before anything is read, so that the lists of this build use the current test.
  m_controller->setIsWaiting(m_inputs.waitingTest ? m_inputs.waitingTest() : nullptr);
  const TaskList list = m_controller->taskList();
  // Noted before anything is hidden, since Qt moves the focus away from a widget when it is
  // hidden.
  const QWidget *focus = QApplication::focusWidget();
  const bool focusInList = focus && m_dynamic && (focus == m_dynamic || m_dynamic->isAncestorOf(focus));
  const bool focusInSheet = focus && m_sheet && (focus == m_sheet || m_sheet->isAncestorOf(focus));

  // The details sheet, keyed by its task.
  const std::optional<TaskItem> selected = m_selectedId ? list.itemById(*m_selectedId) : std::nullopt;
  // With the same task selected the sheet stays the same widget, focus included, and only receives
  // the new state. A task no longer in the list gives no selection, so its sheet is closed below.
  if (selected && m_sheet && m_sheet->taskId() == selected->id()) {
    m_sheet->setItem(*selected);
  } else {
    if (m_sheet) {
      m_sheet->hide();
      // Deletion waits for the event loop, in case one of the sheet's own handlers is still
      // running.
      m_sheet->deleteLater();
    }
    m_sheet = nullptr;
    if (selected) {
      QPointer<TasksView> self(this);
      m_sheet = new TaskDetailsSheet(
          m_env, *selected, *m_controller,
          [self] {
            TasksView *view = self.data();
            if (!view) return;
            view->m_selectedId.reset();
            view->scheduleRebuild();
          },
          [open = m_inputs.openNote, id = selected->note->id] {
            if (open) open(id);
          },
          m_sheetSlot);
      m_sheetSlot->layout()->addWidget(m_sheet);
    }
  }
  m_sheetSlot->setVisible(bool(m_sheet));
  placeSheet();
  // A closed or replaced sheet hands the focus on rather than to nowhere.
  if (const QWidget *now = QApplication::focusWidget();
      focusInSheet && (!m_sheet || !now || (now != m_sheet && !m_sheet->isAncestorOf(now)))) {
    // A covered list is hidden and cannot take the focus, so it goes to the sheet in that case.
    if (m_sheet && m_sheet->coversList()) m_sheet->setFocus(Qt::OtherFocusReason);
    else m_column->setFocus(Qt::OtherFocusReason);
  }

  // buildRow sets the mark again on each row it uses; the sweep further down removes those left
  // without it.
  for (const QPointer<TaskRow> &row : std::as_const(m_rows))
    if (row) row->setProperty("tasks-used", false);
  QWidget *built = nullptr;
  if (m_filter.done) {
    m_addSlot->hide();
    DoneListView::Inputs in;
    in.list = list;
    // The labels go by the clock at this moment, not by m_today, which can lag behind.
    in.today = QDateTime::fromMSecsSinceEpoch(m_controller->nowMillis()).date();
    in.noteLabel = [this](const TaskItem &item) { return noteLabelOf(item); };
    in.canEdit = [c = m_controller](const Note &note) { return c->canEditNote(note); };
    QPointer<TasksView> self(this);
    in.untick = [self](const TaskItem &item) {
      if (TasksView *v = self.data()) (void)v->m_controller->toggleDone(item, false);
    };
    in.openNote = m_inputs.openNote;
    built = new DoneListView(m_env, std::move(in));
  } else {
    m_addSlot->show();
    const std::optional<Note> target = addTargetNote();
    // Without a known target note, adding stays possible. The field gives way to the view-only
    // text only for a note that is known and cannot be edited.
    const bool canAdd = !target || m_controller->canEditNote(*target);
    m_addField->setVisible(canAdd);
    m_viewOnly->setVisible(!canAdd);
    if (canAdd)
      m_addField->setTarget(target, taskAddCandidateNotes(list, [c = m_controller](const Note &note) {
                              return c->canEditNote(note);
                            }));
    built = buildMainList(list, m_controller->upNextView(m_filter.noteId));
  }
  // The kept rows have moved out by now, so deleting the old list does not take them along.
  if (m_dynamic) {
    m_dynamic->hide();
    m_dynamic->deleteLater();
  }
  m_dynamic = built;
  m_columnLayout->addWidget(built);
  built->show();
  // Rows this build did not use go with the old list; kept rows were hidden by their move.
  for (auto it = m_rows.begin(); it != m_rows.end();) {
    if (!*it || !(*it)->property("tasks-used").toBool()) {
      if (*it) (*it)->deleteLater();
      it = m_rows.erase(it);
    } else {
      if (TaskRow *row = it->data(); row->isHidden()) row->show();
      ++it;
    }
  }
  // The focused widget went out with the old list or was hidden on its move, so the column takes
  // the focus and the list keys go on working.
  if (focusInList) m_column->setFocus(Qt::OtherFocusReason);
  placeColumn();
  if (m_checkAddedRow) {
    m_checkAddedRow = false;
    QPointer<TasksView> self(this);
    // Waits one more turn, so the new row can be laid out before its position is measured.
    QTimer::singleShot(0, this, [self] {
      if (TasksView *v = self.data()) v->checkAddedRowInView();
    });
  }
  emit rebuilt();
}

// Takes over the selection, the picked note and the pins from another view, but not its filter or
// day. It rebuilds at once, so the state shows without waiting for the event loop.
void TasksView::carryOver(const TasksView &old) {
  m_selectedId = old.m_selectedId;
  m_selectedIndex = old.m_selectedIndex;
  m_chosenNoteId = old.m_chosenNoteId;
  m_chosen = old.m_chosen;
  m_pinned = old.m_pinned;
  rebuildNow();
}

// Tells the user where a new task went when its row is not fully in sight. If the row is missing
// or not visible, nothing is said.
void TasksView::checkAddedRowInView() {
  if (!m_justAddedId) return;
  TaskRow *row = rowFor(*m_justAddedId);
  if (!row || !row->isVisible()) return;
  // Applies pending layout changes first, as the position would otherwise still be the old one.
  m_area->layout()->activate();
  QWidget *viewport = m_scroll->viewport();
  const int top = row->mapTo(viewport, QPoint(0, 0)).y();
  const int bottom = top + row->height();
  // The lower limit is the nearer of the viewport's end and the window's. With a viewport of 600
  // and the window ending at 560, a row from 540 to 580 counts as out of view and one from 500 to
  // 540 as in view.
  const int windowBottom = viewport->mapFrom(window(), QPoint(0, window()->height())).y();
  const bool inView = top >= 0 && bottom <= std::min(viewport->height(), windowBottom);
  if (!inView) showToast(this, ToastConfig{.message = QStringLiteral("Added to the end of the list")});
}

void TasksView::placeColumn() {
  const InterfaceScale &k = interfaceScale();
  const TaskContentColumn column = taskContentColumn(m_scroll->viewport()->width(), k.zoom);
  // The fixed width makes the entrance shift move the column instead of squeezing it. The left
  // margin cannot go below zero: an inset of 24 with a shift of 10 gives 34, and with a shift of
  // -30 it gives 0.
  m_column->setFixedWidth(int(column.width));
  m_area->layout()->setContentsMargins(std::max(0, int(column.inset) + m_entranceShift), k.lengthPx(20), 0,
                                       k.lengthPx(48));
}

// Any run still going is stopped first. With animations off the column is put straight to rest,
// which also clears up a half-played entrance.
void TasksView::playEntrance(int direction) {
  m_entrance->stop();
  if (animationsDisabled(this)) {
    applyEntrance(1);
    return;
  }
  // Only the sign counts: -3 becomes -1, while 0 and above become 1. The first frame is applied
  // before the start, so the column is not seen at rest just before it moves.
  m_entranceDirection = direction < 0 ? -1 : 1;
  applyEntrance(0);
  m_entrance->start();
}

void TasksView::applyEntrance(double value) {
  const auto [shift, opacity] = StepSlide::frameAt(value, m_entranceDirection);
  m_entranceShift = int(std::lround(shift));
  m_entranceFade->setEnabled(value < 1);
  m_entranceFade->setOpacity(opacity);
  placeColumn();
}

bool TasksView::eventFilter(QObject *watched, QEvent *event) {
  // The resize is only observed and still reaches the viewport; just the keys that onListKey has
  // handled are held back.
  if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) placeColumn();
  if (watched == m_column && event->type() == QEvent::KeyPress && onListKey(static_cast<QKeyEvent *>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

// True means the key is used up, false lets it go on. Keys act only with a task selected and the
// focus in the column but outside the add field, so typing there is left alone. Repeats from a
// held key are ignored, so each press moves one step.
bool TasksView::onListKey(QKeyEvent *event) {
  if (event->isAutoRepeat() || m_filter.done || !m_selectedId) return false;
  const QWidget *focus = QApplication::focusWidget();
  if (!focus || (focus != m_column && !m_column->isAncestorOf(focus)) || m_addField->isAncestorOf(focus)) return false;
  const QList<TaskItem> items = m_controller->visibleItems(m_filter.noteId);
  if (items.isEmpty()) return false;
  const int count = int(items.size());
  int i = -1;
  for (int k = 0; k < count; ++k)
    if (items[k].id() == *m_selectedId) i = k;
  // The selected task may have left the visible list, so the remembered place is used, kept within
  // range: place 4 with three tasks left gives 2, and -1 gives 0.
  if (i < 0) i = std::clamp(m_selectedIndex, 0, count - 1);
  switch (event->key()) {
    case Qt::Key_Escape:
      m_selectedId.reset();
      scheduleRebuild();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
      const int next = taskSelectionStep(i, event->key() == Qt::Key_Down ? 1 : -1, count);
      // Place and id are stored together, so the fallback above stays right if this task leaves
      // the list next.
      m_selectedIndex = next;
      m_selectedId = items[next].id();
      scheduleRebuild();
      return true;
    }
    // Space counts as handled even when the note cannot be edited, so it does not go on to the
    // column.
    case Qt::Key_Space:
      // Not pinned: a toggle by key leaves its section at the next build.
      if (m_controller->canEditNote(items[i].note)) (void)m_controller->toggleDone(items[i], !items[i].line.checked);
      return true;
    default:
      return false;
  }
}

// Called once after the first show, for a request made before the view existed, and then on each
// revealRequested signal. It selects the task, and the queued rebuild opens its sheet.
void TasksView::consumeRevealRequest() {
  const std::optional<TaskRevealRequest> request = m_controller->takeRevealRequest();
  if (!request) return;
  m_selectedId = request->taskId;
  scheduleRebuild();
}

}  // namespace tuvo
