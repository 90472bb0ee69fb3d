/*
 * Gives tests a real workspace and its view on top of fakes, with plain text boxes in place of the
 * editors. A test sets notesList, notePath or moreServices first and then calls start(), which
 * reads them while it builds and shows the view. After that the test works on home, view and the
 * fakes, whose recorded state it can check.
 */
#pragma once

#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/pane_drop_targets.h"
#include "ui/home/views/pane_editor_factory.h"
#include "ui/home/views/pane_header.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/workspace/workspace_storage.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QMap>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "testing/fake_clock.h"

namespace tuvo::testing {

// Plain text editors that count what the panes area asks of them.
class CountingEditors final : public PaneEditorFactory {
public:
  // Rises by one for each editor made, so a test can tell a kept editor from a new one.
  int created = 0;
  // One entry per update in order: "a" for note a, "a*" when its pane is active.
  QStringList updates;
  // Text by note id. A note without an entry shows its own id, so editors can be told apart with
  // no setup.
  QMap<QString, QString> texts;

  // The editor belongs to the parent it is given; no pointer is kept here. Its object name, such
  // as "editor-a", lets a test find it.
  QWidget *createEditor(const PaneEditorInputs &inputs, QWidget *parent) override {
    ++created;
    auto *editor = new QPlainTextEdit(texts.value(inputs.noteId, inputs.noteId), parent);
    editor->setObjectName("editor-" + inputs.noteId);
    editor->setFrameShape(QFrame::NoFrame);
    return editor;
  }
  void updateEditor(QWidget *, const PaneEditorInputs &inputs) override {
    updates.append(inputs.noteId + (inputs.active ? "*" : ""));
  }
  void focusEditor(QWidget *editor) override { editor->setFocus(); }
  // Only gives up the focus; the widget is not deleted.
  void releaseEditor(QWidget *editor) override { editor->clearFocus(); }
};

// The workspace view over a workspace of fakes, notes a..d, shown at 1100 x 700.
class WorkspaceViewFixture : public ::testing::Test {
protected:
  FakeLibrary library;
  FakeSettings settings;
  FakeRecorder recorder;
  HomeEditorsRelay relay;
  FakeToasts toasts;
  FakeDialogs dialogs;
  FakeLock lock;
  FakeCalendar calendar;
  FakeClock clock;
  // Built from clock, so it must stay declared after it: members are constructed in the order of
  // declaration.
  FakeScheduler scheduler{clock};
  MemoryWorkspaceStorage storage;
  CountingEditors editors;
  // The fakes stand above this and the view below it. Members are destroyed in reverse, so the
  // workspace outlives its view and the fakes outlive both.
  std::unique_ptr<HomeWorkspace> home;
  std::unique_ptr<HomeWorkspaceView> view;
  bool listOpen = true;
  int newNotes = 0;
  std::function<QList<PathPart>(const QString &)> notePath;
  QWidget *notesList = nullptr;  // taken by the view
  std::function<void(HomeViewServices &)> moreServices;

  WorkspaceViewFixture() {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    for (const char *id : {"a", "b", "c", "d"}) library.add(id);
  }
  // Can be called again in one test, but the old view has to be reset before the old workspace,
  // because the first assignment here destroys that workspace while the view still refers to it.
  // The fakes keep their state between two starts.
  void start(bool withEditors = true) {
    HomePorts ports{&library, &settings, &recorder, &relay, &toasts, &dialogs, &lock, &calendar, &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    HomeViewServices services;
    services.library = &library;
    services.editors = withEditors ? &editors : nullptr;
    services.editorsRelay = &relay;
    services.notesListOpen = [this] { return listOpen; };
    services.setNotesListOpen = [this](bool open) { listOpen = open; };
    services.closeTabShortcut = [] { return QStringLiteral("Ctrl + W"); };
    services.newNote = [this] { ++newNotes; };
    services.notePath = notePath;
    // Handed over once and then forgotten, so a second start() does not pass on a widget that the
    // first view took.
    services.notesList = std::exchange(notesList, nullptr);
    // Runs after the defaults, so a test can replace them as well as add to them.
    if (moreServices) moreServices(services);
    view = std::make_unique<HomeWorkspaceView>(*home, services);
    view->resize(1100, 700);
    view->show();
    home->start();
    // Runs what the start has made due on the fake scheduler, so the test need not wait for real
    // time.
    scheduler.runDue();
  }
  PanesArea &area() { return *view->panesArea(); }
  QList<PaneDropTargets *> panes() { return area().panes(); }
  // The pane titles in the area's order, joined like "a,b", for comparing a whole arrangement in
  // one check.
  QString titles() {
    QStringList out;
    for (PaneDropTargets *p : panes()) {
      const PaneHeader *header = p->header();
      out.append(header != nullptr ? QString(header->config().title) : QStringLiteral("(no header)"));
    }
    return out.join(',');
  }
  void TearDown() override {
    view.reset();
    home.reset();
  }
};

}  // namespace tuvo::testing
