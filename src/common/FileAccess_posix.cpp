// File-system operations on POSIX systems.
#include "FileAccess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

// Marks the temporary copies ReplaceFileAtomically writes, so that only those are ever removed.
constexpr char kTemporaryInfix[] = ".partial-";

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    // Takes ownership of fd; a negative value means there is nothing to close.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return m_fd; }
    // The member is set to -1 before closing so the destructor never closes twice; the result lets
    // writers notice a failing close, and an already closed descriptor counts as success.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Loops because write may take fewer bytes than asked; EINTR retries, any other error returns
// false with part of the content possibly written.
bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder to fsync after a rename: "a/b.ini" gives "a", "/b.ini" gives "/", "b.ini" gives ".".
std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// Matches names made by ReplaceFileAtomically: the base name, ".partial-", then the six characters
// mkstemp filled in. For "conf/k.ini" the folder is "conf/" and the prefix "k.ini.partial-", so
// "k.ini.partial-a1B2c3" qualifies.
void RemoveStaleTemporaries(const std::string& path, long minimumAgeSeconds) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryInfix;
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        // Exact length plus the all-alphanumeric tail rule out other files that merely start with
        // the prefix.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            continue;
        }
        // The folder is "." or ends in '/', so a slash is added only after ".".
        const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat info {};
        // lstat keeps a matching symbolic link from being followed or counted; only regular files
        // last modified at least minimumAgeSeconds ago go, e.g. with 3600 a file written 7200
        // seconds ago is unlinked.
        if (::lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtime >= minimumAgeSeconds) {
            ::unlink(candidate.c_str());
        }
    }
}

namespace {

// The claims this process holds, each with its open, locked descriptor. Process-wide, as the
// lock is the process's: it tells other runs that this one is alive.
std::mutex g_claimMutex;
// Maps each claimed path to its open descriptor; touched only under g_claimMutex.
std::map<std::string, int>& heldClaims() {
    static std::map<std::string, int> claims;
    return claims;
}

} // namespace

// O_CREAT with O_EXCL fails when any entry, a dangling link included, already has the name, so of
// two processes racing for it only one gets true.
bool ClaimNewFile(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The descriptor stays open, since closing it would drop the flock that marks this process as
    // alive.
    std::lock_guard lock(g_claimMutex);
    auto [entry, added] = heldClaims().emplace(path, fd);
    // Claiming a path again (after its file was renamed or removed) closes the older descriptor,
    // so one stays per path.
    if (!added) {
        ::close(entry->second);
        entry->second = fd;
    }
    return true;
}

// Closing the descriptor releases its flock; a path never claimed is ignored.
void ReleaseClaimLock(const std::string& path) {
    std::lock_guard lock(g_claimMutex);
    const auto found = heldClaims().find(path);
    if (found != heldClaims().end()) {
        ::close(found->second);
        heldClaims().erase(found);
    }
}

// The probe lock is released when fd closes on return. O_NONBLOCK keeps the open from waiting on a
// named pipe; a link or an unopenable path gives false.
bool TryLockUnheld(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

// With RENAME_NOREPLACE the kernel refuses with EEXIST when `to` exists, in one step.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EINVAL or ENOSYS means the flag is not supported here; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without the no-replace rename (some removable ones): a hard link fails as
    // well when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    // EPERM or ENOTSUP means no hard links on this file system; the last fallback checks the name
    // and then renames plainly.
    if (errno != EPERM && errno != ENOTSUP) {
        return false;
    }
    return !PathEntryExists(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

// lstat, so a link leading nowhere still counts as existing.
bool PathEntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// stat follows links, so the state is that of the target; ENOENT (a dangling link too) gives
// Missing, any other failure Unusable.
FileState GetFileState(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? FileState::Missing : FileState::Unusable;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileState::Unusable;
    }
    // A file without any write bit counts as read-only even for root, like the read-only
    // attribute elsewhere: the user marked it so on purpose.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return FileState::ReadOnly;
    }
    return FileState::Writable;
}

// Folders and pipes get fixed messages; a regular file is probed by opening it, so a permission
// problem yields the system's text, e.g. "Permission denied".
std::optional<std::string> UnreadableFileReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return "it is a folder, not a file";
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISFIFO(info.st_mode) ? "it is a named pipe, not a file"
                                      : "it is not a regular file";
    }
    // Opened only to test read access and closed on return.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return std::string(std::strerror(errno));
    }
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Opened without waiting: opening a named pipe put there would wait for a writer for ever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // fstat checks the very object that was opened, so a folder or pipe is refused even after a
    // successful open.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string content;
    // Reads in 16 KiB chunks until read returns 0; an empty file gives an empty string, not
    // nothing.
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

std::string ResolveSymlinks(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath resolves every link and relative part; when it fails, e.g. on a dangling link, the
    // path is returned unchanged.
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return path;
    }
    return resolved;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    std::string pattern = path + kTemporaryInfix + "XXXXXX";
    // mkstemp overwrites the "XXXXXX" in pattern, so pattern then holds the real temporary name
    // used by rename and unlink.
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        return false;
    }
    struct stat info {};
    // An existing target's permission bits are copied (07777 keeps setuid and sticky bits); a new
    // target gets 0644 rather than mkstemp's 0600.
    const mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    const bool written =
        ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    // close is checked alongside fsync because a write error can surface there; any failure
    // removes the temporary and leaves the target as it was.
    if (!fd.close() || !written || ::rename(pattern.c_str(), path.c_str()) != 0) {
        ::unlink(pattern.c_str());
        return false;
    }
    // Make the rename itself durable; failing here cannot lose data any more.
    FileDescriptor folder(::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
    return true;
}

// Absolute and empty paths are returned unchanged. "c:movie.mkv" has ':' at 1 and no '/', so it
// becomes "./c:movie.mkv"; "dir/a:b" has '/' at 3 before ':' at 5 and stays.
std::string LiteralFilePath(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    return path.find(':') < path.find('/') ? "./" + path : path;
}

// Creates and deletes a "DA" file; true only when both steps succeed.
bool CanCreateFileIn(const std::string& folder) {
    if (folder.empty() || !FolderExists(folder)) {
        return false;
    }
    std::string pattern = folder;
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "DAXXXXXX";
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        return false;
    }
    fd.close();
    return ::unlink(pattern.c_str()) == 0;
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The error code is ignored; the answer comes from checking afterwards, so a folder that already
// existed gives true.
bool CreateFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return FolderExists(path);
}

// The whole source is read into memory; a missing, unreadable or non-regular source gives false.
bool CopyFileNew(const std::string& from, const std::string& to) {
    const auto content = ReadWholeFile(from);
    if (!content) {
        return false;
    }
    // Written under a temporary name and linked into place, so the target appears whole or
    // not at all, and an existing target is never replaced.
    std::string pattern = to + ".XXXXXX";
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        return false;
    }
    const bool written =
        ::fchmod(fd.get(), 0644) == 0 && writeAll(fd.get(), *content) && ::fsync(fd.get()) == 0;
    // link fails when `to` exists, so nothing is overwritten; the temporary name is always
    // unlinked, and after a successful link the content stays under `to`.
    const bool linked = fd.close() && written && ::link(pattern.c_str(), to.c_str()) == 0;
    ::unlink(pattern.c_str());
    return linked;
}

} // namespace kestrel
