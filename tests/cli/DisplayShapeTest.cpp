// Pictures with non-square pixels (16:9 and 4:3 DVD titles, an anamorphic file) and a
// square-pixel file through every zoom mode, converted by kestrel-cli and measured: the frame,
// its pixel aspect, the picture inside the bars and the square drawn in the middle of each
// source, which stays square wherever the shape is kept.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel {
namespace {

using test::MediaPath;

struct ShapeSource {
    const char* name;
    const char* command; // what kestrel-cli converts it with, before the options
    int width;
    int height;
    int sarNum;
    int sarDen;
    double displayShape;
};

const ShapeSource kSources[] = {
    {"PAL 16:9 title", "dvd rip '@/dvd-pal-wide' -t 1", 720, 576, 64, 45, 16.0 / 9},
    {"NTSC 4:3 title", "dvd rip '@/dvd-ntsc-43' -t 1", 720, 480, 8, 9, 4.0 / 3},
    {"anamorphic file", "convert '@/square-anamorphic.mp4'", 720, 480, 32, 27, 16.0 / 9},
    {"square-pixel file", "convert '@/square-640x360.mp4'", 640, 360, 1, 1, 16.0 / 9},
};

struct ShapeCase {
    const ShapeSource* source;
    const char* zoom;
    bool asSource; // the frame size "as source" instead of 640x480
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.source->name << ", " << c.zoom << (c.asSource ? ", as source" : ", 640x480");
}

class DisplayShapeTest : public testing::TestWithParam<ShapeCase> {
protected:
    test::TempDir m_dir;
};

std::string withMedia(std::string text) {
    const std::string folder = KESTREL_TEST_MEDIA_DIR;
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, folder);
        at += folder.size();
    }
    return text;
}

TEST_P(DisplayShapeTest, ThePictureKeepsItsDisplayShape) {
    const ShapeCase& c = GetParam();
    const ShapeSource& source = *c.source;
    const std::string size = c.asSource ? "'as source'" : "640x480";
    const test::CliRun run = test::RunCli(
        KESTREL_CLI, m_dir,
        withMedia(source.command) + " -p 102 --set paraVideoSize=" + size +
            " --set paraZoom=" + c.zoom + " -o '" + m_dir.file("out") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string path = run.out.substr(0, run.out.find('\n'));
    const test::PictureMeasure m = test::MeasureFirstPicture(path);
    ASSERT_GT(m.Bright.Width, 0) << path;

    if (c.asSource) {
        EXPECT_EQ(m.Width, source.width);
        EXPECT_EQ(m.Height, source.height);
        EXPECT_NEAR(m.Sar(), static_cast<double>(source.sarNum) / source.sarDen, 0.01);
    } else {
        EXPECT_EQ(m.Width, 640);
        EXPECT_EQ(m.Height, 480);
        EXPECT_EQ(m.SarNum, m.SarDen) << "the output's pixels are square";
    }
    const std::string zoom = c.zoom;
    if (zoom == "full" || zoom == "pan") {
        // No bars: the picture fills the frame.
        EXPECT_LE(std::abs(m.Bright.Width - m.Width), 2);
        EXPECT_LE(std::abs(m.Bright.Height - m.Height), 2);
    } else {
        EXPECT_NEAR(m.DisplayShape(m.Bright), source.displayShape, source.displayShape * 0.02)
            << "picture " << m.Bright.Width << "x" << m.Bright.Height;
        EXPECT_TRUE(std::abs(m.Bright.Width - m.Width) <= 2 ||
                    std::abs(m.Bright.Height - m.Height) <= 2)
            << "the picture touches two sides of the frame";
    }
    if (zoom != "full" || c.asSource) {
        ASSERT_GT(m.DarkInside.Height, 0);
        EXPECT_NEAR(m.DisplayShape(m.DarkInside), 1.0, 0.04)
            << "square " << m.DarkInside.Width << "x" << m.DarkInside.Height;
    }
}

std::vector<ShapeCase> shapeCases() {
    std::vector<ShapeCase> cases;
    for (const ShapeSource& source : kSources) {
        for (const char* zoom : {"lbox", "pan", "full", "center"}) {
            cases.push_back({&source, zoom, false});
        }
        cases.push_back({&source, "lbox", true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayShapeTest, testing::ValuesIn(shapeCases()));

// The two pictures people see most: a 16:9 disc letterboxed into 640x480 has bars above and
// below a 640x360 picture; a 4:3 disc fills the frame.
TEST(DisplayShapeDVDTest, LetterboxOfWideAndStandardTitles) {
    const std::pair<const char*, test::PixelBox> cases[] = {
        {"dvd-pal-wide", {0, 60, 640, 360}},
        {"dvd-ntsc-43", {0, 0, 640, 480}},
    };
    for (const auto& [disc, expected] : cases) {
        SCOPED_TRACE(disc);
        test::TempDir dir;
        const test::CliRun run = test::RunCli(
            KESTREL_CLI, dir,
            "dvd rip '" + MediaPath(disc) + "' -t 1 -p 102 --set paraVideoSize=640x480 " +
                "--set paraZoom=lbox -o '" + dir.file("out") + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const test::PictureMeasure m = test::MeasureFirstPicture(run.out.substr(0, run.out.find('\n')));
        EXPECT_NEAR(m.Bright.Left, expected.Left, 2);
        EXPECT_NEAR(m.Bright.Top, expected.Top, 2);
        EXPECT_NEAR(m.Bright.Width, expected.Width, 2);
        EXPECT_NEAR(m.Bright.Height, expected.Height, 2);
    }
}

TEST(DisplayShapeDVDTest, TitlesListTheirDisplayAspect) {
    const std::pair<const char*, const char*> cases[] = {{"dvd-pal-wide", "\t720x576\t16:9\t"},
                                                         {"dvd-ntsc-43", "\t720x480\t4:3\t"}};
    for (const auto& [disc, expected] : cases) {
        test::TempDir dir;
        const test::CliRun run = test::RunCli(KESTREL_CLI, dir, "dvd titles '" + MediaPath(disc) + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace kestrel
