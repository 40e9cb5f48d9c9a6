// Sources of every shape through every zoom mode, and sources of several frame rates and time
// bases into the fixed-rate formats, converted end to end by kestrel-cli and probed.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;

// The path kestrel-cli printed for its one output, or empty.
std::string outputPath(const test::CliRun& run) {
    return run.out.empty() ? std::string() : run.out.substr(0, run.out.size() - 1);
}

struct Shape {
    int width;
    int height;
};

struct ShapeCase {
    Shape source;
    int profile; // 101 is MPEG-2 under the DVD target preset, 102 MPEG-4 without one
    Shape frame;
    const char* zoom;
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.source.width << "x" << c.source.height << " into " << c.frame.width << "x"
         << c.frame.height << " " << c.zoom << " (" << c.profile << ")";
}

class PictureShapeTest : public testing::TestWithParam<ShapeCase> {
protected:
    test::TempDir m_dir;
};

// Each converts to the frame size asked for; where the picture is kept whole ("lbox",
// "center"), the black bars lie on the sides where the shapes differ and the white picture
// fills the rest.
TEST_P(PictureShapeTest, ConvertsToTheFrameWithBarsWhereTheyBelong) {
    const ShapeCase& c = GetParam();
    const std::string source = MediaPath("shape-" + std::to_string(c.source.width) + "x" +
                                         std::to_string(c.source.height) + ".mp4");
    const std::string frame = std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height);
    const test::CliRun run = test::RunCli(
        KESTREL_CLI, m_dir,
        "convert -p " + std::to_string(c.profile) + " --set paraVideoSize=" + frame +
            " --set paraZoom=" + c.zoom + " -o '" + m_dir.file("out") + "' '" + source + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string path = outputPath(run);
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0 '" +
                         path + "'")
                  .substr(0, frame.size()),
              std::to_string(c.frame.width) + "," + std::to_string(c.frame.height));

    const std::string zoom = c.zoom;
    if (zoom != "lbox" && zoom != "center") {
        return;
    }
    const std::string grey = test::FirstPictureGrey(path);
    const int w = c.frame.width;
    const int h = c.frame.height;
    ASSERT_EQ(grey.size(), static_cast<std::size_t>(w * h));
    const auto at = [&](int x, int y) {
        return static_cast<unsigned char>(grey[static_cast<std::size_t>(y * w + x)]);
    };
    // Which sides get bars, from the shapes alone; the bars of a near match are too thin to
    // sample.
    const double sourceShape = static_cast<double>(c.source.width) / c.source.height;
    const double frameShape = static_cast<double>(w) / h;
    const bool topAndBottom = sourceShape > frameShape * 1.05;
    const bool leftAndRight = sourceShape < frameShape / 1.05;
    EXPECT_GT(at(w / 2, h / 2), 200) << "picture in the middle";
    const std::vector<std::pair<int, int>> topBottom{{w / 2, 2}, {w / 2, h - 3}};
    const std::vector<std::pair<int, int>> leftRight{{2, h / 2}, {w - 3, h / 2}};
    for (const auto& [x, y] : topBottom) {
        if (topAndBottom) {
            EXPECT_LT(at(x, y), 40) << "bar at " << x << "," << y;
        } else {
            EXPECT_GT(at(x, y), 200) << "picture at " << x << "," << y;
        }
    }
    for (const auto& [x, y] : leftRight) {
        if (leftAndRight) {
            EXPECT_LT(at(x, y), 40) << "bar at " << x << "," << y;
        } else {
            EXPECT_GT(at(x, y), 200) << "picture at " << x << "," << y;
        }
    }
}

std::vector<ShapeCase> shapeCases() {
    const Shape sources[] = {{360, 640}, {480, 480}, {840, 360},
                             {320, 240}, {640, 360}, {353, 287}};
    const std::pair<int, Shape> frames[] = {{101, {640, 480}}, {102, {640, 360}}};
    std::vector<ShapeCase> cases;
    for (const char* zoom : {"lbox", "full", "pan", "center"}) {
        for (const auto& [profile, frame] : frames) {
            for (const Shape& source : sources) {
                cases.push_back({source, profile, frame, zoom});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PictureShapeTest, testing::ValuesIn(shapeCases()));

struct RateCase {
    std::string source; // a generated file of three seconds
    int profile;
    double outputFps;
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.source << " with " << c.profile;
}

class FrameRateTest : public testing::TestWithParam<RateCase> {
protected:
    test::TempDir m_dir;
};

// Converts; the picture's decode time stamps rise strictly; the length stays within one output
// frame of the source's three seconds.
TEST_P(FrameRateTest, TimeStampsRiseAndTheLengthIsKept) {
    const RateCase& c = GetParam();
    const test::CliRun run =
        test::RunCli(KESTREL_CLI, m_dir,
                     "convert -p " + std::to_string(c.profile) + " -o '" + m_dir.file("out") +
                         "' '" + MediaPath(c.source) + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string path = outputPath(run);
    std::istringstream stamps(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                         "packet=dts -of csv=p=0 '" +
                                         path + "'"));
    std::string line;
    long long previous = 0;
    int packets = 0;
    while (std::getline(stamps, line)) {
        if (line.empty() || line == "N/A") {
            continue;
        }
        const long long dts = std::stoll(line);
        if (packets > 0) {
            EXPECT_GT(dts, previous) << "packet " << packets;
        }
        previous = dts;
        ++packets;
    }
    EXPECT_GT(packets, 0);
    const double seconds = std::stod(
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
    EXPECT_NEAR(seconds, 3.0, 1.0 / c.outputFps + 0.01);
}

std::vector<RateCase> rateCases() {
    // DV NTSC and PAL, MPEG-2 (NTSC DVD), H.264 in MP4 at 29.97.
    const std::pair<int, double> profiles[] = {
        {108, 30000.0 / 1001}, {109, 25.0}, {101, 30000.0 / 1001}, {103, 30000.0 / 1001}};
    std::vector<RateCase> cases;
    for (const char* container : {"mp4", "webm"}) {
        for (const char* rate : {"25", "24000_1001", "30"}) {
            for (const auto& [profile, outputFps] : profiles) {
                cases.push_back(
                    {std::string("rate-") + rate + "." + container, profile, outputFps});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FrameRateTest, testing::ValuesIn(rateCases()));

} // namespace
} // namespace kestrel
