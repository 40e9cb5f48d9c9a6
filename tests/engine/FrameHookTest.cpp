// The frame hook, preview pictures, copy rules, two-pass statistics, joining and vhook libraries.
#include "LogCapture.h"
#include "common/Picture.h"
#include "engine/component/EngineComponent.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;
using test::TempDir;

// Red, green and blue of a point of the first picture, decoded by the ffmpeg CLI.
std::array<int, 3> rgbAt(const std::string& path, int x, int y) {
    // ffmpeg crops one pixel at (x, y) from the first picture and writes it as three rgb24 bytes;
    // any other size means failure, and -1 then fails every colour check.
    const std::string pixel =
        RunCommand("ffmpeg -v error -i '" + path + "' -frames:v 1 -vf format=rgb24,crop=1:1:" +
                   std::to_string(x) + ":" + std::to_string(y) + " -f rawvideo -pix_fmt rgb24 -");
    if (pixel.size() != 3) {
        return {-1, -1, -1};
    }
    return {static_cast<unsigned char>(pixel[0]), static_cast<unsigned char>(pixel[1]),
            static_cast<unsigned char>(pixel[2])};
}

class FrameHookTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
        m_task.Initialize();
    }

    // Each input is opened in turn, option lines are separated by "<CRLF>", and the tests read the
    // results right after Start, so they rely on Start returning only once the conversion has
    // ended.
    void convert(const std::string& output, const std::string& options,
                 const std::vector<std::string>& inputs = {MediaPath("sample.mp4")},
                 bool join = false) {
        for (const std::string& input : inputs) {
            ASSERT_TRUE(m_task.OpenInput(input)) << m_task.LastError();
        }
        m_task.ApplyOptionText(options, true);
        ASSERT_GT(m_task.OpenOutput(output, join), 0) << m_task.LastError();
        m_task.Start();
    }

    bool logged(const std::string& text) { return m_log.Logged(text); }

    TempDir m_dir;
    TCustomTranscoder m_task;
    test::LogCapture m_log;
};

// sample.mp4 yields 50 decoded 320x240 pictures; frame numbers count from 1 and time stamps must
// rise strictly, while Update starts true and StopHook false.
TEST_F(FrameHookTest, CalledOncePerDecodedFrame) {
    std::vector<std::pair<int, std::int64_t>> calls;
    m_task.SetOnCustomHook([&](TCustomTranscoder&, THookFrame& frame) {
        calls.emplace_back(frame.FrameNumber, frame.PTS);
        EXPECT_EQ(frame.Bitmap->Width(), 320);
        EXPECT_EQ(frame.Bitmap->Height(), 240);
        EXPECT_TRUE(frame.Update);
        EXPECT_FALSE(frame.StopHook);
    });
    convert(m_dir.file("hooked.avi"), "vcodec=mpeg4<CRLF>an");
    ASSERT_EQ(calls.size(), 50u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_GT(calls[i].second, calls[i - 1].second);
        }
    }
    EXPECT_EQ(m_task.HookedFrames(), 50);
}

// Stopping the hook on frame 1 ends the handler's calls but not the conversion, which still
// finishes.
TEST_F(FrameHookTest, StopHookOnTheFirstFrame) {
    int calls = 0;
    m_task.SetOnCustomHook([&](TCustomTranscoder&, THookFrame& frame) {
        ++calls;
        frame.StopHook = true;
    });
    convert(m_dir.file("once.avi"), "vcodec=mpeg4<CRLF>an");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m_task.Finished());
}

// The picture is BGR, three bytes per pixel, so byte 2 of each pixel is red; the centre pixel is
// checked with wide margins because the encoder alters colours a little even at qscale 2.
TEST_F(FrameHookTest, PaintingChangesTheOutputUnlessUpdateIsOff) {
    const auto paintRed = [](bool update) {
        return [update](TCustomTranscoder&, THookFrame& frame) {
            TBgrPicture& picture = *frame.Bitmap;
            for (int y = 0; y < picture.Height(); ++y) {
                std::uint8_t* row = picture.Row(y);
                for (int x = 0; x < picture.Width(); ++x) {
                    row[3 * x] = 0;       // blue
                    row[3 * x + 1] = 0;   // green
                    row[3 * x + 2] = 255; // red
                }
            }
            frame.Update = update;
        };
    };
    m_task.SetOnCustomHook(paintRed(true));
    convert(m_dir.file("red.avi"), "vcodec=mpeg4<CRLF>qscale=2<CRLF>an");
    const auto red = rgbAt(m_dir.file("red.avi"), 160, 120);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[2], 60);

    // A fresh transcoder is used because m_task has already run its conversion.
    TCustomTranscoder untouched;
    untouched.Initialize();
    untouched.SetOnCustomHook(paintRed(false));
    ASSERT_TRUE(untouched.OpenInput(MediaPath("sample.mp4")));
    untouched.ApplyOptionText("vcodec=mpeg4<CRLF>qscale=2<CRLF>an", true);
    ASSERT_GT(untouched.OpenOutput(m_dir.file("plain.avi"), false), 0);
    untouched.Start();
    const auto plain = rgbAt(m_dir.file("plain.avi"), 160, 120);
    EXPECT_FALSE(plain[0] > 200 && plain[1] < 60 && plain[2] < 60);
}

// The handler blackens every frame and then throws: the exception is logged rather than flagged as
// an error, the painted frame is discarded, and the handler is still called for all 50 frames.
TEST_F(FrameHookTest, ARaisingHandlerLeavesTheFrameAndIsCalledAgain) {
    int calls = 0;
    m_task.SetOnCustomHook([&](TCustomTranscoder&, THookFrame& frame) {
        ++calls;
        for (int y = 0; y < frame.Bitmap->Height(); ++y) {
            std::fill_n(frame.Bitmap->Row(y), frame.Bitmap->Width() * 3, 0);
        }
        throw std::runtime_error("out of paint");
    });
    convert(m_dir.file("raised.avi"), "vcodec=mpeg4<CRLF>qscale=2<CRLF>an");
    EXPECT_EQ(calls, 50);
    EXPECT_TRUE(logged("Error occurs OnCustomHook: out of paint"));
    EXPECT_FALSE(m_task.ErrorOccurred());
    const auto pixel = rgbAt(m_dir.file("raised.avi"), 160, 120);
    EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 60); // not the black the handler painted
}

// Stream copy skips decoding, so a custom hook, preview post hooks, or a volume change with audio
// copy must each be refused with a message, and in the last case no output file is left behind.
TEST_F(FrameHookTest, CopyRules) {
    m_task.SetOnCustomHook([](TCustomTranscoder&, THookFrame&) {});
    convert(m_dir.file("copy.mp4"), "vcodec=copy<CRLF>an");
    EXPECT_EQ(m_task.ExceptionMsg(),
              "-vcodec copy and CustomHook are incompatible (frames are not decoded)");

    TCustomTranscoder previewing;
    previewing.Initialize();
    previewing.SetPreviewFlags(false, true);
    ASSERT_TRUE(previewing.OpenInput(MediaPath("sample.mp4")));
    previewing.ApplyOptionText("vcodec=copy<CRLF>an", true);
    ASSERT_GT(previewing.OpenOutput(m_dir.file("copy2.mp4"), false), 0);
    previewing.Start();
    EXPECT_EQ(previewing.ExceptionMsg(),
              "-vcodec copy and PostHooks are incompatible (frames are not decoded)");

    TCustomTranscoder louder;
    louder.Initialize();
    ASSERT_TRUE(louder.OpenInput(MediaPath("sample.mp4")));
    louder.ApplyOptionText("acodec=copy<CRLF>vol=512<CRLF>vn", true);
    ASSERT_GT(louder.OpenOutput(m_dir.file("copy3.mp4"), false), 0);
    louder.Start();
    EXPECT_EQ(louder.ExceptionMsg(),
              "-acodec copy and -vol are incompatible (frames are not decoded)");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("copy3.mp4")));
}

TEST_F(FrameHookTest, PreviewEventsAreAtMostEvery100Milliseconds) {
    // A 10-second test source at 25 frames a second gives 250 pictures to convert.
    const std::string input = m_dir.file("ten.mp4");
    RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=10 -c:v "
               "libx264 -preset ultrafast '" +
               input + "'");
    std::vector<std::chrono::steady_clock::time_point> events;
    std::vector<int> frames;
    m_task.SetOnPreviewBitmap(
        [&](TCustomTranscoder&, const TBgrPicture& picture, int frame, std::int64_t) {
            events.push_back(std::chrono::steady_clock::now());
            frames.push_back(frame);
            EXPECT_EQ(picture.Width(), 176);
        });
    // 250 pictures at 2 ms each: the conversion lasts half a second at least, however fast
    // the machine, so several previews are due.
    m_task.SetOnCustomHook([](TCustomTranscoder&, THookFrame& frame) {
        // Update is off so the pictures stay as decoded; the hook only slows the conversion down.
        frame.Update = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    m_task.SetPreviewFlags(false, true);
    convert(m_dir.file("preview.avi"), "vcodec=mpeg4<CRLF>s=176x144<CRLF>qscale=1", {input});
    ASSERT_GE(events.size(), 3u);
    // The engine paces by its own clock reading; each handler runs a moment later, by however
    // much the scheduler decides. Single gaps get a wide margin; over the whole run the delays
    // cancel out except at the two ends.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GE(events[i] - events[i - 1], std::chrono::milliseconds(50));
    }
    // Example: with 6 events the first and last must lie at least 5 × 100 = 500 ms apart, less 30
    // ms slack, so 470 ms.
    const auto minimum = std::chrono::milliseconds(100) * static_cast<int>(events.size() - 1);
    EXPECT_GE(events.back() - events.front(), minimum - std::chrono::milliseconds(30));
}

// StartTask(0) runs the task on the calling thread, so the counters can be checked as soon as it
// returns; StopHook set at frame 5 means exactly 5 hook calls.
TEST_F(FrameHookTest, EnginePassesHookAndPreviewToTheApplication) {
    TEngine engine;
    int hooks = 0;
    int previews = 0;
    engine.SetOnCustomHook([&](TEngine&, THookInfo& info) {
        ++hooks;
        EXPECT_EQ(info.TaskIndex, 0);
        info.StopHook = info.FrameNumber == 5;
    });
    engine.SetOnPreviewBitmap([&](TEngine&, const TPreviewInfo& info) {
        ++previews;
        EXPECT_NE(info.Bitmap, nullptr);
    });
    engine.SetPreviewBitmap(true);
    const int task = engine.AddTask(MediaPath("sample.mp4"), nullptr);
    TOutputOptions options;
    options.VideoCodec = "mpeg4";
    options.DisableAudio = true;
    options.CustomHook = true;
    ASSERT_TRUE(engine.SetOutputFile(task, m_dir.file("engine.avi"), &options));
    engine.StartTask(0);
    EXPECT_EQ(hooks, 5);
    EXPECT_GE(previews, 1);
}

// Pass 1 writes its statistics to ffmpeg2pass-0.log in the current directory, so the directory is
// switched to the temporary one and restored after pass 2.
TEST_F(FrameHookTest, TwoPassStatistics) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    const auto bitrate = [&](const std::string& path) {
        const std::string bits = RunCommand(
            "ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 '" +
            path + "'");
        // Empty ffprobe output gives 0, so the later check fails instead of stod throwing.
        return bits.empty() ? 0.0 : std::stod(bits);
    };
    const std::string options = "vcodec=mpeg4<CRLF>b=300000<CRLF>an";
    convert(m_dir.file("pass1.avi"), options + "<CRLF>pass=1");
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("ffmpeg2pass-0.log")));
    EXPECT_GT(std::filesystem::file_size(m_dir.file("ffmpeg2pass-0.log")), 0u);

    TCustomTranscoder second;
    second.Initialize();
    ASSERT_TRUE(second.OpenInput(MediaPath("sample.mp4")));
    second.ApplyOptionText(options + "<CRLF>pass=2", true);
    ASSERT_GT(second.OpenOutput(m_dir.file("pass2.avi"), false), 0);
    second.Start();
    EXPECT_TRUE(second.Finished()) << second.ExceptionMsg();
    std::filesystem::current_path(here);
    EXPECT_GT(bitrate(m_dir.file("pass2.avi")), 0);

    // A missing log file for pass 2 is an error with the file's name.
    TCustomTranscoder orphan;
    orphan.Initialize();
    ASSERT_TRUE(orphan.OpenInput(MediaPath("sample.mp4")));
    orphan.ApplyOptionText(options + "<CRLF>pass=2<CRLF>passlogfile=" + m_dir.file("none"), true);
    ASSERT_GT(orphan.OpenOutput(m_dir.file("orphan.avi"), false), 0);
    orphan.Start();
    EXPECT_EQ(orphan.ExceptionMsg(), "Cannot read file: Error reading log file \"" +
                                         m_dir.file("none") + "-0.log\" for pass-2 encoding");
}

// Both passes share one statistics prefix; each run returns how far the video bit rate lies from
// the 400000 target, and pass 2 must land closer than a single pass.
TEST_F(FrameHookTest, TwoPassHitsTheTargetMoreClosely) {
    const std::string log = m_dir.file("stats");
    const auto run = [&](const std::string& output, const std::string& extra) {
        TCustomTranscoder task;
        task.Initialize();
        EXPECT_TRUE(task.OpenInput(MediaPath("dvd_ntsc.mpg")));
        task.ApplyOptionText("vcodec=mpeg4<CRLF>b=400000<CRLF>an<CRLF>passlogfile=" + log + extra,
                             true);
        EXPECT_GT(task.OpenOutput(output, false), 0);
        task.Start();
        EXPECT_TRUE(task.Finished()) << task.ExceptionMsg();
        const std::string bits = RunCommand(
            "ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 '" +
            output + "'");
        return std::abs(std::stod(bits) - 400000.0);
    };
    const double onePass = run(m_dir.file("one.avi"), "");
    run(m_dir.file("first.avi"), "<CRLF>pass=1");
    EXPECT_TRUE(std::filesystem::exists(log + "-0.log"));
    const double twoPass = run(m_dir.file("two.avi"), "<CRLF>pass=2");
    EXPECT_LT(twoPass, onePass);
}

// Two copies of the 2-second sample joined give 4000000 in TotalDuration, about 4 s in the file
// and 2 × 50 = 100 video packets with rising time stamps.
TEST_F(FrameHookTest, JoinedInputsFollowEachOther) {
    const std::string output = m_dir.file("joined.avi");
    convert(output, "vcodec=mpeg4<CRLF>acodec=libmp3lame",
            {MediaPath("sample.mp4"), MediaPath("sample.mp4")}, true);
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    EXPECT_EQ(m_task.TotalDuration(), 4000000);
    const double seconds = std::stod(
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + output + "'"));
    EXPECT_NEAR(seconds, 4.0, 0.15);
    // Time stamps rise all the way through.
    std::istringstream stamps(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                         "packet=pts_time -of csv=p=0 '" +
                                         output + "'"));
    double last = -1;
    int count = 0;
    for (std::string line; std::getline(stamps, line);) {
        const double stamp = std::stod(line);
        EXPECT_GT(stamp, last);
        last = stamp;
        ++count;
    }
    EXPECT_EQ(count, 100);
    // Only one output can be joined.
    EXPECT_EQ(m_task.OpenOutput(m_dir.file("again.avi"), true), -1);
}

// The invert library maps each value v to about 255 - v, so a corner grey of 30 in the plain
// output should read about 225 here, within 40 for encoder loss.
TEST_F(FrameHookTest, VhookLibraryChangesThePicture) {
    convert(m_dir.file("inverted.avi"), std::string("vhook=") + KESTREL_INVERT_HOOK +
                                            "<CRLF>vcodec=mpeg4<CRLF>qscale=2<CRLF>an");
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    TCustomTranscoder plain;
    plain.Initialize();
    ASSERT_TRUE(plain.OpenInput(MediaPath("sample.mp4")));
    plain.ApplyOptionText("vcodec=mpeg4<CRLF>qscale=2<CRLF>an", true);
    ASSERT_GT(plain.OpenOutput(m_dir.file("plain.avi"), false), 0);
    plain.Start();
    const auto gray = [](const std::array<int, 3>& rgb) { return (rgb[0] + rgb[1] + rgb[2]) / 3; };
    const int inverted = gray(rgbAt(m_dir.file("inverted.avi"), 5, 5));
    const int original = gray(rgbAt(m_dir.file("plain.avi"), 5, 5));
    EXPECT_NEAR(inverted, 255 - original, 40);
}

// The statistics file has one line per encoded frame, 50 in all; rfind with position 0 checks that
// the first line starts with the frame-1 entry.
TEST_F(FrameHookTest, VideoStatistics) {
    convert(m_dir.file("stats.avi"),
            "vcodec=mpeg4<CRLF>an<CRLF>vstats_file=" + m_dir.file("vstats.log"));
    const std::string text = test::ReadFile(m_dir.file("vstats.log"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);
    EXPECT_EQ(text.rfind("frame=     1 q= ", 0), 0u) << text.substr(0, 120);
    EXPECT_NE(text.find("kbits/s type= I\n"), std::string::npos);
}

} // namespace
} // namespace kestrel
