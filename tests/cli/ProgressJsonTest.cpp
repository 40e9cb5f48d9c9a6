// kestrel-cli for scripts: the JSON progress report and parallel jobs.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace kestrel {
namespace {

using nlohmann::json;
using test::MediaPath;
using test::RunCommand;

// Every line of a report, which must open with the format's version and close with the batch's
// counts, each the number of lines of its state; the lines between, without those two.
std::vector<json> jsonLines(const std::string& out) {
    // Each line is parsed on its own, so an object that spans lines or holds a raw newline makes
    // json::parse throw; callers catch that with ASSERT_NO_THROW and print the whole report.
    std::vector<json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(json::parse(line)); // throws on anything that is not one JSON object
        EXPECT_TRUE(lines.back().is_object()) << line;
    }
    // With fewer than two lines there is no opening or closing line to strip. The failure is
    // recorded and an empty list comes back, so the caller's own count checks fail instead of
    // reading past the end.
    if (lines.size() < 2) {
        ADD_FAILURE() << "no opening and closing lines in " << out;
        return {};
    }
    // This compares whole objects, so the opening line may hold no key besides these two.
    EXPECT_EQ(lines.front(), json({{"state", "begin"}, {"version", 1}}));
    // This is a copy, not a reference, because the back line is popped just below.
    const json batch = lines.back();
    EXPECT_EQ(batch["state"], "batch") << batch;
    lines.erase(lines.begin());
    lines.pop_back();
    // Each count in the closing line must equal the number of task lines in that state. The first
    // conversion test, for example, needs finished 2, failed 1, stopped 0 and skipped 0.
    for (const char* state : {"finished", "failed", "stopped", "skipped"}) {
        const auto told = std::count_if(lines.begin(), lines.end(),
                                        [&](const json& line) { return line["state"] == state; });
        EXPECT_EQ(batch[state], told) << state;
    }
    return lines;
}

// Decodes standard base64 with the usual alphabet. For example, "TWE=": T (19) and W (22) make
// 1238 with 12 bits pending, and the top 8 bits give 77 ('M'). E (4) then makes 79236 with 10 bits
// pending, giving 97 ('a'). The '=' stops the loop, so the result is "Ma".
std::string fromBase64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        // Padding ends the input. Any bits still pending are fewer than 8 and are dropped.
        if (c == '=') {
            break;
        }
        // group keeps shifting left; as an unsigned value it wraps and loses old high bits. Only
        // the newest pending bits plus eight are ever read, so nothing needed is lost.
        group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

// -xerror makes ffmpeg stop with a non-zero status at the first decode error, and echo prints that
// status. Because 2>&1 merges error text into the captured output, any message also stops the
// result from being exactly "0\n".
bool decodesToTheEnd(const std::string& path) {
    return RunCommand("ffmpeg -v error -xerror -i '" + path + "' -f null - 2>&1; echo $?") == "0\n";
}

// Each test gets its own temporary folder, where the CLI runs and the inputs and outputs live.
class ProgressJsonTest : public testing::Test {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }
    // Returns a path inside the temporary folder. The conversion test appends a name to file("")
    // to build a path inside the shell command.
    std::string file(const std::string& name) const { return m_dir.file(name); }

    test::TempDir m_dir;
};

// Three inputs go in: the clip, a file that is not media, and a copy of the clip under an odd
// name. The test expects two tasks, one input refused before it becomes a task, and exit status 1.
TEST_F(ProgressJsonTest, EachTaskStartsProgressesAndEndsOnOneObjectPerLine) {
    // A name a JSON writer must escape: quotes, a backslash, a control byte and a byte that is
    // not UTF-8.
    const std::string odd = file(std::string("say \"hi\" \\ \x01 \xff.mp4"));
    // The odd name holds real media, so its task can convert.
    std::filesystem::copy_file(MediaPath("sample.mp4"), odd);
    const std::string corrupt = file("corrupt.mp4");
    test::WriteFile(corrupt, "not a media file at all");

    const test::CliRun result =
        run("convert -p 2 --progress=json -o '" + file("out") + "' '" + MediaPath("sample.mp4") +
            "' '" + corrupt + "' \"$(printf '" + file("") +
            "say \"hi\" \\\\ \\001 \\377.mp4')\"");
    // One failed input makes the status 1 even though both tasks finish.
    EXPECT_EQ(result.status, 1) << result.err;
    std::vector<json> lines;
    ASSERT_NO_THROW(lines = jsonLines(result.out)) << result.out;

    std::map<int, std::vector<json>> byTask;
    int failedInputs = 0;
    for (const json& line : lines) {
        // A line with no task number belongs to an input refused before it became a task.
        if (line["task"].is_null()) {
            EXPECT_EQ(line["state"], "failed");
            EXPECT_EQ(line["input"], corrupt);
            EXPECT_NE(line["message"].get<std::string>().find("corrupt.mp4"), std::string::npos);
            ++failedInputs;
        } else {
            // The total is 2: the corrupt input is not counted as a task.
            EXPECT_EQ(line["tasks"], 2);
            byTask[line["task"].get<int>()].push_back(line);
        }
    }
    EXPECT_EQ(failedInputs, 1);
    ASSERT_EQ(byTask.size(), 2u);
    std::set<std::string> outputs;
    for (const auto& [task, events] : byTask) {
        // Every task needs at least its started and finished lines.
        ASSERT_GE(events.size(), 2u) << task;
        EXPECT_EQ(events.front()["state"], "started");
        EXPECT_EQ(events.back()["state"], "finished");
        // Both start at 0, so the first progress line must only be non-negative and each later one
        // must not go back.
        double percent = 0;
        double position = 0;
        // This skips the first and last events, so every line between them must be a progress
        // line.
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i]["state"], "progress");
            EXPECT_GE(events[i]["percent"].get<double>(), percent);
            percent = events[i]["percent"].get<double>();
            EXPECT_LE(percent, 100.0);
            EXPECT_GE(events[i]["bytes"].get<long long>(), 0);
            // Seconds of the 2-second clip: growing, never past its length, and in step with the
            // percentage.
            EXPECT_NEAR(events[i]["duration"].get<double>(), 2.0, 0.05) << events[i];
            EXPECT_GE(events[i]["position"].get<double>(), position);
            position = events[i]["position"].get<double>();
            EXPECT_LE(position, 2.05);
            // The position as a share of the 2-second clip must match the percentage within 5
            // points. For example, position 1.0 gives 50, so the percentage must lie between 45
            // and 55.
            EXPECT_NEAR(position / 2.0 * 100, percent, 5.0) << events[i];
        }
        std::string output = events.back()["output"];
        // "\xEF\xBF\xBD" is U+FFFD in UTF-8. A name holding it is not exact as text, so the real
        // path is decoded from output_bytes.
        if (output.find("\xEF\xBF\xBD") != std::string::npos) {
            // A name that is not UTF-8 comes byte for byte beside its text.
            ASSERT_TRUE(events.back().contains("output_bytes")) << events.back();
            output = fromBase64(events.back()["output_bytes"]);
        } else {
            EXPECT_FALSE(events.back().contains("output_bytes")) << events.back();
        }
        outputs.insert(output);
        // The last reported byte count must equal the size of the finished file on disk.
        EXPECT_EQ(events.back()["bytes"].get<long long>(),
                  static_cast<long long>(std::filesystem::file_size(output)));
        EXPECT_TRUE(decodesToTheEnd(output)) << output;
    }
    // Two distinct outputs mean the parallel tasks did not write the same file.
    EXPECT_EQ(outputs.size(), 2u);
    // Exactly two entries in the folder means the refused input left nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file("out")),
                            std::filesystem::directory_iterator()),
              2);
    // The odd name's text shows U+FFFD for the byte that is not UTF-8; its bytes come whole.
    EXPECT_EQ(byTask[2].front()["input"], file("say \"hi\" \\ \x01 \xEF\xBF\xBD.mp4"));
    EXPECT_EQ(fromBase64(byTask[2].front()["input_bytes"]), odd);
}

// A run that fails before any task still ends on one "failed" line with the reason.
TEST_F(ProgressJsonTest, ARunFailingBeforeAnyTaskSaysSo) {
    // plain is a file, so "plain/out" cannot be created as a folder.
    test::WriteFile(file("plain"), "a file, not a folder");
    // The empty folder holds no disc. Only its path and ": " are checked, so the reason text after
    // them may be anything.
    std::filesystem::create_directories(file("empty"));
    const std::pair<std::string, std::string> cases[] = {
        {"convert -p 2 -o '" + file("plain/out") + "' '" + MediaPath("sample.mp4") + "'",
         "cannot write to the output folder " + file("plain/out")},
        {"dvd rip '" + file("empty") + "' -o '" + file("out") + "'", file("empty") + ": "},
        {"convert -p 2 -o '" + file("out") + "' --watermark-image '" + file("none.png") + "' '" +
             MediaPath("sample.mp4") + "'",
         "Cannot read the watermark image " + file("none.png")},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(arguments);
        // Each case gets the JSON report, so its one failure must come as a "failed" line, not
        // only as text.
        const test::CliRun result = run(arguments + " --progress=json");
        EXPECT_EQ(result.status, 1) << result.err;
        std::vector<json> lines;
        ASSERT_NO_THROW(lines = jsonLines(result.out)) << result.out;
        // Exactly one line lies between the opening and closing lines. jsonLines has also checked
        // that the closing line counts it as failed.
        ASSERT_EQ(lines.size(), 1u) << result.out;
        EXPECT_EQ(lines[0]["state"], "failed");
        EXPECT_NE(lines[0]["message"].get<std::string>().find(reason), std::string::npos)
            << lines[0];
    }
}

// The shell ignores SIGXFSZ, so a write past the ulimit fails with an error instead of killing the
// process. exec then replaces the shell with the CLI, which is $0, and passes the convert
// arguments on.
TEST_F(ProgressJsonTest, ATaskFailingWhileItConvertsEndsOnAFailedLine) {
    // A file size limit makes the output's writes fail, as on a full disk.
    const test::CliRun result =
        test::RunCli("/bin/sh", m_dir,
                     "-c 'trap \"\" XFSZ; ulimit -f 40; exec \"$0\" \"$@\"' '" KESTREL_CLI
                     "' convert -p 2 --progress=json -o '" +
                         file("out") + "' '" + MediaPath("sample.mp4") + "'");
    EXPECT_EQ(result.status, 1) << result.err;
    std::vector<json> lines;
    ASSERT_NO_THROW(lines = jsonLines(result.out)) << result.out;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()["state"], "started");
    const json& last = lines.back();
    EXPECT_EQ(last["state"], "failed");
    // The single input is task 1, and its failure is reported on its own task line.
    EXPECT_EQ(last["task"], 1);
    // The message carries the system's text for the failed write.
    EXPECT_NE(last["message"].get<std::string>().find("File too large"), std::string::npos) << last;
}

// probe --json is one document that says what probe's text says, file by file.
TEST_F(ProgressJsonTest, ProbeJsonMatchesTheText) {
    const std::vector<std::string> files = {MediaPath("sample.mp4"), MediaPath("two_audio.mp4"),
                                            MediaPath("dvd_ntsc.mpg"), MediaPath("audio.mp3")};
    std::string arguments;
    for (const std::string& path : files) {
        arguments += " '" + path + "'";
    }
    // The same four files are probed as text and as JSON, so the two outputs can be compared file
    // by file.
    const test::CliRun text = run("probe" + arguments);
    const test::CliRun document = run("probe --json" + arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(document.status, 0) << document.err;
    json parsed;
    ASSERT_NO_THROW(parsed = json::parse(document.out)) << document.out;
    ASSERT_TRUE(parsed.is_array());
    // The document is an array with one entry per file, in argument order.
    ASSERT_EQ(parsed.size(), files.size());

    // The text's blocks, one per file, split at the blank lines between them.
    std::vector<std::vector<std::string>> blocks(1);
    std::istringstream stream(text.out);
    for (std::string line; std::getline(stream, line);) {
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    ASSERT_EQ(blocks.size(), files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(files[f]);
        const json& info = parsed[f];
        std::map<std::string, std::string> fields;
        std::vector<std::string> streamLines;
        for (const std::string& line : blocks[f]) {
            // rfind with position 0 only matches at the start, so this is a prefix test.
            if (line.rfind("Stream #", 0) == 0) {
                streamLines.push_back(line);
            } else if (const std::size_t colon = line.find(": "); colon != std::string::npos) {
                fields.emplace(line.substr(0, colon), line.substr(colon + 2));
            }
        }
        EXPECT_EQ(info["file_name"], fields["File Name"]);
        EXPECT_EQ(info["format_name"], fields["Format Name"]);
        EXPECT_EQ(info["format_long_name"], fields["Format Long Name"]);
        EXPECT_EQ(info["size"].get<long long>(),
                  static_cast<long long>(std::filesystem::file_size(files[f])));
        // "Duration: 00:00:02.000", truncated to milliseconds.
        const std::string& duration = fields["Duration"];
        // "HH:MM:SS.mmm" has 12 characters.
        ASSERT_EQ(duration.size(), 12u) << duration;
        // For example, "00:01:02.500" gives 0 * 3600 + 1 * 60 + 2.5 = 62.5 seconds. The 0.0011
        // tolerance allows for the text being cut to milliseconds.
        const double shown = std::stoi(duration.substr(0, 2)) * 3600 +
                             std::stoi(duration.substr(3, 2)) * 60 + std::stod(duration.substr(6));
        EXPECT_NEAR(info["duration"].get<double>(), shown, 0.0011);
        // Integer division matches a text rate cut to kb/s. For example, 128999 in JSON becomes
        // 128, which must match the number before the first space.
        EXPECT_EQ(info["bit_rate"].get<long long>() / 1000,
                  std::stoll(fields["Bit Rate"].substr(0, fields["Bit Rate"].find(' '))));
        ASSERT_EQ(info["streams"].size(), streamLines.size());
        for (const json& item : info["streams"]) {
            // Each JSON stream finds its text line through its own index, so indices must count
            // the Stream lines from 0.
            const std::string& line = streamLines[item["index"].get<std::size_t>()];
            EXPECT_EQ(line.rfind("Stream #" + std::to_string(item["index"].get<int>()), 0), 0u)
                << line;
            EXPECT_NE(line.find(": " + item["description"].get<std::string>()), std::string::npos)
                << line << "\n"
                << item;
            // Only streams that have a language are checked for it in parentheses.
            if (!item["language"].is_null()) {
                EXPECT_NE(line.find("(" + item["language"].get<std::string>() + ")"),
                          std::string::npos)
                    << line;
            }
        }
    }
    // A file that cannot be read is told on standard error; the document stays whole.
    const test::CliRun missing = run("probe --json '" + file("none.mp4") + "'" + arguments);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NO_THROW(EXPECT_EQ(json::parse(missing.out).size(), files.size()));
}

// Without a progress report, standard output is one output path per line.
TEST_F(ProgressJsonTest, ParallelJobsGiveDistinctValidOutputs) {
    // Two sources of one name in two folders, and a third: three tasks, two at a time.
    std::filesystem::create_directories(file("a"));
    std::filesystem::create_directories(file("b"));
    std::filesystem::copy_file(MediaPath("sample.mp4"), file("a/clip.mp4"));
    std::filesystem::copy_file(MediaPath("sample.mp4"), file("b/clip.mp4"));
    const test::CliRun result =
        run("convert -p 2 --jobs 2 -o '" + file("out") + "' '" + file("a/clip.mp4") + "' '" +
            file("b/clip.mp4") + "' '" + MediaPath("video_only.mp4") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream paths(result.out);
    std::set<std::string> outputs;
    for (std::string path; std::getline(paths, path);) {
        EXPECT_TRUE(decodesToTheEnd(path)) << path;
        outputs.insert(path);
    }
    // The two clip.mp4 sources must get different output names.
    EXPECT_EQ(outputs.size(), 3u) << result.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file("out")),
                            std::filesystem::directory_iterator()),
              3);
}

} // namespace
} // namespace kestrel
