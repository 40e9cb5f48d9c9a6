// What runs that were killed left behind: partial outputs and private copies of discs' tables.
#include "Leftovers.h"

#include "common/FileAccess.h"

#include <chrono>
#include <filesystem>
#include <regex>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// This is false when the write time cannot be read, so an entry of unknown age is kept. A write
// time in the future gives a negative age, so that entry is kept as well.
bool oldEnough(const fs::path& path, long minimumAgeSeconds) {
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    return !error &&
           fs::file_time_type::clock::now() - written >= std::chrono::seconds(minimumAgeSeconds);
}

} // namespace

std::vector<std::string> RemoveDeadRunLeftovers(const std::string& outputFolder,
                                                long minimumAgeSeconds) {
    std::vector<std::string> removed;
    // Only names this program makes: a user's own "download.part" is none of ours.
    static const std::regex partial(R"(.*_\(new(_[0-9]+)?\)\.[^./]*\.part)");
    static const std::regex copy(R"(kestrel-dvd-[A-Za-z0-9]{6})");
    std::error_code error;
    if (!outputFolder.empty()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(outputFolder, error)) {
            const fs::path& path = entry.path();
            // Symbolic links are skipped. The lock test comes after the cheaper name and age
            // tests, just before the removal.
            if (entry.is_regular_file(error) && !entry.is_symlink(error) &&
                std::regex_match(path.filename().string(), partial) &&
                oldEnough(path, minimumAgeSeconds) && TryLockUnheld(path.string()) &&
                fs::remove(path, error)) {
                removed.push_back(path.string());
            }
        }
    }
    // When the temporary folder cannot be found, the second scan is skipped. Outputs already
    // removed stay in the result.
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) {
        for (const fs::directory_entry& entry : fs::directory_iterator(temporary, error)) {
            const fs::path& path = entry.path();
            if (entry.is_directory(error) && !entry.is_symlink(error) &&
                std::regex_match(path.filename().string(), copy) &&
                oldEnough(path, minimumAgeSeconds) && TryLockUnheld(path.string()) &&
                fs::remove_all(path, error) != static_cast<std::uintmax_t>(-1)) {
                removed.push_back(path.string());
            }
        }
    }
    return removed;
}

} // namespace kestrel
