// Stored choices no encoder can use, from the settings file and from --set: --set refuses them
// before anything runs; the settings file's are said with the key and the file, and replaced by
// the profile's default (or refused where a replacement would make a different file).
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;

struct StoredCase {
    const char* key;
    const char* value;
    const char* refused; // what --set says; nullptr when --set takes the value
    const char* said;    // what a run with the value in the settings file says
    bool converts;       // whether that run converts
    const char* probed;  // ffprobe's stream entries of the output, when it converts
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.key << "=\"" << c.value << "\"";
}

class StoredValueTest : public testing::TestWithParam<StoredCase> {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }
    std::string settings() const { return m_dir.file("config/kestrel.ini"); }
    // The streams of a run's output: codec, size and channels, sample rate.
    std::string probe(const test::CliRun& result) {
        const std::string path = result.out.substr(0, result.out.size() - 1);
        return RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height,channels,"
                          "sample_rate -of csv=p=0 '" +
                          path + "'");
    }
    test::TempDir m_dir;
};

TEST_P(StoredValueTest, RefusedBySetAndSaidFromTheSettingsFile) {
    const StoredCase& c = GetParam();
    const std::string input = " -p 104 -o '" + m_dir.file("out") + "' '" + MediaPath("sample.mp4") + "'";
    const test::CliRun set =
        run(std::string("convert --set '") + c.key + "=" + c.value + "'" + input);
    if (c.refused != nullptr) {
        EXPECT_EQ(set.status, 2) << set.err;
        EXPECT_NE(set.err.find(std::string("--set ") + c.key + ": \"" + c.value + "\" " + c.refused),
                  std::string::npos)
            << set.err;
    } else {
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(set.err.find(c.said), std::string::npos) << set.err;
    }

    ASSERT_EQ(run("profiles").status, 0); // the first-start settings
    IniFile(settings()).writeString("formatInfo104", c.key, c.value);
    const test::CliRun stored = run("convert" + input);
    // An encoder's own limits and the zoom (read per source) are said without the file.
    const bool namesFile = std::string(c.key) == "paraVideoEncoder" ||
                           (c.refused != nullptr && std::string(c.key) != "paraZoom");
    const std::string said = namesFile ? settings() + ": " + c.said : c.said;
    EXPECT_NE(stored.err.find(said), std::string::npos) << stored.err;
    EXPECT_EQ(stored.status, c.converts ? 0 : 1) << stored.err;
    if (c.converts && c.probed != nullptr) {
        EXPECT_EQ(probe(stored), c.probed);
    }
    if (!c.converts) {
        std::error_code ignored;
        EXPECT_TRUE(std::filesystem::is_empty(m_dir.file("out"), ignored));
    }
}

// Profile 104: MPEG-4 640x480 and MP3, 44100 Hz stereo; the clip is 320x240 with stereo sound.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValueTest,
    testing::Values(
        StoredCase{"paraVolume", "abc", "is not a whole number",
                   "paraVolume \"abc\" is not a whole number; it is ignored", true, nullptr},
        StoredCase{"paraVolume", "3.5", "is not a whole number",
                   "paraVolume \"3.5\" is not a whole number; it is ignored", true, nullptr},
        StoredCase{"paraVolume", "99999999999", "is not a whole number",
                   "paraVolume \"99999999999\" is not a whole number; it is ignored", true,
                   nullptr},
        StoredCase{"paraVideoEncoder", "h265", "is not a video encoder",
                   "paraVideoEncoder \"h265\" is not a video encoder", false, nullptr},
        StoredCase{"paraVideoEncoder", " ", nullptr,
                   "paraVideoEncoder is blank; the profile's \"mpeg4\" is used", true,
                   "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraVideoSize", "641x481", "has an odd side",
                   "paraVideoSize \"641x481\" has an odd side; the encoders take even sizes only; "
                   "it is ignored",
                   true, "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraVideoSize", "3x3", "has a side that is not between 16 and 4096",
                   "paraVideoSize \"3x3\" has a side that is not between 16 and 4096; it is "
                   "ignored",
                   true, "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraVideoSize", "8192x8192", "has a side that is not between 16 and 4096",
                   "paraVideoSize \"8192x8192\" has a side that is not between 16 and 4096; it is "
                   "ignored",
                   true, "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraVideoSize", "640x480x3", "has a side that is not a whole number",
                   "paraVideoSize \"640x480x3\" has a side that is not a whole number; it is "
                   "ignored",
                   true, "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraZoom", "", "is not one of full|lbox|pan|center",
                   "paraZoom \"\" is not one of full|lbox|pan|center; it is ignored; \"lbox\" is "
                   "used",
                   true, nullptr},
        StoredCase{"paraFrameRate", "0.001", "is not between 1 and 240",
                   "paraFrameRate \"0.001\" is not between 1 and 240; it is ignored", true,
                   nullptr},
        StoredCase{"paraChannel", "8", nullptr,
                   "paraChannel \"8\" is more than libmp3lame takes; 2 is used", true,
                   "mpeg4,640,480\nmp3,44100,2\n"},
        StoredCase{"paraSampleRate", "192000", nullptr,
                   "paraSampleRate \"192000\" is not a rate libmp3lame takes; 48000 is used", true,
                   "mpeg4,640,480\nmp3,48000,2\n"}));

class CliSettingsTest : public testing::Test {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }
    test::TempDir m_dir;
};

// The H.264 extras reach the encoder: the key-frame distance and the level are measured.
TEST_F(CliSettingsTest, H264ExtrasReachTheEncoder) {
    const test::CliRun result =
        run("convert -p 103 -o '" + m_dir.file("out") +
            "' --set paraGop=5 --set paraLevel=30 --set paraMaxBitrate=800 "
            "--set paraBufferSize=800 '" +
            MediaPath("sample.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string path = result.out.substr(0, result.out.size() - 1);
    EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=level -of "
                         "csv=p=0 '" +
                         path + "'"),
              "30\n");
    const std::string flags = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                         "packet=flags -of csv=p=0 '" +
                                         path + "'");
    int sinceKey = 0;
    int longest = 0;
    for (std::size_t at = 0; at < flags.size(); at = flags.find('\n', at) + 1) {
        sinceKey = flags[at] == 'K' ? 0 : sinceKey + 1;
        longest = std::max(longest, sinceKey);
    }
    EXPECT_LT(longest, 5) << flags;
}

// A FormatCode that is no number is said; an emptied OutPutDir means the default folder.
TEST_F(CliSettingsTest, BadGeneralSettingsAreSaidOrReplaced) {
    ASSERT_EQ(run("profiles").status, 0);
    IniFile ini(m_dir.file("config/kestrel.ini"));
    ini.writeString("settings", "FormatCode", "abc");
    ini.writeString("settings", "OutPutDir", "");
    const test::CliRun result = run("convert '" + MediaPath("audio.wav") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(m_dir.file("config/kestrel.ini") +
                              ": FormatCode \"abc\" is not a number; profile 1 is used"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.rfind(m_dir.file("home/kestrel/"), 0), 0u) << result.out;
}

// A settings file that cannot be read, or a temporary folder that cannot be used, is named with
// the reason.
TEST_F(CliSettingsTest, UnusableSettingsAndTemporaryFoldersAreNamed) {
    const std::string settings = m_dir.file("config/kestrel.ini");
    const std::string convert = "convert -p 204 -o '" + m_dir.file("out") + "' '" +
                                MediaPath("audio.wav") + "'";
    std::filesystem::create_directories(settings);
    test::CliRun result = run(convert);
    EXPECT_NE(result.err.find("warning: " + settings +
                              ": it is a folder, not a file; no settings are read from it"),
              std::string::npos)
        << result.err;
    std::filesystem::remove(settings);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    result = run(convert);
    EXPECT_NE(result.err.find("warning: " + settings + ": it is a named pipe, not a file"),
              std::string::npos)
        << result.err;
    std::filesystem::remove(settings);

    test::ScopedEnv temporary("TMPDIR", m_dir.file("gone"));
    result = run(convert);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot make a temporary settings folder in " + m_dir.file("gone") +
                              ": No such file or directory"),
              std::string::npos)
        << result.err;
}

} // namespace
} // namespace kestrel
