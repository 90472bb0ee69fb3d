/*
 * Runs the navigation rail, its destination buttons and the notes page header as real widgets and
 * checks what they expose, such as button pointers, texts, tooltips, accessible names and callback
 * counts. The tests fill a config, build a widget on the shared window and act on it with clicks,
 * keys, sent events or resizes. Several then change the config and pass it to setConfig, which
 * checks that a live widget follows it without being built anew.
 */
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/account_button.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/rail_destination_button.h"

#include "kit/views/app_icon_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

class SidebarViewsTest : public ::testing::Test {
protected:
  // The palette goes in before the tests build their widgets, and the window is shown so that its
  // children can be visible, take focus and be laid out.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(1000, 700);
    window.show();
  }
  // Parent of the widgets under test. Those made with new are deleted with it; those on the stack
  // go first, at the end of the test body.
  QWidget window;
};

TEST_F(SidebarViewsTest, RailSwitchesDestinationsByClickAndKeyboard) {
  QList<LibrarySpace> chosen;
  NavigationRailConfig config;
  config.onSelectSpace = [&](LibrarySpace s) { chosen.append(s); };
  auto *rail = new NavigationRail(config, &window);
  rail->setGeometry(0, 0, NavigationRail::kWidth, 700);
  rail->show();
  ASSERT_EQ(rail->destinations().size(), 2) << "no task list, no sharing";
  EXPECT_EQ(rail->destination(LibrarySpace::shared), nullptr);
  EXPECT_TRUE(rail->destination(LibrarySpace::notes)->config().selected);

  QTest::mouseClick(rail->destination(LibrarySpace::drawings), Qt::LeftButton);
  QTest::mouseClick(rail->destination(LibrarySpace::notes), Qt::LeftButton);
  EXPECT_EQ(chosen, QList<LibrarySpace>({LibrarySpace::drawings, LibrarySpace::notes}))
      << "the current destination is asked again too";

  // setFocus gives keyboard focus only within the active window.
  QApplication::setActiveWindow(&window);
  RailDestinationButton *drawings = rail->destination(LibrarySpace::drawings);
  drawings->setFocus(Qt::TabFocusReason);
  QTest::keyClick(drawings, Qt::Key_Return);
  QTest::keyClick(drawings, Qt::Key_Space);
  EXPECT_EQ(chosen.size(), 4);
  EXPECT_EQ(chosen.last(), LibrarySpace::drawings);

  // A rebuild keeps the tiles and moves the selection.
  config.space = LibrarySpace::drawings;
  rail->setConfig(config);
  // The same pointer as before setConfig, so code holding a tile can go on using it.
  EXPECT_EQ(rail->destination(LibrarySpace::drawings), drawings);
  EXPECT_TRUE(drawings->config().selected);
  EXPECT_FALSE(rail->destination(LibrarySpace::notes)->config().selected);
}

TEST_F(SidebarViewsTest, SharedBadgeTasksAndSettingsEntry) {
  NavigationRailConfig config;
  config.tasksAvailable = true;
  config.invitationCount = 100;
  config.settingsShortcut = QStringLiteral("Ctrl + ,");
  config.update = {QStringLiteral("1.2.0"), true};
  int settings = 0;
  config.onOpenSettings = [&] { ++settings; };
  NavigationRail rail(config, &window);
  QStringList keys;
  for (RailDestinationButton *b : rail.destinations()) keys.append(b->objectName());
  // With tasks available and invitations waiting, four tiles are expected in place of the first
  // test's two, in this order.
  EXPECT_EQ(keys.join(','), "rail-notes,rail-tasks,rail-drawings,rail-shared");
  RailDestinationButton *shared = rail.destination(LibrarySpace::shared);
  ASSERT_NE(shared->badge(), nullptr);
  EXPECT_EQ(shared->badge()->objectName(), "rail-shared-badge");
  // The badge text stops at 99+, while the accessible name below gives the exact 100.
  EXPECT_EQ(shared->badge()->text(), "99+");
  EXPECT_EQ(shared->accessibleName(), "Shared with me, 100 invitations");
  EXPECT_EQ(rail.destination(LibrarySpace::notes)->badge(), nullptr);

  EXPECT_EQ(rail.settingsButton()->toolTip(), "Settings · Ctrl + ,\nv1.2.0 · Update available");
  EXPECT_EQ(rail.settingsButton()->accessibleName(), "Settings, update available");
  EXPECT_NE(rail.findChild<QWidget *>("rail-update-badge"), nullptr);
  rail.settingsButton()->click();
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(rail.accountButton()->toolTip(), "Account & sync");
}

TEST_F(SidebarViewsTest, DestinationFillFollowsHoverAndSelection) {
  RailDestinationButton plain({"rail-notes", iconNote(), "Notes", {}, false, 0, {}}, &window);
  const UiTheme &ui = currentUiTheme(&plain);
  // Alpha 0 means nothing is filled until the pointer enters.
  EXPECT_EQ(plain.targetFill().alpha(), 0);
  // Sent by hand, so the result does not depend on where the real pointer is. The three points are
  // the local, scene and global positions.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&plain, &enter);
  EXPECT_EQ(plain.targetFill(), ui.hoverTint().toQColor());
  RailDestinationButton selected({"rail-notes", iconNote(), "Notes", {}, true, 0, {}}, &window);
  QApplication::sendEvent(&selected, &enter);
  EXPECT_EQ(selected.targetFill(), ui.fillSelected.toQColor()) << "a hovered, selected tile keeps its fill";
}

TEST_F(SidebarViewsTest, HeaderShowsNotesAndNewOnlyWithTheSidebarHidden) {
  int shown = 0;
  int created = 0;
  NotesPageHeaderConfig config;
  config.pageTitle = PageTitle{iconNote(), QStringLiteral("My notes"), {}};
  config.sidebarShown = true;
  config.onShowNotes = [&] { ++shown; };
  config.showNotesHint = QStringLiteral("Ctrl + \\");
  config.newAction = makeNewItemAction(QStringLiteral("note"), QStringLiteral("Ctrl + N"), [&] { ++created; });
  NotesPageHeader header(config, &window);
  header.setGeometry(0, 0, 800, 52);
  header.show();
  // With the sidebar shown both are absent, not merely hidden: the getters return null although
  // both actions are configured.
  EXPECT_EQ(header.showNotesButton(), nullptr);
  EXPECT_EQ(header.newButton(), nullptr);

  config.sidebarShown = false;
  header.setConfig(config);
  ASSERT_NE(header.showNotesButton(), nullptr);
  EXPECT_EQ(header.showNotesButton()->toolTip(), "Show notes  Ctrl + \\");
  header.showNotesButton()->click();
  EXPECT_EQ(shown, 1);
  ASSERT_NE(header.newButton(), nullptr);
  EXPECT_EQ(header.newButton()->text(), "New note");
  EXPECT_EQ(header.newButton()->toolTip(), "New note  Ctrl + N");
  header.newButton()->click();
  EXPECT_EQ(created, 1);
  // Neither onMore nor moreActions is set. With onMore alone the button exists but is disabled, as
  // MoreIsDisabledWithoutActions checks.
  EXPECT_EQ(header.moreButton(), nullptr) << "no page actions, no More";
}

TEST_F(SidebarViewsTest, HeaderPicksThePathFormByWidth) {
  NotesPageHeaderConfig config;
  config.pageTitle = PageTitle{iconNote(), QStringLiteral("My notes"), {{"a", "A"}, {"b", "B"}, {"c", "C"}}};
  config.sidebarShown = true;
  NotesPageHeader header(config, &window);
  header.show();
  // With New in the header the path has less room: between 740 and 752 it turns from short to
  // full, and 580 already gives last, while 600 without New still gives short. The widths are not
  // in order, so each form has to be chosen from the current width alone.
  const struct {
    int width;
    bool withNew;
    PathForm form;
  } cases[] = {
      {800, false, PathForm::full},  {600, false, PathForm::short_}, {500, false, PathForm::last},
      {740, true, PathForm::short_}, {752, true, PathForm::full},    {580, true, PathForm::last},
  };
  for (const auto &c : cases) {
    config.sidebarShown = !c.withNew;
    config.newAction = makeNewItemAction(QStringLiteral("note"), {}, {});
    header.setConfig(config);
    // The first three cases differ only in width, so the resize by itself has to change the form.
    header.resize(c.width, 52);
    ASSERT_NE(header.breadcrumbs(), nullptr);
    EXPECT_EQ(header.breadcrumbs()->config().form, c.form) << c.width << (c.withNew ? " with new" : "");
  }
}

TEST_F(SidebarViewsTest, MoreIsDisabledWithoutActions) {
  NotesPageHeaderConfig config;
  config.pageTitle = PageTitle{iconNote(), QStringLiteral("My notes"), {}};
  // An empty handler is enough for the button to exist; one entry in moreActions then enables it.
  config.onMore = [](const QString &, QRectF) {};
  NotesPageHeader header(config, &window);
  ASSERT_NE(header.moreButton(), nullptr);
  EXPECT_EQ(header.moreButton()->objectName(), "page-more");
  EXPECT_FALSE(header.moreButton()->isEnabled());
  config.moreActions = {{QStringLiteral("pin"), QStringLiteral("Pin"), iconPin(), {}, false, true, {}}};
  header.setConfig(config);
  EXPECT_TRUE(header.moreButton()->isEnabled());
}

}  // namespace
}  // namespace tuvo
