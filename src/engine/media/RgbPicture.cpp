// Converting decoded pictures to and from the BGR24 pictures that hooks and previews draw on.
#include "RgbPicture.h"

#include "BgrToYuv.h"

namespace kestrel {

bool TRgbPicture::prepare(const AVFrame* frame) {
    if (frame->width != m_bitmap.Width() || frame->height != m_bitmap.Height() ||
        frame->format != m_format) {
        m_bitmap.Resize(frame->width, frame->height);
        m_format = frame->format;
        m_toRgb.reset();
        m_fromRgb.reset();
    }
    return frame->width > 0 && frame->height > 0;
}

bool TRgbPicture::FromFrame(const AVFrame* frame) {
    if (!prepare(frame)) {
        return false;
    }
    if (!m_toRgb) {
        // Bilinear gives 4:2:0 pictures the same pixels as a point filter, on the scaler's
        // vectorised shortcut, which a point filter misses; other layouts get their colour
        // planes interpolated instead of repeated.
        m_toRgb.reset(av().scale.sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_toRgb) {
            return false;
        }
    }
    std::uint8_t* planes[4] = {m_bitmap.Data(), nullptr, nullptr, nullptr};
    const int strides[4] = {m_bitmap.Stride(), 0, 0, 0};
    av().scale.sws_scale(m_toRgb.get(), frame->data, frame->linesize, 0, frame->height, planes,
                         strides);
    return true;
}

bool TRgbPicture::ToFrame(AVFrame* frame) {
    if (!prepare(frame)) {
        return false;
    }
    if (av().util.av_frame_is_writable(frame) == 0) {
        // Every pixel is rewritten: fresh buffers instead of a copy of the shared ones.
        AVFrame* fresh = av().util.av_frame_alloc();
        if (fresh == nullptr) {
            return false;
        }
        fresh->format = frame->format;
        fresh->width = frame->width;
        fresh->height = frame->height;
        if (av().util.av_frame_get_buffer(fresh, 0) < 0 ||
            av().util.av_frame_copy_props(fresh, frame) < 0) {
            av().util.av_frame_free(&fresh);
            return false;
        }
        av().util.av_frame_unref(frame);
        av().util.av_frame_move_ref(frame, fresh);
        av().util.av_frame_free(&fresh);
    }
    if (BgrToYuv420p(m_bitmap, frame)) {
        return true;
    }
    if (!m_fromRgb) {
        // Accurate rounding keeps the scaler off its plain-C BGR24 to 4:2:0 shortcut and on its
        // vectorised general path, which is faster.
        m_fromRgb.reset(
            av().scale.sws_getContext(frame->width, frame->height, AV_PIX_FMT_BGR24, frame->width,
                                      frame->height, static_cast<AVPixelFormat>(frame->format),
                                      SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!m_fromRgb) {
            return false;
        }
    }
    const std::uint8_t* planes[4] = {m_bitmap.Data(), nullptr, nullptr, nullptr};
    const int strides[4] = {m_bitmap.Stride(), 0, 0, 0};
    av().scale.sws_scale(m_fromRgb.get(), planes, strides, 0, frame->height, frame->data,
                         frame->linesize);
    return true;
}

} // namespace kestrel
