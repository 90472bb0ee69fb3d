// The menu-bar panel's logic: which notes and tasks it lists, its keys, and what submitting
// the capture field does, on the real note store and task list.
#include "ui/menubar/menu_bar_panel_state.h"

#include "platform/desktop/shortcut_settings.h"
#include "platform/menu_bar_panel_channel.h"
#include "settings/app_settings.h"
#include "voice/recorder/voice_recorder.h"
#include "testing/tasks/task_list_fixture.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class NoPanelHost final : public PanelHost {
public:
  bool isSupported() override { return true; }
  std::optional<int> show(double, bool) override { return 1; }
  bool hasView(int) override { return true; }
  void reveal() override {}
  void hide() override {}
  void resize(double) override {}
};

// A microphone that hears nothing and writes no file: every finished recording is silent.
class QuietCapture final : public RecorderCapture {
public:
  QCoro::Task<bool> findMicrophone() override { co_return microphone; }
  QCoro::Task<void> start(QString) override {
    if (failStart) throw std::runtime_error("no audio server");
    co_return;
  }
  QCoro::Task<void> pause() override { co_return; }
  QCoro::Task<void> resume() override { co_return; }
  QCoro::Task<std::optional<QString>> finish() override { co_return std::nullopt; }
  QCoro::Task<void> dispose() override { co_return; }
  void hear(double dbfs) { Q_EMIT level(dbfs); }

  bool microphone = true;
  bool failStart = false;
};

class MenuBarPanelStateTest : public TaskListFixture {
protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    settings = std::make_unique<AppSettings>(*file, nullptr, &clock);
    settings->load();
    shortcuts = std::make_unique<ShortcutSettings>(*file);
    recorder = std::make_unique<VoiceRecorder>(capture, VoiceRecorderOptions{dir.path() + u"/voice"_s, &scheduler, nullptr});
  }
  void TearDown() override {
    panel.reset();
    recorder->dispose();
    recorder.reset();
    TaskListFixture::TearDown();
  }
  MenuBarPanelState &show() {
    (void)channel.show();
    MenuBarPanelInputs in;
    in.channel = &channel;
    in.notes = notes.get();
    in.tasks = controller.get();
    in.settings = settings.get();
    in.shortcuts = shortcuts.get();
    in.canEdit = [this](const Note &note) { return !readOnly.contains(note->id); };
    in.workspace.openNote = [this](const QString &id) { ran << u"openNote "_s + id; };
    in.workspace.showNote = [this](const QString &id) { ran << u"showNote "_s + id; };
    in.workspace.showTasks = [this] { ran << u"showTasks"_s; };
    in.recorder = recorder.get();
    in.clock = &clock;
    in.scheduler = &scheduler;
    panel = std::make_unique<MenuBarPanelState>(std::move(in));
    return *panel;
  }
  void type(const QString &text) { panel->setDraft(text); }
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (panel->panelKey(key, mods)) return;
    if (panel->focus() == MenuBarPanelState::Focus::list)
      (void)panel->listKey(key, mods);
    else
      (void)panel->fieldKey(key, mods, false, false);
  }
  void settle() {
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
    sync();
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  }

  testing::FakeScheduler scheduler{clock};
  NoPanelHost host;
  MenuBarPanelChannel channel{host, scheduler};
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<ShortcutSettings> shortcuts;
  QuietCapture capture;
  std::unique_ptr<VoiceRecorder> recorder;
  std::unique_ptr<MenuBarPanelState> panel;
  QStringList ran;
};

TEST_F(MenuBarPanelStateTest, NotesTabListsThreePinnedThenRecentUpToEight) {
  QList<Note> made;
  for (int i = 0; i < 15; ++i) {
    clock.advance(std::chrono::minutes(1));
    made << notes->createNote(u"Note %1"_s.arg(i));
  }
  // Pinned: the five oldest.
  QSet<QString> pinned;
  for (int i = 0; i < 5; ++i) pinned << made[i]->id;
  notes->setPinned(pinned, true);
  const QList<PanelNoteRow> rows = show().noteRows();
  QStringList got;
  for (const PanelNoteRow &r : rows) got << (r.pinned ? u"P "_s : u"R "_s) + r.title;
  // Newest first within each section; pinned notes four and five are too old to be recent.
  EXPECT_EQ(got, (QStringList{u"P Note 4"_s, u"P Note 3"_s, u"P Note 2"_s, u"R Note 14"_s, u"R Note 13"_s,
                              u"R Note 12"_s, u"R Note 11"_s, u"R Note 10"_s}));

  // The tasks note that holds only tasks is never listed.
  (void)QCoro::waitFor(controller->addTask(u"t"_s));
  settle();
  for (const PanelNoteRow &r : show().noteRows()) EXPECT_NE(r.title, u"Tasks"_s);
}

TEST_F(MenuBarPanelStateTest, RelativeTimes) {
  const QTimeZone utc = QTimeZone::utc();
  const auto at = [&](int day, int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s), utc); };
  struct Case {
    QDateTime changed, now;
    QString expected;
  };
  const QList<Case> cases = {
      {at(10, 9, 0), at(10, 9, 0, 30), u"1m"_s},
      {at(10, 9, 0), at(10, 9, 59), u"59m"_s},
      {at(10, 9, 0), at(10, 12, 0), u"3h"_s},
      {at(9, 20, 0), at(10, 9, 0), u"Yesterday"_s},
      {at(9, 23, 50), at(10, 0, 30), u"40m"_s},
      {at(7, 9, 0), at(10, 9, 0), u"Sat"_s},
      {at(1, 9, 0), at(10, 9, 0), u"1 Mar"_s},
  };
  for (const Case &c : cases)
    EXPECT_EQ(panelRelativeTime(c.changed, c.now), c.expected) << c.expected.toStdString();
}

TEST_F(MenuBarPanelStateTest, TasksTabLeadsWithDoNowThenSixAndCountsTheRest) {
  for (int i = 0; i < 10; ++i) (void)QCoro::waitFor(controller->addTask(u"task %1"_s.arg(i)));
  settle();
  controller->makeDoNow(item(u"task 5"_s));
  settle();
  MenuBarPanelState &state = show();
  PanelTaskRows rows = state.taskRows();
  ASSERT_EQ(rows.rows.size(), 7);
  EXPECT_EQ(rows.rows.first().text, u"task 5"_s);
  EXPECT_EQ(rows.doNowId, rows.rows.first().id());
  EXPECT_EQ(rows.moreCount, 3);
  EXPECT_EQ(rows.doneToday, 0);
  EXPECT_EQ(rows.total, 10);

  // Ticked in the panel: the row stays, one more done of the same total, the same "more".
  const TaskItem second = rows.rows.at(1);
  state.toggleTask(second);
  settle();
  rows = state.taskRows();
  ASSERT_EQ(rows.rows.size(), 7);
  EXPECT_EQ(rows.rows.at(1).id(), second.id());
  EXPECT_TRUE(rows.rows.at(1).line.checked);
  EXPECT_EQ(rows.doneToday, 1);
  EXPECT_EQ(rows.total, 10);
  EXPECT_EQ(rows.moreCount, 3);

  // A note that cannot be changed here is not ticked.
  readOnly.insert(rows.rows.at(2).note->id);
  state.toggleTask(rows.rows.at(2));
  settle();
  EXPECT_FALSE(state.taskRows().rows.at(2).line.checked);
}

TEST_F(MenuBarPanelStateTest, KeysMoveTheSelectionAndEscapeStepsBack) {
  for (int i = 0; i < 3; ++i) (void)notes->createNote(u"n%1"_s.arg(i));
  MenuBarPanelState &state = show();
  EXPECT_EQ(state.tab(), PanelTab::notes);
  press(Qt::Key_Down);
  EXPECT_EQ(state.selectedRow(), 0);
  EXPECT_EQ(state.focus(), MenuBarPanelState::Focus::list);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(state.selectedRow(), 2);  // stays on the last row
  press(Qt::Key_Return);
  EXPECT_EQ(ran, QStringList{u"openNote "_s + state.noteRows().at(2).id});
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  EXPECT_EQ(state.selectedRow(), std::nullopt);  // Up on the first row goes back to the field
  EXPECT_EQ(state.focus(), MenuBarPanelState::Focus::field);

  // Down in a draft with a line after the caret moves the caret, not into the list.
  EXPECT_FALSE(state.fieldKey(Qt::Key_Down, Qt::NoModifier, false, true));
  // Shift+Return and a composing input method leave Return to the field.
  EXPECT_FALSE(state.fieldKey(Qt::Key_Return, Qt::ShiftModifier, false, false));
  EXPECT_FALSE(state.fieldKey(Qt::Key_Return, Qt::NoModifier, true, false));

  // Escape: first the selection, then the panel.
  press(Qt::Key_Down);
  press(Qt::Key_Escape);
  EXPECT_EQ(state.selectedRow(), std::nullopt);
  EXPECT_TRUE(channel.isShown());
  press(Qt::Key_Escape);
  EXPECT_FALSE(channel.isShown());
}

TEST_F(MenuBarPanelStateTest, TabsAreRememberedAndDraftsOutliveAShowing) {
  MenuBarPanelState &state = show();
  type(u"a note"_s);
  press(Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(state.tab(), PanelTab::tasks);
  EXPECT_TRUE(settings->menuBarOpensTasks());
  EXPECT_EQ(state.draft(), QString());
  type(u"a task"_s);
  // Back on a tab already shown is not handled; forward is.
  EXPECT_FALSE(state.stepTab(true));
  EXPECT_TRUE(state.stepTab(false));
  EXPECT_EQ(state.draft(), u"a note"_s);

  // The next showing opens on the last tab chosen and keeps both drafts.
  press(Qt::Key_2, Qt::ControlModifier);
  channel.hide();
  MenuBarPanelState &again = show();
  EXPECT_EQ(again.tab(), PanelTab::tasks);
  EXPECT_EQ(again.draft(), u"a task"_s);
  again.selectTab(PanelTab::notes);
  EXPECT_EQ(again.draft(), u"a note"_s);
  EXPECT_FALSE(settings->menuBarOpensTasks());
}

TEST_F(MenuBarPanelStateTest, SubmittingANote) {
  MenuBarPanelState &state = show();
  type(u"   "_s);
  EXPECT_FALSE(state.showsSubmitKeys());
  press(Qt::Key_Return);
  EXPECT_EQ(state.draft(), u"   "_s);
  EXPECT_TRUE(notes->live().isEmpty());

  type(u" Milk\nbread "_s);
  EXPECT_TRUE(state.showsSubmitKeys());
  press(Qt::Key_Return);
  ASSERT_EQ(notes->live().size(), 1);
  const QString id = notes->live().first()->id;
  EXPECT_EQ(notes->live().first()->body, u"Milk\nbread"_s);
  EXPECT_EQ(state.draft(), QString());
  EXPECT_EQ(state.outcome(), (PanelOutcome{PanelOutcome::Kind::saved, id}));
  state.openOutcome();
  EXPECT_EQ(ran, QStringList{u"openNote "_s + id});

  // A second note 3 s later restarts the 4 s.
  scheduler.advance(std::chrono::seconds(3));
  type(u"second"_s);
  press(Qt::Key_Return);
  scheduler.advance(std::chrono::seconds(3));
  EXPECT_TRUE(state.outcome());
  scheduler.advance(std::chrono::seconds(1));
  EXPECT_FALSE(state.outcome());

  // Ctrl+Return opens the new note in the main window instead.
  ran.clear();
  type(u"third"_s);
  press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(notes->live().size(), 3);
  EXPECT_EQ(ran.size(), 1);
  EXPECT_TRUE(ran.value(0).startsWith(u"showNote "_s));
  EXPECT_FALSE(state.outcome());
  EXPECT_EQ(state.draft(), QString());
}

TEST_F(MenuBarPanelStateTest, AddingATaskAndUndoingIt) {
  MenuBarPanelState &state = show();
  state.selectTab(PanelTab::tasks);
  (void)state.taskRows();  // the order is made on first use
  type(u"call Ann"_s);
  press(Qt::Key_Return);
  EXPECT_EQ(state.draft(), QString());
  settle();
  ASSERT_TRUE(state.outcome());
  EXPECT_EQ(state.outcome()->kind, PanelOutcome::Kind::added);
  const QString taskId = state.outcome()->id;
  ASSERT_EQ(state.taskRows().rows.size(), 1);
  EXPECT_EQ(state.taskRows().rows.first().id(), taskId);

  state.openOutcome();  // "Undo"
  settle();
  EXPECT_FALSE(state.outcome());
  EXPECT_TRUE(controller->taskList().open.isEmpty());

  // Undo of a task already removed elsewhere only clears the line.
  state.showOutcome(PanelOutcome{PanelOutcome::Kind::added, taskId});
  state.openOutcome();
  settle();
  EXPECT_FALSE(state.outcome());

  // Ctrl+Return shows the Tasks view; Return on a row reveals its task there.
  type(u"pay rent"_s);
  press(Qt::Key_Return, Qt::ControlModifier);
  settle();
  EXPECT_EQ(ran, QStringList{u"showTasks"_s});
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  EXPECT_EQ(ran, (QStringList{u"showTasks"_s, u"showTasks"_s}));
  const std::optional<TaskRevealRequest> reveal = controller->takeRevealRequest();
  ASSERT_TRUE(reveal);
  EXPECT_EQ(reveal->taskId, item(u"pay rent"_s).id());
}

TEST_F(MenuBarPanelStateTest, TheTasksTargetNote) {
  QList<Note> made;
  for (int i = 0; i < 10; ++i) {
    clock.advance(std::chrono::minutes(1));
    made << notes->createNote(u"Shop %1"_s.arg(i));
  }
  (void)notes->setPinned({made[0]->id}, true);
  readOnly.insert(made[9]->id);
  MenuBarPanelState &state = show();
  state.selectTab(PanelTab::tasks);

  // Seven at most, pinned first, then newest first; read-only notes are not offered.
  QStringList titles;
  for (const Note &n : state.pickerMatches(QString())) titles << n.displayTitle();
  EXPECT_EQ(titles, (QStringList{u"Shop 0"_s, u"Shop 8"_s, u"Shop 7"_s, u"Shop 6"_s, u"Shop 5"_s, u"Shop 4"_s,
                                 u"Shop 3"_s}));
  ASSERT_EQ(state.pickerMatches(u" SHOP 2 "_s).size(), 1);
  EXPECT_TRUE(state.pickerMatches(u"nothing"_s).isEmpty());

  // Escape closes the picker first, then the panel.
  state.togglePicker();
  press(Qt::Key_Escape);
  EXPECT_FALSE(state.pickerOpen());
  EXPECT_TRUE(channel.isShown());

  // A task goes to the picked note; Ctrl+Return opens that note.
  state.pickTarget(made[2]->id);
  EXPECT_EQ(state.targetNote().value()->id, made[2]->id);
  type(u"eggs"_s);
  press(Qt::Key_Return);
  settle();
  EXPECT_EQ(body(made[2]->id), u"Shop 2\n☐ eggs"_s);
  type(u"flour"_s);
  press(Qt::Key_Return, Qt::ControlModifier);
  settle();
  EXPECT_EQ(ran, QStringList{u"openNote "_s + made[2]->id});

  // A picked note that is archived, or read-only, is no target: the task goes to the tasks note.
  notes->archiveNotes({made[2]->id});
  EXPECT_FALSE(state.targetNote());
  state.pickTarget(made[9]->id);
  EXPECT_FALSE(state.targetNote());
  type(u"milk"_s);
  press(Qt::Key_Return);
  settle();
  ASSERT_TRUE(controller->taskList().tasksNote);
  EXPECT_EQ(item(u"milk"_s).note->id, (*controller->taskList().tasksNote)->id);
}

TEST_F(MenuBarPanelStateTest, QuickRecordings) {
  MenuBarPanelState &state = show();
  const auto recordingNotes = [this] {
    int n = 0;
    for (const Note &note : notes->live()) n += note->body == MenuBarPanelState::kRecordingBody ? 1 : 0;
    return n;
  };
  // No microphone: nothing is made.
  capture.microphone = false;
  (void)QCoro::waitFor(state.startRecording());
  EXPECT_EQ(state.outcome()->kind, PanelOutcome::Kind::noMicrophone);
  EXPECT_TRUE(notes->live().isEmpty());

  // The recorder cannot start: the note made for it goes.
  capture.microphone = true;
  capture.failStart = true;
  (void)QCoro::waitFor(state.startRecording());
  EXPECT_EQ(state.outcome()->kind, PanelOutcome::Kind::needsMicAccess);
  EXPECT_FALSE(state.recordingHere());
  EXPECT_EQ(recordingNotes(), 0);

  // Escape cancels a recording and removes its note; a second Escape hides the panel.
  capture.failStart = false;
  (void)QCoro::waitFor(state.startRecording());
  ASSERT_TRUE(state.recordingHere());
  EXPECT_EQ(recordingNotes(), 1);
  press(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(state.recordingHere());
  EXPECT_EQ(recordingNotes(), 0);
  EXPECT_TRUE(channel.isShown());
  press(Qt::Key_Escape);
  EXPECT_FALSE(channel.isShown());

  // Return stops; a silent recording is dropped with its untouched note.
  MenuBarPanelState &again = show();
  (void)QCoro::waitFor(again.startRecording());
  ASSERT_TRUE(again.recordingHere());
  for (int i = 0; i < 5; ++i) capture.hear(-120);
  press(Qt::Key_Return);
  settle();
  EXPECT_FALSE(again.recordingHere());
  ASSERT_TRUE(again.outcome());
  EXPECT_EQ(again.outcome()->kind, PanelOutcome::Kind::silent);
  EXPECT_EQ(recordingNotes(), 0);

  // Heard, but the recorder kept nothing (one second or less): no "Saved" for an empty note.
  (void)QCoro::waitFor(again.startRecording());
  for (int i = 0; i < 5; ++i) capture.hear(-20);
  (void)QCoro::waitFor(again.stopRecording());
  settle();
  ASSERT_TRUE(again.outcome());
  EXPECT_EQ(again.outcome()->kind, PanelOutcome::Kind::tooShort);
  EXPECT_EQ(recordingNotes(), 0);

  // One whose note was written in meanwhile keeps the note.
  (void)QCoro::waitFor(again.startRecording());
  const QString noteId = recorder->state()->noteId;
  for (int i = 0; i < 5; ++i) capture.hear(-120);
  notes->updateContentFromEditor(noteId, u"New Note\nmy words"_s, {});
  (void)QCoro::waitFor(again.stopRecording());
  settle();
  EXPECT_TRUE(notes->findNote(noteId));

  // A recording of the main window's is left alone.
  (void)QCoro::waitFor(recorder->start(u"elsewhere"_s));
  (void)QCoro::waitFor(again.startRecording());
  EXPECT_FALSE(again.recordingHere());
  EXPECT_EQ(recorder->state()->noteId, u"elsewhere"_s);
  (void)QCoro::waitFor(recorder->cancel());
}

}  // namespace
}  // namespace tuvo
