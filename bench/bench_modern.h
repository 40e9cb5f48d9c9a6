// The constant-quality jobs (H.265 and AV1 from the benchmark DVD title) against the ffmpeg CLI.
#pragma once

namespace kestrel::bench {

// MEDIA is the folder make-bench-media.sh filled; RUNS pairs per job. Returns the exit status.
int ModernJobs(const char* self, const char* media, int runs);

} // namespace kestrel::bench
