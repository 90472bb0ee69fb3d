/*
 * Checks the Up next choice through the task list controller: tests make notes, answer pairs or
 * change entries, then ask for a view and compare its top card, its waiting picks and the rest. A
 * view is a value computed when asked for, so it has to be fetched again after each change. The
 * test moves the clock itself, which gives answers and new tasks distinct times and sets the hour
 * for the end-of-day offer.
 */
#include "tasks/up_next.h"

#include "testing/tasks/task_list_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class UpNextTest : public TaskListFixture {
protected:
  // One note whose tasks are "1" … "n", in that order.
  Note makeTasks(int n, const QString &title = u"T"_s) {
    // The title is part of each text: two tasks titled A give "A", "☐ A1" and "☐ A2", so tasks of
    // different notes can be told apart.
    QString body = title;
    for (int i = 1; i <= n; ++i) body += u"\n☐ "_s + title + QString::number(i);
    return makeNote(body);
  }
  [[nodiscard]] static QStringList texts(const QList<TaskItem> &items) {
    QStringList out;
    for (const TaskItem &i : items) out << i.text;
    return out;
  }
  struct Seen {
    QString champion, challenger;
    int position, total;
    friend bool operator==(const Seen &, const Seen &) = default;
  };
  // Answers every pair the same way until a task is decided.
  QList<Seen> answerAll(bool left, const std::optional<QString> &noteId = std::nullopt) {
    QList<Seen> seen;
    // The limit ends the loop even if no decision is ever reached; the lists compared afterwards
    // would then differ.
    for (int guard = 0; guard < 20; ++guard) {
      const UpNextView view = controller->upNextView(noteId);
      const auto *pair = std::get_if<UpNextPair>(&view.state);
      if (!pair) break;
      seen.append({pair->champion.text, pair->challenger.text, pair->position, pair->total});
      // Moves on before each answer, so that no two answers share a time.
      clock.advance(std::chrono::seconds(1));
      if (left) controller->keepChampion(*pair);
      else controller->pickChallenger(*pair);
    }
    return seen;
  }
  // Gives a null string when the card shows a pair, an offer or nothing, so a comparison with a
  // task's text fails then.
  [[nodiscard]] QString decided(const std::optional<QString> &noteId = std::nullopt) {
    const UpNextView view = controller->upNextView(noteId);
    const auto *d = std::get_if<UpNextDecided>(&view.state);
    return d ? d->item.text : QString();
  }
};

TEST_F(UpNextTest, OneAndTwoTasks) {
  EXPECT_TRUE(std::holds_alternative<UpNextEmpty>(controller->upNextView().state));
  const Note n = makeTasks(1);
  // A single task is decided without any answer: no candidate comes after it.
  EXPECT_EQ(decided(), u"T1"_s);
  controller->addTask(u"T2"_s, n->id);
  sync();
  const UpNextView view = controller->upNextView();
  const auto &pair = std::get<UpNextPair>(view.state);
  EXPECT_EQ(pair.champion.text, u"T1"_s);
  EXPECT_FALSE(pair.championPicked);
  EXPECT_EQ(pair.challenger.text, u"T2"_s);
  EXPECT_EQ(pair.remaining, 0);
  // The champion counts as the first place. T2 is at index 1, so the position is 1 - 0 + 1 = 2 of
  // 2, and 2 - 1 - 1 = 0 remain.
  EXPECT_EQ(pair.position, 2);
  EXPECT_EQ(pair.total, 2);
  // Both tasks are on the top card, and the rest leaves those out.
  EXPECT_TRUE(view.rest.isEmpty());
}

TEST_F(UpNextTest, AlwaysLeftKeepsTheFirst) {
  makeTasks(5);
  // T1 stays while the scan goes on after the last answered challenger, so the position rises from
  // 2 to 5 and the total stays the same.
  EXPECT_EQ(answerAll(true), (QList<Seen>{{u"T1"_s, u"T2"_s, 2, 5},
                                          {u"T1"_s, u"T3"_s, 3, 5},
                                          {u"T1"_s, u"T4"_s, 4, 5},
                                          {u"T1"_s, u"T5"_s, 5, 5}}));
  EXPECT_EQ(decided(), u"T1"_s);
  EXPECT_TRUE(item(u"T1"_s).isDoNow());
  EXPECT_TRUE(item(u"T1"_s).isPicked());
  EXPECT_EQ(texts(controller->upNextView().rest), (QStringList{u"T2"_s, u"T3"_s, u"T4"_s, u"T5"_s}));
  const auto chosen = loadChosenOver(*tracker);
  ASSERT_TRUE(chosen);
  // The decision is stored with the highest order time at that moment; tasks ordered later than
  // this count as new.
  EXPECT_EQ(*chosen, (ChosenOver{item(u"T1"_s).id(), controller->maxOrderTime()}));
}

TEST_F(UpNextTest, AlwaysRightThenFinishing) {
  const Note n = makeTasks(5);
  // Each winner is the latest pick and so the next champion, and its challenger is the task right
  // after it.
  EXPECT_EQ(answerAll(false), (QList<Seen>{{u"T1"_s, u"T2"_s, 2, 5},
                                           {u"T2"_s, u"T3"_s, 3, 5},
                                           {u"T3"_s, u"T4"_s, 4, 5},
                                           {u"T4"_s, u"T5"_s, 5, 5}}));
  EXPECT_EQ(decided(), u"T5"_s);
  EXPECT_EQ(texts(controller->upNextView().upNext), (QStringList{u"T4"_s, u"T3"_s, u"T2"_s, u"T1"_s}));

  // Nothing new since T5 was chosen: the latest pick follows at once.
  clock.advance(std::chrono::seconds(1));
  // With T5 done and no newer task to compare, T4 becomes Do now without a question.
  QCoro::waitFor(controller->completeTask(item(u"T5"_s)));
  EXPECT_EQ(decided(), u"T4"_s);
  EXPECT_TRUE(item(u"T4"_s).isDoNow());

  // Two tasks added after T4 was chosen meet the latest remaining pick first.
  clock.advance(std::chrono::seconds(1));
  controller->addTask(u"N1"_s, n->id);
  clock.advance(std::chrono::seconds(1));
  controller->addTask(u"N2"_s, n->id);
  sync();
  clock.advance(std::chrono::seconds(1));
  QCoro::waitFor(controller->completeTask(item(u"T4"_s)));
  ASSERT_TRUE(controller->justDoneItem());
  EXPECT_EQ(controller->justDoneItem()->text, u"T4"_s);
  const UpNextView view = controller->upNextView();
  const auto &pair = std::get<UpNextPair>(view.state);
  EXPECT_EQ(pair.champion.text, u"T3"_s);
  EXPECT_TRUE(pair.championPicked);
  EXPECT_EQ(pair.challenger.text, u"N1"_s);
  EXPECT_TRUE(pair.newOnly);
  // Open are T1, T2, T3, N1 and N2, and the new ones start at index 3. N1 is there, so the
  // position is 3 - 3 + 1 = 1, the total 5 - 3 = 2, and 5 - 3 - 1 = 1 remains.
  EXPECT_EQ(pair.position, 1);
  EXPECT_EQ(pair.total, 2);
  EXPECT_EQ(pair.remaining, 1);
  // T3 is a pick too, but it is on the top card and so not repeated here.
  EXPECT_EQ(texts(view.upNext), (QStringList{u"T2"_s, u"T1"_s}));
}

TEST_F(UpNextTest, OverruledDoNowCountsOnlyByItsDot) {
  makeTasks(3);
  // Both entries carry the Do now mark; the later stamp, 20 against 10, makes T2 the one that
  // holds it.
  change(u"T1"_s, [](TaskEntryChanges &c) { c.doNow = StampedValue<bool>{true, 10}; });
  change(u"T2"_s, [](TaskEntryChanges &c) { c.doNow = StampedValue<bool>{true, 20}; });
  UpNextView view = controller->upNextView();
  EXPECT_EQ(std::get<UpNextDecided>(view.state).item.text, u"T2"_s);
  EXPECT_TRUE(view.upNext.isEmpty());
  EXPECT_EQ(texts(view.rest), (QStringList{u"T1"_s, u"T3"_s}));
  // The dot makes T1 a pick, which moves it from the rest to the waiting picks. Its overruled mark
  // alone did not.
  change(u"T1"_s, [](TaskEntryChanges &c) { c.dot = StampedValue<bool>{true, 30}; });
  view = controller->upNextView();
  EXPECT_EQ(texts(view.upNext), QStringList{u"T1"_s});
  EXPECT_EQ(texts(view.rest), QStringList{u"T3"_s});

  // Choosing again clears every pick and starts from the first task.
  controller->chooseAgain();
  EXPECT_EQ(std::get<UpNextPair>(controller->upNextView().state).champion.text, u"T1"_s);
  EXPECT_FALSE(item(u"T2"_s).entry.doNow.v);
}

TEST_F(UpNextTest, MovedScanAfterKeepsItsOldPlace) {
  makeTasks(4);
  const auto first = std::get<UpNextPair>(controller->upNextView().state);
  controller->keepChampion(first);  // T1 over T2
  clock.advance(std::chrono::minutes(1));
  // Moves T2, the last answered challenger, to the end: T1, T3, T4, T2.
  change(u"T2"_s, [&](TaskEntryChanges &c) { c.enteredAt = clock.now().toMillis(); });
  const auto next = std::get<UpNextPair>(controller->upNextView().state);
  EXPECT_EQ(next.champion.text, u"T1"_s);
  // The scan goes on from T2's remembered order time and so reaches T3 at index 1, leaving 4 - 1 -
  // 1 = 2. From T2's new place nothing would follow, and T1 would be decided with T3 and T4 never
  // shown.
  EXPECT_EQ(next.challenger.text, u"T3"_s);
  EXPECT_EQ(next.remaining, 2);  // T4, and T2 at its new place
}

TEST_F(UpNextTest, EndOfDayOffer) {
  const Note a = makeTasks(2, u"A"_s);
  makeTasks(1, u"B"_s);
  clock.set(localTime(17, 0));
  // B1 is done, so the offer below lists only A1 and A2.
  ASSERT_TRUE(QCoro::waitFor(controller->toggleDone(item(u"B1"_s), true)));
  struct Case {
    int hour, minute;
    std::optional<QString> noteId;
    bool offered;
  };
  // The offer starts at 18:00 sharp, still stands at 23:59, and is not made for the view of a
  // single note.
  for (const Case &c : {Case{17, 59, std::nullopt, false}, Case{18, 0, std::nullopt, true},
                        Case{18, 0, a->id, false}, Case{23, 59, std::nullopt, true}}) {
    clock.set(localTime(c.hour, c.minute));
    const UpNextView view = controller->upNextView(c.noteId);
    const auto *offer = std::get_if<UpNextEndOfDay>(&view.state);
    EXPECT_EQ(offer != nullptr, c.offered) << c.hour << ":" << c.minute;
    if (offer) {
      EXPECT_EQ(texts(offer->items), (QStringList{u"A1"_s, u"A2"_s}));
      EXPECT_TRUE(view.upNext.isEmpty());
      EXPECT_TRUE(view.rest.isEmpty());
    }
  }
  clock.set(localTime(19, 0));
  // After the dismissal the same open tasks give a pair again at an hour when the offer would
  // stand.
  controller->dismissEndOfDay();
  EXPECT_TRUE(std::holds_alternative<UpNextPair>(controller->upNextView().state));
  // A pick in the way: no offer either.
  change(u"A1"_s, [](TaskEntryChanges &c) { c.dot = StampedValue<bool>{true, 1}; });
  EXPECT_FALSE(std::holds_alternative<UpNextEndOfDay>(controller->upNextView().state));
}

TEST_F(UpNextTest, ChosenOverReadsOnlyItsOwnShape) {
  struct Case {
    json::Value value;
    bool valid;
  };
  // Only an object with a text id and a numeric end is read. A wrong type, a missing end, a bare
  // string or null gives no value.
  json::Object good{{u"id"_s, u"x"_s}, {u"end"_s, 5}};
  json::Object wrongId{{u"id"_s, 3}, {u"end"_s, 5}};
  json::Object wrongEnd{{u"id"_s, u"x"_s}, {u"end"_s, u"5"_s}};
  json::Object missing{{u"id"_s, u"x"_s}};
  for (const Case &c : {Case{good, true}, Case{wrongId, false}, Case{wrongEnd, false}, Case{missing, false},
                        Case{u"x"_s, false}, Case{json::Value(), false}}) {
    // Written straight to the file store, past the controller, so that malformed values can be
    // stored too.
    file->put(TaskListController::kChosenOverKey.toString(), c.value);
    EXPECT_EQ(loadChosenOver(*tracker).has_value(), c.valid);
  }
}

}  // namespace
}  // namespace tuvo
