// libdvdread opened on a disc, with chosen information files read from one of their two copies.
#include "DiscReader.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace kestrel::dvd {
namespace {

namespace fs = std::filesystem;

// Title sets are numbered 1 to 99.
constexpr int kLastTitleSet = 99;

} // namespace

// With no choices, the tables and the video share one library reader. With choices, the tables
// come from a second reader opened on the copy folder. If copying fails, m_tables stays null while
// m_video is open, so Tables() reports the disc as unopened.
TDiscReader::TDiscReader(const TDiscFiles& files, const std::vector<TCopyChoice>& choices,
                         const dvd_logger_cb* logger) {
    m_video = DVDOpen2(nullptr, logger, files.Root().c_str());
    if (m_video == nullptr) {
        return;
    }
    if (choices.empty()) {
        m_tables = m_video;
    } else if (copyInfoFiles(files, choices)) {
        m_tables = DVDOpen2(nullptr, logger, m_copyFolder.c_str());
    }
}

TDiscReader::~TDiscReader() {
    // m_tables equals m_video when no copy was made, so it is closed separately only when it is a
    // reader of its own, never twice.
    if (m_tables != nullptr && m_tables != m_video) {
        DVDClose(m_tables);
    }
    if (m_video != nullptr) {
        DVDClose(m_video);
    }
    // The folder is removed before the lock descriptor is closed, so it is still held while it is
    // being removed.
    if (!m_copyFolder.empty()) {
        std::error_code error;
        fs::remove_all(m_copyFolder, error);
    }
    if (m_copyLock >= 0) {
        ::close(m_copyLock);
    }
}

bool TDiscReader::copyInfoFiles(const TDiscFiles& files, const std::vector<TCopyChoice>& choices) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "kestrel-dvd-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    m_copyFolder = pattern;
    // Held while the disc is open: a later start removes only copies nobody holds.
    m_copyLock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_copyLock >= 0) {
        ::flock(m_copyLock, LOCK_EX | LOCK_NB);
    }
    const fs::path folder = fs::path(m_copyFolder) / "VIDEO_TS";
    if (!fs::create_directory(folder, error)) {
        return false;
    }
    // Every set number from 0 to 99 is tried, and a file that cannot be read is skipped, not
    // treated as a failure. A set with a choice gets the chosen copy's bytes under both names.
    // Other sets keep each copy under its own name. If several choices name one set, the last one
    // wins.
    for (int set = 0; set <= kLastTitleSet; ++set) {
        std::optional<TInfoCopy> only;
        for (const TCopyChoice& choice : choices) {
            if (choice.titleSet == set) {
                only = choice.copy;
            }
        }
        for (const TInfoCopy copy : {TInfoCopy::Ifo, TInfoCopy::Backup}) {
            const std::optional<std::string> bytes = files.Read(set, only.value_or(copy));
            if (!bytes) {
                continue;
            }
            std::ofstream file(folder / InfoFileName(set, copy), std::ios::binary);
            file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
            // Only a failed write ends the copy. The partly filled folder is still recorded in
            // m_copyFolder, so the destructor removes it.
            if (!file.flush()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace kestrel::dvd
