// Where a disc's information files are, in a VIDEO_TS folder or an image, and their bytes.
#pragma once

#include <dvdread/dvd_reader.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::dvd {

// The two copies of an information file: VTS_xx_0.IFO and its backup VTS_xx_0.BUP.
enum class TInfoCopy { Ifo, Backup };

// "VIDEO_TS.IFO" for title set 0 (the manager), "VTS_03_0.BUP" for the backup of set 3.
std::string InfoFileName(int titleSet, TInfoCopy copy);

// A file's place in an image: its first sector and its length in bytes.
struct TImageExtent {
    std::uint32_t sector = 0;
    std::uint32_t bytes = 0;
};

// A disc root as libdvdread takes it: a folder holding VIDEO_TS (or the VIDEO_TS folder
// itself), or anything else (an image, a drive), which is read by its file system. Reading
// the bytes here parses nothing of the information files.
class TDiscFiles {
public:
    explicit TDiscFiles(const std::string& root);
    TDiscFiles(const TDiscFiles&) = delete;
    TDiscFiles& operator=(const TDiscFiles&) = delete;
    ~TDiscFiles();

    const std::string& Root() const { return m_root; }
    bool IsFolder() const { return !m_folder.empty(); }
    // The folder holding the files (for a folder root).
    const std::string& Folder() const { return m_folder; }
    // A file of the folder, whatever the case of its name; empty when it is not there.
    std::string FolderPath(int titleSet, TInfoCopy copy) const;
    // A file of the image; nullopt when it is not there.
    std::optional<TImageExtent> Extent(int titleSet, TInfoCopy copy) const;
    // The whole file (at most what an information file can sensibly be), or nullopt when it
    // is missing or cannot be read.
    std::optional<std::string> Read(int titleSet, TInfoCopy copy) const;
    // The sectors of a title set's video (its VTS_xx_1.VOB to VTS_xx_9.VOB together); 0 when
    // it has none.
    std::uint64_t TitleVideoSectors(int titleSet) const;

private:
    std::string m_root;
    std::string m_folder;
    dvd_reader_t* m_image = nullptr; // the image's file system, for an image root
    int m_imageFile = -1;
};

} // namespace kestrel::dvd
