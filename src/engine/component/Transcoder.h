// One conversion task: its pending settings, option handling, inputs, outputs and the conversion.
#pragma once

#include "EngineTypes.h"
#include "FrameHookChain.h"
#include "PreviewWindow.h"
#include "engine/conversion/ConversionTask.h"
#include "engine/conversion/OutputFile.h"
#include "engine/media/FFmpegPtr.h"
#include "engine/media/MediaComponent.h"
#include "engine/media/MediaIO.h"
#include "engine/media/RgbPicture.h"
#include "engine/options/RecordFields.h"
#include "engine/options/TranscoderSettings.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrel {

// A generic option as it was set: copied into every new context it applies to.
struct TAppliedOption {
    std::string Name;
    std::string Value;
    // The codec kind it is meant for, when only one: "vtag"-style names and the video bit-rate
    // options, which today's libraries also offer to audio encoders.
    std::optional<TMediaKind> OnlyFor;
};

// The libraries' own option holders, one codec context per media kind plus a format and a
// scaler context, and the generic options set so far (in order, for copying into every stream,
// format and scaler the task creates).
struct TOptionContexts {
    std::array<CodecContextPtr, kMediaKindCount> Codec;
    FormatContextPtr Format;
    SwsPtr Scaler;
    std::vector<TAppliedOption> Applied;
};

// One decoded picture handed to the custom hook; Update and StopHook are answers.
struct THookFrame {
    TBgrPicture* Bitmap = nullptr;
    int FrameNumber = 0;   // from 1
    std::int64_t PTS = 0;  // microseconds
    bool Update = true;    // convert the bitmap back into the picture
    bool StopHook = false; // no more calls for this task
};

class TCustomTranscoder;
using TTaskProgressEvent = std::function<void(TCustomTranscoder& task, const TTaskProgress&)>;
using TTaskTerminateEvent = std::function<void(TCustomTranscoder& task)>;
using TTaskHookEvent = std::function<void(TCustomTranscoder& task, THookFrame& frame)>;
using TTaskPreviewEvent = std::function<void(TCustomTranscoder& task, const TBgrPicture& picture,
                                             int frameNumber, std::int64_t ptsUs)>;

struct TConversion; // the running conversion
struct TConversionSetup;

// Configured on one thread (the engine's owner), converted on the thread that calls Start.
// RequestStop may come from any thread; the loop sees it before the next packet and the video
// output before the next frame. Errors of the option layer are EngineException (option values
// that are no numbers raise ConvertError); open and conversion failures are reported as the
// open results, ErrorOccurred and ExceptionMsg.
class TCustomTranscoder : public TMediaComponent, private IConversionTask, private IOptionTask {
public:
    TCustomTranscoder();
    TCustomTranscoder(const TCustomTranscoder&) = delete;
    TCustomTranscoder& operator=(const TCustomTranscoder&) = delete;
    ~TCustomTranscoder() override;

    // Needs the engine libraries: resets every pending setting and table, clears the flags,
    // sets TotalDuration to -1 and makes fresh generic option contexts.
    void Initialize();

    // Applies option text line by line. Keys newvideo, newaudio, newsubtitle, apre, vpre, spre,
    // vfilters and vf are always skipped; acodec, vcodec, scodec and s unless passCodecKeys.
    void ApplyOptionText(std::string_view text, bool passCodecKeys);
    void ApplyOption(const std::string& name, const std::string& value);
    // The libraries' codec, format and scaler options; false when no context has the option or
    // its value was refused.
    bool SetGenericOption(const std::string& name, const std::string& value) override;
    // kind is "apre", "vpre", "spre" or "fpre".
    void ApplyPreset(const std::string& kind, const std::string& value) override;
    void ApplyTarget(const std::string& type, const std::string& norm,
                     const std::string& fallbackNorm) override;
    // The fields of the records that are values rather than option text.
    void ApplyInputRecord(const TInputOptions& options) { ApplyInputFields(*this, options); }
    void ApplyOutputRecord(const TOutputOptions& options) { ApplyOutputFields(*this, options); }

    // False with LastError when the file cannot be opened; option errors raise.
    bool OpenInput(const std::string& fileName);
    // The number of outputs after adding this one, or -1 with LastError.
    int OpenOutput(const std::string& fileName, bool join);

    // Converts on the calling thread and returns when the task has terminated (the terminate
    // event has run). A task that is working or terminated does nothing.
    void Start();
    // The same on a worker thread of its own; returns at once.
    void StartThreaded(TThreadPriority priority);
    void RequestStop() { m_stopRequested.store(true); }
    // A working task is asked to stop (and, with wait, waited for, pumping the main-thread
    // dispatcher when called on the main thread); a task that never started is terminated on a
    // short-lived thread with Finished false.
    void StopTask(bool wait);
    // Called by the worker before each packet and each frame; a paused engine holds it there.
    void SetPauseGate(std::function<void(const TCustomTranscoder&)> gate) {
        m_pauseGate = std::move(gate);
    }

    void SetProgressInterval(std::int64_t microseconds) { m_progressInterval = microseconds; }
    // Every stage of the conversion on its one thread, for comparing against the threaded
    // placement; KESTREL_INLINE_STAGES in the environment sets it for every task.
    void SetInlineStages(bool inlineStages) { m_inlineStages = inlineStages; }
    void SetOnProgress(TTaskProgressEvent handler) { m_onProgress = std::move(handler); }
    void SetOnTerminate(TTaskTerminateEvent handler) { m_onTerminate = std::move(handler); }
    // Binds the custom hook: called on the worker thread for every decoded video picture until
    // a handler asks to stop or a conversion of the picture fails.
    void SetOnCustomHook(TTaskHookEvent handler);
    void SetOnPreviewBitmap(TTaskPreviewEvent handler);
    // Preview asks the application's preview window to show the pictures; PreviewBitmap raises
    // the preview event. Either at most every 100 ms. May change while the task runs.
    void SetPreviewFlags(bool preview, bool previewBitmap);
    int HookedFrames() const { return m_hookedFrames.load(); }

    const TPendingSettings& Pending() const { return m_pending; }
    const TOptionContexts& OptionContexts() const { return m_contexts; }
    AVCodecContext* OptionContext(TMediaKind kind) const override;
    std::int64_t TotalDuration() const { return m_totalDuration; }
    int InputCount() const { return static_cast<int>(m_inputFiles.size()); }
    int OutputCount() const { return static_cast<int>(m_outputFiles.size()); }
    bool Join() const { return m_join; }
    AVFormatContext* InputContext(int index) const;
    const std::string& LastError() const { return m_lastError; }
    bool Working() const { return m_working.load(); }
    bool Finished() const { return m_finished.load(); }
    bool Terminated() const { return m_terminated.load(); }
    bool StopRequested() const override { return m_stopRequested.load(); }
    bool ErrorOccurred() const { return m_errorOccurred.load(); }
    std::string ExceptionMsg() const;

private:
    // The conversion's view of the task.
    void WaitAtSafePoint() const override {
        if (m_pauseGate) {
            m_pauseGate(*this);
        }
    }
    bool ReportProgress(const TTaskProgress& progress) override;
    bool CustomHookBound() const override { return m_hookBound.load(); }
    bool HookLibrariesLoaded() const override { return !m_hookChain->Empty(); }
    bool VideoHooked() const override { return m_hookBound.load() || !m_hookChain->Empty(); }
    bool Previewing() override;
    void ApplyFrameHooks(AVFrame* frame, std::int64_t ptsUs) override;
    void Preview(const AVFrame* frame, std::int64_t ptsUs) override;
    TMediaComponent* LogSender() override { return this; }
    // What the conversion gets at start: the settings as they are now, the files, the options.
    TConversionSetup conversionSetup();
    // Waits for a flag a helper thread sets when done, pumping hand-overs on the main thread.
    void waitFor(const bool& done);

    // The option rows' view of the task.
    TPendingSettings& Settings() override { return m_pending; }
    // Also rebuilds that kind's option context for the named encoder, so its private options
    // become settable.
    void SetCodecName(TMediaKind kind, const std::string& value) override;
    void SetForcedFormat(const std::string& name) override;
    bool AddFrameHook(const std::vector<std::string>& words) override;
    void NewStream(TMediaKind kind) override;
    void rebuildCodecContext(TMediaKind kind);
    void rebuildFormatContext();
    bool setGenericOptionOnce(const std::string& name, const std::string& value);
    void applyPresetText(const std::string& presetName, const std::string& text);
    // Copies the generic options set so far onto a new encoder, format or scaler context (a
    // codec context names its kind).
    void copyGenericOptions(void* object, void* privateOptions, int flags,
                            std::optional<TMediaKind> kind = std::nullopt) const;

    // A new stream of the output with its ID and that kind's bitstream filters (moved out of
    // the pending settings), frame limit and tag.
    TOutputStreamSpec addStream(TOutputFile& output, TMediaKind kind);
    // The video or audio encoder named (or, unnamed, the output format's default), with the
    // generic options set so far.
    CodecContextPtr newEncoder(const std::string& codecName, TMediaKind kind,
                               AVFormatContext* context, int index) const;
    void newVideoStream(TOutputFile& output);
    void newAudioStream(TOutputFile& output);
    void newSubtitleStream(TOutputFile& output);
    bool createStreams(TOutputFile& output);
    std::vector<int> keptSources(AVMediaType kind) const;
    // Every other stream of the kind in the first input, made like the output's first one.
    void keepOtherTracks(TOutputFile& output, AVMediaType kind);

    // Sets the task working, or reports at once why it cannot start (false).
    bool prepareStart();
    void convert();
    void recordError(const std::string& message);
    void cleanUp();
    void finish();

    TPendingSettings m_pending;
    TOptionContexts m_contexts;
    std::vector<TInputFile> m_inputFiles;
    std::vector<TOutputFile> m_outputFiles;
    std::int64_t m_totalDuration = -1;
    bool m_join = false; // the inputs feed the output one after another
    std::string m_lastError;

    std::int64_t m_progressInterval = 500000;
    bool m_inlineStages = std::getenv("KESTREL_INLINE_STAGES") != nullptr;
    TTaskProgressEvent m_onProgress;
    TTaskTerminateEvent m_onTerminate;
    std::unique_ptr<TConversion> m_conversion;

    std::atomic<bool> m_working{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_errorOccurred{false};
    mutable std::mutex m_errorMutex; // guards m_exceptionMsg
    std::string m_exceptionMsg;

    std::function<void(const TCustomTranscoder&)> m_pauseGate;

    // Frame hooks and previews, used on the thread that handles the pictures.
    // Takes the preview window and closes it on the main thread; no lock may be held.
    void releasePreviewer();
    // On the main thread: shows the preview picture, making the window when there is none;
    // false when the window is gone.
    bool showPreview(std::int64_t ptsUs);
    TTaskHookEvent m_onHook;
    std::atomic<bool> m_hookBound{false};
    std::atomic<int> m_hookedFrames{0};
    TRgbPicture m_hookPicture;
    std::unique_ptr<TFrameHookChain> m_hookChain = std::make_unique<TFrameHookChain>();
    // Guards the two flags, the preview event and the window pointer; a leaf (see EngineLocks.h).
    std::mutex m_previewMutex;
    bool m_preview = false;
    bool m_previewBitmap = false;
    TTaskPreviewEvent m_onPreview;
    std::unique_ptr<IPreviewWindow> m_previewer;
    TRgbPicture m_previewPicture;
    std::int64_t m_lastPreview = 0;
    std::mutex m_threadMutex; // guards the two done flags
    std::condition_variable m_threadDone;
    bool m_workerDone = true;
    bool m_terminatorDone = true;
    std::thread m_worker;
    std::thread m_terminator;
};

// The built-in preset of that name (without regard to case), or null.
const char* BuiltInPreset(std::string_view name);

// The encoder name to ask the libraries for: names of encoders that the installed FFmpeg
// replaced become their successors ("libfaac" -> "aac", "vorbis" -> "libvorbis", "libxvid" ->
// "mpeg4" when libxvid is missing); any other name is returned as it is.
std::string ResolveEncoderName(const std::string& name);

} // namespace kestrel
