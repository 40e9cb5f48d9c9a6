// The batch session on real conversions, driven the way kestrel-cli drives it (a queue dispatcher
// pumped by the main thread): reports in task order whatever order the tasks end in, a stop, a
// pause left out of the working time, and a shutdown that tells no summary.
#include "session/BatchSession.h"
#include "common/MainThreadDispatcher.h"
#include "Mp4Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace kestrel {
namespace {

using Clock = std::chrono::steady_clock;

// What the session told, in order: "started 0", "progress 0", "ended 0", "summary".
struct TTold {
    std::vector<std::string> Events;
    std::vector<TTaskReport> Reports;
    std::optional<TBatchSummary> Summary;
    std::vector<int> Arrived; // the engine's task reports in the order they came
};

class BatchSessionTest : public testing::Test {
protected:
    void SetUp() override {
        SetMainThreadDispatcher(&m_dispatcher);
        ASSERT_TRUE(m_engine.LoadLibraries("")) << m_engine.LastError();
        test::WriteMp4Profile(m_dir);
        m_session = std::make_unique<TBatchSession>(m_engine, events());
        m_engine.SetOnProgress(
            [this](TEngine&, const TProgressInfo& info) { m_session->Progress(info); });
        m_engine.SetOnTerminate([this](TEngine&, const TTerminateInfo& info) {
            if (info.TaskIndex >= 0) {
                std::lock_guard lock(m_arrivedMutex);
                m_told.Arrived.push_back(info.TaskIndex);
            }
            m_session->Terminated(info);
        });
    }

    void TearDown() override {
        m_engine.Stop(true);
        m_engine.SetOnProgress(nullptr);
        m_engine.SetOnTerminate(nullptr);
        m_engine.ClearTasks();
        SetMainThreadDispatcher(nullptr);
    }

    TSessionEvents events() {
        TSessionEvents events;
        events.Started = [this](int index) { tell("started", index); };
        events.Progress = [this](const TSessionProgress& progress) {
            tell("progress", progress.Index);
            if (m_onProgress) {
                m_onProgress(progress);
            }
        };
        events.TaskEnded = [this](const TTaskReport& report) {
            tell("ended", report.Index);
            m_told.Reports.push_back(report);
        };
        events.Ended = [this](const TBatchSummary& summary) {
            m_told.Events.push_back("summary");
            m_told.Summary = summary;
        };
        return events;
    }

    void tell(const char* what, int index) {
        const std::string event = std::string(what) + " " + std::to_string(index);
        // Progress repeats; one line per stretch of it is enough to read the order.
        if (m_told.Events.empty() || m_told.Events.back() != event) {
            m_told.Events.push_back(event);
        }
    }

    // A clip of that many seconds with sound, made here.
    std::string clip(const std::string& name, int seconds) {
        const std::string target = m_dir.file(name);
        test::RunCommand("ffmpeg -v error -nostdin -f lavfi -i testsrc=size=320x240:rate=25:"
                         "duration=" +
                         std::to_string(seconds) +
                         " -f lavfi -i sine=duration=" + std::to_string(seconds) +
                         " -c:v libx264 -preset ultrafast -c:a aac '" + target + "'");
        return target;
    }

    std::vector<TBatchTask> build(const std::vector<std::string>& files) {
        TBatchBuilder builder(m_engine, m_store, 5, m_dir.file("out"), m_messages);
        int row = 0;
        for (const std::string& file : files) {
            TlvFilesRecord record;
            record.SourceFile = file;
            EXPECT_EQ(builder.AddFile(row++, record), std::nullopt) << file;
        }
        return builder.Tasks();
    }

    // Runs the session as kestrel-cli does, until it tells the batch's end; between pumps, the
    // test's own step (a stop, a pause), never inside a handler a worker waits for.
    void run(std::vector<TBatchTask> tasks, int jobs, const std::function<void()>& between = {}) {
        m_session->Start(std::move(tasks));
        m_session->StartQueue(jobs);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
        while (!m_session->DeliverReports()) {
            m_dispatcher.pumpUntil([this] { return m_session->ReportReady(); },
                                   std::chrono::milliseconds(50));
            if (between) {
                between();
            }
            ASSERT_LT(Clock::now(), deadline) << "the batch never ended";
        }
    }

    test::TempDir m_dir;
    TQueueDispatcher m_dispatcher;
    TEngine m_engine;
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
    test::RecordingMessages m_messages;
    std::function<void(const TSessionProgress&)> m_onProgress;
    std::mutex m_arrivedMutex;
    TTold m_told;
    std::unique_ptr<TBatchSession> m_session;
};

std::vector<int> indices(const std::vector<TTaskReport>& reports) {
    std::vector<int> result;
    for (const TTaskReport& report : reports) {
        result.push_back(report.Index);
    }
    return result;
}

// Two jobs: the short second task ends long before the first, yet its end is told after the
// first's, and each task's start comes before its progress and its end.
TEST_F(BatchSessionTest, EndsAreToldInTaskOrderWhateverOrderTheyComeIn) {
    const std::vector<TBatchTask> tasks = build(
        {clip("long.mp4", 20), test::MediaPath("video_only.mp4"), test::MediaPath("sample.mp4")});
    ASSERT_EQ(tasks.size(), 3u);
    run(tasks, 2);
    {
        std::lock_guard lock(m_arrivedMutex);
        ASSERT_EQ(m_told.Arrived.size(), 3u);
        EXPECT_NE(m_told.Arrived.front(), 0) << "the long first task ended first: nothing to order";
    }
    EXPECT_EQ(indices(m_told.Reports), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(m_told.Summary);
    EXPECT_EQ(m_told.Summary->Counts, (TBatchCounts{3, 0, 0}));
    EXPECT_TRUE(m_told.Summary->LastFinished);
    EXPECT_FALSE(m_told.Summary->Cancelled);
    EXPECT_EQ(m_told.Events.back(), "summary");
    for (int index = 0; index < 3; ++index) {
        const auto at = [&](const std::string& event) {
            return std::find(m_told.Events.begin(), m_told.Events.end(),
                             event + " " + std::to_string(index)) -
                   m_told.Events.begin();
        };
        EXPECT_LT(at("started"), at("progress")) << index;
        EXPECT_LT(at("progress"), at("ended")) << index;
        const TTaskReport& report = m_told.Reports[static_cast<std::size_t>(index)];
        EXPECT_EQ(report.Outcome, TTaskOutcome::Finished);
        EXPECT_EQ(report.Bytes,
                  static_cast<std::int64_t>(std::filesystem::file_size(tasks[index].Output)));
        EXPECT_GT(report.ElapsedSeconds, 0);
        EXPECT_TRUE(report.Text.empty());
    }
    // The long task's working time is its own, not the batch's.
    EXPECT_LT(m_told.Reports[1].ElapsedSeconds, m_told.Reports[0].ElapsedSeconds);
    EXPECT_EQ(m_engine.TaskCount(), 0) << "the ended batch keeps its tasks";
}

// Stopped part-way: the running task's partial output is told with how far it got, the tasks
// that never ran are skipped, and the summary says the user stopped the batch.
TEST_F(BatchSessionTest, AStopTellsTheCutTaskAndSkipsTheRest) {
    const std::vector<TBatchTask> tasks =
        build({clip("long.mp4", 20), test::MediaPath("sample.mp4"), test::MediaPath("sample.mp4")});
    ASSERT_EQ(tasks.size(), 3u);
    int percent = 0;
    m_onProgress = [&](const TSessionProgress& progress) {
        percent = progress.Texts.Percent.value_or(0);
    };
    bool stopped = false;
    run(tasks, 1, [&] {
        if (!stopped && percent >= 10) {
            stopped = true;
            m_session->Stop(true);
            EXPECT_TRUE(m_told.Reports.empty()) << "a report was told inside the stop's wait";
        }
    });
    ASSERT_TRUE(stopped);
    ASSERT_EQ(indices(m_told.Reports), (std::vector<int>{0, 1, 2}));
    const TTaskReport& cut = m_told.Reports[0];
    EXPECT_EQ(cut.Outcome, TTaskOutcome::Stopped);
    EXPECT_TRUE(cut.End.Ran);
    EXPECT_TRUE(cut.End.OutputKept);
    ASSERT_TRUE(cut.End.Percent);
    EXPECT_GE(*cut.End.Percent, 10);
    EXPECT_EQ(cut.Text, "Cancelled at " + std::to_string(*cut.End.Percent) +
                            " %: the output is incomplete: " + tasks[0].Output);
    for (std::size_t index : {1u, 2u}) {
        const TTaskReport& skipped = m_told.Reports[index];
        EXPECT_EQ(skipped.Outcome, TTaskOutcome::Stopped);
        EXPECT_FALSE(skipped.End.Ran);
        EXPECT_EQ(skipped.Text, "skipped; nothing is written");
        EXPECT_EQ(skipped.ElapsedSeconds, 0);
        EXPECT_EQ(std::count(m_told.Events.begin(), m_told.Events.end(),
                             "started " + std::to_string(index)),
                  0);
    }
    ASSERT_TRUE(m_told.Summary);
    EXPECT_EQ(m_told.Summary->Counts, (TBatchCounts{0, 0, 3}));
    EXPECT_TRUE(m_told.Summary->Cancelled);
    EXPECT_FALSE(m_told.Summary->LastFinished);
}

// A pause holds the conversion and is no working time: the task's elapsed seconds leave it out.
TEST_F(BatchSessionTest, APauseIsLeftOutOfTheWorkingTime) {
    const std::vector<TBatchTask> tasks = build({clip("long.mp4", 6)});
    constexpr auto kPause = std::chrono::milliseconds(1500);
    bool progressed = false;
    m_onProgress = [&](const TSessionProgress&) { progressed = true; };
    bool paused = false;
    const Clock::time_point begun = Clock::now();
    run(tasks, 1, [&] {
        if (progressed && !paused) {
            paused = true;
            m_session->Pause();
            const Clock::time_point from = Clock::now();
            // Pumping, as the program's event loop would: a worker may be handing over.
            while (Clock::now() - from < kPause) {
                m_dispatcher.pumpUntil([] { return false; }, std::chrono::milliseconds(50));
            }
            m_session->Resume();
        }
    });
    const double wall = std::chrono::duration<double>(Clock::now() - begun).count();
    ASSERT_TRUE(paused);
    ASSERT_EQ(m_told.Reports.size(), 1u);
    EXPECT_EQ(m_told.Reports[0].Outcome, TTaskOutcome::Finished);
    EXPECT_LT(m_told.Reports[0].ElapsedSeconds, wall - 1.2);
}

// The owner goes while a task converts: the queue stops at once, and no summary is told to an
// owner that is gone.
TEST_F(BatchSessionTest, AShutdownStopsTheQueueAndTellsNoSummary) {
    const std::vector<TBatchTask> tasks =
        build({clip("long.mp4", 20), test::MediaPath("sample.mp4")});
    bool progressed = false;
    m_onProgress = [&](const TSessionProgress&) { progressed = true; };
    bool shut = false;
    run(tasks, 1, [&] {
        if (progressed && !shut) {
            shut = true;
            m_session->Shutdown();
            EXPECT_FALSE(m_session->Running());
        }
    });
    ASSERT_TRUE(shut);
    EXPECT_EQ(indices(m_told.Reports), (std::vector<int>{0, 1}));
    EXPECT_FALSE(m_told.Summary);
    EXPECT_FALSE(std::filesystem::exists(tasks[1].Output));
}

} // namespace
} // namespace kestrel
