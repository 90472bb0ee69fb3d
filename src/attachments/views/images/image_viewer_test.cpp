/*
 * Opens the viewer over a real window, drives it with mouse events, pointer calls, Escape and the
 * button, and checks what it loads and when it closes. The fixture owns the window and a store in
 * a temporary folder. A test saves the bytes to that store first when the picture should come from
 * there, or attaches them as pending bytes. The viewers are held in QPointers because they delete
 * themselves after closing.
 */
#include "attachments/views/images/image_viewer.h"

#include "attachments/attachment_store.h"
#include "attachments/images/testdata/image_fixtures.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

class ImageViewerTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  // The hash is taken from the bytes, so an image that is not preparing loads only if the same
  // bytes were saved to the store. The stated 400 x 200 stays the same whatever the bytes hold.
  Attachment imageOf(const QByteArray &bytes, bool preparing) {
    ImageAttachment details;
    details.width = 400;
    details.height = 200;
    if (preparing) {
      details.preparing = true;
      details.pendingBytes = bytes;
    }
    return Attachment(0, sha256Hex(bytes), randomBytes32(), u"image/png"_s, bytes.size(), std::nullopt, details);
  }
  // A 800 x 600 page showing a 400 x 200 picture, fitted to 800 x 400 in its middle.
  ImageViewer *show(Attachment image) {
    // The size has to be set before opening, as the viewer takes the window's rectangle at that
    // moment.
    m_window.resize(800, 600);
    m_window.show();
    auto *viewer = ImageViewer::open(&m_window, std::move(image), store);
    waitUntil([viewer] { return viewer->loadState() != ImageViewer::Load::loading; });
    return viewer;
  }

  // Declared before the store, which needs its path when constructed and is destroyed before the
  // folder goes.
  QTemporaryDir m_support;
  AttachmentStore store{m_support.path()};
  QWidget m_window;
  QByteArray m_png = testing::encoded(testing::screenshotImage(400, 200), "png");
};

TEST_F(ImageViewerTest, ATapOnThePictureKeepsItOpenAndATapBesideItCloses) {
  const QString hash = awaitTask(store.saveBytes(m_png));
  ASSERT_EQ(hash, sha256Hex(m_png));
  QPointer<ImageViewer> viewer = show(imageOf(m_png, false));
  ASSERT_EQ(viewer->loadState(), ImageViewer::Load::shown);
  EXPECT_EQ(viewer->picture().size(), QSize(400, 200));
  // The picture doubles to 800 x 400, and the 200 px left in height are split into 100 above and
  // 100 below.
  EXPECT_EQ(viewer->pictureRect(), QRectF(0, 100, 800, 400));
  EXPECT_EQ(viewer->closeButton()->toolTip(), u"Close"_s);
  // QRect::topRight() is the last pixel inside the rectangle, hence the 1: 800 - 1 - 8 = 791.
  EXPECT_EQ(viewer->closeButton()->geometry().topRight(), QPoint(800 - 1 - 8, 8));
  QSignalSpy closed(viewer.data(), &ImageViewer::closed);

  QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(closed.count(), 0);
  // A drag of more than 12 px beside the picture is no tap.
  QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(400, 50));
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(420, 50));
  EXPECT_EQ(closed.count(), 0);
  QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(400, 50));
  EXPECT_EQ(closed.count(), 1);
  // The viewer goes through deleteLater(), so the posted deletion is delivered by hand before
  // looking at the pointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(viewer.isNull());
}

TEST_F(ImageViewerTest, ASecondFingerStillDownKeepsItOpen) {
  (void)awaitTask(store.saveBytes(m_png));
  QPointer<ImageViewer> viewer = show(imageOf(m_png, false));
  QSignalSpy closed(viewer.data(), &ImageViewer::closed);
  // Finger 1 moves only 2 px beside the picture and would close the viewer by itself; finger 2,
  // resting on the picture, prevents it.
  viewer->pointerDown(1, QPointF(100, 40));
  viewer->pointerDown(2, QPointF(300, 300));
  viewer->pointerUp(1, QPointF(102, 40));
  EXPECT_EQ(closed.count(), 0);
  viewer->pointerCancel(2);
  // With finger 2 cancelled no pointer is left down, so a tap at y 560, below the picture's edge
  // at 500, closes.
  viewer->pointerDown(3, QPointF(100, 560));
  viewer->pointerUp(3, QPointF(100, 560));
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(ImageViewerTest, EscapeAndTheCloseButtonClose) {
  (void)awaitTask(store.saveBytes(m_png));
  QPointer<ImageViewer> viewer = show(imageOf(m_png, false));
  QSignalSpy closed(viewer.data(), &ImageViewer::closed);
  QTest::keyClick(viewer, Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);
  settleEvents();
  QPointer<ImageViewer> again = show(imageOf(m_png, false));
  QSignalSpy closedAgain(again.data(), &ImageViewer::closed);
  again->closeButton()->click();
  EXPECT_EQ(closedAgain.count(), 1);
}

TEST_F(ImageViewerTest, APreparingImageShowsItsBytesAndMissingBytesShowTheErrorButStillClose) {
  // Nothing is saved to the store in this test, so the picture can come only from the pending
  // bytes.
  QPointer<ImageViewer> preparing = show(imageOf(m_png, true));
  EXPECT_EQ(preparing->loadState(), ImageViewer::Load::shown);
  preparing->closeButton()->click();
  settleEvents();

  // The same hash without pending bytes, a saved blob or a transfer to fetch it leaves nothing to
  // decode.
  QPointer<ImageViewer> missing = show(imageOf(m_png, false));
  EXPECT_EQ(missing->loadState(), ImageViewer::Load::failed);
#ifdef TUVO_ARTEFACT_DIR
  missing->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/image_viewer_failed.png"));
#endif
  QSignalSpy closed(missing.data(), &ImageViewer::closed);
  QTest::keyClick(missing, Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);

  // A bomb in place of the pending bytes is refused, not decoded.
  QPointer<ImageViewer> bomb = show(imageOf(testing::declaredPng(20000, 20000, 100), true));
  EXPECT_EQ(bomb->loadState(), ImageViewer::Load::failed);
}

}  // namespace
}  // namespace tuvo
