// The option names a task accepts and what each does to its pending settings.
#include "OptionText.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace kestrel {
namespace {

const std::set<std::string> kAlwaysSkipped{"newvideo", "newaudio", "newsubtitle", "apre",
                                           "vpre",     "spre",     "vfilters",    "vf"};
const std::set<std::string> kCodecKeys{"acodec", "vcodec", "scodec", "s"};
const std::set<std::string> kIgnored{"h", "version", "formats", "codecs",   "bsfs",
                                     "protocols", "filters", "i", "y", "benchmark"};
const std::set<std::string> kPadOptions{"padtop", "padbottom", "padleft", "padright",
                                        "padcolor"};

bool flagValue(const std::string& value) {
    return value != "0";
}

// A number in C notation (decimal, 0x hexadecimal, leading-0 octal) at the start of the text,
// then one separating character of any kind is skipped.
long takeNumber(const char*& text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    text = end;
    if (*text != '\0') {
        ++text;
    }
    return value;
}

std::int64_t parseTime(const std::string& value, const char* kind, const std::string& option,
                       bool duration) {
    std::int64_t microseconds = 0;
    if (av().util.av_parse_time(&microseconds, value.c_str(), duration ? 1 : 0) < 0) {
        throw EngineException(StrFormat("Invalid %s specification for %s: %s", kind,
                                        option.c_str(), value.c_str()));
    }
    return microseconds;
}

void parseMatrix(const std::string& text, std::optional<TQuantMatrix>& matrix) {
    TQuantMatrix values{};
    const char* p = text.c_str();
    for (int i = 0; i < 64; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::atoi(p));
        if (i == 63) {
            break;
        }
        p = std::strchr(p, ',');
        if (p == nullptr) {
            throw EngineException(
                StrFormat("Syntax error in matrix \"%s\" at coeff %d", text.c_str(), i));
        }
        ++p;
    }
    matrix = values;
}

std::uint32_t codecTag(const std::string& value, const char* kindName) {
    if (value.size() != 4) {
        throw EngineException(std::string(kindName) + " tag parameter must be 4 chars");
    }
    return static_cast<std::uint8_t>(value[0]) | static_cast<std::uint8_t>(value[1]) << 8 |
           static_cast<std::uint8_t>(value[2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(value[3])) << 24;
}

} // namespace

void TCustomTranscoder::ApplyOptionText(std::string_view text, bool passCodecKeys) {
    for (const TOptionLine& line : ParseOptionText(text)) {
        if (line.Key.empty() || kAlwaysSkipped.count(line.Key) != 0 ||
            (!passCodecKeys && kCodecKeys.count(line.Key) != 0)) {
            continue;
        }
        ApplyOption(line.Key, line.Value);
    }
}

void TCustomTranscoder::ApplyOption(const std::string& name, const std::string& value) {
    TPendingSettings& p = m_pending;
    TEngineLogger& log = TEngineLogger::GlobalLogger();

    if (kIgnored.count(name) != 0) {
        log.Log(this, TLogLevel::llInfo, "Do nothing: option - " + name);
    } else if (name == "threads") {
        // Refused with the engine's fixed message; the engine picks thread counts itself.
        throw EngineException("TODO: option - " + name);
    } else if (kPadOptions.count(name) != 0) {
        throw EngineException("Please use vfilters=pad");
    }
    // Flags: "0" switches off, anything else on.
    else if (name == "dump") {
        p.DoPacketDump = flagValue(value);
    } else if (name == "hex") {
        p.DoHexDump = flagValue(value);
    } else if (name == "re") {
        p.RateEmulation = flagValue(value);
    } else if (name == "loop_input") {
        p.LoopInput = flagValue(value);
    } else if (name == "shortest") {
        p.Shortest = flagValue(value);
    } else if (name == "intra") {
        p.IntraOnly = flagValue(value);
    } else if (name == "vn") {
        p.VideoDisable = flagValue(value);
    } else if (name == "sameq") {
        p.SameQuality = flagValue(value);
    } else if (name == "deinterlace") {
        p.Deinterlace = flagValue(value);
    } else if (name == "psnr") {
        p.DoPsnr = flagValue(value);
    } else if (name == "qphist") {
        p.QpHistogram = flagValue(value);
    } else if (name == "force_fps") {
        p.ForceFps = flagValue(value);
    } else if (name == "an") {
        p.AudioDisable = flagValue(value);
    } else if (name == "sn") {
        p.SubtitleDisable = flagValue(value);
    } else if (name == "isync") {
        p.InputSync = flagValue(value);
    }
    // "burnsubs=1" or "burnsubs=<16 colours rrggbb,...>": draws the input's picture subtitles
    // into the video, since the outputs cannot carry them.
    else if (name == "burnsubs") {
        p.BurnSubtitles = flagValue(value);
        p.SubtitlePalette = value.find(',') != std::string::npos ? value : std::string();
    }
    // Switches: any value switches on.
    else if (name == "copyts") {
        p.CopyTs = true;
    } else if (name == "xerror") {
        p.ExitOnError = true;
    }
    // Integers.
    else if (name == "dframes") {
        p.MaxDataFrames = StrToInt(value);
    } else if (name == "vframes") {
        p.MaxVideoFrames = StrToInt(value);
    } else if (name == "aframes") {
        p.MaxAudioFrames = StrToInt(value);
    } else if (name == "loop_output") {
        p.LoopOutput = StrToInt(value);
    } else if (name == "v") {
        p.Verbose = StrToInt(value);
    } else if (name == "vsync") {
        p.VideoSyncMethod = StrToInt(value);
    } else if (name == "async") {
        p.AudioSyncMethod = StrToInt(value);
    } else if (name == "vglobal") {
        p.VideoGlobalHeader = StrToInt(value);
    } else if (name == "programid") {
        p.ProgramId = StrToInt(value);
    } else if (name == "copyinkf") {
        p.CopyInitialNonKeyframes = StrToInt(value);
    } else if (name == "vdt") {
        p.VideoDiscard = StrToInt(value);
    } else if (name == "top") {
        p.TopFieldFirst = StrToInt(value);
    } else if (name == "dc") {
        p.IntraDcPrecision = StrToInt(value);
    } else if (name == "me_threshold") {
        p.MeThreshold = StrToInt(value);
    } else if (name == "vc") {
        p.VideoChannel = StrToInt(value);
    } else if (name == "vol") {
        p.AudioVolume = StrToInt(value);
    } else if (name == "pass") {
        const int pass = StrToInt(value);
        if (pass != 1 && pass != 2) {
            throw EngineException("pass number can be only 1 or 2");
        }
        p.Pass = pass;
    } else if (name == "ar") {
        const int rate = StrToInt(value);
        if (rate > 0) {
            p.AudioSampleRate = rate;
        }
    } else if (name == "ac") {
        const int channels = StrToInt(value);
        if (channels > 0) {
            p.AudioChannels = channels;
        }
    }
    // Decimals, with "." as the point whatever the locale.
    else if (name == "adrift_threshold") {
        p.AudioDriftThreshold = StrToFloat(value);
    } else if (name == "dts_delta_threshold") {
        p.DtsDeltaThreshold = StrToFloat(value);
    } else if (name == "aq") {
        p.AudioQScale = static_cast<float>(StrToFloat(value));
    } else if (name == "muxdelay") {
        p.MuxMaxDelay = static_cast<float>(StrToFloat(value));
    } else if (name == "muxpreload") {
        p.MuxPreload = static_cast<float>(StrToFloat(value));
    } else if (name == "fs") {
        p.LimitFileSize = static_cast<std::uint64_t>(StrToInt64(value));
    }
    // Times.
    else if (name == "t") {
        p.RecordingTime = parseTime(value, "duration", name, true);
    } else if (name == "ss") {
        p.StartTime = parseTime(value, "duration", name, true);
    } else if (name == "itsoffset") {
        p.InputTsOffset = parseTime(value, "duration", name, true);
    } else if (name == "timestamp") {
        const std::int64_t microseconds = parseTime(value, "date", name, false);
        p.RecordingTimestamp = (microseconds + 500000) / 1000000;
    }
    // Texts.
    else if (name == "alang") {
        p.AudioLanguage = value;
    } else if (name == "vlang") {
        p.VideoLanguage = value;
    } else if (name == "slang") {
        p.SubtitleLanguage = value;
    } else if (name == "passlogfile") {
        p.PassLogFileName = value;
    } else if (name == "rc_override") {
        p.RcOverride = value;
    } else if (name == "tvstd") {
        p.TvStandard = value;
    } else if (name == "vstats_file") {
        p.VStatsFileName = value;
    } else if (name == "vfilters" || name == "vf") {
        if (!value.empty()) {
            p.VideoFilters = value;
        }
    }
    // Codec names and tags.
    else if (name == "vcodec") {
        setCodecName(TMediaKind::Video, value);
    } else if (name == "acodec") {
        setCodecName(TMediaKind::Audio, value);
    } else if (name == "scodec") {
        setCodecName(TMediaKind::Subtitle, value);
    } else if (name == "vtag") {
        if (!value.empty()) {
            p.VideoCodecTag = codecTag(value, "video");
        }
    } else if (name == "atag") {
        if (!value.empty()) {
            p.AudioCodecTag = codecTag(value, "audio");
        }
    } else if (name == "stag") {
        if (!value.empty()) {
            p.SubtitleCodecTag = codecTag(value, "subtitle");
        }
    } else {
        applySpecialOption(name, value);
    }
}

void TCustomTranscoder::applySpecialOption(const std::string& name, const std::string& value) {
    TPendingSettings& p = m_pending;
    TEngineLogger& log = TEngineLogger::GlobalLogger();

    if (name == "f") {
        if (value.empty()) {
            return;
        }
        if (value == "pgmyuv") {
            log.Log(this, TLogLevel::llInfo, "pgmyuv format is deprecated, use image2");
            p.PgmYuv = true;
            setForcedFormat("image2");
        } else {
            setForcedFormat(value);
        }
    } else if (name == "loglevel") {
        log.SetLevelByName(value);
    } else if (name == "timelimit") {
        log.Log(this, TLogLevel::llWarning, "Warning: -timelimit not implemented on Windows");
    } else if (name == "map") {
        if (p.StreamMaps.size() >= kMaxStreamMaps) {
            throw EngineException(StrFormat("Too many stream maps (at most %zu)", kMaxStreamMaps));
        }
        const char* text = value.c_str();
        TStreamMap map;
        map.FileIndex = static_cast<int>(takeNumber(text));
        map.StreamIndex = static_cast<int>(takeNumber(text));
        if (*text != '\0') {
            map.SyncFileIndex = static_cast<int>(takeNumber(text));
            map.SyncStreamIndex = static_cast<int>(takeNumber(text));
        } else {
            map.SyncFileIndex = map.FileIndex;
            map.SyncStreamIndex = map.StreamIndex;
        }
        p.StreamMaps.push_back(map);
    } else if (name == "map_meta_data") {
        if (p.MetaDataMaps.size() >= kMaxMetaDataMaps) {
            throw EngineException(
                StrFormat("Too many metadata maps (at most %zu)", kMaxMetaDataMaps));
        }
        const char* text = value.c_str();
        TMetaDataMap map;
        map.OutputFile = static_cast<int>(takeNumber(text));
        map.InputFile = static_cast<int>(takeNumber(text));
        p.MetaDataMaps.push_back(map);
    } else if (name == "metadata") {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos) {
            throw EngineException("Missing =");
        }
        p.Metadata.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (name == "itsscale") {
        const char* text = value.c_str();
        const long stream = takeNumber(text);
        if (stream < 0 || stream >= kMaxStreams) {
            throw EngineException(StrFormat("stream index over MAX_STREAMS(%d)", kMaxStreams));
        }
        double scale = 0;
        std::from_chars(text, text + std::strlen(text), scale);
        p.InputTsScale[static_cast<int>(stream)] = scale;
    } else if (name == "target") {
        std::string type(TrimBlanks(value));
        std::string norm = "auto";
        for (const char* prefix : {"pal-", "ntsc-", "film-"}) {
            if (type.rfind(prefix, 0) == 0) {
                norm = std::string(prefix, std::strlen(prefix) - 1);
                type = type.substr(std::strlen(prefix));
            }
        }
        ApplyTarget(type, norm, "ntsc");
    } else if (name == "b" || name == "vb" || name == "ab") {
        const bool audio = name == "ab";
        if (SetGenericOption(name, value) &&
            OptionContext(audio ? TMediaKind::Audio : TMediaKind::Video)->bit_rate < 1000) {
            log.Log(this, TLogLevel::llWarning,
                    "WARNING: The bitrate parameter is set too low. It takes bits/s as "
                    "argument, not kbits/s");
        }
    } else if (name == "r") {
        if (value.empty()) {
            return;
        }
        AVRational rate{0, 0};
        if (av().util.av_parse_video_rate(&rate, value.c_str()) < 0) {
            throw EngineException("Incorrect frame rate");
        }
        // "29.97" and its kind stand for the NTSC rates, which are exact fractions; encoders
        // such as DV accept nothing else.
        for (const AVRational ntsc : {AVRational{24000, 1001}, AVRational{30000, 1001},
                                      AVRational{60000, 1001}}) {
            if (std::fabs(av_q2d(rate) - av_q2d(ntsc)) < 0.005) {
                rate = ntsc;
            }
        }
        p.FrameRate = rate;
    } else if (name == "s") {
        if (value.empty()) {
            return;
        }
        int width = 0;
        int height = 0;
        if (av().util.av_parse_video_size(&width, &height, value.c_str()) < 0) {
            throw EngineException("Incorrect frame size");
        }
        p.FrameWidth = width;
        p.FrameHeight = height;
    } else if (name == "aspect") {
        if (value.empty()) {
            return;
        }
        double aspect = 0;
        const std::size_t colon = value.find(':');
        if (colon != std::string::npos) {
            const double w = ParseDecimal(value.substr(0, colon)).value_or(0);
            const double h = ParseDecimal(value.substr(colon + 1)).value_or(0);
            aspect = h > 0 ? w / h : 0;
        } else {
            aspect = ParseDecimal(value).value_or(0);
        }
        if (aspect == 0) {
            throw EngineException("Incorrect aspect ratio specification.");
        }
        p.FrameAspect = aspect;
    } else if (name == "pix_fmt") {
        if (value == "list") {
            log.Log(this, TLogLevel::llInfo, "name       components bits_per_pixel");
            for (const AVPixFmtDescriptor* d = av().util.av_pix_fmt_desc_next(nullptr);
                 d != nullptr; d = av().util.av_pix_fmt_desc_next(d)) {
                log.LogFmt(this, TLogLevel::llInfo, "%-10s %10d %14d", d->name,
                           d->nb_components, av().util.av_get_bits_per_pixel(d));
            }
            return;
        }
        const AVPixelFormat format = av().util.av_get_pix_fmt(value.c_str());
        if (format == AV_PIX_FMT_NONE) {
            throw EngineException("Unknown pixel format requested: " + value);
        }
        p.PixelFormat = format;
    } else if (name == "sample_fmt") {
        if (value == "list") {
            char line[128];
            for (int format = -1; format < AV_SAMPLE_FMT_NB; ++format) {
                av().util.av_get_sample_fmt_string(line, sizeof line,
                                                   static_cast<AVSampleFormat>(format));
                log.Log(this, TLogLevel::llInfo, line);
            }
            return;
        }
        p.AudioSampleFormat = av().util.av_get_sample_fmt(value.c_str());
    } else if (name == "qscale") {
        const double scale = StrToFloat(value);
        if (scale <= 0 || scale > 255) {
            throw EngineException("qscale must be > 0.0 and <= 255");
        }
        p.VideoQScale = static_cast<float>(scale);
    } else if (name == "croptop" || name == "cropbottom") {
        const int band = StrToInt(value);
        if (band <= 0) {
            return;
        }
        if (band >= p.FrameHeight) {
            throw EngineException("Vertical crop dimensions are outside the range of the "
                                  "original image.\nRemember to crop first and scale second.");
        }
        log.Log(this, TLogLevel::llWarning, "CropXXX is deprecated in favor of the crop avfilter");
        (name == "croptop" ? p.CropTop : p.CropBottom) = band;
        p.FrameHeight -= band;
    } else if (name == "cropleft" || name == "cropright") {
        const int band = StrToInt(value);
        if (band <= 0) {
            return;
        }
        if (band >= p.FrameWidth) {
            throw EngineException("Horizontal crop dimensions are outside the range of the "
                                  "original image.\nRemember to crop first and scale second.");
        }
        log.Log(this, TLogLevel::llWarning, "CropXXX is deprecated in favor of the crop avfilter");
        (name == "cropleft" ? p.CropLeft : p.CropRight) = band;
        p.FrameWidth -= band;
    } else if (name == "intra_matrix") {
        parseMatrix(value, p.IntraMatrix);
    } else if (name == "inter_matrix") {
        parseMatrix(value, p.InterMatrix);
    } else if (name == "vstats") {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[16] = "000000";
        if (::localtime_r(&now, &local) != nullptr) {
            std::strftime(stamp, sizeof stamp, "%H%M%S", &local);
        }
        // Into the current folder: the program's own folder is not writable on this system.
        p.VStatsFileName = std::string("vstats_") + stamp + ".log";
    } else if (name == "vhook") {
        const char* separators = value.find('|') != std::string::npos ? "|" : " \t";
        std::vector<std::string> words;
        std::size_t start = value.find_first_not_of(separators);
        while (start != std::string::npos && words.size() < 255) {
            const std::size_t end = value.find_first_of(separators, start);
            words.push_back(value.substr(start, end == std::string::npos ? end : end - start));
            start = value.find_first_not_of(separators, end);
        }
        if (!m_hookChain->Add(words)) {
            throw EngineException("Failed to add video hook function: " + value);
        }
        p.FrameHook = true;
    } else if (name == "streamid") {
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
            throw EngineException(StrFormat("Invalid value \"%s\" for option \"%s\", required "
                                            "syntax is \"index:value\"",
                                            value.c_str(), name.c_str()));
        }
        const int index = StrToInt(value.substr(0, colon));
        if (index < 0 || index >= kMaxStreams) {
            throw EngineException(StrFormat("stream index over MAX_STREAMS(%d)", kMaxStreams));
        }
        p.StreamIds[index] = StrToInt(value.substr(colon + 1));
    } else if (name == "newvideo" || name == "newaudio" || name == "newsubtitle") {
        if (m_outputFiles.empty()) {
            throw EngineException("At least one output file must be specified");
        }
        TOutputFile& output = m_outputFiles.back();
        if (name == "newvideo") {
            newVideoStream(output);
        } else if (name == "newaudio") {
            newAudioStream(output);
        } else {
            newSubtitleStream(output);
        }
    } else if (name == "absf" || name == "vbsf" || name == "sbsf") {
        if (value.empty() || value.front() == '=') {
            return;
        }
        const std::string filter = value.substr(0, value.find('='));
        if (av().codec.av_bsf_get_by_name(filter.c_str()) == nullptr) {
            throw EngineException("Unknown bitstream filter " + std::string(TrimBlanks(value)));
        }
        (name == "absf"   ? p.AudioBitstreamFilters
         : name == "vbsf" ? p.VideoBitstreamFilters
                          : p.SubtitleBitstreamFilters)
            .push_back(value);
    } else if (name == "apre" || name == "vpre" || name == "spre" || name == "fpre") {
        ApplyPreset(name, value);
    } else {
        // Everything else belongs to the libraries, or to nobody (ignored without a word).
        SetGenericOption(name, value);
    }
}

} // namespace kestrel
