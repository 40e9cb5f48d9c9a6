/*
 * Builds the progress figures and log lines of a running conversion from counters that other
 * threads update. The constructor keeps references to the task, settings and counters. Start
 * records the muxers and the start clock, and must come before Report. Each Report takes the
 * current time from the stream times and the size from the first muxer. It then hands a
 * TTaskProgress to the task and decides from the verbosity whether to log the line. The final
 * report adds a byte breakdown.
 */
#include "ProgressReporter.h"

#include "common/TextUtil.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <algorithm>

namespace kestrel {

TProgressReporter::TProgressReporter(IConversionTask& task, const TPendingSettings& settings,
                                     const TConversionCounters& counters,
                                     std::int64_t totalDuration)
    : m_task(task), m_settings(settings), m_counters(counters), m_totalDuration(totalDuration) {}

void TProgressReporter::Start(const std::vector<TMuxNode*>& muxers) {
    m_muxers = muxers;
    m_startClock = av().util.av_gettime_relative();
}

std::int64_t TProgressReporter::OutputSize() const {
    return m_muxers.empty() ? 0 : m_muxers.front()->Muxer().Size();
}

void TProgressReporter::Report(int fileIndex, bool final) {
    const TPendingSettings& p = m_settings;
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    const std::int64_t size = OutputSize();

    // The smallest positive stream time wins, and 1e10 marks that none was positive. The result is
    // clamped to at least 0.01 s so the bitrate division below never divides by zero.
    double currentTime = 1e10;
    for (const TStreamCounters& stream : m_counters.Streams) {
        const double time = stream.Time;
        if (time > 0 && time < currentTime) {
            currentTime = time;
        }
    }
    if (currentTime >= 1e10 || currentTime < 0.01) {
        currentTime = 0.01;
    }
    // A stream that starts writing late (audio behind the first picture) must not make the
    // figure run backwards.
    currentTime = std::max(currentTime, m_reportedTime);
    m_reportedTime = currentTime;

    TTaskProgress progress;
    progress.FileIndex = fileIndex;
    std::string line;
    const auto video = std::find_if(
        m_counters.Streams.begin(), m_counters.Streams.end(),
        [](const TStreamCounters& stream) { return stream.Kind == AVMEDIA_TYPE_VIDEO; });
    // Only the first video stream is described. Without any video stream the report still goes on,
    // but a video stream with no frames yet stops it.
    if (video != m_counters.Streams.end()) {
        const std::int64_t frames = video->Frames;
        if (frames == 0) {
            return; // nothing to tell before the first picture
        }
        const double elapsed =
            static_cast<double>(av().util.av_gettime_relative() - m_startClock) / AV_TIME_BASE;
        progress.FrameNumber = static_cast<int>(frames);
        // FPS is reported only after one second has passed, rounded to nearest. Example: 100
        // frames in 4 s gives 25.
        progress.FPS =
            elapsed > 1 ? static_cast<int>(static_cast<double>(frames) / elapsed + 0.5) : 0;
        progress.Quality = video->Quality;
        line = StrFormat("frame=%5d fps=%3d q=", progress.FrameNumber, progress.FPS) +
               FormatFixed(progress.Quality, 1) + (final ? "L " : " ");
    }
    // Kilobits per second from bytes. Example: 500,000 bytes at 10 s gives 500,000 × 8 / 10 / 1000
    // = 400.
    progress.BitRate = static_cast<float>(static_cast<double>(size) * 8 / currentTime / 1000);
    progress.CurrentSize = size;
    progress.CurrentDuration = static_cast<std::int64_t>(currentTime * AV_TIME_BASE);
    progress.TotalDuration = m_totalDuration;

    line += "size=" + FormatFixed(static_cast<double>(size) / 1024, 0) +
            "kB time=" + FormatFixed(currentTime, 2) +
            " bitrate=" + FormatFixed(progress.BitRate, 1) + "kbits/s";
    const int duplicated = m_counters.Duplicated;
    const int dropped = m_counters.Dropped;
    if (duplicated != 0 || dropped != 0) {
        line += StrFormat(" dup=%d drop=%d", duplicated, dropped);
    }

    // When the task accepts the progress, the line is logged only if the dup or drop counts
    // changed since the last report. Otherwise it is logged every time at Verbose above 0, and
    // only the final one at Verbose 0.
    if (m_task.ReportProgress(progress)) {
        const bool syncChanged = duplicated != m_reportedDuplicated || dropped != m_reportedDropped;
        if (syncChanged && p.Verbose >= 0) {
            log.Log(m_task.LogSender(), TLogLevel::llVerbose, line);
        }
    } else if (p.Verbose >= 0 && (p.Verbose > 0 || final)) {
        log.Log(m_task.LogSender(), TLogLevel::llVerbose, line);
    }
    m_reportedDuplicated = duplicated;
    m_reportedDropped = dropped;

    if (final && p.Verbose >= 0) {
        const double payload = static_cast<double>(m_counters.VideoBytes + m_counters.AudioBytes +
                                                   m_counters.HeaderBytes);
        // Overhead is the output size beyond the payload as a percentage. Example: 1,100 kB
        // against 1,000 kB of payload is 10%. It is 0 when nothing was counted.
        const double overhead =
            payload > 0 ? (static_cast<double>(size) - payload) * 100 / payload : 0;
        log.Log(
            m_task.LogSender(), TLogLevel::llVerbose,
            "video:" + FormatFixed(static_cast<double>(m_counters.VideoBytes) / 1024, 0) +
                "kB audio:" + FormatFixed(static_cast<double>(m_counters.AudioBytes) / 1024, 0) +
                "kB global headers:" +
                FormatFixed(static_cast<double>(m_counters.HeaderBytes) / 1024, 0) +
                "kB muxing overhead " + FormatFixed(overhead, 6) + "%\r\n");
    }
}

} // namespace kestrel
