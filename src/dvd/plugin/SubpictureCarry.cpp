// Subpicture units of a DVD title read out of its program-stream sectors, and written back as
// sectors of their own.
#include "dvd/plugin/SubpictureCarry.h"

#include <algorithm>
#include <cstring>

namespace kestrel::dvd {
namespace {

// The MPEG-2 pack header size with no stuffing; PackHeaderLength adds the stuffing count from the
// low 3 bits of byte 13, and UnitSectors clears those bits so every written packet starts right
// here.
constexpr int kPackHeader = 14;            // an MPEG-2 pack header without stuffing
// A delay of 100 units means 102400 ticks, about 1.14 s at 90 kHz.
constexpr std::int64_t kDelayTicks = 1024; // a control sequence's delay unit in 90 kHz ticks

int be16(const std::uint8_t* bytes) {
    return (bytes[0] << 8) | bytes[1];
}

void putBe16(std::uint8_t* bytes, int value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

// Joins the 33-bit PTS from its five bytes, skipping the marker bits: 3 bits of byte 0, all of
// byte 1, 7 of byte 2, all of byte 3 and 7 of byte 4.
std::int64_t readPts(const std::uint8_t* bytes) {
    return (static_cast<std::int64_t>((bytes[0] >> 1) & 7) << 30) |
           (static_cast<std::int64_t>(bytes[1]) << 22) |
           (static_cast<std::int64_t>(bytes[2] >> 1) << 15) |
           (static_cast<std::int64_t>(bytes[3]) << 7) | (bytes[4] >> 1);
}

// The inverse of readPts: 0x21 gives byte 0 the PTS-only prefix 0010 and its marker bit, and bytes
// 2 and 4 get their low marker bits set.
void writePts(std::uint8_t* bytes, std::int64_t pts) {
    bytes[0] = static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E));
    bytes[1] = static_cast<std::uint8_t>(pts >> 22);
    bytes[2] = static_cast<std::uint8_t>(((pts >> 14) & 0xFE) | 1);
    bytes[3] = static_cast<std::uint8_t>(pts >> 7);
    bytes[4] = static_cast<std::uint8_t>(((pts << 1) & 0xFE) | 1);
}

// Walks a unit's display control sequences: visit(offset of the sequence, whether it stops the
// display). Stops at the last sequence (which points at itself) or at anything malformed.
template <class Visit>
void forEachSequence(const std::vector<std::uint8_t>& data, Visit visit) {
    // Fewer than 4 bytes hold neither the unit size nor the first sequence's offset.
    if (data.size() < 4) {
        return;
    }
    // The unit's declared size, never more than the bytes held.
    const std::size_t size = std::min<std::size_t>(be16(data.data()), data.size());
    std::size_t offset = static_cast<std::size_t>(be16(data.data() + 2));
    // Each sequence's 4-byte header (its delay, then the next sequence's offset) must lie within
    // the size; at most 256 sequences are walked.
    for (int guard = 0; guard < 256 && offset + 4 <= size; ++guard) {
        bool stops = false;
        // A sequence's commands follow its delay and next-offset fields and end at 0xFF.
        std::size_t command = offset + 4;
        while (command < size && data[command] != 0xFF) {
            const std::uint8_t code = data[command];
            if (code <= 0x02) {
                stops = stops || code == 0x02;
                command += 1;
            } else if (code == 0x03 || code == 0x04) {
                command += 3;
            } else if (code == 0x05) {
                command += 7;
            } else if (code == 0x06) {
                command += 5;
            } else if (code == 0x07 && command + 3 <= size) {
                command += 1 + static_cast<std::size_t>(be16(data.data() + command + 1));
            } else {
                break; // a command we cannot step over
            }
        }
        // Called even when a command could not be stepped over, with what was seen so far.
        visit(offset, stops);
        const std::size_t next = static_cast<std::size_t>(be16(data.data() + offset + 2));
        // A next offset equal to or before this one marks the last sequence.
        if (next <= offset) {
            return;
        }
        offset = next;
    }
}

} // namespace

// Not a pack start code: the whole sector is skipped, so the packet loops of the callers never
// start.
int PackHeaderLength(const std::uint8_t* sector) {
    if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA) {
        return kSectorBytes;
    }
    // Byte 4's top bits 01 mark an MPEG-2 pack; anything else is read as a 12-byte MPEG-1 pack.
    return (sector[4] & 0xC0) == 0x40 ? kPackHeader + (sector[13] & 7) : 12;
}

void CollectSubpicturePackets(const std::uint8_t* sector, int stream,
                              std::vector<TSubpicturePacket>& packets) {
    int position = PackHeaderLength(sector);
    // Packets are walked by start code until something else or the sector's end.
    while (position + 9 <= kSectorBytes && sector[position] == 0 && sector[position + 1] == 0 &&
           sector[position + 2] == 1) {
        const std::uint8_t* packet = sector + position;
        const int length = be16(packet + 4);
        // A packet running past the sector ends the walk; nothing after it is trusted.
        if (position + 6 + length > kSectorBytes) {
            return;
        }
        const int headerLength = packet[8];
        const int idAt = 9 + headerLength;
        // Private stream 1 with the MPEG-2 marker bits 10; the substream id is the first byte
        // after the PES header and must lie inside the packet.
        if (packet[3] == 0xBD && (packet[6] & 0xC0) == 0x80 && idAt < 6 + length &&
            packet[idAt] == stream) {
            TSubpicturePacket found;
            // The PTS flag alone is not enough: the header must also hold its 5 bytes.
            found.HasPts = (packet[7] & 0x80) != 0 && headerLength >= 5;
            if (found.HasPts) {
                found.Pts = readPts(packet + 9);
            }
            found.Payload.assign(packet + idAt + 1, packet + 6 + length);
            packets.push_back(std::move(found));
        }
        position += 6 + length;
    }
}

// Only a private stream 2 packet is looked at; the first one whose substream byte is 0 gives the
// answer.
std::optional<std::int64_t> NavigationStartPts(const std::uint8_t* sector) {
    int position = PackHeaderLength(sector);
    while (position + 6 <= kSectorBytes && sector[position] == 0 && sector[position + 1] == 0 &&
           sector[position + 2] == 1) {
        const std::uint8_t* packet = sector + position;
        const int length = be16(packet + 4);
        // Private stream 2 starting with substream 0 is the presentation control information;
        // its start time follows 12 bytes of addresses and flags.
        if (packet[3] == 0xBF && length >= 17 && position + 6 + length <= kSectorBytes &&
            packet[6] == 0x00) {
            const std::uint8_t* time = packet + 7 + 12;
            return (static_cast<std::int64_t>(time[0]) << 24) | (time[1] << 16) | (time[2] << 8) |
                   time[3];
        }
        position += 6 + length;
    }
    return std::nullopt;
}

// A packet with a PTS opens a new unit, dropping any still incomplete; packets without one are
// appended to the open unit or ignored when none is open.
std::vector<TSubpictureUnit> AssembleUnits(const std::vector<TSubpicturePacket>& packets) {
    std::vector<TSubpictureUnit> units;
    std::optional<TSubpictureUnit> open;
    for (const TSubpicturePacket& packet : packets) {
        if (packet.HasPts) {
            open = TSubpictureUnit{packet.Pts, packet.Payload};
        } else if (open) {
            open->Data.insert(open->Data.end(), packet.Payload.begin(), packet.Payload.end());
        }
        // A unit is done once its bytes reach the size in its first two bytes. Example: size 256
        // with payloads of 200 and 100 gives 300 bytes, cut back to 256.
        if (open && open->Data.size() >= 2 &&
            open->Data.size() >= static_cast<std::size_t>(be16(open->Data.data()))) {
            open->Data.resize(static_cast<std::size_t>(be16(open->Data.data())));
            if (open->Data.size() >= 4) {
                units.push_back(std::move(*open));
            }
            open.reset();
        }
    }
    return units;
}

// The delay of the first sequence that stops the display, times 1024. Example: a delay of 128
// gives 131072 ticks.
std::optional<std::int64_t> DisplayTicks(const TSubpictureUnit& unit) {
    std::optional<std::int64_t> ticks;
    forEachSequence(unit.Data, [&](std::size_t offset, bool stops) {
        if (stops && !ticks) {
            ticks = be16(unit.Data.data() + offset) * kDelayTicks;
        }
    });
    return ticks;
}

std::vector<TSubpictureUnit> UnitsShownAt(const std::vector<TSubpictureUnit>& before,
                                          std::int64_t rangeStartPts) {
    std::vector<TSubpictureUnit> shown;
    // A unit starting exactly at rangeStartPts counts as a later one, not as the one on screen.
    const auto last =
        std::find_if(before.rbegin(), before.rend(),
                     [&](const TSubpictureUnit& unit) { return unit.Pts < rangeStartPts; });
    if (last != before.rend()) {
        const std::optional<std::int64_t> ticks = DisplayTicks(*last);
        if (!ticks || last->Pts + *ticks > rangeStartPts) {
            TSubpictureUnit moved = *last;
            // Every sequence keeps its moment: its delay shrinks by the start's move, rounded up
            // so a stop still comes after the start.
            const std::int64_t shift = rangeStartPts - moved.Pts;
            forEachSequence(moved.Data, [&](std::size_t offset, bool) {
                const std::int64_t left = std::max<std::int64_t>(
                    be16(moved.Data.data() + offset) * kDelayTicks - shift, 0);
                putBe16(moved.Data.data() + offset,
                        static_cast<int>((left + kDelayTicks - 1) / kDelayTicks));
            });
            moved.Pts = rangeStartPts;
            shown.push_back(std::move(moved));
        }
    }
    // When no unit started before the range, rend().base() is begin(), so every unit is delivered.
    for (auto later = last.base(); later != before.end(); ++later) {
        shown.push_back(*later);
    }
    return shown;
}

// Each sector holds one copied pack header, one private stream 1 packet and, when room is left, a
// padding packet up to its end; the memset makes any unwritten byte 0xFF.
std::vector<std::uint8_t> UnitSectors(const std::vector<TSubpictureUnit>& units, int stream,
                                      const std::uint8_t* packHeader) {
    std::vector<std::uint8_t> sectors;
    for (const TSubpictureUnit& unit : units) {
        std::size_t done = 0;
        bool first = true;
        while (done < unit.Data.size()) {
            std::uint8_t sector[kSectorBytes];
            std::memset(sector, 0xFF, sizeof sector);
            std::memcpy(sector, packHeader, kPackHeader);
            sector[13] = static_cast<std::uint8_t>(sector[13] & 0xF8); // no pack stuffing
            int headerLength = first ? 5 : 0;
            // 2048 minus the pack header, the 9 fixed PES bytes, the PTS bytes and the substream
            // id: 2019 payload bytes in a unit's first sector, 2024 in the others.
            const int room = kSectorBytes - kPackHeader - 9 - headerLength - 1;
            const int take = static_cast<int>(
                std::min<std::size_t>(static_cast<std::size_t>(room), unit.Data.size() - done));
            int rest = room - take;
            // A padding packet needs its 6 bytes of start code and length, so 1 to 5 spare bytes
            // become 0xFF header stuffing instead.
            if (rest > 0 && rest < 6) {
                headerLength += rest; // too little for a padding packet: header stuffing
                rest = 0;
            }
            std::uint8_t* packet = sector + kPackHeader;
            packet[0] = 0;
            packet[1] = 0;
            packet[2] = 1;
            packet[3] = 0xBD;
            // Counts the 3 bytes after the length field, the header data, the substream id and the
            // payload.
            putBe16(packet + 4, 3 + headerLength + 1 + take);
            packet[6] = 0x81;
            // Only the first packet carries the PTS, which is where AssembleUnits starts a unit.
            packet[7] = first ? 0x80 : 0x00;
            packet[8] = static_cast<std::uint8_t>(headerLength);
            if (first) {
                writePts(packet + 9, unit.Pts);
            }
            packet[9 + headerLength] = static_cast<std::uint8_t>(stream);
            std::memcpy(packet + 10 + headerLength, unit.Data.data() + done,
                        static_cast<std::size_t>(take));
            if (rest > 0) {
                std::uint8_t* padding = packet + 10 + headerLength + take;
                padding[0] = 0;
                padding[1] = 0;
                padding[2] = 1;
                padding[3] = 0xBE;
                // The padding length leaves out its own 6 header bytes, so the packet ends exactly
                // at the sector's end.
                putBe16(padding + 4, rest - 6);
            }
            sectors.insert(sectors.end(), sector, sector + kSectorBytes);
            done += static_cast<std::size_t>(take);
            first = false;
        }
    }
    return sectors;
}

} // namespace kestrel::dvd
