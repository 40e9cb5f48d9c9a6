// Windows-style profile file (INI): every call reads the file afresh, every write replaces it
// atomically.
#include "IniFile.h"

#include "FileAccess.h"
#include "NumberText.h"
#include "TextUtil.h"

#include <optional>
#include <vector>

namespace kestrel {
namespace {

// A file's lines plus the line-ending style new lines should use.
struct Lines {
    std::vector<std::string> items; // without the '\n'; a CRLF line keeps its '\r'
    bool crlf = false;
};

// Splits at '\n'; a last line without '\n' still becomes an item but a trailing '\n' adds none.
// "a\r\nb\n" gives {"a\r", "b"} with crlf true; empty content gives no items.
Lines splitLines(const std::string& content) {
    Lines lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.items.push_back(content.substr(start));
            break;
        }
        lines.items.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    // The line style is judged from the first line only.
    lines.crlf = !lines.items.empty() && !lines.items.front().empty() &&
                 lines.items.front().back() == '\r';
    return lines;
}

std::string_view withoutCR(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// The section name of a "[name]" line, if the line is one.
std::optional<std::string_view> sectionName(std::string_view line) {
    // Blanks are trimmed and text after ']' is ignored: "[ Video ] x" names "Video"; "[abc"
    // without ']' is no header.
    const std::string_view text = TrimBlanks(withoutCR(line));
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return TrimBlanks(text.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Lines starting with ';' or '#' after blanks are comments. The key is trimmed but the value keeps
// its blanks: " Rate = 30 " gives "Rate" and " 30 ".
std::optional<KeyLine> keyLine(std::string_view line) {
    line = withoutCR(line);
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{TrimBlanks(line.substr(0, equals)), line.substr(equals + 1)};
}

// Index range [first, last) of the first section called `section`, the header excluded.
struct SectionRange {
    // Index of the "[name]" line itself.
    std::size_t header;
    std::size_t first;
    std::size_t last;
};

// Names match ignoring case; a later section of the same name is never seen. The range ends at the
// next header or the end of the file.
std::optional<SectionRange> findSection(const Lines& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.items.size(); ++i) {
        const auto name = sectionName(lines.items[i]);
        if (!name || !EqualsNoCase(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.items.size() && !sectionName(lines.items[end])) {
            ++end;
        }
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

// The first matching key in the range wins, compared ignoring case.
std::optional<std::size_t> findKey(const Lines& lines, const SectionRange& range,
                                   std::string_view key) {
    for (std::size_t i = range.first; i < range.last; ++i) {
        const auto entry = keyLine(lines.items[i]);
        if (entry && EqualsNoCase(entry->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// Reads the file anew on each call; a missing file, section or key gives nothing, while "Key="
// gives an empty string.
std::optional<std::string> findValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    const auto content = ReadWholeFile(path);
    if (!content) {
        return std::nullopt;
    }
    const Lines lines = splitLines(*content);
    const auto range = findSection(lines, section);
    if (!range) {
        return std::nullopt;
    }
    const auto index = findKey(lines, *range, key);
    if (!index) {
        return std::nullopt;
    }
    return std::string(keyLine(lines.items[*index])->value);
}

// Refuses what would not read back the same: ']' would cut a section name, '=' would split a key,
// a line break would start a new line. Throws std::invalid_argument before anything is written.
void checkStorable(std::string_view section, std::string_view key, std::string_view value) {
    const auto hasLineBreak = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineBreak(section) || section.find(']') != std::string_view::npos) {
        throw std::invalid_argument("INI section name cannot be stored: " + std::string(section));
    }
    if (TrimBlanks(key).empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos) {
        throw std::invalid_argument("INI key name cannot be stored: " + std::string(key));
    }
    if (hasLineBreak(value)) {
        throw std::invalid_argument("INI value with a line break cannot be stored under " +
                                    std::string(key));
    }
}

// Replaces the key's line, or adds it to its section, or adds the section at the end.
void setValue(Lines& lines, const TIniWrite& write) {
    // New lines follow the file's ending style; a replaced line keeps its own CR.
    const std::string cr = lines.crlf ? "\r" : "";
    const std::string entry = std::string(TrimBlanks(write.Key)) + "=" + write.Value;
    if (const auto range = findSection(lines, write.Section)) {
        if (const auto index = findKey(lines, *range, write.Key)) {
            const std::string& old = lines.items[*index];
            const bool hadCR = !old.empty() && old.back() == '\r';
            lines.items[*index] = entry + (hadCR ? "\r" : "");
        } else {
            // New keys go after the section's last non-blank line, keeping blank separators.
            std::size_t insertAt = range->first;
            // For section lines {k1, "", k2, "", ""} the key goes right after k2, so blank
            // separators stay below; an empty section gets it right after its header.
            for (std::size_t i = range->first; i < range->last; ++i) {
                if (!TrimBlanks(withoutCR(lines.items[i])).empty()) {
                    insertAt = i + 1;
                }
            }
            lines.items.insert(lines.items.begin() + static_cast<std::ptrdiff_t>(insertAt),
                               entry + cr);
        }
    } else {
        // A new section is set off by one blank line unless the file is empty or already ends in
        // one.
        if (!lines.items.empty() && !TrimBlanks(withoutCR(lines.items.back())).empty()) {
            lines.items.push_back(cr);
        }
        lines.items.push_back("[" + write.Section + "]" + cr);
        lines.items.push_back(entry + cr);
    }
}

} // namespace

IniWriteError::IniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path) {}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = findValue(m_path, section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key,
                         int defaultValue) const {
    const auto value = findValue(m_path, section, key);
    if (!value) {
        return defaultValue;
    }
    // Text that does not parse gives the default.
    return ParseInt32(*value, true).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Any nonzero integer is true; text that is not a number gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(std::string_view section) const {
    const auto content = ReadWholeFile(m_path);
    return content && findSection(splitLines(*content), section).has_value();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findValue(m_path, section, key).has_value();
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) {
    writeAll({TIniWrite{std::string(section), std::string(key), std::string(value)}});
}

// Every write is checked before the file is touched, so one bad entry changes nothing; all are
// then applied in order and stored in one atomic replace, a later write to the same key winning.
void IniFile::writeAll(const std::vector<TIniWrite>& writes) {
    for (const TIniWrite& write : writes) {
        checkStorable(write.Section, write.Key, write.Value);
    }
    // Writing to the link's target keeps a linked settings file linked.
    const std::string target = ResolveSymlinks(m_path);
    std::string content;
    const FileState state = GetFileState(target);
    if (state == FileState::ReadOnly || state == FileState::Unusable) {
        throw IniWriteError(m_path);
    }
    // A Missing file starts from empty content.
    if (state == FileState::Writable) {
        // An existing file that cannot be read must never be replaced by a near-empty one.
        auto existing = ReadWholeFile(target);
        if (!existing) {
            throw IniWriteError(m_path);
        }
        content = std::move(*existing);
    }

    Lines lines = splitLines(content);
    for (const TIniWrite& write : writes) {
        setValue(lines, write);
    }

    std::string output;
    // A size estimate only; output grows as needed.
    output.reserve(content.size() + 64 * writes.size());
    // Every line gets '\n', so a file that lacked a final newline gains one.
    for (const std::string& line : lines.items) {
        output += line;
        output += '\n';
    }
    if (!ReplaceFileAtomically(target, output)) {
        throw IniWriteError(m_path);
    }
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    // Stored as "1" or "0", which readBool reads back through readInteger.
    writeString(section, key, value ? "1" : "0");
}

} // namespace kestrel
