// The operating system's number for the calling thread, as log lines report it.
#pragma once

#include <cstdint>

namespace kestrel {

std::uint32_t CurrentThreadId();

} // namespace kestrel
