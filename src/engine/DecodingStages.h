// Decoding of one input stream on a thread of its own and, behind it on another, the way of its
// pictures to the encoders: hooks, filters and video sync.
#pragma once

#include "FFmpegPtr.h"
#include "StageThread.h"

#include <cstdint>
#include <functional>

namespace kestrel {

struct TStagedPicture {
    FramePtr Frame;
    std::int64_t Pts = 0; // microseconds
};

// Packets come from the reading thread; the pictures the decoding work hands on go to the
// picture work in order. Neither writes a muxer, so the reading thread stays the only writer. A
// failure on either thread ends both: Send refuses from then on and Finish raises it.
class TDecodingStages {
public:
    // Handles one packet, or with nullptr drains the decoder at the end of the stream.
    using TDecode = std::function<void(AVPacket* packet)>;
    // Handles one picture, or with nullptr drains what follows the pictures (the filter graphs).
    using TPicture = std::function<void(AVFrame* frame, std::int64_t ptsUs)>;

    TDecodingStages(TDecode decode, TPicture picture, std::size_t packetDepth,
                    std::size_t pictureDepth);
    TDecodingStages(const TDecodingStages&) = delete;
    TDecodingStages& operator=(const TDecodingStages&) = delete;
    // Aborts and joins both threads.
    ~TDecodingStages();

    // From the reading thread: takes over the packet's reference (the packet is left blank);
    // waits while the queue is full. False once a failure has ended the stages.
    bool Send(AVPacket* packet);
    // From the decoding work: hands a picture to the picture thread, waiting for room.
    void SendPicture(const AVFrame* frame, std::int64_t ptsUs);
    // No more packets: returns once both threads have drained the stream and ended, raising the
    // failure that ended them, if any.
    void Finish();
    // Stops both at once, dropping what is queued; returns when both have ended.
    void Abort();

private:
    TDecode m_decode;
    TPicture m_picture;
    // The pictures' stage first: the decoding stage's work uses it.
    TStageThread<TStagedPicture> m_pictures;
    TStageThread<PacketPtr> m_packets;
};

} // namespace kestrel
