// Decoding of one input stream on a thread of its own and, behind it on others, the way of its
// pictures to the encoders: the frame hooks, then filters and video sync.
#pragma once

#include "StageThread.h"
#include "engine/media/FFmpegPtr.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel {

struct TStagedPicture {
    FramePtr Frame;
    std::int64_t Pts = 0; // microseconds
};

// Packets come from the reading thread. With hooks, the decoded pictures go on, in order, to a
// hook thread and from there to a picture thread; without, the decoding work hands its pictures
// on itself. None writes a muxer, so the reading thread stays the only writer. A failure on any
// thread ends them all: Send refuses from then on and Finish raises it.
class TDecodingStages {
public:
    // Handles one packet, or with nullptr drains the decoder at the end of the stream.
    using TDecode = std::function<void(AVPacket* packet)>;
    // Handles one picture; the picture work is called with nullptr at the end of the stream to
    // drain what follows the pictures (the filter graphs).
    using TPicture = std::function<void(AVFrame* frame, std::int64_t ptsUs)>;

    // Without a hook work, the decoding thread alone.
    TDecodingStages(TDecode decode, TPicture hook, TPicture picture, std::size_t packetDepth,
                    std::size_t pictureDepth);
    TDecodingStages(const TDecodingStages&) = delete;
    TDecodingStages& operator=(const TDecodingStages&) = delete;
    // Aborts and joins every thread.
    ~TDecodingStages();

    // True when the decoding work hands its pictures to SendPicture.
    bool PassesPictures() const { return m_hooked != nullptr; }
    // From the reading thread: takes over the packet's reference (the packet is left blank);
    // waits while the queue is full. False once a failure has ended the stages.
    bool Send(AVPacket* packet);
    // From the decoding work: hands a picture to the hook thread, waiting for room.
    void SendPicture(const AVFrame* frame, std::int64_t ptsUs);
    // No more packets: returns once every thread has drained the stream and ended, raising the
    // failure that ended them, if any.
    void Finish();
    // Stops them all at once, dropping what is queued; returns when all have ended.
    void Abort();

private:
    using TPictureStage = TStageThread<TStagedPicture>;
    // Hands a picture to the stage, or raises the failure that ended it.
    static void pass(TPictureStage& stage, TStagedPicture&& staged);

    TDecode m_decode;
    TPicture m_hook;
    TPicture m_picture;
    // Each stage before the one whose work feeds it; the pictures' two only with a hook work.
    std::unique_ptr<TPictureStage> m_pictures;
    std::unique_ptr<TPictureStage> m_hooked;
    TStageThread<PacketPtr> m_packets;
};

} // namespace kestrel
