/*
 * libmufflet — removes background noise from speech recordings.
 *
 * The library exports exactly two functions of C linkage, meant to be bound by name at
 * run time (dlopen/dlsym). It keeps no state between calls, starts no threads and takes
 * no locks: tm_clean runs entirely on the caller's thread, and several calls may run at
 * once on different threads with different files.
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
  TM_OK = 0,            /* the output file is complete */
  TM_CANCELLED = 1,     /* the cancel cell was found set; message "cancelled" */
  TM_MODEL_FAILED = 2,  /* the model could not be read, decoded, compiled or checked; "model: ..." */
  TM_INPUT_FAILED = 3,  /* the input could not be opened or read; "input: ..." */
  TM_OUTPUT_FAILED = 4, /* the output could not be created or written; "output: ..." */
  TM_OTHER = 5          /* a bad path argument, a failure while running the model, an internal fault */
};

/*
 * The version of this interface: always 1. A caller uses the library only when the
 * value is 1.
 */
TM_API int32_t tm_abi(void);

/*
 * Cleans one raw PCM recording with an ONNX noise model.
 *
 * model_path:   NUL-terminated UTF-8 path of the ONNX model file.
 * input_path:   NUL-terminated UTF-8 path of the input: signed 16-bit little-endian
 *               mono samples at 16000 Hz, no header. A trailing odd byte is ignored.
 * output_path:  NUL-terminated UTF-8 path of the output, same format, exactly as many
 *               samples as the input. It is written under "<output_path>.part" and
 *               renamed over output_path only when the call succeeds; a failed call
 *               leaves neither file behind and an existing output_path unchanged.
 * progress:     may be NULL. Written after every frame with (done * 10000) / total as
 *               a relaxed atomic 32-bit store; reaches 10000 with the last frame.
 *               Inputs shorter than 1600 samples are not run through the model and
 *               leave the cell untouched.
 * cancel:       may be NULL. Read with a relaxed atomic 32-bit load at the start of
 *               every frame; any non-zero value stops the call with TM_CANCELLED.
 * error_buffer: may be NULL. On failure, receives the message cut to
 *               error_capacity - 1 bytes (possibly inside a multi-byte character) and a
 *               NUL byte. Left untouched on success and when error_capacity is 0.
 * error_capacity: the number of bytes available in error_buffer.
 *
 * Relative paths are relative to the process's working directory. The caller owns all
 * arguments; they must stay valid until the call returns, and the library keeps no
 * pointer after it. A NULL path or one that is not UTF-8 fails with TM_OTHER ("a path
 * is missing", "a path is not UTF-8") before any file is touched.
 *
 * Returns one of the TM_ status codes.
 */
TM_API int32_t tm_clean(const char *model_path, const char *input_path, const char *output_path,
                        int32_t *progress, int32_t *cancel, char *error_buffer, uint64_t error_capacity);

#ifdef __cplusplus
}
#endif

#endif /* MUFFLET_H */
