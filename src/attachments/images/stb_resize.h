#pragma once

// stb's resizer compiled here at full optimisation (stb_resize.c): the distribution's shared
// build is about a third slower on the same pixels. Arguments as stbir_resize_subpixel's,
// for 8-bit channels, clamped edges, Catmull-Rom both ways and linear colour.
#ifdef __cplusplus
extern "C" {
#endif

int tuvoStbResizeCubic(const unsigned char *input, int inputWidth, int inputHeight, int inputStride,
                       unsigned char *output, int outputWidth, int outputHeight, int outputStride, int channels,
                       int alphaChannel, float xScale, float yScale, float xOffset, float yOffset);

#ifdef __cplusplus
}
#endif
