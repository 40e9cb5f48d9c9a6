/*
 * Drives a running graph from the reading thread. The constructor allocates the one reused packet
 * and installs a hook that makes every worker refuse hand-overs on the first failure. Run starts
 * the workers, then reads packets one at a time from the file whose output lags most. It next ends
 * the demuxers and finishes the workers, and finally raises any recorded failure. In join mode
 * only the current input file is read, and the next one continues at the time the previous one's
 * output reached.
 */
#include "Scheduler.h"

#include "engine/media/EngineException.h"
#include "engine/media/MediaApi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace kestrel {

TScheduler::TScheduler(TGraph& graph, TSchedulerSetup setup)
    : m_graph(graph), m_setup(setup), m_files(graph.Demuxers().size()),
      m_packet(av().codec.av_packet_alloc()) {
    if (!m_packet) {
        throw EngineException("av_mallocz fail");
    }
    // A worker's failure makes every thread refuse further hand-overs, which ends this thread's
    // reading with TRefused.
    m_setup.Failures.SetOnFirst([this] {
        for (TWorker* worker : m_graph.Threads()) {
            worker->Refuse();
        }
    });
}

TScheduler::~TScheduler() {
    abort();
    // Removes the hook so a later failure does not call into this object.
    m_setup.Failures.SetOnFirst(nullptr);
}

// Workers are aborted on every path before the first recorded failure is raised; an exception of
// another kind propagates after the abort.
void TScheduler::Run() {
    for (TWorker* worker : m_graph.Threads()) {
        worker->Start();
    }
    try {
        readLoop();
        finish();
    } catch (const TRefused&) {
        // A thread's failure refused the hand-over: raised below.
    } catch (...) {
        abort();
        throw;
    }
    abort();
    m_setup.Failures.RaiseFirst();
}

void TScheduler::readLoop() {
    const TPendingSettings& p = m_setup.Nodes.Settings;
    IConversionTask& task = m_setup.Nodes.Task;
    std::int64_t lastReport = av().util.av_gettime_relative();
    // Reading also stops at a frame limit, once no file has anything left, at the size limit, or
    // at the first end when Shortest is set.
    while (!task.StopRequested() && !m_setup.Failures.Any()) {
        task.WaitAtSafePoint();
        if (task.StopRequested()) {
            break;
        }
        int fileIndex = -1;
        double smallest = 1e10;
        bool frameLimitReached = false;
        for (const TGraph::TOutputSource& output : m_graph.Outputs()) {
            // In join mode each output reads its source in the current file, and otherwise its
            // only source.
            const auto [file, stream] =
                output.Sources[m_setup.Join ? static_cast<std::size_t>(m_currentFile) : 0];
            const TFileState& state = m_files[static_cast<std::size_t>(file)];
            const TDemuxNode::TStreamState& read =
                m_graph.Demuxers()[static_cast<std::size_t>(file)]->Stream(stream);
            // Streams past the recording time, and files that are waiting or ended, are skipped.
            if (read.PastRecording || state.NoPacket || state.EndOfFile ||
                (m_setup.Join && file != m_currentFile)) {
                continue;
            }
            // One output reaching its frame cap stops all reading.
            if (output.Counters->Frames >= output.Counters->MaxFrames) {
                frameLimitReached = true;
                break;
            }
            // The file behind the lowest time is read next, so streams advance together. Example:
            // outputs at 3.2 s and 2.9 s mean the file feeding the 2.9 s one is read.
            const double time = p.InputSync ? static_cast<double>(read.Clock.Pts) / AV_TIME_BASE
                                            : output.Counters->Time.load();
            if (time < smallest) {
                smallest = time;
                fileIndex = file;
            }
        }
        if (frameLimitReached) {
            break;
        }
        // In join mode, nothing to read while the current file has ended moves on to the next
        // file, or stops after the last.
        if (fileIndex < 0 && m_setup.Join &&
            m_files[static_cast<std::size_t>(m_currentFile)].EndOfFile) {
            if (switchInput()) {
                continue;
            }
            break;
        }
        // When some file only had no packet ready, the flags are cleared and reading retries after
        // 10 ms. When none was waiting, every file has ended.
        if (fileIndex < 0) {
            bool waiting = false;
            for (TFileState& file : m_files) {
                waiting = waiting || file.NoPacket;
                file.NoPacket = false;
            }
            if (!waiting) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // 0 means no limit, and only the first output's size is compared.
        if (p.LimitFileSize != 0 &&
            m_setup.Progress.OutputSize() > static_cast<std::int64_t>(p.LimitFileSize)) {
            break;
        }
        TFileState& file = m_files[static_cast<std::size_t>(fileIndex)];
        const TDemuxNode::TRead read =
            m_graph.Demuxers()[static_cast<std::size_t>(fileIndex)]->ReadOne(m_packet.get(),
                                                                             m_readError);
        if (read == TDemuxNode::TRead::Again) {
            file.NoPacket = true;
            continue;
        }
        if (read == TDemuxNode::TRead::End) {
            file.EndOfFile = true;
            if (p.Shortest && !m_setup.Join) {
                break;
            }
            continue;
        }
        // A packet read from one file lets every waiting file be tried again.
        for (TFileState& each : m_files) {
            each.NoPacket = false;
        }
        m_graph.Inbox().Drain();
        const std::int64_t now = av().util.av_gettime_relative();
        if (now - lastReport > m_setup.ProgressInterval) {
            m_setup.Progress.Report(fileIndex, false);
            lastReport = now;
        }
    }
}

// Returns false at the last input. The ended input's demuxer is ended without the final flag, and
// each worker is synced so the outputs' times are complete. The next input then continues at the
// largest of them. Example: 12.5 s gives Continue(12,500,000).
bool TScheduler::switchInput() {
    if (m_currentFile + 1 >= static_cast<int>(m_files.size())) {
        return false;
    }
    // The ended input's decoders drain into the paths the next one takes over; its time is
    // known once every thread has handled what came before.
    m_graph.Demuxers()[static_cast<std::size_t>(m_currentFile)]->End(false);
    for (TWorker* worker : m_graph.Threads()) {
        worker->Sync();
    }
    m_graph.Inbox().Drain();
    double end = 0;
    for (const TGraph::TOutputSource& output : m_graph.Outputs()) {
        end = std::max(end, output.Counters->Time.load());
    }
    ++m_currentFile;
    // The next input's time stamps continue where this one's output ended.
    m_graph.Demuxers()[static_cast<std::size_t>(m_currentFile)]->Continue(
        std::llround(end * AV_TIME_BASE));
    return true;
}

void TScheduler::finish() {
    if (m_setup.Failures.Any()) {
        return;
    }
    // In join mode the earlier inputs were ended in switchInput, so only the current one gets the
    // final end.
    if (m_setup.Join) {
        m_graph.Demuxers()[static_cast<std::size_t>(m_currentFile)]->End(true);
    } else {
        for (auto& demux : m_graph.Demuxers()) {
            demux->End(true);
        }
    }
    // The inbox is drained after each worker finishes and once more at the end.
    for (TWorker* worker : m_graph.Threads()) {
        worker->Finish();
        m_graph.Inbox().Drain();
    }
    m_graph.Inbox().Drain();
}

// Every worker refuses new hand-overs before any of them is finished.
void TScheduler::abort() {
    const std::vector<TWorker*> threads = m_graph.Threads();
    for (TWorker* worker : threads) {
        worker->Refuse();
    }
    for (TWorker* worker : threads) {
        worker->Finish();
    }
}

} // namespace kestrel
