/*
 * Compares the resizer and the direct JPEG decoder with reference results instead of stored
 * pixels: several threads against one, three bytes a pixel against four, and the direct decode
 * against Qt's own reader. The inputs are generated by the fixtures, so they are the same at each
 * run. Pixel comparisons go through one helper that gives the worst byte difference, with one
 * level allowed for rounding. The remaining checks cover what must give nothing: empty sizes, cut
 * streams, other formats and pictures over the pixel cap.
 */
#include "attachments/images/image_resize.h"

#include "attachments/images/jpeg_reader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <gtest/gtest.h>

#include "attachments/images/testdata/image_fixtures.h"

#include <cstdlib>

using namespace tuvo::testing;

namespace tuvo {
namespace {

// The largest difference of any byte of two images of one size and format; -1 when they differ
// in either.
int largestDifference(const QImage &a, const QImage &b) {
  if (a.size() != b.size() || a.format() != b.format()) return -1;
  int worst = 0;
  // Only the bytes that hold pixels are compared: scan lines are padded to four bytes, so a row of
  // 3 pixels at 24 bits has 9 bytes of picture in 12, and the padding may hold anything.
  const int rowBytes = a.width() * a.depth() / 8;
  for (int y = 0; y < a.height(); ++y) {
    const uchar *p = a.constScanLine(y);
    const uchar *q = b.constScanLine(y);
    for (int i = 0; i < rowBytes; ++i) worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
  }
  return worst;
}

// Reads through pixel(), which gives 255 as the alpha of formats that have none, so three-byte
// images pass as well.
bool everyPixelOpaque(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 255) return false;
  return true;
}

// Overwrites the alpha byte of an RGBA picture with a ramp that wraps: x = 10, y = 2 gives 76,
// while x = 36, y = 2 gives 258 & 255 = 2. The jumps from nearly opaque to nearly clear put sharp
// alpha edges inside the strips.
QImage translucentImage(int width, int height) {
  QImage image = photoImage(width, height, true);
  for (int y = 0; y < height; ++y) {
    uchar *row = image.scanLine(y);
    for (int x = 0; x < width; ++x) row[x * 4 + 3] = uchar((x * 7 + y * 3) & 0xff);
  }
  return image;
}

// Each case stresses the split differently: 3200 × 2400 to 600 × 450 draws on more than five
// source rows for each row made, 479 rows do not divide by 5 threads, and 50 rows leave little for
// each of 8.
TEST(ImageResize, StripsOnSeveralThreadsGiveThePixelsOfOne) {
  const struct {
    const char *name;
    QImage source;
    QSize target;
    int threads;
  } cases[] = {
      {"a photo reduced to the stored size", photoImage(2000, 1500), {1600, 1200}, 4},
      {"three bytes a pixel, as JPEGs decode", photoImage(2000, 1500).convertToFormat(QImage::Format_RGB888),
       {1600, 1200}, 4},
      {"to the preview, many source rows a row", photoImage(3200, 2400), {600, 450}, 3},
      {"enlarged, strips of uneven height", photoImage(300, 200), {640, 479}, 5},
      {"translucent pixels", translucentImage(1000, 800), {600, 480}, 4},
      {"more threads than rows allow", photoImage(500, 100), {250, 50}, 8},
      {"a column", photoImage(3, 2000), {1, 1000}, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage one = cubicResize(c.source, c.target.width(), c.target.height(), 1);
    const QImage strips = cubicResize(c.source, c.target.width(), c.target.height(), c.threads);
    ASSERT_EQ(one.size(), c.target);
    EXPECT_LE(largestDifference(one, strips), 1);
    // The upper bound alone would accept -1, so this one catches strips that come back in another
    // size or format.
    EXPECT_GE(largestDifference(one, strips), 0);
    // The automatic choice too, whichever it makes on this machine.
    EXPECT_LE(largestDifference(one, cubicResize(c.source, c.target.width(), c.target.height())), 1);
  }
}

TEST(ImageResize, AnOpaqueImageResizesAsItWouldWithAnAlphaOfFullOrInThreeBytes) {
  const QImage photo = photoImage(1200, 900);
  const QImage opaque = cubicResize(photo, 700, 525);
  // The same pixels with an alpha of 255 throughout: weighting colours by a constant alpha must
  // not change them beyond rounding.
  const QImage viaAlpha = cubicResize(photo.convertToFormat(QImage::Format_ARGB32), 700, 525);
  ASSERT_EQ(opaque.format(), QImage::Format_RGB32);
  EXPECT_LE(largestDifference(opaque, viaAlpha.convertToFormat(QImage::Format_RGB32)), 1);
  EXPECT_TRUE(everyPixelOpaque(opaque));
  const QImage threeBytes = cubicResize(photo.convertToFormat(QImage::Format_RGB888), 700, 525);
  ASSERT_EQ(threeBytes.format(), QImage::Format_RGB888);
  EXPECT_LE(largestDifference(threeBytes.convertToFormat(QImage::Format_RGB32), opaque), 1);
  EXPECT_TRUE(cubicResize(photo, 0, 10).isNull());
  EXPECT_TRUE(cubicResize(QImage(), 10, 10).isNull());
}

// The reference decode. QBuffer wants a byte array it may modify, hence the copy, and the reduced
// size rounds up as libjpeg's does: 1024 at 1/8 is (1024 + 7) / 8 = 128. Converting to RGB888 puts
// grey and colour results in the format the direct decoder gives.
QImage readByQt(const QByteArray &bytes, int denominator) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (denominator > 1) {
    reader.setScaledSize(
        QSize((size.width() + denominator - 1) / denominator, (size.height() + denominator - 1) / denominator));
  }
  return reader.read().convertToFormat(QImage::Format_RGB888);
}

// The sides of the first two cases divide by 8 (1024 × 768 to 128 × 96, 640 × 480 to 80 × 60), so
// they run at 1, 2, 4 and 8. The pixel cap of 1 << 24, about 16.8 million, is far above each
// picture here.
TEST(JpegReader, DecodesAsTheGeneralReaderDoesAtEveryScale) {
  // Where a reduced side does not divide evenly the general reader decodes larger and scales
  // down by its own filter, so those compare at full size only.
  const struct {
    const char *name;
    QByteArray jpeg;
    int largestDenominator;
  } cases[] = {
      {"colour", encoded(photoImage(1024, 768), "jpeg", 90), 8},
      {"grey", encoded(photoImage(640, 480).convertToFormat(QImage::Format_Grayscale8), "jpeg", 85), 8},
      {"colour, odd sides", encoded(photoImage(1001, 757), "jpeg", 90), 1},
      {"tiny", encoded(photoImage(3, 5), "jpeg", 75), 1},
  };
  for (const auto &c : cases) {
    for (int denominator = 1; denominator <= c.largestDenominator; denominator *= 2) {
      SCOPED_TRACE(::testing::Message() << c.name << " at 1/" << denominator);
      const auto direct = decodeJpegDirect(c.jpeg, denominator, 1 << 24);
      ASSERT_TRUE(direct);
      EXPECT_EQ(direct->format(), QImage::Format_RGB888);
      const QImage general = readByQt(c.jpeg, denominator);
      EXPECT_EQ(direct->size(), general.size());
      EXPECT_LE(largestDifference(*direct, general), 1);
      EXPECT_GE(largestDifference(*direct, general), 0);
      EXPECT_TRUE(everyPixelOpaque(*direct));
    }
  }
  // A profile embedded in the JPEG has to come back as the image's colour space.
  QImage wide = photoImage(64, 48);
  wide.setColorSpace(QColorSpace::DisplayP3);
  const auto profiled = decodeJpegDirect(encoded(wide, "jpeg", 90), 1, 1 << 24);
  ASSERT_TRUE(profiled);
  EXPECT_EQ(profiled->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
  // Refers to the odd-sided case by its position, so keep the order of the table. Only the size is
  // checked: 1001 / 8 and 757 / 8 round up to 126 and 95.
  const auto eighth = decodeJpegDirect(cases[2].jpeg, 8, 1 << 24);
  ASSERT_TRUE(eighth);
  EXPECT_EQ(eighth->size(), QSize(126, 95));
}

TEST(JpegReader, LeavesWhatItCannotReadWhollyToTheGeneralReader) {
  const QByteArray jpeg = encoded(photoImage(400, 300), "jpeg", 90);
  EXPECT_FALSE(decodeJpegDirect(jpeg.left(jpeg.size() / 2), 1, 1 << 24)) << "truncated";
  EXPECT_FALSE(decodeJpegDirect(jpeg.left(300), 1, 1 << 24)) << "headers only";
  EXPECT_FALSE(decodeJpegDirect("not a jpeg at all", 1, 1 << 24));
  EXPECT_FALSE(decodeJpegDirect(encoded(photoImage(40, 30), "png"), 1, 1 << 24));
  // 400 × 300 is 120000 pixels: a cap of 119999 refuses the picture and the last check, with the
  // cap at exactly 120000, accepts it, so the limit is inclusive.
  EXPECT_FALSE(decodeJpegDirect(jpeg, 1, 400 * 300 - 1)) << "over the pixel cap";
  EXPECT_FALSE(decodeJpegDirect(jpeg, 3, 1 << 24)) << "not a power of two";
  EXPECT_TRUE(decodeJpegDirect(jpeg, 1, 400 * 300));
}

}  // namespace
}  // namespace tuvo
