// The picture filter graph of one video output of a conversion.
#pragma once

#include "engine/media/FFmpegPtr.h"
#include "engine/options/TranscoderSettings.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrel {

// What the graph does besides fitting the picture to the encoder.
struct TVideoFilterSetup {
    bool Deinterlace = false;
    TDeinterlacing Deinterlacing = TDeinterlacing::Off;
    int CropLeft = 0;
    int CropRight = 0;
    int CropTop = 0;
    int CropBottom = 0;
    std::string FilterText;                 // the user's filters, in the legacy language
    std::optional<std::string> ScalerFlags; // for every scaler in the graph
};

// Source, deinterlacing, crop, the scale to the output size, the user's filters, the encoder's
// pixel format, sink; rebuilt when the pictures change size or format. Used by one thread.
class TVideoFilter {
public:
    TVideoFilter(TVideoFilterSetup setup, AVCodecContext* encoder);

    // (Re)builds the graph for pictures of this kind in this time base. Before the encoder is
    // open, it takes the graph's output size and, when it has none, its aspect.
    void Build(int width, int height, int format, AVRational sampleAspect, AVRational timeBase,
               bool encoderOpen);
    // False when the picture needs a new graph.
    bool Fits(const AVFrame* frame) const;
    // Filters the picture (nullptr: the end of the stream, the graph gives up what it holds)
    // and hands over every picture that comes out.
    void Filter(const AVFrame* frame, const std::function<void(AVFrame*)>& deliver);
    AVRational OutputTimeBase() const;

private:
    TVideoFilterSetup m_setup;
    AVCodecContext* m_encoder;
    FilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    int m_scaleWidth = 0; // the size scaled to before the filter text
    int m_scaleHeight = 0;
    FramePtr m_filtered;
};

} // namespace kestrel
