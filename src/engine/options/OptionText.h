// Option text: lines of key=value, "<CRLF>" standing for a line break, keys lower-cased.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct TOptionLine {
    std::string Key; // lower-cased; empty for an empty line
    std::string Value;
};

// The whole text is trimmed, every line break and "<CRLF>" ends a line, a line is split at its
// first "=" (no "=" gives an empty value), values are kept as they are.
std::vector<TOptionLine> ParseOptionText(std::string_view text);

} // namespace kestrel
