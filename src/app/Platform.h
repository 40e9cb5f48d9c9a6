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

} // namespace kestrel
