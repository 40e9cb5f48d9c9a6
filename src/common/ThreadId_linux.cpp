// The operating system's number for the calling thread, as log lines report it.
#include "ThreadId.h"

#include <unistd.h>

namespace kestrel {

std::uint32_t CurrentThreadId() {
    return static_cast<std::uint32_t>(::gettid());
}

} // namespace kestrel
