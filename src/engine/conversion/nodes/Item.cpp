/*
 * Frees decoded subtitles and makes queue-ready copies of items. Owned copies every field, moves
 * the subtitle over, and gives the copy a new reference of its own to the packet or frame. The
 * copy therefore stays valid after the sender reuses or unreferences its own.
 */
#include "Item.h"

#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

TDecodedSubtitle::~TDecodedSubtitle() {
    av().codec.avsubtitle_free(&Subtitle);
}

TItem TItem::Owned() {
    TItem copy = Of(Kind, Source, SourceFile);
    copy.PtsUs = PtsUs;
    copy.DurationUs = DurationUs;
    copy.Start = Start;
    copy.Last = Last;
    copy.Codec = Codec;
    copy.Ticket = Ticket;
    // The subtitle moves, leaving the original item without one.
    copy.Subtitle = std::move(Subtitle);
    if (Packet != nullptr) {
        copy.OwnedPacket.reset(av().codec.av_packet_alloc());
        if (!copy.OwnedPacket || av().codec.av_packet_ref(copy.OwnedPacket.get(), Packet) < 0) {
            throw EngineException("av_mallocz fail");
        }
        // Packet and Frame point at the owned copies, so readers use them the same way whether the
        // item was queued or not.
        copy.Packet = copy.OwnedPacket.get();
    }
    if (Frame != nullptr) {
        copy.OwnedFrame.reset(av().util.av_frame_clone(Frame));
        if (!copy.OwnedFrame) {
            throw EngineException("av_mallocz fail");
        }
        copy.Frame = copy.OwnedFrame.get();
    }
    return copy;
}

} // namespace kestrel
