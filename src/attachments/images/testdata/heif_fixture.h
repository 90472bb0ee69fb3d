/*
 * Encodes a QImage as HEIC in memory: the pixels are copied into a libheif image, encoded, and
 * written through a callback that appends to a byte array. Any failing step gives an empty array,
 * which a test can take as the sign to skip.
 */
#pragma once

// HEIC pictures encoded at test time by the platform decoder's own library (its HEVC encoder),
// so no binary fixture is kept. Empty when the library was built without an encoder.
#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

#include <cstring>

namespace tuvo::testing {

// libheif's write callback; userdata is the byte array given to heif_context_write, and appending
// keeps the output whole if it arrives in several pieces.
inline heif_error heifAppend(heif_context *, const void *data, size_t size, void *userdata) {
  static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

inline QByteArray encodedHeic(const QImage &picture, int quality = 60) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  heif_context *context = heif_context_alloc();
  heif_encoder *encoder = nullptr;
  heif_image *image = nullptr;
  heif_image_handle *handle = nullptr;
  QByteArray out;
  // The chain stops at the first failure, leaving later pointers null, so the cleanup below
  // releases only what was made.
  bool ok =
      heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
      heif_encoder_set_lossy_quality(encoder, quality).code == heif_error_Ok &&
      heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
          heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
  if (ok) {
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y) {
      // Copied row by row because libheif's stride and QImage's padding may both differ from width
      // × 3.
      std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    heif_writer writer{1, heifAppend};
    ok = heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok &&
         heif_context_write(context, &writer, &out).code == heif_error_Ok;
  }
  if (handle) heif_image_handle_release(handle);
  if (image) heif_image_release(image);
  if (encoder) heif_encoder_release(encoder);
  heif_context_free(context);
  // Bytes already written before a failure are dropped.
  return ok ? out : QByteArray();
}

}  // namespace tuvo::testing
