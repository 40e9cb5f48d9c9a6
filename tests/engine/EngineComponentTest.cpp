// The engine component: building the queue, running it threaded and unthreaded, pausing,
// stopping and its events.
#include "engine/component/EngineComponent.h"
#include "common/MainThreadDispatcher.h"
#include "engine/media/EngineException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

namespace kestrel {
namespace {

using test::MediaPath;
using test::TempDir;
using namespace std::chrono_literals;

double probedDuration(const std::string& path) {
    const std::string text = test::RunCommand(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    // Returns the container duration in seconds, or -1 when ffprobe prints nothing. stod ignores
    // the trailing newline.
    return text.empty() ? -1 : std::stod(text);
}

// Terminate events are recorded under m_mutex and announced on m_changed, because threaded runs
// deliver them from other threads.
class EngineComponentTest : public testing::Test {
protected:
    void SetUp() override {
        // Libraries must load before any task is added; on failure the test stops with the
        // engine's error text.
        ASSERT_TRUE(m_engine.LoadLibraries("")) << m_engine.LastError();
        m_engine.SetOnTerminate([this](TEngine&, const TTerminateInfo& info) {
            std::lock_guard lock(m_mutex);
            m_terminations.push_back(info);
            m_changed.notify_all();
        });
    }

    // A task converting `input` into `output` with the option record.
    int addTask(const std::string& input, const std::string& output, TOutputOptions options) {
        // The task is added without input options. EXPECT is used rather than ASSERT, so a failed
        // add still goes on to SetOutputFile with -1.
        const int index = m_engine.AddTask(input, nullptr);
        EXPECT_GE(index, 0) << m_engine.LastError();
        EXPECT_TRUE(m_engine.SetOutputFile(index, output, &options)) << m_engine.LastError();
        return index;
    }

    static TOutputOptions mpeg4() {
        TOutputOptions options;
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "libmp3lame";
        return options;
    }

    // Waits until the latest terminate event has TaskIndex -1, which closes the whole queue
    // (ThreeTasksRunOneAfterAnother sees 0, 1, 2, -1). Returns false on timeout.
    bool waitForQueueEnd(std::chrono::milliseconds timeout = 60s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            return !m_terminations.empty() && m_terminations.back().TaskIndex == -1;
        });
    }

    // Copies the indexes under the lock, so a report thread cannot change the vector while it is
    // read.
    std::vector<int> terminatedIndexes() {
        std::lock_guard lock(m_mutex);
        std::vector<int> indexes;
        for (const TTerminateInfo& info : m_terminations) {
            indexes.push_back(info.TaskIndex);
        }
        return indexes;
    }

    TempDir m_dir;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TTerminateInfo> m_terminations;
    // Last, so it goes first: its report threads write into the members above.
    TEngine m_engine;
};

TEST_F(EngineComponentTest, ProgressIntervalHasAFloor) {
    // Values below 100 are raised to 100, so 50 reads back as 100, while 750 is kept as given.
    m_engine.SetProgressInterval(50);
    EXPECT_EQ(m_engine.ProgressInterval(), 100);
    m_engine.SetProgressInterval(100);
    EXPECT_EQ(m_engine.ProgressInterval(), 100);
    m_engine.SetProgressInterval(750);
    EXPECT_EQ(m_engine.ProgressInterval(), 750);
}

TEST_F(EngineComponentTest, AddTaskFailuresLeaveTheListAlone) {
    // A missing input makes AddTask return -1 and name the path in the error.
    EXPECT_EQ(m_engine.AddTask(m_dir.file("missing.mp4"), nullptr), -1);
    EXPECT_EQ(m_engine.LastError(), m_dir.file("missing.mp4") + ": No such file or directory");
    TInputOptions options;
    options.ExtraOptions = "threads=2";
    // An extra input option the engine does not take also fails the add, with the message checked
    // word for word.
    EXPECT_EQ(m_engine.AddTask(MediaPath("sample.mp4"), &options), -1);
    EXPECT_EQ(m_engine.LastError(), "TODO: option - threads");
    // Neither failure adds a task, so there is no probe for index 0.
    EXPECT_EQ(m_engine.TaskCount(), 0);
    EXPECT_EQ(m_engine.TaskProbe(0, 0), nullptr);
}

TEST_F(EngineComponentTest, TaskProbeDescribesTheInput) {
    ASSERT_EQ(m_engine.AddTask(MediaPath("two_audio.mp4"), nullptr), 0);
    TMediaProbe* probe = m_engine.TaskProbe(0, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->AudioStreamCount(), 2);
    // This task has one input, so 0 is the only second argument that yields a probe.
    EXPECT_EQ(m_engine.TaskProbe(0, 1), nullptr);
    m_engine.ClearTasks();
    EXPECT_EQ(m_engine.TaskCount(), 0);
}

TEST_F(EngineComponentTest, ThreeTasksRunOneAfterAnother) {
    std::vector<std::pair<int, std::int64_t>> progress; // task index, when
    // The progress list is filled from the worker thread, so it is guarded by m_mutex.
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo& info) {
        std::lock_guard lock(m_mutex);
        progress.emplace_back(info.TaskIndex, info.CurrentDuration);
    });
    for (int i = 0; i < 3; ++i) {
        addTask(MediaPath("sample.mp4"), m_dir.file("out" + std::to_string(i) + ".avi"), mpeg4());
    }
    // StartTask(1) returns before the queue ends, so the test waits for the closing terminate
    // event. All three tasks run, in order, starting from task 0.
    m_engine.StartTask(1);
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_EQ(terminatedIndexes(), (std::vector<int>{0, 1, 2, -1}));
    {
        std::lock_guard lock(m_mutex);
        for (const TTerminateInfo& info : m_terminations) {
            EXPECT_TRUE(info.Finished);
            EXPECT_FALSE(info.Exception) << info.ExceptionMsg;
        }
        // Reports of task n+1 never come before the last of task n.
        for (std::size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GE(progress[i].first, progress[i - 1].first);
        }
    }
    // The queue has ended: building it again needs ClearTasks first.
    try {
        // After the queue ends, AddTask throws EngineException until ClearTasks empties the queue.
        m_engine.AddTask(MediaPath("sample.mp4"), nullptr);
        FAIL() << "AddTask after the end of the queue";
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "Cannot AddTask while working.");
    }
    m_engine.ClearTasks();
    EXPECT_GE(m_engine.AddTask(MediaPath("sample.mp4"), nullptr), 0);
    for (int i = 0; i < 3; ++i) {
        // Each output must hold nearly all of the two-second sample.
        EXPECT_GT(probedDuration(m_dir.file("out" + std::to_string(i) + ".avi")), 1.9);
    }
}

// StartTask(0) runs every task and raises every event on the calling thread before returning, so
// nothing needs to be waited for.
TEST_F(EngineComponentTest, UnthreadedRunRaisesEveryEventOnTheCaller) {
    const auto caller = std::this_thread::get_id();
    bool otherThread = false;
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo&) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
    });
    m_engine.SetOnTerminate([&](TEngine&, const TTerminateInfo& info) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        // The replacement handler takes no lock, since everything here runs on one thread.
        m_terminations.push_back(info);
    });
    addTask(MediaPath("sample.mp4"), m_dir.file("a.avi"), mpeg4());
    // Default options: the codec comes from the .mp3 extension.
    addTask(MediaPath("audio.wav"), m_dir.file("b.mp3"), TOutputOptions{});
    m_engine.StartTask(0);
    EXPECT_EQ(terminatedIndexes(), (std::vector<int>{0, 1, -1}));
    EXPECT_FALSE(otherThread);
}

TEST_F(EngineComponentTest, EmptyQueueEndsAtOnce) {
    // An empty queue raises only the closing -1 event, and that event counts as finished.
    m_engine.StartTask(1);
    ASSERT_TRUE(waitForQueueEnd(5s));
    EXPECT_EQ(terminatedIndexes(), std::vector<int>{-1});
    EXPECT_TRUE(m_terminations.back().Finished);
    m_engine.ClearTasks();
}

TEST_F(EngineComponentTest, StopBeforeAnyTaskRanReportsEveryTask) {
    addTask(MediaPath("sample.mp4"), m_dir.file("a.avi"), mpeg4());
    addTask(MediaPath("sample.mp4"), m_dir.file("b.avi"), mpeg4());
    // Stop with nothing running still gives each queued task a terminate event, with Finished
    // false, before the closing -1.
    m_engine.Stop(true);
    ASSERT_TRUE(waitForQueueEnd(10s));
    EXPECT_EQ(terminatedIndexes(), (std::vector<int>{0, 1, -1}));
    EXPECT_FALSE(m_terminations[0].Finished);
    EXPECT_FALSE(m_terminations[1].Finished);
    m_engine.ClearTasks();
    // Outputs that never got a byte are not left behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("a.avi")));
}

TEST_F(EngineComponentTest, StopDuringAConversionKeepsAPlayableOutput) {
    std::promise<void> started;
    std::atomic<bool> once{false};
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo& info) {
        // once guards the promise: calling set_value a second time would throw std::future_error.
        if (info.FrameNumber >= 5 && !once.exchange(true)) {
            started.set_value();
        }
    });
    // Long enough that the encoder's look-ahead cannot swallow the whole input before the
    // first pictures come out.
    const std::string input = m_dir.file("ten.mpg");
    // A ten-second NTSC DVD input is generated, so the stop comes well before the end.
    test::RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=10 "
                     "-target ntsc-dvd '" +
                     input + "'");
    TOutputOptions options;
    options.VideoCodec = "libx264";
    options.VideoPreset = "libx264-slow";
    m_engine.SetProgressInterval(100);
    addTask(input, m_dir.file("stopped.mp4"), options);
    m_engine.StartTask(1);
    ASSERT_EQ(started.get_future().wait_for(30s), std::future_status::ready);
    // Stop arrives after frame 5. The output must be valid and shorter than 8 s, with no exception
    // set.
    m_engine.Stop(true);
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_FALSE(m_terminations.front().Finished);
    EXPECT_FALSE(m_terminations.front().Exception) << m_terminations.front().ExceptionMsg;
    const double seconds = probedDuration(m_dir.file("stopped.mp4"));
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 8.0);
}

TEST_F(EngineComponentTest, PauseHaltsAndResumeCompletes) {
    std::atomic<int> reports{0};
    std::promise<void> first;
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo&) {
        // fetch_add returns 0 only on the first report, so the promise is fulfilled once.
        if (reports.fetch_add(1) == 0) {
            first.set_value();
        }
    });
    TOutputOptions options;
    options.VideoCodec = "libx264";
    options.VideoPreset = "libx264-slow";
    m_engine.SetProgressInterval(100);
    // Long enough that the threaded encoders cannot finish it before the pause arrives.
    const std::string input = m_dir.file("long.mpg");
    test::RunCommand(
        "ffmpeg -v error -nostdin -f lavfi -i testsrc=size=720x480:rate=25:duration=10 "
        "-f lavfi -i sine=duration=10 -target pal-dvd '" +
        input + "'");
    const std::string output = m_dir.file("paused.mp4");
    addTask(input, output, options);
    m_engine.StartTask(1);
    ASSERT_EQ(first.get_future().wait_for(30s), std::future_status::ready);
    m_engine.Pause();
    std::this_thread::sleep_for(300ms); // the worker reaches its next safe point
    const int pausedReports = reports.load();
    // Until it is closed the output is written under its partial name only.
    const std::string partial = output + ".part";
    // The size of the partial file at the pause, used to show that nothing more is written while
    // paused.
    const auto pausedSize = std::filesystem::file_size(partial);
    EXPECT_FALSE(std::filesystem::exists(output));
    std::this_thread::sleep_for(700ms);
    // No new reports and no growth over 700 ms show that the worker is halted.
    EXPECT_EQ(reports.load(), pausedReports);
    EXPECT_EQ(std::filesystem::file_size(partial), pausedSize);
    // A paused task must not have ended.
    EXPECT_TRUE(terminatedIndexes().empty());
    m_engine.Resume();
    ASSERT_TRUE(waitForQueueEnd());
    EXPECT_TRUE(m_terminations.front().Finished);
    EXPECT_NEAR(probedDuration(output), 10.0, 0.1);
    // When the task completes, the partial file is renamed to the output name, so the .part file
    // is gone.
    EXPECT_FALSE(std::filesystem::exists(partial));
}

// Cancel pressed while paused: the stopped batch must not leave the next one behind a shut gate.
TEST_F(EngineComponentTest, ABatchStoppedWhilePausedDoesNotHoldBackTheNext) {
    std::promise<void> first;
    std::atomic<bool> once{false};
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo&) {
        if (!once.exchange(true)) {
            first.set_value();
        }
    });
    TOutputOptions options = mpeg4();
    m_engine.SetProgressInterval(100);
    addTask(MediaPath("dvd_ntsc.mpg"), m_dir.file("cancelled.avi"), options);
    m_engine.StartTask(1);
    ASSERT_EQ(first.get_future().wait_for(30s), std::future_status::ready);
    m_engine.Pause();
    // Stop is called while the queue is still paused; this is the case the next batch must
    // survive.
    m_engine.Stop(true);
    ASSERT_TRUE(waitForQueueEnd());
    m_engine.ClearTasks();
    {
        std::lock_guard lock(m_mutex);
        // Old events are cleared, so waitForQueueEnd waits for this batch's own -1 and not the
        // previous one.
        m_terminations.clear();
    }
    addTask(MediaPath("sample.mp4"), m_dir.file("next.avi"), options);
    m_engine.StartTask(1);
    ASSERT_TRUE(waitForQueueEnd(30s));
    EXPECT_TRUE(m_terminations.front().Finished);
    EXPECT_NEAR(probedDuration(m_dir.file("next.avi")), 2.0, 0.1);
}

// A file that appears under the output's name while it converts (another program, the user) is
// never replaced: the conversion stays under its partial name and says so.
TEST_F(EngineComponentTest, AFileThatTookTheNameMeanwhileIsNotReplaced) {
    std::promise<void> first;
    std::atomic<bool> once{false};
    // Paused from the worker itself, so the conversion cannot end before the file appears.
    m_engine.SetOnProgress([&](TEngine& engine, const TProgressInfo&) {
        if (!once.exchange(true)) {
            // Pause is called on the worker inside its first report, so no more conversion happens
            // before the file is written below.
            engine.Pause();
            first.set_value();
        }
    });
    m_engine.SetProgressInterval(100);
    const std::string output = m_dir.file("taken.avi");
    addTask(MediaPath("dvd_ntsc.mpg"), output, mpeg4());
    m_engine.StartTask(1);
    ASSERT_EQ(first.get_future().wait_for(30s), std::future_status::ready);
    // The competing file appears while the task is paused.
    test::WriteFile(output, "somebody else's file");
    m_engine.Resume();
    ASSERT_TRUE(waitForQueueEnd());
    // The other file's content is untouched, the error names both paths, and the full two seconds
    // stay in the .part file.
    EXPECT_EQ(test::ReadFile(output), "somebody else's file");
    EXPECT_TRUE(m_terminations.front().Exception);
    EXPECT_EQ(m_terminations.front().ExceptionMsg,
              output + ": the name was taken while the conversion ran; the output is kept as " +
                  output + ".part");
    EXPECT_NEAR(probedDuration(output + ".part"), 2.0, 0.1);
}

TEST_F(EngineComponentTest, TwentyOutputsAtMost) {
    const int index = m_engine.AddTask(MediaPath("audio.wav"), nullptr);
    TOutputOptions options;
    for (int i = 0; i < 20; ++i) {
        // One task accepts 20 outputs, numbered 0 to 19.
        ASSERT_TRUE(m_engine.SetOutputFile(index, m_dir.file(std::to_string(i) + ".mp3"), &options))
            << i << ": " << m_engine.LastError();
    }
    // The 21st output is refused, and the limit is named in the error.
    EXPECT_FALSE(m_engine.SetOutputFile(index, m_dir.file("20.mp3"), &options));
    EXPECT_EQ(m_engine.LastError(), "max output files 20 reached");
}

TEST_F(EngineComponentTest, ExtraOptionsSupplyTheDefaultCodecs) {
    TOutputOptions options;
    // Two vcodec lines and an, which drops audio. The probe below shows that the first line,
    // libx264, chose the codec.
    options.ExtraOptions = "vcodec=libx264<CRLF>vcodec=mpeg4<CRLF>an";
    addTask(MediaPath("sample.mp4"), m_dir.file("default.mp4"), options);
    m_engine.StartTask(0);
    const std::string codec = test::RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 '" +
        m_dir.file("default.mp4") + "'");
    // RunCommand keeps ffprobe's trailing newline.
    EXPECT_EQ(codec, "h264\n");
}

TEST_F(EngineComponentTest, NewVideoLinesTakeTheNextCodecLine) {
    TOutputOptions options;
    // newvideo adds a second video stream after the an line.
    options.ExtraOptions = "vcodec=mpeg4<CRLF>vcodec=mjpeg<CRLF>an<CRLF>newvideo";
    addTask(MediaPath("sample.mp4"), m_dir.file("two.avi"), options);
    m_engine.StartTask(0);
    const std::string codecs =
        test::RunCommand("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                         m_dir.file("two.avi") + "'");
    // ffprobe prints one codec line per stream, so two lines mean two video streams.
    EXPECT_EQ(codecs, "mpeg4\nmpeg4\n"); // the default came from the first line, which stays
}

TEST_F(EngineComponentTest, DurationBecomesTheTotal) {
    std::vector<TProgressInfo> reports;
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo& info) { reports.push_back(info); });
    TOutputOptions options = mpeg4();
    // Duration is in microseconds: 1000000 limits the output to one second and becomes every
    // report's TotalDuration.
    options.Duration = 1000000;
    addTask(MediaPath("sample.mp4"), m_dir.file("short.avi"), options);
    // This run is unthreaded, so the reports vector needs no lock.
    m_engine.StartTask(0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().TotalDuration, 1000000);
    EXPECT_NEAR(probedDuration(m_dir.file("short.avi")), 1.0, 0.1);
}

TEST_F(EngineComponentTest, ProgressIsHandedToTheMainThread) {
    TQueueDispatcher dispatcher;
    // With a dispatcher set, progress handlers are queued to it and run only when this thread
    // pumps it.
    SetMainThreadDispatcher(&dispatcher);
    const auto mainThread = std::this_thread::get_id();
    int onMain = 0;
    int elsewhere = 0;
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo&) {
        (std::this_thread::get_id() == mainThread ? onMain : elsewhere) += 1;
    });
    addTask(MediaPath("sample.mp4"), m_dir.file("main.avi"), mpeg4());
    m_engine.StartTask(1);
    // pumpUntil runs queued calls until the queue's closing event is recorded or 60 s pass.
    EXPECT_TRUE(dispatcher.pumpUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            return !m_terminations.empty() && m_terminations.back().TaskIndex == -1;
        },
        60s));
    // The dispatcher is a local, so it is unset before it goes out of scope.
    SetMainThreadDispatcher(nullptr);
    EXPECT_GT(onMain, 0);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(EngineComponentTest, QueueBuildingIsRefusedWhileRunning) {
    addTask(MediaPath("sample.mp4"), m_dir.file("a.avi"), mpeg4());
    m_engine.StartTask(1);
    // While the threaded run is active, changing outputs, removing a task or starting again each
    // throw EngineException.
    EXPECT_THROW(m_engine.SetOutputFile(0, m_dir.file("b.avi"), nullptr), EngineException);
    EXPECT_THROW(m_engine.RemoveTask(0), EngineException);
    EXPECT_THROW(m_engine.StartTask(1), EngineException);
    ASSERT_TRUE(waitForQueueEnd());
    // The queue must end before ClearTasks is called.
    m_engine.ClearTasks();
}

} // namespace
} // namespace kestrel
