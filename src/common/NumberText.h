// Locale-independent parsing of the integer and decimal texts found in INI files and options.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

// A whole text as a 32-bit signed integer: leading blanks and a sign allowed, nothing after the
// digits. With allowHex, a "0x" or "$" prefix reads the digits as hexadecimal (up to 32 bits).
std::optional<std::int32_t> ParseInt32(std::string_view text, bool allowHex = false);

// A whole text as a decimal number with "." as the decimal point, whatever the user's locale.
std::optional<double> ParseDecimal(std::string_view text);

// True when the whole text is a 32-bit signed decimal integer (leading blanks and a sign allowed).
bool IsInteger(std::string_view text);

// True when the whole text is a decimal number with "." as the decimal point.
bool IsFloat(std::string_view text);

// Raised for a text that should hold a number and does not.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A whole decimal 32-bit integer; anything else raises "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// A whole decimal 64-bit integer; anything else raises "'<text>' is not a valid integer value".
std::int64_t StrToInt64(std::string_view text);

// A whole decimal number with "." as the point; anything else raises
// "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

} // namespace kestrel
