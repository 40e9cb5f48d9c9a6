// Profile definitions (read from the profile file) and the user's choices per profile (read and
// written in the settings file), both in section "formatInfo" + code.
#include "ProfileStore.h"

#include "EncoderNames.h"
#include "ParameterChoices.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

namespace kestrel {

using namespace profilekeys;

// Code 205 gives "formatInfo205".
std::string FormatSection(int code) {
    return "formatInfo" + std::to_string(code);
}

std::vector<std::string> SplitChoiceList(std::string_view value) {
    std::vector<std::string> items;
    if (value.empty()) {
        return items;
    }
    std::size_t start = 0;
    // Walks from comma to comma and always pushes the part after the last comma: "a,,b," gives
    // "a", "", "b", "".
    for (;;) {
        const std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) {
            items.emplace_back(value.substr(start));
            return items;
        }
        items.emplace_back(value.substr(start, comma - start));
        start = comma + 1;
    }
}

std::optional<std::string> ChannelParam(std::string_view item) {
    if (item == kAsSource) {
        return std::string(kAsSource);
    }
    if (item == "mono 1 channel") {
        return "1";
    }
    if (item == "stereo 2 channels") {
        return "2";
    }
    return std::nullopt;
}

std::optional<std::string> VolumeParam(std::string_view item) {
    if (item.empty()) {
        return std::nullopt;
    }
    // The last character is dropped whatever it is, so "100%" parses as 100.
    const auto percent = ParseInt32(item.substr(0, item.size() - 1));
    if (!percent) {
        return std::nullopt;
    }
    static constexpr int kPercents[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 350, 400};
    for (int p : kPercents) {
        if (*percent == p) {
            // Integer arithmetic: 75 gives 192, 100 gives 256, 125 gives 320.
            return std::to_string(p * 256 / 100);
        }
    }
    return std::nullopt;
}

std::optional<std::string> PictureParam(const TParameterKeys& keys, std::string_view item) {
    if (item.empty()) {
        return std::nullopt;
    }
    const std::string_view list = keys.List;
    // Lists are compared as text, not as pointers; only deinterlace and crop are matched by word.
    if (list == kDeinterlace.List || list == kCrop.List) {
        const std::string word = ToLowerAscii(item);
        const bool known =
            word == "off" || word == "auto" || (list == kDeinterlace.List && word == "always");
        return known ? std::optional<std::string>(word) : std::nullopt;
    }
    return std::string(item);
}

std::optional<std::string> ZoomParam(int index) {
    static constexpr const char* kZoom[] = {"full", "lbox", "pan", "center"};
    if (index < 0 || index > 3) {
        return std::nullopt;
    }
    return std::string(kZoom[index]);
}

TProfileStore::TProfileStore(std::string formatFile, std::string settingsFile,
                             std::string settingsName)
    : m_formatFile(std::move(formatFile)), m_settingsFile(std::move(settingsFile)),
      m_settingsName(std::move(settingsName)) {}

std::string TProfileStore::Definition(int code, std::string_view key,
                                      std::string_view defaultValue) const {
    // Each read opens the profile file afresh.
    return IniFile(m_formatFile).readString(FormatSection(code), key, defaultValue);
}

int TProfileStore::DefinitionInt(int code, std::string_view key, int defaultValue) const {
    return IniFile(m_formatFile).readInteger(FormatSection(code), key, defaultValue);
}

std::vector<std::string> TProfileStore::ChoiceList(int code, std::string_view listKey) const {
    // An absent key reads as "null" by default and gives no items; an empty value gives none
    // through SplitChoiceList.
    const std::string value = Definition(code, listKey);
    if (value == kNull) {
        return {};
    }
    return SplitChoiceList(value);
}

std::string TProfileStore::FormatWord(int code) const {
    return Definition(code, kFormat);
}

std::string TProfileStore::FileExt(int code) const {
    return Definition(code, kFileExt, kFileExtDefault);
}

bool TProfileStore::HasChoice(int code, std::string_view key) const {
    // Checks the settings file, not the profile file, so it is true only once a choice is stored
    // for this key.
    return IniFile(m_settingsFile).valueExists(FormatSection(code), key);
}

std::string TProfileStore::Choice(int code, std::string_view key,
                                  std::string_view defaultValue) const {
    return IniFile(m_settingsFile).readString(FormatSection(code), key, defaultValue);
}

int TProfileStore::ChoiceInt(int code, std::string_view key, int defaultValue) const {
    return IniFile(m_settingsFile).readInteger(FormatSection(code), key, defaultValue);
}

void TProfileStore::SetChoice(int code, std::string_view key, std::string_view value) const {
    IniFile(m_settingsFile).writeString(FormatSection(code), key, value);
}

void TProfileStore::SetChoiceInt(int code, std::string_view key, int value) const {
    IniFile(m_settingsFile).writeInteger(FormatSection(code), key, value);
}

std::vector<std::pair<std::string, std::string>>
TProfileStore::DefaultChoices(int code, std::string_view displayName) const {
    struct Box {
        int index = -1; // -1: no selection
        std::string text;
    };
    // The default index comes from the profile file; an index outside the list (an absent key
    // reads 0, which is out of range for an empty list) leaves -1 and an empty text.
    const auto defaultBox = [&](const TParameterKeys& keys) {
        const std::vector<std::string> items = ChoiceList(code, keys.List);
        const int index = DefinitionInt(code, keys.Index, 0);
        Box box;
        if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
            box.index = index;
            box.text = items[static_cast<std::size_t>(index)];
        }
        return box;
    };

    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back(kDescription, std::string(displayName));
    // All nine index keys are written first, each -1 when its default is out of range; the values
    // follow.
    for (const TParameterKeys& keys : kParameters) {
        out.emplace_back(keys.Index, std::to_string(defaultBox(keys).index));
    }
    // Sizes, bit rates and the frame rate store the shown text as it is, even when empty.
    out.emplace_back(kVideoSize.Value, defaultBox(kVideoSize).text);
    out.emplace_back(kVideoBitRate.Value, defaultBox(kVideoBitRate).text);
    out.emplace_back(kFrameRate.Value, defaultBox(kFrameRate).text);
    out.emplace_back(kParaZoom, *ZoomParam(0));

    const std::string shownVideo = defaultBox(kVideoEncoder).text;
    // A name that MapVideoEncoderName does not map writes no encoder key.
    if (const auto video = MapVideoEncoderName(shownVideo)) {
        out.emplace_back(kVideoEncoder.Value, *video);
    }
    // Compared in lowercase, so a shown "H264" copies the extras too.
    if (ToLowerAscii(shownVideo) == "h264") {
        const auto extras = H264Extras(*this, code);
        out.insert(out.end(), extras.begin(), extras.end());
    }

    for (const TParameterKeys& keys : kPictureParameters) {
        // Without a list, neither index nor value is written, so earlier stored choices for this
        // setting stay as they were.
        if (ChoiceList(code, keys.List).empty()) {
            continue;
        }
        const Box box = defaultBox(keys);
        out.emplace_back(keys.Index, std::to_string(box.index));
        // A deinterlace or crop item outside off, auto and always writes only its index.
        if (const auto value = PictureParam(keys, box.text)) {
            out.emplace_back(keys.Value, *value);
        }
    }
    out.emplace_back(kSampleRate.Value, defaultBox(kSampleRate).text);
    out.emplace_back(kAudioBitRate.Value, defaultBox(kAudioBitRate).text);
    if (const auto channel = ChannelParam(defaultBox(kChannel).text)) {
        out.emplace_back(kChannel.Value, *channel);
    }
    if (const auto volume = VolumeParam(defaultBox(kVolume).text)) {
        out.emplace_back(kVolume.Value, *volume);
    }
    const std::string shownAudio = defaultBox(kAudioEncoder).text;
    if (const auto audio = MapAudioEncoderName(shownAudio)) {
        out.emplace_back(kAudioEncoder.Value, *audio);
        // The sample-rate and channel keys come again after their earlier values, so a reader
        // applying the writes in order ends with 8000 and 1.
        if (*audio == "libgsm") {
            out.emplace_back(kSampleRate.Value, "8000");
            out.emplace_back(kChannel.Value, "1");
        }
    }
    return out;
}

} // namespace kestrel
