// What travels along the edges of a conversion's graph: packets, pictures and sound, decoded
// subtitles, the time the reading has reached, and the end of a stream.
#pragma once

#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <memory>

namespace kestrel {

enum class TItemKind { Packet, Frame, Subtitle, Clock, End, Barrier };

// A picture subtitle decoded for drawing, shown from StartUs until EndUs.
struct TDecodedSubtitle {
    TDecodedSubtitle() = default;
    TDecodedSubtitle(const TDecodedSubtitle&) = delete;
    TDecodedSubtitle& operator=(const TDecodedSubtitle&) = delete;
    ~TDecodedSubtitle();

    AVSubtitle Subtitle{};
    std::int64_t StartUs = 0;
    std::int64_t EndUs = 0;
};

struct TItem {
    TItemKind Kind = TItemKind::End;
    // The input stream the item comes from, for messages and time bases.
    const AVStream* Source = nullptr;
    int SourceFile = 0;
    AVPacket* Packet = nullptr;  // Packet
    AVFrame* Frame = nullptr;    // Frame
    std::int64_t PtsUs = 0;      // Frame, Clock, End: the stream's time, microseconds
    std::int64_t DurationUs = 0; // Frame of sound
    bool Start = false;          // Frame of sound: among the stream's first
    bool Last = true;            // End: false when a joined input ends and the next takes over
    const char* Codec = nullptr; // Packet for a muxer: the encoder's name, or "copy"
    std::unique_ptr<TDecodedSubtitle> Subtitle; // Subtitle
    std::uint64_t Ticket = 0;                   // Barrier

    // A queued item owns what it carries; handed over directly, it borrows the sender's.
    PacketPtr OwnedPacket;
    FramePtr OwnedFrame;

    static TItem Of(TItemKind kind, const AVStream* source, int sourceFile) {
        TItem item;
        item.Kind = kind;
        item.Source = source;
        item.SourceFile = sourceFile;
        return item;
    }
    // The same item with references of its own, for a queue; the subtitle moves over.
    TItem Owned();
};

} // namespace kestrel
