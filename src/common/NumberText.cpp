// Locale-independent parsing of the integer and decimal texts found in INI files and options.
#include "NumberText.h"

#include <charconv>
#include <limits>

namespace kestrel {
namespace {

// Only spaces and tabs at the front are skipped, so a trailing blank makes the parsers below
// reject the text.
std::string_view skipLeadingBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// Rejects empty text and any sign, so from_chars only ever sees bare digits; "+-5" fails here
// after its plus is removed.
bool isDigits(std::string_view text, bool hex) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(hex && hexLetter)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text, bool allowHex) {
    text = skipLeadingBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (allowHex) {
        // The "0x" prefix is taken only when a digit could follow it, so "0x" alone stays in base
        // 10 and fails the digit check.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        } else if (text.size() > 1 && text[0] == '$') {
            text.remove_prefix(1);
            base = 16;
        }
    }
    if (!isDigits(text, base == 16)) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    // Read into 64 bits so a magnitude just past the 32-bit range can still be compared; a longer
    // run of digits gives an out-of-range error and no value.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal texts name a 32-bit pattern, so 0xFFFFFFFF reads as -1.
        if (magnitude > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        // A minus sign negates the pattern in 32-bit arithmetic, so "-$10" gives -16.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(pattern))
                        : pattern;
    }
    // The negative limit is one larger: "-2147483648" parses and "2147483648" does not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit) {
        return std::nullopt;
    }
    // Negated in 64 bits because 2147483648 has no positive 32-bit form.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::optional<double> ParseDecimal(std::string_view text) {
    text = skipLeadingBlanks(text);
    // from_chars takes a leading minus but not a plus, so one plus is removed here; a sign after
    // it is refused, because "+-1" would otherwise read as -1.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return std::nullopt;
        }
    }
    // from_chars accepts "inf" and "nan"; a decimal text must start with a digit or a point.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') ||
                            digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    // The general format also reads exponents, so "1.5e3" gives 1500.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Decimal only, because hexadecimal prefixes are not allowed here.
bool IsInteger(std::string_view text) {
    return ParseInt32(text).has_value();
}

bool IsFloat(std::string_view text) {
    return ParseDecimal(text).has_value();
}

std::int64_t StrToInt64(std::string_view text) {
    const std::string_view digits = skipLeadingBlanks(text);
    std::int64_t value = 0;
    // A plus is removed by hand because from_chars does not take one; a minus stays for from_chars
    // to read.
    const std::string_view unsigned_ =
        !digits.empty() && digits.front() == '+' ? digits.substr(1) : digits;
    const auto [end, ec] =
        std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value);
    // An empty text, a value outside 64 bits and trailing characters all raise; the message quotes
    // the text with its blanks.
    if (unsigned_.empty() || ec != std::errc() || end != unsigned_.data() + unsigned_.size()) {
        throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

double StrToFloat(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value) {
        throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return *value;
}

std::int32_t StrToInt(std::string_view text) {
    const auto value = ParseInt32(text);
    if (!value) {
        throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return *value;
}

} // namespace kestrel
