// The system's optical drives and what a DVD root path holds, as the DVD menu and the opening of
// a root ask for them.
#include "OpticalDrives.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Shared by DVDRootProblem for both an empty or missing path and a drive that reports no disc.
constexpr char kNoDisc[] = "Can't find a DVD Disk!";

// Owns one file descriptor and closes it when the scope ends, on every return path; a negative
// value holds nothing to close. Copying is deleted so that no descriptor is closed twice.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to the first newline; a file that cannot be opened or is empty gives an empty text.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// udev keeps the properties of every block device under its major:minor number.
std::string udevLabel(const std::string& sysBlock) {
    const std::string number = firstLine(sysBlock + "/dev");
    // An empty number, as when the dev file is missing, ends the lookup with no label.
    if (number.empty()) {
        return {};
    }
    std::ifstream in("/run/udev/data/b" + number);
    const std::string key = "E:ID_FS_LABEL=";
    // Scans the udev record for a line starting with E:ID_FS_LABEL= and returns the rest of the
    // first such line; a missing record or no such line gives an empty label.
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

// Compares backward from both ends after lowering each character, so "MOVIE.ISO" ends with ".iso";
// a text shorter than the ending is false.
bool endsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Both spellings of the IFO name are tried because the file system may be case-sensitive; the
// error_code overloads turn a failing check into false instead of throwing.
bool isVideoTsFolder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && (fs::exists(folder / "VIDEO_TS.IFO", error) ||
                                               fs::exists(folder / "video_ts.ifo", error));
}

} // namespace

// The device path and the label joined by a colon, e.g. "/dev/sr0:MYDISC"; an empty label leaves
// the text ending in the colon.
std::string DriveCaption(const TOpticalDrive& drive) {
    return drive.Device + ":" + drive.Label;
}

std::vector<TOpticalDrive> ListOpticalDrives() {
    std::vector<TOpticalDrive> drives;
    std::error_code error;
    // Each /sys/block entry whose name starts with "sr" becomes a drive; if /sys/block cannot be
    // read, the error code ends the loop and the list is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/block", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("sr", 0) != 0) {
            continue;
        }
        TOpticalDrive drive{"/dev/" + name, udevLabel(entry.path().string())};
        if (drive.Label.empty()) {
            // Without a udev label the label is read from the disc itself.
            drive.Label = ReadVolumeLabel(drive.Device);
        }
        drives.push_back(std::move(drive));
    }
    // Shorter device names first, then alphabetical, so /dev/sr2 sorts before /dev/sr10, as the
    // numbers would.
    std::sort(drives.begin(), drives.end(), [](const TOpticalDrive& a, const TOpticalDrive& b) {
        return a.Device.size() != b.Device.size() ? a.Device.size() < b.Device.size()
                                                  : a.Device < b.Device;
    });
    return drives;
}

std::string ReadVolumeLabel(const std::string& path) {
    // O_NONBLOCK lets a Linux CD-ROM device open even with no disc in it, so the status query
    // below can decide.
    const TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return {};
    }
    struct stat info {};
    // Only block devices are asked for disc status; an image file skips the check and is read
    // directly.
    if (::fstat(fd.get(), &info) == 0 && S_ISBLK(info.st_mode) &&
        ::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) != CDS_DISC_OK) {
        return {};
    }
    // The primary volume descriptor is sector 16 of 2048 bytes.
    char sector[2048];
    // Reads 2048 bytes at offset 32768; a short read, a type byte other than 1 or a missing
    // "CD001" marker means there is no ISO 9660 primary descriptor and so no label.
    if (::pread(fd.get(), sector, sizeof sector, 16 * 2048) !=
            static_cast<ssize_t>(sizeof sector) ||
        sector[0] != 1 || std::memcmp(sector + 1, "CD001", 5) != 0) {
        return {};
    }
    // The ISO 9660 volume identifier is the 32 bytes at offset 40 of the descriptor, padded with
    // spaces.
    std::string label(sector + 40, 32);
    // Trailing spaces and NULs are cut; the explicit count of 2 keeps the NUL in the set. For an
    // all-blank label find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is
    // erased.
    label.erase(label.find_last_not_of(" \0", std::string::npos, 2) + 1);
    return label;
}

// Returns nothing when the root can be used, else a message for the user. A path that is not a
// block device only needs read access; a block device must also open and report a disc.
std::optional<std::string> DVDRootProblem(const std::string& root) {
    struct stat info {};
    if (root.empty() || ::stat(root.c_str(), &info) != 0) {
        return kNoDisc;
    }
    if (!S_ISBLK(info.st_mode)) {
        if (::access(root.c_str(), R_OK) != 0) {
            return root + ": " + std::strerror(errno);
        }
        return std::nullopt;
    }
    const TFd fd(::open(root.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        std::string reason = root + ": " + std::strerror(errno);
        // On a permission error the message names the group that owns the device node, or "cdrom"
        // when that group cannot be looked up.
        if (errno == EACCES) {
            const group* owner = ::getgrgid(info.st_gid);
            reason += ". Users who may read the drive are in the group \"" +
                      std::string(owner != nullptr ? owner->gr_name : "cdrom") + "\".";
        }
        return reason;
    }
    // The same drive-status test as ReadVolumeLabel: an open drive with no disc is reported as no
    // disc.
    if (::ioctl(fd.get(), CDROM_DRIVE_STATUS, CDSL_CURRENT) != CDS_DISC_OK) {
        return kNoDisc;
    }
    return std::nullopt;
}

// A regular file counts only when its name ends in .iso, in any case; otherwise the path itself,
// or its VIDEO_TS or video_ts subfolder, must be a folder holding VIDEO_TS.IFO.
bool LooksLikeDVDRoot(const std::string& path) {
    std::error_code error;
    const fs::path root(path);
    if (fs::is_regular_file(root, error)) {
        return endsWithNoCase(path, ".iso");
    }
    return isVideoTsFolder(root) || isVideoTsFolder(root / "VIDEO_TS") ||
           isVideoTsFolder(root / "video_ts");
}

} // namespace kestrel
