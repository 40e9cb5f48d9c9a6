/* A frame-hook library for the tests: inverts the first plane (the luma of YUV pictures). */
#include "engine/component/kestrel_vhook.h"

static int configured;

int Configure(void** context, int argc, char** argv) {
    (void)argc;
    (void)argv;
    *context = &configured;
    configured = 1;
    return 0;
}

void Process(void* context, uint8_t* data[4], int linesize[4], int pix_fmt, int width,
             int height, int64_t pts) {
    (void)context;
    (void)pix_fmt;
    (void)pts;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = data[0] + (long)y * linesize[0];
        for (int x = 0; x < width; ++x) {
            row[x] = (uint8_t)(255 - row[x]);
        }
    }
}

void Release(void* context) {
    (void)context;
}
