#include "app/views/note_task_images.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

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

  std::optional<std::optional<QImage>> shown;
  images.load(hash, QSize(36, 36), [&shown](std::optional<QImage> result) { shown = result; });
  QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 2000);
  ASSERT_TRUE(shown->has_value());
  EXPECT_GE((*shown)->height(), 36) << "decoded to cover the square";

  std::optional<std::optional<QImage>> missing;
  images.load(u"0000"_s, QSize(36, 36), [&missing](std::optional<QImage> result) { missing = result; });
  QTRY_VERIFY_WITH_TIMEOUT(missing.has_value(), 2000);
  EXPECT_FALSE(missing->has_value()) << "the thumbnail shows its placeholder";
}

}  // namespace
}  // namespace tuvo
