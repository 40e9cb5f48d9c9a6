// Options of older FFmpeg releases that today's libraries spell differently or no longer have.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrel {

struct TLegacyTranslation {
    bool Legacy = false; // false: the option is not an old one and stays as it is
    std::vector<std::pair<std::string, std::string>> Options; // what to set instead, in order
    std::vector<std::string> Ignored; // parts with no equivalent (logged, then ignored)
};

// Options whose value syntax changed ("flags", "flags2", "partitions"): always translated.
TLegacyTranslation TranslateLegacyValue(const std::string& name, const std::string& value);

// Options that disappeared under their old name ("directpred", "me_method" of the MPEG-4
// family): translated only when no context knows the name any more.
TLegacyTranslation TranslateLegacyName(const std::string& name, const std::string& value);

// The filter text of the option language wrote "crop=x:y:width:height"; today's crop filter
// reads four bare numbers as width, height, x, y. Such crops are rewritten with named values;
// everything else passes unchanged.
std::string TranslateLegacyFilters(const std::string& text);

} // namespace kestrel
