// One engine conversion for the benchmarks' child runs.
#pragma once

#include <functional>

namespace kestrel {
class TCustomTranscoder;
}

namespace kestrel::bench {

using TaskSetup = std::function<void(TCustomTranscoder&)>;

// Loads the libraries, opens INPUT, converts it to OUTPUT and prints what went wrong;
// `beforeInput` sets the hook, `options` the job's settings once the input is open.
// Returns the process exit status.
int RunEngineTask(const char* input, const char* output, const TaskSetup& beforeInput,
                  const TaskSetup& options);

} // namespace kestrel::bench
