// Profile definitions (read from the profile file) and the user's choices per profile (read and
// written in the settings file), both in section "formatInfo" + code.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

namespace profilekeys {

inline constexpr char kFormat[] = "Format";   // format word, default "null"
inline constexpr char kFileExt[] = "FileExt"; // output extension without the dot, default "mp4"
inline constexpr char kNull[] = "null";       // "no list" / "no format word"
inline constexpr char kFileExtDefault[] = "mp4";
inline constexpr char kDescription[] = "Description";
inline constexpr char kParaZoom[] = "paraZoom";
inline constexpr char kAsSource[] = "as source";

// One encoding parameter: its choice list in the profile file, the chosen index and the stored
// value in the settings file.
struct TParameterKeys {
    const char* List;
    const char* Index;
    const char* Value;
};

inline constexpr TParameterKeys kVideoSize{"VideoSize", "iVideoSize", "paraVideoSize"};
inline constexpr TParameterKeys kVideoBitRate{"VideoBitRate", "iVideoBitRate", "paraVideoBitRate"};
inline constexpr TParameterKeys kFrameRate{"FrameRate", "iFrameRate", "paraFrameRate"};
inline constexpr TParameterKeys kVideoEncoder{"VideoEncoder", "iVideoEncoder", "paraVideoEncoder"};
inline constexpr TParameterKeys kAudioBitRate{"AudioBitRate", "iAudioBitRate", "paraAudioBitRate"};
inline constexpr TParameterKeys kSampleRate{"SampleRate", "iSampleRate", "paraSampleRate"};
inline constexpr TParameterKeys kAudioEncoder{"AudioEncoder", "iAudioEncoder", "paraAudioEncoder"};
inline constexpr TParameterKeys kChannel{"Channel", "iChannel", "paraChannel"};
inline constexpr TParameterKeys kVolume{"Volume", "iVolume", "paraVolume"};

inline constexpr std::array<TParameterKeys, 9> kParameters{
    kVideoSize,  kVideoBitRate, kFrameRate, kVideoEncoder, kAudioBitRate,
    kSampleRate, kAudioEncoder, kChannel,   kVolume,
};

// Picture settings only some profiles offer: constant quality and encoder speed, deinterlacing
// and automatic crop. A profile without a list for one stores nothing for it, so the older
// profiles' stored choices stay exactly as they were.
inline constexpr TParameterKeys kQuality{"Quality", "iQuality", "paraQuality"};
inline constexpr TParameterKeys kSpeed{"Speed", "iSpeed", "paraSpeed"};
inline constexpr TParameterKeys kDeinterlace{"Deinterlace", "iDeinterlace", "paraDeinterlace"};
inline constexpr TParameterKeys kCrop{"Crop", "iCrop", "paraCrop"};

inline constexpr std::array<TParameterKeys, 4> kPictureParameters{kQuality, kSpeed, kDeinterlace,
                                                                  kCrop};

// The quality item that leaves the rate to the bit-rate box.
inline constexpr char kBitRateQuality[] = "bit rate";

// Extra settings of the H.264 encoder, copied from the definition into the user's choices when
// the video encoder "h264" is chosen.
inline constexpr std::array<const char*, 7> kH264Extras{
    "paraBitExact", "paraMaxBitrate", "paraBufferSize", "paraLevel",
    "paraQscale",   "paraGop",        "paraCoder",
};

} // namespace profilekeys

// "formatInfo" followed by the code in decimal.
std::string FormatSection(int code);

// Splits a choice list at every ","; empty items are kept (also a trailing one), items are not
// trimmed, and an empty value gives no items.
std::vector<std::string> SplitChoiceList(std::string_view value);

// Channel items "as source", "mono 1 channel" and "stereo 2 channels" store "as source", "1" and
// "2"; any other item stores nothing.
std::optional<std::string> ChannelParam(std::string_view item);

// A volume item is a percentage plus one character ("100%"); the 12 listed percentages store
// p × 256 / 100, anything else stores nothing.
std::optional<std::string> VolumeParam(std::string_view item);

// What a picture setting's item stores: "Off", "Auto" and "Always" (any case) of the deinterlace
// and crop lists store their lowercase word, quality and speed items store themselves; an empty
// or unknown item stores nothing.
std::optional<std::string> PictureParam(const profilekeys::TParameterKeys& keys,
                                        std::string_view item);

// Zoom box index 0..3 stores "full", "lbox", "pan", "center"; anything else stores nothing.
std::optional<std::string> ZoomParam(int index);

// Reads profile definitions and reads or writes the user's choices. Every call opens the files
// afresh, so nothing here is ever stale; a missing file or section reads as all defaults.
class TProfileStore {
public:
    // settingsName: how messages name the settings file, when settingsFile is a private copy.
    TProfileStore(std::string formatFile, std::string settingsFile, std::string settingsName = {});

    std::string Definition(int code, std::string_view key,
                           std::string_view defaultValue = profilekeys::kNull) const;
    int DefinitionInt(int code, std::string_view key, int defaultValue = 0) const;
    // The items of a list key; "null", an absent key and an empty value give no items.
    std::vector<std::string> ChoiceList(int code, std::string_view listKey) const;
    std::string FormatWord(int code) const;
    std::string FileExt(int code) const;

    bool HasChoice(int code, std::string_view key) const;
    std::string Choice(int code, std::string_view key, std::string_view defaultValue) const;
    int ChoiceInt(int code, std::string_view key, int defaultValue) const;
    // Throws IniWriteError ("Unable to write to <settings file>").
    void SetChoice(int code, std::string_view key, std::string_view value) const;
    void SetChoiceInt(int code, std::string_view key, int value) const;

    // What confirming the settings dialog writes when every box shows the profile's default
    // item and the zoom box shows "Full screen", in the order it is written (a key may come
    // twice; the later value wins).
    std::vector<std::pair<std::string, std::string>>
    DefaultChoices(int code, std::string_view displayName) const;

    const std::string& FormatFile() const { return m_formatFile; }
    const std::string& SettingsFile() const { return m_settingsFile; }
    const std::string& SettingsName() const {
        return m_settingsName.empty() ? m_settingsFile : m_settingsName;
    }

private:
    std::string m_formatFile;
    std::string m_settingsFile;
    std::string m_settingsName;
};

} // namespace kestrel
