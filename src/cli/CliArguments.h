// The command line of kestrel-cli, parsed.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::cli {

enum class TCommand { Help, Version, Profiles, Probe, Convert, DVDTitles, DVDRip };

// A set of DVD tracks named on the command line: "all", "none" or stream ids.
struct TTrackList {
    bool All = false;
    std::vector<int> Ids; // empty and not All: none
};

// Source pixels cut off each side of the picture.
struct TCropMargins {
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;
};

// What happens when an output's name is taken by a file on disk.
enum class TExisting {
    NewName,   // another name is chosen (a --output FILE that exists is refused)
    Overwrite, // the file is replaced once the new output is complete
    Skip,      // the source is not converted
};

struct TArguments {
    TCommand Command = TCommand::Help;
    std::optional<int> ProfileCode;                        // -p
    std::string OutputFolder;                              // -o
    std::string OutputFile;                                // --output, one input only
    std::string NameTemplate;                              // dvd rip --name
    TExisting Existing = TExisting::NewName;               // --overwrite, --skip-existing
    bool Defaults = false; // --defaults: the shipped settings, not the user's
    bool Json = false;     // probe --json, dvd titles --json
    std::vector<std::pair<std::string, std::string>> Sets; // --set KEY=VALUE
    std::optional<double> StartSeconds;                    // --start
    std::optional<double> LengthSeconds;                   // --length
    bool JsonProgress = false;                             // --progress=json
    bool Quiet = false;                                    // -q: errors and the outputs' paths only
    bool Verbose = false;           // -v: the engine's log on standard error too
    int Jobs = 1;                   // convert --jobs
    std::vector<std::string> Files; // for the DVD commands: the root alone
    std::optional<int> Title;       // dvd rip -t, from 1
    std::optional<TTrackList> Audio;     // dvd rip -a all|ID[,ID...]
    std::optional<TTrackList> Subtitles; // dvd rip -s none|all|ID[,ID...]
    std::optional<int> BurnId;           // dvd rip --burn ID
    bool SplitChapters = false;          // dvd rip --split-chapters
    std::optional<int> ChapterFrom; // dvd rip -c FROM-TO
    std::optional<int> ChapterTo;
    // --crop TOP,BOTTOM,LEFT,RIGHT, each made even
    std::optional<TCropMargins> Crop;

    // Effects in the record's units: brightness, contrast, saturation, exposure (--effects).
    std::optional<std::array<int, 4>> Effects;
    // One picture layer over the whole video (--watermark-image, -pos X,Y, -opacity 0..255).
    std::string WatermarkImage;
    std::optional<std::array<int, 2>> WatermarkPos;
    std::optional<int> WatermarkOpacity;
};

// A command line that cannot be used; its text is one line for the user.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TArguments ParseArguments(const std::vector<std::string>& arguments);

const char* UsageText();

} // namespace kestrel::cli
