// Looking at a source's pictures before it is converted: black bars and field layout.
#include "SourceAnalysis.h"

#include "Decoder.h"
#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"
#include "engine/media/MediaIO.h"
#include "engine/media/UnicodeProtocol.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrel {
namespace {

constexpr int kBarSamples = 10;
// Packets read for one bar sample before giving up on it (a broken stretch of the file).
constexpr int kPacketsPerSample = 300;
// About a minute of NTSC video: enough cadence cycles through titles and studio logos.
constexpr int kCadenceFrames = 1800;
// Moving pictures after which a source without a trace of repeated fields is settled.
constexpr int kSettledFrames = 300;

struct TVideoInput {
    InputFormatPtr Input;
    AVStream* Stream = nullptr;
    const AVCodec* Codec = nullptr;
};

std::optional<TVideoInput> openVideo(const std::string& fileName) {
    TVideoInput video;
    try {
        video.Input = OpenInput(ToLibraryFileName(fileName), nullptr, nullptr);
        FindStreamInfo(video.Input.get(), nullptr);
    } catch (const EngineException&) {
        return std::nullopt;
    }
    AVFormatContext* context = video.Input.get();
    const int index =
        av().format.av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        return std::nullopt;
    }
    video.Stream = context->streams[index];
    video.Codec = av().codec.avcodec_find_decoder(video.Stream->codecpar->codec_id);
    if (video.Codec == nullptr) {
        return std::nullopt;
    }
    return video;
}

std::unique_ptr<TDecoder> openDecoder(const TVideoInput& video) {
    auto decoder = std::make_unique<TDecoder>(video.Stream, video.Codec);
    return decoder->Open() < 0 ? nullptr : std::move(decoder);
}

// Reads video packets and decodes them until `take` says it has had enough (true) or the
// input ends; then drains the decoder the same way. Gives up after `maxPackets` packets.
template <class Take>
void decodeUntil(TVideoInput& video, TDecoder& decoder, int maxPackets, Take take) {
    PacketPtr packet(av().codec.av_packet_alloc());
    if (!packet) {
        return;
    }
    bool done = false;
    const auto deliver = [&](AVFrame* frame) {
        if (!done) {
            done = take(frame);
        }
    };
    const auto ignore = [](int) {};
    for (int read = 0; !done && read < maxPackets;) {
        if (av().format.av_read_frame(video.Input.get(), packet.get()) < 0) {
            break;
        }
        if (packet->stream_index == video.Stream->index) {
            ++read;
            decoder.Decode(packet.get(), deliver, ignore);
        }
        av().codec.av_packet_unref(packet.get());
    }
    if (!done) {
        decoder.Decode(nullptr, deliver, ignore);
    }
}

// An 8-bit brightness plane the bar search can read directly.
bool hasPlainLuma(const AVFrame* frame) {
    const AVPixFmtDescriptor* descriptor =
        av().util.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 &&
           (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 && descriptor->comp[0].depth == 8 &&
           descriptor->comp[0].plane == 0 && descriptor->comp[0].step == 1;
}

// 29.97 pictures a second, or 59.94 fields (what streams with repeat flags give as their
// rate); an average guessed from the first packets of a program stream may be a little off.
bool isNtscVideoRate(const AVStream* stream) {
    for (const AVRational rate : {stream->r_frame_rate, stream->avg_frame_rate}) {
        if (rate.num <= 0 || rate.den <= 0) {
            continue;
        }
        const double perSecond = av_q2d(rate);
        if (std::fabs(perSecond - 30000.0 / 1001) < 0.3 ||
            std::fabs(perSecond - 60000.0 / 1001) < 0.01) {
            return true;
        }
    }
    return false;
}

// The interlace detector over the decoded pictures: counts pictures in which one field repeats
// the field of the picture before, which is what hard telecine leaves in two of every five.
class TRepeatedFields {
public:
    explicit TRepeatedFields(const AVStream* stream) {
        FilterGraphPtr graph(av().filter.avfilter_graph_alloc());
        if (!graph) {
            return;
        }
        const AVCodecParameters* p = stream->codecpar;
        const std::string arguments =
            StrFormat("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", p->width,
                      p->height, p->format, stream->time_base.num, stream->time_base.den);
        AVFilterContext* idet = nullptr;
        if (av().filter.avfilter_graph_create_filter(&m_source,
                                                     av().filter.avfilter_get_by_name("buffer"),
                                                     "in", arguments.c_str(), nullptr,
                                                     graph.get()) < 0 ||
            av().filter.avfilter_graph_create_filter(&idet, av().filter.avfilter_get_by_name("idet"),
                                                     "idet", nullptr, nullptr, graph.get()) < 0 ||
            av().filter.avfilter_graph_create_filter(
                &m_sink, av().filter.avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                graph.get()) < 0 ||
            av().filter.avfilter_link(m_source, 0, idet, 0) < 0 ||
            av().filter.avfilter_link(idet, 0, m_sink, 0) < 0 ||
            av().filter.avfilter_graph_config(graph.get(), nullptr) < 0) {
            return;
        }
        m_graph = std::move(graph);
        m_out.reset(av().util.av_frame_alloc());
    }

    void Add(AVFrame* frame) {
        // A picture of another size would need a new graph; the first size is judged alone.
        if (m_width == 0) {
            m_width = frame->width;
        }
        if (!m_graph || !m_out || frame->width != m_width) {
            return;
        }
        if (av().filter.av_buffersrc_add_frame_flags(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) <
            0) {
            return;
        }
        while (av().filter.av_buffersink_get_frame(m_sink, m_out.get()) >= 0) {
            // Still pictures tell nothing: only those the detector could judge count.
            const AVDictionaryEntry* single = av().util.av_dict_get(
                m_out->metadata, "lavfi.idet.single.current_frame", nullptr, 0);
            const AVDictionaryEntry* repeated = av().util.av_dict_get(
                m_out->metadata, "lavfi.idet.repeated.current_frame", nullptr, 0);
            if (single != nullptr && std::strcmp(single->value, "undetermined") != 0) {
                ++m_judged;
                if (repeated != nullptr && std::strcmp(repeated->value, "neither") != 0) {
                    ++m_repeated;
                }
            }
            av().util.av_frame_unref(m_out.get());
        }
    }

    int Repeated() const { return m_repeated; }
    int Judged() const { return m_judged; }

private:
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    FramePtr m_out;
    int m_width = 0;
    int m_repeated = 0;
    int m_judged = 0;
};

} // namespace

std::optional<TBlackBars> DetectBlackBars(const std::string& fileName) {
    std::optional<TVideoInput> video = openVideo(fileName);
    if (!video) {
        return std::nullopt;
    }
    AVFormatContext* context = video->Input.get();
    const std::int64_t start = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    const std::int64_t duration = context->duration > 0 ? context->duration : 0;
    const int width = video->Stream->codecpar->width;
    const int height = video->Stream->codecpar->height;
    std::vector<TBlackBars> samples;
    for (int i = 0; i < kBarSamples; ++i) {
        // Spread over the whole source, away from its very start and end (titles, fades).
        const std::int64_t at = start + duration * (2 * i + 1) / (2 * kBarSamples);
        if (av().format.avformat_seek_file(context, -1, INT64_MIN, at, at, 0) < 0 && i > 0) {
            break;
        }
        std::unique_ptr<TDecoder> decoder = openDecoder(*video);
        if (!decoder) {
            return std::nullopt;
        }
        decodeUntil(*video, *decoder, kPacketsPerSample, [&](AVFrame* frame) {
            if (frame->width != width || frame->height != height || !hasPlainLuma(frame)) {
                return false;
            }
            if (const auto bars =
                    FindBlackBars(frame->data[0], frame->linesize[0], width, height)) {
                samples.push_back(*bars);
            }
            return true;
        });
        if (duration == 0) {
            break; // an unknown length cannot be spread over
        }
    }
    return AgreedBlackBars(samples, width, height);
}

TFieldCadence DetectFieldCadence(const std::string& fileName) {
    std::optional<TVideoInput> video = openVideo(fileName);
    if (!video) {
        return TFieldCadence::Unknown;
    }
    std::unique_ptr<TDecoder> decoder = openDecoder(*video);
    if (!decoder) {
        return TFieldCadence::Unknown;
    }
    const bool ntsc = isNtscVideoRate(video->Stream);
    std::optional<TRepeatedFields> fields;
    if (ntsc) {
        fields.emplace(video->Stream);
    }
    int frames = 0;
    int interlaced = 0;
    int repeatFlags = 0;
    decodeUntil(*video, *decoder, kCadenceFrames * 2, [&](AVFrame* frame) {
        ++frames;
        interlaced += frame->interlaced_frame != 0 ? 1 : 0;
        repeatFlags += frame->repeat_pict > 0 ? 1 : 0;
        if (fields) {
            fields->Add(frame);
        }
        // Plain video (no repeat flags, hardly a repeated field in many moving pictures) is
        // settled early; film needs the longer look to tell its cadence from chance.
        const bool settled = repeatFlags * 50 < frames &&
                             (!fields || (fields->Judged() >= kSettledFrames &&
                                          fields->Repeated() * 50 < fields->Judged()));
        return frames >= kCadenceFrames || (frames >= kSettledFrames && settled);
    });
    if (frames == 0) {
        return TFieldCadence::Unknown;
    }
    // Soft telecine flags every other film picture; hard telecine repeats a field in two of
    // every five pictures that move. A fifth of either is well clear of chance.
    if (ntsc && repeatFlags * 5 >= frames) {
        return TFieldCadence::SoftTelecine;
    }
    if (fields && fields->Judged() > 0 && fields->Repeated() * 5 >= fields->Judged()) {
        return TFieldCadence::HardTelecine;
    }
    return interlaced * 10 >= frames ? TFieldCadence::Interlaced : TFieldCadence::Progressive;
}

} // namespace kestrel
