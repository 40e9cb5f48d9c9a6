/*
 * Builds the per-stream pipeline: a packet stage always, and with a hook work two picture stages,
 * packets then hooked then pictures. The decode work calls SendPicture, which clones the picture
 * into the hook stage; that stage runs the hook and passes the same frame to the picture stage,
 * which calls the picture work. The end of the stream flows down the chain: the packet stage
 * drains the decoder and finishes the hook stage, whose end finishes the picture stage, whose end
 * calls the picture work with nullptr. Abort stops the chain by first making every picture queue
 * refuse.
 */
#include "DecodingStages.h"

#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

TDecodingStages::TDecodingStages(TDecode decode, TPicture hook, TPicture picture,
                                 std::size_t packetDepth, std::size_t pictureDepth)
    : m_decode(std::move(decode)), m_hook(std::move(hook)), m_picture(std::move(picture)),
      m_pictures(!m_hook ? nullptr
                         : std::make_unique<TPictureStage>(
                               [this](TStagedPicture* staged) {
                                   // A picture stage gets nullptr once the stream has ended;
                                   // passing nullptr on lets the picture work drain the filter
                                   // graphs.
                                   if (staged != nullptr) {
                                       m_picture(staged->Frame.get(), staged->Pts);
                                   } else {
                                       m_picture(nullptr, 0);
                                   }
                               },
                               pictureDepth)),
      m_hooked(!m_hook ? nullptr
                       : std::make_unique<TPictureStage>(
                             [this](TStagedPicture* staged) {
                                 // Finishing the picture stage from here waits for it and raises
                                 // any failure it had on this thread, which ends the hook stage in
                                 // turn.
                                 if (staged == nullptr) {
                                     m_pictures->Finish();
                                     return;
                                 }
                                 // The hook works on the frame in place, and that same frame then
                                 // moves on to the picture stage.
                                 m_hook(staged->Frame.get(), staged->Pts);
                                 pass(*m_pictures, std::move(*staged));
                             },
                             pictureDepth)),
      m_packets(
          [this](PacketPtr* packet) {
              if (packet != nullptr) {
                  m_decode(packet->get());
                  return;
              }
              m_decode(nullptr);
              // Without a hook work there are no picture stages; the decode work has handed its
              // pictures on itself.
              if (m_hooked) {
                  // The last pictures and the graphs' drain; a failure there ends this thread
                  // too.
                  m_hooked->Finish();
              }
          },
          packetDepth) {}

TDecodingStages::~TDecodingStages() {
    Abort();
}

bool TDecodingStages::Send(AVPacket* packet) {
    // The queue owns a packet of its own, so the caller's packet is left blank and can be reused
    // for the next read.
    PacketPtr owned(av().codec.av_packet_alloc());
    if (!owned) {
        throw EngineException("av_mallocz fail");
    }
    av().codec.av_packet_move_ref(owned.get(), packet);
    return m_packets.Push(std::move(owned));
}

void TDecodingStages::SendPicture(const AVFrame* frame, std::int64_t ptsUs) {
    // The clone takes its own reference to the frame's buffers, so the decoder's scratch frame may
    // be emptied right after this returns.
    TStagedPicture staged{FramePtr(av().util.av_frame_clone(frame)), ptsUs};
    if (!staged.Frame) {
        throw EngineException("av_mallocz fail");
    }
    pass(*m_hooked, std::move(staged));
}

void TDecodingStages::pass(TPictureStage& stage, TStagedPicture&& staged) {
    if (!stage.Push(std::move(staged))) {
        // Ended by a failure, which this raises on the feeding thread, or aborted by a stop.
        stage.Finish();
    }
}

void TDecodingStages::Finish() {
    // The packet stage's end finishes the hook stage, which finishes the picture stage, so this
    // one call drains and joins the whole chain.
    m_packets.Finish();
}

void TDecodingStages::Abort() {
    // A thread may wait for room in the next stage: every queue refuses before any join.
    if (m_hooked) {
        m_pictures->Refuse();
        m_hooked->Refuse();
    }
    // After refusing, the stages are aborted and joined in the order the data flows, packets
    // first.
    m_packets.Abort();
    if (m_hooked) {
        m_hooked->Abort();
        m_pictures->Abort();
    }
}

} // namespace kestrel
