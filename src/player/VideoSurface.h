// Where the player's display thread sends the pictures it shows.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <cstdint>
#include <memory>

namespace kestrel {

// One shown picture. Nothing writes to the frame once it is wrapped here, so every thread may
// read it and keep it for as long as it likes.
struct TVideoPicture {
    std::shared_ptr<const AVFrame> Frame;
    // Width ÷ height of the drawn picture; the surface fits it into its area with black bars.
    double DisplayAspect = 1.0;
    // Microseconds from the start of the file; -1 for the waveform of a file without video.
    std::int64_t PtsUs = -1;
};
using TVideoPicturePtr = std::shared_ptr<const TVideoPicture>;

struct TSurfaceSize {
    int Width = 0;
    int Height = 0;
};

// Present is called on the player's display thread, Size on any of the player's threads; an
// implementation hands the picture over to its own thread and returns at once.
class IVideoSurface {
public:
    virtual ~IVideoSurface() = default;
    virtual void Present(TVideoPicturePtr picture) = 0;
    virtual TSurfaceSize Size() const = 0;
};

} // namespace kestrel
