/*
 * Drives a real strip in a small window with synthesised mouse events and checks what its row
 * shows and when the tap callback runs. The fixture owns the window, the strip is its child, and
 * one counter collects the taps, so expected counts add up within a test. The last test writes a
 * picture and checks only that it was saved.
 */
#include "editor/note/views/note_location_strip.h"

#include "model/records/folder_tree.h"
#include "testing/test_environment.h"
#include "kit/views/menu_view.h"
#include "kit/views/path_breadcrumbs.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QList<FolderNode> path(const QStringList &names) {
  QList<FolderNode> out;
  // The id comes from the name, so equal names would share an id. The number is the size before
  // the append plus one: "Work", "Projects" get 1 and 2.
  for (const QString &name : names) out.append(FolderNode{u"id-"_s + name, name, std::nullopt, int(out.size()) + 1, 0});
  return out;
}

class NoteLocationStripTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(520, 80);
    strip = new NoteLocationStrip(&window);
    strip->setOnTap([this] { ++taps; });
    // The height comes from the strip's own hint; the first test pins it to 16.
    strip->setGeometry(10, 10, 480, strip->sizeHint().height());
    window.show();
  }

  QWidget window;
  NoteLocationStrip *strip = nullptr;
  int taps = 0;
};

TEST_F(NoteLocationStripTest, ShowsTheFoldersAsTheLineRowWithoutTitle) {
  EXPECT_FALSE(strip->hasPath());
  EXPECT_EQ(strip->height(), 16);
  strip->setFolderPath(path({u"Work"_s, u"Projects"_s}));
  EXPECT_TRUE(strip->hasPath());
  EXPECT_EQ(strip->partNames(), (QStringList{u"Work"_s, u"Projects"_s}));
  const PathBreadcrumbsConfig &row = strip->row()->config();
  EXPECT_EQ(row.form, PathForm::line);
  EXPECT_TRUE(row.title.title.isEmpty());
  EXPECT_EQ(row.title.icon, iconFolder());
  EXPECT_FALSE(row.onOpen) << "the parts are labels; the strip takes the tap";
  ASSERT_EQ(strip->row()->crumbs().size(), 2);
  EXPECT_EQ(strip->row()->crumbs()[1]->name(), u"Projects"_s);
  EXPECT_EQ(strip->row()->height(), 16);
}

TEST_F(NoteLocationStripTest, ATapAnywhereRunsTheEditorsActionOnce) {
  strip->setFolderPath(path({u"Work"_s, u"Projects"_s}));
  // The press lands on a descendant of the strip, so the count rises only if the strip also sees
  // its row's events.
  PathCrumb *crumb = strip->row()->crumbs()[0];
  QTest::mouseClick(crumb, Qt::LeftButton, {}, crumb->rect().center());
  EXPECT_EQ(taps, 1);
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 4, 8));
  EXPECT_EQ(taps, 2);
  // A press that leaves the strip before it lifts is no tap; nor is a right click.
  QTest::mousePress(crumb, Qt::LeftButton, {}, crumb->rect().center());
  // The release is in the crumb's coordinates: y 60 is far below a row 16 high, though x is still
  // over the crumb.
  QTest::mouseRelease(crumb, Qt::LeftButton, {}, QPoint(crumb->width() / 2, 60));
  QTest::mouseClick(crumb, Qt::RightButton, {}, crumb->rect().center());
  EXPECT_EQ(taps, 2);
}

TEST_F(NoteLocationStripTest, LongPathFoldsAndTheFoldTapsTheStripToo) {
  strip->setFolderPath(path({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
  QAbstractButton *fold = strip->row()->foldButton();
  ASSERT_TRUE(fold);
  ASSERT_TRUE(fold->isVisible());
  QTest::mouseClick(fold, Qt::LeftButton, {}, fold->rect().center());
  EXPECT_EQ(taps, 1);
  // The fold must not open a menu of its own besides running the tap.
  EXPECT_TRUE(window.findChildren<MenuView *>().isEmpty());

  // New crumbs after a change take the tap as well.
  strip->setFolderPath(path({u"Home"_s}));
  ASSERT_EQ(strip->row()->crumbs().size(), 1);
  PathCrumb *crumb = strip->row()->crumbs()[0];
  QTest::mouseClick(crumb, Qt::LeftButton, {}, crumb->rect().center());
  EXPECT_EQ(taps, 2);
}

TEST_F(NoteLocationStripTest, ScreenshotArtefact) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  window.setAutoFillBackground(true);
  strip->setFolderPath(path({u"Work"_s, u"Client projects"_s, u"2026"_s, u"Spring launch"_s}));
  auto *second = new NoteLocationStrip(&window);
  second->setFolderPath(path({u"Recipes"_s}));
  // A child added to a window already on screen stays hidden until its own show().
  second->setGeometry(10, 40, 480, 16);
  second->show();
  EXPECT_TRUE(window.grab().toImage().save(dir + "/note-location-strip-light.png"));
}

}  // namespace
}  // namespace tuvo
