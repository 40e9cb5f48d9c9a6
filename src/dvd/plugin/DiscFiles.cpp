// Where a disc's information files are, in a VIDEO_TS folder or an image, and their bytes.
#include "DiscFiles.h"

#include <dvdread/dvd_udf.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kestrel::dvd {
namespace {

namespace fs = std::filesystem;

// Information files are a few hundred kilobytes; anything longer is read only this far.
constexpr std::uint64_t kMaxInfoBytes = 16u << 20;

// A logger callback that discards every message, so opening a path that turns out not to be a disc
// prints nothing from the library.
void silentLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kSilent{silentLog};

// The entry of the folder whose name matches, ignoring case as the library does.
std::string findEntry(const std::string& folder, const std::string& name) {
    // An error opening or advancing the iterator ends the search and gives the empty string, the
    // same answer as no match. The first matching entry wins, so when two names differ only in
    // case, which one is returned follows the directory's order.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (::strcasecmp(entry->path().filename().c_str(), name.c_str()) == 0) {
            return entry->path().string();
        }
    }
    return {};
}

} // namespace

// %02d pads the set number to two digits: set 3 with the backup gives "VTS_03_0.BUP". Set 0 takes
// the manager's fixed name.
std::string InfoFileName(int titleSet, TInfoCopy copy) {
    const char* extension = copy == TInfoCopy::Ifo ? "IFO" : "BUP";
    char name[16];
    if (titleSet == 0) {
        std::snprintf(name, sizeof name, "VIDEO_TS.%s", extension);
    } else {
        std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, extension);
    }
    return name;
}

// A directory root reads from its VIDEO_TS entry when one exists in any case, and otherwise from
// the root itself, taken as the VIDEO_TS folder. Any other existing path goes to the library as an
// image. m_folder stays empty for every non-folder root, and IsFolder tests exactly that.
TDiscFiles::TDiscFiles(const std::string& root) : m_root(root) {
    std::error_code error;
    if (fs::is_directory(root, error)) {
        const std::string inner = findEntry(root, "VIDEO_TS");
        m_folder = !inner.empty() && fs::is_directory(inner, error) ? inner : root;
        return;
    }
    // The library loses a little memory on each root it cannot open.
    if (!fs::exists(root, error)) {
        return;
    }
    m_image = DVDOpen2(nullptr, &kSilent, root.c_str());
    if (m_image != nullptr) {
        // The raw descriptor is opened only after the library accepted the root, for reading
        // sectors with pread. If this open fails it stays -1, and Read then returns nullopt for
        // every file of the image.
        m_imageFile = ::open(root.c_str(), O_RDONLY | O_CLOEXEC);
    }
}

TDiscFiles::~TDiscFiles() {
    if (m_imageFile >= 0) {
        ::close(m_imageFile);
    }
    if (m_image != nullptr) {
        DVDClose(m_image);
    }
}

std::string TDiscFiles::FolderPath(int titleSet, TInfoCopy copy) const {
    return IsFolder() ? findEntry(m_folder, InfoFileName(titleSet, copy)) : std::string();
}

std::optional<TImageExtent> TDiscFiles::Extent(int titleSet, TInfoCopy copy) const {
    if (m_image == nullptr) {
        return std::nullopt;
    }
    const std::string path = "/VIDEO_TS/" + InfoFileName(titleSet, copy);
    TImageExtent extent;
    // UDFFindFile gives the file's first logical block and writes its size into extent.bytes. A
    // sector of 0 is taken to mean the file is not in the image.
    extent.sector = UDFFindFile(m_image, path.c_str(), &extent.bytes);
    return extent.sector != 0 ? std::optional(extent) : std::nullopt;
}

std::optional<std::string> TDiscFiles::Read(int titleSet, TInfoCopy copy) const {
    std::string bytes;
    if (IsFolder()) {
        const std::string path = FolderPath(titleSet, copy);
        std::ifstream file(path, std::ios::binary);
        if (path.empty() || !file) {
            return std::nullopt;
        }
        // Reading into a buffer of the cap and shrinking it to gcount cuts a longer file at
        // kMaxInfoBytes. An empty file gives an empty string, not nullopt.
        bytes.resize(kMaxInfoBytes);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
        return bytes;
    }
    const std::optional<TImageExtent> extent = Extent(titleSet, copy);
    if (!extent || m_imageFile < 0) {
        return std::nullopt;
    }
    // The read starts at sector × DVD_VIDEO_LB_LEN plus the bytes already read: with 2048-byte
    // blocks, a file at sector 300 starts at byte 614400. pread is repeated because it may return
    // fewer bytes than asked.
    bytes.resize(std::min<std::uint64_t>(extent->bytes, kMaxInfoBytes));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_imageFile, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(extent->sector) * DVD_VIDEO_LB_LEN +
                                      static_cast<off_t>(done));
        if (n <= 0) {
            break; // an image cut short holds less than its file system says
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// The sizes of parts 1 to 9 are summed in bytes and then divided by the sector size, rounding
// down: parts of 1 GiB and 512 MiB give 786432 sectors of 2048 bytes. A part that is absent adds
// nothing.
std::uint64_t TDiscFiles::TitleVideoSectors(int titleSet) const {
    std::uint64_t bytes = 0;
    for (int part = 1; part <= 9; ++part) {
        char name[16];
        std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", titleSet, part);
        if (IsFolder()) {
            std::error_code error;
            const std::string path = findEntry(m_folder, name);
            const std::uintmax_t size = path.empty() ? 0 : fs::file_size(path, error);
            // A file_size error counts as 0 for that part only, because error is declared afresh
            // on each pass of the loop.
            bytes += error ? 0 : size;
        } else if (m_image != nullptr) {
            std::uint32_t size = 0;
            if (UDFFindFile(m_image, (std::string("/VIDEO_TS/") + name).c_str(), &size) != 0) {
                bytes += size;
            }
        }
    }
    return bytes / DVD_VIDEO_LB_LEN;
}

} // namespace kestrel::dvd
