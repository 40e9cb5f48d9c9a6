// Fuzz target: the probe on a file of any content, asked for everything the source list and the
// file information show about it.
#include "FuzzSupport.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaProbe.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    static const bool prepared = [] {
        const fuzz::TLeakCheckPause libraryLoad;
        if (!LibraryLoader().LoadLibs(kEngineLibraries)) {
            std::fprintf(stderr, "fuzz: %s\n", LibraryLoader().LastError().c_str());
            std::abort();
        }
        TEngineLogger::GlobalLogger().SetOnLog(
            [](TMediaComponent*, std::uint32_t, TLogLevel, const std::string&) {});
        return true;
    }();
    (void)prepared;

    const fuzz::TMemoryFile file(data, size);
    TMediaProbe probe;
    if (!probe.LoadFile(file.Path())) {
        return 0;
    }
    TFileStreamInfo fileInfo;
    probe.GetFileStreamInfo(fileInfo);
    probe.GetFormatName();
    probe.GetInfoText();
    // One past the end and a negative index ask for the first of the kind or fail cleanly.
    for (int index = -1; index <= probe.StreamCount(); ++index) {
        TAudioStreamInfo audio;
        TVideoStreamInfo video;
        if (probe.IsAudioStream(index) || index < 0) {
            probe.GetAudioStreamInfo(index, audio);
        }
        if (probe.IsVideoStream(index) || index < 0) {
            probe.GetVideoStreamInfo(index, video);
        }
    }
    return 0;
}
