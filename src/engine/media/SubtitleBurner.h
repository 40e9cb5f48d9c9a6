// Picture subtitles (DVD subpictures) drawn into the decoded video at their display times.
#pragma once

#include "FFmpegHeaders.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace kestrel {

// Used on the worker thread of one conversion.
class TSubtitleBurner {
public:
    // A decoded subtitle shown from startUs until endUs (a later subtitle ends it sooner); one
    // without pictures only ends the ones before it.
    void Add(const AVSubtitle& subtitle, std::int64_t startUs, std::int64_t endUs);
    // Blends every subtitle shown at ptsUs into a 4:2:0 YUV picture; false when the picture has
    // another layout (nothing is drawn then).
    bool Draw(AVFrame* frame, std::int64_t ptsUs);
    bool Empty() const { return m_items.empty(); }

    struct TColour {
        std::uint8_t y;
        std::uint8_t u;
        std::uint8_t v;
        std::uint8_t alpha;
    };

private:
    struct TRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<TColour> pixels; // row by row
    };
    struct TItem {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::vector<TRect> rects;
    };
    std::deque<TItem> m_items;
};

} // namespace kestrel
