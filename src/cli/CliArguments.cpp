// The command line of kestrel-cli, parsed.
#include "CliArguments.h"

#include "common/NumberText.h"
#include "profiles/Catalogue.h"

namespace kestrel::cli {
namespace {

double seconds(const std::string& option, const std::string& text) {
    const auto value = ParseDecimal(text);
    if (!value || *value < 0) {
        throw UsageError(option + " needs a number of seconds, not '" + text + "'");
    }
    return *value;
}

} // namespace

const char* UsageText() {
    return "Usage:\n"
           "  kestrel-cli profiles\n"
           "      List the output profiles: code, a tab, the name; the current one ends in\n"
           "      a tab and '*'.\n"
           "  kestrel-cli probe FILE...\n"
           "      Show what a media file holds.\n"
           "  kestrel-cli convert [-p CODE] [-o DIR] [--set KEY=VALUE]... [--start SEC]\n"
           "                      [--length SEC] FILE...\n"
           "      Convert each file with an output profile, one after another.\n"
           "      -p CODE         profile code (default: the current profile of Kestrel)\n"
           "      -o DIR          output folder (default: Kestrel's output folder)\n"
           "      --set KEY=VALUE override one of the profile's stored choices for this run,\n"
           "                      such as paraVideoSize=640x480 or paraZoom=pan; the\n"
           "                      settings file is not changed\n"
           "      --start SEC     begin this many seconds into each file\n"
           "      --length SEC    convert at most this many seconds\n"
           "      Each finished output's path goes to standard output, progress to standard\n"
           "      error. Ctrl-C stops the running conversion, keeps what it wrote, and skips\n"
           "      the rest.\n"
           "  kestrel-cli --help | --version\n"
           "Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.\n";
}

TArguments ParseArguments(const std::vector<std::string>& arguments) {
    TArguments result;
    if (arguments.empty()) {
        throw UsageError("no command given (try --help)");
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        result.Command = TCommand::Help;
        return result;
    }
    if (command == "--version") {
        result.Command = TCommand::Version;
        return result;
    }
    if (command == "profiles") {
        result.Command = TCommand::Profiles;
        if (arguments.size() > 1) {
            throw UsageError("profiles takes no arguments");
        }
        return result;
    }
    if (command == "probe") {
        result.Command = TCommand::Probe;
        result.Files.assign(arguments.begin() + 1, arguments.end());
        if (result.Files.empty()) {
            throw UsageError("probe needs at least one file");
        }
        return result;
    }
    if (command != "convert") {
        throw UsageError("unknown command '" + command + "' (try --help)");
    }
    result.Command = TCommand::Convert;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + " needs a value");
            }
            return arguments[++i];
        };
        if (argument == "-p") {
            const std::string& text = value();
            const auto code = ParseInt32(text);
            if (!code || !ProfileName(*code)) {
                throw UsageError("no profile with code '" + text + "' (see kestrel-cli profiles)");
            }
            result.ProfileCode = *code;
        } else if (argument == "-o") {
            result.OutputFolder = value();
        } else if (argument == "--set") {
            const std::string& text = value();
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                throw UsageError("--set needs KEY=VALUE, not '" + text + "'");
            }
            result.Sets.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        } else if (argument == "--start") {
            result.StartSeconds = seconds(argument, value());
        } else if (argument == "--length") {
            result.LengthSeconds = seconds(argument, value());
        } else if (argument == "--") {
            result.Files.insert(result.Files.end(), arguments.begin() + static_cast<long>(i) + 1,
                                arguments.end());
            break;
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option '" + argument + "' (try --help)");
        } else {
            result.Files.push_back(argument);
        }
    }
    if (result.Files.empty()) {
        throw UsageError("convert needs at least one file");
    }
    return result;
}

} // namespace kestrel::cli
