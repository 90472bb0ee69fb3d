// The video tile: finding the file (and checking fetched bytes), its texts and duration, the
// click that hands it to the system's player, and the tile that waits for a smaller copy.
#include "editor/note/views/video_block.h"

#include "editor/note/video_files.h"
#include "testing/wait_for.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The declared size of 100 bytes matches none of the payloads used below, so what decides in these
// tests whether bytes are accepted is the hash.
Attachment video(const QString &hash, qint64 durationMs, const QString &mime = u"video/mp4"_s) {
  return Attachment(0, hash, QByteArray(32, 'v'), mime, 100, std::nullopt, VideoAttachment{320, 240, durationMs, 1.0});
}

// Records the file URLs handed to the system's opener.
class UrlCatcher final : public QObject {
  Q_OBJECT

public:
  // Qt keeps one handler per scheme for the whole process, so while this object lives, file URLs
  // opened through QDesktopServices land here and start no real player. The slot is looked up by
  // its name at run time: renaming it breaks the capture without a compile error.
  UrlCatcher() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
  QList<QUrl> urls;

public slots:
  void open(const QUrl &url) { urls.append(url); }
};

class VideoBlockTest : public ::testing::Test {
protected:
  // Declared before the store, so it is destroyed after it and the directory outlives the object
  // that works in it.
  QTemporaryDir dir;
  std::unique_ptr<AttachmentStore> store;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // A fatal failure in SetUp makes the test body be skipped, so no test runs with a null store.
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
  }

  // A tile of its own window and not framed, so it handles clicks itself. The file is looked for
  // asynchronously: wait for ready() or unavailable() before checking anything that depends on it.
  std::unique_ptr<VideoBlock> block(const Attachment &a, CachedBytesSource fetch = {}, bool editable = true) {
    VideoBlockConfig c;
    c.attachment = a;
    c.size = {320, 240, false};
    c.store = store.get();
    c.fetch = std::move(fetch);
    // Only the presence of the callback matters here; left empty, it means a read-only note.
    if (editable) c.remove = [] {};
    auto b = std::make_unique<VideoBlock>(std::move(c));
    b->resize(320, 240);
    b->show();
    return b;
  }
  // Empty both without a toast center and without a current toast, so a comparison with the
  // expected text fails instead of dereferencing null.
  static QString toastText(QWidget *over) {
    ToastCenter *center = toastCenterFor(over);
    return center && center->current() ? center->current()->message : QString();
  }
};

TEST_F(VideoBlockTest, DurationsAndExtensions) {
  // The table is in milliseconds and the function takes microseconds, hence the factor of 1000.
  // Fractions are cut, not rounded: 3'725'999 ms is 3725 whole seconds, 1:02:05. Hours appear from
  // exactly 3600 seconds on.
  const QList<std::pair<qint64, QString>> durations = {
      {0, u"0:00"_s}, {245'000, u"4:05"_s}, {3'599'000, u"59:59"_s}, {3'600'000, u"1:00:00"_s}, {3'725'999, u"1:02:05"_s}};
  for (const auto &[ms, text] : durations) EXPECT_EQ(videoDurationText(ms * 1000), text) << ms;
  // The last two rows are the fallback: an unlisted type and an empty one both end as .mp4.
  const QList<std::pair<QString, QString>> extensions = {{u"video/quicktime"_s, u".mov"_s},
                                                          {u"video/x-m4v"_s, u".m4v"_s},
                                                          {u"video/mp4"_s, u".mp4"_s},
                                                          {u"video/webm"_s, u".mp4"_s},
                                                          {QString(), u".mp4"_s}};
  for (const auto &[mime, extension] : extensions) EXPECT_EQ(videoFileExtension(mime), extension) << mime.toStdString();
}

TEST_F(VideoBlockTest, FetchedBytesAreKeptOnlyWhenTheyMatchTheHash) {
  const QByteArray movie = "movie bytes fetched from the account";
  const QString hash = sha256Hex(movie);
  for (const QString &mime : {u"video/quicktime"_s, u"video/x-m4v"_s}) {
    // A new store for each type, because the hash is the same in both rounds: in a shared store
    // the second round could find the first one's file, with the other extension, and never fetch.
    QTemporaryDir fresh;
    AttachmentStore own(fresh.path());
    // A coroutine lambda reads its captures from the closure and not from its own frame, so the
    // closure has to live until the coroutine ends; waitFor below sees to that.
    CachedBytesSource fetch = [movie](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return movie; };
    const std::optional<QString> file = QCoro::waitFor(resolveVideoFile(video(hash, 1000, mime), own, fetch));
    ASSERT_TRUE(file) << mime.toStdString();
    // suffix() leaves out the dot that videoFileExtension includes.
    EXPECT_EQ(u"."_s + QFileInfo(*file).suffix(), videoFileExtension(mime));
  }
  // Bytes that are not the video: not stored, and the tile says so.
  int fetched = 0;
  CachedBytesSource wrong = [&fetched](QString) -> QCoro::Task<std::optional<QByteArray>> {
    ++fetched;
    co_return QByteArray("something else entirely");
  };
  auto b = block(video(hash, 1000), wrong);
  waitUntil([&] { return b->unavailable(); });
  EXPECT_EQ(b->statusText(), u"Video unavailable"_s);
  EXPECT_FALSE(QCoro::waitFor(store->fileFor(hash)).has_value()) << "mismatching bytes are not kept";
  // One wrong answer settles the tile; it does not ask again by itself.
  EXPECT_EQ(fetched, 1);
  // Nobody signed in and no file: unavailable too.
  auto alone = block(video(QString(64, u'e'), 1000));
  waitUntil([&] { return alone->unavailable(); });
}

TEST_F(VideoBlockTest, AClickOpensTheFileOnlyOnceReadyAndAFailureIsTold) {
  const QByteArray movie = "a stored movie";
  const QString hash = QCoro::waitFor(store->saveBytes(movie, u".mp4"_s));
  // Still loading: the fetch waits until the test answers.
  QPromise<std::optional<QByteArray>> answer;
  answer.start();
  QFuture<std::optional<QByteArray>> later = answer.future();
  CachedBytesSource slow = [later](QString) -> QCoro::Task<std::optional<QByteArray>> {
    // Copies of a QFuture share one result, so awaiting this temporary ends when the test finishes
    // the promise. The captured future is const inside the lambda, hence the copy.
    co_return co_await QFuture<std::optional<QByteArray>>(later);
  };
  const QString otherHash = sha256Hex("fetched movie");
  {
    // The braces end this catcher before the second one registers: there is one handler per
    // scheme, and the destructor clears it whoever set it.
    UrlCatcher catcher;
    auto loading = block(video(otherHash, 5000), slow);
    EXPECT_EQ(loading->statusText(), u"Loading video…"_s);
    EXPECT_EQ(loading->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(loading.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // Gives a wrongly started open the time to arrive; without it the list would be empty in any
    // case.
    settleEvents();
    EXPECT_TRUE(catcher.urls.isEmpty()) << "a click while loading does nothing";
    // These bytes hash to otherHash, so they pass the check and the tile becomes ready.
    answer.addResult(QByteArray("fetched movie"));
    answer.finish();
    waitUntil([&] { return loading->ready(); });

    auto ready = block(video(hash, 65'000));
    waitUntil([&] { return ready->ready(); });
    EXPECT_EQ(ready->statusText(), u"Opens in your video player"_s);
    EXPECT_EQ(ready->durationText(), u"1:05"_s);
    EXPECT_EQ(ready->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(ready.get(), Qt::LeftButton, {}, QPoint(100, 100));
    // The click resolves the file again before handing it over, so the URL arrives some time after
    // the click returns.
    waitUntil([&] { return !catcher.urls.isEmpty(); });
    // Exactly one: the same catcher has listened since the click on the loading tile, so that
    // click was not kept and run later.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls.first().isLocalFile());
    EXPECT_EQ(catcher.urls.first().toLocalFile(), QCoro::waitFor(store->fileFor(hash)).value());
  }
  // The file went away after the tile was ready, and nothing can fetch it: told, still ready.
  UrlCatcher catcher;
  auto ready = block(video(hash, 1000));
  waitUntil([&] { return ready->ready(); });
  // Deleted behind the tile's back: it still counts as ready, and only the second lookup in open()
  // notices.
  ASSERT_TRUE(QFile::remove(QCoro::waitFor(store->fileFor(hash)).value()));
  // Called directly, not by a click, so the test can wait for the whole attempt to end before it
  // checks that nothing was opened.
  QCoro::waitFor(ready->open());
  EXPECT_TRUE(catcher.urls.isEmpty());
  EXPECT_EQ(toastText(ready.get()), u"Could not open the video"_s);
  EXPECT_TRUE(ready->ready()) << "the block stays ready";
}

// Framed in a tile, the block passes a pointer's press and its release on to the frame, whose
// tap opens it.
TEST_F(VideoBlockTest, AFramedBlockPassesTheClickToItsFrame) {
  struct Frame final : QWidget {
    int presses = 0, releases = 0;
    // Adds 0 or 1: a press that arrives already marked as ignored does not count.
    void mousePressEvent(QMouseEvent *e) override { presses += e->isAccepted(); }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
  } frame;
  frame.resize(400, 300);
  VideoBlockConfig c;
  c.attachment = video(sha256Hex("framed"), 1000);
  c.size = {320, 240, false};
  c.store = store.get();
  c.framed = true;
  // Owned by the frame as its child, so it is not deleted here.
  auto *framed = new VideoBlock(std::move(c), &frame);
  framed->setGeometry(10, 10, 320, 240);
  frame.show();
  // windowHandle() is null until the native window exists, and the events below are sent to that
  // window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  // In the frame's coordinates, as the events need: a block of 320 by 240 at (10, 10) has its
  // center at (169, 129).
  const QPoint at = framed->geometry().center();
  // Sent to the window and not to the block, so Qt itself finds the block under the point and
  // offers the ignored event to its parent.
  QTest::mousePress(frame.windowHandle(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(frame.windowHandle(), Qt::LeftButton, {}, at, 50);
  settleEvents();
  EXPECT_EQ(frame.presses, 1);
  EXPECT_EQ(frame.releases, 1);
}

TEST_F(VideoBlockTest, RemoveButtonsAndTheWaitingTile) {
  auto editable = block(video(QString(64, u'f'), 1000));
  ASSERT_NE(editable->removeButton(), nullptr);
  EXPECT_EQ(editable->removeButton()->toolTip(), u"Remove video"_s);
  EXPECT_EQ(editable->removeButton()->objectName(), u"remove-video-"_s + QString(64, u'f') + u"-0"_s);
  // Without a callback the block has no button at all, while the waiting tile below keeps its
  // button and disables it.
  auto fixed = block(video(QString(64, u'f'), 1000), {}, false);
  EXPECT_EQ(fixed->removeButton(), nullptr);

  int removed = 0;
  VideoCopyWaitingTile waiting({320, 240, false}, [&removed] { ++removed; });
  waiting.resize(320, 240);
  waiting.show();
  EXPECT_EQ(VideoCopyWaitingTile::title(), u"Waiting for a smaller copy"_s);
  EXPECT_EQ(VideoCopyWaitingTile::body(),
            u"The phone this video was added from makes the copy while Tuvo Notes is open there. If it closed before "
            u"the copy was done, remove this and add the video again."_s);
  ASSERT_NE(waiting.removeButton(), nullptr);
  EXPECT_EQ(waiting.removeButton()->objectName(), u"video-shrink-remove"_s);
  EXPECT_EQ(waiting.removeButton()->text(), u"Remove"_s);
  EXPECT_TRUE(waiting.removeButton()->isEnabled());
  waiting.removeButton()->click();
  EXPECT_EQ(removed, 1);
  waiting.setRemove({});
  EXPECT_FALSE(waiting.removeButton()->isEnabled()) << "read-only: disabled";
  // A tile too small for its texts still keeps the button inside.
  waiting.resize(200, 90);
  EXPECT_TRUE(waiting.rect().contains(waiting.removeButton()->geometry()));
}

}  // namespace
}  // namespace tuvo

#include "video_block_test.moc"
