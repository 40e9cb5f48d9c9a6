// Small text helpers shared by the settings, profile and engine code.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace kestrel {

// Without leading and trailing blanks, tabs and carriage returns.
std::string_view TrimBlanks(std::string_view text);

// ASCII comparison without regard to case, as INI section and key names are matched.
bool EqualsNoCase(std::string_view a, std::string_view b);

std::string ToLowerAscii(std::string_view text);

// A number with a fixed count of decimals and "." as the point, whatever the user's locale.
std::string FormatFixed(double value, int decimals);

// vprintf-style formatting into a string (the arguments are read once).
std::string VStrFormat(const char* format, va_list args);

// printf-style formatting into a string. Keep %f out of it: the C library follows the user's
// locale for the decimal point once a desktop program has set it; use FormatFixed instead.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Characters of UTF-8 text: every byte that does not continue a multi-byte character counts.
std::size_t Utf8Length(std::string_view text);

// A name of more than limit characters cut to its first keep characters, then ".." and its
// extension (from the last "." after the last "/"), then two spaces. Counted and cut in
// characters, so a multi-byte character is never split.
std::string ShortenedSourceName(const std::string& name, std::size_t limit, std::size_t keep);

} // namespace kestrel
