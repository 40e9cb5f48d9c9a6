// The probe's multi-line information text: file figures, metadata, programs and stream lines.
#include "MediaProbe.h"

#include "FFmpegPtr.h"
#include "UnicodeProtocol.h"
#include "common/TextUtil.h"
#include "common/TimeText.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <ctime>
#include <utility>
#include <vector>

namespace kestrel {
namespace {

// ID3 frame names shown by their meaning.
constexpr std::array<std::pair<const char*, const char*>, 22> kDisplayNames{{
    {"TALB", "album"},     {"TAL", "album"},       {"TCOM", "composer"},  {"TCON", "genre"},
    {"TCO", "genre"},      {"TCOP", "copyright"},  {"TDRL", "date"},      {"TENC", "encoder"},
    {"TEN", "encoder"},    {"TIT2", "title"},      {"TT2", "title"},      {"TLAN", "language"},
    {"TPE1", "artist"},    {"TP1", "artist"},      {"TPOS", "disc"},      {"TPUB", "publisher"},
    {"TRCK", "track"},     {"TRK", "track"},       {"TSOA", "albumsort"}, {"TSOP", "authorsort"},
    {"TSOT", "titlesort"}, {"TYER", "year"},
}};

// Looks the key up by a linear search of the ID3 table. A key that is not listed comes back
// unchanged, so other metadata keys print under their own names.
const char* displayName(const char* key) {
    for (const auto& [id3, name] : kDisplayNames) {
        if (std::string_view(key) == id3) {
            return name;
        }
    }
    return key;
}

// Each limit is inclusive and the units step by 1024. For example, 1024 prints "1024 Byte" and
// 1536 prints "1.50 KB". A negative size, such as an unknown one of -1, falls into the first
// branch and prints as bytes.
std::string fileSizeText(std::int64_t bytes) {
    constexpr double kKiB = 1024.0;
    if (bytes <= 1024) {
        return StrFormat("%" PRId64 " Byte", bytes);
    }
    if (bytes <= 1024 * 1024) {
        return FormatFixed(static_cast<double>(bytes) / kKiB, 2) + " KB";
    }
    if (bytes <= 1024LL * 1024 * 1024) {
        return FormatFixed(static_cast<double>(bytes) / kKiB / kKiB, 2) + " MB";
    }
    return FormatFixed(static_cast<double>(bytes) / kKiB / kKiB / kKiB, 2) + " GB";
}

// Splits microseconds into whole seconds and a fraction zero-padded to six digits. For example,
// 1500000 prints as "1.500000".
std::string startTimeText(std::int64_t microseconds) {
    return StrFormat("%" PRId64 ".%.6" PRId64, microseconds / AV_TIME_BASE,
                     microseconds % AV_TIME_BASE);
}

// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop walks the whole
// dictionary in order. The header line is added only before the first printed entry, so a
// dictionary with nothing to show adds no lines.
void addMetadata(std::vector<std::string>& lines, const AVDictionary* metadata,
                 const std::string& prefix) {
    bool any = false;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av().util.av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        // Language is skipped because addStream already puts it in the stream line in parentheses.
        if (std::string_view(entry->key) == "language") {
            continue;
        }
        if (!any) {
            lines.push_back(prefix + "Metadata:");
            any = true;
        }
        // Pads the display name to 16 columns so the values line up under the prefix.
        lines.push_back(StrFormat("%s  %-16s: %s", prefix.c_str(), displayName(entry->key),
                                  entry->value));
    }
}

// ", 29.97 fps", ", 25 tbr", ", 90k tbn": hundredths only when there are some, "k" for whole
// thousands.
std::string rateText(double value, const char* unit) {
    // Rounds to hundredths once, and both tests use that integer. For example, 29.97 gives 2997,
    // which has a remainder, so it prints "29.97". 25 gives 2500, which prints "25". 90000 gives
    // 9000000, an exact multiple of 100000, which prints "90k".
    const auto hundredths = static_cast<std::int64_t>(std::llround(value * 100));
    if (hundredths % 100 != 0) {
        return ", " + FormatFixed(value, 2) + " " + unit;
    }
    if (hundredths % (100 * 1000) != 0) {
        return ", " + FormatFixed(value, 0) + " " + unit;
    }
    return ", " + FormatFixed(value / 1000, 0) + "k " + unit;
}

} // namespace

// avcodec_string reads a codec context, not parameters, so the parameters are copied into a
// temporary context that CodecContextPtr releases. If allocating or copying fails, only the codec
// name is returned. Text longer than 255 characters is cut off by the buffer.
std::string StreamCodecDescription(const AVCodecParameters* parameters) {
    AVCodecContext* raw = av().codec.avcodec_alloc_context3(nullptr);
    CodecContextPtr context(raw);
    if (!context || av().codec.avcodec_parameters_to_context(raw, parameters) < 0) {
        return StreamCodecName(parameters);
    }
    std::array<char, 256> text{};
    av().codec.avcodec_string(text.data(), static_cast<int>(text.size()), raw, 0);
    return text.data();
}

namespace {

void addStream(std::vector<std::string>& lines, const AVFormatContext* context, unsigned index) {
    const AVStream* stream = context->streams[index];
    const AVCodecParameters* parameters = stream->codecpar;
    std::string line = StrFormat("Stream #%u", index);
    // The id is added only for container formats that flag their stream ids as worth showing.
    if ((context->iformat->flags & AVFMT_SHOW_IDS) != 0) {
        line += StrFormat("[0x%x]", stream->id);
    }
    const AVDictionaryEntry* language =
        av().util.av_dict_get(stream->metadata, "language", nullptr, 0);
    if (language != nullptr) {
        line += StrFormat("(%s)", language->value);
    }
    // The time base is printed reduced by its gcd. The gcd is 0 only when both parts are 0, and
    // that case is skipped rather than divided by.
    const int divisor = static_cast<int>(av().util.av_gcd(stream->time_base.num,
                                                          stream->time_base.den));
    if (divisor != 0) {
        line += StrFormat(", %d/%d", stream->time_base.num / divisor,
                          stream->time_base.den / divisor);
    }
    line += ": " + StreamCodecDescription(parameters);
    const AVRational sar = stream->sample_aspect_ratio;
    // PAR and DAR are added only when the stream sets a sample aspect that differs from the
    // codec's. DAR is width×num : height×den, reduced. For example, 720×576 with 16:15 gives
    // 11520:8640, which reduces to 4:3.
    if (sar.num != 0 && av_cmp_q(sar, parameters->sample_aspect_ratio) != 0) {
        int darNum = 0;
        int darDen = 0;
        av().util.av_reduce(&darNum, &darDen,
                            static_cast<std::int64_t>(parameters->width) * sar.num,
                            static_cast<std::int64_t>(parameters->height) * sar.den, 1024 * 1024);
        line += StrFormat(", PAR %d:%d DAR %d:%d", sar.num, sar.den, darNum, darDen);
    }
    // Rates are shown only for video. Each one is skipped when its numerator or denominator is
    // zero. tbn is the inverse of the time base.
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (stream->avg_frame_rate.den != 0 && stream->avg_frame_rate.num != 0) {
            line += rateText(av_q2d(stream->avg_frame_rate), "fps");
        }
        if (stream->r_frame_rate.den != 0 && stream->r_frame_rate.num != 0) {
            line += rateText(av_q2d(stream->r_frame_rate), "tbr");
        }
        if (stream->time_base.den != 0 && stream->time_base.num != 0) {
            line += rateText(1 / av_q2d(stream->time_base), "tbn");
        }
    }
    // A zero denominator is replaced by 1/1 so that rescaling never divides by zero.
    const AVRational timeBase = stream->time_base.den != 0 ? stream->time_base : AVRational{1, 1};
    if (stream->start_time != AV_NOPTS_VALUE) {
        line += ", StartTime: " +
                startTimeText(av().util.av_rescale_q(stream->start_time, timeBase, AV_TIME_BASE_Q));
    }
    // An unset or negative duration prints N/A, so the stream line always ends with a Duration
    // field.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        line += ", Duration: " +
                FormatPosition(av().util.av_rescale_q(stream->duration, timeBase, AV_TIME_BASE_Q));
    } else {
        line += ", Duration: N/A";
    }
    lines.push_back(line);
    addMetadata(lines, stream->metadata, "  ");
}

// Missing, null and empty values all print as "N/A".
std::string programValue(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av().util.av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr && entry->value != nullptr && entry->value[0] != '\0' ? entry->value
                                                                                    : "N/A";
}

} // namespace

// The lines come in this order: file figures, the container's metadata, then each program with its
// streams, then every stream no program listed. They are joined with newlines and have no trailing
// newline.
std::string MediaInfoText(AVFormatContext* context, std::int64_t fileSize) {
    std::vector<std::string> lines;
    lines.push_back("File Name: " +
                    FromLibraryFileName(context->url != nullptr ? context->url : ""));
    lines.push_back(std::string("Format Name: ") + context->iformat->name);
    lines.push_back(std::string("Format Long Name: ") +
                    (context->iformat->long_name != nullptr ? context->iformat->long_name : ""));
    lines.push_back("File Size: " + fileSizeText(fileSize));
    lines.push_back(context->duration != AV_NOPTS_VALUE && context->duration >= 0
                        ? "Duration: " + FormatPosition(context->duration)
                        : "Duration: N/A");
    if (context->start_time != AV_NOPTS_VALUE && context->start_time >= 0) {
        lines.push_back("StartTime: " + startTimeText(context->start_time));
    }
    // The bit rate is divided by 1000 and truncated. For example, 128500 prints as "128 kb/s".
    lines.push_back(context->bit_rate >= 1
                        ? StrFormat("Bit Rate: %" PRId64 " kb/s", context->bit_rate / 1000)
                        : "Bit Rate: N/A");
    const AVDictionaryEntry* created =
        av().util.av_dict_get(context->metadata, "creation_time", nullptr, 0);
    std::int64_t createdUs = 0;
    // The creation time is parsed as a date, not a duration, into microseconds since 1970. It is
    // shown in local time, and only when it parses, is positive and formats.
    if (created != nullptr && av().util.av_parse_time(&createdUs, created->value, 0) == 0 &&
        createdUs > 0) {
        const std::time_t seconds = static_cast<std::time_t>(createdUs / 1000000);
        std::tm local{};
        char text[32];
        if (::localtime_r(&seconds, &local) != nullptr &&
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) > 0) {
            lines.push_back(std::string("Time Stamp: ") + text);
        }
    }
    addMetadata(lines, context->metadata, "");

    // Marks the streams already printed under a program so the final loop leaves them out.
    // Out-of-range program indexes are ignored, and a stream shared by two programs is printed
    // under each.
    std::vector<bool> listed(context->nb_streams, false);
    for (unsigned p = 0; p < context->nb_programs; ++p) {
        const AVProgram* program = context->programs[p];
        lines.push_back(StrFormat("Program %d %s@%s", program->id,
                                  programValue(program->metadata, "service_provider").c_str(),
                                  programValue(program->metadata, "service_name").c_str()));
        addMetadata(lines, program->metadata, "  ");
        for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
            const unsigned index = program->stream_index[s];
            if (index < context->nb_streams) {
                addStream(lines, context, index);
                listed[index] = true;
            }
        }
    }
    // Streams that belong to no program follow all the programs, in index order.
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        if (!listed[index]) {
            addStream(lines, context, index);
        }
    }

    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    return text;
}

} // namespace kestrel
