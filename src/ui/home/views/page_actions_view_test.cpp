// The header's More menu over a workspace of fakes, and the delete question's dialog.
#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/confirm_dialog.h"
#include "ui/home/views/folder_move_picker.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/workspace/workspace_storage.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/kit/menu_probe.h"
#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

// Fixture that starts the workspace with note "a" selected and records the folder actions handed
// to the host. Tests fill library and set the flag first, then call start(), then drive the
// header's callbacks or real clicks and check what the fakes recorded.
class PageActionsViewTest : public WorkspaceViewFixture {
protected:
  QStringList folderActions;  // "action folder" as the host received them
  // Read when the services hook runs, so it has to be set before that; left false, runFolderAction
  // is not assigned here.
  bool withFolderActions = false;

  PageActionsViewTest() {
    settings.selectedId = "a";
    moreServices = [this](HomeViewServices &services) {
      services.editors = nullptr;
      if (!withFolderActions) return;
      services.runFolderAction = [this](const QString &action, const QString &folder, QRectF) {
        folderActions.append(action + ' ' + folder);
      };
    };
  }
  // Joins the ids with commas in menu order. An entry with an empty id shows up as two commas in a
  // row, as in "move,,delete".
  [[nodiscard]] QString menuIds() const {
    QStringList out;
    for (const MenuAction &a : view->header()->config().moreActions) out.append(a.id);
    return out.join(',');
  }
  // The one open menu of the window.
  MenuView *openMenu() {
    return tuvo::testing::shownMenuIn(*view->window());
  }
  // ADD_FAILURE records the missing entry without ending the test, so the checks after the call
  // still run.
  void choose(MenuView *menu, const QString &key) {
    if (!tuvo::testing::pressMenuEntry(*menu, key)) ADD_FAILURE() << "no entry " << key.toStdString();
  }
};

TEST_F(PageActionsViewTest, MoreMenuShowsThePageActionsAndAChoiceRunsIt) {
  start();
  // The order matters as well as the content: "pin" is at index 3, the index that the label check
  // at the end of this test reads.
  EXPECT_EQ(menuIds(), "share,split,on-top,pin,folder,day,hide,archive");
  AppIconButton *more = view->header()->moreButton();
  ASSERT_NE(more, nullptr);
  QTest::mouseClick(more, Qt::LeftButton);
  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->navigator().entries().size(), 8);
  choose(menu, "page-more-pin");
  EXPECT_TRUE(library.notes["a"].pinned);
  ASSERT_FALSE(toasts.shown.isEmpty());
  EXPECT_EQ(toasts.shown.last().text, "Note pinned");
  // The header was rebuilt with the new state.
  EXPECT_EQ(view->header()->config().moreActions[3].label, "Unpin note");
}

TEST_F(PageActionsViewTest, MoveToFolderOpensTheFolderPickerAndFilesTheNote) {
  library.folders = {"work", "plans"};
  library.folderList = {{"work", "Work", 1, true}, {"plans", "Plans", 2, true}};
  start();
  // Built in global coordinates; the request must carry the same rectangle on to the picker
  // unchanged.
  const QRectF anchor(view->mapToGlobal(QPoint(900, 40)), QSizeF(200, 300));
  view->header()->config().onMore("folder", anchor);
  ASSERT_TRUE(dialogs.folderPick.has_value());
  EXPECT_EQ(dialogs.folderPick->noteIds, QStringList{"a"});
  EXPECT_EQ(dialogs.folderPick->anchor, anchor);

  // The picker offers "My notes" and every folder; a folder that would refuse is disabled.
  HomeFolderPick pick = *dialogs.folderPick;
  // Only this copy gets the refusing check. An empty optional is not equal to "work", so it gets
  // no refusal, just like "plans".
  pick.check = [](const std::optional<QString> &folder) {
    return folder == "work" ? std::optional<FolderRefusal>(FolderRefusal::full) : std::nullopt;
  };
  std::optional<HomeFolderChoice> chosen;
  // The test opens the picker itself, so it has to pass the answer on to the callback kept by the
  // dialogs fake. Without that step the choice would be recorded but the note would not be filed.
  QPointer<PopoverRoute> route = showFolderMovePicker(view.get(), pick, [&](std::optional<HomeFolderChoice> c) {
    chosen = c;
    if (dialogs.pendingFolder) dialogs.pendingFolder(c);
  });
  ASSERT_TRUE(route);
  QWidget *panel = route->panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->findChild<QPushButton *>("move-to-my-notes"), nullptr);
  auto *work = panel->findChild<QPushButton *>("move-to-work");
  ASSERT_NE(work, nullptr);
  EXPECT_FALSE(work->isEnabled());
  EXPECT_EQ(work->toolTip(), "Folders are full. Take some notes out of folders to file more.");
  auto *plans = panel->findChild<QPushButton *>("move-to-plans");
  ASSERT_NE(plans, nullptr);
  QTest::mouseClick(plans, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->folderId, "plans");
  ASSERT_EQ(library.filed.size(), 1);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // pair.
  EXPECT_EQ(library.filed[0], (std::pair<QString, QString>{"a", "plans"}));
}

TEST_F(PageActionsViewTest, FolderPageMenuHandsFolderActionsToTheHost) {
  library.folders = {"work"};
  library.folderList = {{"work", "Work", 10, false}};
  withFolderActions = true;
  start();
  view->openFolder("work", false);
  scheduler.runDue();
  ASSERT_EQ(home->folderPage(), "work");
  EXPECT_EQ(menuIds(), "on-top,rename,move,,delete");  // no nesting below the deepest level
  // The empty rectangle has no effect here, since the recording callback ignores its third
  // argument. The caller passes just the action; the folder id is added on the way to the host.
  view->header()->config().onMore("rename", QRectF());
  EXPECT_EQ(folderActions, QStringList{"rename work"});
}

TEST_F(PageActionsViewTest, ConfirmDialogAnswersOnceWithTheBoxTickOnlyForTheAction) {
  start();
  HomeConfirm question{"Delete note?", "Moves \"<b>x</b>\" to Recently deleted.", "Delete", true};
  QList<std::pair<bool, bool>> answers;
  QPointer<PopoverRoute> route = showConfirmDialog(view.get(), question, [&](bool confirmed, bool stop) {
    answers.append({confirmed, stop});
  });
  ASSERT_TRUE(route);
  QWidget *panel = route->panel();
  ASSERT_NE(panel, nullptr);
  auto *box = panel->findChild<QCheckBox *>("delete-stop-asking");
  auto *action = panel->findChild<QPushButton *>("confirm-delete");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), "Delete");
  // Ticked before the click, since the answer carries the box state along with the yes: {true,
  // true}.
  box->setChecked(true);
  QTest::mouseClick(action, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0], (std::pair<bool, bool>{true, true}));

  // Cancel with the box ticked counts as no, and so does a question without a window.
  route = showConfirmDialog(view.get(), question, [&](bool confirmed, bool stop) {
    answers.append({confirmed, stop});
  });
  ASSERT_TRUE(route);
  route->panel()->findChild<QCheckBox *>("delete-stop-asking")->setChecked(true);
  QTest::mouseClick(route->panel()->findChild<QPushButton *>("confirm-cancel"), Qt::LeftButton);
  QCoreApplication::processEvents();
  // With a null parent the answer arrives during the call itself: no events are processed between
  // this line and the checks, yet the third answer is expected.
  showConfirmDialog(nullptr, question, [&](bool confirmed, bool stop) { answers.append({confirmed, stop}); });
  // One answer from the first question plus one from each of the other two makes 3; a repeated
  // answer would push the count higher.
  ASSERT_EQ(answers.size(), 3);
  EXPECT_EQ(answers[1], (std::pair<bool, bool>{false, false}));
  EXPECT_EQ(answers[2], (std::pair<bool, bool>{false, false}));
}

}  // namespace
}  // namespace tuvo
