/*
 * Exercises the first step an image takes after being picked or pasted, when its header is read
 * and a provisional attachment is made or a rejection given. The fixture writes files into one
 * temporary directory and keeps the attachment store in another, so a picked file and its stored
 * copy can't be confused. The tasks are run to completion through awaitTask, while
 * readImageHeaderNow is called directly. Expected failures are read out of the result variant as
 * an ImageRejection.
 */
#include "attachments/images/image_intake.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_decoding.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "attachments/images/testdata/image_fixtures.h"
#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;
using namespace tuvo::testing;

namespace tuvo {
namespace {

class ImageIntakeTest : public ::testing::Test {
protected:
  // Writes the bytes under the name and returns the full path. The QFile closes when it goes out
  // of scope, so the content is flushed before a test reads the path back.
  QString place(const QString &name, const QByteArray &bytes) {
    const QString path = m_picked.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Leaves the type and the bytes unset, so the reader has to go to the disk and work from the
  // name.
  static PickedFile at(const QString &path) { return {path, std::nullopt, std::nullopt, std::nullopt}; }
  // Gives nullopt for a prepared image, so comparing the result with a rejection fails when the
  // image was accepted.
  static std::optional<ImageRejection> rejectionOf(const ImageHeaderResult &r) {
    if (const auto *why = std::get_if<ImageRejection>(&r)) return *why;
    return std::nullopt;
  }

  QTemporaryDir m_support;
  QTemporaryDir m_picked;
  // Declared after m_support, because members are built in order: the directory exists before the
  // store opens in it and is removed after the store is gone.
  AttachmentStore store{m_support.path()};
};

// The last extension counts, in either case: "a.b.JPEG" is image/jpeg. A missing, empty or
// non-image extension gives application/octet-stream.
TEST(ImageMime, TheExtensionDecidesTheType) {
  const struct {
    const char16_t *name;
    const char16_t *mime;
  } cases[] = {
      {u"a.PNG", u"image/png"},  {u"a.jpg", u"image/jpeg"}, {u"a.b.JPEG", u"image/jpeg"},
      {u"a.webp", u"image/webp"}, {u"a.gif", u"image/gif"},  {u"a.bmp", u"image/bmp"},
      {u"a.tif", u"image/tiff"}, {u"a.tiff", u"image/tiff"}, {u"a.heic", u"image/heic"},
      {u"a.heif", u"image/heif"}, {u"a.pdf", u"application/octet-stream"}, {u"noext", u"application/octet-stream"},
      {u"trailing.", u"application/octet-stream"},
  };
  for (const auto &c : cases) EXPECT_EQ(imageMimeForName(QStringView(c.name)), QString::fromUtf16(c.mime)) << QString::fromUtf16(c.name).toStdString();
}

TEST_F(ImageIntakeTest, TheHeaderStageMakesAPreparingTemplateOrSaysWhyNot) {
  const QByteArray png = encoded(screenshotImage(300, 200), "png");
  const QString undotted = place(u"picture"_s, png);
  // The same PNG bytes as "picture": a name without an extension is accepted on its content, while
  // a .pdf name is refused.
  const QString scan = place(u"scan.pdf"_s, png);
  const QString broken = place(u"broken.png"_s, "not an image");
  const QString empty = place(u"empty.png"_s, {});

  const ImageHeaderResult fromFile = awaitTask(readImageFile(at(undotted)));
  ASSERT_TRUE(std::holds_alternative<PreparedImage>(fromFile));
  const PreparedImage prepared = std::get<PreparedImage>(fromFile);
  const Attachment &t = prepared.templateAttachment;
  ASSERT_TRUE(t.image());
  EXPECT_EQ(t.image()->width, 300);
  EXPECT_EQ(t.image()->height, 200);
  EXPECT_TRUE(t.image()->preparing);
  // Until processing ends the template carries the whole input, so it can be shown before anything
  // is stored.
  EXPECT_EQ(t.image()->pendingBytes, png);
  EXPECT_EQ(t.mime(), u"application/octet-stream"_s);
  EXPECT_EQ(t.bytes(), png.size());
  EXPECT_EQ(t.hash(), sha256Hex(png));
  EXPECT_EQ(t.key().size(), 32);

  // Storing as is keeps the template's hash and key, clears the preparing state and the pending
  // bytes, and makes no preview.
  const Attachment asIs = awaitTask(prepared.storeAsIs(store));
  EXPECT_EQ(asIs.hash(), t.hash());
  EXPECT_EQ(asIs.key(), t.key());
  EXPECT_FALSE(asIs.image()->preparing);
  EXPECT_FALSE(asIs.image()->pendingBytes);
  EXPECT_FALSE(asIs.image()->thumbHash);
  EXPECT_TRUE(awaitTask(store.fileFor(t.hash())));

  EXPECT_EQ(rejectionOf(awaitTask(readImageFile(at(scan)))), ImageRejection::unreadable);
  EXPECT_EQ(rejectionOf(awaitTask(readImageFile(at(broken)))), ImageRejection::unreadable);
  EXPECT_EQ(rejectionOf(awaitTask(readImageFile(at(empty)))), ImageRejection::empty);
  EXPECT_EQ(rejectionOf(awaitTask(readImageFile(at(m_picked.filePath(u"gone.png"_s))))), ImageRejection::unreadable);
  // The path doesn't exist, so success shows that bytes held in memory are used in place of the
  // disk.
  const PickedFile inMemory{u"/nowhere/shot.png"_s, u"image/png"_s, std::nullopt, png};
  const ImageHeaderResult memory = awaitTask(readImageFile(inMemory));
  ASSERT_TRUE(std::holds_alternative<PreparedImage>(memory));
  EXPECT_EQ(std::get<PreparedImage>(memory).mime, u"image/png"_s);
}

TEST_F(ImageIntakeTest, EightyMebibytesPassTheSizeCheckAndOneByteMoreDoesNot) {
  // A real PNG padded after its end: readers stop at the end chunk.
  QByteArray exact = encoded(screenshotImage(40, 30), "png");
  // Pads to exactly the limit, 80 * 1024 * 1024 = 83886080 bytes; the limit itself still passes.
  exact.append(QByteArray(kMaxImageInputBytes - exact.size(), '\0'));
  ASSERT_EQ(exact.size(), 83886080);
  EXPECT_TRUE(std::holds_alternative<PreparedImage>(readImageHeaderNow(exact, u"image/png"_s)));
  exact.append('\0');
  EXPECT_EQ(rejectionOf(readImageHeaderNow(exact, u"image/png"_s)), ImageRejection::tooLarge);
  // A file that large is refused by its size on disk.
  EXPECT_EQ(rejectionOf(awaitTask(readImageFile(at(place(u"huge.png"_s, exact))))), ImageRejection::tooLarge);
}

TEST_F(ImageIntakeTest, APastedImageIsNamedPastedPng) {
  EXPECT_FALSE(awaitTask(readPastedImage([] { return std::optional<QByteArray>(); })));
  EXPECT_FALSE(awaitTask(readPastedImage([] { return std::optional<QByteArray>(QByteArray()); })));
  // The bytes aren't a real image: this step passes them on without decoding them.
  const auto pasted = awaitTask(readPastedImage([] { return std::optional<QByteArray>("png bytes"); }));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->name, u"pasted.png"_s);
  EXPECT_EQ(pasted->bytes, "png bytes");
}

}  // namespace
}  // namespace tuvo
