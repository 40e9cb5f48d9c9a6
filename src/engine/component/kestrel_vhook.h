/* The interface of frame-hook libraries for the "vhook" option: a shared library that exports
 * these three functions under the names "Configure", "Process" and "Release". */
#ifndef KESTREL_VHOOK_H
#define KESTREL_VHOOK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called once when the option is applied, with the words after the library's name (argv[0] is
 * the library's own name). Stores whatever it needs in *context. Returns 0 on success. */
typedef int (*KestrelHookConfigure)(void** context, int argc, char** argv);

/* Called for every decoded video picture, which it may change in place. pix_fmt is FFmpeg's
 * pixel format number, pts the picture's time in microseconds. */
typedef void (*KestrelHookProcess)(void* context, uint8_t* data[4], int linesize[4], int pix_fmt,
                                   int width, int height, int64_t pts);

/* Called once when the task no longer needs the hook. */
typedef void (*KestrelHookRelease)(void* context);

#ifdef __cplusplus
}
#endif

#endif
