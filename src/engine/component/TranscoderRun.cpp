// Starting a task, the five stages of its conversion, clean-up and the end report.
#include "ThreadPriority.h"
#include "Transcoder.h"
#include "common/FileAccess.h"
#include "common/MainThreadDispatcher.h"
#include "engine/conversion/Conversion.h"
#include "engine/media/EngineLocks.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

// Runs the whole conversion on the caller's thread and returns only after finish has run. It does
// nothing while a task is working or once it has terminated. prepareStart may itself end the task
// with an error, in which case convert is skipped.
void TCustomTranscoder::Start() {
    if (!m_working && !m_terminated && prepareStart()) {
        convert();
    }
}

// A worker thread that is still joinable blocks a new start, so the previous worker must have been
// joined before the task can run again. m_workerDone is reset under the mutex before the thread
// exists, so waitFor never sees a stale true. The thread sets it only after convert, and therefore
// finish, has returned.
void TCustomTranscoder::StartThreaded(TThreadPriority priority) {
    if (m_working || m_terminated || m_worker.joinable() || !prepareStart()) {
        return;
    }
    {
        TEngineLockGuard lock(m_threadMutex);
        m_workerDone = false;
    }
    m_worker = std::thread([this, priority] {
        SetCurrentThreadPriority(priority);
        convert();
        TEngineLockGuard lock(m_threadMutex);
        m_workerDone = true;
        m_threadDone.notify_all();
    });
}

// With no input or no output files, the task does not start: it cleans up, records the error and
// finishes, so m_onTerminate still fires, and the caller gets false. Otherwise the state flags are
// reset for a fresh run.
bool TCustomTranscoder::prepareStart() {
    if (m_outputFiles.empty() || m_inputFiles.empty()) {
        const char* message = m_outputFiles.empty() ? "At least one output file must be specified"
                                                    : "At least one input file must be specified";
        cleanUp();
        recordError(message);
        finish();
        return false;
    }
    m_working = true;
    m_stopRequested = false;
    m_finished = false;
    m_terminated = false;
    return true;
}

void TCustomTranscoder::StopTask(bool wait) {
    // While working, the stop is only requested; convert ends the run itself, and with wait the
    // caller blocks until the worker's flag is set.
    if (m_working) {
        RequestStop();
        if (wait) {
            waitFor(m_workerDone);
        }
    } else if (!m_terminated && !m_terminator.joinable()) {
        {
            TEngineLockGuard lock(m_threadMutex);
            m_terminatorDone = false;
        }
        m_terminator = std::thread([this] {
            finish();
            TEngineLockGuard lock(m_threadMutex);
            m_terminatorDone = true;
            m_threadDone.notify_all();
        });
        if (wait) {
            waitFor(m_terminatorDone);
        }
    }
}

// Returns once the given flag, read under m_threadMutex, is true. On the main thread the mutex is
// released around each pump so the worker can take it to set the flag. The wait is also bounded to
// 20 ms, so pumping repeats while the worker needs the main thread.
void TCustomTranscoder::waitFor(const bool& done) {
    IMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    const bool pump = dispatcher != nullptr && dispatcher->isMainThread();
    std::unique_lock lock(m_threadMutex);
    while (!done) {
        if (pump) {
            // A worker may be waiting for the main thread to run its event.
            lock.unlock();
            dispatcher->pump();
            lock.lock();
            m_threadDone.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        } else {
            m_threadDone.wait(lock, [&] { return done; });
        }
    }
}

// The scaler's flags string is allocated by av_opt_get, so it is copied into the setup before
// av_free. If the option cannot be read, ScalerFlags keeps its initial value.
TConversionSetup TCustomTranscoder::conversionSetup() {
    TConversionSetup setup{m_pending,       m_inputFiles,       m_outputFiles,  m_join,
                           std::nullopt,    m_totalDuration,    m_progressInterval,
                           m_inlineStages};
    std::uint8_t* flags = nullptr;
    if (av().util.av_opt_get(m_contexts.Scaler.get(), "sws_flags", 0, &flags) >= 0) {
        setup.ScalerFlags = reinterpret_cast<char*>(flags);
        av().util.av_free(flags);
    }
    return setup;
}

// Returns whether a progress handler was set and called.
bool TCustomTranscoder::ReportProgress(const TTaskProgress& progress) {
    if (!m_onProgress) {
        return false;
    }
    m_onProgress(*this, progress);
    return true;
}

// Each stage has its own try block, so a failure in transcoding or codec closing still lets
// clean-up and finish run, and every error is recorded. m_finished becomes true only when
// Transcode returns without a stop having been requested.
void TCustomTranscoder::convert() {
    try {
        m_conversion =
            std::make_unique<TConversion>(static_cast<IConversionTask&>(*this), conversionSetup());
        m_conversion->Transcode();
        m_finished = !m_stopRequested;
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    try {
        if (m_conversion) {
            m_conversion->CloseCodecs();
        }
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    try {
        cleanUp();
    } catch (const std::exception& error) {
        recordError(error.what());
    }
    finish();
}

// The conversion is destroyed before the output contexts are closed.
void TCustomTranscoder::cleanUp() {
    m_conversion.reset();
    releasePreviewer();
    for (TOutputFile& output : m_outputFiles) {
        output.Streams.clear();
        // A write that failed (a full disk) left a file without its end: never a finished one.
        const bool broken =
            output.Context && output.Context->pb != nullptr && output.Context->pb->error < 0;
        const bool playable = output.Playable();
        output.Context.reset(); // closes the file
        // An output that is not complete with content in every stream (its encoder failed to
        // open, the task never ran, nothing decoded, a stop before the first picture) would only
        // confuse; the rest is kept, even when stopped early, and gets its name now.
        struct stat info {};
        const bool regular = ::stat(output.WorkName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // A WorkName that differs from FileName means the output was written under a working name.
        // A broken file written under its final name is kept, while a broken working file is
        // removed.
        const bool partial = output.WorkName != output.FileName;
        if (!playable || (broken && partial)) {
            if (regular) {
                ::unlink(output.WorkName.c_str());
            }
        } else if (partial && regular &&
                   !RenameWithoutReplacing(output.WorkName, output.FileName)) {
            recordError(output.FileName +
                        ": the name was taken while the conversion ran; the "
                        "output is kept as " +
                        output.WorkName);
        }
        ReleaseClaimLock(output.WorkName);
    }
    // Both lists are emptied, so a later start needs new files or prepareStart fails.
    m_outputFiles.clear();
    m_inputFiles.clear();
}

// The flags are set before the handler runs, so m_onTerminate already sees the task as stopped and
// terminated.
void TCustomTranscoder::finish() {
    m_working = false;
    m_terminated = true;
    if (m_onTerminate) {
        m_onTerminate(*this);
    }
}

} // namespace kestrel
