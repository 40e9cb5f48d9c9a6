// kestrel-cli end to end with the constant-quality profiles: codecs, containers and picture
// shapes; the rate following the content; deinterlacing and inverse telecine; automatic crop.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace kestrel {
namespace {

using test::RunCommand;

// Sources made once for the whole suite: small, 720x480 NTSC like a DVD's pictures.
class ModernProfilesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_media = new test::TempDir;
        const auto ff = [](const std::string& arguments) {
            RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -y " + arguments);
        };
        const std::string audio = " -f lavfi -i sine=frequency=500:sample_rate=48000:duration=1 ";
        // Moving pattern with grain over every pixel: costly to code.
        ff("-f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=1" + audio +
           "-vf noise=alls=40:allf=t+u -c:v mpeg2video -q:v 2 -aspect 16:9 -c:a ac3 '" +
           media("busy.mpg") + "'");
        // The same frame size and rate, standing still.
        ff("-f lavfi -i smptebars=size=720x480:rate=30000/1001:duration=1" + audio +
           "-c:v mpeg2video -q:v 2 -aspect 16:9 -c:a ac3 '" + media("still.mpg") + "'");
        // Fields of 59.94 moving pictures woven into 29.97 interlaced frames.
        ff("-f lavfi -i testsrc2=size=720x480:rate=60000/1001:duration=2" + audio +
           "-vf tinterlace=mode=interleave_top,setfield=tff -c:v mpeg2video -q:v 2 "
           "-flags +ilme+ildct -top 1 -c:a ac3 '" +
           media("interlaced.mpg") + "'");
        // Film at 23.976 with 3:2 pulldown done in the pictures.
        ff("-f lavfi -i testsrc2=size=720x480:rate=24000/1001:duration=3" + audio +
           "-vf telecine=first_field=t:pattern=23,setfield=tff -c:v mpeg2video -q:v 2 "
           "-flags +ilme+ildct -top 1 -c:a ac3 '" +
           media("hard_telecine.mpg") + "'");
        makeSoftTelecine();
        // Bars in exact video-range black around a bright picture, coded without loss.
        const std::string lossless = " -c:v libx264 -qp 0 -pix_fmt yuv420p -c:a aac ";
        ff("-f lavfi -i testsrc2=size=720x360:rate=25:duration=4" + audio +
           "-vf pad=720:480:0:60:black" + lossless + "'" + media("letterbox.mkv") + "'");
        ff("-f lavfi -i testsrc2=size=540x480:rate=25:duration=4" + audio +
           "-vf pad=720:480:90:0:black" + lossless + "'" + media("pillarbox.mkv") + "'");
        // A night scene: dark all over, nothing black at the edges for good.
        ff("-f lavfi -i testsrc2=size=720x480:rate=25:duration=4" + audio +
           "-vf lutyuv=y='16+(val-16)/5':u=128:v=128" + lossless + "'" + media("dark.mkv") +
           "'");
    }

    static void TearDownTestSuite() {
        delete s_media;
        s_media = nullptr;
    }

    static std::string media(const std::string& name) { return s_media->file(name); }

    // MPEG-2 film pictures at 23.976 whose flags repeat fields, as NTSC DVDs of films carry
    // them: the elementary stream is coded without B-pictures, so its coding order is its
    // display order, and the flags are then set in the 3:2 pattern and the sequence marked as
    // 29.97 interlaced video.
    static void makeSoftTelecine() {
        const std::string film = media("film.m2v");
        RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                   "testsrc2=size=720x480:rate=24000/1001:duration=3 -c:v mpeg2video -q:v 2 "
                   "-bf 0 -f mpeg2video '" +
                   film + "'");
        std::ifstream in(film, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        int picture = 0;
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
            if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) {
                continue;
            }
            unsigned char* data = &bytes[i + 4];
            if (bytes[i + 3] == 0xB3) {
                data[3] = static_cast<unsigned char>((data[3] & 0xF0) | 4); // 30000/1001
            } else if (bytes[i + 3] == 0xB5 && (data[0] >> 4) == 1) {
                data[1] &= static_cast<unsigned char>(~0x08); // progressive_sequence = 0
            } else if (bytes[i + 3] == 0xB5 && (data[0] >> 4) == 8) {
                // top_field_first and repeat_first_field in the order TB, TBT, BT, BTB.
                static constexpr bool kTop[] = {true, true, false, false};
                static constexpr bool kRepeat[] = {false, true, false, true};
                const int phase = picture++ % 4;
                data[3] = static_cast<unsigned char>((data[3] & ~0x82) | (kTop[phase] ? 0x80 : 0) |
                                                     (kRepeat[phase] ? 0x02 : 0));
                data[4] |= 0x80; // progressive_frame
            }
        }
        std::ofstream(media("soft_telecine.m2v"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // The program stream muxer complains of the repeat flags' timing; it is what DVDs hold.
        RunCommand("ffmpeg -hide_banner -loglevel fatal -nostdin -y -i '" +
                   media("soft_telecine.m2v") +
                   "' -f lavfi -i sine=frequency=500:sample_rate=48000:duration=3 -c:v copy "
                   "-c:a ac3 -shortest -f vob '" +
                   media("soft_telecine.mpg") + "'");
    }

    // Converts with kestrel-cli and gives the output's path ("" on failure, with the reason).
    std::string convert(int code, const std::string& source, const std::string& extra = "") {
        const std::string folder = m_dir.file("out" + std::to_string(m_outputs++));
        const test::CliRun result = test::RunCli(KESTREL_CLI, m_dir,
                                                 "convert -q -p " + std::to_string(code) +
                                                     " -o '" + folder + "' " + extra + " '" +
                                                     source + "'");
        EXPECT_EQ(result.status, 0) << result.err;
        if (result.status != 0 || result.out.empty()) {
            return {};
        }
        return result.out.substr(0, result.out.size() - 1);
    }

    static std::string probe(const std::string& path, const std::string& entries,
                             const std::string& streams = "v:0") {
        std::string text = RunCommand("ffprobe -v error -select_streams " + streams +
                                      " -show_entries " + entries +
                                      " -of default=nw=1:nk=1 '" + path + "'");
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    static double ratio(const std::string& text) {
        const std::size_t slash = text.find_first_of("/:");
        return slash == std::string::npos
                   ? std::stod(text)
                   : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
    }

    test::TempDir m_dir;
    int m_outputs = 0;
    static test::TempDir* s_media;
};

test::TempDir* ModernProfilesTest::s_media = nullptr;

// Every decoded picture of the output as an 8-bit grey plane.
struct GreyPictures {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> frames;
};

GreyPictures greyPictures(const std::string& path) {
    GreyPictures pictures;
    std::istringstream size(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=width,height -of csv=p=0:s=x '" +
                                       path + "'"));
    char x = 0;
    size >> pictures.width >> x >> pictures.height;
    const std::string raw = RunCommand("ffmpeg -v fatal -i '" + path +
                                       "' -map 0:v:0 -vsync passthrough -f rawvideo -pix_fmt "
                                       "gray -");
    const std::size_t frameSize = static_cast<std::size_t>(pictures.width) * pictures.height;
    for (std::size_t at = 0; frameSize > 0 && at + frameSize <= raw.size(); at += frameSize) {
        pictures.frames.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(at),
                                     raw.begin() + static_cast<std::ptrdiff_t>(at + frameSize));
    }
    return pictures;
}

// Combing: how much neighbouring lines (of opposite fields) differ, relative to lines two
// apart (of the same field). Well above 1 when the fields show different moments.
double combing(const GreyPictures& pictures) {
    double across = 0;
    double within = 0;
    for (const auto& frame : pictures.frames) {
        for (int y = 0; y + 2 < pictures.height; ++y) {
            for (int x = 0; x < pictures.width; ++x) {
                const int here = frame[static_cast<std::size_t>(y * pictures.width + x)];
                across += std::abs(here - frame[static_cast<std::size_t>((y + 1) * pictures.width + x)]);
                within += std::abs(here - frame[static_cast<std::size_t>((y + 2) * pictures.width + x)]);
            }
        }
    }
    return within > 0 ? across / within : 0;
}

// The smallest mean difference between two consecutive pictures: near 0 for a repeat.
double leastChange(const GreyPictures& pictures) {
    double least = 1e9;
    for (std::size_t i = 1; i < pictures.frames.size(); ++i) {
        double sum = 0;
        for (std::size_t p = 0; p < pictures.frames[i].size(); ++p) {
            sum += std::abs(pictures.frames[i][p] - pictures.frames[i - 1][p]);
        }
        least = std::min(least, sum / static_cast<double>(pictures.frames[i].size()));
    }
    return least;
}

struct ModernCase {
    int code;
    const char* format;
    const char* video;
    const char* audio;
};

class ModernProfileTable : public ModernProfilesTest,
                           public testing::WithParamInterface<ModernCase> {};

void PrintTo(const ModernCase& c, std::ostream* out) {
    *out << c.code;
}

TEST_P(ModernProfileTable, KeepsTheSourceShapeAndSpendsBitsOnTheContent) {
    const ModernCase& c = GetParam();
    const std::string busy = convert(c.code, media("busy.mpg"));
    const std::string still = convert(c.code, media("still.mpg"));
    ASSERT_FALSE(busy.empty());
    ASSERT_FALSE(still.empty());

    EXPECT_EQ(probe(busy, "format=format_name", "v:0"), std::string(c.format) + " ");
    EXPECT_EQ(probe(busy, "stream=codec_name,width,height"), std::string(c.video) + " 720 480 ");
    EXPECT_EQ(probe(busy, "stream=codec_name", "a:0"), std::string(c.audio) + " ");
    // 720x480 shown at 16:9: the DVD's pixel shape is kept (containers round it a little).
    std::istringstream shape(probe(busy, "stream=display_aspect_ratio"));
    std::string aspect;
    shape >> aspect;
    EXPECT_NEAR(ratio(aspect), 16.0 / 9.0, 0.01) << aspect;
    EXPECT_NEAR(ratio(probe(busy, "stream=r_frame_rate")), 30000.0 / 1001, 0.01);

    // Constant quality: grain over every pixel costs many times what a still picture does.
    const auto bytes = [](const std::string& path) {
        return static_cast<double>(std::filesystem::file_size(path));
    };
    EXPECT_GT(bytes(busy), 4 * bytes(still)) << bytes(busy) << " vs " << bytes(still);
}

INSTANTIATE_TEST_SUITE_P(
    Modern, ModernProfileTable,
    testing::Values(ModernCase{300, "matroska,webm", "hevc", "aac"},
                    ModernCase{301, "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
                    ModernCase{302, "matroska,webm", "av1", "opus"},
                    ModernCase{303, "matroska,webm", "av1", "opus"}));

TEST_F(ModernProfilesTest, TheEncoderSettingsCarryTheChosenQualityAndSpeed) {
    const std::string path =
        convert(300, media("still.mpg"), "--set paraQuality=26 --set paraSpeed=fast");
    ASSERT_FALSE(path.empty());
    const std::string settings = RunCommand("strings '" + path + "' | grep -m1 'crf='");
    EXPECT_NE(settings.find("crf=26.0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("rc=crf"), std::string::npos) << settings;
    // Rate-distortion level 2 is x265's "fast"; the profile's "medium" uses 3.
    EXPECT_NE(settings.find(" rd=2 "), std::string::npos) << settings;
}

TEST_F(ModernProfilesTest, QualityOutsideTheEncoderRangeIsRefusedWithTheRange) {
    const test::CliRun result =
        test::RunCli(KESTREL_CLI, m_dir,
                     "convert -p 302 --set paraQuality=64 -o '" + m_dir.file("out") + "' '" +
                         media("still.mpg") + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("0 to 63"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("out/still.mkv")));
}

TEST_F(ModernProfilesTest, AutoDeinterlacesInterlacedPicturesAndOffLeavesTheCombing) {
    const std::string automatic = convert(300, media("interlaced.mpg"));
    const std::string off = convert(300, media("interlaced.mpg"), "--set paraDeinterlace=off");
    ASSERT_FALSE(automatic.empty());
    ASSERT_FALSE(off.empty());
    const double combed = combing(greyPictures(off));
    const double clean = combing(greyPictures(automatic));
    EXPECT_GT(combed, 1.1) << clean;
    EXPECT_LT(clean, 1.0) << combed;
    EXPECT_NEAR(ratio(probe(automatic, "stream=r_frame_rate")), 30000.0 / 1001, 0.01);
}

TEST_F(ModernProfilesTest, NtscFilmGoesBackToItsOwnPictures) {
    for (const char* source : {"soft_telecine.mpg", "hard_telecine.mpg"}) {
        SCOPED_TRACE(source);
        const std::string film = convert(300, media(source));
        ASSERT_FALSE(film.empty());
        EXPECT_NEAR(ratio(probe(film, "stream=r_frame_rate")), 24000.0 / 1001, 0.001);
        const GreyPictures pictures = greyPictures(film);
        // 3 s of film: 72 pictures, each a new moment of the moving pattern.
        EXPECT_NEAR(static_cast<double>(pictures.frames.size()), 72, 3);
        EXPECT_GT(leastChange(pictures), 0.5);
        EXPECT_LT(combing(pictures), 1.0);

        const std::string off = convert(300, media(source), "--set paraDeinterlace=off");
        ASSERT_FALSE(off.empty());
        // Off: the video rate the source gives, repeats and combing included.
        EXPECT_GT(ratio(probe(off, "stream=r_frame_rate")), 29.5);
    }
}

TEST_F(ModernProfilesTest, AutoCropTakesOffExactlyTheBars) {
    struct CropCase {
        const char* source;
        int width;
        int height;
    };
    for (const CropCase& c : {CropCase{"letterbox.mkv", 720, 360},
                              CropCase{"pillarbox.mkv", 540, 480}, CropCase{"dark.mkv", 720, 480}}) {
        SCOPED_TRACE(c.source);
        const std::string path = convert(301, media(c.source));
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(probe(path, "stream=width,height"),
                  std::to_string(c.width) + " " + std::to_string(c.height) + " ");
    }
    // Off keeps the bars.
    const std::string kept = convert(301, media("letterbox.mkv"), "--set paraCrop=off");
    EXPECT_EQ(probe(kept, "stream=width,height"), "720 480 ");
}

TEST_F(ModernProfilesTest, CropAutoOnTheCommandLineCropsAnyProfile) {
    // The 540x480 picture between its bars fits the profile's 4:3 frame by height: the top
    // rows show picture. With the bars kept, the 3:2 whole is fitted by width and the top rows
    // are the letterbox's black.
    const auto topRow = [](const std::string& path) {
        const std::string row = RunCommand(
            "ffmpeg -v error -i '" + path +
            "' -frames:v 1 -vf format=gray,crop=iw:1:0:8 -f rawvideo -pix_fmt gray -");
        double sum = 0;
        for (const char value : row) {
            sum += static_cast<unsigned char>(value);
        }
        return row.empty() ? -1.0 : sum / static_cast<double>(row.size());
    };
    const std::string cropped = convert(102, media("pillarbox.mkv"), "--crop auto");
    const std::string kept = convert(102, media("pillarbox.mkv"));
    ASSERT_FALSE(cropped.empty());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(probe(cropped, "stream=width,height"), "640 480 ");
    EXPECT_GT(topRow(cropped), 40);
    EXPECT_LT(topRow(kept), 24);
}

} // namespace
} // namespace kestrel
