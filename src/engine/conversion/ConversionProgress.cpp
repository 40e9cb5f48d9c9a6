// The progress figures of a running conversion and the report lines of the log.
#include "Conversion.h"

#include "common/TextUtil.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"

#include <cmath>

namespace kestrel {

// Only the first muxer's size counts; with no muxer yet the size is 0, so the bitrate and size
// figures read 0.
std::int64_t TConversion::outputSize() const {
    return Muxers.empty() ? 0 : Muxers.front().Size();
}

void TConversion::report(int fileIndex, bool final) {
    const TPendingSettings& p = Settings;
    TEngineLogger& log = TEngineLogger::GlobalLogger();
    const std::int64_t size = outputSize();

    // 1e10 marks "no time yet": the earliest positive OutputTime among the outputs wins, so the
    // slowest stream sets the figure (outputs at 12.5 s and 12.3 s give 12.3 s); no positive time,
    // or one under 0.01 s, becomes 0.01 s, which also keeps the bitrate division below finite.
    double currentTime = 1e10;
    for (const TOutputStream& ost : Outputs) {
        if (ost.OutputTime > 0 && ost.OutputTime < currentTime) {
            currentTime = ost.OutputTime;
        }
    }
    if (currentTime >= 1e10 || currentTime < 0.01) {
        currentTime = 0.01;
    }
    // A stream that starts writing late (audio behind the first picture) must not make the
    // figure run backwards.
    currentTime = std::max(currentTime, ReportedTime);
    // Stored as the floor for the next report.
    ReportedTime = currentTime;

    TTaskProgress progress;
    progress.FileIndex = fileIndex;
    std::string line;
    const TOutputStream* video = nullptr;
    for (const TOutputStream& ost : Outputs) {
        if (ost.Spec->Kind == AVMEDIA_TYPE_VIDEO) {
            video = &ost;
            break;
        }
    }
    // With a video output nothing is reported until its first frame is counted, and this holds for
    // a final call too.
    if (video != nullptr) {
        if (video->FrameNumber == 0) {
            return; // nothing to tell before the first picture
        }
        const double elapsed =
            static_cast<double>(av().util.av_gettime_relative() - StartClock) / AV_TIME_BASE;
        progress.FrameNumber = static_cast<int>(video->FrameNumber);
        // Frames per second rounded to the nearest whole (250 frames after 10.2 s give 24.5 + 0.5,
        // so 25); within the first second it stays 0.
        progress.FPS = elapsed > 1 ? static_cast<int>(video->FrameNumber / elapsed + 0.5) : 0;
        progress.Quality = video->EncoderStage ? video->EncoderStage->LastQuality() : -1.0f;
        line = StrFormat("frame=%5d fps=%3d q=", progress.FrameNumber, progress.FPS) +
               FormatFixed(progress.Quality, 1) + (final ? "L " : " ");
    }
    // Bytes to kilobits per second: 1,000,000 bytes after 8 s give 8,000,000 / 8 / 1000 = 1000.
    progress.BitRate = static_cast<float>(static_cast<double>(size) * 8 / currentTime / 1000);
    progress.CurrentSize = size;
    progress.CurrentDuration = static_cast<std::int64_t>(currentTime * AV_TIME_BASE);
    progress.TotalDuration = TotalDuration;

    line += "size=" + FormatFixed(static_cast<double>(size) / 1024, 0) +
            "kB time=" + FormatFixed(currentTime, 2) +
            " bitrate=" + FormatFixed(progress.BitRate, 1) + "kbits/s";
    const int duplicated = Duplicated.load();
    const int dropped = Dropped.load();
    if (duplicated != 0 || dropped != 0) {
        line += StrFormat(" dup=%d drop=%d", duplicated, dropped);
    }

    // When a listener takes the report, the line is still logged, but only when dup or drop
    // changed since the previous report; with no listener it is logged every time at Verbose above
    // 0, or only for the final report at Verbose 0.
    if (Task.ReportProgress(progress)) {
        const bool syncChanged = duplicated != ReportedDuplicated || dropped != ReportedDropped;
        if (syncChanged && p.Verbose >= 0) {
            log.Log(Task.LogSender(), TLogLevel::llVerbose, line);
        }
    } else if (p.Verbose >= 0 && (p.Verbose > 0 || final)) {
        log.Log(Task.LogSender(), TLogLevel::llVerbose, line);
    }
    // Updated whether or not the line was logged, so each change of dup or drop is logged once.
    ReportedDuplicated = duplicated;
    ReportedDropped = dropped;

    if (final && p.Verbose >= 0) {
        const double payload = static_cast<double>(VideoBytes + AudioBytes + HeaderBytes);
        // Muxing overhead in percent of the encoded payload: 1,050,000 bytes written for 1,000,000
        // of payload give 5; no payload gives 0.
        const double overhead =
            payload > 0 ? (static_cast<double>(size) - payload) * 100 / payload : 0;
        log.Log(Task.LogSender(), TLogLevel::llVerbose,
                "video:" + FormatFixed(static_cast<double>(VideoBytes) / 1024, 0) +
                    "kB audio:" + FormatFixed(static_cast<double>(AudioBytes) / 1024, 0) +
                    "kB global headers:" + FormatFixed(static_cast<double>(HeaderBytes) / 1024, 0) +
                    "kB muxing overhead " + FormatFixed(overhead, 6) + "%\r\n");
    }
}

} // namespace kestrel
