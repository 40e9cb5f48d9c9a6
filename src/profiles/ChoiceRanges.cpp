// The values each stored encoding choice may take.
#include "ChoiceRanges.h"

#include "ProfileStore.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

#include <algorithm>
#include <array>

namespace kestrel {
namespace {

using namespace profilekeys;

enum class TKind { Size, WholeNumber, Decimal, Word, Text };

struct TChoiceRange {
    const char* Key;
    TKind Kind;
    double Lowest; // numbers; for sizes, each side
    double Highest;
    const char* Words; // TKind::Word: the accepted words, separated by "|"
};

// Frame rates and sizes well past anything a player shows; bit rates up to 1 Gbit/s video and
// 2 Mbit/s audio; the channel counts and sample rates audio encoders take.
constexpr std::array<TChoiceRange, 17> kRanges{{
    {kVideoSize.Value, TKind::Size, 2, 8192, nullptr},
    {kVideoBitRate.Value, TKind::WholeNumber, 1, 1000000, nullptr},
    {kFrameRate.Value, TKind::Decimal, 1, 240, nullptr},
    {kVideoEncoder.Value, TKind::Text, 0, 0, nullptr},
    {kAudioBitRate.Value, TKind::Decimal, 0.001, 2000, nullptr},
    {kSampleRate.Value, TKind::WholeNumber, 8000, 192000, nullptr},
    {kAudioEncoder.Value, TKind::Text, 0, 0, nullptr},
    {kChannel.Value, TKind::WholeNumber, 1, 8, nullptr},
    {kVolume.Value, TKind::WholeNumber, 1, 4096, nullptr},
    {kParaZoom, TKind::Word, 0, 0, "full|lbox|pan|center"},
    {"paraBitExact", TKind::Text, 0, 0, nullptr},
    {"paraMaxBitrate", TKind::WholeNumber, 0, 1000000, nullptr},
    {"paraBufferSize", TKind::WholeNumber, 0, 1000000, nullptr},
    {"paraLevel", TKind::WholeNumber, 0, 62, nullptr},
    {"paraQscale", TKind::WholeNumber, 0, 69, nullptr},
    {"paraGop", TKind::WholeNumber, 0, 10000, nullptr},
    {"paraCoder", TKind::WholeNumber, -1, 2, nullptr},
}};

std::string rangeText(double lowest, double highest) {
    return "is not between " + FormatFixed(lowest, lowest < 1 ? 3 : 0) + " and " +
           FormatFixed(highest, 0);
}

std::optional<std::string> numberProblem(std::string_view value, bool whole, double lowest,
                                         double highest) {
    const std::optional<double> number =
        whole ? (IsInteger(value) ? std::optional<double>(*ParseInt32(value)) : std::nullopt)
              : ParseDecimal(value);
    if (!number) {
        return whole ? "is not a whole number" : "is not a number";
    }
    if (*number < lowest || *number > highest) {
        return rangeText(lowest, highest);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ChoiceValueProblem(std::string_view key, std::string_view value) {
    const auto range = std::find_if(kRanges.begin(), kRanges.end(), [&](const TChoiceRange& r) {
        return EqualsNoCase(key, r.Key);
    });
    if (range == kRanges.end()) {
        return "no setting of that name is used";
    }
    if (value.empty() || value == kAsSource) {
        return std::nullopt;
    }
    switch (range->Kind) {
    case TKind::Text:
        return std::nullopt;
    case TKind::WholeNumber:
    case TKind::Decimal:
        return numberProblem(value, range->Kind == TKind::WholeNumber, range->Lowest,
                             range->Highest);
    case TKind::Word: {
        const std::string words = range->Words;
        const std::string padded = "|" + words + "|";
        if (value.find('|') == std::string_view::npos &&
            padded.find("|" + std::string(value) + "|") != std::string::npos) {
            return std::nullopt;
        }
        return "is not one of " + words;
    }
    case TKind::Size: {
        const std::size_t x = value.find('x');
        if (x == std::string_view::npos) {
            return "is not a size such as 640x480";
        }
        for (const std::string_view side : {value.substr(0, x), value.substr(x + 1)}) {
            if (auto problem = numberProblem(side, true, range->Lowest, range->Highest)) {
                return "has a side that " + *problem;
            }
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::string IgnoredChoiceText(std::string_view key, std::string_view value,
                              const std::string& problem) {
    constexpr std::size_t kShown = 40;
    const std::string shown =
        value.size() > kShown ? std::string(value.substr(0, kShown)) + "..." : std::string(value);
    return std::string(key) + " \"" + shown + "\" " + problem + "; it is ignored";
}

} // namespace kestrel
