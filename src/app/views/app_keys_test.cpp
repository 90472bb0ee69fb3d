// Keys, navigation and focus in the whole application, offscreen: the keys go to whatever
// holds the focus in the real window, as a person's keyboard would send them.
#include "app/views/testdata/in_process_app.h"

#include "drawings/views/drawing_editor_view.h"
#include "editor/field/views/editor_text_field.h"
#include "model/note_store.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/note_tab_strip.h"
#include "ui/home/views/panes_area.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/rail_destination_button.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs the event loop until the condition holds (5 s at most): a loaded machine is slow.
bool spinUntil(const std::function<bool()> &done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

class AppKeysTest : public InProcessAppTest {
protected:
  void SetUp() override {
    InProcessAppTest::SetUp();
    app->window()->resize(1100, 720);
    spinEvents(100);
  }
  [[nodiscard]] QString bodyOf(const QString &id) const {
    const std::optional<Note> note = app->notes().findNote(id);
    return note ? (*note)->body : QString();
  }
  // The key as the keyboard sends it: to the widget that has the focus.
  void pressInFocus(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
    spinEvents(80);
  }
  EditorTextField *focusedEditorOf(const QString &id) {
    QWidget *editor = app->homeView()->panesArea()->editorOf(id);
    if (!editor) return nullptr;
    EditorTextField *field = editor->findChild<EditorTextField *>();
    if (!field) return nullptr;
    field->setFocus(Qt::OtherFocusReason);
    spinEvents(30);
    return field;
  }
  RailDestinationButton *rail(LibrarySpace space) {
    for (NavigationRail *r : app->window()->findChildren<NavigationRail *>()) {
      if (r->isVisible()) return r->destination(space);
    }
    return nullptr;
  }
};

TEST_F(AppKeysTest, AltDigitInANoteSwitchesTheDestinationAndTypesNothing) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  QTest::keyClicks(focusedEditorOf(id), u"Milk"_s);
  spinEvents(300);
  const QString before = bodyOf(id);
  ASSERT_TRUE(focusedEditorOf(id));
  pressInFocus(Qt::Key_2, Qt::AltModifier);
  EXPECT_TRUE(app->home()->tasksShown());
  EXPECT_EQ(bodyOf(id), before);
}

// However the rail went before, the Notes destination shows the strip of its two tabs.
TEST_F(AppKeysTest, TheTabStripComesBackAfterTheRailVisitsOtherDestinations) {
  const QList<QList<LibrarySpace>> routes = {
      {LibrarySpace::drawings, LibrarySpace::notes},
      {LibrarySpace::tasks, LibrarySpace::notes},
      {LibrarySpace::tasks, LibrarySpace::drawings, LibrarySpace::notes},
  };
  app->home()->newNoteInTab();
  spinEvents(200);
  ASSERT_GE(app->home()->workspace().tabs().size(), 2);
  NoteTabStrip *strip = app->homeView()->tabStrip();
  ASSERT_TRUE(spinUntil([&] { return strip->isVisible(); }));
  for (const QList<LibrarySpace> &route : routes) {
    for (LibrarySpace space : route) {
      ASSERT_NE(rail(space), nullptr);
      QTest::mouseClick(rail(space), Qt::LeftButton);
      spinEvents(200);
    }
    EXPECT_TRUE(spinUntil([&] { return strip->isVisible(); })) << "route of " << route.size();
  }
}

}  // namespace
}  // namespace tuvo
