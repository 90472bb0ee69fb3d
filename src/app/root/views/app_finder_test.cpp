// The find palette opened from the notes list's search box in the running application.
#include "app/root/views/app_entry.h"

#include "model/note_store.h"
#include "shell/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/palette/views/command_palette_panel.h"
#include "ui/sidebar/views/sidebar_search_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs the event loop for a fixed time without waiting for a condition, so that timers and queued
// calls get their turn.
void spinFor(int ms = 50) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Points the data folder and the application name at a temporary place before the application
// starts, so a test begins with no stored notes.
class AppFinderTest : public ::testing::Test {
protected:
  QTemporaryDir dataHome;
  QByteArray previousXdg;
  QString previousName;
  FakePlatformChannels channels;

  void SetUp() override {
    previousXdg = qgetenv("XDG_DATA_HOME");
    previousName = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QCoreApplication::setApplicationName(u"tuvo-notes"_s);
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", previousXdg);
    QCoreApplication::setApplicationName(previousName);
  }
};

SidebarSearchBox *visibleSearchBox(QWidget *window) {
  for (SidebarSearchBox *box : window->findChildren<SidebarSearchBox *>()) {
    // Asks about visibility relative to the window, so a box counts even when the window itself is
    // not shown, but not when a parent in between is hidden.
    if (box->isVisibleTo(window)) return box;
  }
  return nullptr;
}

// A closed panel can stay a child of the window until its deferred deletion, so panels are counted
// by visibility and not by existence.
int visiblePanels(QWidget *window) {
  int shown = 0;
  for (const CommandPalettePanel *open : window->findChildren<CommandPalettePanel *>()) {
    if (open->isVisible()) ++shown;
  }
  return shown;
}

TEST_F(AppFinderTest, TheSearchBoxOpensThePaletteAndEnterOpensTheTypedNote) {
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  spinFor();
  HomeWorkspace *home = app->home();
  ASSERT_NE(home, nullptr);
  // The data folder is new, so the only live note at this point is the welcome note.
  const QString welcome = app->notes().live().first()->id;
  const QString created = home->createNote();
  spinFor();
  // The keys go to whatever widget has the focus, so creating a note must have put the focus
  // somewhere that takes text.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), u"Zebra crossing plans"_s);
  spinFor(400);
  // Leaves the typed note, so that opening it from the palette later is a real change of the
  // active note.
  home->openNoteById(welcome);
  spinFor();
  ASSERT_EQ(home->activeNoteId(), welcome);

  home->setNotesListOpen(true);
  spinFor();
  SidebarSearchBox *search = visibleSearchBox(app->window());
  ASSERT_NE(search, nullptr) << "the search box shows once a finder is set";
  auto *searchField = qobject_cast<QAbstractButton *>(search->box());
  ASSERT_NE(searchField, nullptr);
  // Escape dismisses without touching the workspace.
  searchField->click();
  spinFor();
  CommandPalettePanel *dismissed = app->window()->findChild<CommandPalettePanel *>();
  ASSERT_NE(dismissed, nullptr);
  QTest::keyClick(dismissed->field(), Qt::Key_Escape);
  // Gives the palette time to close before visible panels are counted.
  spinFor(600);
  EXPECT_EQ(home->activeNoteId(), welcome);
  EXPECT_EQ(visiblePanels(app->window()), 0);
  // processEvents leaves deferred deletions waiting, so they are delivered here; the dismissed
  // pointer must not be used after this.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  searchField->click();
  spinFor();
  CommandPalettePanel *panel = nullptr;
  for (CommandPalettePanel *open : app->window()->findChildren<CommandPalettePanel *>()) {
    if (open->isVisible()) panel = open;
  }
  ASSERT_NE(panel, nullptr);

  QTest::keyClicks(panel->field(), u"Zebra"_s);
  spinFor();
  QTest::keyClick(panel->field(), Qt::Key_Return);
  spinFor(600);
  // The search word occurs only in the text typed earlier, so arriving at this note shows that the
  // palette searched the current notes.
  EXPECT_EQ(home->activeNoteId(), created);
  EXPECT_EQ(visiblePanels(app->window()), 0) << "a pick closes the palette";
  EXPECT_FALSE(home->sidebarOverlayOpen());

  // Waits for the save while the application and its temporary data folder both still exist.
  const QFuture<bool> saved = app->saveBeforeQuit();
  waitFor(saved);
  app.reset();
}

}  // namespace
}  // namespace tuvo
