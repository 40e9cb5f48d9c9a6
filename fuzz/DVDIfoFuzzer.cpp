// Fuzz target: the DVD plug-in reading a disc's information files. The input is the manager's
// file VIDEO_TS.IFO, followed by any title set files, each starting at its "DVDVIDEO-VTS"
// signature (VTS_01_0.IFO, VTS_02_0.IFO, ...); each file is padded with zeros to whole sectors.
// The titles are listed, described and opened as the program does, through the binding.
#include "FuzzSupport.h"
#include "dvd/DVDPlugIn.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaIO.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <string_view>
#include <unistd.h>
#include <vector>

// Present only in a sanitizer build.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));
extern "C" __attribute__((weak)) void __sanitizer_symbolize_pc(void* pc, const char* format,
                                                               char* text, std::size_t size);

namespace kestrel {
namespace {

constexpr std::string_view kTitleSetSignature = "DVDVIDEO-VTS";
constexpr std::size_t kSector = 2048;
constexpr std::size_t kMaxTitleSets = 9;
// Titles beyond this many are only counted.
constexpr int kMaxTitles = 32;

// The plug-in reads the tables in a child process first, so that a fault of the library on
// damaged tables becomes a message. Such a fault is the plug-in working as meant, not a finding:
// the child dies quietly, without the sanitizers' or the fuzzer's report.
void quietChild() {
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback([] { ::_exit(1); });
    }
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
        std::signal(signal, SIG_DFL);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
    }
}

void prepareOnce() {
    static const bool prepared = [] {
        const fuzz::TLeakCheckPause libraryLoad;
        if (!LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "")) {
            std::fprintf(stderr, "fuzz: %s\n", DVDLastError().c_str());
            std::abort();
        }
        TEngineLogger::GlobalLogger().SetOnLog(
            [](TMediaComponent*, std::uint32_t, TLogLevel, const std::string&) {});
        ::pthread_atfork(nullptr, nullptr, quietChild);
        // Starts the sanitizers' symbolizer here, so that the children share it instead of
        // starting one each for their reports, and leaks are still told apart by function.
        if (__sanitizer_symbolize_pc != nullptr) {
            char text[256];
            __sanitizer_symbolize_pc(__builtin_return_address(0), "%F", text, sizeof text);
        }
        return true;
    }();
    (void)prepared;
}

void writePadded(const std::string& path, std::string_view bytes) {
    std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
    padded.resize((bytes.size() + kSector - 1) / kSector * kSector);
    fuzz::WriteWholeFile(path, padded.data(), padded.size());
}

void writeDisc(const std::string& folder, std::string_view input) {
    std::vector<std::string_view> files;
    std::size_t start = 0;
    while (files.size() <= kMaxTitleSets) {
        const std::size_t next = input.find(kTitleSetSignature, start + 1);
        if (next == std::string_view::npos || files.size() == kMaxTitleSets) {
            files.push_back(input.substr(start));
            break;
        }
        files.push_back(input.substr(start, next - start));
        start = next;
    }
    writePadded(folder + "/VIDEO_TS.IFO", files[0]);
    for (std::size_t set = 1; set < files.size(); ++set) {
        char name[32];
        std::snprintf(name, sizeof name, "/VTS_%02zu_0.IFO", set);
        writePadded(folder + name, files[set]);
    }
}

} // namespace
} // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    prepareOnce();
    // A fresh root each time: the plug-in keeps a disc it has open by its root.
    const fuzz::TScratchFolder disc;
    const std::string videoTs = disc.Path() + "/VIDEO_TS";
    std::filesystem::create_directory(videoTs);
    writeDisc(videoTs, std::string_view(reinterpret_cast<const char*>(data), size));

    const int titles = DVDEnumTitle(disc.Path());
    for (int index = -1; index <= std::min(titles, kMaxTitles); ++index) {
        TDVDTitleInfo info;
        const bool described = DVDGetTitle(index, info);
        DVDSetParam(
            TDVDParam{index, 0, 0, 0, described && info.SubtitleCount > 0 ? 0x20 : 0, 0, 0});
        DVDSubtitlePalette();
        if (!described) {
            continue; // the program opens only titles it could describe
        }
        // The last chapter alone, then a range past the end: the stream picks its cells.
        for (const auto& [from, to] : {std::pair{info.ChapterCount, 0}, std::pair{2, 1000}}) {
            DVDSetChapters(from, to);
            try {
                OpenCustomStream(kOpenDVDPrefix + disc.Path(), false);
            } catch (const EngineException&) {
            }
        }
    }
    return 0;
}
