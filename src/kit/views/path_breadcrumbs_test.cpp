/*
 * Checks the path row from outside, by its crumbs, object names, tooltips, fold menu and geometry.
 * The fixture puts the views in one visible window and gathers what their openers receive, so a
 * test clicks first and then compares the list. The names expected here depend on how planPathRow
 * folds a path, so a change to those rules shows up in these tests as well.
 */
#include "kit/views/path_breadcrumbs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "testing/test_environment.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

// Views made here are children of the window and go away with it. The palette is installed before
// any view is built, because a row picks its colours while building.
class PathBreadcrumbsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(900, 200);
    window.show();
  }

  PathBreadcrumbs *make(QList<PathPart> parts, PathForm form, bool withOpener = true, int width = 800) {
    PathBreadcrumbsConfig config;
    config.title = {iconNote(), QStringLiteral("My notes"), std::move(parts)};
    config.form = form;
    // A plain opening is recorded as the id alone and one in a new tab with a plus sign, as in
    // "acme" and "acme+".
    if (withOpener) config.onOpen = [this](const QString &id, bool newTab) { opened.append(id + (newTab ? "+" : "")); };
    auto *view = new PathBreadcrumbs(config, &window);
    // The constructor has already laid the row out at a default size; the resize to this width
    // lays it out again.
    view->setGeometry(0, 0, width, 28);
    view->show();
    return view;
  }
  QStringList names(const PathBreadcrumbs &view) {
    QStringList out;
    for (PathCrumb *crumb : view.crumbs()) out.append(crumb->name());
    return out;
  }

  QWidget window;
  QStringList opened;
};

const QList<PathPart> kThree = {{"work", "Work"}, {"clients", "Clients"}, {"acme", "Acme"}};

// The last two folders alone fit without a fold. With the third, Work goes into the fold, so both
// rows show the same names and only the tooltip tells them apart.
TEST_F(PathBreadcrumbsTest, FullFormLinksEveryFolderAndFoldsFromThree) {
  PathBreadcrumbs *two = make(kThree.mid(1), PathForm::full);
  EXPECT_EQ(names(*two), QStringList({"My notes", "Clients", "Acme"}));
  EXPECT_EQ(two->foldButton(), nullptr);
  EXPECT_EQ(two->shown(), PathRowPlan::Show::row);
  EXPECT_TRUE(two->toolTip().isEmpty());
  EXPECT_EQ(two->objectName(), "page-path");

  PathBreadcrumbs *three = make(kThree, PathForm::full);
  EXPECT_EQ(names(*three), QStringList({"My notes", "Clients", "Acme"}));
  ASSERT_NE(three->foldButton(), nullptr);
  EXPECT_EQ(three->foldButton()->objectName(), "page-path-fold");
  EXPECT_EQ(three->foldButton()->accessibleName(), "Folders in between");
  EXPECT_EQ(three->toolTip(), "My notes › Work › Clients › Acme") << "folded rows always carry the path";

  // The title is plain text; folders are links, Control or the middle button opens a new tab.
  PathCrumb *title = three->crumbs()[0];
  EXPECT_FALSE(title->isLink());
  // Searched from this view, not from the window, because the first view has a crumb with the same
  // object name.
  PathCrumb *acme = three->findChild<PathCrumb *>("page-path-open-acme");
  ASSERT_NE(acme, nullptr);
  QTest::mouseClick(acme, Qt::LeftButton);
  QTest::mouseClick(acme, Qt::MiddleButton);
  EXPECT_EQ(opened, QStringList({"acme", "acme+"}));
}

TEST_F(PathBreadcrumbsTest, NoOpenerMeansNoLinksAndADeadFold) {
  PathBreadcrumbs *view = make(kThree, PathForm::full, false);
  for (PathCrumb *crumb : view->crumbs()) EXPECT_FALSE(crumb->isLink()) << crumb->name().toStdString();
  EXPECT_FALSE(view->foldButton()->isEnabled());
  // Called directly because the disabled button would swallow a click, and the method has to
  // refuse by itself.
  view->openFoldMenu();
  EXPECT_FALSE(view->foldMenuOpen());
}

TEST_F(PathBreadcrumbsTest, FoldMenuListsFoldedFoldersAndOpensTheChosenOne) {
  // Of the five parts A, D and E stay visible, while the second and third are folded. The second
  // has no id and so gets no menu entry, which leaves C alone.
  PathBreadcrumbs *view = make({{"a", "A"}, {{}, "plain"}, {"c", "C"}, {"d", "D"}, {"e", "E"}}, PathForm::line);
  EXPECT_EQ(view->objectName(), "note-path");
  EXPECT_EQ(names(*view), QStringList({"A", "D", "E"}));
  EXPECT_EQ(view->icon(), nullptr) << "the line form has no icon";
  view->foldButton()->click();
  EXPECT_TRUE(view->foldMenuOpen());
  MenuView *menu = view->foldMenu();
  ASSERT_NE(menu, nullptr);
  const QList<MenuEntry> entries = menu->navigator().entries();
  ASSERT_EQ(entries.size(), 1) << "plain parts are left out";
  EXPECT_EQ(entries[0].key, "note-path-c");
  // Down moves to the only entry and Return chooses it. The result then both clears the fold's
  // open state and reaches the opener.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_FALSE(view->foldMenuOpen());
  EXPECT_EQ(opened, QStringList({"c"}));
}

TEST_F(PathBreadcrumbsTest, ShortAndLastForms) {
  PathBreadcrumbs *oneShort = make(kThree.mid(0, 1), PathForm::short_);
  // The short form leaves the title out of the row, yet the tooltip keeps it.
  EXPECT_EQ(names(*oneShort), QStringList({"Work"}));
  EXPECT_EQ(oneShort->foldButton(), nullptr);
  EXPECT_EQ(oneShort->toolTip(), "My notes › Work");

  PathBreadcrumbs *last = make({}, PathForm::last);
  // Without folders the last form falls back to the title and the page's own icon; with folders it
  // shows the folder icon.
  EXPECT_EQ(names(*last), QStringList({"My notes"}));
  EXPECT_EQ(last->icon()->glyph(), iconNote());
  PathBreadcrumbs *lastFolder = make(kThree, PathForm::last);
  EXPECT_EQ(lastFolder->icon()->glyph(), iconFolder());
}

TEST_F(PathBreadcrumbsTest, NarrowRowsCutNamesAndShowNothingBelowTheFixedParts) {
  // Eighty letters go well past the limit for one part, so the name is cut although the view is
  // 2000 wide.
  const QList<PathPart> parts = {{"x", QString(80, 'x')}};
  PathBreadcrumbs *view = make(parts, PathForm::full, true, 2000);
  PathCrumb *longCrumb = view->crumbs().last();
  EXPECT_LE(longCrumb->width(), 200);
  EXPECT_TRUE(longCrumb->isElided());
  EXPECT_FALSE(view->toolTip().isEmpty()) << "a cut name asks for the tooltip even when the row fits";

  // One pixel under the fixed parts plus one more separator is too narrow for anything. The crumbs
  // are hidden, not deleted, so widening to 300 brings them back without a rebuild.
  view->resize(int(view->plan().fixedWidth + kPathSeparatorWidth) - 1, 28);
  EXPECT_EQ(view->shown(), PathRowPlan::Show::nothing);
  for (PathCrumb *crumb : view->crumbs()) EXPECT_FALSE(crumb->isVisibleTo(view));
  view->resize(300, 28);
  EXPECT_EQ(view->shown(), PathRowPlan::Show::rowWithTooltip);
  int right = 0;
  for (PathCrumb *crumb : view->crumbs()) right = std::max(right, crumb->geometry().right());
  EXPECT_LE(right, 300) << "levels shrink into the width they get";
}

// At a larger zoom the icons grow: each stays centred on the row and in its own slot, clear of
// the names beside it.
TEST_F(PathBreadcrumbsTest, IconsStayCentredInTheirSlotsAtALargerZoom) {
  for (const double zoom : {1.0, 1.5}) {
    SCOPED_TRACE(zoom);
    // Set before the view is made, because an existing view would only queue its rebuild and still
    // have the old sizes here.
    setInterfaceScale({zoom, 1.0});
    PathBreadcrumbs *view = make(kThree, PathForm::full);
    view->setGeometry(0, 0, 800, int(28 * zoom));
    QList<QRect> names;
    for (PathCrumb *crumb : view->crumbs()) names.append(crumb->geometry());
    const QList<GlyphIcon *> icons = view->findChildren<GlyphIcon *>();
    ASSERT_GE(icons.size(), 3);
    for (const GlyphIcon *icon : icons) {
      // Whole-pixel centres may be one off: an icon of 16 at 6 in a row of 28 has its centre at
      // 13, while half the height is 14.
      EXPECT_NEAR(icon->geometry().center().y(), view->height() / 2, 1);
      for (const QRect &name : names) EXPECT_FALSE(icon->geometry().intersects(name));
    }
    // Removed before the next zoom is set, so the old row does not react to the change.
    delete view;
  }
  // The scale is shared by the whole application and would carry over into later tests.
  setInterfaceScale({1.0, 1.0});
}

}  // namespace
}  // namespace tuvo
