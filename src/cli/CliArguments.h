// The command line of kestrel-cli, parsed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::cli {

enum class TCommand { Help, Version, Profiles, Probe, Convert };

struct TArguments {
    TCommand Command = TCommand::Help;
    std::optional<int> ProfileCode;                         // -p
    std::string OutputFolder;                               // -o
    std::vector<std::pair<std::string, std::string>> Sets; // --set KEY=VALUE
    std::optional<double> StartSeconds;                     // --start
    std::optional<double> LengthSeconds;                    // --length
    std::vector<std::string> Files;
};

// A command line that cannot be used; its text is one line for the user.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TArguments ParseArguments(const std::vector<std::string>& arguments);

const char* UsageText();

} // namespace kestrel::cli
