// The kept task list and Up next against a recomputation from scratch, after seeded runs of
// the changes a person makes: every step of a run must agree.
#include "editor/markdown/lines/task_lines.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "tasks/task_list.h"
#include "tasks/up_next.h"

#include "testing/tasks/task_list_fixture.h"

#include <random>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Up next as its rules read, over every item: the reference the kept index must match.
UpNextView upNextByWalk(const TaskItems &items, const std::optional<TaskItem> &scanAfter, std::optional<qint64> newSince) {
  UpNextView view{UpNextEmpty{}, {}, {}};
  // Returning here lets the code below take the first item without a check.
  if (items.isEmpty()) return view;
  const TaskItem *doNow = nullptr;
  // These point into items, which must stay alive and unchanged until the view is built. Later
  // comparisons are by address and not by id.
  QList<const TaskItem *> picked;
  for (const TaskItem &item : items) {
    if (!doNow && item.isDoNow()) doNow = &item;
    if (item.isPicked() && !item.isDoNow()) picked.append(&item);
  }
  QSet<QString> leftOut;
  // Up next shows the picks in reverse open order, the last one first. The champion is left out
  // because the view already holds it in its state.
  const auto reversedPicks = [&](const TaskItem *without) {
    QList<TaskItem> out;
    for (auto it = picked.crbegin(); it != picked.crend(); ++it)
      if (*it != without) out.append(**it);
    return out;
  };
  // A task in Do now settles the question: there is no comparison, and every pick is listed.
  if (doNow) {
    view.state = UpNextDecided{*doNow};
    view.upNext = reversedPicks(nullptr);
    leftOut.insert(doNow->id());
  } else {
    // The last pick in the open order is the champion. With open tasks A to E and picks B and D it
    // is D, and only E can still challenge it. With no picks it is A.
    const TaskItem *champion = picked.isEmpty() ? &items.first() : picked.last();
    // scanAfter is a copy taken earlier, so the task is looked up again to get its present place
    // in the note. It may have got a new id, hence the match by note and anchor. If it is gone,
    // the old copy still marks where the scan had got to.
    std::optional<TaskItem> scanNow;
    if (scanAfter) {
      for (const TaskItem &item : items)
        if (item.id() == scanAfter->id() ||
            (item.note->id == scanAfter->note->id && item.entry.anchor == scanAfter->entry.anchor)) {
          scanNow = item;
          break;
        }
      if (!scanNow) scanNow = scanAfter;
    }
    // The bound itself does not count as new: a task ordered exactly at newSince is left out.
    const auto isNew = [&](const TaskItem &item) { return !newSince || orderTime(item.entry) > *newSince; };
    const auto afterScan = [&](const TaskItem &item) {
      if (!scanAfter) return true;
      // The bound is the order time of the copy and not of the task as it is now. A task that was
      // moved to the end since would otherwise take the bound with it and hide everything before
      // it.
      const qint64 bound = orderTime(scanAfter->entry);
      const qint64 t = orderTime(item.entry);
      if (t != bound) return t > bound;
      // At equal times only the remaining ordering rules may decide. Both copies get the same
      // times, so that compareOpenItems goes by those, using the present place of the scanned
      // task.
      TaskItem probe = *scanNow;
      probe.entry.enteredAt = 0;
      probe.entry.addedAt = t;
      TaskItem other = item;
      other.entry.enteredAt = 0;
      other.entry.addedAt = t;
      return compareOpenItems(probe, other);
    };
    // A challenger is not picked, comes after the champion in the open order, lies past the scan
    // and is new. The first such task is the one asked about.
    QList<const TaskItem *> candidates;
    for (const TaskItem &item : items)
      if (!item.isPicked() && compareOpenItems(*champion, item) && afterScan(item) && isNew(item))
        candidates.append(&item);
    view.upNext = reversedPicks(champion);
    if (!candidates.isEmpty()) {
      // Position and total count every new task, picked ones too. With A to E, no picks and no
      // bounds, A meets B: three remain after B, and B is number 2 of 5.
      QList<const TaskItem *> looked;
      for (const TaskItem &item : items)
        if (isNew(item)) looked.append(&item);
      view.state = UpNextPair{*champion,          champion->entry.dot.v,       *candidates.first(),
                              newSince.has_value(), int(candidates.size() - 1),
                              int(looked.indexOf(candidates.first()) + 1), int(looked.size())};
      // Both sides of the pair are on show already, so neither may turn up in the rest.
      leftOut.insert(champion->id());
      leftOut.insert(candidates.first()->id());
    } else {
      view.state = UpNextDecided{*champion};
      leftOut.insert(champion->id());
    }
  }
  // Picks are skipped because they are listed in Up next or are the champion.
  for (const TaskItem &item : items)
    if (!leftOut.contains(item.id()) && (!item.isPicked() || item.isDoNow())) view.rest.append(item);
  return view;
}

// Writes out what a screen could tell apart, so a failed check prints the differing task. The Do
// now register is written as stored, beside the overruled mark, so a wrong mark shows even where
// the register is right.
QString described(const TaskItem &item) {
  return item.id() + u'|' + item.text + u'|' + item.note->id + u'|' + QString::number(item.line.lineStart) + u'|' +
         QString::number(orderTime(item.entry)) + (item.isPicked() ? u"|up"_s : QString()) +
         (item.entry.doNow.v ? u"|now"_s : QString()) + (item.doNowOverruled ? u"|overruled"_s : QString()) +
         u'|' + QString::number(item.doneSteps) + u'/' + QString::number(item.steps);
}

QStringList described(const QList<TaskItem> &items) {
  QStringList out;
  for (const TaskItem &item : items) out << described(item);
  return out;
}

// The state's name and the two headings keep the parts apart, so a task that moves from Up next to
// the rest cannot give the same text.
QStringList described(const UpNextView &view) {
  QStringList out;
  if (std::holds_alternative<UpNextEmpty>(view.state)) out << u"empty"_s;
  if (const auto *end = std::get_if<UpNextEndOfDay>(&view.state)) out << u"end of day"_s << described(end->items);
  if (const auto *d = std::get_if<UpNextDecided>(&view.state)) out << u"decided "_s + described(d->item);
  if (const auto *p = std::get_if<UpNextPair>(&view.state))
    out << u"pair "_s + described(p->champion) << described(p->challenger)
        << QStringLiteral("%1 %2 %3 %4 %5").arg(p->championPicked).arg(p->newOnly).arg(p->remaining).arg(p->position).arg(p->total);
  out << u"up next:"_s << described(view.upNext) << u"rest:"_s << described(view.rest);
  return out;
}

class TaskScaleTest : public TaskListFixture {
protected:
  // The list built from nothing kept: every note, entry and document read again.
  TaskList freshList() {
    QList<Note> visible;
    for (const Note &note : notes->notes())
      if (note.isLive() && !notes->isErased(note->id)) visible.append(note);
    // The documents still come from the tracker, so this checks the building of the lists. Whether
    // the tracker's documents are up to date is checked by the test that follows edited notes.
    return buildTaskList([this](const QString &id) { return controller->documentOf(id); }, tracker->store().entries(),
                         visible);
  }

  void expectSameAsFresh(const QString &step) {
    const TaskList fresh = freshList();
    const TaskList &kept = controller->taskList();
    // A failed ASSERT leaves only this function, which is why the loops of the tests ask for
    // HasFatalFailure() themselves.
    ASSERT_TRUE(kept.open.checkInvariants()) << step.toStdString();
    EXPECT_EQ(described(kept.open), described(fresh.open)) << step.toStdString();
    EXPECT_EQ(described(kept.done), described(fresh.done)) << step.toStdString();
    EXPECT_EQ(described(kept.picks), described(fresh.picks)) << step.toStdString();
    EXPECT_EQ(kept.tasksNote ? (*kept.tasksNote)->id : QString(), fresh.tasksNote ? (*fresh.tasksNote)->id : QString());
    // The expected visible items are found by filtering the fresh list, without the cached visible
    // items of the controller.
    TaskItems visible = fresh.open;
    visible.removeIf([&](const TaskItem &item) { return waiting.contains(item.note->id); });
    EXPECT_EQ(described(controller->visibleItems()), described(visible)) << step.toStdString();
    // How far the running comparison has got cannot be read from the list, so the walk takes both
    // bounds from the controller.
    EXPECT_EQ(described(controller->upNextView()),
              described(upNextByWalk(visible, controller->scanAfter(), controller->newSince())))
        << step.toStdString();
  }

  // One note's lines, and where one of them starts.
  static qsizetype lineStartOf(const QString &body, qsizetype line) {
    qsizetype at = 0;
    for (qsizetype i = 0; i < line; ++i) at = body.indexOf(u'\n', at) + 1;
    return at;
  }

  // Notes placed on a later day: their tasks wait, out of the visible items.
  QSet<QString> waiting;
  void placeLater(const QString &noteId) {
    // A second call for the same note takes it off the set, so the random steps also bring waiting
    // tasks back.
    if (!waiting.remove(noteId)) waiting.insert(noteId);
    // As the screen does at every build.
    controller->setIsWaiting([this](const TaskItem &item) { return waiting.contains(item.note->id); });
  }

  // The seed is fixed and each test gets its own fixture object, so a failing step comes back on
  // the next run. The distribution below may give other numbers with another standard library.
  std::mt19937 random{20261228};
  // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, because a distribution from
  // 0 to -1 is not allowed.
  int pick(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(random)); }
  // Needs at least one open task, since index 0 of an empty list does not exist. It returns a
  // copy, which stays usable after the change made with it.
  TaskItem anyOpen() {
    const TaskItems open = controller->taskList().open;
    return open[pick(int(open.size()))];
  }
};

TEST_F(TaskScaleTest, KeptListAndUpNextEqualARecomputationAfterRandomChanges) {
  QStringList ids;
  for (int n = 0; n < 24; ++n) {
    QString body = u"Note "_s + QString::number(n) + u"\nsome words"_s;
    // The notes get 2 to 5 tasks in turn, 84 in all. Every fifth note also ends in a step under
    // its last task and a line of prose, so not every body ends in a task.
    for (int t = 0; t < 2 + n % 4; ++t) body += u"\n☐ task "_s + QString::number(t) + u" of "_s + QString::number(n);
    if (n % 5 == 0) body += u"\n  ☐ a step\nlast words"_s;
    ids << makeNote(body)->id;
  }
  // One note waits from the start, so visible and open items differ before the first change.
  placeLater(ids[3]);
  expectSameAsFresh(u"start"_s);
  for (int step = 0; step < 400 && !HasFatalFailure(); ++step) {
    // At least one second passes, so each step's changes carry a later time than those of the step
    // before.
    clock.advance(std::chrono::seconds(1 + pick(90)));
    const int what = pick(13);
    QString name = QString::number(step) + u": "_s;
    const TaskList &list = controller->taskList();
    // Most of the changes need an open task to work on, so with none left this step adds one
    // instead. Adding, case 0, can go ahead as it is.
    if (list.open.isEmpty() && what > 0) {
      QCoro::waitFor(controller->addTask(u"fresh "_s + QString::number(step), ids[pick(int(ids.size()))]));
      continue;
    }
    switch (what) {
      case 0: {
        name += u"add"_s;
        QCoro::waitFor(controller->addTask(u"added "_s + QString::number(step), ids[pick(int(ids.size()))]));
        break;
      }
      case 1: {
        name += u"tick"_s;
        QCoro::waitFor(controller->toggleDone(anyOpen(), true));
        break;
      }
      case 2: {
        name += u"untick"_s;
        // Copied first, because list refers to the controller's own list, which the untick below
        // makes out of date.
        const TaskItems done = list.done;
        if (!done.isEmpty()) QCoro::waitFor(controller->toggleDone(done[pick(int(done.size()))], false));
        break;
      }
      case 3: {
        name += u"move a line"_s;
        const TaskItem item = anyOpen();
        const QString body = item.note->body;
        // The line is taken with its break. The last line of a note may have none, so the end is
        // held to the size of the body.
        const qsizetype end = std::min<qsizetype>(body.size(), item.line.lineEnd + 1);
        QString text = body.mid(item.line.lineStart, end - item.line.lineStart);
        // A last line moved up needs a break of its own, or it would run into the line it is put
        // before.
        if (!text.endsWith(u'\n')) text += u'\n';
        QString moved = body;
        moved.remove(item.line.lineStart, end - item.line.lineStart);
        const qsizetype lines = moved.count(u'\n') + 1;
        moved.insert(lineStartOf(moved, 1 + pick(int(lines - 1))), text);
        notes->updateContentFromEditor(item.note->id, moved, {});
        sync();
        break;
      }
      case 4: {
        name += u"delete"_s;
        QCoro::waitFor(controller->removeTask(anyOpen()));
        break;
      }
      case 5: {
        name += u"type in a task"_s;
        const TaskItem item = anyOpen();
        // Start and end are equal, so this inserts one letter at the end of the line and replaces
        // nothing.
        controller->editNoteText(item.note, item.line.lineEnd, item.line.lineEnd, u"x"_s);
        sync();
        break;
      }
      case 6: {
        name += u"type in prose"_s;
        const Note note = *notes->findNote(ids[pick(int(ids.size()))]);
        // The letter goes at the end of the title, so every task line in the note moves by one
        // while its own text stays the same.
        const qsizetype at = note->body.indexOf(u'\n');
        controller->editNoteText(note, at < 0 ? 0 : at, at < 0 ? 0 : at, u"y"_s);
        sync();
        break;
      }
      case 7: {
        name += u"add to up next"_s;
        controller->addToUpNext(anyOpen());
        break;
      }
      case 8: {
        name += u"do now"_s;
        controller->makeDoNow(anyOpen());
        break;
      }
      case 9: {
        name += u"answer a pair"_s;
        const UpNextView view = controller->upNextView();
        // A pair is answered either way at random. A decided task is completed instead, which lets
        // the run move on to new comparisons. An empty view is left alone.
        if (const auto *pair = std::get_if<UpNextPair>(&view.state)) {
          if (pick(2)) controller->keepChampion(*pair);
          else controller->pickChallenger(*pair);
        } else if (const auto *decided = std::get_if<UpNextDecided>(&view.state)) {
          QCoro::waitFor(controller->completeTask(decided->item));
        }
        break;
      }
      case 10: {
        name += u"overrule do now"_s;
        const TaskItem item = anyOpen();
        TaskEntryChanges changes;
        // Writes the register directly and not through makeDoNow, so several tasks can claim Do
        // now at once. The stamp lies up to 4999 ms back, so the new claim can win or lose against
        // one made in the last steps.
        changes.doNow = StampedValue<bool>{true, clock.now().toMillis() - pick(5000)};
        tracker->store().put(tracker->store().entryById(item.id())->copyWith(changes));
        break;
      }
      case 11: {
        name += u"place a note on a later day"_s;
        placeLater(ids[pick(int(ids.size()))]);
        break;
      }
      default: {
        name += u"choose again"_s;
        controller->chooseAgain();
        break;
      }
    }
    expectSameAsFresh(name);
  }
}

// The tracker follows single-note edits by reading those notes alone, and keeps the tasks
// note unless the edit may move it: after every step its documents hold each note's text,
// notes without one have no checklist line, and the tasks note is the one every note gives.
TEST_F(TaskScaleTest, TrackerFollowingEditedNotesEqualsAReadOfEveryNote) {
  QStringList ids;
  for (int n = 0; n < 16; ++n) {
    // Notes 2, 8 and 14 are all titled Tasks, so there is a choice of tasks note from the start.
    // Every third note has prose only and should need no document.
    QString body = (n % 6 == 2 ? u"Tasks"_s : u"Note "_s + QString::number(n)) + u"\n"_s;
    if (n % 3 == 0) body += u"some words"_s;
    else body += u"☐ task of "_s + QString::number(n);
    ids << makeNote(body)->id;
  }
  const auto expectSameAsWholeRead = [&](const QString &step) {
    EXPECT_EQ(tracker->tasksNoteId(), tasksNoteIdOf(notes->notes())) << step.toStdString();
    for (const Note &note : notes->notes()) {
      // A missing document is allowed only for a note without checklist lines. One that exists
      // must hold the present text, even if its last checklist line has gone.
      DocRecord *record = tracker->docs()->cached(note->id);
      if (record) EXPECT_EQ(record->document().text(), note->body) << step.toStdString();
      else EXPECT_TRUE(parseChecklistLines(note->body).isEmpty()) << step.toStdString();
    }
  };
  // Edits without a sync, so that one step can change two notes before the tracker looks. The body
  // is read at the time of the call, so a second edit of the same note builds on the first.
  const auto edit = [&](const QString &id, const std::function<QString(const QString &)> &change) {
    clock.advance(std::chrono::seconds(1));
    notes->updateContentFromEditor(id, change(body(id)), {});
  };
  expectSameAsWholeRead(u"start"_s);
  for (int step = 0; step < 300 && !HasFatalFailure(); ++step) {
    const QString id = ids[pick(int(ids.size()))];
    // Found before the edit, for the two cases that replace the title. Every body in this test
    // keeps its first line break, so there is one to find.
    const qsizetype titleEnd = body(id).indexOf(u'\n');
    QString name = QString::number(step) + u": "_s;
    switch (pick(8)) {
      case 0:
        name += u"type in prose"_s;
        edit(id, [](const QString &text) { return text + u"z"_s; });
        break;
      case 1:
        name += u"add a checklist line"_s;
        edit(id, [step](const QString &text) { return text + u"\n☐ new "_s + QString::number(step); });
        break;
      case 2:
        name += u"take every checklist line out"_s;
        edit(id, [](const QString &text) { return text.left(text.indexOf(u'\n') + 1) + u"only words"_s; });
        break;
      case 3:
        name += u"title it Tasks"_s;
        edit(id, [titleEnd](const QString &text) { return u"Tasks"_s + text.mid(titleEnd); });
        break;
      case 4:
        name += u"title it otherwise"_s;
        edit(id, [titleEnd, step](const QString &text) { return u"Plan "_s + QString::number(step) + text.mid(titleEnd); });
        break;
      case 5: {
        name += u"two notes before one pass"_s;
        edit(id, [](const QString &text) { return text + u"\n☐ one more"_s; });
        // This can pick the same note again, which then has two edits waiting for one pass.
        edit(ids[pick(int(ids.size()))], [](const QString &text) { return text + u" and"_s; });
        break;
      }
      case 6:
        name += u"a new note"_s;
        clock.advance(std::chrono::seconds(1));
        // Half of the new notes are titled Tasks, so creating a note can bring in another
        // candidate for the tasks note.
        ids << notes->createNote(pick(2) ? u"Tasks\n☐ first"_s : u"Fresh\nwords"_s)->id;
        break;
      default:
        name += u"trash a note"_s;
        // At least four notes stay, so there is something to edit in every step. A trashed note
        // leaves ids and is not edited again.
        if (ids.size() > 4) {
          notes->trashNotes({id});
          ids.removeOne(id);
        }
        break;
    }
    // One pass follows the whole step, whatever number of notes it changed.
    sync();
    expectSameAsWholeRead(name);
  }
}

// The searches that replace the walk, over bounds a running comparison can hold.
TEST_F(TaskScaleTest, UpNextOfPicksEqualsTheWalkForAnyBounds) {
  QString body = u"T"_s;
  // All 40 lines come in with one note and the clock standing still, so the order among them rests
  // on the rules for equal times.
  for (int t = 0; t < 40; ++t) body += u"\n☐ t"_s + QString::number(t);
  const Note note = makeNote(body);
  for (int round = 0; round < 60; ++round) {
    clock.advance(std::chrono::seconds(1));
    if (round % 3 == 0) controller->addToUpNext(anyOpen());
    if (round % 7 == 0) {
      const TaskItem item = anyOpen();
      // The line is removed and another task added, which keeps the list from running out and
      // mixes later order times in with the first ones.
      controller->editNoteText(item.note, item.line.lineStart, item.line.lineEnd + 1, QString());
      sync();
      QCoro::waitFor(controller->addTask(u"again "_s + QString::number(round), note->id));
    }
    const TaskItems open = controller->taskList().open;
    // Odd rounds have a scan bound and rounds not divisible by 3 have a time bound, so six rounds
    // cover all four combinations: round 0 has neither, 1 has both, 2 only the time and 3 only the
    // scan.
    const std::optional<TaskItem> scanAfter =
        round % 2 ? std::optional<TaskItem>(open[pick(int(open.size()))]) : std::nullopt;
    // Taking off 0 or 1 puts the bound on either side of the chosen task: at its own time it is
    // not new, one millisecond earlier it is.
    const std::optional<qint64> newSince =
        round % 3 ? std::optional<qint64>(orderTime(open[pick(int(open.size()))].entry) - pick(2)) : std::nullopt;
    // Calls the search directly, since answering pairs through the controller would reach only
    // some of these bounds.
    EXPECT_EQ(described(computeUpNext(open, controller->taskList().picks, false, scanAfter, newSince)),
              described(upNextByWalk(open, scanAfter, newSince)))
        << round;
  }
}

}  // namespace
}  // namespace tuvo
