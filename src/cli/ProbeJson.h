// What `kestrel-cli probe` shows, as one JSON object per file.
#pragma once

#include "engine/media/MediaProbe.h"

#include <string>

namespace kestrel::cli {

// The loaded file's container, programs and streams as a JSON object; "null" without a file.
std::string ProbeJson(TMediaProbe& probe);

} // namespace kestrel::cli
