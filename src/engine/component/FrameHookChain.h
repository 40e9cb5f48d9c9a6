// The "vhook" frame-hook libraries of a task, applied to every decoded picture.
#pragma once

#include "engine/media/FFmpegHeaders.h"
#include "kestrel_vhook.h"

#include <string>
#include <vector>

namespace kestrel {

// Each library is loaded once per process and kept; each entry of a chain has a context of its
// own, released with the chain. Used on the thread that configures and then runs the task.
class TFrameHookChain {
public:
    TFrameHookChain() = default;
    TFrameHookChain(const TFrameHookChain&) = delete;
    TFrameHookChain& operator=(const TFrameHookChain&) = delete;
    ~TFrameHookChain();

    // words[0] is the library. False when it cannot be loaded, lacks an entry point or refuses
    // its configuration.
    bool Add(const std::vector<std::string>& words);
    bool Empty() const { return m_entries.empty(); }
    void Process(AVFrame* frame, std::int64_t ptsUs) const;

private:
    struct TEntry {
        void* context = nullptr;
        KestrelHookProcess process = nullptr;
        KestrelHookRelease release = nullptr;
    };
    std::vector<TEntry> m_entries;
};

} // namespace kestrel
