// Fuzz target: option text as a profile or a user writes it, parsed and applied to a fresh task
// the way the engine applies an input's options, then an output's with every key one by one.
// Errors are the engine's messages (EngineException, ConvertError); any other exception
// escapes and counts as a fault.
#include "FuzzSupport.h"
#include "common/NumberText.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "engine/options/OptionText.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace kestrel {
namespace {

void prepareOnce() {
    static const bool prepared = [] {
        const fuzz::TLeakCheckPause libraryLoad;
        if (!LibraryLoader().LoadLibs(kEngineLibraries)) {
            std::fprintf(stderr, "fuzz: %s\n", LibraryLoader().LastError().c_str());
            std::abort();
        }
        // Log lines are formatted and handed over, then dropped.
        TEngineLogger::GlobalLogger().SetOnLog(
            [](TMediaComponent*, std::uint32_t, TLogLevel, const std::string&) {});
        return true;
    }();
    (void)prepared;
}

void expectingMessages(const std::function<void()>& step) {
    try {
        step();
    } catch (const EngineException&) {
    } catch (const ConvertError&) {
    }
}

bool isPresetKey(const std::string& key) {
    return key == "apre" || key == "vpre" || key == "spre" || key == "fpre";
}

} // namespace
} // namespace kestrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    prepareOnce();
    // "loglevel" lines change the process-wide level; every input starts from the same one.
    TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llInfo);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<TOptionLine> lines = ParseOptionText(text);

    TCustomTranscoder input;
    input.Initialize();
    expectingMessages([&] { input.ApplyOptionText(text, true); });

    TCustomTranscoder output;
    output.Initialize();
    expectingMessages([&] { output.ApplyOptionText(text, false); });
    for (const TOptionLine& line : lines) {
        expectingMessages([&] {
            if (isPresetKey(line.Key)) {
                output.ApplyPreset(line.Key, line.Value);
            } else {
                output.ApplyOption(line.Key, line.Value);
            }
        });
    }
    return 0;
}
