// File names handed to the libraries, and the "unicode:utf8:" names that the engine opens itself.
#pragma once

#include <string>

namespace kestrel {

inline constexpr char kUnicodePrefix[] = "unicode:utf8:";

// Protocol URLs ("pipe:1", "http://...") and names of inputs the engine reads itself
// ("opendvd:...") pass unchanged; a name with some other ":" (which the
// libraries would take for an unknown protocol) becomes "unicode:utf8:" + the name; any other
// name is already what the libraries expect (names are UTF-8 here).
std::string ToLibraryFileName(const std::string& name);

// "unicode:utf8:" + name gives the name back; anything else is returned as it is.
std::string FromLibraryFileName(const std::string& text);

// Lets OpenInput and the output set-up open "unicode:utf8:" names through our own file access.
void RegisterUnicodeProtocol();

} // namespace kestrel
