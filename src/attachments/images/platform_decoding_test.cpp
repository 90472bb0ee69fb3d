/*
 * Follows one generated HEIC picture through the header reader, the platform decoder, the intake
 * into a store and the decode for display, then feeds damaged copies to the same steps. It is
 * skipped when the fixture cannot be encoded on this machine.
 */
#include "attachments/attachment_store.h"
#include "attachments/images/image_decoding.h"
#include "attachments/images/image_intake.h"
#include "attachments/images/image_optimiser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "attachments/images/testdata/heif_fixture.h"
#include "attachments/images/testdata/image_fixtures.h"
#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;
using namespace tuvo::testing;

namespace tuvo {
namespace {

// HEIC reaches the note through the platform decoder: the header stage, the worker's fallback
// and the viewer's decode, and a damaged file is refused at each.
TEST(PlatformDecoding, AHeicPhotoIsReadStoredAndShown) {
  const QByteArray heic = encodedHeic(photoImage(640, 480));
  if (heic.isEmpty()) GTEST_SKIP() << "this libheif has no HEVC encoder to make the fixture";
  // An HEIF file opens with a box of four length bytes, the type ftyp and then the main brand, so
  // bytes 4 to 11 identify it.
  ASSERT_TRUE(heic.mid(4, 8) == "ftypheic" || heic.mid(4, 8) == "ftypmif1") << heic.mid(4, 8).toStdString();

  const auto header = readImageHeaderInfo(heic);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, QSize(640, 480));
  EXPECT_TRUE(header->platform);
  EXPECT_EQ(platformImageSize(heic), QSize(640, 480));
  ASSERT_TRUE(std::holds_alternative<PreparedImage>(readImageHeaderNow(heic, u"image/heic"_s)));

  // This refusal is what makes the intake below depend on the platform decoder.
  EXPECT_FALSE(decodeAndOptimise(heic, u"image/heic"_s)) << "the image codec library does not read HEIC";
  const auto pixels = platformDecode(heic);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(QSize(pixels->width, pixels->height), QSize(640, 480));
  // Four bytes a pixel with no padding between rows, which the index arithmetic of the lambda
  // below relies on.
  EXPECT_EQ(pixels->rgba.size(), 640 * 480 * 4);
  // Lossy, but the same picture: red grows from left to right; every pixel is opaque.
  const auto at = [&](int x, int y, int channel) { return uchar(pixels->rgba[(y * 640 + x) * 4 + channel]); };
  // The fixture's red is x * 200 / 640 plus noise of 0 to 31: at most 33 at x = 8 and at least 196
  // at x = 630, a gap wide enough to survive lossy coding.
  EXPECT_LT(int(at(8, 8, 0)), int(at(630, 8, 0)));
  EXPECT_EQ(at(320, 240, 3), 255);

  // Declared before the store, so the directory is removed only after the store is destroyed.
  QTemporaryDir support;
  AttachmentStore store(support.path());
  const ImageIntakeResult result = awaitTask(prepareImage(heic, u"image/heic"_s, store));
  ASSERT_TRUE(std::holds_alternative<Attachment>(result));
  const Attachment &a = std::get<Attachment>(result);
  ASSERT_TRUE(a.image());
  EXPECT_EQ(QSize(a.image()->width, a.image()->height), QSize(640, 480));
  const auto stored = awaitTask(store.fileFor(a.hash()));
  ASSERT_TRUE(stored);
  QFile file(*stored);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray kept = file.readAll();
  // Whichever encoding is smaller is kept, and it is what the mime says.
  if (a.mime() == u"image/heic"_s) {
    EXPECT_EQ(kept, heic);
  } else {
    EXPECT_TRUE(a.mime() == u"image/jpeg"_s) << a.mime().toStdString();
    EXPECT_TRUE(kept.startsWith("\xFF\xD8"));
  }
  // The kept bytes may be HEIC or JPEG, and both have to decode to the size asked for.
  const auto shown = decodeForDisplay(kept, QSize(320, 240));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), QSize(320, 240));
  const auto whole = decodeForDisplay(heic, std::nullopt);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), QSize(640, 480));

  // The last case overwrites only the four length bytes of the first box, making it claim about 2
  // GB while the rest of the file stays intact.
  const struct {
    const char *name;
    QByteArray bytes;
  } damagedCases[] = {
      {"half the file", heic.left(heic.size() / 2)},
      {"the first 40 bytes", heic.left(40)},
      {"a first box longer than the file", QByteArray(heic).replace(0, 4, "\x7F\xFF\xFF\xF0")},
  };
  for (const auto &[name, damaged] : damagedCases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platformDecode(damaged));
    EXPECT_FALSE(decodeForDisplay(damaged, std::nullopt));
    const ImageIntakeResult refused = awaitTask(prepareImage(damaged, u"image/heic"_s, store));
    EXPECT_TRUE(std::holds_alternative<ImageRejection>(refused));
  }
}

}  // namespace
}  // namespace tuvo
