// What `kestrel-cli probe` shows, as JSON for programs: the same container and stream figures
// in numbers and plain names instead of formatted texts.
#include "ProbeJson.h"

#include "ProgressReport.h"
#include "common/TextUtil.h"
#include "engine/media/MediaApi.h"
#include "engine/media/UnicodeProtocol.h"

#include <cinttypes>
#include <string>
#include <vector>

namespace kestrel::cli {
namespace {

// One JSON object built member by member, in the order added.
class TObject {
public:
    TObject& text(const char* name, const std::string& value) {
        return raw(name, JsonString(value));
    }
    TObject& integer(const char* name, std::int64_t value) {
        return raw(name, StrFormat("%" PRId64, value));
    }
    // Seconds from microseconds; null for a value the file does not give.
    TObject& seconds(const char* name, std::int64_t microseconds, bool known) {
        // Microseconds become seconds with six decimals, e.g. 1500000 gives 1.500000; when known
        // is false, null is printed whatever the value.
        return raw(name, known ? FormatFixed(static_cast<double>(microseconds) / 1e6, 6) : "null");
    }
    TObject& rational(const char* name, AVRational value) {
        // A zero numerator or denominator prints null; otherwise the ratio is a JSON string such
        // as "1/90000", not a number.
        return raw(name, value.num != 0 && value.den != 0
                             ? JsonString(StrFormat("%d/%d", value.num, value.den))
                             : std::string("null"));
    }
    // Every other method ends here: members are joined by commas in the order added, names are not
    // checked for duplicates, and done() on an empty object gives "{}".
    TObject& raw(const char* name, const std::string& json) {
        m_text += (m_text.empty() ? "" : ",") + JsonString(name) + ":" + json;
        return *this;
    }
    std::string done() const { return "{" + m_text + "}"; }

private:
    std::string m_text;
};

std::string metadata(const AVDictionary* dictionary) {
    TObject object;
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop walks the whole
    // dictionary; language is left out because stream() prints it as a member of its own.
    while ((entry = av().util.av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        if (std::string_view(entry->key) != "language") {
            object.text(entry->key, entry->value);
        }
    }
    return object.done();
}

const char* kindName(AVMediaType kind) {
    switch (kind) {
    case AVMEDIA_TYPE_VIDEO:
        return "video";
    case AVMEDIA_TYPE_AUDIO:
        return "audio";
    case AVMEDIA_TYPE_SUBTITLE:
        return "subtitle";
    case AVMEDIA_TYPE_ATTACHMENT:
        return "attachment";
    default:
        // Every other type, unknown included, is reported as data.
        return "data";
    }
}

std::string stream(const AVFormatContext* context, unsigned index) {
    const AVStream* item = context->streams[index];
    const AVCodecParameters* parameters = item->codecpar;
    TObject object;
    object.integer("index", index).integer("id", item->id);
    const AVDictionaryEntry* language =
        av().util.av_dict_get(item->metadata, "language", nullptr, 0);
    object.raw("language", language != nullptr ? JsonString(language->value) : "null");
    object.text("type", kindName(parameters->codec_type));
    object.text("codec", StreamCodecName(parameters));
    object.text("description", StreamCodecDescription(parameters));
    object.rational("time_base", item->time_base);
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        object.integer("width", parameters->width).integer("height", parameters->height);
        // The stream's own sample aspect takes precedence; the codec parameters' value is used
        // when the stream's numerator is 0.
        const AVRational sar = item->sample_aspect_ratio.num != 0 ? item->sample_aspect_ratio
                                                                  : parameters->sample_aspect_ratio;
        object.rational("sample_aspect", sar);
        object.rational("frame_rate", item->avg_frame_rate);
    }
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
        object.integer("sample_rate", parameters->sample_rate);
        object.integer("channels", parameters->ch_layout.nb_channels);
    }
    object.raw("bit_rate",
               parameters->bit_rate > 0 ? StrFormat("%" PRId64, parameters->bit_rate) : "null");
    // A zero denominator would make the rescale divide by zero, so 1/1 is used instead; 90000
    // ticks at 1/90000 become 1000000 microseconds and print as 1.000000.
    const AVRational timeBase = item->time_base.den != 0 ? item->time_base : AVRational{1, 1};
    const auto microseconds = [&](std::int64_t value) {
        return av().util.av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
    };
    // Unlike the container's, a negative stream start time is printed; only a missing value gives
    // null.
    object.seconds("start_time", microseconds(item->start_time),
                   item->start_time != AV_NOPTS_VALUE);
    object.seconds("duration", microseconds(item->duration),
                   item->duration != AV_NOPTS_VALUE && item->duration >= 0);
    object.raw("metadata", metadata(item->metadata));
    return object.done();
}

std::string program(const AVProgram* item) {
    TObject object;
    object.integer("id", item->id);
    std::string indexes;
    // Program stream numbers are indexes into the streams array printed at the end of the object.
    for (unsigned s = 0; s < item->nb_stream_indexes; ++s) {
        indexes += (s == 0 ? "" : ",") + std::to_string(item->stream_index[s]);
    }
    object.raw("streams", "[" + indexes + "]");
    object.raw("metadata", metadata(item->metadata));
    return object.done();
}

} // namespace

std::string ProbeJson(TMediaProbe& probe) {
    const AVFormatContext* context = probe.FormatContext();
    if (context == nullptr) {
        // Without a loaded file the result is JSON null, not an object.
        return "null";
    }
    TObject object;
    object.text("file_name", FromLibraryFileName(context->url != nullptr ? context->url : ""));
    object.text("format_name", context->iformat->name);
    object.text("format_long_name",
                context->iformat->long_name != nullptr ? context->iformat->long_name : "");
    object.integer("size", probe.FileSize());
    // The container's duration and start are already in AV_TIME_BASE units, microseconds, so they
    // need no rescale as stream values do.
    object.seconds("duration", context->duration,
                   context->duration != AV_NOPTS_VALUE && context->duration >= 0);
    object.seconds("start_time", context->start_time,
                   context->start_time != AV_NOPTS_VALUE && context->start_time >= 0);
    // A bit rate of 0 or less is printed as null.
    object.raw("bit_rate",
               context->bit_rate >= 1 ? StrFormat("%" PRId64, context->bit_rate) : "null");
    object.raw("metadata", metadata(context->metadata));
    std::string programs;
    for (unsigned p = 0; p < context->nb_programs; ++p) {
        programs += (p == 0 ? "" : ",") + program(context->programs[p]);
    }
    object.raw("programs", "[" + programs + "]");
    std::string streams;
    for (unsigned s = 0; s < context->nb_streams; ++s) {
        streams += (s == 0 ? "" : ",") + stream(context, s);
    }
    object.raw("streams", "[" + streams + "]");
    return object.done();
}

} // namespace kestrel::cli
