// Applying an output record to a task: the defaults list, the ordered fields, and the stream
// keys applied again for every stream an option adds after the output opened.
#include "engine/component/EngineComponent.h"

#include "OptionText.h"
#include "common/TextUtil.h"

#include <ctime>

namespace kestrel {
namespace {

using TKeyList = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kStreamKeys[] = {"acodec", "vcodec", "scodec", "apre", "vpre", "spre",
                                       "s",      "vfilters", "vf"};

bool isStreamKey(const std::string& key) {
    for (const char* each : kStreamKeys) {
        if (key == each) {
            return true;
        }
    }
    return false;
}

std::string& defaultOf(TKeyList& defaults, const std::string& key) {
    for (auto& [name, value] : defaults) {
        if (name == "def_" + key) {
            return value;
        }
    }
    defaults.emplace_back("def_" + key, "");
    return defaults.back().second;
}

// Seconds since 1970 (UTC) of a local date-time counted in days since 30 December 1899.
std::time_t fromLocalDays(double days) {
    const double seconds = (days - 25569.0) * 86400.0;
    const auto whole = static_cast<std::time_t>(seconds + 0.5);
    std::tm local{};
    ::gmtime_r(&whole, &local); // the fields as written, still to be read as local time
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::string secondsText(std::int64_t microseconds) {
    return FormatFixed(static_cast<double>(microseconds) / 1e6, 6);
}

} // namespace

TKeyList TEngine::applyOutputOptions(TCustomTranscoder& task, const TOutputOptions& o) {
    // 1. Defaults: a field that is set wins; else the first such line of the extra options.
    TKeyList defaults{{"def_acodec", o.AudioCodec},  {"def_vcodec", o.VideoCodec},
                      {"def_scodec", o.SubtitleCodec}, {"def_apre", o.AudioPreset},
                      {"def_vpre", o.VideoPreset},   {"def_spre", o.SubtitlePreset},
                      {"def_s", o.FrameSize},        {"def_vf", o.VideoFilters}};
    TKeyList lines;
    for (const TOptionLine& line : ParseOptionText(o.ExtraOptions)) {
        if (!isStreamKey(line.Key) || line.Value.empty()) {
            continue;
        }
        const std::string key = line.Key == "vfilters" ? "vf" : line.Key;
        std::string& fallback = defaultOf(defaults, key);
        if (fallback.empty()) {
            fallback = line.Value;
        }
        lines.emplace_back(key, line.Value);
    }

    // 2. Target.
    if (o.Target >= 1 && o.Target <= 3) {
        static constexpr const char* kTypes[] = {"vcd", "svcd", "dvd"};
        const char* norm = o.TargetNorm == 1 ? "pal" : o.TargetNorm == 2 ? "ntsc" : "auto";
        task.ApplyTarget(kTypes[o.Target - 1], norm, o.TargetFallbackNorm == 1 ? "pal" : "ntsc");
    }

    // 3. Codecs and presets.
    task.ApplyOption("acodec", defaultOf(defaults, "acodec"));
    task.ApplyOption("vcodec", defaultOf(defaults, "vcodec"));
    task.ApplyOption("scodec", defaultOf(defaults, "scodec"));
    task.ApplyPreset("apre", defaultOf(defaults, "apre"));
    task.ApplyPreset("vpre", defaultOf(defaults, "vpre"));
    task.ApplyPreset("spre", defaultOf(defaults, "spre"));

    // 4. The extra options, stream keys held back.
    task.ApplyOptionText(o.ExtraOptions, false);

    // 5. The remaining fields, in the record's order.
    const auto positive = [&](const char* name, std::int64_t value) {
        if (value > 0) {
            task.ApplyOption(name, std::to_string(value));
        }
    };
    const auto text = [&](const char* name, const std::string& value) {
        if (!value.empty()) {
            task.ApplyOption(name, value);
        }
    };
    text("f", o.Format);
    positive("packetsize", o.PacketSize);
    positive("muxrate", o.MuxRate);
    if (o.MuxDelay > 0) {
        task.ApplyOption("muxdelay", FormatFixed(o.MuxDelay, 6));
    }
    if (o.MuxPreload > 0) {
        task.ApplyOption("muxpreload", FormatFixed(o.MuxPreload, 6));
    }
    if (o.DisableAudio) {
        task.ApplyOption("an", "1");
    }
    if (o.AudioVolume >= 0) {
        task.ApplyOption("vol", std::to_string(o.AudioVolume));
    }
    positive("ac", o.AudioChannels);
    positive("ar", o.AudioSampleRate);
    positive("ab", o.AudioBitrate);
    positive("abt", o.AudioBitrateTolerance);
    task.ApplyOption("alang", o.AudioLanguage);
    task.ApplyOption("async", std::to_string(o.AudioSync));
    text("atag", o.AudioTag);
    if (o.DisableVideo) {
        task.ApplyOption("vn", "1");
    }
    text("r", o.FrameRate);
    text("aspect", o.AspectRatio);
    positive("croptop", o.CropTop);
    positive("cropbottom", o.CropBottom);
    positive("cropleft", o.CropLeft);
    positive("cropright", o.CropRight);
    positive("g", o.GopSize);
    positive("vb", o.VideoBitrate);
    positive("maxrate", o.MaxRate);
    positive("minrate", o.MinRate);
    positive("bt", o.BitrateTolerance);
    positive("bufsize", o.BufferSize);
    task.ApplyOption("vsync", std::to_string(o.VideoSync));
    text("vtag", o.VideoTag);
    task.ApplyOption("vlang", o.VideoLanguage);
    if (o.DisableSubtitle) {
        task.ApplyOption("sn", "1");
    }
    task.ApplyOption("slang", o.SubtitleLanguage);
    task.ApplyOption("isync", o.InputSync ? "1" : "0");
    if (o.CopyTimestamps) {
        task.ApplyOption("copyts", "1");
    }
    if (o.StartTime != kNoTime) {
        task.ApplyOption("ss", secondsText(o.StartTime));
    }
    if (o.Duration != kNoTime) {
        task.ApplyOption("t", secondsText(o.Duration));
    }
    const TStreamInfo& info = o.StreamInfo;
    if (info.TimeStamp >= 0) {
        const std::time_t when = info.TimeStamp == 0 ? std::time(nullptr)
                                                     : fromLocalDays(info.TimeStamp);
        std::tm utc{};
        char stamp[32];
        ::gmtime_r(&when, &utc);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        task.ApplyOption("timestamp", stamp);
    }
    if (info.Year > 0) {
        task.ApplyOption("metadata", "year=" + std::to_string(info.Year));
    }
    if (info.Track > 0) {
        task.ApplyOption("metadata", "track=" + std::to_string(info.Track));
    }
    const std::pair<const char*, const std::string*> tags[] = {
        {"title", &info.Title},     {"author", &info.Author}, {"copyright", &info.Copyright},
        {"comment", &info.Comment}, {"album", &info.Album},   {"genre", &info.Genre}};
    for (const auto& [key, value] : tags) {
        if (!value->empty()) {
            task.ApplyOption("metadata", std::string(key) + "=" + *value);
        }
    }

    // 6. Frame size and filters.
    task.ApplyOption("s", defaultOf(defaults, "s"));
    task.ApplyOption("vf", defaultOf(defaults, "vf"));

    lines.insert(lines.end(), defaults.begin(), defaults.end());
    return lines;
}

void TEngine::reapplyStreamKeys(TCustomTranscoder& task, const TOutputOptions& o,
                                TKeyList& keys) {
    // The first line of a key still unused, else its default.
    const auto take = [&](const std::string& key) {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (it->first == key) {
                std::string value = it->second;
                keys.erase(it);
                return value;
            }
        }
        for (const auto& [name, value] : keys) {
            if (name == "def_" + key) {
                return value;
            }
        }
        return std::string();
    };
    for (const TOptionLine& line : ParseOptionText(o.ExtraOptions)) {
        if (line.Key == "newaudio") {
            task.ApplyOption("acodec", take("acodec"));
            task.ApplyPreset("apre", take("apre"));
        } else if (line.Key == "newvideo") {
            task.ApplyOption("vcodec", take("vcodec"));
            task.ApplyPreset("vpre", take("vpre"));
            task.ApplyOption("s", take("s"));
            task.ApplyOption("vf", take("vf"));
        } else if (line.Key == "newsubtitle") {
            task.ApplyOption("scodec", take("scodec"));
            task.ApplyPreset("spre", take("spre"));
        } else {
            continue;
        }
        task.ApplyOption(line.Key, line.Value);
    }
}

} // namespace kestrel
