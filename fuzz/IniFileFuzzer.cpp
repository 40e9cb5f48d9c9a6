// Fuzz target: the INI reader on any file content, asked for every section and key the content
// seems to hold, the way a settings reader asks for them.
#include "FuzzSupport.h"
#include "common/IniFile.h"

#include <string>
#include <string_view>

namespace {

// Each query reads the whole file again; this many keep one input quick.
constexpr int kMaxQueries = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kestrel::fuzz::TMemoryFile file(data, size);
    const kestrel::IniFile ini(file.Path());
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The names as written, blanks and line ends included: the reader's own trimming and case
    // rules decide what they match.
    std::string section;
    int queries = 0;
    std::size_t start = 0;
    while (start <= text.size() && queries < kMaxQueries) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t open = line.find('[');
        const std::size_t equals = line.find('=');
        if (open != std::string_view::npos && open < equals) {
            section = line.substr(open + 1, line.find(']', open) - open - 1);
            ini.sectionExists(section);
        } else if (equals != std::string_view::npos) {
            const std::string key(line.substr(0, equals));
            ini.valueExists(section, key);
            ini.readString(section, key, "");
            ini.readInteger(section, key, -1);
            ini.readBool(section, key, false);
        }
        ++queries;
    }
    ini.readString("", "", "");
    return 0;
}
