/*
 * Builds stb's resizer into this file with internal linkage, so its symbols cannot clash with a
 * shared build's, and exposes one call with the filter, edges and colour handling fixed.
 */
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

#include "stb_resize.h"

int tuvoStbResizeCubic(const unsigned char *input, int inputWidth, int inputHeight, int inputStride,
                       unsigned char *output, int outputWidth, int outputHeight, int outputStride, int channels,
                       int alphaChannel, float xScale, float yScale, float xOffset, float yOffset) {
  /* Flags of 0 mean the alpha is not premultiplied, so stb weights colours by it. */
  return stbir_resize_subpixel(input, inputWidth, inputHeight, inputStride, output, outputWidth, outputHeight,
                               outputStride, STBIR_TYPE_UINT8, channels, alphaChannel, 0, STBIR_EDGE_CLAMP,
                               STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM,
                               STBIR_COLORSPACE_LINEAR, 0, xScale, yScale, xOffset, yOffset);
}
