/*
 * Loads pictures by hash, first from a map in memory and then from a real attachment store in a
 * temporary folder. The PNG bytes are made on the spot, and the transfer holder gives null, so a
 * picture can come only from local bytes. Results arrive through a callback, so each load is
 * followed by a wait.
 */
#include "app/views/note_task_images.h"
#include "attachments/attachment_store.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Looks names up as they are, without checking their form, so a malformed hash is simply a missing
// key here.
class TaskImageBlobs final : public NoteImageBlobs {
public:
  std::optional<QByteArray> readLocal(const QString &hash) override {
    const auto it = bytes.constFind(hash);
    return it == bytes.cend() ? std::nullopt : std::optional(*it);
  }
  void store(const QString &hash, const QByteArray &value) override { bytes.insert(hash, value); }
  QHash<QString, QByteArray> bytes;
};

TEST(NoteTaskImages, ReadsLocalPicturesAndReportsMissingOnes) {
  QImage image(80, 40, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
  TaskImageBlobs blobs;
  blobs.bytes.insert(hash, png);
  QObject context;
  NoteTaskImages images(blobs, [] { return static_cast<RootAttachmentTransfer *>(nullptr); }, &context);

  // The outer optional tells whether the callback has run, the inner one whether it brought a
  // picture. A single optional could not tell "not yet" from "none".
  std::optional<std::optional<QImage>> shown;
  images.load(hash, QSize(36, 36), [&shown](std::optional<QImage> result) { shown = result; });
  waitUntil([&] { return shown.has_value(); });
  ASSERT_TRUE(shown->has_value());
  // Covering a 36 by 36 square takes 72 by 36 from this 80 by 40 picture. Fitting it inside the
  // square would give 36 by 18 and fail here.
  EXPECT_GE((*shown)->height(), 36) << "decoded to cover the square";

  std::optional<std::optional<QImage>> missing;
  images.load(u"0000"_s, QSize(36, 36), [&missing](std::optional<QImage> result) { missing = result; });
  waitUntil([&] { return missing.has_value(); });
  EXPECT_FALSE(missing->has_value()) << "the thumbnail shows its placeholder";
}

TEST(NoteTaskImages, ReadsThePicturesOfTheAttachmentStore) {
  QTemporaryDir dir;
  AttachmentStore store(dir.path());
  QImage image(60, 30, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const QString hash = QCoro::waitFor(store.saveBytes(png, u".png"_s));
  AttachmentImageBlobs blobs(store);

  EXPECT_EQ(blobs.readLocal(hash), std::optional(png)) << "stored with its ending";
  EXPECT_EQ(blobs.readLocal(QString(64, u'0')), std::nullopt) << "not stored";
  // The ten-digit prefix matters because the lookup lists files by name with a trailing `*`, a
  // pattern the stored file would match.
  for (const QString &bad : {u"../x"_s, hash.toUpper(), hash.left(10), QString()})
    EXPECT_EQ(blobs.readLocal(bad), std::nullopt) << bad.toStdString();
  // An unfinished copy is no blob.
  const QString other = QString(64, u'a');
  // Opening a file for writing does not create its folder, and nothing has been saved under this
  // hash.
  QDir().mkpath(store.shardDirectory(other));
  QFile partial(store.shardDirectory(other) + u'/' + other + u".png.tmp"_s);
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.write(png);
  // Closing flushes the bytes to disk, so the blob is refused for its ".tmp" ending and not for
  // being empty.
  partial.close();
  EXPECT_EQ(blobs.readLocal(other), std::nullopt);

  // Fetched bytes are kept under their own hash.
  QImage second(10, 10, QImage::Format_ARGB32);
  second.fill(Qt::green);
  QByteArray secondPng;
  QBuffer secondBuffer(&secondPng);
  secondBuffer.open(QIODevice::WriteOnly);
  second.save(&secondBuffer, "PNG");
  const QString secondHash =
      QString::fromLatin1(QCryptographicHash::hash(secondPng, QCryptographicHash::Sha256).toHex());
  // Returns before the save has ended and reports no result, so the test asks again until the
  // bytes can be read.
  blobs.store(secondHash, secondPng);
  waitUntil([&] { return blobs.readLocal(secondHash).has_value(); });

  QObject context;
  NoteTaskImages images(blobs, [] { return static_cast<RootAttachmentTransfer *>(nullptr); }, &context);
  std::optional<std::optional<QImage>> shown;
  images.load(hash, QSize(36, 36), [&shown](std::optional<QImage> result) { shown = result; });
  waitUntil([&] { return shown.has_value(); });
  ASSERT_TRUE(shown->has_value());
  // PNG is lossless and scaling a single flat colour does not change it, so an exact comparison
  // holds.
  EXPECT_EQ((*shown)->pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
}  // namespace tuvo
