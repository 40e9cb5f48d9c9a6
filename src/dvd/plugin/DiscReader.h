// libdvdread opened on a disc, with chosen information files read from one of their two copies.
#pragma once

#include "DiscFiles.h"

#include <dvdread/dvd_reader.h>

#include <string>
#include <vector>

namespace kestrel::dvd {

// One information file read from one copy under both its names: the library then never sees
// the other copy, which it would read after failing on the first.
struct TCopyChoice {
    int titleSet = 0;
    TInfoCopy copy = TInfoCopy::Ifo;
};

// Owns the library's readers of a disc: one for its tables, one for its video. Without choices
// both are the library's own DVDOpen2 of the root. With them, the tables are read from a private
// folder in the temporary folder holding the bytes of every information file as checked, the
// chosen copy under both names (removed on destruction), and the video from the root: the
// library's stream input, which could serve an image's bytes with one copy's sectors in place
// of the other's, needs libdvdcss, which Debian does not ship. Not thread-safe: its owner
// serialises every call, as for the library's readers themselves.
class TDiscReader {
public:
    TDiscReader(const TDiscFiles& files, const std::vector<TCopyChoice>& choices,
                const dvd_logger_cb* logger);
    TDiscReader(const TDiscReader&) = delete;
    TDiscReader& operator=(const TDiscReader&) = delete;
    ~TDiscReader();

    // Null when the library could not open the disc.
    dvd_reader_t* Tables() const { return m_tables; }
    dvd_reader_t* Video() const { return m_video; }

private:
    bool copyInfoFiles(const TDiscFiles& files, const std::vector<TCopyChoice>& choices);

    dvd_reader_t* m_tables = nullptr;
    dvd_reader_t* m_video = nullptr;
    std::string m_copyFolder;
    int m_copyLock = -1; // the copy folder, open and locked while the disc is
};

} // namespace kestrel::dvd
