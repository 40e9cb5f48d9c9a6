// The effects-and-layers job of the transcode benchmark (needs the program's Qt layer drawing).
#pragma once

#include <string>
#include <vector>

namespace kestrel::bench {

// One conversion with the plan of the benchmark's record applied by the hook.
int ConvertWithEffects(int argc, char** argv, const char* input, const char* output,
                       const char* options, const char* filters);
// The ffmpeg CLI's command for the same job.
std::vector<std::string> FfmpegEffects(const std::string& input, const std::string& output);

} // namespace kestrel::bench
