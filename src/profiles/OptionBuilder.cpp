// Turns the current profile, a source's edits and the source's measured picture into the
// engine's output options.
#include "OptionBuilder.h"

#include "Catalogue.h"
#include "ChoiceRanges.h"

#include "common/NumberText.h"
#include "common/TextUtil.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace kestrel {
namespace {

using namespace profilekeys;

struct TTargetPreset {
    const char* word;
    int target;
    int norm;
    const char* wideSize; // the size that makes a DVD 16:9, or null
};

constexpr TTargetPreset kTargetPresets[] = {
    {"ntsc-dvd", 3, 2, "720x480"}, {"pal-dvd", 3, 1, "720x576"}, {"ntsc-vcd", 1, 2, nullptr},
    {"pal-vcd", 1, 1, nullptr},    {"ntsc-svcd", 2, 2, nullptr}, {"pal-svcd", 2, 1, nullptr},
};

constexpr const char* kPlainEncoders[] = {
    "mpeg4",   "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1", "msmpeg4v2",
    "huffyuv", "dvvideo", "rawvideo",   "h263p",      "h263",    "rv10",      "rv20",
    "ljpeg",   "mjpeg",   "svq1",       "zlib",       "wmv1",    "wmv2"};

constexpr const char* kContainerWords[] = {"ipod", "3gp", "3g2", "avi",    "psp",
                                           "mov",  "vcd", "flv", "mpegts", "vob"};

bool isBlank(const std::string& text) {
    return TrimBlanks(text).empty();
}

std::string sizeText(long w, long h, const char* separator) {
    return std::to_string(w) + separator + std::to_string(h);
}

// Both "lbox" pad formulas: bars top and bottom when the source is relatively wider, left and
// right when it is relatively taller.
// Settings files are edited by hand, so a stored rate may not fit the engine's 32-bit field.
void logTooLarge(const TBuilderLog& log, const char* what, const std::string& text) {
    if (log) {
        log(std::string(what) + " bit rate \"" + text + "\" kbit/s is too large and is ignored");
    }
}

// Audio bit rate in kbit/s with a decimal point allowed; "12.2" gives 12200.
void setAudioBitrate(const std::string& text, TOutputOptions& output, const TBuilderLog& log) {
    if (text == kAsSource || !(IsFloat(text) || IsInteger(text))) {
        return;
    }
    const double bitsPerSecond = std::trunc(ParseDecimal(text).value_or(0) * 1000);
    if (bitsPerSecond > std::numeric_limits<std::int32_t>::max()) {
        logTooLarge(log, "Audio", text);
    } else if (bitsPerSecond > 0) {
        output.AudioBitrate = static_cast<std::int32_t>(bitsPerSecond);
    }
}

void setPositiveInteger(const std::string& text, std::int32_t& field) {
    if (text != kAsSource && IsInteger(text) && *ParseInt32(text) > 0) {
        field = *ParseInt32(text);
    }
}

// The channel count and sample rate the audio encoder takes, said when they change.
void fitAudio(TOutputOptions& output, const TBuilderLog& log) {
    const std::string encoder =
        output.AudioCodec == "libamr_nb" ? "libopencore_amrnb" : output.AudioCodec;
    for (const std::string& line :
         FitAudioToEncoder(encoder, output.AudioChannels, output.AudioSampleRate)) {
        if (log) {
            log(line);
        }
    }
}

// The H.264 encoder's stored extras: key-frame distance, level, and the rate limit with its
// buffer in kbit/s, applied after the preset so they win; 0 or nothing leaves the preset's.
void setH264Extras(const TProfileStore& store, int code, TOutputOptions& output,
                   const TBuilderLog& log) {
    const auto stored = [&](const char* key, std::int64_t scale) -> std::int32_t {
        const std::string value = store.Choice(code, key, "");
        if (value.empty()) {
            return 0;
        }
        if (const auto problem = ChoiceValueProblem(key, value)) {
            if (log) {
                log(store.SettingsName() + ": " + IgnoredChoiceText(key, value, *problem));
            }
            return 0;
        }
        return static_cast<std::int32_t>(*ParseInt32(value) * scale);
    };
    if (const std::int32_t gop = stored("paraGop", 1); gop > 0) {
        output.GopSize = gop;
    }
    if (const std::int32_t level = stored("paraLevel", 1); level > 0) {
        output.ExtraOptions +=
            std::string(output.ExtraOptions.empty() ? "" : "\n") + "level=" + std::to_string(level);
    }
    if (const std::int32_t rate = stored("paraMaxBitrate", 1000); rate > 0) {
        output.MaxRate = rate;
    }
    if (const std::int32_t buffer = stored("paraBufferSize", 1000); buffer > 0) {
        output.BufferSize = buffer;
    }
}

void addOption(TOutputOptions& output, const std::string& line) {
    output.ExtraOptions += (output.ExtraOptions.empty() ? "" : "\n") + line;
}

// "Auto" deinterlaces the pictures marked interlaced; NTSC film, whether its fields are repeated
// by flags or in the pictures, goes back to its own 23.976 pictures unless a rate was chosen.
void setDeinterlacing(const std::string& mode, TFieldCadence cadence, TOutputOptions& output,
                      const TBuilderLog& log) {
    if (mode == "always") {
        addOption(output, "deint=all");
        return;
    }
    if (mode != "auto") {
        return;
    }
    const bool film =
        cadence == TFieldCadence::SoftTelecine || cadence == TFieldCadence::HardTelecine;
    addOption(output, cadence == TFieldCadence::HardTelecine ? "deint=telecine" : "deint=interlaced");
    if (film && output.FrameRate.empty()) {
        output.FrameRate = "24000/1001";
    }
    if (log && cadence != TFieldCadence::Unknown && cadence != TFieldCadence::Progressive) {
        log(std::string("Deinterlace: the source is ") + CadenceName(cadence) +
            (film && output.FrameRate == "24000/1001" ? "; it is converted to 23.976 pictures"
                                                      : ""));
    }
}

void build(bool dvd, const TlvFilesRecord& source, int code, TOutputOptions& output,
           const TSourcePicture& picture, TInputOptions& input, const TProfileStore& store,
           IMessageBoxes& messages, const TBuilderLog& log, const TPictureFindings& found) {
    // A choice missing from the settings (a damaged or hand-edited file), or a frame rate, channel
    // count or sample rate outside what encoders take, is the profile's own default, so a video
    // profile never turns audio-only because its encoder was not stored. (Bit rates and volumes
    // have their own checks below.)
    std::vector<std::pair<std::string, std::string>> profileDefaults;
    const auto profileDefault = [&](const TParameterKeys& keys, const char* defaultValue) {
        if (profileDefaults.empty()) {
            profileDefaults = store.DefaultChoices(code, "");
        }
        std::string value = defaultValue;
        for (const auto& [key, stored] : profileDefaults) {
            if (key == keys.Value) {
                value = stored; // a later entry of the same key wins
            }
        }
        return value;
    };
    const auto choice = [&](const TParameterKeys& keys, const char* defaultValue) {
        if (!store.HasChoice(code, keys.Value)) {
            std::string value = profileDefault(keys, defaultValue);
            if (log && !value.empty()) {
                log(StrFormat("%s is not stored for profile %d; its default \"%s\" is used",
                              keys.Value, code, value.c_str()));
            }
            return value;
        }
        std::string value = store.Choice(code, keys.Value, defaultValue);
        if (const auto problem = StoredChoiceProblem(keys.Value, value)) {
            if (&keys == &kVideoEncoder) {
                // Another encoder than the one chosen would be a different file altogether.
                throw std::runtime_error(store.SettingsName() + ": paraVideoEncoder \"" + value +
                                         "\" " + *problem);
            }
            if (log) {
                log(store.SettingsName() + ": " + IgnoredChoiceText(keys.Value, value, *problem));
            }
            value = profileDefault(keys, defaultValue);
        } else if (&keys == &kVideoEncoder && isBlank(value) &&
                   !isBlank(profileDefault(keys, defaultValue))) {
            // A blank encoder would silently make a video profile audio only.
            value = profileDefault(keys, defaultValue);
            if (log) {
                log(store.SettingsName() + ": paraVideoEncoder is blank; the profile's \"" +
                    value + "\" is used");
            }
        }
        return value;
    };

    // A picture setting the profile does not offer is simply off, not a missing choice.
    const auto pictureChoice = [&](const TParameterKeys& keys, const char* defaultValue) {
        if (!store.HasChoice(code, keys.Value) && store.ChoiceList(code, keys.List).empty()) {
            return std::string(defaultValue);
        }
        return choice(keys, defaultValue);
    };
    const std::string formatWord = store.FormatWord(code);
    if (CopiesStreams(code)) {
        output.Format = formatWord;
        output.VideoCodec = "copy";
        output.AudioCodec = "copy";
        return;
    }

    // 1. Target presets.
    for (const TTargetPreset& preset : kTargetPresets) {
        if (!EqualsNoCase(formatWord, preset.word)) {
            continue;
        }
        output.Target = preset.target;
        output.TargetNorm = preset.norm;
        const bool wide =
            preset.wideSize != nullptr && choice(kVideoSize, kNull) == preset.wideSize;
        output.AspectRatio = wide ? "16:9" : "4:3";
        if (!dvd) {
            return; // the engine's target preset supplies the rest
        }
    }

    // 2. and 3. A profile without a video encoder is audio only.
    const std::string videoEncoder = choice(kVideoEncoder, "");
    if (isBlank(videoEncoder)) {
        output.AudioCodec = choice(kAudioEncoder, "libfaac");
        setPositiveInteger(choice(kChannel, "2"), output.AudioChannels);
        setPositiveInteger(choice(kSampleRate, "44100"), output.AudioSampleRate);
        fitAudio(output, log);
        setAudioBitrate(choice(kAudioBitRate, "128"), output, log);
        const std::string volume = choice(kVolume, "3");
        if (volume != "256") {
            output.AudioVolume = StrToInt(volume);
        }
        input.ExtraOptions = "vn=1";
        output.DisableVideo = true;
        output.DisableSubtitle = true;
        return;
    }

    // 4. Video encoder (case matters).
    for (const char* name : kPlainEncoders) {
        if (videoEncoder == name) {
            output.VideoCodec = videoEncoder;
        }
    }
    if (videoEncoder == "mpeg2video") {
        output.Target = 3;
    }
    if (videoEncoder == "libx265" || videoEncoder == "libsvtav1") {
        output.VideoCodec = videoEncoder;
    }
    std::string quality;
    std::string speed;
    if (IsQualityEncoder(videoEncoder)) {
        quality = pictureChoice(kQuality, "");
        speed = pictureChoice(kSpeed, "");
        for (const auto& [keys, value] : {std::pair{&kQuality, &quality}, {&kSpeed, &speed}}) {
            if (const auto problem = EncoderChoiceProblem(videoEncoder, keys->Value, *value)) {
                throw std::runtime_error(store.SettingsName() + ": " + keys->Value + " \"" +
                                         *value + "\" " + *problem);
            }
        }
    }
    // A rate factor leaves the bit rate to the encoder, and the fixed-rate H.264 presets out.
    const bool constantQuality = !quality.empty() && quality != kBitRateQuality;
    if (constantQuality) {
        addOption(output, "crf=" + quality);
    }
    if (!speed.empty()) {
        addOption(output, "preset=" + speed);
    }
    if (videoEncoder == "libx264") {
        output.VideoCodec = "libx264";
    }
    if (videoEncoder == "libx264" && !constantQuality) {
        const std::string word = ToLowerAscii(formatWord);
        output.VideoPreset = word == "psp"    ? "libx264-psp"
                             : word == "ipod" ? "libx264-ipod"
                             : word == "ps3"  ? "libx264-ps3"
                                              : "libx264-mp4";
        setH264Extras(store, code, output, log);
    }

    std::string filters;
    // 5. A source without video.
    if (!dvd && picture.VideoStreamCount < 1) {
        output.DisableVideo = true;
    } else {
        // 6. Video bit rate (none at a constant quality).
        const std::string bitRate = constantQuality ? "" : choice(kVideoBitRate, "512");
        if (!constantQuality && bitRate != kAsSource && IsInteger(bitRate)) {
            const std::int64_t bitsPerSecond = std::int64_t{*ParseInt32(bitRate)} * 1000;
            if (bitsPerSecond > std::numeric_limits<std::int32_t>::max()) {
                logTooLarge(log, "Video", bitRate);
            } else if (bitsPerSecond > 0) {
                output.VideoBitrate = static_cast<std::int32_t>(bitsPerSecond);
            }
        } else if (!constantQuality && !dvd) {
            output.VideoBitrate = picture.BitRate;
        }

        // 7. Frame rate.
        const std::string frameRate = choice(kFrameRate, "29.97");
        if (frameRate != kAsSource && (IsFloat(frameRate) || IsInteger(frameRate)) &&
            ParseDecimal(frameRate).value_or(0) > 0) {
            output.FrameRate = frameRate;
        }

        setDeinterlacing(pictureChoice(kDeinterlace, "off"), found.Cadence, output, log);

        // 8. Container.
        for (const char* word : kContainerWords) {
            if (ToLowerAscii(formatWord) == word) {
                output.Format = formatWord;
            }
        }

        // The user's crop, else the black bars found when the profile crops automatically.
        long cT = source.CropTop;
        long cB = source.CropBottom;
        long cL = source.CropLeft;
        long cR = source.CropRight;
        const bool cropsItself = !store.ChoiceList(code, kCrop.List).empty();
        if (cT <= 0 && cB <= 0 && cL <= 0 && cR <= 0 && found.Bars && found.Bars->Any() &&
            pictureChoice(kCrop, "off") == "auto") {
            cT = found.Bars->Top;
            cB = found.Bars->Bottom;
            cL = found.Bars->Left;
            cR = found.Bars->Right;
            if (log) {
                log(StrFormat("Crop: black bars of %ld (top), %ld (bottom), %ld (left) and %ld "
                              "(right) pixels are cut off",
                              cT, cB, cL, cR));
            }
        }

        // 9. Frame size.
        const long sw = picture.Width;
        const long sh = picture.Height;
        long w = sw;
        long h = sh;
        std::string size = choice(kVideoSize, kNull);
        const std::size_t x = size.find('x');
        const bool shaped = x != std::string::npos && x > 0 && x + 1 < size.size();
        if (size != kAsSource && shaped) {
            const std::string before = size.substr(0, x);
            const std::string after = size.substr(x + 1);
            w = IsInteger(before) ? *ParseInt32(before) : sw;
            h = IsInteger(after) ? *ParseInt32(after) : sh;
            if (EqualsNoCase(output.VideoCodec, "h263") &&
                std::string("704x576,352x288,176x144,160x120,128x96").find(size) ==
                    std::string::npos) {
                if (w > 176 && w <= 352) {
                    w = 352;
                    h = 288;
                } else if (w > 352) {
                    w = 704;
                    h = 576;
                }
            }
        } else if (size != kAsSource) {
            const TMessageResult answer =
                messages.Show("Error output Video Size.Use the default size 320x240?", "Warning",
                              TMessageButtons::YesNo, TMessageIcon::Question);
            if (answer == TMessageResult::Yes) {
                w = 320;
                h = 240;
            } else {
                size = kAsSource;
            }
        }
        if (size == kAsSource) {
            // A profile that crops by itself keeps what is left at its own size and shape.
            w = cropsItself ? sw - std::max(0L, cL) - std::max(0L, cR) : sw;
            h = cropsItself ? sh - std::max(0L, cT) - std::max(0L, cB) : sh;
        }

        // 10. Unset crop fields count as 0.
        for (std::int32_t* crop :
             {&output.CropTop, &output.CropBottom, &output.CropLeft, &output.CropRight}) {
            if (*crop == -1) {
                *crop = 0;
            }
        }

        // 11. Zoom.
        std::string zoom = source.Zoom;
        if (const auto problem = ChoiceValueProblem(kParaZoom, zoom)) {
            // An unknown word would leave the chosen frame size unused.
            if (log) {
                log(IgnoredChoiceText(kParaZoom, zoom, *problem) + "; \"lbox\" is used");
            }
            zoom = "lbox";
        }
        if ((zoom == "lbox" || zoom == "pan" || zoom == "center") &&
            (sw <= 0 || sh <= 0 || w <= 0 || h <= 0 || sw - cL - cR <= 0 || sh - cT - cB <= 0)) {
            if (log) {
                log("Zoom \"" + zoom + "\" needs a known picture size (source " +
                    sizeText(sw, sh, "x") + ", output " + sizeText(w, h, "x") +
                    "); the picture is stretched to the frame instead");
            }
            zoom = "full";
        }
        // The output's pixels are square, unless the frame is the source's own size (its pixel
        // shape is kept so the file shows as the source does) or a target preset fixed the
        // display aspect of its frame.
        TSampleAspect outputAspect;
        if (!output.AspectRatio.empty()) {
            const std::size_t colon = output.AspectRatio.find(':');
            outputAspect = {StrToInt(output.AspectRatio.substr(0, colon)) * h,
                            StrToInt(output.AspectRatio.substr(colon + 1)) * w};
        } else if (size == kAsSource) {
            outputAspect = picture.Aspect;
        }
        filters = ApplyZoom(zoom, {sw, sh, picture.Aspect, cT, cB, cL, cR}, {w, h, outputAspect},
                            output);
    }

    // 12. Filters.
    if (output.VideoFilters.empty()) {
        output.VideoFilters = filters;
    } else if (!filters.empty()) {
        output.VideoFilters += "," + filters;
    }

    // 13. Audio.
    std::string audioEncoder = choice(kAudioEncoder, "");
    if (audioEncoder == "libamr_nb") {
        audioEncoder = "libopencore_amrnb";
    }
    output.AudioCodec = audioEncoder;
    if (isBlank(audioEncoder)) {
        output.DisableAudio = true;
    }
    if (audioEncoder == "copy") {
        return; // the source's audio as it is: nothing to set
    }
    const std::string channels = choice(kChannel, "2");
    if (channels != kAsSource && IsInteger(channels)) {
        output.AudioChannels = *ParseInt32(channels);
    }
    const std::string volume = choice(kVolume, "3");
    if (volume != "256") {
        output.AudioVolume = StrToInt(volume);
    }
    setPositiveInteger(choice(kSampleRate, "44100"), output.AudioSampleRate);
    if (audioEncoder == "libopus" && output.AudioSampleRate <= 0) {
        output.AudioSampleRate = 48000; // Opus works at 48 kHz; a 44.1 kHz source is resampled
    }
    fitAudio(output, log);
    setAudioBitrate(choice(kAudioBitRate, "128"), output, log);
}

} // namespace

std::string StoredOrDefaultChoice(const TProfileStore& store, int profileCode,
                                  const TParameterKeys& keys) {
    if (store.HasChoice(profileCode, keys.Value)) {
        return store.Choice(profileCode, keys.Value, "");
    }
    std::string value;
    for (const auto& [key, stored] : store.DefaultChoices(profileCode, "")) {
        if (key == keys.Value) {
            value = stored; // a later entry of the same key wins
        }
    }
    return value;
}

TPictureLooks PictureLooks(const TProfileStore& store, int profileCode) {
    TPictureLooks looks;
    looks.Bars = StoredOrDefaultChoice(store, profileCode, kCrop) == "auto";
    looks.Cadence = StoredOrDefaultChoice(store, profileCode, kDeinterlace) == "auto";
    return looks;
}

void BuildOutputOptions(const TlvFilesRecord& source, int profileCode, TOutputOptions& output,
                        const TSourcePicture& picture, TInputOptions& input,
                        const TProfileStore& store, IMessageBoxes& messages,
                        const TBuilderLog& log, const TPictureFindings& found) {
    build(false, source, profileCode, output, picture, input, store, messages, log, found);
}

void BuildDVDOutputOptions(const TlvFilesRecord& source, int profileCode, TOutputOptions& output,
                           const TSourcePicture& picture, TInputOptions& input,
                           const TProfileStore& store, IMessageBoxes& messages,
                           const TBuilderLog& log, const TPictureFindings& found) {
    build(true, source, profileCode, output, picture, input, store, messages, log, found);
}

} // namespace kestrel
