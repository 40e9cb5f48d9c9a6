// The record of one source of a batch: what the user chose for it and what is known about it.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

struct TlvFilesRecord {
    std::int32_t TitleIndex = 0;
    std::string SourceFile;
    std::string DestFile;
    std::int32_t DurationSeconds = 0;
    std::int64_t TrimStart = 0;  // microseconds
    std::int64_t TrimLength = 0; // microseconds; 0 = to the end
    std::string Zoom;            // "full", "lbox", "pan" or "center"
    std::int32_t CropTop = 0;    // source pixels, even
    std::int32_t CropLeft = 0;
    std::int32_t CropBottom = 0;
    std::int32_t CropRight = 0;
};

} // namespace kestrel
