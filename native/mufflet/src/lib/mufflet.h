/*
 * libmufflet — removes noise from speech recordings.
 *
 * The library exports exactly two functions of C linkage. It keeps no state between
 * calls and starts no threads; tm_clean runs on the caller's thread.
 */
#ifndef MUFFLET_H
#define MUFFLET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MUFFLET_BUILDING)
#define TM_API __attribute__((visibility("default")))
#else
#define TM_API
#endif

/* Status codes returned by tm_clean. */
enum {
  TM_OK = 0,
  TM_CANCELLED = 1,
  TM_MODEL_FAILED = 2,
  TM_INPUT_FAILED = 3,
  TM_OUTPUT_FAILED = 4,
  TM_OTHER = 5
};

/*
 * The interface version. The application uses the library only when this is 1; a
 * build that is not yet complete returns 0.
 */
TM_API int32_t tm_abi(void);

/*
 * Cleans one raw PCM file (signed 16-bit little-endian, mono, 16 kHz, no header) with
 * the ONNX noise model at model_path and writes the result to output_path.
 *
 * progress: may be null; receives 0..10000 after every frame (relaxed 32-bit store).
 * cancel:   may be null; any non-zero value stops the call at the next frame.
 * error_buffer/error_capacity: may be null/0; on failure receives the NUL-terminated
 *           message, cut to error_capacity - 1 bytes. Left untouched on success.
 *
 * Returns one of the TM_ status codes.
 */
TM_API int32_t tm_clean(const char *model_path, const char *input_path, const char *output_path,
                        int32_t *progress, int32_t *cancel, char *error_buffer, uint64_t error_capacity);

#ifdef __cplusplus
}
#endif

#endif /* MUFFLET_H */
