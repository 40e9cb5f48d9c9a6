// kestrel-cli end to end: every catalogue profile with its shipped defaults, options, errors,
// and Ctrl-C.
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;

// Runs kestrel-cli with its own settings folder and home.
class CliTest : public testing::Test {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }

    std::string out() const { return m_dir.file("out"); }

    test::TempDir m_dir;
};

struct ProfileCase {
    int code;
    const char* format; // as ffprobe names the container
    const char* video;  // nullptr: no video stream
    int width;
    int height;
    const char* audio;
};

void PrintTo(const ProfileCase& c, std::ostream* out) {
    *out << c.code;
}

class ProfileConversionTest : public CliTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileConversionTest, ProducesWhatTheProfilePromises) {
    const ProfileCase& c = GetParam();
    const test::CliRun result = run("convert -p " + std::to_string(c.code) + " -o '" + out() +
                                    "' '" + MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string path = result.out;
    ASSERT_FALSE(path.empty());
    path.pop_back(); // the line feed
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    const std::string format = RunCommand("ffprobe -v error -show_entries format=format_name "
                                          "-of default=nw=1:nk=1 '" +
                                          path + "'");
    EXPECT_EQ(format, std::string(c.format) + "\n");
    const std::string video = RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of "
        "default=nw=1:nk=1 '" +
        path + "'");
    if (c.video == nullptr) {
        EXPECT_EQ(video, "");
    } else {
        std::ostringstream expected;
        expected << c.video << "\n" << c.width << "\n" << c.height << "\n";
        EXPECT_EQ(video, expected.str());
    }
    const std::string audio = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                                         "stream=codec_name -of csv=p=0 '" +
                                         path + "'");
    EXPECT_EQ(audio, std::string(c.audio) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, ProfileConversionTest,
    testing::Values(ProfileCase{0, "asf", "wmv2", 640, 480, "wmav2"},
                    ProfileCase{1, "avi", "mpeg4", 640, 480, "mp3"},
                    ProfileCase{2, "mov,mp4,m4a,3gp,3g2,mj2", "h264", 640, 480, "aac"},
                    ProfileCase{100, "mpeg", "mpeg1video", 352, 240, "mp2"},
                    ProfileCase{101, "mpeg", "mpeg2video", 720, 480, "ac3"},
                    ProfileCase{102, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 640, 480, "aac"},
                    ProfileCase{103, "mov,mp4,m4a,3gp,3g2,mj2", "h264", 640, 480, "aac"},
                    ProfileCase{104, "avi", "mpeg4", 640, 480, "mp3"},
                    ProfileCase{105, "asf", "wmv2", 640, 480, "wmav2"},
                    ProfileCase{106, "avi", "mpeg4", 640, 480, "mp3"},
                    ProfileCase{107, "avi", "mpeg4", 640, 480, "mp3"},
                    ProfileCase{108, "dv", "dvvideo", 720, 480, "pcm_s16le"},
                    ProfileCase{109, "dv", "dvvideo", 720, 576, "pcm_s16le"},
                    ProfileCase{200, "mp3", nullptr, 0, 0, "mp3"},
                    ProfileCase{201, "aac", nullptr, 0, 0, "aac"},
                    ProfileCase{202, "mov,mp4,m4a,3gp,3g2,mj2", nullptr, 0, 0, "aac"},
                    ProfileCase{203, "asf", nullptr, 0, 0, "wmav2"},
                    ProfileCase{204, "wav", nullptr, 0, 0, "pcm_s16le"},
                    ProfileCase{205, "ogg", nullptr, 0, 0, "vorbis"},
                    ProfileCase{206, "ac3", nullptr, 0, 0, "ac3"}));

// The grey level at a point of the first picture.
int lumaAt(const std::string& path, int x, int y) {
    const std::string pixel =
        RunCommand("ffmpeg -v error -i '" + path + "' -frames:v 1 -vf format=gray,crop=1:1:" +
                   std::to_string(x) + ":" + std::to_string(y) + " -f rawvideo -pix_fmt gray -");
    return pixel.size() == 1 ? static_cast<unsigned char>(pixel[0]) : -1;
}

TEST_F(CliTest, LetterboxBarsAreBlack) {
    // 4:3 into the 3:2 DV frame: bars of 40 columns left and right.
    const test::CliRun result =
        run("convert -p 108 -o '" + out() + "' '" + MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    for (int x : {5, 714}) {
        const int luma = lumaAt(path, x, 240);
        EXPECT_GE(luma, 0) << "no picture decoded";
        EXPECT_LT(luma, 30) << x;
    }
    int brightest = 0; // the picture between the bars is not black
    for (int x = 60; x < 680; x += 60) {
        brightest = std::max(brightest, lumaAt(path, x, 240));
    }
    EXPECT_GT(brightest, 60);
}

TEST_F(CliTest, SetOverridesForThisRunOnly) {
    ASSERT_EQ(run("profiles").status, 0); // installs the first-start settings
    const std::string settings = m_dir.file("config/kestrel.ini");
    const std::string before = test::ReadFile(settings);
    const test::CliRun result =
        run("convert -p 104 -o '" + out() + "' --set paraVideoSize=320x240 --set paraZoom=full '" +
            MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0 '" +
                         path + "'"),
              "320,240\n");
    EXPECT_EQ(test::ReadFile(settings), before);
}

TEST_F(CliTest, StartAndLength) {
    const test::CliRun result = run("convert -p 104 -o '" + out() + "' --start 0.5 --length 1 '" +
                                    MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    const double seconds = std::stod(
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
    EXPECT_NEAR(seconds, 1.0, 0.15);
}

TEST_F(CliTest, ProfilesMarkTheCurrentOne) {
    const test::CliRun result = run("profiles");
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("1\tMicrosoft Xbox AVI Video (*.avi)\t*\n"), std::string::npos);
    EXPECT_NE(result.out.find("206\tAC-3 Audio Codec (*.ac3)\n"), std::string::npos);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20);
}

TEST_F(CliTest, ProbePrintsTheInformationText) {
    const test::CliRun result = run("probe '" + MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("File Name: " + MediaPath("sample.mp4") + "\n", 0), 0u);
    EXPECT_EQ(run("probe '" + m_dir.file("none.mp4") + "'").status, 1);
}

struct UsageCase {
    const char* arguments;
    int status;
    const char* message;
};

class CliUsageTest : public CliTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, OneLineAndTheStatus) {
    const test::CliRun result = run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(UsageCase{"", 2, "no command given"},
                    UsageCase{"transmogrify", 2, "unknown command 'transmogrify'"},
                    UsageCase{"convert --fast x.avi", 2, "unknown option '--fast'"},
                    UsageCase{"convert -p 999 x.avi", 2, "no profile with code '999'"},
                    UsageCase{"convert -p", 2, "-p needs a value"},
                    UsageCase{"convert --set novalue x.avi", 2, "--set needs KEY=VALUE"},
                    UsageCase{"convert --length soon x.avi", 2, "--length needs a number"},
                    UsageCase{"convert", 2, "convert needs at least one file"},
                    UsageCase{"convert /nonexistent/clip.avi", 1,
                              "/nonexistent/clip.avi: No such file or directory"}));

TEST_F(CliTest, HelpExplainsEveryOption) {
    const test::CliRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    for (const char* option : {"-p CODE", "-o DIR", "--set KEY=VALUE", "--start SEC",
                               "--length SEC", "profiles", "probe FILE"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

TEST_F(CliTest, InterruptStopsCleanlyAndKeepsThePartialFile) {
    const std::string input = m_dir.file("long.mpg");
    RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=720x480:rate=25:duration=30 -f lavfi "
               "-i sine=duration=30 -target pal-dvd '" +
               input + "'");
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("KESTREL_CONFIG_DIR", m_dir.file("config").c_str(), 1);
        ::setenv("HOME", m_dir.file("home").c_str(), 1);
        std::freopen(m_dir.file("stderr").c_str(), "w", stderr);
        std::freopen(m_dir.file("stdout").c_str(), "w", stdout);
        ::execl(KESTREL_CLI, KESTREL_CLI, "convert", "-p", "103", "-o", out().c_str(), "--set",
                "paraVideoSize=1280x720", input.c_str(), input.c_str(), nullptr);
        ::_exit(127);
    }
    // Wait until the first output has grown, then press Ctrl-C.
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::error_code ignored;
        if (std::filesystem::exists(out() + "/long_(new).mp4") &&
            std::filesystem::file_size(out() + "/long_(new).mp4", ignored) > 50000) {
            break;
        }
    }
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = test::ReadFile(m_dir.file("stderr"));
    EXPECT_NE(err.find("stopped; the partial output is kept: " + out() + "/long_(new).mp4"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("skipped"), std::string::npos) << err;
    const double seconds = std::stod(RunCommand("ffprobe -v error -show_entries format=duration "
                                                "-of csv=p=0 '" +
                                                out() + "/long_(new).mp4'"));
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 29);
}

} // namespace
} // namespace kestrel
