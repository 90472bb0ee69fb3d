/*
 * Checks how checklist lines and task entries become the open and done lists, which note is the
 * tasks note, and what the filter choices count. Some tests call the building functions on
 * hand-made notes; the others go through the controller, whose list is kept between builds and
 * must match one built from nothing. Entry registers are often written with small hand-picked
 * stamps, so that a test decides which of two changes is the later one.
 */
#include "tasks/task_list.h"

#include "testing/tasks/task_list_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using TaskListTest = TaskListFixture;

TEST_F(TaskListTest, WhichLinesBecomeTasks) {
  // The indented line is a step of "parent" and must not become a task of its own.
  const Note n = makeNote(u"T\n☐ kept\n☐ hidden\n☐ parent\n  ☐ step\n☐ ticked"_s);
  ASSERT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"ticked"_s), true)));
  EXPECT_EQ(doneTexts(), QStringList{u"ticked"_s});
  const QString tickedId = item(u"ticked"_s).id();
  change(u"hidden"_s, [&](TaskEntryChanges &c) { c.dismissed = StampedValue<bool>{true, 5}; });
  const TaskItem kept = item(u"kept"_s);
  // A ticked line whose entry has no done time is in neither list.
  tracker->store().put(tracker->store().entryById(tickedId)->copyWith(
      {.doneAt = StampedValue<std::optional<qint64>>{std::nullopt, 1}}));
  EXPECT_EQ(openTexts(), (QStringList{u"kept"_s, u"parent"_s}));
  EXPECT_EQ(doneTexts(), QStringList());

  // A younger entry on the same line as "kept", and one pointing at the step line.
  TaskEntry twin = TaskEntry::fresh(u"twin"_s, n->id, kept.entry.anchor, u"kept"_s, 0, kept.entry.addedAt + 1000);
  // n is the note as first made. Ticking only swapped one box character for another further down,
  // so an offset taken from this old body still fits the current one.
  const qsizetype stepText = n->body.indexOf(u"step"_s);
  // Its added time of 1 makes this entry very old, so it is left out because of the line it points
  // at and not because of its age.
  TaskEntry onStep = TaskEntry::fresh(u"onstep"_s, n->id, anchorAt(n->id, stepText + 1), u"step"_s, 0, 1);
  tracker->store().put(twin);
  tracker->store().put(onStep);
  const QList<TaskItem> open = controller->taskList().open;
  ASSERT_EQ(open.size(), 2);
  // One line gives one task: of two entries at the same anchor the one added first is shown, and
  // the twin, added 1000 ms later, is not.
  EXPECT_EQ(open[0].id(), kept.id());
  EXPECT_EQ(open[1].text, u"parent"_s);
  // This is not the number of indented lines: a single one gives 2 here.
  EXPECT_EQ(open[1].steps, 2);
  EXPECT_EQ(open[1].doneSteps, 0);

  // The entry stayed in the store while it was in neither list, so giving it a done time is enough
  // to list it again.
  tracker->store().put(
      tracker->store().entryById(tickedId)->copyWith({.doneAt = StampedValue<std::optional<qint64>>{77, 10}}));
  EXPECT_EQ(doneTexts(), QStringList{u"ticked"_s});
  EXPECT_EQ(controller->taskList().itemById(tickedId)->text, u"ticked"_s);
}

TEST_F(TaskListTest, DoNowWinnerByStampThenId) {
  makeNote(u"T\n☐ a\n☐ b\n☐ c"_s);
  struct Case {
    qint64 aAt, bAt;
    QString expectWinner;
  };
  const QString aId = item(u"a"_s).id();
  const QString bId = item(u"b"_s).id();
  // The ids are not chosen by the test, so the winner of a tie has to be worked out from them.
  const QString greater = aId > bId ? u"a"_s : u"b"_s;
  // The later stamp wins whichever task holds it: 20 beats 10 for b, 30 beats 25 for a. At 40
  // against 40 the greater id decides, so the result does not depend on the order in which the
  // entries are read.
  for (const Case &c : {Case{10, 20, u"b"_s}, Case{30, 25, u"a"_s}, Case{40, 40, greater}}) {
    change(u"a"_s, [&](TaskEntryChanges &x) { x.doNow = StampedValue<bool>{true, c.aAt}; });
    change(u"b"_s, [&](TaskEntryChanges &x) { x.doNow = StampedValue<bool>{true, c.bAt}; });
    const TaskItem a = item(u"a"_s);
    const TaskItem b = item(u"b"_s);
    EXPECT_EQ(a.isDoNow(), c.expectWinner == u"a"_s) << c.aAt << " " << c.bAt;
    EXPECT_EQ(b.isDoNow(), c.expectWinner == u"b"_s) << c.aAt << " " << c.bAt;
    // Both entries still say Do now in their own register. The build marks exactly one of them as
    // overruled, and a task that never asked for it is not marked.
    EXPECT_NE(a.doNowOverruled, b.doNowOverruled);
    EXPECT_FALSE(item(u"c"_s).doNowOverruled);
  }
}

// Makes a note outside any store, so that a test can fix its id and creation time. The time of the
// last update, and of archiving if asked for, is the creation time.
Note plainNote(const QString &id, const QString &body, qint64 createdMs, bool drawing = false, bool archived = false) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = Instant::fromMillis(createdMs);
  d.updatedAt = d.createdAt;
  if (drawing) d.drawing = Drawing{};
  if (archived) d.archivedAt = d.createdAt;
  return Note(std::move(d));
}

TEST(TasksNoteTest, WhichNoteIsTheTasksNote) {
  const Note drawing = plainNote(u"d"_s, u"Tasks"_s, 1, true);
  const Note archived = plainNote(u"a"_s, u"Tasks"_s, 1, false, true);
  const Note first = plainNote(u"x"_s, u"Tasks\n☐ a"_s, 5);
  const Note equal = plainNote(u"y"_s, u"Tasks"_s, 5);
  const Note older = plainNote(u"z"_s, u"Tasks"_s, 3);
  const Note other = plainNote(u"o"_s, u"Shopping"_s, 1);
  // Finds the tasks note in both ways, by the search alone and as part of a list build, and fails
  // if they disagree. An empty string stands for none.
  const auto idOf = [](const QList<Note> &notes) {
    const auto found = findTasksNote(notes);
    const TaskList list = buildTaskList({}, QList<TaskEntry>(), notes);
    EXPECT_EQ(found.has_value(), list.tasksNote.has_value());
    if (found && list.tasksNote) {
      EXPECT_EQ((*found)->id, (*list.tasksNote)->id);
    }
    return found ? (*found)->id : QString();
  };
  EXPECT_EQ(idOf({drawing, archived, other}), QString());
  // The drawing was created earlier, at 1 against 5, but is passed over, as an archived note is.
  EXPECT_EQ(idOf({drawing, first, equal}), u"x"_s);
  // With equal creation times the note that comes first in the list wins, so swapping the two
  // changes the answer from x to y.
  EXPECT_EQ(idOf({equal, first}), u"y"_s);
  // An earlier creation time, 3 against 5, beats the place in the list.
  EXPECT_EQ(idOf({first, equal, older}), u"z"_s);
}

TEST(TasksNoteTest, FilterHidesOnlyAPureTasksNote) {
  const Note other = plainNote(u"o"_s, u"Shopping"_s, 1);
  struct Case {
    QString body;
    bool hidden;
  };
  // Indented detail under a task still leaves the note pure, and so does a title with nothing
  // below it. One plain line of text is enough to keep the note in view.
  for (const Case &c : {Case{u"Tasks\n☐ a\n  detail\n☑ b"_s, true}, Case{u"Tasks\n☐ a\nplain line"_s, false},
                        Case{u"Tasks"_s, true}}) {
    const Note tasks = plainNote(u"t"_s, c.body, 2);
    const auto keep = tasksNoteFilter({other, tasks});
    EXPECT_EQ(keep(tasks), !c.hidden) << c.body.toStdString();
    EXPECT_TRUE(keep(other));
  }
}

TEST_F(TaskListTest, FilterChoices) {
  const auto label = [](const Note &n) { return n.displayTitle(); };
  // Without any task the two fixed choices, Today and Done, remain.
  EXPECT_TRUE(controller->taskList().filterChoices(label, {}).size() == 2);

  const Note tasks = makeNote(u"Tasks\n☐ t1"_s);
  makeNote(u"beta\n☐ b1\n☐ b2"_s);
  makeNote(u"Alpha\n☐ a1\n☐ a2"_s);
  makeNote(u"Gamma\n☐ g1\n☐ g2\n☐ g3\n☐ g4"_s);
  ASSERT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"g4"_s), true)));
  const TaskList list = controller->taskList();
  const QList<TaskFilterChoice> choices = list.filterChoices(label, list.open);
  QStringList labels;
  QList<int> counts;
  for (const TaskFilterChoice &c : choices) {
    labels << c.label;
    counts << c.count;
  }
  // After the two fixed choices the notes go by count, largest first, and then by label: Alpha
  // comes before beta at two each although beta was made first. "No note" stays last whatever its
  // count.
  EXPECT_EQ(labels, (QStringList{u"Today"_s, u"Done"_s, u"Gamma"_s, u"Alpha"_s, u"beta"_s, u"No note"_s}));
  // Today is the sum of the open tasks, 3 + 2 + 2 + 1 = 8. The ticked g4 counts under Done and no
  // longer under Gamma.
  EXPECT_EQ(counts, (QList<int>{8, 1, 3, 2, 2, 1}));
  EXPECT_TRUE(choices.last().isNoNote);
  // "No note" is an ordinary note filter that holds the id of the tasks note.
  EXPECT_EQ(choices.last().filter, (TaskFilter{false, tasks->id}));
  EXPECT_EQ(choices[1].filter, (TaskFilter{true, std::nullopt}));
  EXPECT_FALSE((TaskFilter{false, u"n"_s}) == (TaskFilter{true, u"n"_s}));

  // Stepping moves to a neighbour and never past either end.
  EXPECT_EQ(steppedTaskFilter(choices, choices[0].filter, 1), choices[1].filter);
  EXPECT_EQ(steppedTaskFilter(choices, choices.last().filter, 1), std::nullopt);
  EXPECT_EQ(steppedTaskFilter(choices, choices[0].filter, -1), std::nullopt);
  // A filter that is not among the choices, such as that of a note now gone, has no neighbour.
  EXPECT_EQ(steppedTaskFilter(choices, TaskFilter{false, u"gone"_s}, 1), std::nullopt);

  // Open items only in the tasks note: "No note" counts them all.
  const QList<TaskFilterChoice> onlyTasks = list.filterChoices(label, list.openItemsOfNote(tasks->id));
  // Alpha, beta and Gamma have no item in the list passed in, so they get no choice.
  ASSERT_EQ(onlyTasks.size(), 3);
  EXPECT_EQ(onlyTasks[2].label, u"No note"_s);
  EXPECT_EQ(onlyTasks[2].count, onlyTasks[0].count);
}

TEST_F(TaskListTest, OneChangedNoteIsTheOnlyOneBuiltAgain) {
  QList<Note> made;
  for (int i = 0; i < 5; ++i) made << makeNote(u"N%1\n☐ a%1\n☐ b%1"_s.arg(i));
  (void)controller->taskList();
  // The call above has already read every note, so the differences below count only later builds.
  const int before = controller->noteBuilds();
  (void)controller->taskList();
  EXPECT_EQ(controller->noteBuilds(), before);  // kept until something changes

  notes->updateContentFromEditor(made[2]->id, made[2]->body + u"\n☐ c2"_s, {});
  sync();
  // Five notes with two tasks each, and the added line.
  EXPECT_EQ(controller->taskList().open.size(), 11);
  EXPECT_EQ(controller->noteBuilds(), before + 1);

  // The note's text is unchanged here. A new register value on one of its entries must also have
  // that note built again, and still no other.
  change(u"a4"_s, [&](TaskEntryChanges &c) { c.dot = StampedValue<bool>{true, 3}; });
  EXPECT_TRUE(item(u"a4"_s).isPicked());
  EXPECT_EQ(controller->noteBuilds(), before + 2);
}

// The list kept between builds (only changed notes read, merged into the last list) equals
// a build from scratch after every kind of change.
TEST_F(TaskListTest, KeptListEqualsAFreshBuild) {
  QList<Note> made;
  for (int i = 0; i < 4; ++i) made << makeNote(u"N%1\n☐ a%1\n☐ b%1\n☐ c%1"_s.arg(i));
  // Builds from the stores as they are now, leaving out notes that are not live or are erased, as
  // the kept list must do too.
  const auto fresh = [&] {
    QList<Note> visible;
    for (const Note &note : notes->notes())
      if (note.isLive() && !notes->isErased(note->id)) visible.append(note);
    return buildTaskList([&](const QString &id) { return controller->documentOf(id); }, tracker->store().entries(),
                         visible);
  };
  // Flattens a list so that one comparison covers order, overruled marks and the tasks note. The
  // bar keeps open and done apart: without it, a task moving from the end of one to the start of
  // the other would not show.
  const auto shape = [](const TaskList &list) {
    QStringList out;
    for (const TaskItem &i : list.open) out << i.text + (i.doNowOverruled ? u"*"_s : QString());
    out << u"|"_s;
    for (const TaskItem &i : list.done) out << i.text;
    out << (list.tasksNote ? (*list.tasksNote)->id : u"-"_s);
    return out;
  };
  const auto edit = [&](int n, const QString &body) {
    notes->updateContentFromEditor(made[n]->id, body, {});
    // A Note is a snapshot, so it is fetched again; a later step that appends to the body would
    // otherwise start from old text.
    made[n] = *notes->findNote(made[n]->id);
    sync();
  };
  // The steps run in this order on the same notes, and each needs what the earlier ones left: "do
  // now given up" needs the two claims made before it, and "retitled back" needs the note that was
  // titled Tasks.
  const std::vector<std::pair<const char *, std::function<void()>>> steps{
      {"a line added", [&] { edit(1, made[1]->body + u"\n☐ d1"_s); }},
      {"a line removed", [&] { edit(2, u"N2\n☐ a2\n☐ c2"_s); }},
      {"a line moved", [&] { edit(0, u"N0\n☐ c0\n☐ a0\n☐ b0"_s); }},
      {"ticked", [&] { ASSERT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"b3"_s), true))); }},
      {"do now twice", [&] {
         change(u"a0"_s, [](TaskEntryChanges &c) { c.doNow = StampedValue<bool>{true, 5}; });
         // Stamp 6 beats the 5 of a0, so a0 becomes overruled until a3 gives up its claim at 8.
         change(u"a3"_s, [](TaskEntryChanges &c) { c.doNow = StampedValue<bool>{true, 6}; });
       }},
      {"dismissed", [&] { change(u"c2"_s, [](TaskEntryChanges &c) { c.dismissed = StampedValue<bool>{true, 7}; }); }},
      // The winner's note changes alone: the unchanged note's item is overruled no more.
      {"do now given up", [&] { change(u"a3"_s, [](TaskEntryChanges &c) { c.doNow = StampedValue<bool>{false, 8}; }); }},
      {"reworded in place", [&] { edit(0, u"N0\n☐ c0 now\n☐ a0\n☐ b0"_s); }},
      {"retitled Tasks", [&] { edit(2, u"Tasks\n☐ a2\n☐ c2"_s); }},
      {"a second tasks note", [&] { made << makeNote(u"Tasks\n☐ t"_s); }},
      {"retitled back", [&] { edit(2, u"N2\n☐ a2\n☐ c2"_s); }},
      {"archived", [&] {
         notes->archiveNotes({made[3]->id});
         sync();
       }},
      {"deleted", [&] {
         notes->deleteForever(made[1]->id);
         sync();
       }},
  };
  for (const auto &[what, step] : steps) {
    clock.advance(std::chrono::seconds(1));
    // A screen still holds the last list: the next build shares its items, never changes them.
    const TaskList held = controller->taskList();
    // Taken before the step, so that the last check shows whether the build changed items the held
    // copy shares.
    const QStringList heldShape = shape(held);
    step();
    EXPECT_EQ(shape(controller->taskList()), shape(fresh())) << what;
    EXPECT_EQ(shape(held), heldShape) << what;
  }
}

}  // namespace
}  // namespace tuvo
