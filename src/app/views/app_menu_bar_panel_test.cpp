// The menu-bar panel in the whole application, offscreen: shown by the shell, written in
// with the keyboard, and reaching the main window.
#include "app/desktop_shell.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/menubar/views/menu_bar_panel.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using AppMenuBarPanelTest = InProcessAppTest;

MenuBarPanel *shownPanel() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible())
      if (auto *panel = w->findChild<MenuBarPanel *>()) return panel;
  return nullptr;
}

std::optional<Note> noteWithBody(const NoteStore &notes, const QString &body) {
  for (const Note &n : notes.live())
    if (n->body == body) return n;
  return std::nullopt;
}

TEST_F(AppMenuBarPanelTest, NotesWrittenInThePanelAndOpenedInTheWindow) {
  app->shell()->toggleMenuBarPanel();
  spinEvents(200);
  MenuBarPanel *panel = shownPanel();
  ASSERT_NE(panel, nullptr);
  QTest::keyClicks(panel->field(), u"Bought milk"_s);
  QTest::keyClick(panel->field(), Qt::Key_Return);
  spinEvents(100);
  EXPECT_TRUE(noteWithBody(app->notes(), u"Bought milk"_s));
  EXPECT_EQ(shownPanel(), panel);  // Return keeps the panel open

  // Ctrl+Return hides the panel and opens the new note in the window.
  QTest::keyClicks(panel->field(), u"Call the bank"_s);
  QTest::keyClick(panel->field(), Qt::Key_Return, Qt::ControlModifier);
  spinEvents(300);
  const std::optional<Note> opened = noteWithBody(app->notes(), u"Call the bank"_s);
  ASSERT_TRUE(opened);
  EXPECT_EQ(shownPanel(), nullptr);
  EXPECT_TRUE(app->window()->isVisible());
  EXPECT_EQ(app->home()->activeNoteId(), (*opened)->id);

  // The next showing starts afresh with an empty draft; Escape hides it.
  app->shell()->toggleMenuBarPanel();
  spinEvents(200);
  panel = shownPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->field()->toPlainText(), QString());
  QTest::keyClick(panel->field(), Qt::Key_Escape);
  spinEvents(50);
  EXPECT_EQ(shownPanel(), nullptr);
}

}  // namespace
}  // namespace tuvo
