// Subpicture units of a DVD title read out of its program-stream sectors, and written back as
// sectors of their own: a rip that starts inside a subtitle's display gets that subtitle again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel::dvd {

inline constexpr int kSectorBytes = 2048;

// One PES packet of a subpicture stream.
struct TSubpicturePacket {
    bool HasPts = false;  // only a unit's first packet carries one
    std::int64_t Pts = 0; // 90 kHz
    std::vector<std::uint8_t> Payload;
};

// A whole subpicture unit: its size field, pixels and display control sequences.
struct TSubpictureUnit {
    std::int64_t Pts = 0; // 90 kHz
    std::vector<std::uint8_t> Data;
};

// The bytes before a sector's first packet: its pack header, or the whole sector when it is not
// a pack.
int PackHeaderLength(const std::uint8_t* sector);

// Appends the packets of subpicture stream `stream` (0x20..0x3F) found in one sector.
void CollectSubpicturePackets(const std::uint8_t* sector, int stream,
                              std::vector<TSubpicturePacket>& packets);

// The presentation start of a video object unit when the sector is its navigation pack.
std::optional<std::int64_t> NavigationStartPts(const std::uint8_t* sector);

// The complete units the packets hold, in order; a unit cut off by the next one is left out.
std::vector<TSubpictureUnit> AssembleUnits(const std::vector<TSubpicturePacket>& packets);

// How long after its start the unit stops being shown, in 90 kHz ticks; none when it shows until
// the next unit replaces it.
std::optional<std::int64_t> DisplayTicks(const TSubpictureUnit& unit);

// Of the units found before a range (in stream order), what must be delivered at its start: the
// last one that started before it, moved to the range's start when it is still shown then, and
// any that start later.
std::vector<TSubpictureUnit> UnitsShownAt(const std::vector<TSubpictureUnit>& before,
                                          std::int64_t rangeStartPts);

// The units as sectors of subpicture stream `stream`, each pack with `packHeader`'s clock (the
// first 14 bytes of an MPEG-2 pack).
std::vector<std::uint8_t> UnitSectors(const std::vector<TSubpictureUnit>& units, int stream,
                                      const std::uint8_t* packHeader);

} // namespace kestrel::dvd
