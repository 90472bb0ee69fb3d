/*
 * Decodes a JPEG with libjpeg straight into the scan lines of a QImage, optionally reduced by the
 * decoder itself. The entry point sets up the error handlers and the decoder, hands over to a
 * helper that does the reading, and then destroys the decoder whichever way the helper ended. A
 * fatal libjpeg error jumps back into the helper, so the state both share is owned by the entry
 * point. The colour profile is gathered during the read and attached at the end.
 */
#include "attachments/images/jpeg_reader.h"

#include "attachments/images/image_resize.h"

#include <QColorSpace>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>

#include <jpeglib.h>

namespace tuvo {

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, and the error
// handler casts that to the whole struct to find the jump buffer.
struct JpegReaderError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that its error_exit handler does not return, so control leaves by the long
// jump.
[[noreturn]] void jpegReaderFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegReaderError *>(info->err)->jump, 1);
}

// Nothing is printed; a warning (a damaged or cut stream) is counted, and one refuses the read.
void jpegReaderQuiet(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// Everything that must survive a long jump lives outside the function that sets it.
struct JpegReadState {
  jpeg_decompress_struct info{};
  JpegReaderError error{};
  QImage image;
  QByteArray icc;
};

bool readJpegInto(JpegReadState &state, const QByteArray &bytes, int denominator, qint64 maxPixels) {
  // Comes before the calls below that may fail: a fatal error in one of them returns here a second
  // time with 1, and the read is refused.
  if (setjmp(state.error.jump)) return false;
  jpeg_mem_src(&state.info, reinterpret_cast<const unsigned char *>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  // The colour profile travels with the pixels, as the general reader gives it.
  jpeg_save_markers(&state.info, JPEG_APP0 + 2, 0xFFFF);
  if (jpeg_read_header(&state.info, TRUE) != JPEG_HEADER_OK) return false;
  const J_COLOR_SPACE space = state.info.jpeg_color_space;
  if (space != JCS_YCbCr && space != JCS_GRAYSCALE && space != JCS_RGB) return false;
  if (state.info.image_width == 0 || state.info.image_height == 0 ||
      qint64(state.info.image_width) * state.info.image_height > maxPixels) {
    return false;
  }
  state.info.scale_num = 1;
  state.info.scale_denom = unsigned(denominator);
  state.info.out_color_space = JCS_RGB;  // QImage::Format_RGB888's bytes
  // Works out the reduced size before decoding starts, so the image can be allocated first; 1001
  // pixels at 1/8 give 126.
  jpeg_calc_output_dimensions(&state.info);
  state.image = allocateImage(int(state.info.output_width), int(state.info.output_height), QImage::Format_RGB888);
  if (state.image.isNull()) return false;
  jpeg_start_decompress(&state.info);
  if (state.info.output_components != 3 || int(state.info.output_width) != state.image.width() ||
      int(state.info.output_height) != state.image.height()) {
    return false;
  }
  while (state.info.output_scanline < state.info.output_height) {
    JSAMPROW rows[4];
    const int line = int(state.info.output_scanline);
    const int count = std::min(4, state.image.height() - line);
    for (int i = 0; i < count; ++i) rows[i] = state.image.scanLine(line + i);
    // May deliver fewer rows than asked for. The library advances output_scanline by the number it
    // wrote, and the loop takes its next line from there.
    if (jpeg_read_scanlines(&state.info, rows, JDIMENSION(count)) == 0) return false;
  }
  JOCTET *profile = nullptr;
  unsigned int profileBytes = 0;
  if (jpeg_read_icc_profile(&state.info, &profile, &profileBytes) && profile) {
    // The library allocates the profile with malloc and leaves it to the caller, so it is copied
    // and freed here.
    state.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileBytes));
    std::free(profile);
  }
  jpeg_finish_decompress(&state.info);
  return state.error.manager.num_warnings == 0;
}

}  // namespace

std::optional<QImage> decodeJpegDirect(const QByteArray &bytes, int denominator, qint64 maxPixels) {
  if (bytes.size() < 4 || (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)) {
    return std::nullopt;
  }
  JpegReadState state;
  // The error manager has to be in place before the decoder is created, since creation already
  // reports through it.
  state.info.err = jpeg_std_error(&state.error.manager);
  state.error.manager.error_exit = jpegReaderFailed;
  state.error.manager.emit_message = jpegReaderQuiet;
  jpeg_create_decompress(&state.info);
  const bool ok = readJpegInto(state, bytes, denominator, maxPixels);
  jpeg_destroy_decompress(&state.info);
  if (!ok || state.image.isNull()) return std::nullopt;
  if (!state.icc.isEmpty()) state.image.setColorSpace(QColorSpace::fromIccProfile(state.icc));
  return std::move(state.image);
}

}  // namespace tuvo
