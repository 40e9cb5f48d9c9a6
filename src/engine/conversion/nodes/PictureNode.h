// What happens to a decoded picture before it is fitted to each output: subtitles drawn into
// it and the task's frame hooks.
#pragma once

#include "Node.h"
#include "engine/media/SubtitleBurner.h"

#include <deque>
#include <vector>

namespace kestrel {

class TPictureNode : public TNode {
public:
    // burning: picture subtitles arrive to be drawn, so pictures wait for them.
    TPictureNode(std::string name, bool burning, const TNodeContext& nodes);

    void Connect(TPort port) { m_out.push_back(port); }

protected:
    void receive(TItem& item) override;

private:
    struct THeld {
        FramePtr Frame;
        std::int64_t Pts = 0;
        const AVStream* Source = nullptr;
        int SourceFile = 0;
    };

    // Sends on the held pictures the reading time has passed, or all of them.
    void release(bool all);
    void send(AVFrame* frame, std::int64_t ptsUs, const AVStream* source, int sourceFile);

    bool m_burning;
    const TNodeContext& m_nodes;
    TSubtitleBurner m_burner;
    bool m_burnRefused = false; // the video has a layout subtitles cannot be drawn into
    // Audio and subtitles are muxed close to their play time, video well ahead of it: a picture
    // waits until the sound or subtitles of its time have been read.
    std::deque<THeld> m_held;
    std::int64_t m_readClock = INT64_MIN;
    std::vector<TPort> m_out;
};

} // namespace kestrel
