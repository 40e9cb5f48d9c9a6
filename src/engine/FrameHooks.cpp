// The custom hook, the frame-hook libraries and the preview pictures of a running task.
#include "EngineLogger.h"
#include "MediaApi.h"
#include "Transcoder.h"
#include "common/MainThreadDispatcher.h"

namespace kestrel {

// Caches whether a handler is set, so the per-frame path tests a flag; the flag is also cleared
// later to stop calling the handler without dropping it.
void TCustomTranscoder::SetOnCustomHook(TTaskHookEvent handler) {
    m_onHook = std::move(handler);
    m_hookBound = static_cast<bool>(m_onHook);
}

void TCustomTranscoder::SetOnPreviewBitmap(TTaskPreviewEvent handler) {
    std::lock_guard lock(m_previewMutex);
    m_onPreview = std::move(handler);
}

// Turning the window preview off closes any open window at once, under the preview lock, so a
// frame being previewed cannot show a picture in it meanwhile.
void TCustomTranscoder::SetPreviewFlags(bool preview, bool previewBitmap) {
    std::lock_guard lock(m_previewMutex);
    m_preview = preview;
    m_previewBitmap = previewBitmap;
    if (!preview) {
        releasePreviewer();
    }
}

void TCustomTranscoder::releasePreviewer() {
    if (!m_previewer) {
        return;
    }
    // A window goes on the thread that made it.
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (dispatcher != nullptr && !dispatcher->isMainThread()) {
        // runSync has the main thread run the reset while this thread waits, so the window is gone
        // when this returns.
        dispatcher->runSync([this] { m_previewer.reset(); });
    } else {
        m_previewer.reset();
    }
}

bool TCustomTranscoder::previewing() {
    std::lock_guard lock(m_previewMutex);
    return m_preview || m_previewBitmap;
}

void TCustomTranscoder::applyFrameHooks(AVFrame* frame, std::int64_t ptsUs) {
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    // Without a bound custom hook the frame goes through the hook libraries' chain instead; it is
    // made writable first because the chain is handed the frame itself.
    if (!m_hookBound) {
        if (av().util.av_frame_make_writable(frame) < 0) {
            log.Log(this, TLogLevel::llError, "hook buf malloc error.");
            return;
        }
        m_hookChain->Process(frame, ptsUs);
        return;
    }
    THookFrame hook;
    // The counter advances only here, so the frame numbers given with preview pictures also count
    // hooked frames only.
    hook.FrameNumber = ++m_hookedFrames;
    hook.PTS = ptsUs;
    // A failed conversion to the bitmap unbinds the custom hook for the rest of the task, and
    // later frames take the hook-chain path.
    if (!m_hookPicture.FromFrame(frame)) {
        log.Log(this, TLogLevel::llError, "Cannot initialize the toRGB conversion context");
        m_hookBound = false;
        return;
    }
    hook.Bitmap = &m_hookPicture.Bitmap();
    try {
        m_onHook(*this, hook);
    } catch (const std::exception& error) {
        log.Log(this, TLogLevel::llError, std::string("Error occurs OnCustomHook: ") + error.what());
        // After a throwing handler the bitmap is not written back and the hook stays bound.
        hook.Update = false;
        hook.StopHook = false;
    }
    if (hook.Update && !m_hookPicture.ToFrame(frame)) {
        log.Log(this, TLogLevel::llError, "Cannot initialize the fromRGB conversion context");
        m_hookBound = false;
    }
    // StopHook unbinds for good: later frames go to the hook chain, and the handler itself is
    // kept.
    if (hook.StopHook) {
        m_hookBound = false;
    }
}

void TCustomTranscoder::preview(const AVFrame* frame, std::int64_t ptsUs) {
    // In microseconds, as av_gettime_relative counts: at most one picture per 100 ms.
    constexpr std::int64_t kPreviewInterval = 100000;
    std::lock_guard lock(m_previewMutex);
    if (!m_preview && !m_previewBitmap) {
        return;
    }
    if (av().util.av_gettime_relative() - m_lastPreview <= kPreviewInterval) {
        return;
    }
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    const bool converted = m_previewPicture.FromFrame(frame);
    // Taken after the conversion, right before the picture goes out, so two pictures never
    // reach the application closer together than the interval.
    m_lastPreview = av().util.av_gettime_relative();
    // The time was taken even on failure, so a failing conversion is retried and logged at most
    // once per interval.
    if (!converted) {
        log.Log(this, TLogLevel::llError, "Cannot initialize the toRGB conversion context");
    }
    // The bitmap event wins over the window: with both flags and a handler set, no window is
    // shown.
    if (m_previewBitmap && m_onPreview) {
        if (!converted) {
            m_previewBitmap = false;
            return;
        }
        m_onPreview(*this, m_previewPicture.Bitmap(), m_hookedFrames, ptsUs);
        return;
    }
    if (!m_preview) {
        return;
    }
    bool open = converted;
    if (converted) {
        // The window lives on the main thread; the worker waits while it paints.
        const auto show = [&] {
            if (!m_previewer) {
                m_previewer = CreatePreviewWindow();
            }
            open = m_previewer != nullptr &&
                   m_previewer->ShowPicture(m_previewPicture.Bitmap(), m_hookedFrames, ptsUs);
        };
        IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
        if (dispatcher != nullptr && !dispatcher->isMainThread()) {
            dispatcher->runSync(show);
        } else {
            show();
        }
    }
    // A window that could not be made, or whose ShowPicture returned false, ends the window
    // preview for this task until SetPreviewFlags turns it on again.
    if (!open) {
        m_preview = false;
        releasePreviewer();
    }
}

} // namespace kestrel
