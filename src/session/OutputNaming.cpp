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
    const std::size_t fixed = marker.size() + suffix.size() + std::strlen(kPartialOutputSuffix);
    const std::size_t room = fixed < kNameMax ? kNameMax - fixed : 0;
    if (stem.size() <= room) {
        return stem;
    }
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    return stem.substr(0, cut);
}

} // namespace

bool IsShortenedOutputName(const std::string& sourceName, const std::string& output) {
    const std::size_t slash = output.find_last_of('/');
    const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const std::string whole = stem(sourceName);
    return name.compare(0, whole.size(), whole) != 0;
}

std::string MakeOutputNameIn(const std::string& folder, const std::string& sourceName,
                             const std::string& suffix,
                             const std::function<bool(const std::string&)>& taken) {
    std::string base = folder;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    const std::string whole = stem(sourceName);
    // A long stem is cut so that the partial file's name fits too, not only the final one.
    const auto named = [&](const std::string& marker) {
        return base + fittedStem(whole, marker, suffix) + marker + suffix;
    };
    std::string candidate = named("_(new)");
    // A link at a free-looking name (one that leads nowhere) would send the output elsewhere;
    // a name whose partial file exists is being written by another conversion.
    const auto used = [&](const std::string& name) {
        return PathEntryExists(name) || PathEntryExists(name + kPartialOutputSuffix) ||
               (taken && taken(name));
    };
    for (int n = 1; used(candidate); ++n) {
        candidate = named("_(new_" + std::to_string(n) + ")");
    }
    return candidate;
}

std::string ClaimOutputNameIn(const std::string& folder, const std::string& sourceName,
                              const std::string& suffix,
                              const std::function<bool(const std::string&)>& taken) {
    std::vector<std::string> lost; // names another program claimed between our look and claim
    const auto takenHere = [&](const std::string& name) {
        return std::find(lost.begin(), lost.end(), name) != lost.end() || (taken && taken(name));
    };
    for (;;) {
        const std::string name = MakeOutputNameIn(folder, sourceName, suffix, takenHere);
        if (ClaimNewFile(name + kPartialOutputSuffix) ||
            !PathEntryExists(name + kPartialOutputSuffix)) {
            // Claimed, or the folder cannot take the claim: opening the output will say why.
            return name;
        }
        lost.push_back(name);
    }
}

void ReleaseOutputClaim(const std::string& name) {
    const std::string partial = name + kPartialOutputSuffix;
    if (GetFileState(partial) == FileState::Writable && ReadWholeFile(partial) == std::string()) {
        ::unlink(partial.c_str());
    }
    ReleaseClaimLock(partial);
}

std::string ResolveOutputFolder(const std::string& settingsFile, const char* key,
                                IMessageBoxes& messages) {
    IniFile ini(settingsFile);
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
    return MakeOutputNameIn(ResolveOutputFolder(settingsFile, settings::kOutPutDir, messages),
                            sourceName, suffix);
}

std::optional<std::string> StoreChosenFolder(const std::string& settingsFile, const char* key,
                                             const std::string& chosen, const std::string& shown,
                                             IMessageBoxes& messages) {
    if (chosen.empty() || chosen == shown) {
        return std::nullopt;
    }
    if (chosen == "/") {
        messages.Show("The path " + chosen + " is not a valid directory.", "Warning",
                      TMessageButtons::Ok, TMessageIcon::Warning);
        return std::nullopt;
    }
    std::string folder = chosen;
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
