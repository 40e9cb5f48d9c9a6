// Container and stream information of a media file, without converting anything.
#include "MediaProbe.h"

#include "EngineException.h"
#include "EngineLogger.h"
#include "LibraryLoader.h"
#include "MediaApi.h"
#include "UnicodeProtocol.h"
#include "common/FileAccess.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

#include <sys/stat.h>

namespace kestrel {
namespace {

constexpr char kNotLoaded[] = "file not loaded.";

// A zero denominator would divide by zero in av_rescale_q. {25,0} becomes {25,25} (that is, 1) and
// {0,0} becomes {0,1}.
AVRational usableTimeBase(AVRational timeBase) {
    if (timeBase.den == 0) {
        timeBase.den = timeBase.num != 0 ? timeBase.num : 1;
    }
    return timeBase;
}

// Gives -1 for an unknown time; otherwise the value is converted to microseconds. For example,
// 90000 in time base 1/90000 gives 1000000.
std::int64_t toMicroseconds(std::int64_t value, AVRational timeBase) {
    if (value == AV_NOPTS_VALUE) {
        return -1;
    }
    return av().util.av_rescale_q(value, usableTimeBase(timeBase), AV_TIME_BASE_Q);
}

std::string metadataValue(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av().util.av_dict_get(metadata, key, nullptr, 0);
    // A missing key and a key with a null value both give an empty string.
    return entry != nullptr && entry->value != nullptr ? entry->value : "";
}

// The leading integer of a metadata value ("2009-05-01" gives 2009, "3/12" gives 3), else -1.
std::int32_t metadataNumber(const AVDictionary* metadata, const char* key) {
    const std::string value = metadataValue(metadata, key);
    // Counting stops at the first non-digit, so a value that starts with a sign or a blank counts
    // no digits.
    std::size_t digits = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') {
        ++digits;
    }
    return ParseInt32(value.substr(0, digits)).value_or(-1);
}

} // namespace

std::string StreamCodecName(const AVCodecParameters* parameters) {
    // A known decoder gives "name(long name)" when the long name is not blank. The long name is
    // checked trimmed but appended untrimmed.
    if (const AVCodec* decoder = av().codec.avcodec_find_decoder(parameters->codec_id)) {
        std::string name = decoder->name;
        const std::string_view longName =
            TrimBlanks(decoder->long_name != nullptr ? decoder->long_name : "");
        if (!longName.empty()) {
            name += "(" + std::string(decoder->long_name) + ")";
        }
        return name;
    }
    if (parameters->codec_id == AV_CODEC_ID_MPEG2TS) {
        return "mpeg2ts";
    }
    // After the decoder, the fallbacks are the fixed "mpeg2ts" name, then the codec descriptor's
    // name, then the codec tag.
    if (const AVCodecDescriptor* descriptor =
            av().codec.avcodec_descriptor_get(parameters->codec_id)) {
        return std::string(TrimBlanks(descriptor->name));
    }
    const std::uint32_t tag = parameters->codec_tag;
    bool printable = true;
    // The tag holds four characters with the low byte first. If all four are in 32..126, tag
    // 0x44434241 prints as "ABCD / 0x44434241". Otherwise only hex is printed, padded to at least
    // four digits, for example "0x001f".
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned byte = (tag >> shift) & 0xFF;
        printable = printable && byte >= 32 && byte <= 126;
    }
    if (printable) {
        return StrFormat("%c%c%c%c / 0x%04X", tag & 0xFF, (tag >> 8) & 0xFF, (tag >> 16) & 0xFF,
                         (tag >> 24) & 0xFF, tag);
    }
    return StrFormat("0x%04x", tag);
}

TMediaProbe::~TMediaProbe() {
    // Close frees an input the probe opened itself; an attached context is only forgotten.
    Close();
}

void TMediaProbe::checkLibraries() const {
    static constexpr std::pair<TLibraries, const char*> kRequired[] = {
        {TLibraries::LibAVCodec, "LibAVCodec not loaded."},
        {TLibraries::LibAVFormat, "LibAVFormat not loaded."},
        {TLibraries::LibAVUtil, "LibAVUtil not loaded."},
        {TLibraries::LibSwScale, "LibSwScale not loaded."},
    };
    // Throws the message of the first required library that is not loaded.
    for (const auto& [lib, message] : kRequired) {
        if (!LibraryLoader().IsLibLoaded(lib)) {
            throw EngineException(message);
        }
    }
}

bool TMediaProbe::LoadFile(const std::string& fileName, const std::string& formatName) {
    checkLibraries();
    // Closing first means a failed load leaves the probe empty rather than holding the previous
    // file.
    Close();
    const AVInputFormat* format = nullptr;
    if (!formatName.empty()) {
        format = av().format.av_find_input_format(formatName.c_str());
        if (format == nullptr) {
            // An unknown format name fails without logging, unlike an open failure.
            m_lastError = "Unknown input format: " + formatName;
            return false;
        }
    }
    try {
        m_owned = OpenInput(ToLibraryFileName(fileName), format, nullptr);
        FindStreamInfo(m_owned.get(), nullptr);
    } catch (const EngineException& error) {
        m_lastError = error.what();
        TEngineLogger::GlobalLogger().Log(this, TLogLevel::llError, m_lastError);
        // If FindStreamInfo throws, m_owned already holds the opened input, and Close frees it.
        Close();
        return false;
    }
    m_context = m_owned.get();
    recompute();
    // The forced format is recorded only after a successful load, since Close has just cleared it.
    m_forcedFormat = formatName;
    return true;
}

void TMediaProbe::Attach(AVFormatContext* context) {
    checkLibraries();
    Close();
    // The probe does not own an attached context, so the caller must keep it alive until Close or
    // another load.
    m_context = context;
    recompute();
}

void TMediaProbe::Close() {
    m_forcedFormat.clear();
    m_context = nullptr;
    // m_context is nulled before the owned input is freed, and recompute then sees no context and
    // resets everything to -1.
    m_owned.reset();
    recompute();
}

void TMediaProbe::recompute() {
    // -1 means not loaded or unknown. The stream counts become 0 once a context is present.
    m_fileSize = -1;
    m_streamCount = m_programCount = -1;
    m_audioStreamCount = m_videoStreamCount = m_subtitleStreamCount = -1;
    m_firstAudioStream = m_firstVideoStream = m_firstSubtitleStream = -1;
    m_defaultStream = -1;
    m_defaultStartTime = 0;
    if (m_context == nullptr) {
        return;
    }
    const std::int64_t containerSize =
        m_context->pb != nullptr ? av().format.avio_size(m_context->pb) : -1;
    struct stat info {};
    const std::string diskName = FromLibraryFileName(m_context->url != nullptr ? m_context->url : "");
    // The byte stream's size is preferred. Otherwise stat() is used on the disk name when it is a
    // regular file. Otherwise the container's zero or negative value is kept.
    if (containerSize > 0) {
        m_fileSize = containerSize;
    } else if (::stat(diskName.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        m_fileSize = info.st_size;
    } else {
        m_fileSize = containerSize;
    }
    m_streamCount = static_cast<int>(m_context->nb_streams);
    m_programCount = static_cast<int>(m_context->nb_programs);
    m_audioStreamCount = m_videoStreamCount = m_subtitleStreamCount = 0;
    for (int i = 0; i < m_streamCount; ++i) {
        switch (m_context->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            ++m_videoStreamCount;
            m_firstVideoStream = m_firstVideoStream < 0 ? i : m_firstVideoStream;
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++m_audioStreamCount;
            m_firstAudioStream = m_firstAudioStream < 0 ? i : m_firstAudioStream;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            ++m_subtitleStreamCount;
            m_firstSubtitleStream = m_firstSubtitleStream < 0 ? i : m_firstSubtitleStream;
            break;
        default:
            break;
        }
    }
    // The default stream is the first video stream, or the first audio stream if there is no
    // video. Its start time is converted to microseconds and clamped at 0, so an unknown start
    // (-1) becomes 0.
    m_defaultStream = m_firstVideoStream >= 0 ? m_firstVideoStream : m_firstAudioStream;
    if (m_defaultStream >= 0) {
        const AVStream* stream = m_context->streams[m_defaultStream];
        m_defaultStartTime = std::max<std::int64_t>(0, toMicroseconds(stream->start_time,
                                                                      stream->time_base));
    } else if (m_context->start_time != AV_NOPTS_VALUE) {
        // With no audio or video stream, the container's start time is used, which is already in
        // AV_TIME_BASE units.
        m_defaultStartTime = m_context->start_time;
    }
}

bool TMediaProbe::loaded() {
    if (m_context != nullptr) {
        return true;
    }
    // Each query made with nothing loaded sets this error and logs a warning again.
    m_lastError = kNotLoaded;
    TEngineLogger::GlobalLogger().Log(this, TLogLevel::llWarning, m_lastError);
    return false;
}

AVStream* TMediaProbe::streamAt(int streamIndex) {
    // m_streamCount is -1 when nothing is loaded, so every index is rejected then.
    if (streamIndex < 0 || streamIndex >= m_streamCount) {
        m_lastError = StrFormat("stream index #%d is invalid.", streamIndex);
        TEngineLogger::GlobalLogger().Log(this, TLogLevel::llError, m_lastError);
        return nullptr;
    }
    return m_context->streams[streamIndex];
}

void TMediaProbe::GetFileStreamInfo(TFileStreamInfo& info) {
    // The info is reset first, so every early return leaves default values.
    info = TFileStreamInfo{};
    if (!loaded()) {
        return;
    }
    // Start and duration are in AV_TIME_BASE units, with -1 when unknown.
    info.StartTime = m_context->start_time == AV_NOPTS_VALUE ? -1 : m_context->start_time;
    info.Duration = m_context->duration == AV_NOPTS_VALUE ? -1 : m_context->duration;
    info.BitRate = static_cast<std::int32_t>(m_context->bit_rate);
    const std::string created = metadataValue(m_context->metadata, "creation_time");
    std::int64_t createdUs = 0;
    if (!created.empty() && av().util.av_parse_time(&createdUs, created.c_str(), 0) == 0) {
        // av_parse_time gives microseconds, so dividing by 1000000 yields whole seconds.
        info.TimeStamp = createdUs / 1000000;
    }
    // "date" is tried first and "year" only when "date" has no leading number.
    info.Year = metadataNumber(m_context->metadata, "date");
    if (info.Year < 0) {
        info.Year = metadataNumber(m_context->metadata, "year");
    }
    info.Track = metadataNumber(m_context->metadata, "track");
    info.Title = metadataValue(m_context->metadata, "title");
    info.Author = metadataValue(m_context->metadata, "author");
    info.Copyright = metadataValue(m_context->metadata, "copyright");
    info.Comment = metadataValue(m_context->metadata, "comment");
    info.Album = metadataValue(m_context->metadata, "album");
    info.Genre = metadataValue(m_context->metadata, "genre");
}

const AVStream* TMediaProbe::streamOfKind(int streamIndex, AVMediaType kind) {
    if (!loaded()) {
        return nullptr;
    }
    const char* name = kind == AVMEDIA_TYPE_AUDIO ? "audio" : "video";
    // A negative index picks the first stream of that kind. A missing kind or a stream of the
    // other kind only sets m_lastError, without logging.
    if (streamIndex < 0) {
        streamIndex = kind == AVMEDIA_TYPE_AUDIO ? m_firstAudioStream : m_firstVideoStream;
        if (streamIndex < 0) {
            m_lastError = StrFormat("no %s stream.", name);
            return nullptr;
        }
    }
    const AVStream* stream = streamAt(streamIndex);
    if (stream != nullptr && stream->codecpar->codec_type != kind) {
        m_lastError = StrFormat("stream #%d is not %s stream.", streamIndex, name);
        return nullptr;
    }
    return stream;
}

template <class Info>
void fillCommonStreamInfo(const AVStream* stream, Info& info) {
    info.Language = metadataValue(stream->metadata, "language");
    info.CodecName = StreamCodecName(stream->codecpar);
    // StartTime and Duration stay in the stream's own time base. The US fields are in
    // microseconds, with -1 when unknown.
    info.StartTime = stream->start_time;
    info.StartTimeUS = toMicroseconds(stream->start_time, stream->time_base);
    info.Duration = stream->duration;
    info.DurationUS = toMicroseconds(stream->duration, stream->time_base);
    info.BitRate = static_cast<std::int32_t>(stream->codecpar->bit_rate);
}

void TMediaProbe::GetAudioStreamInfo(int streamIndex, TAudioStreamInfo& info) {
    info = TAudioStreamInfo{};
    const AVStream* stream = streamOfKind(streamIndex, AVMEDIA_TYPE_AUDIO);
    if (stream == nullptr) {
        return;
    }
    const AVCodecParameters* parameters = stream->codecpar;
    fillCommonStreamInfo(stream, info);
    info.Channels = parameters->ch_layout.nb_channels;
    info.SampleRate = parameters->sample_rate;
    info.SampleFormat = parameters->format;
}

void TMediaProbe::GetVideoStreamInfo(int streamIndex, TVideoStreamInfo& info) {
    info = TVideoStreamInfo{};
    const AVStream* stream = streamOfKind(streamIndex, AVMEDIA_TYPE_VIDEO);
    if (stream == nullptr) {
        return;
    }
    const AVCodecParameters* parameters = stream->codecpar;
    fillCommonStreamInfo(stream, info);
    info.Height = parameters->height;
    info.Width = parameters->width;
    // The stream's aspect ratio is preferred over the codec's when its numerator is nonzero. For
    // example, SAR 4/3 at 1440x1080 gives 4/3 × 1440 / 1080 ≈ 1.78.
    const AVRational sar = stream->sample_aspect_ratio.num != 0 ? stream->sample_aspect_ratio
                                                                : parameters->sample_aspect_ratio;
    info.DisplayAspect = sar.num == 0 || parameters->height == 0
                             ? 0.0f
                             : static_cast<float>(av_q2d(sar) * parameters->width /
                                                  parameters->height);
    // The sample aspect fields are filled only for a positive ratio; otherwise they keep their
    // reset values.
    if (sar.num > 0 && sar.den > 0) {
        info.SampleAspectNum = sar.num;
        info.SampleAspectDen = sar.den;
    }
    info.PixelFormat = parameters->format;
    info.FrameRateNum = stream->r_frame_rate.num;
    info.FrameRateDen = stream->r_frame_rate.den;
}

bool TMediaProbe::IsAudioStream(int streamIndex) {
    if (!loaded()) {
        return false;
    }
    const AVStream* stream = streamAt(streamIndex);
    // An invalid index yields false; streamAt has already logged it.
    return stream != nullptr && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

bool TMediaProbe::IsVideoStream(int streamIndex) {
    if (!loaded()) {
        return false;
    }
    const AVStream* stream = streamAt(streamIndex);
    return stream != nullptr && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

std::string TMediaProbe::GetFileName() {
    if (!loaded()) {
        return {};
    }
    return FromLibraryFileName(m_context->url != nullptr ? m_context->url : "");
}

std::string TMediaProbe::GetFormatName() {
    if (!loaded()) {
        return {};
    }
    return m_context->iformat != nullptr ? m_context->iformat->name : "";
}

std::string TMediaProbe::GetInfoText() {
    if (!loaded()) {
        return {};
    }
    // Uses the file size that recompute found, not a fresh one.
    return MediaInfoText(m_context, m_fileSize);
}

} // namespace kestrel
