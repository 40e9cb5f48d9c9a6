// What the fuzz targets share: the fuzzed bytes as a file the code under test opens by path.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

// Present only in a build with the leak checker.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace kestrel::fuzz {
namespace {

// Prints the reason from errno after the given prefix, then aborts, so a target never goes on with
// a half-written input.
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

// Loops because one write may take fewer bytes than asked; a return of zero or less aborts instead
// of spinning forever on a full disk.
void writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            fail("fuzz: write");
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace

TMemoryFile::TMemoryFile(const std::uint8_t* data, std::size_t size) {
    // The file has no name on disk; the /proc/self/fd path opens it only while this descriptor
    // stays open, so Path is valid for the object's lifetime.
    m_fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (m_fd < 0) {
        fail("fuzz: memfd_create");
    }
    writeAll(m_fd, data, size);
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

TMemoryFile::~TMemoryFile() {
    ::close(m_fd);
}

// Both functions are weak, so without the leak checker they are null and the pause does nothing.
TLeakCheckPause::TLeakCheckPause() {
    if (__lsan_disable != nullptr) {
        __lsan_disable();
    }
}

TLeakCheckPause::~TLeakCheckPause() {
    if (__lsan_enable != nullptr) {
        __lsan_enable();
    }
}

void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        fail(path.c_str());
    }
    // Writes through the descriptor under the FILE, past its buffer, so fclose has nothing left to
    // flush.
    writeAll(::fileno(file), data, size);
    std::fclose(file);
}

TScratchFolder::TScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-fuzz-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why pattern then holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail("fuzz: mkdtemp");
    }
    m_path = pattern;
}

TScratchFolder::~TScratchFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace kestrel::fuzz
