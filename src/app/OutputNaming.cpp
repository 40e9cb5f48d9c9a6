// Output paths: the output folder plus the source's name, "_(new)" and a suffix, never the name
// of a file that exists.
#include "OutputNaming.h"

#include "GlobalUnit.h"
#include "SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"

namespace kestrel {
namespace {

// Drops everything up to the last slash, then everything from the last dot: "/a/b.c/movie.tar.gz"
// gives "movie.tar", and "/a/b.c/movie" gives "movie", because the dot search runs on the name
// only.
std::string stem(const std::string& sourceName) {
    const std::size_t slash = sourceName.find_last_of('/');
    std::string name = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

} // namespace

// Counts up while the candidate exists on disk or the optional taken callback claims it, which
// lets callers reserve names not yet written. For folder "/out", source "clip.avi" and suffix
// ".mp4" the tries are "/out/clip_(new).mp4", then "/out/clip_(new_1).mp4",
// "/out/clip_(new_2).mp4" and so on.
std::string MakeOutputNameIn(const std::string& folder, const std::string& sourceName,
                             const std::string& suffix,
                             const std::function<bool(const std::string&)>& taken) {
    std::string base = folder;
    // A slash is added only when missing, so "/out" and "/out/" give the same path.
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    base += stem(sourceName);
    std::string candidate = base + "_(new)" + suffix;
    // A link at a free-looking name (one that leads nowhere) would send the output elsewhere.
    for (int n = 1; PathEntryExists(candidate) || (taken && taken(candidate)); ++n) {
        candidate = base + "_(new_" + std::to_string(n) + ")" + suffix;
    }
    return candidate;
}

// Reads the folder stored under key, with DefaultFolder() as the default. When that folder cannot
// be created, the user is warned, the default folder is created and written back under the same
// key, and the default is returned.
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

// Uses the main output folder key and no taken callback, so only paths that already exist are
// skipped.
std::string MakeOutputName(const std::string& settingsFile, const std::string& sourceName,
                           const std::string& suffix, IMessageBoxes& messages) {
    return MakeOutputNameIn(ResolveOutputFolder(settingsFile, settings::kOutPutDir, messages),
                            sourceName, suffix);
}

} // namespace kestrel
