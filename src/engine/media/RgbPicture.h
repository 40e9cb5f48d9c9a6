// Converting decoded pictures to and from the BGR24 pictures that hooks and previews draw on.
#pragma once

#include "FFmpegPtr.h"
#include "common/Picture.h"

namespace kestrel {

// Keeps its picture and both scaler contexts between frames; they are made anew only when the
// frames' size or format changes. One per use (hook, preview), on the worker thread.
class TRgbPicture {
public:
    TBgrPicture& Bitmap() { return m_bitmap; }
    // False when the conversion context cannot be made.
    bool FromFrame(const AVFrame* frame);
    // Writes the bitmap back into the frame's own format and size (the frame's buffers are made
    // writable first). False when the conversion context cannot be made.
    bool ToFrame(AVFrame* frame);

private:
    bool prepare(const AVFrame* frame);

    TBgrPicture m_bitmap;
    int m_format = -1;
    SwsPtr m_toRgb;
    SwsPtr m_fromRgb;
};

} // namespace kestrel
