/*
 * Checks that adding, ticking, removing and restoring a task leave exactly the expected note text
 * and the expected task registers. Each test makes notes through the fixture, waits for one
 * controller operation to finish, then looks the task up again by its text, because an item taken
 * before the operation still describes the old state. Notes, tracker, controller, clock and the
 * set of read-only ids are shared fixture state, and tests advance the clock where two changes
 * must carry different times.
 */
#include "tasks/task_list_controller.h"

#include "testing/tasks/task_list_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using TaskListControllerTest = TaskListFixture;

TEST_F(TaskListControllerTest, AddWithoutTasksNoteCreatesIt) {
  // Spaces round the text are dropped before the line is written, so this gives "☐ x" and not "☐
  // x ".
  const std::optional<QString> id = QCoro::waitFor(controller->addTask(u"  x "_s));
  ASSERT_TRUE(id);
  const TaskItem added = *controller->taskList().itemById(*id);
  EXPECT_EQ(added.note->body, u"Tasks\n☐ x"_s);
  EXPECT_EQ(added.text, u"x"_s);
  ASSERT_TRUE(controller->taskList().tasksNote);

  // Blank text changes nothing.
  EXPECT_EQ(QCoro::waitFor(controller->addTask(u"   "_s)), std::nullopt);
  // The next task goes to the same note.
  const std::optional<QString> second = QCoro::waitFor(controller->addTask(u"y"_s));
  ASSERT_TRUE(second);
  EXPECT_EQ(body(added.note->id), u"Tasks\n☐ x\n☐ y"_s);
}

TEST_F(TaskListControllerTest, AppendsToANote) {
  struct Case {
    QString body, expected;
  };
  // A line break goes in front of the new line only if the body has text and does not already end
  // in one: "Shop" and "Shop\n" give the same result, and an empty body gets no blank first line.
  // The new box is ☐ even after a "- [ ]" line.
  for (const Case &c : {Case{u"Shop"_s, u"Shop\n☐ z"_s}, Case{u"Shop\n"_s, u"Shop\n☐ z"_s}, Case{u""_s, u"☐ z"_s},
                        Case{u"Shop\n- [ ] a"_s, u"Shop\n- [ ] a\n☐ z"_s}}) {
    const Note n = makeNote(c.body);
    const std::optional<QString> id = QCoro::waitFor(controller->addTask(u"z"_s, n->id));
    EXPECT_EQ(body(n->id), c.expected);
    ASSERT_TRUE(id) << c.body.toStdString();
    EXPECT_EQ(controller->taskList().itemById(*id)->note->id, n->id);
  }
  // A read-only note is left alone; a gone note gives a new "Tasks" note.
  const Note shared = makeNote(u"Shared\n☐ s"_s);
  readOnly.insert(shared->id);
  EXPECT_EQ(QCoro::waitFor(controller->addTask(u"w"_s, shared->id)), std::nullopt);
  EXPECT_EQ(body(shared->id), u"Shared\n☐ s"_s);
  const std::optional<QString> id = QCoro::waitFor(controller->addTask(u"w"_s, u"no-such-note"_s));
  ASSERT_TRUE(id);
  EXPECT_EQ(controller->taskList().itemById(*id)->note->body, u"Tasks\n☐ w"_s);
}

TEST_F(TaskListControllerTest, ToggleEditsOnlyTheBox) {
  const Note n = makeNote(u"T\n☐ plain\n- [ ] bracket after"_s);
  const qint64 enteredBefore = item(u"plain"_s).entry.enteredAt;
  clock.advance(std::chrono::minutes(1));
  EXPECT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"plain"_s), true)));
  EXPECT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"bracket after"_s), true)));
  EXPECT_EQ(body(n->id), u"T\n☑ plain\n- [x] bracket after"_s);
  EXPECT_EQ(doneTexts().size(), 2);
  // Ticking stamps doneAt and leaves enteredAt alone; only unticking moves enteredAt, which is
  // what sends a reopened task to the end.
  EXPECT_EQ(item(u"plain"_s).entry.enteredAt, enteredBefore);
  EXPECT_EQ(item(u"plain"_s).entry.doneAt.v, clock.now().toMillis());

  clock.advance(std::chrono::minutes(1));
  EXPECT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"bracket after"_s), false)));
  // The extra second gives the two reopened tasks different times, so the order below comes from
  // time and not from their places in the note.
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"plain"_s), false)));
  EXPECT_EQ(body(n->id), u"T\n☐ plain\n- [ ] bracket after"_s);
  EXPECT_EQ(item(u"plain"_s).entry.enteredAt, clock.now().toMillis());
  // Unticked last, so last in the open order.
  EXPECT_EQ(openTexts(), (QStringList{u"bracket after"_s, u"plain"_s}));

  // A line the tracker has not caught up with cannot be located.
  notes->updateContentFromEditor(n->id, u"T\n☐ plain changed\n- [ ] bracket after"_s, {});
  // This hook returns without reading a note, so the wait inside toggleDone ends with the tracker
  // still on the old text, eight characters short of the new one.
  tracker->attachSyncHook([]() -> QCoro::Task<void> { co_return; });
  EXPECT_FALSE(QCoro::waitFor(controller->toggleDone(item(u"bracket after"_s), true)));
  tracker->detachSyncHook();
}

TEST_F(TaskListControllerTest, RemoveAndUndoRestoresTextAndRegisters) {
  struct Case {
    QString body, task, afterRemove;
  };
  // The three cases differ in which line break goes with the line: none, the one before it, or the
  // one after it. Undo must put back the same one.
  for (const Case &c : {Case{u"☐ only"_s, u"only"_s, u""_s}, Case{u"T\n☐ a\n☐ last"_s, u"last"_s, u"T\n☐ a"_s},
                        Case{u"T\n☐ mid\n☐ b"_s, u"mid"_s, u"T\n☐ b"_s}}) {
    const Note n = makeNote(c.body);
    controller->makeDoNow(item(c.task));
    const TaskEntry before = item(c.task).entry;
    const auto undo = QCoro::waitFor(controller->removeTask(item(c.task)));
    ASSERT_TRUE(undo);
    EXPECT_EQ(body(n->id), c.afterRemove);
    clock.advance(std::chrono::seconds(5));
    QCoro::waitFor((*undo)());
    EXPECT_EQ(body(n->id), c.body);
    const TaskItem back = item(c.task);
    EXPECT_TRUE(back.isDoNow()) << c.body.toStdString();
    EXPECT_TRUE(back.isPicked());
    EXPECT_EQ(back.entry.addedAt, before.addedAt);
    // Asked for this note alone, because tasks from earlier cases are still in the store. std::get
    // throws if Up next is not decided.
    EXPECT_EQ(std::get<UpNextDecided>(controller->upNextView(n->id).state).item.id(), back.id());
  }
}

TEST_F(TaskListControllerTest, UndoAfterTheNoteChangedKeepsOtherLinesWhole) {
  const Note n = makeNote(u"T\n☐ a\n☐ removed\n☐ c"_s);
  const auto undo = QCoro::waitFor(controller->removeTask(item(u"removed"_s)));
  ASSERT_TRUE(undo);
  EXPECT_EQ(body(n->id), u"T\n☐ a\n☐ c"_s);
  // Elsewhere the first task line grew longer, moving "☐ c" past the remembered offset.
  notes->updateContentFromEditor(n->id, u"T\n☐ a much longer\n☐ c"_s, {});
  sync();
  // The removed line began at offset 6, which now lies inside "☐ a much longer" (offsets 2 to 17).
  // The line is put back at the start of that line, at 2, and does not split it.
  QCoro::waitFor((*undo)());
  EXPECT_EQ(body(n->id), u"T\n☐ removed\n☐ a much longer\n☐ c"_s);

  // The last line, restored after the note got shorter.
  const Note m = makeNote(u"T\n☐ first\n☐ end"_s);
  const auto undoEnd = QCoro::waitFor(controller->removeTask(item(u"end"_s)));
  ASSERT_TRUE(undoEnd);
  notes->updateContentFromEditor(m->id, u"T\n☐ f"_s, {});
  sync();
  // The remembered offset 10 is past the new length of 5, so the line goes at the end behind a
  // line break.
  QCoro::waitFor((*undoEnd)());
  EXPECT_EQ(body(m->id), u"T\n☐ f\n☐ end"_s);
}

TEST_F(TaskListControllerTest, RemovingInAViewersNoteHidesAndUndoShows) {
  const Note n = makeNote(u"Shared\n☐ theirs"_s);
  readOnly.insert(n->id);
  // The text may not be edited here, so removal has to work through the task's entry alone, and
  // the undo likewise.
  const auto undo = QCoro::waitFor(controller->removeTask(item(u"theirs"_s)));
  ASSERT_TRUE(undo);
  EXPECT_EQ(body(n->id), u"Shared\n☐ theirs"_s);
  EXPECT_TRUE(openTexts().isEmpty());
  clock.advance(std::chrono::seconds(1));
  QCoro::waitFor((*undo)());
  EXPECT_EQ(openTexts(), QStringList{u"theirs"_s});
  EXPECT_FALSE(QCoro::waitFor(controller->toggleDone(item(u"theirs"_s), true)));
}

}  // namespace
}  // namespace tuvo
