// Options of older FFmpeg releases that today's libraries spell differently or no longer have.
#include "LegacyOptions.h"

#include <string_view>

namespace kestrel {
namespace {

struct TFlagRename {
    const char* oldFlag;
    const char* option; // a boolean private option of today's encoders
};

// Flags that became boolean options of the encoders (libx264, mpeg2video).
constexpr TFlagRename kFlagRenames[] = {
    {"wpred", "weightb"},       {"dct8x8", "8x8dct"},  {"mixed_refs", "mixed-refs"},
    {"fastpskip", "fast-pskip"}, {"bpyramid", "b-pyramid"}, {"mbtree", "mbtree"},
    {"aud", "aud"},              {"scan_offset", "scan_offset"},
};

// Flags with no counterpart: deblocking ("loop") is always on in today's H.264 encoder.
constexpr const char* kDroppedFlags[] = {"loop", "psnr_per_frame", "brdo", "skiprd", "non_linear_q"};

struct TFlagToken {
    char sign; // '+', '-' or 0 for a bare flag (which sets it)
    std::string flag;
};

// Cuts the text at every '+' or '-', keeping the sign with the name after it. Example:
// "mv4+aic-loop" gives {0,"mv4"}, {'+',"aic"}, {'-',"loop"}. Signs with no name after them, as in
// "++", produce no token.
std::vector<TFlagToken> splitFlags(const std::string& value) {
    std::vector<TFlagToken> tokens;
    std::size_t i = 0;
    while (i < value.size()) {
        TFlagToken token{0, {}};
        if (value[i] == '+' || value[i] == '-') {
            token.sign = value[i++];
        }
        while (i < value.size() && value[i] != '+' && value[i] != '-') {
            token.flag += value[i++];
        }
        if (!token.flag.empty()) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

// Renamed flags become their boolean option, "0" for '-' and "1" otherwise. Dropped flags are
// listed as ignored with an explicit sign. Every other flag is kept under the original option
// name. Example: flags "+loop+mv4-wpred" gives Options ("flags","+mv4"), ("weightb","0") and
// Ignored "flags=+loop".
TLegacyTranslation translateFlags(const std::string& name, const std::string& value) {
    TLegacyTranslation result;
    std::string kept;
    for (const TFlagToken& token : splitFlags(value)) {
        bool handled = false;
        for (const TFlagRename& rename : kFlagRenames) {
            if (token.flag == rename.oldFlag) {
                result.Options.emplace_back(rename.option, token.sign == '-' ? "0" : "1");
                handled = true;
            }
        }
        for (const char* dropped : kDroppedFlags) {
            if (token.flag == dropped) {
                result.Ignored.push_back(name + "=" + std::string(1, token.sign ? token.sign : '+') +
                                         token.flag);
                handled = true;
            }
        }
        if (!handled) {
            kept += (token.sign ? std::string(1, token.sign) : std::string()) + token.flag;
        }
    }
    // Legacy is decided before the kept flags are added, so a value made only of current flags is
    // not treated as legacy.
    result.Legacy = !result.Options.empty() || !result.Ignored.empty();
    if (!kept.empty()) {
        // The remaining flags go first, so they are set before the renamed options.
        result.Options.insert(result.Options.begin(), {name, kept});
    }
    return result;
}

// "+parti8x8+partp8x8" -> "i8x8,p8x8" (the form of the encoder's "partitions" option today).
TLegacyTranslation translatePartitions(const std::string& value) {
    TLegacyTranslation result;
    // A value without "part" anywhere, such as "none", is not treated as old syntax and returns an
    // empty, non-legacy result.
    if (value.find("part") == std::string::npos) {
        return result;
    }
    result.Legacy = true;
    std::string partitions;
    for (const TFlagToken& token : splitFlags(value)) {
        // The current option lists only enabled partitions, so removed ones are skipped.
        if (token.sign == '-') {
            continue;
        }
        const std::string flag = token.flag.rfind("part", 0) == 0 ? token.flag.substr(4) : token.flag;
        partitions += (partitions.empty() ? "" : ",") + flag;
    }
    // When every partition is removed, for example "-parti4x4", the value becomes "none" instead
    // of an empty list.
    result.Options.emplace_back("partitions", partitions.empty() ? "none" : partitions);
    return result;
}

} // namespace

std::string TranslateLegacyFilters(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    // The loop runs while start is at most the text size. Text ending in a separator therefore
    // yields a final empty piece, and each separator is copied back, so the pieces and separators
    // are rejoined in their original order.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string filter = text.substr(start, end - start);
        // Only "crop=" with no further '=' and exactly four colon-separated values is rewritten.
        // Example: "crop=10:20:640:480" becomes "crop=x=10:y=20:w=640:h=480". Crops that already
        // use named values, or have another count, pass unchanged.
        if (filter.rfind("crop=", 0) == 0 && filter.find('=', 5) == std::string::npos) {
            std::vector<std::string> values;
            std::size_t from = 5;
            for (;;) {
                const std::size_t colon = filter.find(':', from);
                values.push_back(filter.substr(from, colon == std::string::npos ? colon
                                                                                 : colon - from));
                if (colon == std::string::npos) {
                    break;
                }
                from = colon + 1;
            }
            if (values.size() == 4) {
                filter = "crop=x=" + values[0] + ":y=" + values[1] + ":w=" + values[2] +
                         ":h=" + values[3];
            }
        }
        result += filter;
        if (end < text.size()) {
            result += text[end];
        }
        start = end + 1;
    }
    return result;
}

// Only "flags", "flags2" and "partitions" are examined. Any other name returns a result with
// Legacy false and no options.
TLegacyTranslation TranslateLegacyValue(const std::string& name, const std::string& value) {
    if (name == "flags" || name == "flags2") {
        return translateFlags(name, value);
    }
    if (name == "partitions") {
        return translatePartitions(value);
    }
    return {};
}

TLegacyTranslation TranslateLegacyName(const std::string& name, const std::string& value) {
    TLegacyTranslation result;
    // The value is passed to "direct-pred" unchanged.
    if (name == "directpred") {
        result.Legacy = true;
        result.Options.emplace_back("direct-pred", value);
    } else if (name == "me_method") {
        result.Legacy = true;
        // The MPEG-4 family kept three of the old methods under a new name.
        if (value == "zero" || value == "epzs" || value == "xone") {
            result.Options.emplace_back("motion_est", value);
        } else {
            // Other methods have no current equivalent and are reported as ignored. This still
            // counts as legacy, so nothing is set for the option.
            result.Ignored.push_back(name + "=" + value);
        }
    }
    return result;
}

} // namespace kestrel
