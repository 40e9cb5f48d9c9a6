// kestrel-cli for scripts: reproducible values (--defaults) and the outputs' names (--output,
// --overwrite, --skip-existing, dvd rip --name).
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;

class OutputChoiceTest : public testing::Test {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    // The streams of a file as ffprobe tells them, and its container.
    static std::string streams(const std::string& path) {
        return RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height,"
                          "sample_rate,channels:format=format_name -of csv=p=0 '" +
                          path + "'");
    }
    static std::string firstLine(const std::string& text) {
        return text.substr(0, text.find('\n'));
    }
    std::size_t filesIn(const std::string& folder) const {
        std::error_code ignored;
        if (!std::filesystem::exists(folder, ignored)) {
            return 0;
        }
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                      std::filesystem::directory_iterator()));
    }

    test::TempDir m_dir;
};

// Whatever the settings file says (another current profile, other values for the shipped one,
// another output folder, or a damaged file), --defaults converts with the shipped profile and
// values into the default folder. The changed file does change a run without --defaults.
TEST_F(OutputChoiceTest, DefaultsIgnoreTheSettingsFile) {
    const std::string input = MediaPath("sample.mp4");
    const std::string changed = "[settings]\nFormatCode=104\nOutPutDir=" + file("elsewhere") +
                                "\n[formatInfo1]\nparaVideoSize=320x240\nparaZoom=full\n"
                                "paraVideoEncoder=mpeg4\nparaAudioEncoder=ac3\n"
                                "[formatInfo104]\nparaVideoSize=160x120\n";
    const std::pair<const char*, std::optional<std::string>> settings[] = {
        {"no settings file", std::nullopt},
        {"changed", changed},
        {"damaged", std::string("\x01[formatInfo1\nparaVideoSize=")},
    };
    std::string expected;
    for (const auto& [name, content] : settings) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(file("config"));
        std::filesystem::remove_all(file("home/kestrel"));
        if (content) {
            std::filesystem::create_directories(file("config"));
            test::WriteFile(file("config/kestrel.ini"), *content);
        }
        const test::CliRun result = run("convert -q --defaults '" + input + "'");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, file("home/kestrel/sample_(new).avi\n"));
        const std::string made = streams(file("home/kestrel/sample_(new).avi"));
        if (expected.empty()) {
            expected = made;
            EXPECT_EQ(made, "mpeg4,640,480\nmp3,44100,2\navi\n");
        }
        EXPECT_EQ(made, expected);
    }
    // Without --defaults the same changed file gives profile 104 at 160x120 in its folder.
    test::WriteFile(file("config/kestrel.ini"), changed);
    const test::CliRun own = run("convert -q '" + input + "'");
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, file("elsewhere/sample_(new).avi\n"));
    EXPECT_EQ(firstLine(streams(file("elsewhere/sample_(new).avi"))), "mpeg4,160,120");
}

TEST_F(OutputChoiceTest, AnOutputFileOfTheProfilesContainer) {
    const std::string input = MediaPath("sample.mp4");
    const test::CliRun made =
        run("convert -p 103 --output '" + file("out/clip.MP4") + "' '" + input + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, file("out/clip.MP4\n"));
    EXPECT_EQ(firstLine(streams(file("out/clip.MP4"))), "h264,640,480");
    EXPECT_EQ(filesIn(file("out")), 1u);

    // An existing name is neither replaced nor renamed without being asked.
    const std::string before = test::ReadFile(file("out/clip.MP4"));
    const test::CliRun again =
        run("convert -p 103 --output '" + file("out/clip.MP4") + "' '" + input + "'");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find(file("out/clip.MP4") + " exists; --overwrite replaces it"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(test::ReadFile(file("out/clip.MP4")), before);
    EXPECT_EQ(filesIn(file("out")), 1u);
}

// A name the profile cannot write, or one name for several inputs, is refused on one line with
// status 2, and nothing is made (not even the folder).
TEST_F(OutputChoiceTest, AnOutputNameThatCannotBeKeptIsRefused) {
    const std::string input = MediaPath("sample.mp4");
    const std::pair<std::string, std::string> cases[] = {
        {"convert -p 103 --output '" + file("out/clip.avi") + "' '" + input + "'",
         "profile 103 writes .mp4 files, so the name must end in .mp4"},
        {"convert -p 103 --output '" + file("out/clip") + "' '" + input + "'",
         "so the name must end in .mp4"},
        {"convert -p 103 --output '" + file("out/clip.mp4") + "' '" + input + "' '" + input + "'",
         "--output names one output, but 2 files are given"},
        {"dvd rip '" + MediaPath("dvd") + "' --name '{disc}' -o '" + file("out") + "'",
         "--name: unknown field {disc} (known: {label}, {title}, {chapter})"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const test::CliRun result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(file("out")));
    }
}

std::vector<nlohmann::json> jsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// Run twice into one folder: --skip-existing leaves the first output alone and succeeds, telling
// "skipped"; --overwrite replaces it with a whole new file under the same name; by default a
// second name is taken.
TEST_F(OutputChoiceTest, ExistingOutputsAreSkippedReplacedOrKept) {
    const std::string input = MediaPath("sample.mp4");
    const std::string target = file("out/sample_(new).mp4");
    const std::string base = "convert -p 103 -o '" + file("out") + "' ";
    ASSERT_EQ(run(base + "--set paraVideoSize=320x240 '" + input + "'").status, 0);
    const std::string first = test::ReadFile(target);

    const test::CliRun skipped = run(base + "--skip-existing --progress=json '" + input + "'");
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    std::vector<nlohmann::json> lines;
    ASSERT_NO_THROW(lines = jsonLines(skipped.out)) << skipped.out;
    ASSERT_EQ(lines.size(), 3u) << skipped.out;
    EXPECT_EQ(lines[1]["state"], "skipped");
    EXPECT_EQ(lines[1]["reason"], "exists");
    EXPECT_EQ(lines[1]["output"], target);
    EXPECT_EQ(lines[2]["skipped"], 1);
    EXPECT_EQ(test::ReadFile(target), first);
    const test::CliRun skippedText = run(base + "--skip-existing '" + input + "'");
    EXPECT_EQ(skippedText.status, 0);
    EXPECT_NE(skippedText.err.find(input + ": skipped: " + target + " exists"), std::string::npos)
        << skippedText.err;

    const test::CliRun replaced = run(base + "--overwrite '" + input + "'");
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.out, target + "\n");
    EXPECT_EQ(firstLine(streams(target)), "h264,640,480");
    EXPECT_EQ(filesIn(file("out")), 1u) << "the replacement's own name is left behind";

    const test::CliRun kept = run(base + "'" + input + "'");
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.out, file("out/sample_(new_1).mp4\n"));
    EXPECT_EQ(filesIn(file("out")), 2u);
}

// A replacement that fails leaves the old file as it was.
TEST_F(OutputChoiceTest, AFailedReplacementKeepsTheOldFile) {
    std::filesystem::create_directories(file("out"));
    test::WriteFile(file("out/broken_(new).mp4"), "the old output");
    test::WriteFile(file("broken.mp4"), test::ReadFile(MediaPath("sample.mp4")).substr(0, 48));
    const test::CliRun result =
        run("convert -p 103 --overwrite -o '" + file("out") + "' '" + file("broken.mp4") + "'");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::ReadFile(file("out/broken_(new).mp4")), "the old output");
    EXPECT_EQ(filesIn(file("out")), 1u);
}

// {label} is the disc's volume label (an ISO image's, else the folder's name), {title} and
// {chapter} two-digit numbers; a taken name gets a number, as the default names do.
TEST_F(OutputChoiceTest, ADVDRipIsNamedFromTheTemplate) {
    struct Case {
        std::string root;
        std::string options;
        std::string output;
    };
    const Case cases[] = {
        {MediaPath("dvd.iso"), "-t 1 -c 2-3", "CDROM - 01 - 02.mp4"},
        {MediaPath("dvd"), "-t 2", "dvd - 02 - 01.mp4"},
        {MediaPath("dvd") + "/VIDEO_TS", "-t 2", "dvd - 02 - 01_(new_1).mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        const test::CliRun result =
            run("dvd rip '" + c.root + "' " + c.options + " -p 103 --length 0.5 -o '" +
                file("out") + "' --name '{label} - {title} - {chapter}'");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, file("out/" + c.output) + "\n");
        EXPECT_EQ(firstLine(streams(file("out/" + c.output))), "h264,640,480");
    }
}

} // namespace
} // namespace kestrel
