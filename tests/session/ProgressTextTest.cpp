// The batch's figures as texts: percent and labels, caption shortening, the picture fit and the
// speed and time-left estimate.
#include "session/ProgressText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel {
namespace {

// Durations and positions in TProgressInfo are counted in microseconds.
constexpr std::int64_t kSecond = 1000000;

// Sets only the task index, position, total and size. Every other field keeps its default.
TProgressInfo report(std::int64_t currentUs, std::int64_t totalUs, std::int64_t size = 0,
                     int task = 0) {
    TProgressInfo result;
    result.TaskIndex = task;
    result.CurrentDuration = currentUs;
    result.TotalDuration = totalUs;
    result.CurrentSize = size;
    return result;
}

struct TextCase {
    const char* name;
    TProgressInfo info;
    // A planned length of −1 means the task has none, and the engine's total is used.
    std::int64_t plannedUs;
    std::optional<int> percent;
    const char* time;
    const char* length;
};

class ProgressTextsTest : public testing::TestWithParam<TextCase> {};

TEST_P(ProgressTextsTest, PercentAndTimes) {
    // The last three arguments are the task number, the task count and the file label, shown as
    // "[1/1]" and "a".
    const TProgressTexts texts =
        MakeProgressTexts(GetParam().info, GetParam().plannedUs, 1, 1, "a");
    EXPECT_EQ(texts.Percent, GetParam().percent);
    EXPECT_EQ(texts.Time, GetParam().time);
    EXPECT_EQ(texts.Length, GetParam().length);
}

// 90 of 240 s is 37.5 %, shown as 37. An unknown or zero total gives no percent and an empty
// length. A position past the total stops at 100, and a negative one shows as 0 s and 0 %. A
// planned 30 s replaces the 240 s total, so 15 s is 50 %.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTextsTest,
    testing::Values(TextCase{"NinetyOfTwoForty", report(90 * kSecond, 240 * kSecond), -1, 37,
                             "90 Second", "240 Second"},
                    TextCase{"TotalUnknown", report(5 * kSecond, -1), -1, std::nullopt, "5 Second",
                             ""},
                    TextCase{"TotalZero", report(5 * kSecond, 0), -1, std::nullopt, "5 Second", ""},
                    TextCase{"CurrentBeyondTotal", report(300 * kSecond, 240 * kSecond), -1, 100,
                             "300 Second", "240 Second"},
                    TextCase{"NegativeCurrent", report(-kSecond, 240 * kSecond), -1, 0, "0 Second",
                             "240 Second"},
                    // A trimmed task measures against its own length, not the source's.
                    TextCase{"PlannedTrim", report(15 * kSecond, 240 * kSecond), 30 * kSecond, 50,
                             "15 Second", "30 Second"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ProgressTexts, SizeAndTaskCount) {
    const TProgressTexts texts = MakeProgressTexts(report(0, 10, 123456, 1), -1, 2, 3, "x.avi");
    // 123456 bytes are divided by 1000 and the fraction is dropped: "123 kb".
    EXPECT_EQ(texts.Size, "123 kb");
    EXPECT_EQ(texts.Progress, "[2/3]");
    EXPECT_EQ(texts.File, "x.avi");
}

struct CaptionCase {
    const char* name;
    std::string caption;
    std::string shown;
};

class ShortCaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(ShortCaptionTest, Shortened) {
    EXPECT_EQ(ShortCaption(GetParam().caption), GetParam().shown);
}

const std::string kFortyFour = "/home/user/videos/holiday/a-long-file-name-x"; // 44 characters

// A 50-character caption stays whole. A 60-character one keeps its first 44 characters, then "..."
// and the extension without its dot. Without an extension, ".." follows the 44 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortCaptionTest,
    testing::Values(CaptionCase{"Fifty", std::string(46, 'a') + ".avi",
                                std::string(46, 'a') + ".avi"},
                    CaptionCase{"Sixty", kFortyFour + "yyyyyyyyyyyy.avi", kFortyFour + "...avi"},
                    CaptionCase{"NoExtension", std::string(60, 'b'), std::string(44, 'b') + ".."},
                    // 55 characters of two bytes each: cut after 44 characters, not 44 bytes.
                    CaptionCase{"MultiByte",
                                [] {
                                    std::string text;
                                    for (int i = 0; i < 51; ++i) {
                                        text += "\xC3\xBC"; // ü
                                    }
                                    return text + ".mp4";
                                }(),
                                [] {
                                    std::string text;
                                    for (int i = 0; i < 44; ++i) {
                                        text += "\xC3\xBC";
                                    }
                                    return text + "...mp4";
                                }()},
                    CaptionCase{"MultiByteShort", "\xC3\xBC\xC3\xBC.mp4", "\xC3\xBC\xC3\xBC.mp4"}),
    [](const auto& param) { return std::string(param.param.name); });

// The expected rectangle is left, top, width and height of the source scaled into the frame and
// centred, as "Wider" shows: 640x240 halves to 320x120, with (180 − 120) / 2 = 30 on top.
struct FitCase {
    const char* name;
    int sourceWidth, sourceHeight, frameWidth, frameHeight;
    TFitRect expected;
};

class FitRectTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitRectTest, Placed) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitRect(c.sourceWidth, c.sourceHeight, c.frameWidth, c.frameHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRectTest,
    testing::Values(FitCase{"Same", 320, 180, 320, 180, {0, 0, 320, 180}},
                    FitCase{"Wider", 640, 240, 320, 180, {0, 30, 320, 120}},
                    // margin (320 - 135) / 2 = 92.5 goes to 92
                    FitCase{"Taller", 240, 320, 320, 180, {92, 0, 136, 180}},
                    // margin (181 - 180) / 2 = 0.5 rounds to 0, (183 - 180) / 2 = 1.5 to 2
                    FitCase{"HalfToEvenDown", 320, 180, 320, 181, {0, 0, 320, 181}},
                    FitCase{"HalfToEvenUp", 320, 180, 320, 183, {0, 2, 320, 179}},
                    FitCase{"EmptySource", 0, 0, 320, 180, {0, 0, 320, 180}}),
    [](const auto& param) { return std::string(param.param.name); });

class BatchMeterTest : public testing::Test {
protected:
    std::chrono::steady_clock::time_point m_now{std::chrono::seconds(1000)};
    // The meter reads time only through this lambda, so each test moves m_now by hand.
    TBatchMeter m_meter{[this] { return m_now; }};

    // Sets the clock to the given seconds after the fixed start, then hands the report to the
    // meter.
    void at(double seconds, const TProgressInfo& progress) {
        m_now = std::chrono::steady_clock::time_point(std::chrono::seconds(1000)) +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
        m_meter.Progress(progress);
    }
};

TEST_F(BatchMeterTest, EmptyForTheFirstTwoSecondsOfATask) {
    // Start takes the planned length of each task in the batch, in order.
    m_meter.Start({60 * kSecond, 120 * kSecond});
    TProgressInfo progress = report(2 * kSecond, 60 * kSecond);
    progress.FPS = 50;
    at(0, report(0, 60 * kSecond));
    // 1.9 s after the task's first report, both texts are still empty, even though speed could
    // already be worked out.
    at(1.9, progress);
    EXPECT_EQ(m_meter.SpeedText(), "");
    EXPECT_EQ(m_meter.TimeLeftText(), "");
}

TEST_F(BatchMeterTest, SpeedAndTimeLeftOfTaskAndBatch) {
    m_meter.Start({60 * kSecond, 120 * kSecond});
    TProgressInfo progress = report(20 * kSecond, 60 * kSecond);
    progress.FPS = 100;
    // 500 pictures in 5 working seconds give the 100 fps shown.
    progress.FrameNumber = 500;
    at(0, report(0, 60 * kSecond));
    at(5, progress);
    // 20 s converted in 5 s: 4 times real time; 40 s left take 10 s, the next 120 s take 30 s.
    EXPECT_EQ(m_meter.SpeedText(), "100 fps, 4.0x real time");
    EXPECT_EQ(m_meter.TimeLeftText(), "0:00:10 (batch 0:00:40)");
}

TEST_F(BatchMeterTest, AudioOnlyShowsTheMultipleAlone) {
    m_meter.Start({60 * kSecond});
    TProgressInfo progress = report(30 * kSecond, 60 * kSecond);
    // An FPS of −1 means no picture, so only the multiple is shown: 30 s in 3 s is 10.0x, and the
    // 30 s left take 3 s.
    progress.FPS = -1;
    at(0, report(0, 60 * kSecond));
    at(3, progress);
    EXPECT_EQ(m_meter.SpeedText(), "10.0x real time");
    EXPECT_EQ(m_meter.TimeLeftText(), "0:00:03 (batch 0:00:03)");
}

TEST_F(BatchMeterTest, TheSecondTaskCountsFromItsOwnStart) {
    m_meter.Start({10 * kSecond, 40 * kSecond});
    at(0, report(0, 10 * kSecond, 0, 0));
    at(5, report(10 * kSecond, 10 * kSecond, 0, 0));
    // Task 1 reports first at 5 s, so its timing starts there and not at the batch's start.
    at(5, report(0, 40 * kSecond, 0, 1));
    at(6, report(2 * kSecond, 40 * kSecond, 0, 1));
    // At 6 s only 1 s of task 1 has passed, which is still too early for figures.
    EXPECT_EQ(m_meter.SpeedText(), "");
    at(9, report(8 * kSecond, 40 * kSecond, 0, 1));
    // 8 s in 4 s: twice real time; 32 s left take 16 s; nothing after it.
    EXPECT_EQ(m_meter.SpeedText(), "2.0x real time");
    EXPECT_EQ(m_meter.TimeLeftText(), "0:00:16 (batch 0:00:16)");
}

// Stretches of wall time, from and to in seconds after the task's first report.
struct Stretch {
    double from;
    double to;
};

// A 90 s task converting 30 s of media (930 pictures) in every 10 working seconds, reported at
// 11 working seconds: 93 pictures a second, 3 times real time, 57 s of media left take 19 s. A
// pause adds wall time that none of these figures may count.
struct PauseCase {
    const char* name;
    std::vector<Stretch> pauses;
    std::vector<double> reportsWhilePaused; // wall seconds; the figures stand still then
};

class PauseTest : public testing::TestWithParam<PauseCase> {
protected:
    std::chrono::steady_clock::time_point m_now{std::chrono::seconds(1000)};

    void set(double seconds) {
        m_now = std::chrono::steady_clock::time_point(std::chrono::seconds(1000)) +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds));
    }

    // The wall second at which `work` working seconds have passed.
    double wallAt(double work) const {
        double wall = work;
        for (const Stretch& pause : GetParam().pauses) {
            if (pause.from < wall) {
                wall += pause.to - pause.from;
            }
        }
        return wall;
    }

    // The working seconds at a wall second.
    double workAt(double wall) const {
        // Removes the part of each pause that lies before the wall second. With a pause from 10 to
        // 30, wall 15 gives 15 − (15 − 10) = 10 working seconds.
        double work = wall;
        for (const Stretch& pause : GetParam().pauses) {
            work -= std::clamp(wall, pause.from, pause.to) - pause.from;
        }
        return work;
    }

    // Per working second this gives 3 s of media and 93 pictures. At 11 s that is 33 s, 1023
    // pictures, and 57 s left, which take 19 s at 3x.
    static TProgressInfo progressAt(double workSeconds) {
        TProgressInfo info =
            report(static_cast<std::int64_t>(workSeconds * 3 * kSecond), 90 * kSecond);
        info.FPS = 1; // the engine's own figure: ignored
        info.FrameNumber = static_cast<int>(std::lround(workSeconds * 93));
        return info;
    }
};

TEST_P(PauseTest, ProgressWindowFiguresLeaveThePauseOut) {
    TBatchMeter meter([this] { return m_now; });
    set(0);
    // The clock is set to 0 before Start, so the task's first report falls at wall 0.
    meter.Start({90 * kSecond});
    meter.Progress(progressAt(0));
    for (const Stretch& pause : GetParam().pauses) {
        set(pause.from);
        meter.Pause();
        for (double wall : GetParam().reportsWhilePaused) {
            if (wall > pause.from && wall < pause.to) {
                set(wall);
                // A report during a pause repeats the position reached when the pause began, as a
                // stopped engine would.
                meter.Progress(progressAt(workAt(pause.from)));
            }
        }
        set(pause.to);
        meter.Resume();
    }
    set(wallAt(11));
    meter.Progress(progressAt(11));
    EXPECT_EQ(meter.SpeedText(), "93 fps, 3.0x real time");
    EXPECT_EQ(meter.TimeLeftText(), "0:00:19 (batch 0:00:19)");
}

// kestrel-cli learns of a stop only when the process is continued: the stretch is added after.
TEST_P(PauseTest, CommandLineFiguresLeaveThePauseOut) {
    // The pause is told either as Pause and Resume around the stretch, or as one AddPause at its
    // end. Both ways must leave 11 working seconds.
    for (const bool addedAfter : {false, true}) {
        TWorkClock clock([this] { return m_now; });
        set(0);
        const auto start = clock.Now();
        for (const Stretch& pause : GetParam().pauses) {
            if (addedAfter) {
                set(pause.to);
                clock.AddPause(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(pause.to - pause.from)));
            } else {
                set(pause.from);
                clock.Pause();
                set(pause.to);
                clock.Resume();
            }
        }
        set(wallAt(11));
        const double seconds = std::chrono::duration<double>(clock.Now() - start).count();
        // TaskFigures takes the report, the planned length and the working seconds, and gives
        // figures only from these.
        const TTaskFigures figures = TaskFigures(progressAt(11), 90 * kSecond, seconds);
        EXPECT_EQ(figures.Fps, 93) << addedAfter;
        EXPECT_NEAR(figures.Speed, 3.0, 1e-9) << addedAfter;
        EXPECT_NEAR(figures.LeftSeconds, 19.0, 1e-9) << addedAfter;
        EXPECT_NEAR(figures.Percent, 100.0 * 33 / 90, 1e-9) << addedAfter;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PauseTest,
                         testing::Values(PauseCase{"NoPause", {}, {}},
                                         PauseCase{"TwentySecondsInTheMiddle", {{10, 30}}, {}},
                                         PauseCase{"ReportedWhilePaused", {{10, 30}}, {15, 29}},
                                         PauseCase{"TwoPauses", {{2, 7}, {9, 39}}, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

// Without the planned length the engine's total counts; nothing is told before working time.
TEST(TaskFiguresTest, TotalsAndTheStart) {
    // With no total, no planned length and no working time, the percent is 0 and every other
    // figure is −1.
    const TTaskFigures unknown = TaskFigures(report(10 * kSecond, -1), -1, 0);
    EXPECT_EQ(unknown.Percent, 0);
    EXPECT_EQ(unknown.Fps, -1);
    EXPECT_EQ(unknown.Speed, -1);
    EXPECT_EQ(unknown.LeftSeconds, -1);
    // 10 of 40 s is 25 %. 10 s in 5 s is 2x real time, so the 30 s left take 15 s.
    const TTaskFigures engineTotal = TaskFigures(report(10 * kSecond, 40 * kSecond), -1, 5);
    EXPECT_EQ(engineTotal.Percent, 25);
    EXPECT_EQ(engineTotal.Fps, -1); // no video
    EXPECT_EQ(engineTotal.LeftSeconds, 15);
    // The planned 20 s replaces the engine's 40 s, and 30 s past it stops at 100 %.
    EXPECT_EQ(TaskFigures(report(30 * kSecond, 40 * kSecond), 20 * kSecond, 5).Percent, 100);
}

} // namespace
} // namespace kestrel
