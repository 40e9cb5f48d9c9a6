// Finding the black bars around a picture from its brightness plane, and agreeing on them over
// several sample pictures.
#pragma once

#include "common/PictureFindings.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kestrel {

// The bars of one 8-bit brightness plane (video range, black at 16), or nothing when the whole
// picture is dark and says nothing about bars (a fade, a night shot).
std::optional<TBlackBars> FindBlackBars(const std::uint8_t* luma, int linesize, int width,
                                        int height);

// The bars all samples show. A side on which the samples differ by more than a few pixels (a
// dark scene that reaches the edge in some of them) is not cropped, and no side loses more than
// a third of the picture; nothing when no sample said anything.
std::optional<TBlackBars> AgreedBlackBars(std::span<const TBlackBars> samples, int width,
                                          int height);

} // namespace kestrel
