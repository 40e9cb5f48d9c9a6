// The hook's BGR24 picture written back into a 4:2:0 frame without the scaler, whose general
// path is the slowest part of the hook's round trip.
#pragma once

#include "FFmpegHeaders.h"
#include "common/Picture.h"

namespace kestrel {

// Writes the picture into a YUV420P frame of its size (BT.601, limited range, as the scaler's
// default; each colour sample the mean of its 2x2 pixels). False, with nothing written, for any
// other format or size. With allowAvx2 false the plain build runs even where AVX2 is present.
bool BgrToYuv420p(const TBgrPicture& picture, AVFrame* frame, bool allowAvx2 = true);

} // namespace kestrel
