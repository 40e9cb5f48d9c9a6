// What the fuzz targets share: the fuzzed bytes as a file the code under test opens by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel::fuzz {

// The bytes in an anonymous in-memory file, named by a /proc/self/fd path while it lives.
class TMemoryFile {
public:
    TMemoryFile(const std::uint8_t* data, std::size_t size);
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    ~TMemoryFile();

    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// Allocations made while one exists are never reported as leaks: for what the media libraries
// keep for the whole process once they are loaded.
class TLeakCheckPause {
public:
    TLeakCheckPause();
    TLeakCheckPause(const TLeakCheckPause&) = delete;
    TLeakCheckPause& operator=(const TLeakCheckPause&) = delete;
    ~TLeakCheckPause();
};

// Writes the bytes to a new file; aborts when it cannot, since a target that silently tests
// nothing is worse than one that stops.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TScratchFolder {
public:
    TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder();

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace kestrel::fuzz
