/*
 * Builds and runs the libavfilter graph that brings decoded pictures to one video encoder's size,
 * aspect and pixel format. Build strings a chain from the setup (deinterlacing, crop, a scale, the
 * user's translated filters and a format pin) between a buffer source and a buffersink. Before the
 * encoder opens, Build also writes the chain's output size and aspect back into it. Fits tells the
 * caller when a picture's size or format differs from the last build, so Build must run again.
 * Filter pushes pictures through and hands on each one that comes out; OutputTimeBase reads the
 * sink, so Build must come first.
 */
#include "VideoFilter.h"

#include "common/TextUtil.h"
#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"
#include "engine/media/MediaIO.h"
#include "engine/options/LegacyOptions.h"

#include <vector>

namespace kestrel {

// m_filtered is reused for every picture that comes out of the sink, so it is allocated once here
// and a failed allocation stops construction.
TVideoFilter::TVideoFilter(TVideoFilterSetup setup, AVCodecContext* encoder)
    : m_setup(std::move(setup)), m_encoder(encoder), m_filtered(av().util.av_frame_alloc()) {
    if (!m_filtered) {
        throw EngineException("av_mallocz fail");
    }
}

void TVideoFilter::Build(int width, int height, int format, AVRational sampleAspect,
                         AVRational timeBase, bool encoderOpen) {
    const TVideoFilterSetup& p = m_setup;
    AVCodecContext* encoder = m_encoder;
    FilterGraphPtr owned(av().filter.avfilter_graph_alloc());
    if (!owned) {
        throw EngineException("Error opening filters!");
    }
    AVFilterGraph* graph = owned.get();
    const auto fail = [](const std::string& reason) {
        throw EngineException(reason.empty() ? std::string("Error opening filters!")
                                             : "Error opening filters: " + reason);
    };

    // The task's scaler options apply to every scale in the graph.
    if (p.ScalerFlags) {
        graph->scale_sws_opts = av().util.av_strdup(("flags=" + *p.ScalerFlags).c_str());
    }

    // A sample aspect with a zero numerator goes in as 0/1, whatever its denominator.
    std::string sourceArgs =
        StrFormat("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width, height,
                  format, timeBase.num, timeBase.den, sampleAspect.num != 0 ? sampleAspect.num : 0,
                  sampleAspect.num != 0 ? sampleAspect.den : 1);
    // Decimation counts pictures in cycles of the video rate it is told.
    if (p.Deinterlacing == TDeinterlacing::Telecine) {
        sourceArgs += ":frame_rate=30000/1001";
    }
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    if (av().filter.avfilter_graph_create_filter(&source,
                                                 av().filter.avfilter_get_by_name("buffer"), "src",
                                                 sourceArgs.c_str(), nullptr, graph) < 0 ||
        av().filter.avfilter_graph_create_filter(&sink,
                                                 av().filter.avfilter_get_by_name("buffersink"),
                                                 "ffmpeg_output", nullptr, nullptr, graph) < 0) {
        fail("");
    }

    std::vector<std::string> chain;
    // Before crop and scale, which would mix the fields. One output picture per input picture;
    // field matching rebuilds the film pictures, whose duplicates decimation drops.
    switch (p.Deinterlacing) {
    case TDeinterlacing::Off:
        break;
    case TDeinterlacing::Interlaced:
        chain.push_back("bwdif=mode=send_frame:deint=interlaced");
        break;
    case TDeinterlacing::All:
        chain.push_back("bwdif=mode=send_frame:deint=all");
        break;
    case TDeinterlacing::Telecine:
        chain.push_back("fieldmatch,bwdif=mode=send_frame:deint=interlaced,decimate");
        break;
    }
    if (p.Deinterlace) {
        chain.push_back("yadif");
    }
    // With a crop of 140 at the top and bottom, a 1920x1080 picture becomes 1920x800; an encoder
    // of 1280x720 then adds scale=1280:720, and no scale is added when the sizes already match.
    const int croppedWidth = width - p.CropLeft - p.CropRight;
    const int croppedHeight = height - p.CropTop - p.CropBottom;
    if (p.CropLeft != 0 || p.CropRight != 0 || p.CropTop != 0 || p.CropBottom != 0) {
        chain.push_back(StrFormat("crop=w=%d:h=%d:x=%d:y=%d", croppedWidth, croppedHeight,
                                  p.CropLeft, p.CropTop));
    }
    // The engine scales to the output size first; the filter text works on that picture.
    if (m_scaleWidth == 0) {
        // Taken once: Build later overwrites the encoder's size with the chain's output size, and
        // a rebuild must still scale to the size first asked for, not to what the user's filters
        // made of it.
        m_scaleWidth = encoder->width;
        m_scaleHeight = encoder->height;
    }
    if (m_scaleWidth > 0 && m_scaleHeight > 0 &&
        (croppedWidth != m_scaleWidth || croppedHeight != m_scaleHeight)) {
        chain.push_back(StrFormat("scale=%d:%d", m_scaleWidth, m_scaleHeight));
    }
    if (!p.FilterText.empty()) {
        chain.push_back(TranslateLegacyFilters(p.FilterText));
    }
    // The format filter comes last, so the sink always gives pictures in the pixel format the
    // encoder was set up with.
    chain.push_back(std::string("format=pix_fmts=") +
                    av().util.av_get_pix_fmt_name(encoder->pix_fmt));
    std::string description;
    for (const std::string& part : chain) {
        description += (description.empty() ? "" : ",") + part;
    }

    FilterInOutPtr outputs(av().filter.avfilter_inout_alloc());
    FilterInOutPtr inputs(av().filter.avfilter_inout_alloc());
    if (!outputs || !inputs) {
        throw EngineException("av_mallocz fail");
    }
    outputs->name = av().util.av_strdup("in");
    outputs->filter_ctx = source;
    outputs->pad_idx = 0;
    outputs->next = nullptr;
    inputs->name = av().util.av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    // The parser takes the lists and hands back what it did not link.
    AVFilterInOut* openInputs = inputs.release();
    AVFilterInOut* openOutputs = outputs.release();
    const int parsed = av().filter.avfilter_graph_parse_ptr(graph, description.c_str(), &openInputs,
                                                            &openOutputs, nullptr);
    inputs.reset(openInputs);
    outputs.reset(openOutputs);
    if (parsed < 0) {
        fail(LibraryErrorText(parsed));
    }
    const int configured = av().filter.avfilter_graph_config(graph, nullptr);
    if (configured < 0) {
        fail(LibraryErrorText(configured));
    }
    // The members change only after parse and config succeed, so a throw above leaves the previous
    // graph, source and sink in use and frees the new graph.
    m_graph = std::move(owned);
    m_source = source;
    m_sink = sink;
    m_width = width;
    m_height = height;
    m_format = format;
    if (!encoderOpen) {
        const int filteredWidth = av().filter.av_buffersink_get_w(sink);
        const int filteredHeight = av().filter.av_buffersink_get_h(sink);
        AVRational& sar = encoder->sample_aspect_ratio;
        if (sar.num == 0) {
            sar = av().filter.av_buffersink_get_sample_aspect_ratio(sink);
        } else if (encoder->width > 0 && encoder->height > 0 &&
                   (filteredWidth != encoder->width || filteredHeight != encoder->height)) {
            // The display aspect the task asked for belongs to the picture the chain ends with,
            // whatever size its filters (a letterbox's pad, say) gave it.
            const double displayAspect = av_q2d(sar) * encoder->width / encoder->height;
            // A sar of 8/9 at 720x480 is a display aspect of 4/3; if the chain ends at 720x576,
            // the new sar is 4/3*576/720 = 16/15.
            sar = av().util.av_d2q(displayAspect * filteredHeight / filteredWidth, 255);
        }
        encoder->width = filteredWidth;
        encoder->height = filteredHeight;
    }
}

bool TVideoFilter::Fits(const AVFrame* frame) const {
    // m_format starts at -1, so no picture fits before the first Build.
    return frame->width == m_width && frame->height == m_height && frame->format == m_format;
}

void TVideoFilter::Filter(const AVFrame* frame, const std::function<void(AVFrame*)>& deliver) {
    // The source keeps its own reference, the caller's picture is left as it was.
    const int sent = av().filter.av_buffersrc_add_frame_flags(
        m_source, const_cast<AVFrame*>(frame), frame != nullptr ? AV_BUFFERSRC_FLAG_KEEP_REF : 0);
    if (sent < 0) {
        // At the end of the stream, a refused flush just ends filtering with nothing delivered.
        if (frame == nullptr) {
            return;
        }
        throw EngineException("Error while filtering the picture");
    }
    // The sink is drained until it has no picture ready. Each picture is unreferenced right after
    // deliver returns, so a caller that keeps it must take its own reference.
    while (av().filter.av_buffersink_get_frame(m_sink, m_filtered.get()) >= 0) {
        deliver(m_filtered.get());
        av().util.av_frame_unref(m_filtered.get());
    }
}

AVRational TVideoFilter::OutputTimeBase() const {
    // Read from the sink, so it only means something after Build.
    return av().filter.av_buffersink_get_time_base(m_sink);
}

} // namespace kestrel
