// The function rows of the option table: options with logic of their own.
#include "OptionHandlers.h"

#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kestrel {
namespace {

TEngineLogger& logger() {
    return TEngineLogger::GlobalLogger();
}

// A number in C notation (decimal, 0x hexadecimal, leading-0 octal) at the start of the text,
// then one separating character of any kind is skipped.
long takeNumber(const char*& text) {
    // strtol with base 0 reads C notation. Exactly one character after the number is skipped,
    // whatever it is. Example: "0x10:2" returns 16 and leaves the text at "2". Text that does not
    // start with a number returns 0 and only skips one character.
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    text = end;
    if (*text != '\0') {
        ++text;
    }
    return value;
}

} // namespace

// An empty name leaves the forced format as it was. "pgmyuv" sets the PgmYuv setting and forces
// "image2".
void ApplyFormatName(IOptionTask& task, const std::string& name) {
    if (name.empty()) {
        return;
    }
    if (name == "pgmyuv") {
        logger().Log(task.LogSender(), TLogLevel::llInfo,
                     "pgmyuv format is deprecated, use image2");
        task.Settings().PgmYuv = true;
        task.SetForcedFormat("image2");
    } else {
        task.SetForcedFormat(name);
    }
}

// Bands of zero or less are ignored. The band is checked against the frame size in the pending
// settings at that moment, and each crop shrinks that size. Example: width 720 with cropleft 8
// leaves 712, and a following cropright of 712 then throws. With no frame size set (0), any
// positive band throws. A side name other than the first three is stored as CropRight.
void ApplyCrop(IOptionTask& task, std::string_view side, int band) {
    if (band <= 0) {
        return;
    }
    TPendingSettings& p = task.Settings();
    const bool vertical = side == "croptop" || side == "cropbottom";
    if (band >= (vertical ? p.FrameHeight : p.FrameWidth)) {
        throw EngineException(std::string(vertical ? "Vertical" : "Horizontal") +
                              " crop dimensions are outside the range of the original image.\n"
                              "Remember to crop first and scale second.");
    }
    logger().Log(task.LogSender(), TLogLevel::llWarning,
                 "CropXXX is deprecated in favor of the crop avfilter");
    int& stored = side == "croptop"      ? p.CropTop
                  : side == "cropbottom" ? p.CropBottom
                  : side == "cropleft"   ? p.CropLeft
                                         : p.CropRight;
    stored = band;
    (vertical ? p.FrameHeight : p.FrameWidth) -= band;
}

void ApplyBitrate(IOptionTask& task, const std::string& name, TMediaKind kind,
                  const std::string& bitsPerSecond) {
    // The warning appears only when the option was set and the context's resulting bit_rate is
    // below 1000. Example: "800" meant as kbit/s.
    if (task.SetGenericOption(name, bitsPerSecond) && task.OptionContext(kind)->bit_rate < 1000) {
        logger().Log(task.LogSender(), TLogLevel::llWarning,
                     "WARNING: The bitrate parameter is set too low. It takes bits/s as "
                     "argument, not kbits/s");
    }
}

namespace option_rows {

// The value is ignored; only the row's name is logged.
void DoNothing(IOptionTask& task, const TOptionRow& row, const std::string&) {
    logger().Log(task.LogSender(), TLogLevel::llInfo,
                 "Do nothing: option - " + std::string(row.Name));
}

// Refused with the engine's fixed message; the engine picks thread counts itself.
void RefuseThreads(IOptionTask&, const TOptionRow& row, const std::string&) {
    throw EngineException("TODO: option - " + std::string(row.Name));
}

void RefusePad(IOptionTask&, const TOptionRow&, const std::string&) {
    throw EngineException("Please use vfilters=pad");
}

// "burnsubs=1" or "burnsubs=<16 colours rrggbb,...>": draws the input's picture subtitles into
// the video, since the outputs cannot carry them.
void BurnSubtitles(IOptionTask& task, const TOptionRow&, const std::string& value) {
    TPendingSettings& p = task.Settings();
    // Any value other than "0" turns burning on, including an empty value.
    p.BurnSubtitles = value != "0";
    // Only a value containing a comma is kept as a palette. "burnsubs=1" therefore clears a
    // palette given earlier.
    p.SubtitlePalette = value.find(',') != std::string::npos ? value : std::string();
}

void Pass(IOptionTask& task, const TOptionRow&, const std::string& value) {
    const int pass = StrToInt(value);
    if (pass != 1 && pass != 2) {
        throw EngineException("pass number can be only 1 or 2");
    }
    task.Settings().Pass = pass;
}

void Timestamp(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    const std::int64_t microseconds = ParseOptionTime(value, row.Name, false);
    // Date text in microseconds is rounded to the nearest second. Example: 1500000 gives 2 and
    // 1499999 gives 1.
    task.Settings().RecordingTimestamp = (microseconds + 500000) / 1000000;
}

void CodecName(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    task.SetCodecName(row.Media, value);
}

void Format(IOptionTask& task, const TOptionRow&, const std::string& value) {
    ApplyFormatName(task, value);
}

void LogLevel(IOptionTask&, const TOptionRow&, const std::string& value) {
    // The level is set on the global logger, not on this task alone.
    logger().SetLevelByName(value);
}

void TimeLimit(IOptionTask& task, const TOptionRow&, const std::string&) {
    // Only a warning is logged, and the value is ignored.
    logger().Log(task.LogSender(), TLogLevel::llWarning,
                 "Warning: -timelimit not implemented on Windows");
}

void StreamMap(IOptionTask& task, const TOptionRow&, const std::string& value) {
    TPendingSettings& p = task.Settings();
    // The limit is checked before parsing, so the map that would exceed kMaxStreamMaps is refused.
    if (p.StreamMaps.size() >= kMaxStreamMaps) {
        throw EngineException(StrFormat("Too many stream maps (at most %zu)", kMaxStreamMaps));
    }
    const char* text = value.c_str();
    TStreamMap map;
    map.FileIndex = static_cast<int>(takeNumber(text));
    map.StreamIndex = static_cast<int>(takeNumber(text));
    // The sync pair is read only when text remains after the first two numbers. Example: "0:1"
    // syncs to file 0 stream 1, while "0:1:1:0" syncs to file 1 stream 0.
    if (*text != '\0') {
        map.SyncFileIndex = static_cast<int>(takeNumber(text));
        map.SyncStreamIndex = static_cast<int>(takeNumber(text));
    } else {
        map.SyncFileIndex = map.FileIndex;
        map.SyncStreamIndex = map.StreamIndex;
    }
    p.StreamMaps.push_back(map);
}

void MetaDataMap(IOptionTask& task, const TOptionRow&, const std::string& value) {
    TPendingSettings& p = task.Settings();
    if (p.MetaDataMaps.size() >= kMaxMetaDataMaps) {
        throw EngineException(StrFormat("Too many metadata maps (at most %zu)", kMaxMetaDataMaps));
    }
    const char* text = value.c_str();
    TMetaDataMap map;
    // The text holds the output file first, then the input file. Example: "0:1" maps input 1's
    // metadata to output 0.
    map.OutputFile = static_cast<int>(takeNumber(text));
    map.InputFile = static_cast<int>(takeNumber(text));
    p.MetaDataMaps.push_back(map);
}

void Metadata(IOptionTask& task, const TOptionRow&, const std::string& value) {
    // The split is at the first '=', so the value may itself contain '='. "key=" stores an empty
    // value, and repeated keys are all appended.
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) {
        throw EngineException("Missing =");
    }
    task.Settings().Metadata.emplace_back(value.substr(0, equals), value.substr(equals + 1));
}

void InputTsScale(IOptionTask& task, const TOptionRow&, const std::string& value) {
    const char* text = value.c_str();
    const long stream = takeNumber(text);
    if (stream < 0 || stream >= kMaxStreams) {
        throw EngineException(StrFormat("stream index over MAX_STREAMS(%d)", kMaxStreams));
    }
    double scale = 0;
    // A scale that from_chars cannot read leaves it at 0. Example: "1:0.5" scales stream 1 by 0.5.
    std::from_chars(text, text + std::strlen(text), scale);
    task.Settings().InputTsScale[static_cast<int>(stream)] = scale;
}

void Target(IOptionTask& task, const TOptionRow&, const std::string& value) {
    std::string type(TrimBlanks(value));
    std::string norm = "auto";
    // Prefixes are tested in turn against the shortened text, so "pal-ntsc-dvd" ends with norm
    // "ntsc" and type "dvd". Without a prefix the norm stays "auto", and the fallback norm here is
    // always "ntsc".
    for (const char* prefix : {"pal-", "ntsc-", "film-"}) {
        if (type.rfind(prefix, 0) == 0) {
            norm = std::string(prefix, std::strlen(prefix) - 1);
            type = type.substr(std::strlen(prefix));
        }
    }
    task.ApplyTarget(type, norm, "ntsc");
}

void Bitrate(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    ApplyBitrate(task, std::string(row.Name), row.Media, value);
}

// "deint=interlaced|all|telecine|off".
void Deinterlacing(IOptionTask& task, const TOptionRow&, const std::string& value) {
    static constexpr std::pair<const char*, TDeinterlacing> kWords[] = {
        {"off", TDeinterlacing::Off},
        {"interlaced", TDeinterlacing::Interlaced},
        {"all", TDeinterlacing::All},
        {"telecine", TDeinterlacing::Telecine},
    };
    for (const auto& [word, mode] : kWords) {
        // Words must match exactly, including case.
        if (value == word) {
            task.Settings().Deinterlacing = mode;
            return;
        }
    }
    throw EngineException("Unknown deinterlacing \"" + value +
                          "\" (off, interlaced, all or telecine)");
}

void FrameRate(IOptionTask& task, const TOptionRow&, const std::string& value) {
    // An empty value keeps the current rate.
    if (value.empty()) {
        return;
    }
    AVRational rate{0, 0};
    if (av().util.av_parse_video_rate(&rate, value.c_str()) < 0) {
        throw EngineException("Incorrect frame rate");
    }
    // "29.97" and its kind stand for the NTSC rates, which are exact fractions; encoders such as
    // DV accept nothing else.
    for (const AVRational ntsc :
         {AVRational{24000, 1001}, AVRational{30000, 1001}, AVRational{60000, 1001}}) {
        // The tolerance snaps typed rates to the exact fraction. Example: 29.97 differs from
        // 30000/1001 by about 0.00003 and is replaced by it. A rate of 30 differs by 0.03 and is
        // kept.
        if (std::fabs(av_q2d(rate) - av_q2d(ntsc)) < 0.005) {
            rate = ntsc;
        }
    }
    task.Settings().FrameRate = rate;
}

void FrameSize(IOptionTask& task, const TOptionRow&, const std::string& value) {
    if (value.empty()) {
        return;
    }
    int width = 0;
    int height = 0;
    // av_parse_video_size accepts "WIDTHxHEIGHT" or a named size such as "vga". Width and height
    // are stored only when parsing succeeds.
    if (av().util.av_parse_video_size(&width, &height, value.c_str()) < 0) {
        throw EngineException("Incorrect frame size");
    }
    task.Settings().FrameWidth = width;
    task.Settings().FrameHeight = height;
}

void Aspect(IOptionTask& task, const TOptionRow&, const std::string& value) {
    if (value.empty()) {
        return;
    }
    double aspect = 0;
    const std::size_t colon = value.find(':');
    // "16:9" gives 1.777..., while "1.333" is read as a decimal directly. A zero or unreadable
    // height, or any text that yields 0, is refused.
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
    task.Settings().FrameAspect = aspect;
}

void PixelFormat(IOptionTask& task, const TOptionRow&, const std::string& value) {
    // "list" logs a table of every pixel format and changes no setting.
    if (value == "list") {
        logger().Log(task.LogSender(), TLogLevel::llInfo, "name       components bits_per_pixel");
        for (const AVPixFmtDescriptor* d = av().util.av_pix_fmt_desc_next(nullptr); d != nullptr;
             d = av().util.av_pix_fmt_desc_next(d)) {
            logger().LogFmt(task.LogSender(), TLogLevel::llInfo, "%-10s %10d %14d", d->name,
                            d->nb_components, av().util.av_get_bits_per_pixel(d));
        }
        return;
    }
    const AVPixelFormat format = av().util.av_get_pix_fmt(value.c_str());
    if (format == AV_PIX_FMT_NONE) {
        throw EngineException("Unknown pixel format requested: " + value);
    }
    task.Settings().PixelFormat = format;
}

void SampleFormat(IOptionTask& task, const TOptionRow&, const std::string& value) {
    if (value == "list") {
        char line[128];
        // Starting at -1 makes av_get_sample_fmt_string print the header line before the formats.
        for (int format = -1; format < AV_SAMPLE_FMT_NB; ++format) {
            av().util.av_get_sample_fmt_string(line, sizeof line,
                                               static_cast<AVSampleFormat>(format));
            logger().Log(task.LogSender(), TLogLevel::llInfo, line);
        }
        return;
    }
    // A name the library does not know is stored as AV_SAMPLE_FMT_NONE, with no error raised.
    task.Settings().AudioSampleFormat = av().util.av_get_sample_fmt(value.c_str());
}

void QScale(IOptionTask& task, const TOptionRow&, const std::string& value) {
    const double scale = StrToFloat(value);
    if (scale <= 0 || scale > 255) {
        throw EngineException("qscale must be > 0.0 and <= 255");
    }
    task.Settings().VideoQScale = static_cast<float>(scale);
}

void Crop(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    // The row's name selects the side to crop.
    ApplyCrop(task, row.Name, StrToInt(value));
}

// Reads 64 comma-separated coefficients with atoi, so text that is not a number counts as 0. A
// shorter list throws, naming the last index read; for example 63 values fail at coeff 62. Text
// after the 64th value is ignored. Only "intra_matrix" fills the intra matrix; any other row fills
// the inter matrix.
void QuantMatrix(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    TQuantMatrix values{};
    const char* p = value.c_str();
    for (int i = 0; i < 64; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::atoi(p));
        if (i == 63) {
            break;
        }
        p = std::strchr(p, ',');
        if (p == nullptr) {
            throw EngineException(
                StrFormat("Syntax error in matrix \"%s\" at coeff %d", value.c_str(), i));
        }
        ++p;
    }
    TPendingSettings& settings = task.Settings();
    (row.Name == "intra_matrix" ? settings.IntraMatrix : settings.InterMatrix) = values;
}

void VStats(IOptionTask& task, const TOptionRow&, const std::string&) {
    // The file name takes the local time, for example 14:05:09 gives "vstats_140509.log". If
    // localtime_r fails, the stamp stays "000000". The option's value is ignored.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[16] = "000000";
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%H%M%S", &local);
    }
    // Into the current folder: the program's own folder is not writable on this system.
    task.Settings().VStatsFileName = std::string("vstats_") + stamp + ".log";
}

void FrameHook(IOptionTask& task, const TOptionRow&, const std::string& value) {
    // If the value contains '|', only '|' separates words, so a word may contain spaces; otherwise
    // blanks and tabs separate them. Runs of separators make no empty words. At most 255 words are
    // taken, and the rest is dropped.
    const char* separators = value.find('|') != std::string::npos ? "|" : " \t";
    std::vector<std::string> words;
    std::size_t start = value.find_first_not_of(separators);
    while (start != std::string::npos && words.size() < 255) {
        const std::size_t end = value.find_first_of(separators, start);
        words.push_back(value.substr(start, end == std::string::npos ? end : end - start));
        start = value.find_first_not_of(separators, end);
    }
    if (!task.AddFrameHook(words)) {
        throw EngineException("Failed to add video hook function: " + value);
    }
}

void StreamId(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    const std::size_t colon = value.find(':');
    // The colon must exist and be neither the first nor the last character. Example: "1:301" sets
    // StreamIds[1] to 301.
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        throw EngineException(StrFormat("Invalid value \"%s\" for option \"%s\", required syntax "
                                        "is \"index:value\"",
                                        value.c_str(), std::string(row.Name).c_str()));
    }
    const int index = StrToInt(value.substr(0, colon));
    if (index < 0 || index >= kMaxStreams) {
        throw EngineException(StrFormat("stream index over MAX_STREAMS(%d)", kMaxStreams));
    }
    task.Settings().StreamIds[index] = StrToInt(value.substr(colon + 1));
}

void NewStream(IOptionTask& task, const TOptionRow& row, const std::string&) {
    task.NewStream(row.Media);
}

void BitstreamFilter(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    // An empty value, or one with no name before '=', is ignored without a message. Only the name
    // before the first '=' is looked up, but the whole value, parameters included, is stored.
    if (value.empty() || value.front() == '=') {
        return;
    }
    const std::string filter = value.substr(0, value.find('='));
    if (av().codec.av_bsf_get_by_name(filter.c_str()) == nullptr) {
        throw EngineException("Unknown bitstream filter " + std::string(TrimBlanks(value)));
    }
    task.Settings().Kind(row.Media).BitstreamFilters.push_back(value);
}

void Preset(IOptionTask& task, const TOptionRow& row, const std::string& value) {
    task.ApplyPreset(std::string(row.Name), value);
}

} // namespace option_rows
// With duration set, the text is parsed as a length of time, otherwise as a date. The result is in
// microseconds, and the error message names the option.
std::int64_t ParseOptionTime(const std::string& value, std::string_view option, bool duration) {
    std::int64_t microseconds = 0;
    if (av().util.av_parse_time(&microseconds, value.c_str(), duration ? 1 : 0) < 0) {
        throw EngineException(StrFormat("Invalid %s specification for %s: %s",
                                        duration ? "duration" : "date", std::string(option).c_str(),
                                        value.c_str()));
    }
    return microseconds;
}

} // namespace kestrel
