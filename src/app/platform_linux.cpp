// What the application shell asks of Linux.
#include "Platform.h"

#include "common/FileAccess.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestrel {
namespace {

// Looks up the password entry of the effective user with the reentrant call. The strings in the
// returned entry point into buffer, so the caller's buffer and entry must outlive the pointer. The
// result is null when the call fails or when the user has no entry.
const passwd* currentUser(std::vector<char>& buffer, passwd& entry) {
    buffer.resize(16384);
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0) {
        return nullptr;
    }
    return result;
}

} // namespace

std::optional<std::string> GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string HomeFolder() {
    // A HOME that is set but empty counts as unset, and the password entry is tried instead.
    if (auto home = GetEnvironment("HOME"); home && !home->empty()) {
        return *home;
    }
    std::vector<char> buffer;
    passwd entry{};
    const passwd* user = currentUser(buffer, entry);
    // Empty when neither HOME nor the password entry gives a folder.
    return user != nullptr && user->pw_dir != nullptr ? std::string(user->pw_dir) : std::string();
}

std::string LoginName() {
    std::vector<char> buffer;
    passwd entry{};
    const passwd* user = currentUser(buffer, entry);
    // The password entry comes first here, and USER only as a fallback, which is the reverse of
    // HomeFolder.
    if (user != nullptr && user->pw_name != nullptr) {
        return user->pw_name;
    }
    return GetEnvironment("USER").value_or(std::string());
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the returned length n builds the string below. On
    // failure the current folder "." is answered.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.find_last_of('/');
    // For example, "/opt/kestrel/bin/kestrel" gives "/opt/kestrel/bin".
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string LibraryFolder() {
    const std::string beside = ExecutableFolder() + "/LibAV";
    // A LibAV folder beside the executable takes precedence over the installed location.
    if (FolderExists(beside)) {
        return beside;
    }
    // The macro is joined to "/" by literal concatenation, so it must expand to a string literal,
    // and it is taken relative to the executable's folder.
    return ExecutableFolder() + "/" KESTREL_INSTALLED_LIBRARY_DIR;
}

} // namespace kestrel
