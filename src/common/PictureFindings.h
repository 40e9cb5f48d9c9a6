// What looking at a source's pictures before converting it found: its black bars and how its
// fields are laid out.
#pragma once

#include <optional>

namespace kestrel {

// Pixels of black on each side of a picture; all even.
struct TBlackBars {
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;

    bool Any() const { return Top > 0 || Bottom > 0 || Left > 0 || Right > 0; }
    bool operator==(const TBlackBars&) const = default;
};

enum class TFieldCadence {
    Unknown,      // not looked at, or nothing could be decoded
    Progressive,  // whole pictures
    Interlaced,   // the decoder marks pictures as interlaced
    SoftTelecine, // film pictures whose flags repeat fields to make NTSC video rate
    HardTelecine, // film made into NTSC video by repeating fields in the pictures themselves
};

const char* CadenceName(TFieldCadence cadence);

struct TPictureFindings {
    std::optional<TBlackBars> Bars; // nothing: not looked for, or the pictures said nothing
    TFieldCadence Cadence = TFieldCadence::Unknown;
};

} // namespace kestrel
