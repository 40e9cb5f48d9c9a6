// How each zoom mode fits the cropped source picture into the output frame. The rules work on
// display shapes (stored width × sample aspect ÷ height), so pictures with non-square pixels,
// such as every DVD's, keep their shape.
#pragma once

#include "engine/component/EngineTypes.h"

#include <string>

namespace kestrel {

// A sample aspect ratio; a zero or negative part reads as square pixels.
struct TSampleAspect {
    long Num = 1;
    long Den = 1;
};

struct TZoomSource {
    long Width = 0; // stored pixels
    long Height = 0;
    TSampleAspect Aspect;
    // The user's crop in source pixels.
    long CropTop = 0;
    long CropBottom = 0;
    long CropLeft = 0;
    long CropRight = 0;
};

struct TZoomFrame {
    long Width = 0;
    long Height = 0;
    TSampleAspect Aspect; // of the output's pixels
};

// Sets `FrameSize`, `AspectRatio` and the crop fields of the output as the mode needs them and
// returns the filter chain the mode adds (empty for "full" and "pan"). `AspectRatio` is left as
// it is when the caller has set it (a target preset's display aspect). Modes other than "full",
// "lbox", "pan" and "center" change nothing; the caller makes sure sizes are above 0.
std::string ApplyZoom(const std::string& zoom, const TZoomSource& source, const TZoomFrame& frame,
                      TOutputOptions& output);

// The display aspect of a picture as the engine's "a:b" text: the frame size itself for square
// pixels, else reduced.
std::string DisplayAspectText(long width, long height, TSampleAspect aspect);

} // namespace kestrel
