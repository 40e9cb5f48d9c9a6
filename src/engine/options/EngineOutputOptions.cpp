// Applying an output record to a task: the defaults list, the ordered fields, and the stream
// keys applied again for every stream an option adds after the output opened.
#include "engine/component/EngineComponent.h"

#include "OptionText.h"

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

    // 5. The remaining fields, in the record's order, as values.
    task.ApplyOutputRecord(o);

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
