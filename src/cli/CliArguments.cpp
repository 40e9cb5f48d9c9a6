// The command line of kestrel-cli, parsed.
#include "CliArguments.h"

#include "common/NumberText.h"
#include "profiles/Catalogue.h"
#include "profiles/ChoiceRanges.h"
#include "session/OutputNaming.h"

#include <algorithm>

namespace kestrel::cli {
namespace {

// Zero is accepted. Negative or unparsable text raises a UsageError that names the option and
// quotes the text.
double seconds(const std::string& option, const std::string& text) {
    const auto value = ParseDecimal(text);
    if (!value || *value < 0) {
        throw UsageError(option + " needs a number of seconds, not '" + text + "'");
    }
    return *value;
}

// TOP,BOTTOM,LEFT,RIGHT, each made even by dropping an odd pixel, as the crop dialog stores
// them.
TCropMargins cropMargins(const std::string& text) {
    // The four margins fill in TOP, BOTTOM, LEFT, RIGHT order and are returned in that order.
    int values[4] = {};
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', from);
        // Each of the first three parts must end in a comma, and the fourth must not. For "1,2,3",
        // the part at i == 2 finds no comma where one is needed. For "1,2,3,4,5", the part at i ==
        // 3 finds one where none may be. Both raise an error.
        if ((comma == std::string::npos) != (i == 3)) {
            throw UsageError("--crop needs TOP,BOTTOM,LEFT,RIGHT, not '" + text + "'");
        }
        // For the last part, comma is npos, so substr takes the rest of the text.
        const std::string part =
            text.substr(from, comma == std::string::npos ? comma : comma - from);
        const auto value = ParseInt32(part);
        if (!value) {
            throw UsageError("--crop needs four whole numbers of pixels, not '" + text + "'");
        }
        if (*value < 0) {
            throw UsageError("--crop margins cannot be negative: '" + text + "'");
        }
        // Integer division rounds the non-negative value down to even: 7 becomes 6, and 8 stays 8.
        values[i] = *value / 2 * 2;
        // After the last part, comma + 1 wraps npos to 0, but the loop ends at that point and from
        // is not read again.
        from = comma + 1;
    }
    return {values[0], values[1], values[2], values[3]};
}

// A comma list of exactly count integers.
std::vector<int> integers(const std::string& option, const std::string& text, std::size_t count,
                          const char* shape) {
    // Values are parsed left to right until a part fails or the text runs out. The check below
    // then decides from the count alone.
    std::vector<int> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // When no comma remains, comma - start is huge, and substr clamps it to the rest of the
        // text.
        const auto value = ParseInt32(text.substr(start, comma - start));
        // A part that is not an integer stops parsing, which leaves values short of count and
        // triggers the error below.
        if (!value) {
            break;
        }
        values.push_back(*value);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // Both the parsed count and the comma count must match. For count 2, "1,x" parses only one
    // value. "1,2," parses two values but holds two commas, which makes three parts. Each is
    // refused.
    if (values.size() != count ||
        std::count(text.begin(), text.end(), ',') + 1 != static_cast<std::ptrdiff_t>(count)) {
        throw UsageError(option + " needs " + shape + ", not '" + text + "'");
    }
    return values;
}

// The result is in B, C, S, E order, and every value lies inside its inclusive range.
std::array<int, 4> effects(const std::string& text) {
    const std::vector<int> values = integers("--effects", text, 4, "B,C,S,E");
    struct TRange {
        const char* Name;
        int Low;
        int High;
    };
    // The bounds are inclusive and follow the B,C,S,E order of the usage text.
    static const TRange ranges[4] = {{"brightness", 0, 512},
                                     {"contrast", -100, 100},
                                     {"saturation", 0, 512},
                                     {"exposure", -255, 512}};
    for (std::size_t i = 0; i < 4; ++i) {
        // The first value out of range is named. For "255,150,255,0" the message is "--effects:
        // contrast 150 is outside -100 to 100".
        if (values[i] < ranges[i].Low || values[i] > ranges[i].High) {
            throw UsageError("--effects: " + std::string(ranges[i].Name) + " " +
                             std::to_string(values[i]) + " is outside " +
                             std::to_string(ranges[i].Low) + " to " +
                             std::to_string(ranges[i].High));
        }
    }
    return {values[0], values[1], values[2], values[3]};
}

// "--opt=value" and "-p103" mean "--opt value" and "-p 103", as in other tools; nothing after
// "--" is touched.
std::vector<std::string> splitJoinedValues(const std::vector<std::string>& arguments,
                                           std::size_t first) {
    // Only these long options are split at '='. Others stay whole: "--progress=json" is handled in
    // the parser, and any other joined option is refused there as unknown.
    static const std::vector<std::string> valued = {"--set",
                                                    "--start",
                                                    "--length",
                                                    "--crop",
                                                    "--jobs",
                                                    "--effects",
                                                    "--watermark-image",
                                                    "--watermark-pos",
                                                    "--watermark-opacity",
                                                    "--output",
                                                    "--name",
                                                    "--burn"};
    // The command words before first, "convert" or "dvd rip", are copied unchanged.
    std::vector<std::string> split(arguments.begin(), arguments.begin() + static_cast<long>(first));
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // "--" and everything after it are copied as they are, so a file named "--crop=1"
            // after it stays a file.
            split.insert(split.end(), arguments.begin() + static_cast<long>(i), arguments.end());
            break;
        }
        const std::size_t equals = argument.find('=');
        // The split is at the first '=' only, so "--set=paraZoom=pan" becomes "--set" and
        // "paraZoom=pan".
        if (equals != std::string::npos &&
            std::find(valued.begin(), valued.end(), argument.substr(0, equals)) != valued.end()) {
            split.push_back(argument.substr(0, equals));
            split.push_back(argument.substr(equals + 1));
        } else if (argument.size() > 2 && argument[0] == '-' &&
                   std::string_view("potasc").find(argument[1]) != std::string_view::npos) {
            // A short option from the set p, o, t, a, s or c with its value joined on is cut after
            // two characters. "-p103" gives "-p" and "103", and "-c1-3" gives "-c" and "1-3". A
            // bare "-p" stays whole, because the size must exceed 2.
            split.push_back(argument.substr(0, 2));
            split.push_back(argument.substr(2));
        } else {
            split.push_back(argument);
        }
    }
    return split;
}

// "all", "none" (subtitles only) or stream ids separated by commas.
TTrackList trackList(const std::string& option, const std::string& text, bool noneAllowed) {
    // The default list is empty with All false, and "none" returns it unchanged.
    TTrackList list;
    if (text == "all") {
        list.All = true;
        return list;
    }
    if (noneAllowed && text == "none") {
        return list;
    }
    std::size_t start = 0;
    // The loop runs while start <= size, so every part is parsed, a trailing one after a final
    // comma included.
    while (start <= text.size()) {
        // min clamps npos to the text's end, so the last part reaches the end and start becomes
        // size + 1, which ends the loop. For "2,3", the parts are "2" (comma 1) and "3" (comma 3,
        // then start 4).
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto id = ParseInt32(text.substr(start, comma - start));
        // Stream ids must be positive; 0 and negatives are refused with the accepted forms listed.
        if (!id || *id <= 0) {
            throw UsageError(option + " needs " + (noneAllowed ? "none, " : "") +
                             "all or stream ids separated by commas, not '" + text + "'");
        }
        list.Ids.push_back(*id);
        start = comma + 1;
    }
    return list;
}
} // namespace

// Printed for --help, for "help" and for "COMMAND --help". Each option's default and range stated
// here has to agree with the checks in ParseArguments.
const char* UsageText() {
    return "Usage: kestrel-cli profiles\n"
           "  or:  kestrel-cli probe [--json] FILE...\n"
           "  or:  kestrel-cli convert [OPTION]... FILE...\n"
           "  or:  kestrel-cli dvd titles [--json] ROOT\n"
           "  or:  kestrel-cli dvd rip ROOT [TITLE OPTION]... [OPTION]...\n"
           "  or:  kestrel-cli --help | --version | COMMAND ... --help\n"
           "Convert media files and DVD titles with the output profiles, settings and engine\n"
           "of the Kestrel desktop program.\n"
           "\n"
           "Commands:\n"
           "  profiles            list the output profiles: code, a tab, the name; the\n"
           "                      current one ends in a tab and '*'\n"
           "  probe FILE...       show what each media file holds; with --json as one JSON\n"
           "                      document, a list of one object per file\n"
           "  convert FILE...     convert each file with an output profile\n"
           "  dvd titles ROOT     list a DVD's titles: number, length, frame size, display\n"
           "                      aspect, video type, audio tracks (id, language, format,\n"
           "                      channels), subtitle tracks (id, language), chapter\n"
           "                      count; the main feature (the longest title) is marked;\n"
           "                      with --json as one JSON document with each chapter's\n"
           "                      start and length; ROOT is a drive (/dev/sr0), a folder\n"
           "                      holding VIDEO_TS, or an ISO image\n"
           "  dvd rip ROOT        convert one title of a DVD (default: the main feature)\n"
           "\n"
           "Where values come from:\n"
           "  Without --defaults, the profile (-p), the output folder (-o) and every\n"
           "  encoding value (frame size, bit rates, encoders, zoom...) come from Kestrel's\n"
           "  settings file, kestrel.ini, as the desktop program last stored them; a value\n"
           "  missing there is the profile's own default. --set changes a value for one\n"
           "  run. With --defaults the settings file is not read: every value is the one\n"
           "  Kestrel ships (those of a first start), so a command gives the same output\n"
           "  on every machine and whatever was chosen in the program.\n"
           "\n"
           "Options (convert and dvd rip):\n"
           "  -p CODE             profile code (see kestrel-cli profiles; default: the\n"
           "                      current profile)\n"
           "  -o DIR              output folder (default: Kestrel's output folder)\n"
           "  --output FILE       the output's own name, for one input only; its extension\n"
           "                      must be the profile's (the profile makes the container)\n"
           "  --name TEMPLATE     dvd rip: the output's name without extension, with the\n"
           "                      fields {label} (the disc's volume label), {title} (the\n"
           "                      title's number) and {chapter} (its first chapter's\n"
           "                      number), both with two digits\n"
           "  --overwrite         replace an output of the same name once the new one is\n"
           "                      complete\n"
           "  --skip-existing     leave a source whose output exists alone (it counts as\n"
           "                      skipped, not failed)\n"
           "  --defaults          take every value from Kestrel's shipped settings, not\n"
           "                      from the settings file\n"
           "  --set KEY=VALUE     override one of the profile's stored choices for this run,\n"
           "                      such as paraVideoSize=640x480 or paraZoom=pan; the\n"
           "                      settings file is not changed\n"
           "  --start SEC         begin this many seconds into each file\n"
           "  --length SEC        convert at most this many seconds\n"
           "  --crop T,B,L,R      cut this many source pixels off the top, bottom, left\n"
           "                      and right of the picture (an odd number loses one\n"
           "                      pixel); at least 10 x 10 must be left\n"
           "  --crop auto         cut off the black bars found in each source\n"
           "  --jobs N            convert: up to N files at once (default 1)\n"
           "  --progress=json     report on standard output as one JSON object per line\n"
           "                      (the manual page describes every field)\n"
           "  --effects B,C,S,E   picture effects: brightness 0..512 (255 unchanged),\n"
           "                      contrast -100..100 (0), saturation 0..512 (255),\n"
           "                      exposure -255..512 (0)\n"
           "  --watermark-image FILE\n"
           "                      draw a picture (BMP, PNG, JPEG; PNG alpha kept) over the\n"
           "                      whole video at its own size\n"
           "  --watermark-pos X,Y\n"
           "                      its top left corner in pixels of the source (default 0,0)\n"
           "  --watermark-opacity N\n"
           "                      0 (invisible) to 255 (opaque, the default)\n"
           "  -q, --quiet         only errors and the outputs' paths\n"
           "  -v, --verbose       the engine's log on standard error too\n"
           "  -h, --help          show this help and end\n"
           "  --version           show the version and end\n"
           "\n"
           "Title options of dvd rip:\n"
           "  -t N                the title's number as listed (default: the main feature)\n"
           "  -a all|ID[,ID...]   the audio tracks kept (default the title's first; the\n"
           "                      profiles from 300 on keep all)\n"
           "  -s none|all|ID[,ID...]\n"
           "                      the subtitle tracks kept (default none; the profiles\n"
           "                      from 300 on keep all): Matroska and MP4 keep them as\n"
           "                      tracks in the disc's colours; other containers take one\n"
           "                      subtitle, drawn into the picture\n"
           "  --burn ID           a subtitle drawn into the picture, in any container\n"
           "  -c FROM-TO          the chapters (default all)\n"
           "  --split-chapters    one output per chapter, named \"<name> - Chapter NN\"\n"
           "\n"
           "Without an output name, an output is named after its source plus \"_(new)\" in\n"
           "the output folder, and never replaces a file: \"_(new_1)\", \"_(new_2)\"... follow.\n"
           "Each finished output's path goes to standard output, progress to standard\n"
           "error. Ctrl-C stops the running conversions, keeps what they wrote, and skips\n"
           "the rest. Values may also be joined to their options: --jobs=2, -p103, -t2.\n"
           "\n"
           "Exit status:\n"
           "  0    every source converted (or was skipped by --skip-existing)\n"
           "  1    a conversion failed\n"
           "  2    a usage error: nothing was converted or written\n"
           "  130  stopped by Ctrl-C, SIGTERM or SIGHUP\n";
}

// The arguments exclude the program's name, so arguments[0] is the command. help, version,
// profiles and probe are settled at once. convert and dvd share the option loop and the
// cross-checks after it. Any problem raises UsageError.
TArguments ParseArguments(const std::vector<std::string>& arguments) {
    TArguments result;
    if (arguments.empty()) {
        throw UsageError("no command given (try --help)");
    }
    const std::string& command = arguments[0];
    // "help" is accepted as a command word as well as an option.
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
        // probe reads its arguments without splitJoinedValues and knows only --json, --help and
        // "--". Everything else that is not an option is a file.
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (arguments[i] == "--json") {
                result.Json = true;
            } else if (arguments[i] == "--help" || arguments[i] == "-h") {
                result.Command = TCommand::Help;
                return result;
            } else if (arguments[i] == "--") {
                result.Files.insert(result.Files.end(),
                                    arguments.begin() + static_cast<long>(i) + 1, arguments.end());
                break;
            } else if (arguments[i].size() > 1 && arguments[i][0] == '-') {
                throw UsageError("unknown option '" + arguments[i] + "' (try --help)");
            } else {
                result.Files.push_back(arguments[i]);
            }
        }
        // "probe --json" with no file is refused as well.
        if (result.Files.empty()) {
            throw UsageError("probe needs at least one file");
        }
        return result;
    }
    // first is the index of the first option: 1 after "convert", and 2 after "dvd titles" or "dvd
    // rip".
    std::size_t first = 1;
    if (command == "dvd") {
        // "dvd" alone, or followed by any other word, is refused.
        if (arguments.size() < 2 || (arguments[1] != "titles" && arguments[1] != "rip")) {
            throw UsageError("dvd needs 'titles' or 'rip' (try --help)");
        }
        result.Command = arguments[1] == "titles" ? TCommand::DVDTitles : TCommand::DVDRip;
        first = 2;
    } else if (command != "convert") {
        throw UsageError("unknown command '" + command + "' (try --help)");
    } else {
        result.Command = TCommand::Convert;
    }
    // Only arguments from first on are split, so the command words stay as given.
    const std::vector<std::string> split = splitJoinedValues(arguments, first);
    // Help is searched for only before "--", so a file named "--help" after it is still a file.
    const auto end = std::find(split.begin() + static_cast<long>(first), split.end(), "--");
    if (std::find_if(split.begin() + static_cast<long>(first), end,
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != end) {
        // "convert --help" and "dvd rip --help" show the usage, as the command alone does.
        result.Command = TCommand::Help;
        return result;
    }
    // rip gates the options that belong to dvd rip alone. Under convert, those same options reach
    // the unknown-option branch.
    const bool rip = result.Command == TCommand::DVDRip;
    // A non-negative whole number, used for -t, --burn and both chapter bounds.
    const auto number = [](const std::string& option, const std::string& text) {
        const auto value = ParseInt32(text);
        if (!value || *value < 0) {
            throw UsageError(option + " needs a number, not '" + text + "'");
        }
        return *value;
    };
    for (std::size_t i = first; i < split.size(); ++i) {
        const std::string& argument = split[i];
        // Consumes the next element by advancing i, so the loop does not read the value again as
        // an argument. A missing value raises an error naming the option.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= split.size()) {
                throw UsageError(argument + " needs a value");
            }
            return split[++i];
        };
        if (argument == "-p") {
            const std::string& text = value();
            const auto code = ParseInt32(text);
            // The code must parse and must name a profile that ProfileName knows.
            if (!code || !ProfileName(*code)) {
                throw UsageError("no profile with code '" + text + "' (see kestrel-cli profiles)");
            }
            result.ProfileCode = *code;
        } else if (argument == "-o") {
            result.OutputFolder = value();
        } else if (argument == "--output") {
            result.OutputFile = value();
            // A trailing '/' names a folder, not a file, and is refused like an empty name.
            if (result.OutputFile.empty() || result.OutputFile.back() == '/') {
                throw UsageError("--output needs a file name, not '" + result.OutputFile + "'");
            }
        } else if (rip && argument == "--name") {
            result.NameTemplate = value();
            if (const auto problem = NameTemplateProblem(result.NameTemplate)) {
                throw UsageError("--name: " + *problem);
            }
        } else if (argument == "--overwrite" || argument == "--skip-existing") {
            const TExisting existing =
                argument == "--overwrite" ? TExisting::Overwrite : TExisting::Skip;
            // Repeating the same flag is allowed. Giving both flags is refused whichever comes
            // first.
            if (result.Existing != TExisting::NewName && result.Existing != existing) {
                throw UsageError("--overwrite and --skip-existing exclude each other");
            }
            result.Existing = existing;
        } else if (argument == "--defaults") {
            result.Defaults = true;
        } else if (argument == "--set") {
            const std::string& text = value();
            const std::size_t equals = text.find('=');
            // equals == 0 means an empty key. An empty value passes this check and is left to
            // ChoiceValueProblem.
            if (equals == std::string::npos || equals == 0) {
                throw UsageError("--set needs KEY=VALUE, not '" + text + "'");
            }
            const std::string key = text.substr(0, equals);
            const std::string setting = text.substr(equals + 1);
            if (const auto problem = ChoiceValueProblem(key, setting)) {
                // Refused here, before anything runs, rather than ignored by the conversion.
                throw UsageError("--set " + key + ": \"" + setting + "\" " + *problem);
            }
            // Every --set is kept in the order given, including repeated keys.
            result.Sets.emplace_back(key, setting);
        } else if (argument == "--start") {
            result.StartSeconds = seconds(argument, value());
        } else if (argument == "--length") {
            result.LengthSeconds = seconds(argument, value());
        } else if (argument == "--crop") {
            // "auto": the black bars each source shows, found as the profiles that crop by
            // themselves find them.
            const std::string& text = value();
            // "auto" becomes a paraCrop choice override in Sets, not margins in Crop.
            if (text == "auto") {
                result.Sets.emplace_back("paraCrop", "auto");
            } else {
                result.Crop = cropMargins(text);
            }
        } else if (argument == "--progress" || argument.rfind("--progress=", 0) == 0) {
            // "--progress=json" is not in the split list, so it arrives whole and is cut here. A
            // bare "--progress" takes the next element.
            const std::string format = argument == "--progress"
                                           ? value()
                                           : argument.substr(std::string("--progress=").size());
            if (format != "json" && format != "text") {
                throw UsageError("--progress takes json or text, not '" + format + "'");
            }
            result.JsonProgress = format == "json";
        } else if (argument == "-q" || argument == "--quiet") {
            result.Quiet = true;
        } else if (argument == "-v" || argument == "--verbose") {
            result.Verbose = true;
        } else if (!rip && argument == "--jobs") {
            const std::string& text = value();
            const auto jobs = ParseInt32(text);
            // The accepted range is 1 to 64 inclusive.
            if (!jobs || *jobs < 1 || *jobs > 64) {
                throw UsageError("--jobs needs a number from 1 to 64, not '" + text + "'");
            }
            result.Jobs = *jobs;
        } else if (argument == "--effects") {
            result.Effects = effects(value());
        } else if (argument == "--watermark-image") {
            result.WatermarkImage = value();
            if (result.WatermarkImage.empty()) {
                throw UsageError("--watermark-image needs a file");
            }
        } else if (argument == "--watermark-pos") {
            const std::vector<int> position = integers(argument, value(), 2, "X,Y");
            result.WatermarkPos = std::array<int, 2>{position[0], position[1]};
        } else if (argument == "--watermark-opacity") {
            const std::string& text = value();
            const auto opacity = ParseInt32(text);
            if (!opacity || *opacity < 0 || *opacity > 255) {
                throw UsageError("--watermark-opacity needs 0 to 255, not '" + text + "'");
            }
            result.WatermarkOpacity = *opacity;
        } else if (rip && argument == "-t") {
            // number refuses only negatives, so "-t 0" passes this point.
            result.Title = number(argument, value());
        } else if (rip && argument == "-a") {
            result.Audio = trackList(argument, value(), false);
        } else if (rip && argument == "-s") {
            result.Subtitles = trackList(argument, value(), true);
        } else if (rip && argument == "--burn") {
            result.BurnId = number(argument, value());
        } else if (rip && argument == "--split-chapters") {
            result.SplitChapters = true;
        } else if (result.Command == TCommand::DVDTitles && argument == "--json") {
            result.Json = true;
        } else if (rip && argument == "-c") {
            const std::string& text = value();
            const std::size_t dash = text.find('-');
            if (dash == std::string::npos) {
                throw UsageError("-c needs FROM-TO, not '" + text + "'");
            }
            // The text is cut at the first dash: "2-5" gives 2 to 5, and "5-2" is refused below.
            result.ChapterFrom = number(argument, text.substr(0, dash));
            result.ChapterTo = number(argument, text.substr(dash + 1));
            if (*result.ChapterFrom < 1 || *result.ChapterTo < *result.ChapterFrom) {
                throw UsageError("-c needs FROM-TO with 1 <= FROM <= TO, not '" + text + "'");
            }
        } else if (argument == "--") {
            // Everything after "--" is a file, even when it begins with '-'.
            result.Files.insert(result.Files.end(), split.begin() + static_cast<long>(i) + 1,
                                split.end());
            break;
        } else if (!argument.empty() && argument[0] == '-') {
            // Any other argument with a leading '-', a lone "-" included, is refused. An empty
            // argument becomes a file.
            throw UsageError("unknown option '" + argument + "' (try --help)");
        } else {
            result.Files.push_back(argument);
        }
    }
    // These checks run after the loop, so the order in which options were given does not matter.
    if (result.Quiet && result.Verbose) {
        throw UsageError("-q and -v exclude each other");
    }
    // A position or opacity given without an image is refused.
    if (result.WatermarkImage.empty() && (result.WatermarkPos || result.WatermarkOpacity)) {
        throw UsageError("--watermark-pos and --watermark-opacity need --watermark-image");
    }
    if (result.Command == TCommand::DVDTitles) {
        // split holds "dvd", "titles", ROOT and, optionally, "--json". So any other option, even
        // one the loop accepted, changes the size. "dvd titles --json /dev/sr0" gives 4.
        if (result.Files.size() != 1 || split.size() != (result.Json ? 4u : 3u)) {
            throw UsageError("dvd titles takes exactly one ROOT");
        }
        return result;
    }
    // convert needs at least one file, and dvd rip needs its ROOT.
    if (result.Files.empty()) {
        throw UsageError(rip ? "dvd rip needs a ROOT" : "convert needs at least one file");
    }
    // --output names a single file, so it rules out several inputs and both other ways of naming
    // the output.
    if (!result.OutputFile.empty()) {
        if (result.Files.size() > 1) {
            throw UsageError("--output names one output, but " +
                             std::to_string(result.Files.size()) +
                             " files are given (use -o DIR for several)");
        }
        if (!result.OutputFolder.empty()) {
            throw UsageError("--output and -o exclude each other");
        }
        if (!result.NameTemplate.empty()) {
            throw UsageError("--output and --name exclude each other");
        }
    }
    if (result.SplitChapters && !result.OutputFile.empty()) {
        throw UsageError("--output names one file; --split-chapters makes one per chapter");
    }
    // After the --output checks, a rip with several ROOTs is still refused here.
    if (rip && result.Files.size() != 1) {
        throw UsageError("dvd rip takes one ROOT");
    }
    return result;
}

} // namespace kestrel::cli
