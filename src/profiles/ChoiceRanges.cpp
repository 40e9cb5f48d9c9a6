// The values each stored encoding choice may take.
#include "ChoiceRanges.h"

#include "EncoderNames.h"
#include "ProfileStore.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kestrel {
namespace {

using namespace profilekeys;

// Decides how ChoiceValueProblem checks a value: a WxH size, a number, one of a list of words,
// free text, or a stored video encoder name.
enum class TKind { Size, WholeNumber, Decimal, Word, Text, VideoEncoder };

struct TChoiceRange {
    const char* Key;
    TKind Kind;
    double Lowest; // numbers; for sizes, each side
    double Highest;
    const char* Words; // TKind::Word: the accepted words, separated by "|"
};

// Frame rates MP4 and AVI can carry; even frame sizes the encoders take (4096 x 4096 already
// needs gigabytes of buffers); bit rates up to 1 Gbit/s video and 2 Mbit/s audio; the channel
// counts and sample rates audio encoders take.
constexpr std::array<TChoiceRange, 21> kRanges{{
    {kVideoSize.Value, TKind::Size, 16, 4096, nullptr},
    {kVideoBitRate.Value, TKind::WholeNumber, 1, 1000000, nullptr},
    {kFrameRate.Value, TKind::Decimal, 1, 240, nullptr},
    {kVideoEncoder.Value, TKind::VideoEncoder, 0, 0, nullptr},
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
    {kQuality.Value, TKind::Text, 0, 0, nullptr}, // its range is the encoder's
    {kSpeed.Value, TKind::Text, 0, 0, nullptr},
    {kDeinterlace.Value, TKind::Word, 0, 0, "off|auto|always"},
    {kCrop.Value, TKind::Word, 0, 0, "off|auto"},
}};

// Constant-quality encoders: their rate-factor range and the speed presets they take.
struct TQualityEncoder {
    const char* Encoder;
    int LowestQuality;
    int HighestQuality;
    // Numbered presets run from FastestSpeed, the larger number, down to SlowestSpeed; rows with
    // words leave both at 0.
    const char* SpeedWords; // "|"-separated, or null for the numbered presets below
    int FastestSpeed;
    int SlowestSpeed;
};

constexpr char kX26xPresets[] =
    "ultrafast|superfast|veryfast|faster|fast|medium|slow|slower|veryslow|placebo";

constexpr std::array<TQualityEncoder, 3> kQualityEncoders{{
    {"libx264", 0, 51, kX26xPresets, 0, 0},
    {"libx265", 0, 51, kX26xPresets, 0, 0},
    {"libsvtav1", 0, 63, nullptr, 13, 0},
}};

// What the audio encoders of the profiles take, where they take less than the ranges above.
struct TAudioLimits {
    const char* Encoder;
    int Channels;
    std::array<int, 13> Rates; // 0 ends the list; an empty list takes any rate
};

constexpr std::array<TAudioLimits, 9> kAudioLimits{{
    {"libmp3lame", 2, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}},
    {"mp2", 2, {16000, 22050, 24000, 32000, 44100, 48000}},
    {"ac3", 6, {32000, 44100, 48000}},
    {"libfaac",
     8,
     {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}},
    {"aac",
     8,
     {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000}},
    {"wmav1", 2, {}},
    {"wmav2", 2, {}},
    {"libopencore_amrnb", 1, {8000}},
    {"adpcm_swf", 2, {11025, 22050, 44100}},
}};

// The lowest value gets three decimals when below 1, so 0.001 is printed as "0.001" and not as
// "0". Example: "is not between 0.001 and 2000".
std::string rangeText(double lowest, double highest) {
    return "is not between " + FormatFixed(lowest, lowest < 1 ? 3 : 0) + " and " +
           FormatFixed(highest, 0);
}

std::optional<std::string> numberProblem(std::string_view value, bool whole, double lowest,
                                         double highest) {
    // A whole number must pass IsInteger before it is parsed, so "12.5" is refused rather than cut
    // to 12.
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

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Both sides whole, even and in range. Leniently, a side that does not start like a number is
// left alone: the option builder takes the source's side for it.
std::optional<std::string> sizeProblem(std::string_view width, std::string_view height,
                                       bool lenient) {
    // Both sides take the size range, 16 to 4096.
    const TChoiceRange& range = kRanges[0];
    for (const std::string_view side : {width, height}) {
        if (lenient && (side.empty() || !(isDigit(side[0]) || side[0] == '-' || side[0] == '+'))) {
            continue;
        }
        if (auto problem = numberProblem(side, true, range.Lowest, range.Highest)) {
            return "has a side that " + *problem;
        }
        // Checked after the range, so "641x480" reports the odd side and "8x480" reports the
        // range.
        if (*ParseInt32(side) % 2 != 0) {
            return "has an odd side; the encoders take even sizes only";
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ChoiceValueProblem(std::string_view key, std::string_view value) {
    // Keys match without regard to case.
    const auto range = std::find_if(kRanges.begin(), kRanges.end(), [&](const TChoiceRange& r) {
        return EqualsNoCase(key, r.Key);
    });
    if (range == kRanges.end()) {
        return "no setting of that name is used";
    }
    // Checked before the empty and "as source" cases below, so a blank zoom, deinterlace or crop
    // value is refused.
    if (range->Kind == TKind::Word && TrimBlanks(value).empty()) {
        return "is not one of " + std::string(range->Words); // an empty zoom chooses nothing
    }
    if (value.empty() || value == kAsSource) {
        return std::nullopt;
    }
    switch (range->Kind) {
    case TKind::Text:
        return std::nullopt;
    case TKind::VideoEncoder: {
        if (TrimBlanks(value).empty()) {
            return std::nullopt; // blank: the profile's own choice, see BlankVideoEncoder
        }
        std::string known;
        for (const TEncoderName& name : VideoEncoderNames()) {
            if (value == name.Stored) {
                return std::nullopt;
            }
            known += (known.empty() ? "" : ", ") + std::string(name.Stored);
        }
        return "is not a video encoder (" + known + ")";
    }
    case TKind::WholeNumber:
    case TKind::Decimal:
        return numberProblem(value, range->Kind == TKind::WholeNumber, range->Lowest,
                             range->Highest);
    case TKind::Word: {
        // The value is padded with "|" on both sides and looked for in the padded list, so only a
        // whole word matches; a value holding "|" itself could match several words and is refused.
        // Words match with case.
        const std::string words = range->Words;
        const std::string padded = "|" + words + "|";
        if (value.find('|') == std::string_view::npos &&
            padded.find("|" + std::string(value) + "|") != std::string::npos) {
            return std::nullopt;
        }
        return "is not one of " + words;
    }
    case TKind::Size: {
        // Only a lowercase x separates the sides; "640X480" is refused.
        const std::size_t x = value.find('x');
        if (x == std::string_view::npos) {
            return "is not a size such as 640x480";
        }
        return sizeProblem(value.substr(0, x), value.substr(x + 1), false);
    }
    }
    return std::nullopt;
}

std::optional<std::string> StoredChoiceProblem(std::string_view key, std::string_view value) {
    // A size missing the x or one of its sides is left to the option builder; leniently, a side
    // that is not a number is also skipped.
    if (EqualsNoCase(key, kVideoSize.Value)) {
        const std::size_t x = value.find('x');
        if (x == std::string_view::npos || x == 0 || x + 1 == value.size()) {
            return std::nullopt;
        }
        return sizeProblem(value.substr(0, x), value.substr(x + 1), true);
    } else if (!EqualsNoCase(key, kFrameRate.Value) && !EqualsNoCase(key, kVideoEncoder.Value) &&
               !EqualsNoCase(key, kChannel.Value) && !EqualsNoCase(key, kSampleRate.Value) &&
               !EqualsNoCase(key, kVolume.Value)) {
        return std::nullopt;
    }
    return ChoiceValueProblem(key, value);
}

// Names match exactly, with case.
bool IsQualityEncoder(std::string_view encoder) {
    return std::any_of(kQualityEncoders.begin(), kQualityEncoders.end(),
                       [&](const TQualityEncoder& e) { return encoder == e.Encoder; });
}

std::optional<std::string> EncoderChoiceProblem(std::string_view encoder, std::string_view key,
                                                std::string_view value) {
    // Any key other than the quality is checked as a speed.
    const bool quality = EqualsNoCase(key, kQuality.Value);
    if (value.empty() || (quality && value == kBitRateQuality)) {
        return std::nullopt;
    }
    const auto row = std::find_if(kQualityEncoders.begin(), kQualityEncoders.end(),
                                  [&](const TQualityEncoder& e) { return encoder == e.Encoder; });
    if (row == kQualityEncoders.end()) {
        return "is not taken by the video encoder " +
               (encoder.empty() ? std::string("of this profile") : std::string(encoder));
    }
    if (quality) {
        const auto number = ParseInt32(value);
        // IsInteger turns away a value that ParseInt32 would still read, such as a decimal.
        if (!number || !IsInteger(value) || *number < row->LowestQuality ||
            *number > row->HighestQuality) {
            return StrFormat("is outside the quality range of %s: %d to %d, or \"%s\"",
                             row->Encoder, row->LowestQuality, row->HighestQuality,
                             kBitRateQuality);
        }
        return std::nullopt;
    }
    if (row->SpeedWords != nullptr) {
        const std::string padded = "|" + std::string(row->SpeedWords) + "|";
        if (value.find('|') == std::string_view::npos &&
            padded.find("|" + std::string(value) + "|") != std::string::npos) {
            return std::nullopt;
        }
        return "is not a speed of " + std::string(row->Encoder) + " (" + row->SpeedWords + ")";
    }
    const auto number = ParseInt32(value);
    // Example for libsvtav1: 14 is above the fastest (13) and -1 below the slowest (0), so both
    // are refused.
    if (!number || !IsInteger(value) || *number > row->FastestSpeed ||
        *number < row->SlowestSpeed) {
        return StrFormat("is not a speed of %s: %d (slowest) to %d (fastest)", row->Encoder,
                         row->SlowestSpeed, row->FastestSpeed);
    }
    return std::nullopt;
}

// An encoder without a row here is left unchanged.
std::vector<std::string> FitAudioToEncoder(std::string_view encoder, std::int32_t& channels,
                                           std::int32_t& sampleRate) {
    std::vector<std::string> said;
    const auto limits = std::find_if(kAudioLimits.begin(), kAudioLimits.end(),
                                     [&](const TAudioLimits& l) { return encoder == l.Encoder; });
    if (limits == kAudioLimits.end()) {
        return said;
    }
    // Channels are only ever lowered, never raised.
    if (channels > limits->Channels) {
        said.push_back(StrFormat("paraChannel \"%d\" is more than %s takes; %d is used", channels,
                                 limits->Encoder, limits->Channels));
        channels = limits->Channels;
    }
    // A rate of 0 or below is left alone, as is any rate for an encoder whose list is empty; the
    // zeros that end a list never match a positive rate.
    if (sampleRate > 0 && limits->Rates[0] != 0 &&
        std::find(limits->Rates.begin(), limits->Rates.end(), sampleRate) == limits->Rates.end()) {
        // The nearest listed rate wins; on a tie the earlier one stays. Example: 22050 for ac3
        // becomes 32000, 9950 away, rather than 44100.
        int nearest = limits->Rates[0];
        for (const int rate : limits->Rates) {
            if (rate != 0 && std::abs(rate - sampleRate) < std::abs(nearest - sampleRate)) {
                nearest = rate;
            }
        }
        said.push_back(StrFormat("paraSampleRate \"%d\" is not a rate %s takes; %d is used",
                                 sampleRate, limits->Encoder, nearest));
        sampleRate = nearest;
    }
    return said;
}

std::string IgnoredChoiceText(std::string_view key, std::string_view value,
                              const std::string& problem) {
    constexpr std::size_t kShown = 40;
    // Values longer than 40 bytes are cut to 40 bytes and end in "...".
    const std::string shown =
        value.size() > kShown ? std::string(value.substr(0, kShown)) + "..." : std::string(value);
    return std::string(key) + " \"" + shown + "\" " + problem + "; it is ignored";
}

} // namespace kestrel
