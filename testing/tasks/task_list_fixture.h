/*
 * Wires a TaskListController to a tracker, note store and sync state that share one file in a
 * temporary folder, so tests act on notes and read the task lists that result. The tracker's
 * refresh carries note text into tasks; sync() runs it to its end, and makeNote calls that itself.
 */
#pragma once

#include "model/note_doc.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace tuvo {

// The controller on the real note store and tracker of one application folder, on a fake
// clock that starts at 10:00 local time.
class TaskListFixture : public ::testing::Test {
protected:
  void SetUp() override {
    clock.set(localTime(10, 0));
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<NoteStore>(*file);
    syncState = std::make_unique<SyncState>(*file);
    TaskTrackerOptions options;
    options.docFolder = dir.path() + QStringLiteral("/tuvo-docs");
    // Each call returns n copies of the next byte value, 1 for the first call and 2 for the
    // second, so results repeat between runs yet differ between nearby calls.
    options.randomBytes = [this](qsizetype n) { return QByteArray(n, char(++randomFill)); };
    options.clock = &clock;
    tracker = std::make_unique<TaskTracker>(*notes, *syncState, *file, options);
    waitFor(notes->load());
    waitFor(tracker->ready());
    // The set is looked up at each question, so a test can make a note read-only after SetUp.
    controller = std::make_unique<TaskListController>([this](const Note &note) { return !readOnly.contains(note->id); },
                                                      *tracker, *notes, clock);
  }
  // The controller refers to the tracker and goes first. The members left are then destroyed in
  // reverse order of declaration, the file store after those built on it.
  void TearDown() override {
    controller->dispose();
    controller.reset();
    tracker->dispose();
  }

  // The offset counts calendar days from a fixed day: localTime(9, 0, -1) is nine o'clock the day
  // before.
  [[nodiscard]] static Instant localTime(int hour, int minute, int dayOffset = 0) {
    return Instant::fromDateTime(
        QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(hour, minute), QTimeZone::systemTimeZone()));
  }
  // A note with these tasks, scanned.
  Note makeNote(const QString &body) {
    clock.advance(std::chrono::seconds(1));
    const Note note = notes->createNote(body);
    sync();
    return note;
  }
  void sync() { QCoro::waitFor(tracker->refresh()); }
  [[nodiscard]] QString body(const QString &noteId) const { return (*notes->findNote(noteId))->body; }
  // Open tasks are searched first, so a text found in both lists gives the open one. A miss marks
  // the test as failed but does not end it.
  [[nodiscard]] TaskItem item(const QString &text) {
    for (const TaskItem &i : controller->taskList().open)
      if (i.text == text) return i;
    for (const TaskItem &i : controller->taskList().done)
      if (i.text == text) return i;
    ADD_FAILURE() << "no task " << text.toStdString();
    return controller->taskList().open.first();
  }
  [[nodiscard]] QStringList openTexts(const std::optional<QString> &noteId = std::nullopt) {
    QStringList out;
    for (const TaskItem &i : controller->taskList().openItemsOfNote(noteId)) out << i.text;
    return out;
  }
  [[nodiscard]] QStringList doneTexts() {
    QStringList out;
    for (const TaskItem &i : controller->taskList().done) out << i.text;
    return out;
  }
  // Stores a changed copy of the task's entry.
  void change(const QString &text, const std::function<void(TaskEntryChanges &)> &edit) {
    const TaskItem i = item(text);
    TaskEntryChanges changes;
    edit(changes);
    tracker->store().put(tracker->store().entryById(i.id())->copyWith(changes));
  }
  [[nodiscard]] QString anchorAt(const QString &noteId, qsizetype offset) {
    return controller->documentOf(noteId)->anchorAt(offset).key();
  }

  // Declared first, so the folder is removed only after the stores in it are gone.
  QTemporaryDir dir;
  testing::FakeClock clock;
  int randomFill = 0;
  QSet<QString> readOnly;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> syncState;
  std::unique_ptr<TaskTracker> tracker;
  std::unique_ptr<TaskListController> controller;
};

}  // namespace tuvo
