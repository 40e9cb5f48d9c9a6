// File names handed to the libraries, and the "unicode:utf8:" names that the engine opens itself.
#pragma once

#include <string>

namespace kestrel {

inline constexpr char kUnicodePrefix[] = "unicode:utf8:";

// Names of streams the engine opens itself ("unicode:utf8:...", "opendvd:...") pass unchanged;
// any other name is a file: one with a ":" (which the libraries would take for a protocol such as
// "http:" or "pipe:") becomes "unicode:utf8:" + the name, the rest is already what the libraries
// expect (names are UTF-8 here). Names from users go through LiteralFilePath first.
std::string ToLibraryFileName(const std::string& name);

// "unicode:utf8:" + name gives the name back; anything else is returned as it is.
std::string FromLibraryFileName(const std::string& text);

// Lets OpenInput and the output set-up open "unicode:utf8:" names through our own file access.
void RegisterUnicodeProtocol();

} // namespace kestrel
