// Finding the black bars around a picture and agreeing on them over several samples.
#include "BlackBars.h"

#include <algorithm>
#include <vector>

namespace kestrel {
namespace {

// Video-range black is 16; coding noise and ringing near a bar's edge lift it a little.
constexpr int kBlackMean = 24;
constexpr int kBlackPeak = 40;
// Samples that differ by up to this many pixels on a side still agree (coding blur at the edge).
constexpr int kTolerance = 4;

struct TLineStats {
    int Sum = 0;
    int Peak = 0;
    int Count = 0;
    bool Black() const { return Count > 0 && Sum <= kBlackMean * Count && Peak <= kBlackPeak; }
};

TLineStats row(const std::uint8_t* luma, int linesize, int width, int y) {
    TLineStats stats;
    const std::uint8_t* line = luma + static_cast<std::ptrdiff_t>(y) * linesize;
    for (int x = 0; x < width; ++x) {
        stats.Sum += line[x];
        stats.Peak = std::max<int>(stats.Peak, line[x]);
    }
    stats.Count = width;
    return stats;
}

TLineStats column(const std::uint8_t* luma, int linesize, int x, int top, int bottom) {
    TLineStats stats;
    for (int y = top; y < bottom; ++y) {
        const int value = luma[static_cast<std::ptrdiff_t>(y) * linesize + x];
        stats.Sum += value;
        stats.Peak = std::max(stats.Peak, value);
    }
    stats.Count = bottom - top;
    return stats;
}

int evenDown(int value) {
    return value / 2 * 2;
}

} // namespace

std::optional<TBlackBars> FindBlackBars(const std::uint8_t* luma, int linesize, int width,
                                        int height) {
    if (luma == nullptr || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    int top = 0;
    while (top < height && row(luma, linesize, width, top).Black()) {
        ++top;
    }
    if (top == height) {
        return std::nullopt;
    }
    int bottom = 0;
    while (bottom < height - top && row(luma, linesize, width, height - 1 - bottom).Black()) {
        ++bottom;
    }
    // Columns are judged on the rows between the bars only.
    const int first = top;
    const int last = height - bottom;
    int left = 0;
    while (left < width && column(luma, linesize, left, first, last).Black()) {
        ++left;
    }
    int right = 0;
    while (right < width - left &&
           column(luma, linesize, width - 1 - right, first, last).Black()) {
        ++right;
    }
    return TBlackBars{evenDown(top), evenDown(bottom), evenDown(left), evenDown(right)};
}

std::optional<TBlackBars> AgreedBlackBars(std::span<const TBlackBars> samples, int width,
                                          int height) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const auto agreed = [&](int TBlackBars::*side, int length) {
        int lowest = samples.front().*side;
        int highest = lowest;
        for (const TBlackBars& sample : samples) {
            lowest = std::min(lowest, sample.*side);
            highest = std::max(highest, sample.*side);
        }
        if (highest - lowest > kTolerance || lowest > length / 3) {
            return 0;
        }
        return evenDown(lowest);
    };
    return TBlackBars{agreed(&TBlackBars::Top, height), agreed(&TBlackBars::Bottom, height),
                      agreed(&TBlackBars::Left, width), agreed(&TBlackBars::Right, width)};
}

} // namespace kestrel
