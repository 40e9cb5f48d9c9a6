// The stop signals of kestrel-cli.
#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace kestrel::cli {
namespace {

std::atomic<bool> g_stopSignal{false};

extern "C" void onStopSignal(int) {
    g_stopSignal = true;
}

} // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool StopSignalReceived() {
    return g_stopSignal.load();
}

} // namespace kestrel::cli
