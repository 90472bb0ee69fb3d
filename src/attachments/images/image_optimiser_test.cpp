/*
 * Checks the optimiser from single helpers up to the finished attachment, and then the loading of
 * stored images for display. Fixtures and ffmpeg generate the inputs, and expected sizes are
 * worked out from the 3200 px and 600 px limits. One test measures memory in a forked child,
 * because peak usage belongs to a whole process and can't be reset between tests. The tests that
 * need a store give it a temporary directory of their own.
 */
#include "attachments/images/image_optimiser.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_intake.h"
#include "attachments/images/stored_image.h"

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "attachments/images/testdata/image_fixtures.h"
#include "testing/attachments/media_fixtures.h"
#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;
using namespace tuvo::testing;

namespace tuvo {
namespace {

// Reads the size from the encoded bytes, independently of what the optimiser reports. An
// unreadable header gives an invalid QSize, which matches no expected size.
QSize sizeOf(const QByteArray &bytes) {
  const auto header = readImageHeaderInfo(bytes);
  return header ? header->size : QSize();
}

TEST(ImageOptimiser, EachKindOfPictureIsStoredTheWayItIsBestKept) {
  QImage alpha = photoImage(1000, 1000, true);
  // Sets the fourth byte of the pixel at (500, 500), its alpha, one below opaque. That single
  // value must be enough to keep the image a PNG.
  alpha.scanLine(500)[500 * 4 + 3] = 254;
  const QByteArray screenshotPng = encoded(screenshotImage(1000, 800), "png");

  // The photo shrinks by 3200 / 4000 to 3200 x 2400, and its preview by 600 / 3200 to 600 x 450.
  // The rows without a preview still have a side of 1000 px, above 600, so it is the byte
  // threshold that rules one out. The 1 px wide line has no neighbour to compare with and counts
  // as a graphic, even though its pixels come from the photo fixture.
  const struct {
    const char *name;
    QByteArray bytes;
    QString mime;
    QString outMime;
    QSize size;
    ImageKind kind;
    bool reencoded;
    bool keepsBytes;
    std::optional<QString> previewMime;
    QSize previewSize;
  } cases[] = {
      {"a 4000 x 3000 photo", encoded(photoImage(4000, 3000), "jpeg", 97), u"image/jpeg"_s, u"image/jpeg"_s,
       {3200, 2400}, ImageKind::photo, true, false, u"image/jpeg"_s, {600, 450}},
      {"a screenshot as BMP", encoded(screenshotImage(1000, 800), "bmp"), u"image/bmp"_s, u"image/png"_s,
       {1000, 800}, ImageKind::graphic, true, false, std::nullopt, {}},
      {"a screenshot already as compact as PNG gets", screenshotPng, u"image/png"_s, u"image/png"_s, {1000, 800},
       ImageKind::graphic, false, true, std::nullopt, {}},
      {"one pixel of alpha 254", encoded(alpha, "png"), u"image/png"_s, u"image/png"_s, {1000, 1000},
       ImageKind::graphic, false, true, u"image/png"_s, {600, 600}},
      {"a 1 x 1000 line", encoded(photoImage(1, 1000), "bmp"), u"image/bmp"_s, u"image/png"_s, {1, 1000},
       ImageKind::graphic, true, false, std::nullopt, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = decodeAndOptimise(c.bytes, c.mime);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->mime, c.outMime);
    EXPECT_EQ(QSize(out->width, out->height), c.size);
    EXPECT_EQ(sizeOf(out->bytes), c.size);
    EXPECT_EQ(out->kind, c.kind);
    EXPECT_EQ(out->reencoded, c.reencoded);
    if (c.keepsBytes) {
      EXPECT_EQ(out->bytes, c.bytes);
    }
    EXPECT_EQ(out->previewBytes.has_value(), c.previewMime.has_value());
    if (out->previewBytes && c.previewMime) {
      EXPECT_EQ(sizeOf(*out->previewBytes), c.previewSize);
      // A preview is either PNG or JPEG, so the PNG signature is enough to tell which one was
      // made.
      EXPECT_EQ(out->previewBytes->startsWith("\x89PNG"), *c.previewMime == u"image/png"_s);
    }
  }
}

TEST(ImageOptimiser, AReducedPhotoAndItsPreviewKeepTheirColourProfile) {
  QImage wide = photoImage(4000, 3000);
  wide.setColorSpace(QColorSpace::DisplayP3);
  const auto out = decodeAndOptimise(encoded(wide, "jpeg", 95), u"image/jpeg"_s);
  ASSERT_TRUE(out);
  // Asserted first: input bytes kept as they were would carry the profile anyway and prove nothing
  // about the resize.
  ASSERT_TRUE(out->reencoded);
  EXPECT_EQ(QImage::fromData(out->bytes).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
  ASSERT_TRUE(out->previewBytes);
  // The profile has to survive two resizes here, since the preview is made from the already
  // reduced pixels.
  EXPECT_EQ(QImage::fromData(*out->previewBytes).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
}

TEST(ImageOptimiser, APreviewNeedsALargeStoredImage) {
  const QImage photo = photoImage(800, 600);
  // The threshold is inclusive: 98303 bytes give no preview, 98304 do.
  EXPECT_FALSE(makePreview(photo, kPreviewThresholdBytes - 1));
  const auto preview = makePreview(photo, kPreviewThresholdBytes);
  ASSERT_TRUE(preview);
  EXPECT_EQ(QSize(preview->width, preview->height), QSize(600, 450));
  EXPECT_EQ(preview->mime, u"image/jpeg"_s);
  // At 1 MiB the byte condition is met, so it is the longest side of exactly 600 px that prevents
  // the preview.
  EXPECT_FALSE(makePreview(photoImage(600, 400), 1 << 20));
}

TEST(ImageOptimiser, AnimationsKeepTheirBytesUnlessTheyAreTooWide) {
  QTemporaryDir dir;
  const QString small = dir.filePath(u"small.gif"_s);
  const QString wide = dir.filePath(u"wide.gif"_s);
  // Five frames a second for one second make several frames, all within the size limit, so the
  // bytes must come back unchanged.
  ASSERT_TRUE(runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=500x500:rate=5"_s, u"-t"_s, u"1"_s}, small));
  ASSERT_TRUE(runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=3300x100:rate=5"_s, u"-t"_s, u"0.6"_s}, wide));
  QFile a(small), b(wide);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray smallBytes = a.readAll();
  const QByteArray wideBytes = b.readAll();

  const auto kept = decodeAndOptimise(smallBytes, u"image/gif"_s);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->bytes, smallBytes);
  EXPECT_EQ(kept->mime, u"image/gif"_s);
  EXPECT_EQ(kept->kind, ImageKind::graphic);
  EXPECT_FALSE(kept->reencoded);

  const auto reduced = decodeAndOptimise(wideBytes, u"image/gif"_s);
  ASSERT_TRUE(reduced);
  EXPECT_TRUE(reduced->reencoded);
  // An animation over 3200 px is reduced to its first frame: 100 * 3200 / 3300 = 96.97, rounded to
  // 97.
  EXPECT_EQ(QSize(reduced->width, reduced->height), QSize(3200, 97));
}

TEST(ImageOptimiser, FortyEightMegapixelPhotosAreAcceptedAndReduced) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"48mp.jpg"_s);
  // 8064 x 6048 is about 48.8 million pixels; the height becomes 6048 * 3200 / 8064 = 2400.
  ASSERT_TRUE(runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=gray:s=8064x6048,noise=alls=60:allf=u"_s,
                         u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"4"_s},
                        path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray jpeg = f.readAll();
  EXPECT_EQ(sizeOf(jpeg), QSize(8064, 6048));
  ASSERT_TRUE(std::holds_alternative<PreparedImage>(readImageHeaderNow(jpeg, u"image/jpeg"_s)));
  const auto out = decodeAndOptimise(jpeg, u"image/jpeg"_s);
  ASSERT_TRUE(out);
  EXPECT_EQ(QSize(out->width, out->height), QSize(3200, 2400));
  EXPECT_TRUE(out->reencoded);
}

// Peak memory of `work` in a child process of its own, in bytes beyond the child's start.
qint64 peakGrowthOf(const std::function<bool()> &work, bool *result) {
  int pipe_[2];
  // On this path *result is left alone, so the caller must start it at the failing value.
  if (pipe(pipe_) != 0) return -1;
  // If fork fails, the code below runs as the parent with nobody writing to the pipe, and the
  // report keeps its initial -1.
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_[0]);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const bool ok = work();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, so memory freed before the end still counts. Linux gives it
    // in KiB, hence the factor of 1024.
    const qint64 report[2] = {qint64(after.ru_maxrss - before.ru_maxrss) * 1024, ok ? 1 : 0};
    (void)!write(pipe_[1], report, sizeof report);
    // _exit skips destructors, exit handlers and the flushing of inherited buffers, which belong
    // to the parent's test run.
    _exit(0);
  }
  // The parent has to give up its own write end, or the read below would wait forever for a child
  // that died without reporting.
  close(pipe_[1]);
  qint64 report[2] = {-1, 0};
  (void)!read(pipe_[0], report, sizeof report);
  close(pipe_[0]);
  int status = 0;
  // Reaps the child so that it doesn't remain as a zombie.
  waitpid(child, &status, 0);
  *result = report[1] != 0;
  return report[0];
}

// At four bytes a pixel, 20000 x 20000 would take 1.6 GB. All three readers must refuse the image
// while the peak grows by less than 200 MiB.
TEST(ImageOptimiser, ASmallFileDeclaringTwentyThousandSquaredIsUnreadableWithoutTheMemory) {
  const QByteArray bomb = declaredPng(20000, 20000, 1100 * 1024);
  ASSERT_GT(bomb.size(), 1100 * 1024);
  // Starts as true so that a measurement that never ran fails the test.
  bool anyRead = true;
  const qint64 growth = peakGrowthOf(
      [&bomb] {
        // The results go into variables before they are combined; calls placed directly in the ||
        // expression would be skipped after the first success.
        const bool header = std::holds_alternative<PreparedImage>(readImageHeaderNow(bomb, u"image/png"_s));
        const bool decoded = decodeAndOptimise(bomb, u"image/png"_s).has_value();
        const bool shown = decodeForDisplay(bomb, std::nullopt).has_value();
        return header || decoded || shown;
      },
      &anyRead);
  EXPECT_FALSE(anyRead);
  // A growth of -1 means that no measurement came back from the child.
  EXPECT_GE(growth, 0);
  EXPECT_LT(growth, 200LL << 20);
}

// GoogleTest builds a new fixture for each test, so a file found in this store was put there by
// the test that looks for it.
class PrepareImageTest : public ::testing::Test {
protected:
  QTemporaryDir m_support;
  AttachmentStore store{m_support.path()};
};

TEST_F(PrepareImageTest, TheFinalAttachmentKeepsTheTemplatesKeyAndNamesItsPreview) {
  const QByteArray photo = encoded(photoImage(4000, 3000), "jpeg", 97);
  const ImageHeaderResult header = awaitTask(readImageHeader(photo, u"image/jpeg"_s));
  ASSERT_TRUE(std::holds_alternative<PreparedImage>(header));
  const PreparedImage prepared = std::get<PreparedImage>(header);
  const ImageIntakeResult result = awaitTask(prepared.process(store));
  ASSERT_TRUE(std::holds_alternative<Attachment>(result));
  const Attachment &a = std::get<Attachment>(result);
  // The key is fixed when the template is made and must survive processing, although the bytes and
  // the hash change.
  EXPECT_EQ(a.key(), prepared.templateAttachment.key());
  EXPECT_EQ(a.mime(), u"image/jpeg"_s);
  ASSERT_TRUE(a.image());
  EXPECT_EQ(a.image()->width, 3200);
  EXPECT_EQ(a.image()->height, 2400);
  EXPECT_FALSE(a.image()->preparing);
  ASSERT_TRUE(a.image()->thumbHash);
  const auto stored = awaitTask(store.fileFor(a.hash()));
  const auto thumb = awaitTask(store.fileFor(*a.image()->thumbHash));
  ASSERT_TRUE(stored && thumb);
  QFile file(*stored);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The size and hash describe the re-encoded file on disk, not the 4000 x 3000 input.
  EXPECT_EQ(a.bytes(), file.size());
  EXPECT_EQ(sha256Hex(file.readAll()), a.hash());
}

TEST_F(PrepareImageTest, WhatCannotBeReadIsRefused) {
  // Returns nullopt for an accepted image, which then fails the comparison with a rejection.
  auto rejection = [this](const QByteArray &bytes) -> std::optional<ImageRejection> {
    const ImageIntakeResult r = awaitTask(prepareImage(bytes, u"image/png"_s, store));
    if (const auto *why = std::get_if<ImageRejection>(&r)) return *why;
    return std::nullopt;
  };
  EXPECT_EQ(rejection({}), ImageRejection::empty);
  EXPECT_EQ(rejection("neither codec reads this"), ImageRejection::unreadable);
  // These bytes aren't an image either, so tooLarge shows that the size is checked before any
  // decoding.
  EXPECT_EQ(rejection(QByteArray(kMaxImageInputBytes + 1, 'x')), ImageRejection::tooLarge);
  EXPECT_EQ(rejection(declaredPng(20000, 20000, 10)), ImageRejection::unreadable);
}

// For 1200 x 600 in a 300 x 300 box, fitting takes the smaller factor, 0.25, and gives 300 x 150;
// covering takes the larger, 0.5, and gives 600 x 300. A 5000 px box leaves the size alone, a
// bound of 0 still gives 1 x 1, and 3 x 2 at height 1 has its width of 1.5 rounded up to 2.
TEST(StoredImage, TheDecodeSizeFitsTheBoxAndNeverEnlarges) {
  const struct {
    std::optional<int> w, h;
    bool cover;
    int iw, ih;
    QSize out;
  } cases[] = {
      {300, std::nullopt, false, 1200, 600, {300, 150}},
      {300, 300, true, 1200, 600, {600, 300}},
      {300, 300, false, 1200, 600, {300, 150}},
      {5000, 5000, false, 1200, 600, {1200, 600}},
      {std::nullopt, std::nullopt, false, 1200, 600, {1200, 600}},
      {0, std::nullopt, false, 1200, 600, {1, 1}},
      {std::nullopt, 1, false, 3, 2, {2, 1}},
  };
  for (const auto &c : cases) EXPECT_EQ(boundedDecodeSize(c.w, c.h, c.cover, c.iw, c.ih), c.out);
}

TEST(StoredImage, TheKeyBoundsComeFromTheLayoutBoxInDevicePixels) {
  QTemporaryDir dir;
  AttachmentStore store(dir.path());
  const StoredImageProvider provider(QString(64, u'a'), std::nullopt, store);
  // 200.4 * 2.0 = 400.8 device pixels become a bound of 401, and an infinite side becomes no
  // bound. The key's own scale stays at 1.0 whatever the ratio.
  const StoredImageKey key = provider.obtainKey(QSizeF(200.4, std::numeric_limits<double>::infinity()), 2.0);
  EXPECT_EQ(key.widthBound, 401);
  EXPECT_EQ(key.heightBound, std::nullopt);
  EXPECT_EQ(key.scale, 1.0);
  EXPECT_FALSE(key.hasTransfer);
  EXPECT_EQ(provider.obtainKey(QSizeF(100, 50)).heightBound, 50);
  EXPECT_EQ(provider.obtainKey(std::nullopt).widthBound, std::nullopt);
  EXPECT_EQ(provider, StoredImageProvider(QString(64, u'a'), std::nullopt, store));
  // A provider with a fetching function differs from one without, even when hash and store are the
  // same.
  EXPECT_FALSE(provider == StoredImageProvider(QString(64, u'a'), std::nullopt, store, [](QString) {
    return []() -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }();
  }));
}

TEST(StoredImage, LoadingFallsBackAndTrustsFetchedBytesOnlyByTheirHash) {
  QTemporaryDir dir;
  AttachmentStore store(dir.path());
  const QByteArray png = encoded(screenshotImage(1200, 600), "png");
  const QString stored = awaitTask(store.saveBytes(png));
  const QString missing = QString(64, u'b');

  // The first hash isn't in the store, so the second one is loaded; the 300 px box halves 1200 x
  // 600 twice to 300 x 150.
  const StoredImageProvider withFallback(missing, stored, store);
  const auto image = awaitTask(withFallback.load(withFallback.obtainKey(QSizeF(300, 300))));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(300, 150));

  const StoredImageProvider nothing(missing, std::nullopt, store);
  EXPECT_FALSE(awaitTask(nothing.load(nothing.obtainKey(std::nullopt))));

  // This second store holds nothing, so an image loaded through it must come from the served
  // bytes.
  QTemporaryDir other;
  AttachmentStore empty(other.path());
  auto serving = [png](QByteArray bytes) {
    return [bytes](QString) -> QCoro::Task<std::optional<QByteArray>> {
      const QByteArray copy = bytes;  // GCC 12 moves out of a capture named in co_return
      co_return copy;
    };
  };
  // The extra byte comes after the end of the PNG, so the picture itself is intact and the
  // mismatch with the requested hash is what refuses it.
  const StoredImageProvider lying(stored, std::nullopt, empty, serving(png + "x"));
  EXPECT_FALSE(awaitTask(lying.load(lying.obtainKey(std::nullopt))));
  const StoredImageProvider honest(stored, std::nullopt, empty, serving(png));
  const auto fetched = awaitTask(honest.load(honest.obtainKey(std::nullopt)));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->size(), QSize(1200, 600));
  // Fetched bytes that match their hash are also saved, so the store can supply them from then on.
  EXPECT_TRUE(awaitTask(empty.fileFor(stored)));
}

}  // namespace
}  // namespace tuvo
