/*
 * Builds test pictures and encoded files in memory: a noisy gradient, a flat layout, an encoder
 * for either, and a hand-assembled PNG whose header promises more than its data holds. The
 * pictures depend only on their arguments, so two calls with the same ones give the same pixels.
 */
#pragma once

// Pictures made for the image tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cstdint>

namespace tuvo::testing {

// Continuous tone: smooth gradients with a little noise, as a camera sees.
inline QImage photoImage(int width, int height, bool alpha = false) {
  QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    uchar *row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // Takes the top five bits of the generator, whose low bits repeat in short cycles. The
      // gradients leave room for the noise: red and green reach at most 199 + 31 = 230 and blue 99
      // + 62 = 161, so the masks never wrap a value.
      const int n = int(seed >> 27);  // 0..31
      const int r = (x * 200 / width + n) & 0xff;
      const int g = (y * 200 / height + n) & 0xff;
      const int b = ((x + y) * 100 / (width + height) + n * 2) & 0xff;
      if (alpha) {
        row[x * 4] = uchar(r), row[x * 4 + 1] = uchar(g), row[x * 4 + 2] = uchar(b), row[x * 4 + 3] = 255;
      } else {
        reinterpret_cast<QRgb *>(row)[x] = qRgb(r, g, b);
      }
    }
  }
  return image;
}

// Flat areas, as a screenshot.
inline QImage screenshotImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, width, 60, QColor(40, 44, 52));
  p.fillRect(0, 60, 200, height - 60, QColor(230, 232, 236));
  p.fillRect(260, 120, 500, 300, QColor(90, 140, 220));
  return image;
}

// A quality of -1 leaves the choice to the format's writer.
inline QByteArray encoded(const QImage &image, const char *format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.write(image);
  return out;
}

inline quint32 pngCrc(QByteArrayView bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    // The cast matters where char is signed: 0x89 would otherwise extend to 0xFFFFFF89 and disturb
    // the upper bits.
    crc ^= quint8(ch);
    // The subtraction gives a mask of all ones when the low bit is set and zero when it is not, so
    // the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG that declares width × height but carries only `padding` bytes of filler: a decoding
// bomb as far as its header goes.
inline QByteArray declaredPng(quint32 width, quint32 height, qsizetype padding) {
  auto chunk = [](const char *type, const QByteArray &data) {
    QByteArray c(4, '\0');
    // The length counts the data alone, while the checksum below covers the type and the data,
    // hence its start at offset 4.
    qToBigEndian<quint32>(quint32(data.size()), c.data());
    c += QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(QByteArrayView(c.constData() + 4, c.size() - 4)), crc.data());
    return c + crc;
  };
  QByteArray ihdr(13, '\0');
  qToBigEndian<quint32>(width, ihdr.data());
  qToBigEndian<quint32>(height, ihdr.data() + 4);
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 6;   // RGBA
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png += chunk("IHDR", ihdr);
  // A lower-case first letter marks a chunk as ancillary, so a decoder that does not know it may
  // skip it.
  png += chunk("zzZz", QByteArray(padding, 'x'));
  // qCompress puts a four-byte length before the zlib stream, which PNG does not have, so it is
  // cut off. The stream unpacks to 1 MiB whatever size is declared; 20000 × 20000 would need about
  // 1.6 billion bytes.
  png += chunk("IDAT", qCompress(QByteArray(1 << 20, '\0'), 9).mid(4));
  png += chunk("IEND", {});
  return png;
}

}  // namespace tuvo::testing
