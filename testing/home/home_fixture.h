/*
 * Wires the fakes into a real HomeWorkspace for gtest cases. A test arranges notes and settings
 * first, calls `start`, then drives the workspace and uses `frame` to run work that has come due.
 * The workspace gets pointers to the fakes, so they are declared before it and outlive it.
 */
#pragma once

#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/workspace/workspace_storage.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace tuvo::testing {

// A home workspace over fakes, with notes a..e (newest first) unless a test adds others.
class HomeFixture : public ::testing::Test {
protected:
  FakeLibrary library;
  FakeSettings settings;
  FakeRecorder recorder;
  FakeEditors editors;
  FakeToasts toasts;
  FakeDialogs dialogs;
  FakeLock lock;
  FakeCalendar calendar;
  FakeDays days;
  FakeSharing sharing;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  MemoryWorkspaceStorage storage;
  std::unique_ptr<HomeWorkspace> home;
  // Read once in `start`, so it has to be set before that; otherwise the workspace gets a null
  // sharing port.
  bool withSharing = false;

  HomeFixture() {
    for (const char *id : {"a", "b", "c", "d", "e"}) add(id);
  }
  HomeNote &add(const QString &id, HomeNote note = {}) {
    // Notes without a day fall on the fake calendar's today.
    if (!note.day.isValid()) note.day = today();
    library.add(id, note);
    return library.notes[id];
  }
  // Notes day00, day01, … placed on a day, in creation order.
  QStringList addDayNotes(QDate day, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
      // Padded to two digits so that ids sort in creation order, day02 before day10. Numbering
      // restarts at day00 on each call, so call it once per test.
      const QString id = QStringLiteral("day%1").arg(i, 2, 10, QLatin1Char('0'));
      add(id, {.day = day});
      out.append(id);
    }
    return out;
  }
  [[nodiscard]] QDate today() const { return calendar.todayDate(); }
  void start(LaunchIntent intent = {}) {
    HomePorts ports{&library, &settings, &recorder, &editors,   &toasts, &dialogs,
                    &lock,    &calendar, &scheduler, &days, withSharing ? &sharing : nullptr};
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), intent);
    home->start();
    frame();
  }
  void frame() { scheduler.runDue(); }
  EditorWorkspace &ws() { return home->workspace(); }
  [[nodiscard]] static QString ids(const QList<HomeNote> &notes) {
    QStringList out;
    for (const HomeNote &n : notes) out.append(n.id);
    return out.join(',');
  }
  // The tabs as one line to compare: a tab showing notes a and b followed by a tab for folder x
  // reads "a+b f:x".
  QString tabs() {
    QStringList out;
    for (const WorkspaceTab &tab : ws().tabs()) {
      out.append(tab.isFolderTab() ? "f:" + tab.folder : tab.noteIds().join('+'));
    }
    return out.join(' ');
  }
  void TearDown() override {
    // Tests that never called `start` have no workspace to check.
    if (home) {
      EXPECT_NO_THROW(ws().checkInvariants());
    }
  }
};

}  // namespace tuvo::testing
