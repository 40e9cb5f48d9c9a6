// File names handed to the libraries, and the "unicode:utf8:" names that the engine opens itself.
#include "UnicodeProtocol.h"

#include "EngineException.h"
#include "FFmpegHeaders.h"
#include "MediaIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

// A file opened by name with the system's own calls.
class TFileStream : public TCustomStream {
public:
    // Opens the file read-write, creating or emptying it, when write is set, and read-only
    // otherwise. O_CLOEXEC keeps the descriptor out of child processes. A failed open throws with
    // the name and the system's message, so every constructed stream holds a valid descriptor for
    // the destructor to close.
    TFileStream(const std::string& name, bool write) {
        const int flags = write ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
        m_fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            throw EngineException(name + ": " + std::strerror(errno));
        }
    }
    // Each object owns one descriptor that its destructor closes, so a copy would close the same
    // descriptor twice.
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override { ::close(m_fd); }

    // Retries while a signal interrupts the call. Returns the bytes read, 0 at end of file, or
    // errno as a negative AVERROR code.
    int Read(std::uint8_t* buffer, int size) override {
        ssize_t n;
        do {
            n = ::read(m_fd, buffer, static_cast<std::size_t>(size));
        } while (n < 0 && errno == EINTR);
        return n < 0 ? AVERROR(errno) : static_cast<int>(n);
    }

    // Loops because write may take fewer bytes than asked. On success it returns size. An error
    // returns only the AVERROR code, even when part of the buffer was already written.
    int Write(const std::uint8_t* buffer, int size) override {
        int done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, buffer + done, static_cast<std::size_t>(size - done));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return AVERROR(errno);
            }
            done += static_cast<int>(n);
        }
        return done;
    }

    // The offset and whence go straight to lseek. The result is the new position, or errno as a
    // negative AVERROR code.
    std::int64_t Seek(std::int64_t offset, int whence) override {
        const off_t position = ::lseek(m_fd, offset, whence);
        return position < 0 ? AVERROR(errno) : position;
    }

    std::int64_t Size() override {
        struct stat info {};
        return ::fstat(m_fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }

private:
    int m_fd = -1;
};

} // namespace

// Only a name containing a colon can be taken for a protocol, so names without one pass unchanged.
// Example: "a:b.mp4" becomes "unicode:utf8:a:b.mp4", while "unicode:utf8:a:b.mp4" and prefixed
// names that HasStreamPrefix accepts are left as they are.
std::string ToLibraryFileName(const std::string& name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) {
        return name;
    }
    if (name.compare(0, std::strlen(kUnicodePrefix), kUnicodePrefix) == 0 || HasStreamPrefix(name)) {
        return name; // a stream the engine opens itself ("unicode:", "opendvd:")
    }
    return kUnicodePrefix + name; // a file, never a URL the libraries would connect to

}

std::string FromLibraryFileName(const std::string& text) {
    const std::size_t prefixLength = std::strlen(kUnicodePrefix);
    // The text must be longer than the prefix, so the bare prefix itself is returned unchanged
    // rather than as an empty name.
    if (text.size() > prefixLength && text.compare(0, prefixLength, kUnicodePrefix) == 0) {
        return text.substr(prefixLength);
    }
    return text;
}

void RegisterUnicodeProtocol() {
    // The factory receives the text after the prefix, which is the plain file name that
    // TFileStream opens.
    RegisterStreamPrefix(kUnicodePrefix, [](const std::string& rest, bool write) {
        return std::make_unique<TFileStream>(rest, write);
    });
}

} // namespace kestrel
