/*
 * Checks the widgets around attachment tiles by sending them synthetic drag and mouse events and
 * reading back their state. Drop tests send a drag enter first and then a drop or a leave, and
 * look at the hint and at the list of files handed over. Menu tests click or hold the inner tile
 * and look at what the surrounding target reports through its callbacks. The toolkit palette is
 * installed before each test, so the widgets are built and painted under a known theme.
 */
#include "attachments/views/attachment_chrome.h"

#include "testing/test_environment.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AttachmentChromeTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  // sendEvent delivers at once, so the hover state can be read on the next line, and the
  // stack-built event and the caller's mime data need to live only as long as the call.
  static void dragOver(QWidget *target, QMimeData *mime) {
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
  }
  static void drop(QWidget *target, QMimeData *mime) {
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
};

TEST_F(AttachmentChromeTest, DropTargetHighlightsOnDragEnterAndHandsOverFiles) {
  QList<QUrl> received;
  int calls = 0;
  FileDropTarget target(new QWidget, [&](const QList<QUrl> &files) {
    received = files;
    ++calls;
  }, true);
  target.resize(400, 300);
  target.show();
  QMimeData files;
  // A web address sits between two local files: the expected list keeps a.pdf and b.png in their
  // order and leaves the address out.
  files.setUrls({QUrl::fromLocalFile(u"/tmp/a.pdf"_s), QUrl(u"https://example.com/x"_s),
                 QUrl::fromLocalFile(u"/tmp/b.png"_s)});
  dragOver(&target, &files);
  EXPECT_TRUE(target.hovering());
  EXPECT_TRUE(target.hintCard()->isVisible());
  // The hint covers the whole target, so it has to let mouse events through to what lies beneath
  // it.
  EXPECT_EQ(target.hintCard()->geometry(), target.rect());
  EXPECT_TRUE(target.hintCard()->testAttribute(Qt::WA_TransparentForMouseEvents));
  drop(&target, &files);
  EXPECT_FALSE(target.hovering());
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(received, (QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a.pdf"_s), QUrl::fromLocalFile(u"/tmp/b.png"_s)}));

  QMimeData noFile;
  // Web addresses alone still raise the hint; the sorting into files happens at the drop. The
  // count therefore stays at 1 from the first drop.
  noFile.setUrls({QUrl(u"https://example.com/x"_s)});
  dragOver(&target, &noFile);
  EXPECT_TRUE(target.hovering());
  drop(&target, &noFile);
  EXPECT_FALSE(target.hovering());
  EXPECT_EQ(calls, 1) << "a drop without a file calls nothing";

  QDragLeaveEvent leave;
  dragOver(&target, &files);
  // A leave ends the hover without a drop, and the hint must go with it.
  QApplication::sendEvent(&target, &leave);
  EXPECT_FALSE(target.hintCard()->isVisible());
}

TEST_F(AttachmentChromeTest, DisabledDropTargetShowsNoHint) {
  FileDropTarget target(new QWidget, [](const QList<QUrl> &) { FAIL(); }, false);
  target.resize(200, 200);
  target.show();
  EXPECT_FALSE(target.acceptDrops());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(u"/tmp/a.pdf"_s)});
  dragOver(&target, &files);
  EXPECT_FALSE(target.hovering());
}

TEST_F(AttachmentChromeTest, TransferRowCutsItsTextToOneLine) {
  TransferStatusRow row({123456, false, true, 0.5, false});
  // The part before the first dot is taken from the row itself, so only the transfer state is
  // pinned down here (0.5 gives 50%), not how the size is written.
  EXPECT_EQ(row.text(), row.text().section(u'·', 0, 0) + u"· Uploading 50%"_s);
  // 40 pixels are too few for the full text, so the shown text must end in the ellipsis character,
  // U+2026.
  row.resize(40, 16);
  EXPECT_TRUE(row.shownText().endsWith(QChar(0x2026)));
  row.setProgress(std::nullopt);
  EXPECT_TRUE(row.text().endsWith(u"Waiting to sync"_s));
}

// The window is the parent of each target made here and deletes those still alive when the fixture
// goes.
class MediaContextTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(400, 300);
  }
  MediaContextTarget *make(std::optional<MediaMenuActions> actions, std::function<void(QPoint)> fallback) {
    auto *tile = new QWidget;
    tile->resize(120, 80);
    auto *t = new MediaContextTarget(tile, std::move(actions), std::move(fallback), &window);
    // The offset inside the window keeps tile, window and global coordinates apart, so a mix-up
    // between them shows in the position checks.
    t->move(20, 30);
    // Shown only after the target is added: a child added to a window already on screen would stay
    // hidden until shown itself.
    window.show();
    return t;
  }
  QWidget window;
};

TEST_F(MediaContextTargetTest, RightClickLiftsTheTileUntilTheMenuCloses) {
  std::optional<MediaMenuRequest> request;
  MediaMenuActions actions;
  actions.open = [&](const MediaMenuRequest &r) { request = r; };
  MediaContextTarget *target = make(actions, {});
  // The click goes to the inner tile, not to the target, which has to notice it from outside.
  QTest::mouseClick(target->child(), Qt::RightButton, {}, QPoint(10, 12));
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->byMouse);
  EXPECT_TRUE(target->lifted());
  EXPECT_EQ(request->pointer, *target->lastPointer());
  EXPECT_EQ(request->position, target->child()->mapToGlobal(QPoint(10, 12)));
  EXPECT_EQ(request->rect, QRect(target->child()->mapToGlobal(QPoint(0, 0)), QSize(120, 80)));
  EXPECT_FALSE(request->picture.isNull());
  request->onClosed();
  EXPECT_FALSE(target->lifted());

  // Closing after the tile went does not fail.
  QTest::mouseClick(target->child(), Qt::RightButton, {}, QPoint(10, 12));
  const auto onClosed = request->onClosed;
  // Deleting the target also takes it off the window's list of children, so the window does not
  // delete it again. The copied callback outlives it and must cope with that.
  delete target;
  onClosed();
}

TEST_F(MediaContextTargetTest, ReadOnlyTileAnswersOnlyALongPressWithItsOwnMenu) {
  std::optional<QPoint> fallbackAt;
  MediaContextTarget *target = make(std::nullopt, [&](QPoint at) { fallbackAt = at; });
  QTest::mouseClick(target->child(), Qt::RightButton, {}, QPoint(10, 12));
  EXPECT_FALSE(fallbackAt) << "a right click without media actions does nothing";
  // The button stays down while the test waits for the long press, due after kLongPressMs (500);
  // the release follows once the checks are done.
  QTest::mousePress(target->child(), Qt::LeftButton, {}, QPoint(30, 20));
  waitUntil([&] { return fallbackAt.has_value(); });
  EXPECT_EQ(*fallbackAt, target->child()->mapToGlobal(QPoint(30, 20)));
  EXPECT_FALSE(target->lifted());
  QTest::mouseRelease(target->child(), Qt::LeftButton, {}, QPoint(30, 20));
}

TEST_F(AttachmentChromeTest, ScreenshotArtefactOfTheDropHint) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  // No file callback is needed, since nothing is dropped.
  FileDropTarget target(new QWidget, {}, true);
  target.resize(480, 240);
  target.setAutoFillBackground(true);
  target.show();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(u"/tmp/a.pdf"_s)});
  dragOver(&target, &files);
  // save returns false when the picture cannot be written, so an unusable folder fails the test.
  EXPECT_TRUE(target.grab().toImage().save(dir + "/file-drop-hint-light.png"));
}

}  // namespace
}  // namespace tuvo
