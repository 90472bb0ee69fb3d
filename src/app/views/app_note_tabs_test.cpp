// The note tab strip and the tab keys in the whole application, offscreen: the keys are
// pressed in the real window.

#include "app/views/testdata/in_process_app.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/note_tab_strip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

namespace tuvo {
namespace {

class AppNoteTabsTest : public InProcessAppTest {
protected:
  WorkspaceShortcutLayer *keys() { return app->window()->findChild<WorkspaceShortcutLayer *>(); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    WorkspaceShortcutLayer *layer = keys();
    ASSERT_NE(layer, nullptr);
    layer->setFocus();
    QTest::keyClick(layer, key, modifiers);
    spinEvents(60);
  }
  NoteTabStrip *strip() { return app->window()->findChild<NoteTabStrip *>(); }
  qsizetype tabCount() { return app->home()->workspace().tabs().size(); }
};

TEST_F(AppNoteTabsTest, EightTabsInANarrowWindowAndTheTabKeys) {
  // Seven new notes in new tabs through their key.
  for (int i = 0; i < 7; ++i) press(Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(tabCount(), 8);
  app->window()->resize(std::max(app->window()->minimumWidth(), 760), 600);
  spinEvents(150);

  NoteTabStrip *tabs = strip();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->inputs().tabs.size(), 8);
  const qsizetype hidden = tabs->layoutChoice().hidden.size();
  EXPECT_GT(hidden, 0);
  EXPECT_EQ(tabs->tabViews().size() + hidden, 8);
  ASSERT_NE(tabs->moreButton(), nullptr);
  QPointer<MoreTabsList> list = tabs->openMoreList();
  ASSERT_TRUE(list);
  for (const NoteTabItem &item : tabs->layoutChoice().hidden) {
    EXPECT_NE(list->findChild<QWidget *>(QStringLiteral("more-tab-") + item.id), nullptr);
  }
  list->close();
  spinEvents(60);

  // A middle click closes an inactive shown tab without selecting it.
  const int activeId = app->home()->workspace().activeTab()->id;
  NoteTabView *inactive = nullptr;
  for (NoteTabView *t : strip()->tabViews()) {
    if (t->inputs().item.id != QString::number(activeId)) inactive = t;
  }
  ASSERT_NE(inactive, nullptr);
  QTest::mousePress(inactive, Qt::MiddleButton, {}, QPoint(5, 20));
  spinEvents(60);
  EXPECT_EQ(tabCount(), 7);
  EXPECT_EQ(app->home()->workspace().activeTab()->id, activeId);

  // Ctrl+W closes the active tab; Ctrl+Tab moves to the next, wrapping at the end.
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(tabCount(), 6);
  const int before = app->home()->workspace().activeIndex();
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(app->home()->workspace().activeIndex(), (before + 1) % 6);
}

}  // namespace
}  // namespace tuvo
