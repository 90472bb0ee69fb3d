// The entry point's small steps: the launch argument, the licence listing, the image cache
// limits, and the note image loading.
#include "app/image_cache.h"
#include "app/launch_action.h"
#include "app/licences.h"
#include "app/note_image_provider.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QPromise>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The pending id is state shared by the whole process. Reading it with pendingCleanedRecordingId()
// leaves it in place, while the take function returns and clears it, so an id is acted on once.
// Unknown words fall back to open.
TEST(LaunchArguments, OnlyNoiseRemovedLeavesATrace) {
  EXPECT_EQ(parseLaunchAction(u"dictate"_s), LaunchIntent::Kind::dictate);
  EXPECT_EQ(parseLaunchAction(u"whatever"_s), LaunchIntent::Kind::open);
  EXPECT_EQ(launchIntentText(LaunchIntent::Kind::continueWriting), u"LaunchIntent.continueWriting"_s);
  applyLaunchArguments({});
  applyLaunchArguments({u"capture"_s});
  EXPECT_FALSE(pendingCleanedRecordingId().has_value());
  // A second argument is ignored.
  applyLaunchArguments({u"noiseRemoved:abc"_s, u"noiseRemoved:def"_s});
  EXPECT_EQ(pendingCleanedRecordingId(), u"abc"_s);
  EXPECT_EQ(takePendingCleanedRecordingId(), u"abc"_s);
  EXPECT_FALSE(pendingCleanedRecordingId().has_value());
  // Parsing alone already leaves the id pending, without applyLaunchArguments(). With nothing
  // after the colon the optional holds an empty string, which differs from having no pending id.
  EXPECT_EQ(parseLaunchAction(u"noiseRemoved:"_s), LaunchIntent::Kind::noiseRemoved);
  EXPECT_EQ(takePendingCleanedRecordingId(), QString());
}

// Registering again replaces the listing instead of adding to it, so the second call gives 6
// entries and not 11. The noise model's licence comes last, which keeps the other positions the
// same in both cases.
TEST(Licences, NoiseModelListedOnlyWhenTheRemoverIsAvailable) {
  registerLicences(false);
  ASSERT_EQ(licenceListing().size(), 5);
  EXPECT_EQ(licenceListing()[0].assets, QStringList{u"assets/fonts/Geist-OFL.txt"_s});
  EXPECT_EQ(licenceListing()[4].assets, QStringList{u"assets/speech/silero_vad-LICENSE.txt"_s});
  registerLicences(true);
  ASSERT_EQ(licenceListing().size(), 6);
  EXPECT_EQ(licenceListing()[5].assets, QStringList{u"assets/audio/DPDFNet-LICENSE.txt"_s});
}

QImage filled(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::red);
  return image;
}

// The 200 images of 8 x 8 take 256 bytes each, so the count decides here, not the size. Looking up
// "0" moves it to the young end; going down to 160 then drops "1" to "40" and keeps "0".
TEST(ImageCacheLimits, NewLimitsEvictOldestFirst) {
  ImageCache cache;
  for (int i = 0; i < 200; ++i) cache.insert(QString::number(i), filled(8, 8));
  ASSERT_TRUE(cache.find(u"0"_s).has_value());  // now the most recently used
  applyImageCacheLimits(cache);
  EXPECT_EQ(cache.count(), 160);
  EXPECT_TRUE(cache.find(u"0"_s).has_value());
  EXPECT_FALSE(cache.find(u"1"_s).has_value());
  EXPECT_EQ(cache.maximumSizeBytes(), 50331648);
  // 1000 x 1000 ARGB is 4 MB: twelve of them fit in 48 MiB, the thirteenth evicts.
  for (int i = 0; i < 13; ++i) cache.insert(u"big"_s + QString::number(i), filled(1000, 1000));
  EXPECT_LE(cache.bytes(), 50331648);
  EXPECT_FALSE(cache.find(u"big0"_s).has_value());
  EXPECT_TRUE(cache.find(u"big12"_s).has_value());
}

QByteArray png(int w, int h) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  filled(w, h).save(&buffer, "PNG");
  return bytes;
}

// Gives the lowercase hex SHA-256, the form in which the provider compares bytes with the name
// they are asked for.
QString sha(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class MemoryBlobs final : public NoteImageBlobs {
public:
  std::optional<QByteArray> readLocal(const QString &hash) override {
    ++reads;
    const auto it = bytes.constFind(hash);
    return it == bytes.cend() ? std::nullopt : std::optional(*it);
  }
  void store(const QString &hash, const QByteArray &data) override { bytes.insert(hash, data); }
  QHash<QString, QByteArray> bytes;
  int reads = 0;
};

// Answers with a future that is already finished, so no event loop is needed. Misses count as
// downloads too, which makes the counter the number of requests.
class FakeTransfer final : public RootAttachmentTransfer {
public:
  QFuture<std::optional<QByteArray>> cachedBytes(const QString &hash) override {
    ++downloads;
    const auto it = remote.constFind(hash);
    return QtFuture::makeReadyFuture(it == remote.cend() ? std::nullopt : std::optional(*it));
  }
  QHash<QString, QByteArray> remote;
  int downloads = 0;
};

// Returns what the future threw, or null when it succeeded. Both calls sit inside the try because
// waitForFinished() can already rethrow the stored exception.
std::exception_ptr failureOf(QFuture<QImage> future) {
  try {
    future.waitForFinished();
    (void)future.result();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The label keeps the hash of the image that was asked for, even though the pixels come from the
// thumbnail.
TEST(NoteImages, ThumbnailStandsInForMissingBytes) {
  MemoryBlobs blobs;
  const QByteArray thumb = png(4, 3);
  blobs.bytes.insert(sha(thumb), thumb);
  NoteImageProvider provider(blobs, {}, {u"missing"_s, sha(thumb), std::nullopt, std::nullopt, false});
  const QImage image = provider.decode().result();
  EXPECT_EQ(image.size(), QSize(4, 3));
  EXPECT_EQ(provider.label(), u"note image missing"_s);
}

TEST(NoteImages, SignedOutMissingImageFailsWithoutDownloading) {
  MemoryBlobs blobs;
  FakeTransfer transfer;
  // The holder returning null stands for being signed out; the cast gives the lambda the pointer
  // type the provider expects.
  NoteImageProvider provider(blobs, [] { return static_cast<RootAttachmentTransfer *>(nullptr); },
                             {u"abc"_s, std::nullopt, std::nullopt, std::nullopt, false});
  const std::exception_ptr error = failureOf(provider.decode());
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error);
  } catch (const NoteImageUnavailable &e) {
    EXPECT_STREQ(e.what(), "image abc is not available");
  }
  EXPECT_EQ(transfer.downloads, 0);
}

TEST(NoteImages, DownloadedOnceIsFoundLocallyAndBadBytesAreNotKept) {
  MemoryBlobs blobs;
  FakeTransfer transfer;
  const QByteArray real = png(10, 10);
  transfer.remote.insert(sha(real), real);
  transfer.remote.insert(u"forged"_s, real);
  auto holder = [&transfer] { return static_cast<RootAttachmentTransfer *>(&transfer); };
  NoteImageProvider first(blobs, holder, {sha(real), std::nullopt, std::nullopt, std::nullopt, false});
  EXPECT_EQ(first.decode().result().size(), QSize(10, 10));
  NoteImageProvider again(blobs, holder, {sha(real), std::nullopt, std::nullopt, std::nullopt, false});
  EXPECT_EQ(again.decode().result().size(), QSize(10, 10));
  // Checked before the forged image is asked for, since that one needs a download of its own.
  EXPECT_EQ(transfer.downloads, 1);
  // Bytes that are not what their name says are shown but never stored under that name.
  NoteImageProvider forged(blobs, holder, {u"forged"_s, std::nullopt, std::nullopt, std::nullopt, false});
  EXPECT_FALSE(forged.decode().result().isNull());
  EXPECT_FALSE(blobs.bytes.contains(u"forged"_s));
}

TEST(NoteImages, TargetSizeRule) {
  struct Case {
    std::optional<int> w, h;
    bool cover;
    QSize expected;
  };
  // The image is 400 x 200. For a box of 200 x 50 the scales are 0.5 and 0.25: fitting takes the
  // smaller and gives 100 x 50, cover takes the larger and gives 200 x 100. A width of 4000 stays
  // at the natural size, as images aren't enlarged, and 0 is raised to one pixel a side.
  const Case cases[] = {{200, std::nullopt, false, {200, 100}}, {std::nullopt, 50, false, {100, 50}},
                        {200, 50, false, {100, 50}},            {200, 50, true, {200, 100}},
                        {4000, std::nullopt, false, {400, 200}}, {0, std::nullopt, false, {1, 1}}};
  for (const Case &c : cases) {
    EXPECT_EQ(noteImageDecodeSize({u"h"_s, std::nullopt, c.w, c.h, c.cover}, QSize(400, 200)), c.expected);
  }
  MemoryBlobs blobs;
  const QByteArray bytes = png(400, 200);
  blobs.bytes.insert(u"h"_s, bytes);
  // Checks that decode() applies the same rule: a width of 100 on a 2:1 image gives a height of
  // 50.
  NoteImageProvider provider(blobs, {}, {u"h"_s, std::nullopt, 100, std::nullopt, false});
  EXPECT_EQ(provider.decode().result().size(), QSize(100, 50));
}

}  // namespace
}  // namespace tuvo
