// Output paths: the output folder plus the source's name, "_(new)" and a suffix, never the name
// of a file that exists.
#include "OutputNaming.h"

#include "app/GlobalUnit.h"
#include "app/SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace kestrel {
namespace {

// The last path part without its last extension: "/a/b/Film.part1.mkv" gives "Film.part1"; a name
// with no dot is kept whole.
std::string stem(const std::string& sourceName) {
    const std::size_t slash = sourceName.find_last_of('/');
    std::string name = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// The longest file name the file systems we write to take, in bytes.
constexpr std::size_t kNameMax = 255;

// The stem cut so that stem + marker + suffix + the partial suffix fits in one file name; never
// inside a UTF-8 character.
std::string fittedStem(const std::string& stem, const std::string& marker,
                       const std::string& suffix) {
    // The marker, suffix and partial-file suffix take their bytes first. Example: "_(new)" and
    // ".mp4" (10 bytes) with a partial suffix of p bytes leave 245 - p bytes for the stem; when
    // the fixed part already fills 255, the stem gets nothing.
    const std::size_t fixed = marker.size() + suffix.size() + std::strlen(kPartialOutputSuffix);
    const std::size_t room = fixed < kNameMax ? kNameMax - fixed : 0;
    if (stem.size() <= room) {
        return stem;
    }
    std::size_t cut = room;
    // Bytes 10xxxxxx continue a UTF-8 character. Stepping back past them lands the cut on a
    // character's lead byte, so substr keeps only whole characters; stem[cut] is in range because
    // the stem is longer than room.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    return stem.substr(0, cut);
}

} // namespace

// Compares the start of the output's file name with the source's whole stem. Example:
// "/v/Film.avi" and "/out/Film_(new).mp4" share "Film", so false; a stem cut by fittedStem no
// longer matches.
bool IsShortenedOutputName(const std::string& sourceName, const std::string& output) {
    const std::size_t slash = output.find_last_of('/');
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const std::string whole = stem(sourceName);
    return name.compare(0, whole.size(), whole) != 0;
}

namespace {

using TTaken = std::function<bool(const std::string&)>;

// The first candidate that `used` does not refuse: whole + first marker + suffix, then
// whole + "_(new_N)" + suffix.
std::string firstCandidate(const std::string& folder, const std::string& whole,
                           const std::string& firstMarker, const std::string& suffix,
                           const TTaken& used) {
    // A trailing slash is added when missing, so folder and name are joined with exactly one.
    std::string base = folder;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    // A long stem is cut so that the partial file's name fits too, not only the final one.
    const auto named = [&](const std::string& marker) {
        return base + fittedStem(whole, marker, suffix) + marker + suffix;
    };
    // Candidates run "Film_(new).mp4", "Film_(new_1).mp4", "Film_(new_2).mp4", each stem refitted
    // to its own marker; with an empty first marker the first try is "Film.mp4". The loop ends
    // only when `used` accepts a name.
    std::string candidate = named(firstMarker);
    for (int n = 1; used(candidate); ++n) {
        candidate = named("_(new_" + std::to_string(n) + ")");
    }
    return candidate;
}

// A link at a free-looking name (one that leads nowhere) would send the output elsewhere; a name
// whose partial file exists is being written by another conversion.
TTaken usedOnDiskOr(const TTaken& taken) {
    // A name is used when any directory entry exists at it or at its partial name, or when the
    // caller's test refuses it.
    return [taken](const std::string& name) {
        return PathEntryExists(name) || PathEntryExists(name + kPartialOutputSuffix) ||
               (taken && taken(name));
    };
}

// Claims the first free name `make` gives, retrying past names another program claimed between
// the look and the claim.
std::string claimFirstFree(const std::function<std::string(const TTaken&)>& make,
                           const TTaken& taken) {
    // Names found claimed by another program between the look and the claim; the next call to make
    // skips them.
    std::vector<std::string> lost;
    const auto takenHere = [&](const std::string& name) {
        return std::find(lost.begin(), lost.end(), name) != lost.end() || (taken && taken(name));
    };
    for (;;) {
        const std::string name = make(takenHere);
        // Creating the partial file is the claim. When creation fails and no partial file exists,
        // the folder refuses files altogether and the name is returned unclaimed; only a partial
        // file that appeared meanwhile sends the loop on.
        if (ClaimNewFile(name + kPartialOutputSuffix) ||
            !PathEntryExists(name + kPartialOutputSuffix)) {
            // Claimed, or the folder cannot take the claim: opening the output will say why.
            return name;
        }
        lost.push_back(name);
    }
}

} // namespace

std::string MakeOutputNameIn(const std::string& folder, const std::string& sourceName,
                             const std::string& suffix, const TTaken& taken) {
    // Looks only: the first free name, with nothing claimed on disk.
    return firstCandidate(folder, stem(sourceName), "_(new)", suffix, usedOnDiskOr(taken));
}

std::string ClaimOutputNameIn(const std::string& folder, const std::string& sourceName,
                              const std::string& suffix, const TTaken& taken) {
    // The same naming rule as MakeOutputNameIn, with the first free name claimed through its
    // partial file.
    return claimFirstFree(
        [&](const TTaken& here) { return MakeOutputNameIn(folder, sourceName, suffix, here); },
        taken);
}

std::string ClaimNamedOutputIn(const std::string& folder, const std::string& chosen,
                               const std::string& suffix, const TTaken& taken) {
    return claimFirstFree(
        [&](const TTaken& here) {
            // The chosen name is used whole: no extension is removed and the first try has no
            // "_(new)".
            return firstCandidate(folder, chosen, "", suffix, usedOnDiskOr(here));
        },
        taken);
}

std::string PlannedOutputName(const std::string& folder, const std::string& sourceName,
                              const std::string& suffix, bool chosenStem, const TTaken& taken) {
    // Only the caller's test counts: the disk is not read and nothing is claimed, so a planned
    // name can differ from the one claimed when the batch starts.
    const TTaken planned = [&](const std::string& name) { return taken && taken(name); };
    return chosenStem ? firstCandidate(folder, sourceName, "", suffix, planned)
                      : firstCandidate(folder, stem(sourceName), "_(new)", suffix, planned);
}

std::string ClaimReplacementName(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    // Example: "/out/Film.mp4" claims "/out/.Film_(replacing).mp4", then "_(new_1)" and on when
    // taken. A name with no slash uses ".", and a name whose only dot is its first character gets
    // no suffix.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    const std::string suffix = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return ClaimNamedOutputIn(folder, "." + stem(name) + "_(replacing)", suffix);
}

std::optional<std::string> NameTemplateProblem(const std::string& nameTemplate) {
    // Example: "{label} - {chapter}" passes; "{name}" is an unknown field; "a}b" fails at the
    // stray '}'; "{label" has no closing '}'.
    if (nameTemplate.empty()) {
        return "the template is empty";
    }
    if (nameTemplate.find('/') != std::string::npos) {
        return "a name cannot hold '/'";
    }
    for (std::size_t i = 0; i < nameTemplate.size(); ++i) {
        if (nameTemplate[i] == '}') {
            return "a '}' without its '{' in '" + nameTemplate + "'";
        }
        if (nameTemplate[i] != '{') {
            continue;
        }
        const std::size_t close = nameTemplate.find('}', i);
        if (close == std::string::npos) {
            return "a '{' without its '}' in '" + nameTemplate + "'";
        }
        const std::string field = nameTemplate.substr(i, close - i + 1);
        if (field != "{label}" && field != "{title}" && field != "{chapter}") {
            return "unknown field " + field + " (known: {label}, {title}, {chapter})";
        }
        // Jumps to the field's '}' so it is not then taken as a stray one.
        i = close;
    }
    return std::nullopt;
}

std::string ExpandNameTemplate(const std::string& nameTemplate, const TNameFields& fields) {
    // Pads single digits: 3 gives "03"; a negative number gets no padding, so -1 stays "-1".
    const auto twoDigits = [](int number) {
        return (number >= 0 && number < 10 ? "0" : "") + std::to_string(number);
    };
    std::string name;
    for (std::size_t i = 0; i < nameTemplate.size(); ++i) {
        // A '{' with no later '}' is copied as a plain character.
        const std::size_t close =
            nameTemplate[i] == '{' ? nameTemplate.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            name += nameTemplate[i];
            continue;
        }
        const std::string field = nameTemplate.substr(i + 1, close - i - 1);
        // Any field other than label and title expands as the chapter number. Example:
        // "{label}_t{title}" with label "MOVIE" and title 3 gives "MOVIE_t03".
        std::string value = field == "label"   ? fields.Label
                            : field == "title" ? twoDigits(fields.Title)
                                               : twoDigits(fields.Chapter);
        // Slashes in a value become underscores, so the expanded name stays one path part.
        std::replace(value.begin(), value.end(), '/', '_');
        name += value;
        i = close;
    }
    return name;
}

void ReleaseOutputClaim(const std::string& name) {
    const std::string partial = name + kPartialOutputSuffix;
    // The partial file is deleted only while it is writable and empty, that is still the bare
    // claim; one holding data is kept. The claim lock is released in either case.
    if (GetFileState(partial) == FileState::Writable && ReadWholeFile(partial) == std::string()) {
        ::unlink(partial.c_str());
    }
    ReleaseClaimLock(partial);
}

std::string ResolveOutputFolder(const std::string& settingsFile, const char* key,
                                IMessageBoxes& messages) {
    IniFile ini(settingsFile);
    // The stored folder, else the default. When it cannot be created, the user is warned and the
    // default is created, written back under the same key and used.
    std::string folder = ini.readString(settings::kSection, key, TGlobalObject::DefaultFolder());
    if (!CreateFolders(folder)) {
        const std::string fallback = TGlobalObject::DefaultFolder();
        messages.Show("Cannot create output directory:" + folder +
                          ".It will create default directory " + fallback + "!",
                      "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        CreateFolders(fallback);
        ini.writeString(settings::kSection, key, fallback);
        folder = fallback;
    }
    return folder;
}

std::string MakeOutputName(const std::string& settingsFile, const std::string& sourceName,
                           const std::string& suffix, IMessageBoxes& messages) {
    // Looks only, in the configured output folder; nothing is claimed.
    return MakeOutputNameIn(ResolveOutputFolder(settingsFile, settings::kOutPutDir, messages),
                            sourceName, suffix);
}

std::optional<std::string> StoreChosenFolder(const std::string& settingsFile, const char* key,
                                             const std::string& chosen, const std::string& shown,
                                             IMessageBoxes& messages) {
    // An empty choice, or one equal to the folder already shown, changes nothing and returns no
    // folder; the root "/" is refused with a warning.
    if (chosen.empty() || chosen == shown) {
        return std::nullopt;
    }
    if (chosen == "/") {
        messages.Show("The path " + chosen + " is not a valid directory.", "Warning",
                      TMessageButtons::Ok, TMessageIcon::Warning);
        return std::nullopt;
    }
    std::string folder = chosen;
    // An unwritable folder is replaced by the default folder, which is then stored and returned in
    // its place.
    if (!TGlobalObject::CanWriteToFolder(folder)) {
        messages.Show("You login as " + std::string(TrimBlanks(TGlobalObject::GetLoginName())) +
                          " .You don't have permission to write to directory:" + folder,
                      "Warning", TMessageButtons::Ok, TMessageIcon::Warning);
        folder = TGlobalObject::DefaultFolder();
    }
    IniFile(settingsFile).writeString(settings::kSection, key, folder);
    return folder;
}

} // namespace kestrel
