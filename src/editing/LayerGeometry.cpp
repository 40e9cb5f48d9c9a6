// Where a watermark layer goes when the user drags it or its grips in the picture's pixels.
#include "LayerGeometry.h"

#include <algorithm>

namespace kestrel {
namespace {

// One axis: which of the two edges the grip holds.
struct TAxisGrip {
    bool Low = false;
    bool High = false;
};

TAxisGrip horizontal(TGrip grip) {
    return {grip == TGrip::TopLeft || grip == TGrip::Left || grip == TGrip::BottomLeft,
            grip == TGrip::TopRight || grip == TGrip::Right || grip == TGrip::BottomRight};
}

TAxisGrip vertical(TGrip grip) {
    return {grip == TGrip::TopLeft || grip == TGrip::Top || grip == TGrip::TopRight,
            grip == TGrip::BottomLeft || grip == TGrip::Bottom || grip == TGrip::BottomRight};
}

void resizeAxis(int& low, int& size, TAxisGrip held, int delta, bool centred) {
    if (!held.Low && !held.High) {
        return;
    }
    if (centred) {
        // Twice the centre stays put; the size changes by twice the drag.
        const int grow = held.High ? delta : -delta;
        const int doubledCentre = 2 * low + size;
        const int half = std::max((size + 2 * grow) / 2, kMinLayerSize / 2);
        size = 2 * half;
        low = (doubledCentre - size) / 2;
        return;
    }
    if (held.Low) {
        const int high = low + size;
        low = std::min(low + delta, high - kMinLayerSize);
        size = high - low;
    } else {
        size = std::max(size + delta, kMinLayerSize);
    }
}

} // namespace

TPixelRect DragLayer(const TPixelRect& start, TGrip grip, int dx, int dy, bool centred) {
    TPixelRect moved = start;
    if (grip == TGrip::Move) {
        moved.Left += dx;
        moved.Top += dy;
        return moved;
    }
    resizeAxis(moved.Left, moved.Width, horizontal(grip), dx, centred);
    resizeAxis(moved.Top, moved.Height, vertical(grip), dy, centred);
    return moved;
}

} // namespace kestrel
