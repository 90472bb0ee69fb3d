/*
 * Turns the bytes of an image into the form that is stored, along with an optional small preview.
 * prepareImage drives it: it checks the input size, decodes and optimises on a worker thread,
 * tries the platform decoder if the first one gives nothing, then saves the results and builds the
 * attachment. Both decoders end in optimiseDecoded, which picks the bytes to keep and derives the
 * preview from the same pixels. The worker steps share no state; the store is touched after they
 * finish.
 */
#include "attachments/images/image_optimiser.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_resize.h"
#include "core/log.h"

#include <QBuffer>
#include <QFuture>
#include <QImageWriter>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A negative quality leaves the writer's default in place. A failed write returns an empty array
// rather than partial output, and callers test for that.
QByteArray encodeImage(const QImage &image, const char *format, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return {};
  return out;
}

QByteArray encodeAs(const QImage &image, ImageKind kind) {
  return kind == ImageKind::photo ? encodeImage(image, "jpeg", kStoredJpegQuality) : encodeImage(image, "png", -1);
}

}  // namespace

// Scales one side by target / longest: 3000 in a 4000 px wide image becomes 3000 * 3200 / 4000 =
// 2400. The floor of 1 keeps thin images valid: 1 px of a 1000 px line at target 600 gives 0.6,
// and 0.2 would otherwise round to 0.
int scaledSide(int side, int target, int longest) {
  return std::max(int(std::lround(double(side) * target / longest)), 1);
}

bool hasTransparency(const QImage &image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage rgba = inWorkingFormat(image);
  for (int y = 0; y < rgba.height(); ++y) {
    // Both working formats that have alpha, ARGB32 in little-endian memory and RGBA8888, keep it
    // in the fourth byte of a pixel, so one offset serves them both.
    const uchar *row = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width(); ++x)
      if (row[x * 4 + 3] < 255) return true;
  }
  return false;
}

// Samples a grid of about 20,000 points and compares each with its neighbour one step to the
// right. Flat areas give many equal pairs and mark a graphic; many different colours mark a photo.
// With 20,000 samples, more than 5,000 equal pairs make a graphic; otherwise 2,000 or more
// distinct colours make a photo.
ImageKind classifyImage(const QImage &image) {
  const qint64 w = image.width();
  const qint64 h = image.height();
  if (w <= 1 || h <= 1) return ImageKind::graphic;
  const QImage rgba = inWorkingFormat(image);
  // A 3200 x 2400 image gives sqrt(384), so a step of 19. Small images would give 0, which would
  // never advance the loops, hence the minimum of 1.
  const qint64 step = std::max<qint64>(qint64(std::floor(std::sqrt(double(w * h) / 20000.0))), 1);
  // The mask drops alpha, so pixels are compared by colour alone.
  auto rgbAt = [&rgba](qint64 x, qint64 y) { return quint32(rgba.pixel(int(x), int(y))) & 0xFFFFFFu; };
  QSet<quint32> colours;
  qint64 samples = 0;
  qint64 equal = 0;
  for (qint64 y = 0; y < h; y += step) {
    for (qint64 x = 0; x + step < w; x += step) {
      const quint32 a = rgbAt(x, y);
      const quint32 b = rgbAt(x + step, y);
      colours.insert(a);
      ++samples;
      if (a == b) ++equal;
    }
  }
  // A very narrow image can have no pair at all: 2 x 40000 gives a step of 2, which already leaves
  // the row. Returning here avoids dividing by zero.
  if (samples == 0) return ImageKind::graphic;
  if (double(equal) / double(samples) > 0.25) return ImageKind::graphic;
  if (double(colours.size()) / double(samples) >= 0.1) return ImageKind::photo;
  return ImageKind::graphic;
}

EncodedImage optimiseImage(const QImage &image, int frameCount, const QByteArray &bytes, const QString &mime,
                           QSize sourceSize, QImage *workingOut) {
  // The sizes the header declares: a JPEG may have been decoded at a reduced scale.
  const int w = sourceSize.isValid() ? sourceSize.width() : image.width();
  const int h = sourceSize.isValid() ? sourceSize.height() : image.height();
  const int longest = std::max(w, h);
  const bool tooBig = longest > kLongestStoredSide;
  // Re-encoding would keep a single frame, so an animation within the size limit keeps its bytes.
  // workingOut stays untouched here, and optimiseDecoded relies on that to tell the cases apart.
  if (frameCount >= 2 && !tooBig) return {bytes, mime, w, h, ImageKind::graphic, false, false};
  QImage working = image;
  if (tooBig) {
    working = cubicResize(image, scaledSide(w, kLongestStoredSide, longest), scaledSide(h, kLongestStoredSide, longest));
  } else if (image.size() != QSize(w, h)) {
    // The decoder may have returned fewer pixels than the header declares; the image is brought
    // back to the declared size so that pixels and reported dimensions agree.
    working = cubicResize(image, w, h);
  }
  const ImageKind kind = hasTransparency(working) ? ImageKind::graphic : classifyImage(working);
  const QByteArray encoded = encodeAs(working, kind);
  // Handed out before the choice below, so the preview has its pixels even when the original bytes
  // are kept.
  if (workingOut) *workingOut = working;
  // An oversized image takes the new encoding even if it has more bytes, since its dimensions had
  // to shrink. Otherwise it must be strictly smaller; a tie keeps the input. An empty encoding
  // means failure and also keeps the input.
  if (!encoded.isEmpty() && (tooBig || encoded.size() < bytes.size())) {
    return {encoded, kind == ImageKind::photo ? u"image/jpeg"_s : u"image/png"_s, working.width(), working.height(),
            kind, tooBig, true};
  }
  return {bytes, mime, w, h, kind, false, false};
}

std::optional<EncodedImage> makePreview(const QImage &image, qint64 storedBytes) {
  const int w = image.width();
  const int h = image.height();
  const int longest = std::max(w, h);
  // Both conditions must hold: at least 98304 stored bytes and a longest side above 600 px.
  if (storedBytes < kPreviewThresholdBytes || longest <= kPreviewSide) return std::nullopt;
  const QImage small = cubicResize(image, scaledSide(w, kPreviewSide, longest), scaledSide(h, kPreviewSide, longest));
  if (small.isNull()) return std::nullopt;
  // A single translucent pixel may vanish in the resampling; the picture stays transparent.
  const bool transparent = hasTransparency(small) || hasTransparency(image);
  const QByteArray bytes = transparent ? encodeImage(small, "png", -1) : encodeImage(small, "jpeg", kPreviewJpegQuality);
  if (bytes.isEmpty()) return std::nullopt;
  return EncodedImage{bytes,         transparent ? u"image/png"_s : u"image/jpeg"_s,
                      small.width(), small.height(),
                      transparent ? ImageKind::graphic : ImageKind::photo,
                      true,          true};
}

OptimisedImage optimiseDecoded(const QByteArray &bytes, const QString &mime, const QImage &image, int frameCount,
                               QSize sourceSize) {
  QImage working;
  const EncodedImage chosen = optimiseImage(image, frameCount, bytes, mime, sourceSize, &working);
  // The preview is made from the pixels just encoded rather than from a second decode of
  // their encoding: the same picture, without the decode's time.
  std::optional<QImage> pictured;
  if (!working.isNull()) {
    // Null working pixels mean that an animation was kept or a resize failed. The decoded image
    // then stands in, provided it has the full declared size.
    pictured = working;
  } else if (!sourceSize.isValid() || image.size() == sourceSize) {
    pictured = image;
  }
  std::optional<QByteArray> preview;
  if (pictured) {
    if (auto made = makePreview(*pictured, chosen.bytes.size())) preview = made->bytes;
  }
  return {chosen.bytes, chosen.mime, chosen.width, chosen.height, chosen.kind, chosen.reencoded, preview};
}

std::optional<OptimisedImage> decodeAndOptimise(const QByteArray &bytes, const QString &mime) {
  const auto decoded = decodeFirstFrame(bytes, kLongestStoredSide);
  if (!decoded) return std::nullopt;
  return optimiseDecoded(bytes, mime, decoded->image, decoded->frameCount, decoded->sourceSize);
}

std::optional<OptimisedImage> platformDecodeAndOptimise(const QByteArray &bytes, const QString &mime) {
  const auto pixels = platformDecode(bytes);
  if (!pixels) return std::nullopt;
  // This constructor borrows the buffer, so copy() gives the image pixels of its own. No source
  // size is passed on below: these dimensions count as the declared ones.
  const QImage image = QImage(reinterpret_cast<const uchar *>(pixels->rgba.constData()), pixels->width,
                              pixels->height, pixels->width * 4, QImage::Format_RGBA8888)
                           .copy();
  return optimiseDecoded(bytes, mime, image, pixels->frameCount);
}

QCoro::Task<std::optional<OptimisedImage>> runImageWork(std::function<std::optional<OptimisedImage>()> job) {
  try {
    QFuture<std::optional<OptimisedImage>> work = QtConcurrent::run(std::move(job));
    // QFuture rethrows the job's exception at the co_await, so the await has to stay inside the
    // try.
    co_return co_await work;
  } catch (const std::exception &e) {
    logFailure(u"image compression failed: "_s, e);
  } catch (...) {
    logFailure(u"image compression failed: "_s, u"unknown error"_s);
  }
  co_return std::nullopt;
}

// The bytes and type are taken by value because the coroutine outlives the call expression; the
// store is a reference and must live until the task ends.
QCoro::Task<ImageIntakeResult> prepareImage(QByteArray bytes, QString mime, AttachmentStore &store,
                                            std::optional<QByteArray> key) {
  if (bytes.isEmpty()) co_return ImageRejection::empty;
  if (bytes.size() > kMaxImageInputBytes) co_return ImageRejection::tooLarge;
  // Named jobs: GCC 12 destroys a lambda temporary inside a co_await expression twice.
  std::function<std::optional<OptimisedImage>()> byLibrary = [bytes, mime] { return decodeAndOptimise(bytes, mime); };
  std::function<std::optional<OptimisedImage>()> byPlatform = [bytes, mime] {
    return platformDecodeAndOptimise(bytes, mime);
  };
  std::optional<OptimisedImage> optimised = co_await runImageWork(std::move(byLibrary));
  if (!optimised) {
    optimised = co_await runImageWork(std::move(byPlatform));
  }
  if (!optimised) co_return ImageRejection::unreadable;
  QString hash;
  std::optional<QString> thumb;
  try {
    hash = co_await store.saveBytes(optimised->bytes);
    // The image is saved first. If the preview's save throws, the hash is already set and the
    // attachment goes out without a preview; if the first save throws, the empty hash leads to a
    // rejection.
    if (optimised->previewBytes) thumb = co_await store.saveBytes(*optimised->previewBytes);
  } catch (const std::exception &e) {
    logFailure(u"could not store the image: "_s, e);
  }
  if (hash.isEmpty()) co_return ImageRejection::unreadable;
  ImageAttachment image;
  image.width = optimised->width;
  image.height = optimised->height;
  image.thumbHash = thumb;
  image.widthFactor = 1.0;
  co_return Attachment(0, hash, key ? *key : randomBytes32(), optimised->mime, optimised->bytes.size(), std::nullopt,
                       image);
}

}  // namespace tuvo
