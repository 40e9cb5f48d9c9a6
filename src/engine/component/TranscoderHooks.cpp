// The custom hook, the frame-hook libraries and the preview pictures of a running task.
#include "Transcoder.h"
#include "engine/media/EngineLocks.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

namespace kestrel {

void TCustomTranscoder::SetOnCustomHook(TTaskHookEvent handler) {
    m_onHook = std::move(handler);
    m_hookBound = static_cast<bool>(m_onHook);
}

void TCustomTranscoder::SetOnPreviewBitmap(TTaskPreviewEvent handler) {
    TEngineLockGuard lock(m_previewMutex);
    m_onPreview = std::move(handler);
}

void TCustomTranscoder::SetPreviewFlags(bool preview, bool previewBitmap) {
    {
        TEngineLockGuard lock(m_previewMutex);
        m_preview = preview;
        m_previewBitmap = previewBitmap;
    }
    if (!preview) {
        releasePreviewer();
    }
}

void TCustomTranscoder::releasePreviewer() {
    std::unique_ptr<IPreviewWindow> window;
    {
        TEngineLockGuard lock(m_previewMutex);
        window = std::move(m_previewer);
    }
    if (window) {
        // A window goes on the thread that made it.
        RunOnMainThread(true, [&] { window.reset(); });
    }
}

bool TCustomTranscoder::Previewing() {
    TEngineLockGuard lock(m_previewMutex);
    return m_preview || m_previewBitmap;
}

void TCustomTranscoder::ApplyFrameHooks(AVFrame* frame, std::int64_t ptsUs) {
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    if (!m_hookBound) {
        if (av().util.av_frame_make_writable(frame) < 0) {
            log.Log(this, TLogLevel::llError, "hook buf malloc error.");
            return;
        }
        m_hookChain->Process(frame, ptsUs);
        return;
    }
    THookFrame hook;
    hook.FrameNumber = ++m_hookedFrames;
    hook.PTS = ptsUs;
    if (!m_hookPicture.FromFrame(frame)) {
        log.Log(this, TLogLevel::llError, "Cannot initialize the toRGB conversion context");
        m_hookBound = false;
        return;
    }
    hook.Bitmap = &m_hookPicture.Bitmap();
    try {
        m_onHook(*this, hook);
    } catch (const std::exception& error) {
        log.Log(this, TLogLevel::llError,
                std::string("Error occurs OnCustomHook: ") + error.what());
        hook.Update = false;
        hook.StopHook = false;
    }
    if (hook.Update && !m_hookPicture.ToFrame(frame)) {
        log.Log(this, TLogLevel::llError, "Cannot initialize the fromRGB conversion context");
        m_hookBound = false;
    }
    if (hook.StopHook) {
        m_hookBound = false;
    }
}

void TCustomTranscoder::Preview(const AVFrame* frame, std::int64_t ptsUs) {
    constexpr std::int64_t kPreviewInterval = 100000;
    bool toWindow;
    TTaskPreviewEvent handler;
    {
        TEngineLockGuard lock(m_previewMutex);
        toWindow = m_preview;
        if (m_previewBitmap) {
            handler = m_onPreview;
        }
    }
    if (!toWindow && !handler) {
        return;
    }
    if (av().util.av_gettime_relative() - m_lastPreview <= kPreviewInterval) {
        return;
    }
    const bool converted = m_previewPicture.FromFrame(frame);
    // Taken after the conversion, right before the picture goes out, so two pictures never
    // reach the application closer together than the interval.
    m_lastPreview = av().util.av_gettime_relative();
    if (!converted) {
        TEngineLogger::GlobalLogger().Log(this, TLogLevel::llError,
                                          "Cannot initialize the toRGB conversion context");
    }
    if (handler) {
        if (converted) {
            // No lock held: the handler may switch the preview off, which takes it.
            handler(*this, m_previewPicture.Bitmap(), m_hookedFrames, ptsUs);
        } else {
            TEngineLockGuard lock(m_previewMutex);
            m_previewBitmap = false;
        }
        return;
    }
    bool open = false;
    if (converted) {
        // The window lives on the main thread; the worker waits while it paints.
        RunOnMainThread(true, [&] { open = showPreview(ptsUs); });
    }
    if (!open) {
        {
            TEngineLockGuard lock(m_previewMutex);
            m_preview = false;
        }
        releasePreviewer();
    }
}

bool TCustomTranscoder::showPreview(std::int64_t ptsUs) {
    std::unique_ptr<IPreviewWindow> window;
    {
        TEngineLockGuard lock(m_previewMutex);
        window = std::move(m_previewer);
    }
    if (!window) {
        window = CreatePreviewWindow();
    }
    const bool open =
        window != nullptr && window->ShowPicture(m_previewPicture.Bitmap(), m_hookedFrames, ptsUs);
    if (open) {
        TEngineLockGuard lock(m_previewMutex);
        if (m_preview && !m_previewer) {
            m_previewer = std::move(window);
        }
    }
    // A window not kept (closed, or the preview switched off while it painted) goes here.
    return open;
}

} // namespace kestrel
