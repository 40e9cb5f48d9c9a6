// Scheduling of conversion worker threads on Linux.
#include "ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kestrel {

void SetCurrentThreadPriority(TThreadPriority priority) {
    switch (priority) {
    case TThreadPriority::tpIdle: {
        sched_param parameters{};
        // SCHED_IDLE requires a sched_priority of zero, hence the zeroed parameters. Results are
        // ignored, so a refusal leaves the thread as it was.
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
        break;
    }
    case TThreadPriority::tpLower:
        // On Linux, PRIO_PROCESS with a thread id sets that thread's nice value alone. The value
        // is absolute, not added to the current one.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
        break;
    case TThreadPriority::tpLowest:
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        break;
    default:
        break;
    }
}

} // namespace kestrel
