/*
 * Drives the Tasks screen's real widgets in a shown window against the fixture's controller and
 * notes. Each test prepares notes, builds the view or a single widget, acts through key presses,
 * clicks or the widgets' own callbacks, and then reads back texts, geometry or note bodies. Since
 * saves and layout finish through the event loop, a test waits for a condition or lets the screen
 * settle before it checks. Window, theme environment and view are shared members of the fixture,
 * while the narrower tests put their own widget into the same window.
 */
#include "store/quit_save.h"
#include "tasks/task_hints.h"
#include "tasks/views/do_now_card.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/task_details_sheet.h"
#include "tasks/views/task_row.h"
#include "tasks/views/tasks_pane_header.h"
#include "tasks/views/tasks_sidebar.h"
#include "tasks/views/tasks_view.h"
#include "testing/kit/menu_probe.h"
#include "testing/tasks/task_list_fixture.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "kit/theme/font_library.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Keeps handling events until the time is up, so layouts, repaints and short timers get their
// turn. It waits for no particular result; where one is due, the tests use waitUntil.
void settleScreen(int ms = 30) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class TasksScreenView : public TaskListFixture {
protected:
  // Once for the whole suite and before any widget exists, since text widths depend on the fonts
  // that are registered.
  static void SetUpTestSuite() { FontLibrary::registerFolder(FontLibrary::defaultFolder()); }
  // The fixture's own set-up runs first. The window has no margins, so a view in it is as wide as
  // the window and the layout numbers can be compared directly.
  void SetUp() override {
    TaskListFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    env = TaskViewEnv::fromTheme(*ThemePalettes::riverbankLight());
    window.resize(900, 600);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
  }
  // The view works on the controller, so it goes before the fixture is torn down. Deleting it also
  // takes it out of the window's children, so the window does not delete it again, and a test that
  // made no view deletes null.
  void TearDown() override {
    delete view;
    TaskListFixture::TearDown();
  }
  TasksView *makeView(TaskFilter filter = {}) {
    TasksViewInputs in;
    in.controller = controller.get();
    in.noteLabel = [](const Note &note) { return note.displayTitle(); };
    in.openNote = [this](const QString &id) { opened << id; };
    // The callback reads the member view when it is called; at this point the view does not exist
    // yet.
    in.showDone = [this] { view->setFilter({true, std::nullopt}); };
    in.newNoteKeyLabel = u"Ctrl+N"_s;
    view = new TasksView(env, std::move(in), filter, &window);
    window.layout()->addWidget(view);
    settleScreen();
    return view;
  }
  // The tasks of the rows in a group, top to bottom.
  // The shown one of the children so named: a replaced list lingers until deleted.
  template <typename T>
  T *shown(const QWidget *parent, const QString &name) const {
    // isVisible also asks for every parent to be shown, so a hidden group hides its children here
    // too.
    for (T *child : parent->findChildren<T *>(name))
      if (child->isVisible()) return child;
    return nullptr;
  }
  // A done row gets "✓" after its text, so one comparison covers order and state. A group that is
  // not shown gives an empty list, not a failure.
  QStringList rowTexts(const QString &group) const {
    QStringList out;
    auto *box = shown<QWidget>(view, group);
    if (!box) return out;
    for (TaskRow *row : box->findChildren<TaskRow *>(Qt::FindDirectChildrenOnly))
      if (row->isVisible()) out << row->inputs().item.text + (row->inputs().done ? u"✓"_s : QString());
    return out;
  }
  // The order counts: first the fixture's sync, then the events that follow from it, then a
  // rebuild at once, so that the checks read widgets built from the current tasks.
  void settle() {
    sync();
    settleScreen();
    view->rebuildNow();
  }

  QWidget window;
  TaskViewEnv env;
  TasksView *view = nullptr;
  QStringList opened;
};

// The same two widths stand in the rule's own test; here they are measured on the laid-out widget.
// The empty card is then read twice, before any task was made and after the only one was done.
TEST_F(TasksScreenView, TheColumnFollowsTheWidthAndTheEmptyCardTellsWhetherAnythingWasDone) {
  makeView();
  struct Case {
    int width, column, inset;
  };
  for (const Case &c : {Case{600, 552, 24}, Case{1000, 680, 160}}) {
    window.resize(c.width, 500);
    settleScreen();
    EXPECT_EQ(view->contentColumn()->width(), c.column) << c.width;
    EXPECT_EQ(view->contentColumn()->x(), c.inset) << c.width;
  }
  window.resize(900, 600);
  settleScreen();
  // Looked up again after each settle, because the rebuild may have replaced the card and an old
  // pointer would be stale.
  auto *empty = shown<TasksEmptyMessage>(view, u"tasks-empty"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text()->text(), u"No tasks yet"_s);
  makeNote(u"Jobs\n☐ only"_s);
  QCoro::waitFor(controller->toggleDone(item(u"only"_s), true));
  settle();
  empty = shown<TasksEmptyMessage>(view, u"tasks-empty"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text()->text(), u"Nothing left to do today."_s);
}

TEST_F(TasksScreenView, ARowTickedFromItsSectionKeepsItsPlaceUntilHiddenButASpaceToggleDoesNot) {
  makeNote(u"Jobs\n☐ a\n☐ b\n☐ c\n☐ d"_s);
  controller->makeDoNow(item(u"a"_s));
  controller->addToUpNext(item(u"b"_s));
  controller->addToUpNext(item(u"c"_s));
  makeView();
  ASSERT_EQ(rowTexts(u"tasks-up-next"_s).size(), 2) << rowTexts(u"tasks-rest"_s).join(u',').toStdString();
  // The order within Up next is read from the screen and not assumed; what matters is that ticking
  // does not change it.
  const QStringList before = rowTexts(u"tasks-up-next"_s);
  const QString ticked = before.first();
  TaskRow *row = nullptr;
  for (TaskRow *r : view->findChildren<TaskRow *>())
    if (r->inputs().item.text == ticked && r->isVisible()) row = r;
  ASSERT_NE(row, nullptr);
  // Calls the row's own handler, the path that pins the place. Toggling through the controller
  // would go past it.
  row->inputs().onToggle();
  waitUntil([&] { return doneTexts().contains(ticked); });
  settle();
  // The first row now has its tick and the second is unchanged, so the ticked task held its index.
  EXPECT_EQ(rowTexts(u"tasks-up-next"_s), (QStringList{ticked + u"✓"_s, before[1]})) << "ticked, same place";
  // Leaving the application drops the pins; the next rebuild then shows the section without the
  // finished task.
  view->onApplicationHidden();
  settle();
  EXPECT_FALSE(rowTexts(u"tasks-up-next"_s).join(u',').contains(ticked)) << "hidden: the place is forgotten";

  // Space on the selected task toggles it without pinning.
  view->openDetails(item(u"d"_s));
  settle();
  // The key goes to the list's focus widget and acts on the selected task, which openDetails has
  // just made d.
  view->listFocus()->setFocus();
  QTest::keyClick(view->listFocus(), Qt::Key_Space);
  waitUntil([&] { return doneTexts().contains(u"d"_s); });
  settle();
  EXPECT_TRUE(view->pinnedPositions().isEmpty());
}

// Runs both forms of removal, one from a note that can be changed and one from a note that is only
// readable. The first must delete the line, the second must leave the note's text alone.
TEST_F(TasksScreenView, RemovingAsksFirstAndOffersUndoForFourSeconds) {
  const Note mine = makeNote(u"Mine\n☐ keep me\n☐ drop me"_s);
  const Note shared = makeNote(u"Shared\n☐ theirs"_s);
  // Marked before the view is built, so its first build already finds the note read-only.
  readOnly.insert(shared->id);
  makeView();
  view->confirmRemove(item(u"theirs"_s));
  settleScreen();
  auto *title = shown<QLabel>(&window, u"tasks-remove-title"_s);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), u"Remove this task from your list?"_s);
  EXPECT_EQ(shown<QLabel>(&window, u"tasks-remove-text"_s)->text(),
            u"It stays in “Shared” for you and everyone it’s shared with. You can undo this."_s);
  shown<QPushButton>(&window, u"tasks-remove-cancel"_s)->click();
  settleScreen();
  EXPECT_TRUE(openTexts().contains(u"theirs"_s)) << "Cancel keeps it";

  view->confirmRemove(item(u"drop me"_s));
  settleScreen();
  EXPECT_EQ(shown<QLabel>(&window, u"tasks-remove-title"_s)->text(), u"Remove this task?"_s);
  shown<QPushButton>(&window, u"tasks-remove-confirm"_s)->click();
  // The removal is finished when the task leaves the open list; body and toast are checked only
  // after that.
  waitUntil([&] { return !openTexts().contains(u"drop me"_s); });
  settleScreen();
  EXPECT_EQ(body(mine->id), u"Mine\n☐ keep me"_s);
  ToastCenter *toasts = toastCenterFor(view);
  ASSERT_TRUE(toasts && toasts->current());
  EXPECT_EQ(toasts->current()->message, u"Task removed"_s);
  EXPECT_EQ(toasts->current()->actionLabel, u"Undo"_s);
  EXPECT_EQ(toasts->current()->duration, std::chrono::milliseconds(4000));

  view->confirmRemove(item(u"theirs"_s));
  settleScreen();
  shown<QPushButton>(&window, u"tasks-remove-confirm"_s)->click();
  waitUntil([&] { return !openTexts().contains(u"theirs"_s); });
  settleScreen();
  EXPECT_EQ(body(shared->id), u"Shared\n☐ theirs"_s) << "a viewer's note keeps its line";
  EXPECT_EQ(toasts->current()->message, u"Removed from your list"_s);
  // Pressing the toast's action takes the id of the toast shown now, so the undo belongs to the
  // second removal.
  toasts->pressAction(toasts->current()->id);
  waitUntil([&] { return openTexts().contains(u"theirs"_s); });
}

TEST_F(TasksScreenView, ArrowsStopAtTheEndsEscapeClosesTheSheetAndARevealSelectsOnce) {
  makeNote(u"Jobs\n☐ a\n☐ b\n☐ c"_s);
  makeView();
  view->openDetails(item(u"a"_s));
  settle();
  ASSERT_NE(view->detailsSheet(), nullptr);
  EXPECT_EQ(view->detailsSheet()->taskId(), item(u"a"_s).id());
  QWidget *list = view->listFocus();
  ASSERT_TRUE(list->hasFocus());
  // Up on the first row checks the lower bound, which must neither wrap round nor clear the
  // selection.
  QTest::keyClick(list, Qt::Key_Up);
  settle();
  EXPECT_EQ(view->selectedId(), item(u"a"_s).id()) << "the first stays first";
  // Two of the four presses go from a to c; the other two must change nothing.
  for (int i = 0; i < 4; ++i) QTest::keyClick(list, Qt::Key_Down);
  settle();
  EXPECT_EQ(view->selectedId(), item(u"c"_s).id()) << "the last stays last";
  // The open sheet follows the selection without being opened again.
  EXPECT_EQ(view->detailsSheet()->taskId(), item(u"c"_s).id());
  QTest::keyClick(list, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(view->selectedId());
  EXPECT_EQ(view->detailsSheet(), nullptr);
  EXPECT_TRUE(list->hasFocus()) << "the list keeps the focus";

  controller->revealTask(item(u"b"_s).id());
  settle();
  EXPECT_EQ(view->selectedId(), item(u"b"_s).id());
  // The view has already taken the request while it settled, so a second take finds none and the
  // row is not selected again later.
  EXPECT_FALSE(controller->takeRevealRequest()) << "consumed once";
}

TEST_F(TasksScreenView, TheAddedToastOnlyWhenTheNewRowIsOutOfSight) {
  // A low window, so that one row and a new one fit while the thirty tasks added later do not.
  window.resize(700, 420);
  makeNote(u"Jobs\n☐ one"_s);
  makeView();
  QLineEdit *field = view->addField()->field();
  field->setFocus();
  settleScreen();
  QTest::keyClicks(field, u"two"_s);
  QTest::keyClick(field, Qt::Key_Return);
  waitUntil([&] { return openTexts().contains(u"two"_s); });
  settleScreen(60);
  ToastCenter *toasts = toastCenterFor(view);
  ASSERT_NE(toasts, nullptr);
  // Checked after a longer settle, to give a wrongly raised toast time to appear.
  EXPECT_FALSE(toasts->current()) << "the new row is in sight";
  EXPECT_TRUE(field->hasFocus());

  QString many;
  // Thirty more lines fill the list well past the window's height, which puts the next added row
  // out of sight.
  for (int i = 0; i < 30; ++i) many += u"\n☐ more "_s + QString::number(i);
  makeNote(u"Lots"_s + many);
  settle();
  QTest::keyClicks(field, u"last one"_s);
  QTest::keyClick(field, Qt::Key_Return);
  // First the new task has to be the one marked as just added, then the toast may follow; waiting
  // in two steps shows which of them failed to come.
  waitUntil([&] { return openTexts().contains(u"last one"_s) && view->justAddedId() == item(u"last one"_s).id(); });
  waitUntil([&] { return toasts->current().has_value(); });
  ASSERT_TRUE(toasts->current());
  EXPECT_EQ(toasts->current()->message, u"Added to the end of the list"_s);
}

TEST_F(TasksScreenView, TheAddFieldShowsItsHintsChipAndEscape) {
  const Note plans = makeNote(u"Plans\n☐ x"_s);
  makeView();
  TaskAddField *add = view->addField();
  EXPECT_EQ(add->hint()->text(), u"Ctrl+N"_s);
  EXPECT_TRUE(add->chip()->chevronShown());
  add->field()->setFocus();
  settleScreen();
  // With the focus inside, the hint changes from the key that gets there to the key that adds, and
  // the chip drops its chevron.
  EXPECT_EQ(add->hint()->text(), u"↵"_s);
  EXPECT_FALSE(add->chip()->chevronShown());
  QTest::keyClick(add->field(), Qt::Key_Escape);
  settleScreen();
  EXPECT_TRUE(view->listFocus()->hasFocus());

  // 40 % of 300 is 120; at 800 the cap of 200 takes over. Only the field is resized, which shows
  // that the limit is worked out again on resize.
  add->resize(300, 40);
  EXPECT_DOUBLE_EQ(add->chip()->maxWidth(), 120);
  add->resize(800, 40);
  EXPECT_DOUBLE_EQ(add->chip()->maxWidth(), 200);
  EXPECT_LE(add->chip()->width(), 200);

  // Unplaced, a press does nothing; "No note" answers none.
  QList<std::optional<QString>> picks;
  // This chip has no parent and is not shown, so there is no place to open a menu at and openMenu
  // answers null.
  TasksNoteChip loose(env, {}, [&](const std::optional<QString> &id) { picks << id; });
  EXPECT_EQ(loose.openMenu(), nullptr);
  ASSERT_EQ(add->chip()->candidates().size(), 1);
  EXPECT_EQ(add->chip()->label()->text(), u"No note"_s);
  // A QPointer, as the menu may be deleted once an entry is chosen; it would then read null and
  // not dangle.
  QPointer<MenuView> menu = add->chip()->openMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(testing::menuLabels(menu), (QStringList{u"No note"_s, u"Plans"_s}));
  // Entry 0 is "No note", so entry 1 is the first real note. The click goes to the middle of the
  // entry's rectangle, as a user's would.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center());
  settle();
  EXPECT_EQ(add->chip()->label()->text(), u"Plans"_s);
  menu = add->chip()->openMenu();
  ASSERT_TRUE(menu);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(0).center());
  settle();
  EXPECT_EQ(add->chip()->label()->text(), u"No note"_s);
  (void)plans;
}

TEST_F(TasksScreenView, TheSidebarKeysItsRowsAndTheCardGoesForGoodOnGotIt) {
  // The scheduler runs on the fixture's clock, so the popover's delay passes by advance and not by
  // waiting.
  testing::FakeScheduler scheduler(clock);
  // A local with the window as parent: it is destroyed at the end of the test and leaves the
  // window's children by itself.
  TasksSidebar sidebar(env, nullptr, &scheduler, &window);
  window.layout()->addWidget(&sidebar);
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
  waitFor(hints.load());
  // Built anew for each setInputs, so the tasks and the hint's state are the current ones. Without
  // onGotIt the sidebar has no card to show, which is how the card goes away.
  const auto inputs = [&] {
    TasksSidebarInputs in;
    in.taskList = controller->taskList();
    in.items = controller->visibleItems();
    in.labelOf = [](const Note &note) { return note.displayTitle(); };
    if (!hints.howTasksWorksSeen()) in.onGotIt = [&] { hints.markHowTasksWorksSeen(); };
    return in;
  };
  sidebar.setInputs(inputs());
  settleScreen();
  EXPECT_NE(sidebar.row(u"tasks-filter-all"_s), nullptr);
  EXPECT_NE(sidebar.row(u"tasks-filter-done"_s), nullptr);
  // All and done alone need no heading; it appears with the first row for a note.
  EXPECT_EQ(sidebar.fromNotesLabel(), nullptr) << "only two choices";
  const Note plans = makeNote(u"Plans\n☐ x"_s);
  sidebar.setInputs(inputs());
  settleScreen();
  ASSERT_NE(sidebar.row(u"tasks-filter-"_s + plans->id), nullptr);
  EXPECT_NE(sidebar.fromNotesLabel(), nullptr);
  EXPECT_TRUE(sidebar.row(u"tasks-filter-all"_s)->isSelected());

  ASSERT_TRUE(sidebar.inlineCard() && sidebar.inlineCard()->gotItButton());
  sidebar.inlineCard()->gotItButton()->tap();
  EXPECT_TRUE(hints.howTasksWorksSeen());
  // Writes the store out before a second TaskHints reads the same folder. Only that second object
  // proves that the state was saved and not just remembered.
  waitFor(saveBeforeQuit(hints.store()));
  TaskHints again(JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
  waitFor(again.load());
  EXPECT_TRUE(again.howTasksWorksSeen()) << "stored as \"howTasksWorks.v1\"";
  sidebar.setInputs(inputs());
  settleScreen();
  EXPECT_EQ(sidebar.inlineCard(), nullptr);

  // The footer's popover: open on focus, closed 150 ms after focus and pointer left.
  TasksMethodFooter *footer = sidebar.footer();
  window.activateWindow();
  footer->setFocus();
  settleScreen();
  ASSERT_TRUE(footer->popoverShown());
  EXPECT_EQ(footer->popover()->gotItButton(), nullptr);
  view = nullptr;
  footer->clearFocus();
  settleScreen();
  // One millisecond short of the 150, so the popover must still stand.
  scheduler.advance(std::chrono::milliseconds(149));
  EXPECT_TRUE(footer->popoverShown());
  // Entering the card cancels the pending close. Advancing by 200 passes the old deadline, which
  // would have closed it by now.
  footer->setCardHovered(true);
  scheduler.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(footer->popoverShown()) << "the pointer moved into the card";
  footer->setCardHovered(false);
  // Leaving the card starts a full new delay of 150.
  scheduler.advance(std::chrono::milliseconds(150));
  EXPECT_FALSE(footer->popoverShown());
}

TEST_F(TasksScreenView, TheHeaderCountsTodayAndOffersChooseAgainOnlyAfterAPick) {
  makeNote(u"Jobs\n☐ a\n☐ b\n☐ c\n☐ d\n☐ e"_s);
  // Three of five tasks are ticked before the header exists, so its first text already comes from
  // the rebuild in its constructor.
  for (const QString &t : {u"a"_s, u"b"_s, u"c"_s}) QCoro::waitFor(controller->toggleDone(item(t), true));
  sync();
  TasksProgressHeader header(env, *controller, [this] { controller->chooseAgain(); }, &window);
  settleScreen();
  EXPECT_EQ(header.doneTodayText()->text(), u"3 of 5 done today"_s);
  // isVisibleTo asks about the button's own state relative to the header, whether or not the
  // window is on screen.
  EXPECT_FALSE(header.chooseAgainButton()->isVisibleTo(&header)) << "a pair not picked yet";
  const UpNextView pairView = controller->upNextView();
  ASSERT_TRUE(std::holds_alternative<UpNextPair>(pairView.state));
  // Choosing the challenger turns the pair into a picked one, which is the condition for the
  // button.
  controller->pickChallenger(std::get<UpNextPair>(pairView.state));
  settleScreen();
  EXPECT_TRUE(header.chooseAgainButton()->isVisibleTo(&header));
  // No call to the header follows. The new count can only come from the controller's change
  // signal.
  QCoro::waitFor(controller->toggleDone(item(u"d"_s), true));
  settleScreen();
  EXPECT_EQ(header.doneTodayText()->text(), u"4 of 5 done today"_s) << "without any other rebuild";
}

// Follows one sheet from a task with no details, through writing and a change from elsewhere, to a
// task in a read-only note.
TEST_F(TasksScreenView, TheDetailsSheetWritesIntoTheNoteAndIsReadOnlyForAViewer) {
  const Note mine = makeNote(u"Plan\n☐ Plan"_s);
  TaskDetailsSheet sheet(env, item(u"Plan"_s), *controller, {}, {}, &window);
  window.layout()->addWidget(&sheet);
  settleScreen();
  EXPECT_TRUE(sheet.inAddState());
  EXPECT_EQ(sheet.hintText()->text(), u"Writes under the task, in its note."_s);
  sheet.addButton()->tap();
  waitUntil([&] { return !sheet.writer().busy(); });
  // The new line is just the two blanks of indent under the task; what is typed later goes behind
  // them.
  EXPECT_EQ(body(mine->id), u"Plan\n☐ Plan\n  "_s) << "a line of blanks even when nothing is typed";
  EXPECT_TRUE(sheet.field()->hasFocus());
  QTest::keyClicks(sheet.field(), u"Buy paint"_s);
  waitUntil([&] { return !sheet.writer().busy(); });
  EXPECT_EQ(body(mine->id), u"Plan\n☐ Plan\n  Buy paint"_s);

  // A change made elsewhere does not replace the focused field; once it lost the focus it does.
  const Note now = *notes->findNote(mine->id);
  // Replaces the last five characters, "paint", by "brush", so the note now ends in "Buy brush".
  controller->editNoteText(now, now->body.size() - 5, now->body.size(), u"brush"_s);
  sync();
  // The field has the focus and keeps its text, so typing is not overwritten. The same call after
  // clearFocus takes the note's text over.
  sheet.setItem(item(u"Plan"_s));
  EXPECT_EQ(sheet.field()->toPlainText(), u"Buy paint"_s);
  sheet.field()->clearFocus();
  sheet.setItem(item(u"Plan"_s));
  EXPECT_EQ(sheet.field()->toPlainText(), u"Buy brush"_s);

  const Note shared = makeNote(u"Shared\n☐ Look\n  details"_s);
  readOnly.insert(shared->id);
  // The same sheet is reused, so this also checks that the editable state follows the item and
  // does not stay from the last one.
  sheet.setItem(item(u"Look"_s));
  EXPECT_FALSE(sheet.editable());
  EXPECT_TRUE(sheet.field()->isReadOnly());
  // The field shows the details without the indent they have in the note.
  EXPECT_EQ(sheet.field()->toPlainText(), u"details"_s);
  EXPECT_EQ(sheet.hintText()->text(), u"You can view this note, not change it."_s);
  EXPECT_FALSE(sheet.addButton()->isVisibleTo(&sheet));
}

TEST_F(TasksScreenView, TheDoneListGroupsByDayAndUntickingSendsToTheEnd) {
  makeNote(u"Jobs\n☐ a\n☐ b\n☐ c"_s);
  QCoro::waitFor(controller->toggleDone(item(u"a"_s), true));
  sync();
  makeView({true, std::nullopt});
  // The done list offers no adding, so the field is hidden while this filter is on.
  EXPECT_FALSE(view->addField()->isVisibleTo(view));
  auto *done = view->findChild<DoneListView *>(u"tasks-done-list"_s);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->dayLabels(), QStringList{u"Today"_s});
  EXPECT_EQ(done->countText()->text(), u"1 completed"_s);
  // 120 is too narrow for title and count side by side, which moves the count below.
  window.resize(120, 400);
  settleScreen();
  EXPECT_TRUE(done->countBelowTitle()) << "too narrow for both on one line";
  clock.advance(std::chrono::seconds(5));
  // Rows are found by object name, and that name is the task's id.
  auto *row = done->findChild<DoneTaskRow *>(item(u"a"_s).id());
  ASSERT_NE(row, nullptr);
  row->checkBox()->tap();
  waitUntil([&] { return doneTexts().isEmpty(); });
  // The unticked task comes after b and c, not back in its old first place.
  EXPECT_EQ(openTexts(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
}

TEST_F(TasksScreenView, TheHowItWorksCardShowsThePressOfGotIt) {
  int gotIt = 0;
  HowTasksWorksCard card(env, [&] { ++gotIt; }, false);
  window.layout()->addWidget(&card);
  settleScreen();
  TaskPillButton *button = card.gotItButton();
  ASSERT_NE(button, nullptr);
  const QPoint middle = button->pillRect().center().toPoint();
  // The pointer rests on the pill before the colours are read, so the resting fill already
  // includes any hover and the later difference is the press alone.
  QTest::mouseMove(button, middle);
  settleScreen();
  const Colour resting = button->currentFill();
  // A painted pixel is kept beside the reported fill, because the fill could change without
  // anything being drawn.
  const QRgb restingPixel = button->grab().toImage().pixel(middle);

  QTest::mousePress(button, Qt::LeftButton, {}, middle);
  // While pressed, the splash colour is laid over the resting fill.
  EXPECT_EQ(button->currentFill(), blendOver(env.theme.splash, resting));
  EXPECT_NE(button->grab().toImage().pixel(middle), restingPixel) << "the press paints on the card";
  EXPECT_EQ(gotIt, 0) << "nothing happens before the release";

  QTest::mouseRelease(button, Qt::LeftButton, {}, middle);
  // The callback runs once, on release, and the fill goes back to its resting value.
  EXPECT_EQ(gotIt, 1);
  EXPECT_EQ(button->currentFill(), resting);

  // A pill off an ink surface shows no press.
  TaskPillButton plain(env, u"Done"_s, [] {}, {}, env.palette.chipFill, {}, &window);
  plain.show();
  QTest::mouseMove(&plain, plain.rect().center());
  settleScreen();
  const Colour plainFill = plain.currentFill();
  QTest::mousePress(&plain, Qt::LeftButton, {}, plain.rect().center());
  // Pressed in the same way, this pill on the chip fill must keep its colour.
  EXPECT_EQ(plain.currentFill(), plainFill);
  QTest::mouseRelease(&plain, Qt::LeftButton, {}, plain.rect().center());
  window.layout()->removeWidget(&card);
}

TEST_F(TasksScreenView, ThePageEntranceSlidesTheColumnInFromTheSideOfTheStep) {
  makeView();
  window.resize(1000, 500);
  settleScreen();
  QWidget *column = view->contentColumn();
  // The resting place is measured at a width of 1000 and every shift below is counted from it.
  const int rest = column->x();
  // Gives null when the column has no opacity effect, hence the null test before its first use.
  const auto fade = [&] { return qobject_cast<QGraphicsOpacityEffect *>(column->graphicsEffect()); };
  // Moves the entrance to a time of its run, whatever the clock says, and lays out.
  const auto at = [&](int ms) {
    view->entranceAnimation()->setCurrentTime(ms);
    column->parentWidget()->layout()->activate();
  };

  // Switched on for the timed cases and off again for the last one, which is also how the test
  // leaves them.
  setAnimationsDisabled(false);
  const struct {
    int direction, startShift;
  } cases[] = {{1, 24}, {-1, -24}};
  // A step forward comes in from the right, 24 beyond the resting place, and a step back from the
  // left.
  for (const auto &c : cases) {
    view->playEntrance(c.direction);
    EXPECT_EQ(view->entranceAnimation()->duration(), 180);
    at(0);
    EXPECT_EQ(column->x(), rest + c.startShift) << c.direction;
    ASSERT_TRUE(fade() && fade()->isEnabled());
    EXPECT_NEAR(fade()->opacity(), 0.4, 1e-9);
    at(90);
    const int midway = column->x() - rest;
    // A linear run would be exactly 12 away at half time. The strict comparison therefore proves
    // the easing, and the sign test rules out a swing past the resting place.
    EXPECT_TRUE(std::abs(midway) < 24 / 2 && midway * c.direction >= 0) << "eased: more than half of the way";
    // Opacity goes from 0.4 to 1, so a linear fade would stand at 0.7 here; the eased one must be
    // beyond it.
    EXPECT_GT(fade()->opacity(), 0.7);
    at(180);
    EXPECT_EQ(column->x(), rest);
    EXPECT_FALSE(fade()->isEnabled()) << "no effect at rest";
  }

  // Animations off: the column stands at its place at once.
  setAnimationsDisabled(true);
  // With animations off the same call must leave nothing running, no shift and no effect switched
  // on.
  view->playEntrance(1);
  column->parentWidget()->layout()->activate();
  EXPECT_NE(view->entranceAnimation()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(column->x(), rest);
  EXPECT_FALSE(fade()->isEnabled());
}

}  // namespace
}  // namespace tuvo
