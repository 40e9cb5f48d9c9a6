// Ctrl-C, a closed terminal and a polite kill all stop a run the same way: the running
// conversion is cut cleanly, its partial output kept, the rest skipped.
#pragma once

namespace kestrel::cli {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP; called first thing in main, so a signal
// that comes while files are still being looked at is not lost.
void InstallStopSignals();

// True once any of those signals arrived.
bool StopSignalReceived();

// True once after the process was continued from a stop (Ctrl-Z, SIGSTOP), which froze the run
// with it.
bool TakeContinueSignal();

} // namespace kestrel::cli
