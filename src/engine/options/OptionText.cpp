// Option text: lines of key=value, "<CRLF>" standing for a line break, keys lower-cased.
#include "OptionText.h"

#include "common/TextUtil.h"

namespace kestrel {

std::vector<TOptionLine> ParseOptionText(std::string_view text) {
    // Only the whole text is trimmed. Blanks around each key or value inside it are kept.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                             text.front() == '\r' || text.front() == '\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone CR, a CR LF pair and each "<CRLF>" each end one line. "a=1\r\nb=2<CRLF>c" gives
        // three lines.
        if (text[i] == '\r') {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text.compare(i, 6, "<CRLF>") == 0) {
            normalised += '\n';
            // Skips the rest of the six-character marker together with the loop's own increment.
            i += 5;
        } else {
            normalised += text[i];
        }
    }

    std::vector<TOptionLine> lines;
    // Empty or all-blank text yields no lines rather than one empty line.
    if (normalised.empty()) {
        return lines;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = normalised.find('\n', start);
        const std::string_view line = std::string_view(normalised).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            lines.push_back({ToLowerAscii(line), ""});
        } else {
            lines.push_back({ToLowerAscii(line.substr(0, equals)),
                             std::string(line.substr(equals + 1))});
        }
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

} // namespace kestrel
