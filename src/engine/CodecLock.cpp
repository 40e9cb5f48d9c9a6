// The process-wide lock around every codec open and close and around stream probing.
#include "CodecLock.h"

namespace kestrel {

std::recursive_mutex& CodecLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace kestrel
