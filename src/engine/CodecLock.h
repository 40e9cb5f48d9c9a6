// The process-wide lock around every codec open and close and around stream probing, which the
// libraries do not make safe to run on several threads at once for the same codec set-up.
#pragma once

#include <mutex>

namespace kestrel {

std::recursive_mutex& CodecLock();

} // namespace kestrel
