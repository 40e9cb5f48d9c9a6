// Entry of kestrel-cli, the command-line converter.
#include "CliArguments.h"
#include "ConvertCommand.h"
#include "DVDCommand.h"
#include "StopSignals.h"
#include "app/GlobalUnit.h"

#include <clocale>
#include <cstdio>
#include <exception>

namespace {

// A run cut short by Ctrl-C, SIGTERM or SIGHUP ends as shells report a program stopped by a
// signal; one that had ended before the signal came keeps its own status.
int unlessStopped(int status) {
    return status != 0 && kestrel::cli::StopSignalReceived() ? 130 : status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kestrel::cli;
    // The media libraries read and write numbers ("29.97") with the C library: they need the
    // point whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    InstallStopSignals();
    try {
        const TArguments arguments =
            ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
        switch (arguments.Command) {
        case TCommand::Help:
            std::fputs(UsageText(), stdout);
            return 0;
        case TCommand::Version:
            std::printf("kestrel-cli%s\n", kestrel::TGlobalObject::GetVersionText().c_str());
            return 0;
        case TCommand::Profiles:
            return RunProfiles();
        case TCommand::Probe:
            return RunProbe(arguments);
        case TCommand::Convert:
            return unlessStopped(RunConvert(arguments));
        case TCommand::DVDTitles:
            return RunDVDTitles(arguments);
        case TCommand::DVDRip:
            return unlessStopped(RunDVDRip(arguments));
        }
    } catch (const UsageError& error) {
        std::fprintf(stderr, "kestrel-cli: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrel-cli: %s\n", error.what());
        return 1;
    }
    return 0;
}
