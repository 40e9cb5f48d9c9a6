// Layer pictures for kestrel-cli: image files read through the media libraries' decoders.
#include "MediaLayerSource.h"

#include "common/FileAccess.h"
#include "engine/media/EngineException.h"
#include "engine/media/FFmpegPtr.h"
#include "engine/media/MediaIO.h"
#include "engine/media/UnicodeProtocol.h"

namespace kestrel {

namespace {

// The first picture the decoder gives for the file's video stream.
FramePtr decodeFirstPicture(const std::string& file) {
    // The opener's failures arrive as EngineException, which LoadImage catches.
    InputFormatPtr input = OpenInput(ToLibraryFileName(LiteralFilePath(file)), nullptr, nullptr);
    FindStreamInfo(input.get(), nullptr);
    const AVCodec* codec = nullptr;
    const int stream =
        av().format.av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr) {
        throw EngineException("it holds no picture");
    }
    CodecContextPtr decoder(av().codec.avcodec_alloc_context3(codec));
    PacketPtr packet(av().codec.av_packet_alloc());
    FramePtr frame(av().util.av_frame_alloc());
    if (!decoder || !packet || !frame ||
        av().codec.avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) <
            0 ||
        OpenCodec(decoder.get(), codec, nullptr) < 0) {
        throw EngineException("its picture format cannot be decoded");
    }
    bool draining = false;
    while (true) {
        // Tries to receive before sending anything; EAGAIN means the decoder wants more input.
        const int received = av().codec.avcodec_receive_frame(decoder.get(), frame.get());
        if (received >= 0) {
            return frame;
        }
        // Any other error, or no frame once draining, means no picture will come.
        if (received != AVERROR(EAGAIN) || draining) {
            throw EngineException("its picture cannot be decoded");
        }
        const int read = av().format.av_read_frame(input.get(), packet.get());
        if (read < 0) {
            // At the end of the file a null packet tells the decoder to hand out what it still
            // holds.
            draining = true;
            av().codec.avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        // Packets of other streams are skipped; each packet is unreferenced so the same packet
        // object can be read into again.
        if (packet->stream_index == stream) {
            av().codec.avcodec_send_packet(decoder.get(), packet.get());
        }
        av().codec.av_packet_unref(packet.get());
    }
}

} // namespace

bool TMediaLayerSource::RenderText(const TWmRec&, TOverlay&, std::string& reason) {
    // Always fails with a reason: this source draws no text layers.
    reason = "texts are drawn only by the program";
    return false;
}

bool TMediaLayerSource::LoadImage(const std::string& file, TOverlay& picture, std::string& reason) {
    try {
        FramePtr frame = decodeFirstPicture(file);
        // BGRA keeps the file's alpha, which becomes the coverage; pictures without one get 255.
        SwsPtr scaler(av().scale.sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
        // The output has the input's size, so the scaler only converts the pixel format.
        if (!scaler) {
            throw EngineException("its picture format cannot be converted");
        }
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(frame->width) * frame->height * 4);
        std::uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        // One packed plane with a stride of exactly width * 4, so pixel p starts at bgra[p * 4].
        const int strides[4] = {frame->width * 4, 0, 0, 0};
        av().scale.sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes,
                             strides);
        picture.Resize(frame->width, frame->height);
        // Splits each BGRA pixel into three BGR bytes and one coverage byte; Coverage holds one
        // entry per pixel.
        for (std::size_t p = 0; p < picture.Coverage.size(); ++p) {
            picture.Bgr[p * 3] = bgra[p * 4];
            picture.Bgr[p * 3 + 1] = bgra[p * 4 + 1];
            picture.Bgr[p * 3 + 2] = bgra[p * 4 + 2];
            picture.Coverage[p] = bgra[p * 4 + 3];
        }
        return true;
    } catch (const EngineException& failure) {
        reason = failure.what();
        // The opener's messages start with the name, which the caller adds itself.
        if (reason.rfind(file + ": ", 0) == 0) {
            reason.erase(0, file.size() + 2);
        }
        return false;
    }
}

} // namespace kestrel
