// kestrel-cli end to end: every catalogue profile with its shipped defaults, options, errors,
// and Ctrl-C.
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/resource.h>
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
    // Runs the binary at KESTREL_CLI with this test's temporary folder. The result holds the exit
    // status, standard output and standard error.
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }

    // The output folder. Tests of refused commands check that it was never created.
    std::string out() const { return m_dir.file("out"); }

    test::TempDir m_dir;
};

// One catalogue profile: the code given with -p, and what ffprobe should report for its output.
struct ProfileCase {
    int code;
    const char* format; // as ffprobe names the container
    const char* video;  // nullptr: no video stream
    // Width and height are compared only when video is set. Audio-only rows hold 0.
    int width;
    int height;
    const char* audio;
};

// Names each parameterised case by its profile code alone in gtest's output.
void PrintTo(const ProfileCase& c, std::ostream* out) {
    *out << c.code;
}

class ProfileConversionTest : public CliTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileConversionTest, ProducesWhatTheProfilePromises) {
    const ProfileCase& c = GetParam();
    const test::CliRun result = run("convert -p " + std::to_string(c.code) + " -o '" + out() +
                                    "' '" + MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    // On success the CLI prints only the output path and a line feed on standard output.
    std::string path = result.out;
    ASSERT_FALSE(path.empty());
    path.pop_back(); // the line feed
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    // nw=1:nk=1 prints bare values without section wrappers or key names, one per line, so the
    // expected text is the value followed by a line feed.
    const std::string format = RunCommand("ffprobe -v error -show_entries format=format_name "
                                          "-of default=nw=1:nk=1 '" +
                                          path + "'");
    EXPECT_EQ(format, std::string(c.format) + "\n");
    // Codec, width and height come out one per line in that order. A file with no video stream
    // prints nothing.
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
    // csv=p=0 prints just the codec name, without the section name in front.
    const std::string audio = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                                         "stream=codec_name -of csv=p=0 '" +
                                         path + "'");
    EXPECT_EQ(audio, std::string(c.audio) + "\n");
}

// Codes 108 and 109 are both DV, told apart only by their 720x480 and 720x576 frames. The 200s are
// audio-only.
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
    // format=gray followed by crop=1:1:x:y keeps one grey pixel of the first frame, written raw to
    // standard output as a single byte.
    const std::string pixel =
        RunCommand("ffmpeg -v error -i '" + path + "' -frames:v 1 -vf format=gray,crop=1:1:" +
                   std::to_string(x) + ":" + std::to_string(y) + " -f rawvideo -pix_fmt gray -");
    // Any other size means no picture was decoded. The -1 then fails the callers' check that the
    // value is not negative.
    return pixel.size() == 1 ? static_cast<unsigned char>(pixel[0]) : -1;
}

// Derived numbers: a 4:3 picture scaled to 480 rows is 640 wide, and 720 - 640 = 80, which leaves
// 40 columns on each side. Columns 5 and 714 both lie inside those bars.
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
    // Samples every 60 columns from 60 to 660 along the middle row. One value above 60 shows that
    // the content between the bars was not blacked out.
    int brightest = 0; // the picture between the bars is not black
    for (int x = 60; x < 680; x += 60) {
        brightest = std::max(brightest, lumaAt(path, x, 240));
    }
    EXPECT_GT(brightest, 60);
}

// A settings file that lost a profile's section still converts a video profile with video,
// from the profile's own defaults, and says so.
TEST_F(CliTest, MissingStoredChoicesFallBackToTheProfileDefaults) {
    // Each damage leaves no stored paraVideoEncoder for profile 102: an empty file, non-text
    // bytes, lines split only by carriage returns, and section headers without keys.
    const std::pair<const char*, std::string> damages[] = {
        {"empty", ""},
        {"garbage", "\x01\x02 not a settings file \xff"},
        {"carriage returns only",
         "[General]\rFormatCode=102\r[formatInfo102]\rparaVideoSize=1x1\r"},
        {"headers only", "[General]\n[formatInfo102]\n"}};
    for (const auto& [name, content] : damages) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(m_dir.file("config"));
        test::WriteFile(m_dir.file("config/kestrel.ini"), content);
        const test::CliRun result =
            run("convert -p 102 -o '" + out() + "' '" + MediaPath("sample.mp4") + "'");
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string path = result.out.substr(0, result.out.size() - 1);
        EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                             "stream=codec_name,width,height -of csv=p=0 '" +
                             path + "'"),
                  "mpeg4,640,480\n");
        // The warning names both the missing key and the default that replaced it.
        EXPECT_NE(result.err.find("paraVideoEncoder is not stored for profile 102; its default "
                                  "\"mpeg4\" is used"),
                  std::string::npos)
            << result.err;
        // Removing the output frees its name before the next damage is tried.
        std::filesystem::remove(path);
    }
}

// Copies of the clip with bytes changed at random places (fixed seeds). What the ffmpeg CLI
// decodes to the end converts here too: damaged packets are skipped, not fatal. A copy that
// does not convert leaves no file behind.
TEST_F(CliTest, DamagedPacketsAreSkipped) {
    const std::string original = test::ReadFile(MediaPath("sample.mp4"));
    int compared = 0;
    // Forty fixed seeds. Each changes 20 bytes at random offsets to random values, so every run
    // damages the same places.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        std::string bytes = original;
        // Offsets start at a tenth of the file's size, so the first tenth is never changed.
        std::uniform_int_distribution<std::size_t> where(bytes.size() / 10, bytes.size() - 1);
        for (int i = 0; i < 20; ++i) {
            bytes[where(random)] = static_cast<char>(random() & 0xFF);
        }
        const std::string name = m_dir.file("damaged" + std::to_string(seed) + ".mp4");
        test::WriteFile(name, bytes);
        // std::system returns 0 only when ffmpeg exits with 0 after decoding the whole copy into
        // the null muxer.
        const bool ffmpegDecodes =
            std::system(
                ("ffmpeg -v quiet -nostdin -i '" + name + "' -f null - 2>/dev/null").c_str()) == 0;
        const std::string folder = m_dir.file("out" + std::to_string(seed));
        const test::CliRun result = run("convert -p 104 -o '" + folder + "' '" + name + "'");
        // Only copies that ffmpeg decodes must convert. The others may succeed or fail.
        if (ffmpegDecodes) {
            ++compared;
            EXPECT_EQ(result.status, 0) << "seed " << seed << ": " << result.err;
        }
        // A failed run must leave its folder empty or absent. The error code keeps is_empty from
        // throwing when the folder was never made.
        if (result.status != 0) {
            std::error_code ignored;
            EXPECT_TRUE(std::filesystem::is_empty(folder, ignored) ||
                        !std::filesystem::exists(folder))
                << "seed " << seed;
        }
    }
    // More than half of the forty copies must be comparable; otherwise too few cases were checked.
    EXPECT_GT(compared, 20);
}

// A file with nothing to decode is a failure that leaves nothing behind, never a success.
TEST_F(CliTest, NothingDecodedIsAFailure) {
    // Only the first 48 bytes are kept: a header with no media in it.
    test::WriteFile(m_dir.file("header.mp4"),
                    test::ReadFile(MediaPath("sample.mp4")).substr(0, 48));
    const test::CliRun result =
        run("convert -p 104 -o '" + out() + "' '" + m_dir.file("header.mp4") + "'");
    // Status 1 means a source that cannot be converted, as opposed to 2 for a usage error.
    EXPECT_EQ(result.status, 1);
    std::error_code ignored;
    EXPECT_TRUE(!std::filesystem::exists(out()) || std::filesystem::is_empty(out(), ignored));
}

TEST_F(CliTest, SetOverridesForThisRunOnly) {
    // Running "profiles" first creates the settings file, so the byte comparison after the
    // conversion has a file to compare.
    ASSERT_EQ(run("profiles").status, 0); // installs the first-start settings
    const std::string settings = m_dir.file("config/kestrel.ini");
    const std::string before = test::ReadFile(settings);
    // With full zoom the picture fills the requested size exactly, so ffprobe must report 320,240.
    const test::CliRun result =
        run("convert -p 104 -o '" + out() + "' --set paraVideoSize=320x240 --set paraZoom=full '" +
            MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0 '" +
                         path + "'"),
              "320,240\n");
    // The --set values apply to this run only and are not written to the settings file.
    EXPECT_EQ(test::ReadFile(settings), before);
}

TEST_F(CliTest, StartAndLength) {
    // The output should last one second. The 0.15 s tolerance allows for frame and packet
    // boundaries.
    const test::CliRun result = run("convert -p 104 -o '" + out() + "' --start 0.5 --length 1 '" +
                                    MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    const double seconds = std::stod(
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
    EXPECT_NEAR(seconds, 1.0, 0.15);
}

// -q leaves only the output's path; -v adds the engine's log (the stream mapping, the graph).
TEST_F(CliTest, QuietAndVerbose) {
    const std::string input = MediaPath("sample.mp4");
    // In quiet mode, standard output holds only the path and standard error stays empty. The
    // verbose run goes to the same folder, so it gets "_(new_1)".
    const test::CliRun quiet = run("convert -q -p 104 -o '" + out() + "' '" + input + "'");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, out() + "/sample_(new).avi\n");
    EXPECT_EQ(quiet.err, "");
    const test::CliRun verbose = run("convert -v -p 104 -o '" + out() + "' '" + input + "'");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, out() + "/sample_(new_1).avi\n");
    EXPECT_NE(verbose.err.find("Stream mapping:"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("Graph:"), std::string::npos) << verbose.err;
}

// The clip's outer 16 pixels are red; cropped away at full screen, no red is left, and an odd
// margin loses its odd pixel as the crop dialog's do. A crop that leaves too little is refused
// before anything converts.
TEST_F(CliTest, CropCutsTheMarginsOff) {
    // Builds a 320x240 red clip with a grey box drawn 16 pixels in from each edge, leaving a
    // 16-pixel red margin all round.
    const std::string clip = m_dir.file("border.mp4");
    RunCommand("ffmpeg -v error -nostdin -f lavfi -i color=c=red:size=320x240:rate=25:duration=1 "
               "-vf drawbox=x=16:y=16:w=288:h=208:color=0x808080:t=fill -c:v libx264 "
               "-pix_fmt yuv420p '" +
               clip + "'");
    // Counts the clearly red pixels of the first frame: red above 150, green and blue below 90.
    // rgb24 gives three bytes per pixel.
    const auto redPixels = [](const std::string& path) {
        const std::string rgb = RunCommand("ffmpeg -v error -i '" + path +
                                           "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        int count = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            const auto r = static_cast<unsigned char>(rgb[i]);
            const auto g = static_cast<unsigned char>(rgb[i + 1]);
            const auto b = static_cast<unsigned char>(rgb[i + 2]);
            count += r > 150 && g < 90 && b < 90 ? 1 : 0;
        }
        return count;
    };
    // Checks that the red border survived encoding, so a count of zero later means the crop
    // removed it.
    ASSERT_GT(redPixels(clip), 1000);
    // Margins are top, bottom, left, right. With a 320x240 size and full zoom, the cropped picture
    // is stretched over the whole frame, so any red left over would show.
    const test::CliRun result =
        run("convert -p 104 -o '" + out() +
            "' --set paraVideoSize=320x240 --set paraZoom=full --crop 16,17,16,17 '" + clip + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(redPixels(result.out.substr(0, result.out.size() - 1)), 0);

    // 116 rows at the top and 116 at the bottom of 240 leave 8 rows, hence "320x8".
    const test::CliRun tooMuch =
        run("convert -p 104 -o '" + out() + "' --crop 116,116,0,0 '" + clip + "'");
    EXPECT_EQ(tooMuch.status, 2);
    EXPECT_NE(tooMuch.err.find("the crop leaves 320x8 of the 320x240 picture"), std::string::npos)
        << tooMuch.err;
    // The refusal is exactly one line on standard error.
    EXPECT_EQ(std::count(tooMuch.err.begin(), tooMuch.err.end(), '\n'), 1) << tooMuch.err;

    const std::pair<const char*, const char*> usage[] = {
        {"1,2,3", "--crop needs TOP,BOTTOM,LEFT,RIGHT"},
        {"8,8,-2,8", "--crop margins cannot be negative"},
        {"8,8,wide,8", "--crop needs four whole numbers"}};
    // x.avi does not exist, which would give status 1. Status 2 therefore shows the margins are
    // refused before the source is opened.
    for (const auto& [margins, message] : usage) {
        const test::CliRun refused = run("convert --crop " + std::string(margins) + " x.avi");
        EXPECT_EQ(refused.status, 2) << margins;
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
    }
}

// Each line is the code, a tab and the name, plus a tab and "*" on the current profile, which is 1
// in fresh settings. Twenty-five line feeds means 25 profiles are listed.
TEST_F(CliTest, ProfilesMarkTheCurrentOne) {
    const test::CliRun result = run("profiles");
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("1\tMicrosoft Xbox AVI Video (*.avi)\t*\n"), std::string::npos);
    EXPECT_NE(result.out.find("206\tAC-3 Audio Codec (*.ac3)\n"), std::string::npos);
    EXPECT_NE(result.out.find("300\tH.265/HEVC Video (*.mkv)\n"), std::string::npos);
    EXPECT_NE(result.out.find("400\tMatroska - original streams, no re-encoding (*.mkv)\n"),
              std::string::npos);
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 25);
}

TEST_F(CliTest, ProbePrintsTheInformationText) {
    const test::CliRun result = run("probe '" + MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    // rfind with position 0 equals 0 only when the output begins with the "File Name:" line. A
    // missing file gives status 1.
    EXPECT_EQ(result.out.rfind("File Name: " + MediaPath("sample.mp4") + "\n", 0), 0u);
    EXPECT_EQ(run("probe '" + m_dir.file("none.mp4") + "'").status, 1);
}

// The command line's conventions and exit statuses: what is asked for is printed on standard
// output with status 0; a problem is one line on standard error with 2 (usage) or 1 (a source
// that cannot be converted).
struct UsageCase {
    // Appended to "kestrel-cli" as one command line, quoting included.
    const char* arguments;
    int status;
    // Looked for on standard output when the status is 0, and on standard error otherwise.
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << "kestrel-cli " << c.arguments;
}

class CliUsageTest : public CliTest, public testing::WithParamInterface<UsageCase> {};

// Success puts the message on standard output and leaves standard error empty. Failure puts it in
// a one-line standard error and creates no output folder.
TEST_P(CliUsageTest, OneLineAndTheStatus) {
    const test::CliRun result = run(GetParam().arguments);
    EXPECT_EQ(result.status, GetParam().status);
    if (GetParam().status == 0) {
        EXPECT_NE(result.out.find(GetParam().message), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
        return;
    }
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(std::filesystem::exists(out())) << "a refused command wrote something";
}

// Notes on the rows: help succeeds even after an unknown profile code, values too large for a
// 32-bit int get the ordinary range message, "--jobs" is unknown to "dvd rip", and only an
// unreadable watermark or source gives status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(
        UsageCase{"--help", 0, "Where values come from:"}, UsageCase{"-h", 0, "Exit status:"},
        UsageCase{"--version", 0, "kestrel-cli "}, UsageCase{"convert --help", 0, "--defaults"},
        UsageCase{"dvd rip -p 999 --help", 0, "--name TEMPLATE"},
        UsageCase{"probe --help", 0, "probe [--json] FILE..."},
        UsageCase{"", 2, "no command given"},
        UsageCase{"probe", 2, "probe needs at least one file"},
        UsageCase{"probe --xml x.avi", 2, "unknown option '--xml'"},
        UsageCase{"convert --output a.mp4 x.avi y.avi", 2,
                  "--output names one output, but 2 files are given"},
        UsageCase{"convert --output=a.mp4 -o out x.avi", 2, "--output and -o exclude each other"},
        UsageCase{"convert --output out/ x.avi", 2, "--output needs a file name"},
        UsageCase{"convert --overwrite --skip-existing x.avi", 2,
                  "--overwrite and --skip-existing exclude each other"},
        UsageCase{"convert --name '{title}' x.avi", 2, "unknown option '--name'"},
        UsageCase{"dvd rip --name '{label}-{disc}' /dev/sr0", 2,
                  "--name: unknown field {disc} (known: {label}, {title}, {chapter})"},
        UsageCase{"dvd rip --name=a{title /dev/sr0", 2, "--name: a '{' without its '}'"},
        UsageCase{"dvd rip --name 'a}' /dev/sr0", 2, "--name: a '}' without its '{'"},
        UsageCase{"dvd rip --name 'a/{title}' /dev/sr0", 2, "--name: a name cannot hold '/'"},
        UsageCase{"transmogrify", 2, "unknown command 'transmogrify'"},
        UsageCase{"convert --fast x.avi", 2, "unknown option '--fast'"},
        UsageCase{"convert -p 999 x.avi", 2, "no profile with code '999'"},
        UsageCase{"convert -p", 2, "-p needs a value"},
        UsageCase{"convert --set novalue x.avi", 2, "--set needs KEY=VALUE"},
        UsageCase{"convert --set paraNothing=1 x.avi", 2,
                  "--set paraNothing: \"1\" no setting of that name is used"},
        UsageCase{"convert --set paraFrameRate=2147483647 x.avi", 2,
                  "--set paraFrameRate: \"2147483647\" is not between 1 and 240"},
        UsageCase{"convert --set paraFrameRate=0.001 x.avi", 2,
                  "--set paraFrameRate: \"0.001\" is not between 1 and 240"},
        UsageCase{"convert --set paraVideoBitRate=2147484 x.avi", 2,
                  "--set paraVideoBitRate: \"2147484\" is not between 1 and 1000000"},
        UsageCase{"convert --set paraChannel=9 x.avi", 2,
                  "--set paraChannel: \"9\" is not between 1 and 8"},
        UsageCase{"convert --set paraSampleRate=fast x.avi", 2,
                  "--set paraSampleRate: \"fast\" is not a whole number"},
        UsageCase{"convert --set paraZoom=stretch x.avi", 2,
                  "--set paraZoom: \"stretch\" is not one of full|lbox|pan|center"},
        UsageCase{"convert --set paraVideoSize=640x0 x.avi", 2,
                  "--set paraVideoSize: \"640x0\" has a side that is not between 16 "
                  "and 4096"},
        UsageCase{"convert --length soon x.avi", 2, "--length needs a number"},
        UsageCase{"convert --jobs 0 x.avi", 2, "--jobs needs a number from 1 to 64"},
        // The joined forms are read as the separate ones.
        UsageCase{"convert --jobs=0 x.avi", 2, "--jobs needs a number from 1 to 64"},
        UsageCase{"convert -p999 x.avi", 2, "no profile with code '999'"},
        UsageCase{"convert --set=paraChannel=9 x.avi", 2,
                  "--set paraChannel: \"9\" is not between 1 and 8"},
        UsageCase{"dvd rip -t2x /dev/sr0", 2, "-t needs a number, not '2x'"},
        UsageCase{"convert -q -v x.avi", 2, "-q and -v exclude each other"},
        UsageCase{"convert --jobs many x.avi", 2, "--jobs needs a number"},
        UsageCase{"convert --progress=xml x.avi", 2, "--progress takes json or text, not 'xml'"},
        UsageCase{"dvd rip --jobs 2 /dev/sr0", 2, "unknown option '--jobs'"},
        UsageCase{"convert", 2, "convert needs at least one file"},
        UsageCase{"convert --effects 300,0,255 x.avi", 2, "--effects needs B,C,S,E"},
        UsageCase{"convert --effects 300,a,255,0 x.avi", 2, "--effects needs B,C,S,E"},
        UsageCase{"convert --effects 300,0,255,0, x.avi", 2, "--effects needs B,C,S,E"},
        UsageCase{"convert --effects 600,0,255,0 x.avi", 2,
                  "--effects: brightness 600 is outside 0 to 512"},
        UsageCase{"convert --effects 255,-101,255,0 x.avi", 2,
                  "--effects: contrast -101 is outside -100 to 100"},
        UsageCase{"convert --effects 255,0,255,-300 x.avi", 2,
                  "--effects: exposure -300 is outside -255 to 512"},
        UsageCase{"convert --watermark-pos 1,2 x.avi", 2,
                  "--watermark-pos and --watermark-opacity need --watermark-image"},
        UsageCase{"convert --watermark-image a.png --watermark-pos 1 x.avi", 2,
                  "--watermark-pos needs X,Y, not '1'"},
        UsageCase{"convert --watermark-image a.png --watermark-opacity 256 x.avi", 2,
                  "--watermark-opacity needs 0 to 255, not '256'"},
        UsageCase{"convert --watermark-image /nonexistent/logo.png x.avi", 1,
                  "Cannot read the watermark image /nonexistent/logo.png: No such "
                  "file or directory"},
        UsageCase{"convert /nonexistent/clip.avi", 1,
                  "/nonexistent/clip.avi: No such file or directory"}));

// Every listed option must appear in the top-level help text.
TEST_F(CliTest, HelpExplainsEveryOption) {
    const test::CliRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    for (const char* option :
         {"-p CODE", "-o DIR", "--set KEY=VALUE", "--start SEC", "--length SEC", "--crop T,B,L,R",
          "--jobs N", "--progress=json", "profiles", "probe FILE", "--effects B,C,S,E",
          "--watermark-image FILE", "--watermark-pos X,Y", "--watermark-opacity N"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    // A command's own --help shows the same, whatever else is on the line.
    for (const char* asked : {"convert --help", "dvd rip -h", "convert -p 999 --help x.avi"}) {
        const test::CliRun again = run(asked);
        EXPECT_EQ(again.status, 0) << asked;
        EXPECT_EQ(again.out, result.out) << asked;
    }
}

// The picture is read through the media libraries, its alpha multiplying the opacity: a red
// square at alpha 128 under opacity 255 lands halfway between the frame and red.
TEST_F(CliTest, AWatermarkPictureKeepsItsAlpha) {
    // Makes a 40x30 PNG of pure red, every pixel at alpha 128.
    test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:size=40x30 -frames:v 1 "
                     "-vf format=rgba,geq=r=255:g=0:b=0:a=128 '" +
                     m_dir.file("half.png") + "'");
    const test::CliRun result =
        run("convert -p 102 --set paraVideoSize=160x120 --set paraZoom=full --watermark-image '" +
            m_dir.file("half.png") + "' --watermark-pos 80,60 -o '" + out() + "' '" +
            MediaPath("solid.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string output = result.out.substr(0, result.out.size() - 1);
    const std::string rgb = test::RunCommand("ffmpeg -nostdin -v error -i '" + output +
                                             "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    // One frame is 160 * 120 * 3 = 57600 bytes.
    ASSERT_EQ(rgb.size(), 160u * 120 * 3);
    const auto red = [&](int x, int y) {
        // The red byte of pixel (x, y) sits at offset (y * 160 + x) * 3.
        return static_cast<unsigned char>(rgb[(static_cast<std::size_t>(y) * 160 + x) * 3]);
    };
    // The source's red is 32; halfway to 255 is about 143.
    EXPECT_NEAR(red(40, 30), 32, 8);
    EXPECT_NEAR(red(100, 75), 143, 12);
}

// Starts kestrel-cli with its own settings, its output going to files in the test's folder.
// With a file size limit, writes past it fail as on a full disk.
pid_t startCli(const test::TempDir& dir, const std::vector<std::string>& arguments,
               const std::string& name, rlim_t fileSizeLimit = RLIM_INFINITY) {
    // Only the child runs this branch. Its setup is done before exec, so the limits and
    // redirections apply to kestrel-cli.
    const pid_t child = ::fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("KESTREL_CONFIG_DIR", dir.file("config").c_str(), 1);
        ::setenv("HOME", dir.file("home").c_str(), 1);
        // A failed redirection exits with 127 before exec, the same status a failed exec gives
        // below.
        if (std::freopen(dir.file(name + ".err").c_str(), "w", stderr) == nullptr ||
            std::freopen(dir.file(name + ".out").c_str(), "w", stdout) == nullptr) {
            ::_exit(127);
        }
        // argv[0] is the binary's path, then each argument, ending with the null pointer execv
        // requires. The strings stay alive in the child until exec replaces it.
        std::vector<char*> argv{const_cast<char*>(KESTREL_CLI)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(KESTREL_CLI, argv.data());
        ::_exit(127);
    }
    return child;
}

// Waits (a bounded time) until the file has grown past the size.
void waitForGrowth(const std::string& path, std::uintmax_t size) {
    // 600 tries 50 ms apart give up to 30 s. The error code is checked because file_size with an
    // error code returns the largest uintmax_t on failure, which would pass the size test.
    for (int i = 0; i < 600; ++i) {
        std::error_code ignored;
        if (std::filesystem::file_size(path, ignored) > size && !ignored) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << path << " did not grow";
}

class StopSignalTest : public CliTest, public testing::WithParamInterface<int> {
protected:
    // Makes a 30-second 720x480 MPEG with a test pattern and a sine tone, long enough to be cut
    // partway through.
    std::string longInput() {
        const std::string input = m_dir.file("long.mpg");
        RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=720x480:rate=25:duration=30 -f lavfi "
                   "-i sine=duration=30 -target pal-dvd '" +
                   input + "'");
        return input;
    }
};

// Ctrl-C, SIGTERM (a polite kill, `timeout`) and SIGHUP (a closed terminal) cut the running
// conversion cleanly: its output plays and has its own name, the rest is skipped.
TEST_P(StopSignalTest, CutsCleanlyAndKeepsThePartialFile) {
    const std::string input = longInput();
    const std::string output = out() + "/long_(new).mp4";
    // The input is given twice: the first conversion is cut, and the second never starts.
    const pid_t child = startCli(
        m_dir,
        {"convert", "-p", "103", "-o", out(), "--set", "paraVideoSize=1280x720", input, input},
        "run");
    // Growth past 50000 bytes shows the conversion is under way. While it is, only the ".part"
    // name may exist.
    waitForGrowth(output + ".part", 50000);
    EXPECT_FALSE(std::filesystem::exists(output)) << "a file under its final name while written";
    ::kill(child, GetParam());
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 130 is the exit status after a stop, whichever of the three signals caused it.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::string err = test::ReadFile(m_dir.file("run.err"));
    // "<input>: Cancelled at N %: the output is incomplete: <output>", then the unstarted one.
    const std::string lead = "kestrel-cli: " + input + ": Cancelled at ";
    const std::size_t cancelled = err.find(lead);
    ASSERT_NE(cancelled, std::string::npos) << err;
    // The first non-digit after the lead must come later than the lead's end, so at least one
    // digit of the percentage was printed.
    const std::size_t digits = err.find_first_not_of("0123456789", cancelled + lead.size());
    EXPECT_GT(digits, cancelled + lead.size()) << err;
    const std::string tail = " %: the output is incomplete: " + output + "\n";
    EXPECT_EQ(err.compare(digits, tail.size(), tail), 0) << err;
    EXPECT_NE(err.find("kestrel-cli: " + input + ": skipped"), std::string::npos) << err;
    // The kept output is readable and shorter than the 30-second source, so it was cut before the
    // end.
    const double seconds = std::stod(
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + output + "'"));
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 29);
    // The partial file was renamed, and the skipped second input never created one.
    EXPECT_FALSE(std::filesystem::exists(output + ".part"));
    EXPECT_FALSE(std::filesystem::exists(out() + "/long_(new_1).mp4.part"));
}

// Each signal runs the whole test once.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP));

// The JSON report tells the cut task "stopped" and the unstarted one "skipped", each with its
// reason code, and counts them on the closing line.
TEST_F(StopSignalTest, JsonTellsStoppedAndSkippedTasks) {
    const std::string input = longInput();
    const pid_t child = startCli(m_dir,
                                 {"convert", "-p", "103", "-o", out(), "--progress=json", "--set",
                                  "paraVideoSize=1280x720", input, input},
                                 "run");
    waitForGrowth(out() + "/long_(new).mp4.part", 50000);
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::vector<nlohmann::json> lines;
    std::istringstream stream(test::ReadFile(m_dir.file("run.out")));
    for (std::string line; std::getline(stream, line);) {
        ASSERT_NO_THROW(lines.push_back(nlohmann::json::parse(line))) << line;
    }
    // The last three lines are the stopped task, the skipped task and the batch summary, with at
    // least one progress line before them.
    ASSERT_GE(lines.size(), 4u);
    const nlohmann::json& stopped = lines[lines.size() - 3];
    const nlohmann::json& skipped = lines[lines.size() - 2];
    EXPECT_EQ(stopped["state"], "stopped") << stopped;
    EXPECT_EQ(stopped["reason"], "signal");
    EXPECT_EQ(stopped["task"], 1);
    EXPECT_NE(stopped["message"].get<std::string>().find("the output is incomplete"),
              std::string::npos);
    EXPECT_EQ(skipped["state"], "skipped") << skipped;
    EXPECT_EQ(skipped["reason"], "stopped");
    EXPECT_EQ(skipped["task"], 2);
    EXPECT_EQ(
        lines.back(),
        nlohmann::json(
            {{"state", "batch"}, {"finished", 0}, {"failed", 0}, {"stopped", 1}, {"skipped", 1}}));
}

// Seconds from a SIGTERM sent once every job's partial file grows to the run's exit.
double secondsToStop(const test::TempDir& dir, const std::string& input, int jobs,
                     const std::string& folder) {
    // Each job converts its own copy of the input, so the number of inputs equals the number of
    // jobs.
    std::vector<std::string> arguments{"convert",
                                       "-p",
                                       "103",
                                       "-o",
                                       folder,
                                       "--jobs",
                                       std::to_string(jobs),
                                       "--set",
                                       "paraVideoSize=1280x720"};
    for (int i = 0; i < jobs; ++i) {
        arguments.push_back(input);
    }
    const pid_t child = startCli(dir, arguments, "jobs" + std::to_string(jobs));
    // Each job has written its header and is converting.
    waitForGrowth(folder + "/long_(new).mp4.part", 0);
    for (int i = 1; i < jobs; ++i) {
        waitForGrowth(folder + "/long_(new_" + std::to_string(i) + ").mp4.part", 0);
    }
    // Timing starts only once every job is running, so start-up time is not counted.
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - signalled;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << jobs << " jobs";
    // No partial file may remain after the stop.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
    return taken.count();
}

// A stop asks every running job at once: eight jobs stop about as fast as one, and none of them
// runs on to its end.
TEST_F(StopSignalTest, EightJobsStopAsFastAsOne) {
    const std::string input = longInput();
    // Each run uses its own folder, so output names from the first run cannot shift the second
    // run's names.
    const double one = secondsToStop(m_dir, input, 1, m_dir.file("one"));
    const double eight = secondsToStop(m_dir, input, 8, m_dir.file("eight"));
    EXPECT_LT(eight, one + 2.0) << "one job stopped in " << one << " s, eight in " << eight;
    // An empty standard output means no job printed a finished path.
    EXPECT_EQ(test::ReadFile(m_dir.file("jobs8.out")), "") << "a job ran to its end";
}

// A run killed outright leaves nothing under a final name, only the partial file that says so,
// and no copy of the settings its --set choices were applied to.
TEST_F(StopSignalTest, AKilledRunLeavesOnlyAPartialFile) {
    const std::string input = longInput();
    const std::string temporary = m_dir.file("tmp");
    std::filesystem::create_directories(temporary);
    // TMPDIR points at an empty folder, so the settings copy made for --set would show up there.
    test::ScopedEnv tmpdir("TMPDIR", temporary);
    const pid_t child = startCli(
        m_dir, {"convert", "-p", "103", "-o", out(), "--set", "paraVideoSize=320x240", input},
        "run");
    waitForGrowth(out() + "/long_(new).mp4.part", 50000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After SIGKILL only ".part" files may remain in the output folder.
    for (const auto& entry : std::filesystem::directory_iterator(out())) {
        EXPECT_EQ(entry.path().extension(), ".part") << entry.path();
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

// Waits (a bounded time) until the process catches the signal, which it does from the first
// thing its main does.
void waitForHandler(pid_t process, int signal) {
    // 400 tries 5 ms apart give about 2 s. SigCgt in /proc/<pid>/status is a hex mask of caught
    // signals, with signal n at bit n - 1; substr(7) skips the "SigCgt:" label.
    for (int i = 0; i < 400; ++i) {
        std::istringstream status(test::ReadFile("/proc/" + std::to_string(process) + "/status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0 &&
                ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the process never caught signal " << signal;
}

// Stopped as early as it can be (the moment the program catches the signal, before any picture
// was written): no file claims to be an output.
TEST_F(StopSignalTest, AStopBeforeTheFirstPictureLeavesNoFile) {
    const pid_t child =
        startCli(m_dir, {"convert", "-p", "104", "-o", out(), MediaPath("sample.mp4")}, "run");
    // Signalling before the handler is installed would kill the process outright and test nothing.
    waitForHandler(child, SIGTERM);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    std::error_code ignored;
    // The short sample may finish converting before the signal lands. Then the status is 0, and
    // the output must last its full 2 seconds.
    if (WEXITSTATUS(status) == 0) {
        // The signal came after the conversion had ended: its output must be whole.
        EXPECT_NEAR(std::stod(RunCommand("ffprobe -v error -show_entries format=duration -of "
                                         "csv=p=0 '" +
                                         out() + "/sample_(new).avi'")),
                    2.0, 0.1);
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_TRUE(!std::filesystem::exists(out()) || std::filesystem::is_empty(out(), ignored));
    }
}

// A write that fails (here the file size limit, as on a full disk) names the output and its
// reason, and leaves no file that looks finished.
TEST_F(StopSignalTest, AFailedWriteLeavesNoFileUnderTheOutputName) {
    const std::string input = longInput();
    // Writes past 400000 bytes fail, reported with the system's "File too large" text against the
    // final output name.
    const pid_t child =
        startCli(m_dir, {"convert", "-p", "103", "-o", out(), input}, "run", 400000);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = test::ReadFile(m_dir.file("run.err"));
    EXPECT_NE(err.find(out() + "/long_(new).mp4: File too large"), std::string::npos) << err;
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(out(), ignored)) << "a half-written file was left";
}

// Two runs of one source into one folder at the same moment never share an output name.
TEST_F(CliTest, RunsStartedTogetherNeverShareAnOutput) {
    // Eight rounds, each starting two runs without waiting in between. Both must succeed, print
    // different paths, and leave exactly two files.
    for (int round = 0; round < 8; ++round) {
        const std::string folder = m_dir.file("race" + std::to_string(round));
        const std::vector<std::string> arguments{"convert", "-p",   "204",
                                                 "-o",      folder, MediaPath("audio.wav")};
        const pid_t first = startCli(m_dir, arguments, "first");
        const pid_t second = startCli(m_dir, arguments, "second");
        int statuses[2] = {0, 0};
        ::waitpid(first, &statuses[0], 0);
        ::waitpid(second, &statuses[1], 0);
        for (const int status : statuses) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string one = test::ReadFile(m_dir.file("first.out"));
        const std::string two = test::ReadFile(m_dir.file("second.out"));
        EXPECT_NE(one, two) << "round " << round;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  2)
            << "round " << round;
    }
}

// Under a decimal-comma locale the profiles' "29.97" frames a second and every other number the
// media libraries read still mean what they say: the outputs equal those made under C.UTF-8.
struct LocaleCase {
    const char* name;
    std::string arguments; // the output folder follows
};

class CommaLocaleTest : public CliTest, public testing::WithParamInterface<LocaleCase> {
protected:
    // The output made under the locale, and what ffprobe and the decoded streams say of it.
    std::string convertUnder(const char* locale) {
        // LC_ALL selects the locale, and LOCPATH points at the locales compiled for the tests.
        const test::ScopedEnv all("LC_ALL", std::string(locale));
        const test::ScopedEnv path("LOCPATH", std::string(KESTREL_TEST_LOCALE_DIR));
        // Each locale writes into its own subfolder, so both runs get the same file name and only
        // the content can differ.
        const test::CliRun result =
            run(GetParam().arguments + " -o '" + out() + "/" + locale + "'");
        EXPECT_EQ(result.status, 0) << locale << ": " << result.err;
        // An empty standard output means there is no file to probe, so the empty result fails the
        // comparison instead.
        if (result.out.empty()) {
            return {};
        }
        const std::string file = result.out.substr(0, result.out.size() - 1);
        // Stream properties plus the md5 of the decoded streams: equal text means identical
        // outputs.
        return RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height,"
                          "r_frame_rate,sample_rate,channels:format=duration -of csv=p=0 '" +
                          file + "'") +
               RunCommand("ffmpeg -v error -i '" + file + "' -f md5 -");
    }
};

TEST_P(CommaLocaleTest, TheOutputIsTheSameAsUnderC) {
    {
        // Checked first, so a missing test locale fails here instead of both runs using one number
        // format and matching trivially.
        test::ScopedCommaLocale comma;
        ASSERT_TRUE(comma.active()) << "the test locale was not compiled at set-up";
    }
    const std::string plain = convertUnder("C.UTF-8");
    const std::string comma = convertUnder("de_DE.UTF-8");
    // 30000/1001 is how ffprobe writes 29.97 as r_frame_rate. Finding it shows the profile's rate
    // was read correctly under C.
    ASSERT_NE(plain.find("30000/1001"), std::string::npos) << plain;
    EXPECT_EQ(comma, plain);
}

// The generator names the cases "Conversion" and "DVDRip" from each row's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, CommaLocaleTest,
    testing::Values(LocaleCase{"Conversion", "convert -p 104 '" + MediaPath("sample.mp4") + "'"},
                    LocaleCase{"DVDRip", "dvd rip '" + MediaPath("dvd") + "' -c 2-3 -s 32 -p 104"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrel
