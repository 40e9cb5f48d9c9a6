// A conversion, its stages on threads of their own or all on one: stop, pause and cancel at any
// moment end every stage without a hang and leave an output that decodes to its end; an input
// that breaks off part-way ends in error and keeps what was converted.
#include "dvd/DVDPlugIn.h"
#include "engine/component/EngineComponent.h"
#include "engine/component/Transcoder.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace kestrel {
namespace {

using namespace std::chrono_literals;

// What the ffmpeg CLI says while decoding the whole file: empty for a file that decodes cleanly
// to its end.
std::string decodingErrors(const std::string& path) {
    return test::RunCommand("ffmpeg -v error -nostdin -i '" + path + "' -f null - 2>&1");
}

double probedDuration(const std::string& path) {
    const std::string text = test::RunCommand(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    return text.empty() ? -1 : std::stod(text);
}

enum class TAction { Stop, PauseThenResume, PauseThenStop };

// Each test runs with the stages on the threads the placement table gives them, and with all of
// them on the reading thread.
class StagedConversionTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            ::setenv("KESTREL_INLINE_STAGES", "1", 1);
        }
    }
    void TearDown() override { ::unsetenv("KESTREL_INLINE_STAGES"); }
};

// Each round acts at a random moment of a threaded conversion (H.264, whose encoder holds many
// pictures back, and MP3), every other one with a frame hook, whose pictures pass two more
// threads; the seed is fixed, so a failing round can be run again as it was.
TEST_P(StagedConversionTest, StopPauseAndCancelAtRandomMomentsNeverHang) {
    TEngine engine;
    ASSERT_TRUE(engine.LoadLibraries("")) << engine.LastError();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TTerminateInfo> terminations;
    engine.SetOnTerminate([&](TEngine&, const TTerminateInfo& info) {
        std::lock_guard lock(mutex);
        terminations.push_back(info);
        changed.notify_all();
    });
    engine.SetOnCustomHook([](TEngine&, THookInfo& info) {
        std::fill(info.Bitmap->Row(0), info.Bitmap->Row(0) + info.Bitmap->Stride(), 255);
    });
    test::TempDir dir;
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> delayMs(0, 600);
    std::uniform_int_distribution<int> action(0, 2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            std::lock_guard lock(mutex);
            terminations.clear();
        }
        engine.ClearTasks();
        const std::string output = dir.file("round" + std::to_string(round) + ".mp4");
        const int index = engine.AddTask(test::MediaPath("dvd_ntsc.mpg"), nullptr);
        ASSERT_GE(index, 0) << engine.LastError();
        TOutputOptions options;
        options.VideoCodec = "libx264";
        options.AudioCodec = "libmp3lame";
        options.CustomHook = round % 2 == 1;
        ASSERT_TRUE(engine.SetOutputFile(index, output, &options)) << engine.LastError();
        engine.StartTask(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        const auto chosen = static_cast<TAction>(action(random));
        if (chosen == TAction::Stop) {
            engine.Stop(true);
        } else {
            engine.Pause();
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random) / 4));
            if (chosen == TAction::PauseThenResume) {
                engine.Resume();
            } else {
                engine.Stop(true);
            }
        }
        std::unique_lock lock(mutex);
        // The test's TIMEOUT catches a hang inside Stop; this one a queue that never ends.
        ASSERT_TRUE(changed.wait_for(lock, 120s, [&] {
            return !terminations.empty() && terminations.back().TaskIndex == -1;
        }));
        const TTerminateInfo task = terminations.front();
        lock.unlock();
        EXPECT_FALSE(task.Exception) << task.ExceptionMsg;
        if (chosen == TAction::PauseThenResume) {
            EXPECT_TRUE(task.Finished);
            EXPECT_NEAR(probedDuration(output), 2.0, 0.1);
        }
        // A stop before the first picture leaves no output at all; anything kept plays.
        if (std::filesystem::exists(output)) {
            EXPECT_EQ(decodingErrors(output), "");
            EXPECT_GT(probedDuration(output), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(output + ".part"));
    }
}

// Title 2 of a disc image cut in half breaks off with a read error in the middle: the task ends
// in error, and what was read before is a playable video.
TEST_P(StagedConversionTest, AnInputThatFailsPartWayEndsInErrorWithAPlayableOutput) {
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    test::TempDir dir;
    const std::string image = test::ReadFile(test::MediaPath("dvd.iso"));
    test::WriteFile(dir.file("half.iso"), image.substr(0, image.size() / 2));
    DVDSetParam(TDVDParam{1, 0, 1, 128, 0, 2, 0}); // title 2: its index from 0
    DVDSetChapters(0, 0);
    TCustomTranscoder task;
    task.Initialize();
    ASSERT_TRUE(task.OpenInput(kOpenDVDPrefix + dir.file("half.iso"))) << task.LastError();
    task.ApplyOptionText("vcodec=mpeg4<CRLF>acodec=libmp3lame", true);
    const std::string output = dir.file("broken.avi");
    ASSERT_GT(task.OpenOutput(output, false), 0) << task.LastError();
    task.Start();
    EXPECT_TRUE(task.ErrorOccurred());
    EXPECT_NE(task.ExceptionMsg().find("I/O error"), std::string::npos) << task.ExceptionMsg();
    ASSERT_TRUE(std::filesystem::exists(output));
    EXPECT_EQ(decodingErrors(output), "");
    const double seconds = probedDuration(output);
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.9);
}

INSTANTIATE_TEST_SUITE_P(Placements, StagedConversionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Inline" : "Threaded";
                         });

} // namespace
} // namespace kestrel
