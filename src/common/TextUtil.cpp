// Small text helpers shared by the settings, profile and engine code.
#include "TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace kestrel {
namespace {

char lowerAscii(char c) {
    // Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    // A carriage return counts as blank, so lines read from CRLF files lose their trailing \r.
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The size check comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value too long for 64 characters in fixed notation, such as 1e300, gives an empty string.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string VStrFormat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its va_list, so it works on a copy and args stays unread for the
    // real pass.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (size > 0) {
        result.resize(static_cast<std::size_t>(size));
        // size + 1 leaves room for the terminating null that vsnprintf writes; that null lands on
        // the string's own terminator.
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    return result;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string ShortenedSourceName(const std::string& name, std::size_t limit, std::size_t keep) {
    if (Utf8Length(name) <= limit) {
        return name;
    }
    // The byte where character number keep starts.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < name.size(); ++end) {
        // Stops on the lead byte of character number keep: with keep 3 and "añbc", end is 4, the
        // byte of "c".
        if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80 && characters++ == keep) {
            break;
        }
    }
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // A dot before the last slash belongs to a folder name, so "/a.b/file" has no extension.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return name.substr(0, end) + ".." + (hasExtension ? name.substr(dot) : std::string()) + "  ";
}

std::string StrFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = VStrFormat(format, args);
    va_end(args);
    return result;
}

} // namespace kestrel
