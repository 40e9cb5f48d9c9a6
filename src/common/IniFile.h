// Windows-style profile file (INI): every call reads the file afresh, every write replaces it
// atomically.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Raised when a write cannot reach the file; the text is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path);
};

// One key to write with IniFile::writeAll.
struct TIniWrite {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Sections in brackets and key=value lines; section and key names match without regard to
// case, values are kept byte for byte. Nothing is cached: a reader always sees the last write.
// A write keeps every other line as it was and swaps the whole file in with a rename, so a
// crash leaves either the old or the new file. Not synchronised: callers on several threads
// must not write the same file at once.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& fileName() const { return m_path; }

    // A missing file, section or key gives the default.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // A value that is not a whole 32-bit integer (decimal, or hexadecimal after "0x" or "$")
    // gives the default.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Any non-zero integer reads as true.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // Throws IniWriteError when the file cannot be written, and std::invalid_argument for a
    // name or value that would break the file's structure (line breaks, "]" in a section
    // name, "=" in a key name).
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    // Stored as "1" or "0".
    void writeBool(std::string_view section, std::string_view key, bool value);
    // Applies the writes in order (a later write of the same key wins) and replaces the file
    // once, so a failure of any kind leaves the file exactly as it was. Throws as writeString.
    void writeAll(const std::vector<TIniWrite>& writes);

private:
    std::string m_path;
};

} // namespace kestrel
