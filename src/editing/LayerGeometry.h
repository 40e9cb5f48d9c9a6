// Where a watermark layer goes when the user drags it or its grips in the picture's pixels.
#pragma once

#include "CropGeometry.h"

namespace kestrel {

// A layer is never dragged smaller than this a side, so its grips stay apart.
inline constexpr int kMinLayerSize = 4;

// The layer after a drag of (dx, dy) picture pixels from where it was at the press. A move keeps
// its size and may leave the picture (the frame clips it when drawn); a grip moves its edges.
// Centred: the opposite edges move the other way, so the centre stays (each half at least
// kMinLayerSize / 2).
TPixelRect DragLayer(const TPixelRect& start, TGrip grip, int dx, int dy, bool centred);

} // namespace kestrel
