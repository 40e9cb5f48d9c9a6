// The decoding of one input stream: pictures or sound with their times, or picture subtitles
// to draw into the video.
#pragma once

#include "Node.h"
#include "StreamTime.h"
#include "engine/conversion/Decoder.h"

#include <memory>
#include <vector>

namespace kestrel {

class TDecodeNode : public TNode {
public:
    TDecodeNode(std::string name, int fileIndex, const AVStream* stream,
                std::unique_ptr<TDecoder> decoder, std::int64_t firstPts,
                const TNodeContext& nodes);

    // Where the frames go: the picture path, the sound paths, or for subtitles the pictures
    // they are drawn into (with the reading time after each subtitle packet).
    void Connect(TPort port) { m_out.push_back(port); }
    // Sound while subtitles are drawn: the time reached after each packet, so that pictures
    // wait for the subtitles read with the sound of their time.
    void ConnectClock(TPort port) { m_clock.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    void decode(const AVPacket* packet);
    void deliver(AVFrame* frame);
    void failed(int error);
    void decodeSubtitle(AVPacket* packet);

    int m_fileIndex;
    const AVStream* m_stream;
    AVMediaType m_kind;
    std::unique_ptr<TDecoder> m_decoder;
    const TNodeContext& m_nodes;
    TStreamClock m_time;
    bool m_isStart = true;
    std::vector<TPort> m_out;
    std::vector<TPort> m_clock;
};

} // namespace kestrel
