// The stop signals of kestrel-cli.
#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace kestrel::cli {
namespace {

// Set by the handler of SIGINT, SIGTERM and SIGHUP and never cleared, so StopSignalReceived stays
// true for the rest of the process.
std::atomic<bool> g_stopSignal{false};
// Set by the SIGCONT handler and cleared by TakeContinueSignal; several continues before one take
// count as one.
std::atomic<bool> g_continued{false};

extern "C" void onStopSignal(int) {
    g_stopSignal = true;
}

extern "C" void onContinueSignal(int) {
    g_continued = true;
}

} // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // These three get no SA_RESTART, so a blocking system call they interrupt returns early with
    // EINTR, unlike for SIGCONT below.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
    struct sigaction continued {};
    continued.sa_handler = onContinueSignal;
    continued.sa_flags = SA_RESTART;
    sigemptyset(&continued.sa_mask);
    ::sigaction(SIGCONT, &continued, nullptr);
}

bool StopSignalReceived() {
    return g_stopSignal.load();
}

// Reads and clears in one atomic step, so a SIGCONT arriving in between is kept for the next call.
bool TakeContinueSignal() {
    return g_continued.exchange(false);
}

} // namespace kestrel::cli
