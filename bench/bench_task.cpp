/*
 * Runs one engine conversion inside the calling process and turns each failure into exit status 1,
 * with its message on stderr. The steps run in a fixed order: the libraries load, the transcoder
 * is initialised, the optional hook is set, the input is opened, the settings are applied, the
 * output is opened and the task is started.
 */
#include "bench_task.h"

#include "engine/component/Transcoder.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"

#include <cstdio>

namespace kestrel::bench {

int RunEngineTask(const char* input, const char* output, const TaskSetup& beforeInput,
                  const TaskSetup& options) {
    if (!LibraryLoader().LoadLibs(kEngineLibraries)) {
        std::fprintf(stderr, "%s\n", LibraryLoader().LastError().c_str());
        return 1;
    }
    TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llError);
    TCustomTranscoder task;
    task.Initialize();
    // An empty TaskSetup, which a job without a hook passes, is skipped. `options` is always
    // called, so it must hold a target.
    if (beforeInput) {
        beforeInput(task);
    }
    if (!task.OpenInput(input)) {
        std::fprintf(stderr, "%s\n", task.LastError().c_str());
        return 1;
    }
    options(task);
    if (task.OpenOutput(output, false) < 0) {
        std::fprintf(stderr, "%s\n", task.LastError().c_str());
        return 1;
    }
    task.Start();
    if (task.ErrorOccurred()) {
        std::fprintf(stderr, "%s\n", task.ExceptionMsg().c_str());
        return 1;
    }
    return 0;
}

} // namespace kestrel::bench
