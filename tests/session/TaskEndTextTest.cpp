// The texts of tasks that did not finish: the output is incomplete, the user's name of the source.
#include "session/TaskEndText.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

constexpr std::int64_t kSecond = 1000000;

// SourceName is what the user sees. Input is the engine's name of the source, and it starts the
// error texts.
TTaskEnd dvdTask() {
    TTaskEnd end;
    end.SourceName = "DVD Title 2 in /media/disc";
    end.Input = "opendvd:/media/disc";
    end.IsDVD = true;
    end.Output = "/home/u/kestrel/DVD Title 2_(new).mp4";
    return end;
}

TTaskEnd fileTask() {
    TTaskEnd end;
    end.SourceName = "/home/u/clip.avi";
    end.Input = "/home/u/clip.avi";
    end.Output = "/home/u/kestrel/clip_(new).mp4";
    return end;
}

struct EndCase {
    const char* name;
    TTaskEnd end;
    const char* text;
};

// Fills in the outcome of a task. A position of −1 means none was reported, and startUs is where
// the converted range begins in the source.
TTaskEnd with(TTaskEnd end, bool failed, const std::string& error, bool kept,
              std::optional<int> percent, std::int64_t positionUs = -1, std::int64_t startUs = 0) {
    end.Failed = failed;
    end.Error = error;
    end.OutputKept = kept;
    end.Percent = percent;
    end.PositionUs = positionUs;
    end.SourceStartUs = startUs;
    return end;
}

class TaskEndTextTest : public testing::TestWithParam<EndCase> {};

TEST_P(TaskEndTextTest, Says) {
    EXPECT_EQ(TaskEndText(GetParam().end), GetParam().text);
}

// A kept output adds "the output is incomplete", with a percent when one is known. No output and
// no run gives "skipped". A run that kept nothing gets its own text. A failure without output
// gives the error alone. A DVD read error adds the range start to the position, 65 + 10 = 75 s,
// shown as 1:15. Another DVD error has the engine's input replaced by the title's name.
INSTANTIATE_TEST_SUITE_P(
    Table, TaskEndTextTest,
    testing::Values(
        EndCase{"Cancelled", with(fileTask(), false, "", true, 23),
                "Cancelled at 23 %: the output is incomplete: /home/u/kestrel/clip_(new).mp4"},
        EndCase{"CancelledBeforeAnyProgress", with(fileTask(), false, "", true, std::nullopt),
                "Cancelled: the output is incomplete: /home/u/kestrel/clip_(new).mp4"},
        EndCase{"NeverStarted", with(fileTask(), false, "", false, std::nullopt),
                "skipped; nothing is written"},
        EndCase{"StoppedBeforeEveryStreamHadContent",
                [] {
                    TTaskEnd end = with(fileTask(), false, "", false, 0);
                    end.Ran = true;
                    return end;
                }(),
                "stopped before the output had picture and sound; nothing is kept"},
        EndCase{
            "FailedPartWay",
            with(fileTask(), true, "/home/u/clip.avi: Error while decoding stream #0.0", true, 40),
            "Failed at 40 %: /home/u/clip.avi: Error while decoding stream #0.0; the output "
            "is incomplete: /home/u/kestrel/clip_(new).mp4"},
        EndCase{"FailedWithNothingWritten",
                with(fileTask(), true, "/home/u/clip.avi: Invalid data", false, std::nullopt),
                "/home/u/clip.avi: Invalid data"},
        // 1:05 into the output of a range that starts 10 s into the title.
        EndCase{"DVDReadError",
                with(dvdTask(), true, "opendvd:/media/disc: I/O error", true, 61, 65 * kSecond,
                     10 * kSecond),
                "read error at 1:15 of DVD Title 2 in /media/disc; the partial output is kept: "
                "/home/u/kestrel/DVD Title 2_(new).mp4"},
        EndCase{"DVDReadErrorBeforeAnyProgress",
                with(dvdTask(), true, "opendvd:/media/disc: I/O error", true, std::nullopt),
                "read error at 0:00 of DVD Title 2 in /media/disc; the partial output is kept: "
                "/home/u/kestrel/DVD Title 2_(new).mp4"},
        EndCase{
            "DVDOtherErrorNamesTheTitle",
            with(dvdTask(), true, "opendvd:/media/disc: Invalid data found", false, std::nullopt),
            "DVD Title 2 in /media/disc: Invalid data found"},
        EndCase{"DVDCancelled", with(dvdTask(), false, "", true, 7),
                "Cancelled at 7 %: the output is incomplete: /home/u/kestrel/DVD Title "
                "2_(new).mp4"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrel
