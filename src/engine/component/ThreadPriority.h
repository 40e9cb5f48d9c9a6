// Scheduling of conversion worker threads.
#pragma once

#include "EngineTypes.h"

namespace kestrel {

// Idle runs only when nothing else wants the processor; lower and lowest are nice +5 and +10;
// the others keep the normal scheduling (raising it needs privileges users do not have).
void SetCurrentThreadPriority(TThreadPriority priority);

} // namespace kestrel
