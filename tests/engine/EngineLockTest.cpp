// The engine's lock discipline: handlers that call back into the engine, log lines raised under
// the codec lock while the main thread probes, and the codec lock's own rules.
#include "common/MainThreadDispatcher.h"
#include "engine/component/EngineComponent.h"
#include "engine/media/CodecLock.h"
#include "engine/media/EngineLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace kestrel {
namespace {

using test::MediaPath;
using test::TempDir;
using namespace std::chrono_literals;

// Installs a queue dispatcher on the test's thread for the scope's lifetime.
class ScopedDispatcher {
public:
    ScopedDispatcher() { SetMainThreadDispatcher(&m_dispatcher); }
    ScopedDispatcher(const ScopedDispatcher&) = delete;
    ScopedDispatcher& operator=(const ScopedDispatcher&) = delete;
    ~ScopedDispatcher() { SetMainThreadDispatcher(nullptr); }
    TQueueDispatcher& operator*() { return m_dispatcher; }

private:
    TQueueDispatcher m_dispatcher;
};

class EngineLockTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.LoadLibraries("")) << m_engine.LastError();
        m_engine.SetOnTerminate([this](TEngine&, const TTerminateInfo& info) {
            if (info.TaskIndex == -1) {
                m_queueEnded = true;
            } else if (info.Finished) {
                ++m_finishedTasks;
            }
        });
    }

    void addTask(const std::string& input, const std::string& output,
                 const TOutputOptions& options) {
        const int index = m_engine.AddTask(input, nullptr);
        ASSERT_GE(index, 0) << m_engine.LastError();
        ASSERT_TRUE(m_engine.SetOutputFile(index, output, &options)) << m_engine.LastError();
    }

    TempDir m_dir;
    std::atomic<bool> m_queueEnded{false};
    std::atomic<int> m_finishedTasks{0};
    TEngine m_engine;
};

// A "Preview" check box unticked while pictures arrive: the handler switches the preview off
// from inside the preview event, which must neither hang nor deliver further pictures.
TEST_F(EngineLockTest, PreviewHandlerSwitchingThePreviewOffGetsOnePicture) {
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "on the calling thread");
        ScopedDispatcher dispatcher;
        m_queueEnded = false;
        m_finishedTasks = 0;
        int previews = 0;
        m_engine.SetPreviewBitmap(true);
        m_engine.SetOnPreviewBitmap([&](TEngine& engine, const TPreviewInfo&) {
            ++previews;
            engine.SetPreviewBitmap(false);
        });
        TOutputOptions options;
        options.VideoCodec = "mpeg4";
        options.DisableAudio = true;
        addTask(MediaPath("sample.mp4"), m_dir.file(threaded ? "t.avi" : "u.avi"), options);
        m_engine.StartTask(threaded ? 1 : 0);
        EXPECT_TRUE((*dispatcher).pumpUntil([&] { return m_queueEnded.load(); }, 60s));
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(m_finishedTasks, 1);
        m_engine.ClearTasks();
    }
}

// The user adds a source while a batch runs: libx264 logs while it opens under the codec lock,
// and the main thread probes another file, which takes the same lock, between pumps.
TEST_F(EngineLockTest, ProbingOnTheMainThreadWhileEncodersOpenAndLog) {
    ScopedDispatcher dispatcher;
    TEngineLogger& logger = TEngineLogger::GlobalLogger();
    const TLogLevel oldLevel = logger.LogLevel();
    logger.SetLogLevel(TLogLevel::llInfo);
    logger.SetTriggerEventInMainThread(true);
    std::atomic<int> lines{0};
    logger.SetOnLog([&](TMediaComponent*, std::uint32_t, TLogLevel, const std::string&) {
        EXPECT_TRUE((*dispatcher).isMainThread());
        EXPECT_FALSE(CodecLockHeld());
        ++lines;
    });
    TOutputOptions options;
    options.VideoCodec = "libx264";
    options.AudioCodec = "aac";
    options.ExtraOptions = "preset=ultrafast";
    for (int i = 0; i < 4; ++i) {
        addTask(MediaPath("sample.mp4"), m_dir.file("x264-" + std::to_string(i) + ".mp4"), options);
    }
    m_engine.StartTask(2);
    int probes = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!m_queueEnded && std::chrono::steady_clock::now() < deadline) {
        (*dispatcher).pump();
        TMediaProbe probe;
        EXPECT_TRUE(probe.LoadFile(MediaPath("two_audio.mp4")));
        ++probes;
    }
    logger.SetOnLog(nullptr);
    logger.SetLogLevel(oldLevel);
    EXPECT_TRUE(m_queueEnded);
    EXPECT_EQ(m_finishedTasks, 4);
    EXPECT_GT(probes, 0);
    EXPECT_GT(lines, 0); // libx264 said something while it opened
}

TEST(CodecLockTest, TakingItTwiceOnOneThreadFailsLoudly) {
    TCodecLockGuard lock;
    EXPECT_TRUE(CodecLockHeld());
    EXPECT_THROW(TCodecLockGuard again, std::logic_error);
}

TEST(CodecLockTest, DeferredWorkRunsAfterReleaseInOrder) {
    std::vector<std::string> done;
    {
        TCodecLockGuard lock;
        DeferUntilCodecLockReleased([&] { done.push_back(CodecLockHeld() ? "held" : "first"); });
        DeferUntilCodecLockReleased([&] { done.push_back("second"); });
        EXPECT_TRUE(done.empty());
    }
    DeferUntilCodecLockReleased([&] { done.push_back("at once"); });
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second", "at once"}));
}

TEST(CodecLockTest, AnotherThreadWaitsForTheHolder) {
    std::atomic<bool> taken{false};
    std::atomic<bool> released{false};
    std::thread other;
    {
        TCodecLockGuard lock;
        other = std::thread([&] {
            TCodecLockGuard mine;
            taken = true;
            EXPECT_TRUE(released);
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(taken);
        released = true;
    }
    other.join();
    EXPECT_TRUE(taken);
}

} // namespace
} // namespace kestrel
