// What the application shell asks of the operating system, one implementation per platform.
#pragma once

#include <optional>
#include <string>

namespace kestrel {

std::optional<std::string> GetEnvironment(const char* name);

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();

// The logged-in user's name, or an empty text when the system does not know it.
std::string LoginName();

// The folder holding the running executable, without a trailing slash.
std::string ExecutableFolder();

// The folder of the libraries the program loads itself (the DVD plug-in, FFmpeg copies shipped
// with it): LibAV beside the executable when there is one, as in a build tree or a copy carried
// around, else the installed library folder, found from the executable so a moved prefix works.
std::string LibraryFolder();

} // namespace kestrel
