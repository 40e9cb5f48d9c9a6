// Whole DVD titles through kestrel-cli: every track with its language, soft subtitles in the
// disc's colours, chapters, the lossless Matroska rip, one file per chapter, the main feature
// and the title list as JSON. The disc: one 16:9 title of three one-second chapters, English
// stereo (128) and German mono (129) AC-3, a red French (32) and a blue Spanish (33) subtitle.
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace kestrel {
namespace {

using nlohmann::json;
using test::MediaPath;
using test::RunCommand;

// The archive profile number that the track-set cases pass to -p; the other tests write 400 out.
constexpr int kArchive = 400;
// The length of one frame at 30000/1001 frames per second, about 33.4 ms. It is the tolerance for
// chapter starts and lengths and the unit of the time-jump check.
constexpr double kFrame = 1001.0 / 30000.0;

// ffprobe's JSON output, parsed. If ffprobe prints nothing, for example for a missing file,
// json::parse throws and the test errors.
json probe(const std::string& path) {
    return json::parse(RunCommand("ffprobe -v error -show_streams -show_chapters -show_format "
                                  "-of json '" +
                                  path + "'"));
}

// The streams of one codec_type, in the file's order, so an index counts only tracks of that kind.
std::vector<json> streamsOf(const json& probed, const std::string& kind) {
    std::vector<json> streams;
    for (const json& stream : probed["streams"]) {
        if (stream["codec_type"] == kind) {
            streams.push_back(stream);
        }
    }
    return streams;
}

// Returns an empty string for an untagged stream, which is why the AVI case expects {""}.
std::string languageOf(const json& stream) {
    return stream.contains("tags") && stream["tags"].contains("language")
               ? stream["tags"]["language"].get<std::string>()
               : std::string();
}

// ffprobe's JSON writes times and durations as strings, so they are converted here.
double number(const json& value) {
    return std::stod(value.get<std::string>());
}

// The MD5 of every video packet, in order, as the framemd5 muxer gives them for a copy.
std::vector<std::string> videoPacketHashes(const std::string& path) {
    // With -c copy, framemd5 hashes the packets without decoding them. Equal lists mean the
    // packets are byte for byte the same.
    std::istringstream lines(RunCommand("ffmpeg -v error -i '" + path +
                                        "' -map 0:v:0 -c copy -f framemd5 - 2>/dev/null"));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        // Lines starting with '#' are framemd5's header.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // stream, dts, pts, duration, size, hash, then any side data's
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string field; std::getline(fields, field, ',');) {
            values.push_back(field);
        }
        // A line with too few fields is kept whole, so it still fails the comparison.
        hashes.push_back(values.size() > 5 ? values[5] : line);
    }
    return hashes;
}

// The colour of a pixel of the 720 x 480 picture at `seconds` with the first or second subtitle
// track drawn over it by the libraries' own decoder.
std::array<int, 3> drawnColour(const test::TempDir& dir, const std::string& path, int track,
                               double seconds, int x, int y) {
    const std::string picture = dir.file("picture.rgb");
    // -ss after -i seeks on the output side: ffmpeg decodes from the start and drops frames until
    // that time, so the overlaid frame is the one at that time.
    RunCommand("ffmpeg -v error -y -i '" + path + "' -filter_complex '[0:v][0:s:" +
               std::to_string(track) + "]overlay' -ss " + std::to_string(seconds) +
               " -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + picture + "'");
    const std::string pixels = test::ReadFile(picture);
    // rgb24 is 3 bytes per pixel in rows of 720. For example, (200, 410) is at (410 * 720 + 200) *
    // 3 = 886200.
    const std::size_t at = (static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)) * 3;
    // A short or missing picture gives -1 in every channel. That fails any colour check instead of
    // reading past the data.
    if (pixels.size() < at + 3) {
        return {-1, -1, -1};
    }
    return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
            static_cast<unsigned char>(pixels[at + 2])};
}

class WholeTitleTest : public testing::Test {
protected:
    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }
    std::string out() const { return m_dir.file("out"); }
    static std::string disc() { return MediaPath("dvd-tracks"); }

    // Rips title 1 with the arguments; the output's path.
    std::string rip(const std::string& arguments) {
        // -q keeps standard output to the output's path and a newline.
        const test::CliRun result =
            run("dvd rip -q -t 1 -o '" + out() + "' " + arguments + " '" + disc() + "'");
        // A failure is recorded without ending the test, and the caller's existence check then
        // stops it.
        EXPECT_EQ(result.status, 0) << result.err;
        std::string path = result.out;
        // Drops the trailing newline. A failed run's empty output stays empty.
        if (!path.empty()) {
            path.pop_back();
        }
        return path;
    }

    test::TempDir m_dir;
};

TEST_F(WholeTitleTest, ArchiveRipCopiesEveryTrackWithLanguagesAndChapters) {
    const std::string path = rip("-p 400 -a all -s all");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const json probed = probe(path);
    // ffprobe names the Matroska demuxer "matroska,webm".
    EXPECT_EQ(probed["format"]["format_name"], "matroska,webm");

    // The disc's video, packet for packet.
    const std::vector<std::string> source =
        videoPacketHashes(disc() + "/VIDEO_TS/VTS_01_1.VOB");
    const std::vector<std::string> copied = videoPacketHashes(path);
    // Without this, two empty lists would compare equal and pass.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(copied, source);

    const std::vector<json> audio = streamsOf(probed, "audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]["codec_name"], "ac3");
    EXPECT_EQ(languageOf(audio[0]), "eng");
    EXPECT_EQ(audio[0]["channels"], 2);
    // The English track is the default; the German track and the subtitles are not.
    EXPECT_EQ(audio[0]["disposition"]["default"], 1);
    EXPECT_EQ(languageOf(audio[1]), "ger");
    EXPECT_EQ(audio[1]["channels"], 1);
    EXPECT_EQ(audio[1]["disposition"]["default"], 0);
    const std::vector<json> subtitles = streamsOf(probed, "subtitle");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0]["codec_name"], "dvd_subtitle");
    EXPECT_EQ(languageOf(subtitles[0]), "fre");
    EXPECT_EQ(languageOf(subtitles[1]), "spa");
    EXPECT_EQ(subtitles[0]["disposition"]["default"], 0);

    // Chapters where the disc's tables put them, named as on the disc.
    const json listed = json::parse(run("dvd titles --json '" + disc() + "'").out);
    const json& discChapters = listed["titles"][0]["chapters"];
    const json& chapters = probed["chapters"];
    ASSERT_EQ(chapters.size(), discChapters.size());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_NEAR(number(chapters[i]["start_time"]), discChapters[i]["start"].get<double>(),
                    kFrame)
            << i;
        // Chapter names are numbered from 1.
        EXPECT_EQ(chapters[i]["tags"]["title"], "Chapter " + std::to_string(i + 1));
    }

    // Plays to its end with the sound in step with the picture.
    EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -i '" + path + "' -f null - 2>&1; echo $?"),
              "0\n");
    // .at(0) throws if the rip has no video stream.
    const json video = streamsOf(probed, "video").at(0);
    const double videoStart = number(video["start_time"]);
    for (const json& track : audio) {
        // Each sound track must start within 40 ms of the picture.
        EXPECT_NEAR(number(track["start_time"]), videoStart, 0.040);
    }
    const double length = number(probed["format"]["duration"]);
    // Three one-second chapters should make about 3 seconds.
    EXPECT_NEAR(length, 3.0, 0.1);
}

TEST_F(WholeTitleTest, ArchiveRipPlaysThroughATimeStampJump) {
    const test::CliRun result =
        run("dvd rip -q -p 400 -o '" + out() + "' '" + MediaPath("dvd-jump") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    std::string path = result.out;
    path.pop_back();
    const json probed = probe(path);
    EXPECT_NEAR(number(probed["format"]["duration"]), 4.0, 0.1);
    EXPECT_EQ(RunCommand("ffmpeg -v error -xerror -i '" + path + "' -f null - 2>&1; echo $?"),
              "0\n");
    // Both clocks run on through the jump, the sound ending with the picture.
    for (const char* kind : {"v", "a"}) {
        // Sorting the times numerically puts them in presentation order, because packets arrive in
        // decode order.
        std::istringstream times(RunCommand("ffprobe -v error -select_streams " +
                                            std::string(kind) +
                                            " -show_entries packet=pts_time -of csv=p=0 '" +
                                            path + "' | sort -n"));
        // -1 marks that no time has been seen yet, so the first packet adds no step.
        double previous = -1;
        double largestStep = 0;
        for (std::string line; std::getline(times, line);) {
            const double time = std::stod(line);
            if (previous >= 0) {
                largestStep = std::max(largestStep, time - previous);
            }
            previous = time;
        }
        // A gap of three frames, about 0.1 s, or more would mean the jump was carried into the
        // output.
        EXPECT_LT(largestStep, 3 * kFrame) << kind;
        // After sorting, previous holds the last time, which must sit near the 4-second end.
        EXPECT_NEAR(previous, 4.0, 0.06) << kind;
    }
}

// A copy of the tracks disc whose first program chain gives no subtitle colours, as some
// authoring tools leave it: all 16 palette entries zero, in the IFO and its backup.
std::string discWithoutColours(const test::TempDir& dir) {
    namespace fs = std::filesystem;
    const fs::path copy = dir.file("no-colours");
    fs::copy(MediaPath("dvd-tracks"), copy, fs::copy_options::recursive);
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        const fs::path path = copy / "VIDEO_TS" / name;
        std::string bytes = test::ReadFile(path.string());
        // Reads a big-endian 32-bit value at a byte offset.
        const auto word = [&](std::size_t at) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) << 24 |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
                   static_cast<unsigned char>(bytes[at + 3]);
        };
        const std::size_t table = word(0xCC) * 2048; // the title set's program chain table
        // The word 12 bytes into the table is added to the table's start to find the first program
        // chain.
        const std::size_t chain = table + word(table + 12);
        // 64 bytes from 0xA4 are 16 entries of 4 bytes each, all set to zero. Both the IFO and its
        // backup get the same change.
        std::fill(bytes.begin() + static_cast<long>(chain + 0xA4),
                  bytes.begin() + static_cast<long>(chain + 0xA4 + 64), '\0');
        test::WriteFile(path.string(), bytes);
    }
    return copy.string();
}

TEST_F(WholeTitleTest, ADiscWithoutColoursKeepsItsSubtitlesInGreys) {
    const std::string disc = discWithoutColours(m_dir);
    // -v makes the CLI print the missing-colours warning on standard error. No -t is given, so the
    // CLI picks the title.
    const test::CliRun result =
        run("dvd rip -v -p 400 -s all -o '" + out() + "' '" + disc + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("gives no subtitle colours"), std::string::npos);
    const std::string path = result.out.substr(0, result.out.find('\n'));
    EXPECT_EQ(streamsOf(probe(path), "subtitle").size(), 2u);
    // The red bar shows, as a grey.
    const std::array<int, 3> drawn = drawnColour(m_dir, path, 0, 1.5, 200, 410);
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(drawn[1], drawn[2]);
}

TEST_F(WholeTitleTest, SoftSubtitlesShowInTheDiscsColours) {
    // -a 128 keeps only the English sound.
    const std::string path = rip("-p 400 -a 128 -s all");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The French bar is red, the Spanish one blue, each where and when the disc shows it.
    const std::array<int, 3> red = drawnColour(m_dir, path, 0, 1.5, 200, 410);
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 80);
    EXPECT_LT(red[2], 80);
    const std::array<int, 3> blue = drawnColour(m_dir, path, 1, 1.5, 500, 410);
    EXPECT_LT(blue[0], 80);
    EXPECT_LT(blue[1], 80);
    EXPECT_GT(blue[2], 180);
}

// One rip of the tracks disc with a profile and track choices. status is the expected exit status;
// the lists hold the languages the output must have, in order.
struct TrackSetCase {
    const char* name;
    int profile;
    const char* arguments;
    int status;
    std::vector<std::string> audio;     // languages of the output's sound tracks
    std::vector<std::string> subtitles; // languages of its subtitle tracks
};

// googletest prints a case by its name.
void PrintTo(const TrackSetCase& c, std::ostream* out) {
    *out << c.name;
}

// Inherits the fixture, so run, out and disc are available to the cases.
class TrackSetTest : public WholeTitleTest, public testing::WithParamInterface<TrackSetCase> {};

TEST_P(TrackSetTest, KeepsWhatWasChosenOrSaysWhy) {
    const TrackSetCase& c = GetParam();
    const test::CliRun result = run("dvd rip -q -t 1 -p " + std::to_string(c.profile) + " -o '" +
                                    out() + "' " + c.arguments + " '" + disc() + "'");
    ASSERT_EQ(result.status, c.status) << result.err;
    // A refusal must say what the container holds and must leave out missing or empty.
    if (c.status != 0) {
        EXPECT_NE(result.err.find("holds"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(out()) && !std::filesystem::is_empty(out()));
        return;
    }
    std::string path = result.out;
    path.pop_back();
    const json probed = probe(path);
    std::vector<std::string> audio;
    for (const json& stream : streamsOf(probed, "audio")) {
        audio.push_back(languageOf(stream));
    }
    std::vector<std::string> subtitles;
    for (const json& stream : streamsOf(probed, "subtitle")) {
        subtitles.push_back(languageOf(stream));
    }
    EXPECT_EQ(audio, c.audio);
    EXPECT_EQ(subtitles, c.subtitles);
}

// The name generator uses each case's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackSetTest,
    testing::Values(
        TrackSetCase{"ArchiveAll", kArchive, "-a all -s all", 0, {"eng", "ger"}, {"fre", "spa"}},
        TrackSetCase{"ArchiveChosen", kArchive, "-a 129 -s 33", 0, {"ger"}, {"spa"}},
        TrackSetCase{"ArchiveNone", kArchive, "-a 128 -s none", 0, {"eng"}, {}},
        // MPEG-4 in MP4 re-encodes the sound and keeps the subpictures as tracks.
        TrackSetCase{"Mp4All", 102, "-a all -s all", 0, {"eng", "ger"}, {"fre", "spa"}},
        // AVI holds one sound track and no subtitle track: one subtitle goes into the picture,
        // more are refused before anything is written.
        TrackSetCase{"AviOneSubtitleDrawnIn", 104, "-s 32", 0, {""}, {}},
        TrackSetCase{"AviRefusesTwoAudioTracks", 104, "-a all", 2, {}, {}},
        TrackSetCase{"AviRefusesSubtitleTracks", 104, "-s all", 2, {}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// The disc's tracks are 128, 129, 32 and 33, so each of these ids is absent. The status is 1 here,
// not the 2 of a container refusal.
TEST_F(WholeTitleTest, ATrackTheTitleLacksStopsBeforeWriting) {
    for (const char* arguments : {"-a 131", "-s 40", "--burn 35"}) {
        const test::CliRun result = run("dvd rip -q -t 1 -p 400 -o '" + out() + "' " + arguments +
                                        " '" + disc() + "'");
        EXPECT_EQ(result.status, 1) << arguments;
        EXPECT_NE(result.err.find("has no"), std::string::npos) << result.err;
        EXPECT_TRUE(!std::filesystem::exists(out()) || std::filesystem::is_empty(out()));
    }
}

// -s 32 keeps French as a track, and --burn 33 draws Spanish into the picture.
TEST_F(WholeTitleTest, OneSubtitleDrawnInBesideAnotherKeptAsATrack) {
    const std::string path = rip("-p 102 -s 32 --burn 33");
    const std::vector<json> subtitles = streamsOf(probe(path), "subtitle");
    ASSERT_EQ(subtitles.size(), 1u);
    EXPECT_EQ(languageOf(subtitles[0]), "fre");
    // The Spanish bar is in the picture itself: the profile letterboxes the 16:9 title into
    // 640 x 480, so the bar's middle (500, 410) lands at (444, 367).
    const std::string picture = m_dir.file("frame.rgb");
    // -ss before -i seeks in the input.
    RunCommand("ffmpeg -v error -y -ss 1.5 -i '" + path +
               "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + picture + "'");
    const std::string pixels = test::ReadFile(picture);
    // 640 * 480 * 3 = 921600 bytes of rgb24 for one frame.
    ASSERT_EQ(pixels.size(), 640u * 480 * 3);
    // 16:9 at width 640 is 360 rows high, with 60-row bars above and below. So x = 500 * 640 / 720
    // ≈ 444, and y = 410 * 360 / 480 + 60 = 367.5, taken as 367.
    const std::size_t at = (367u * 640 + 444) * 3;
    EXPECT_LT(static_cast<unsigned char>(pixels[at]), 80);
    EXPECT_GT(static_cast<unsigned char>(pixels[at + 2]), 160);
}

// -c 2-3 keeps chapters 2 and 3. The first starts at 0 but keeps its name from the disc.
TEST_F(WholeTitleTest, AChapterRangeKeepsItsChaptersFromZeroWithTheDiscsNumbers) {
    const std::string path = rip("-p 400 -c 2-3");
    const json chapters = probe(path)["chapters"];
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_NEAR(number(chapters[0]["start_time"]), 0.0, 1e-6);
    EXPECT_EQ(chapters[0]["tags"]["title"], "Chapter 2");
    EXPECT_EQ(chapters[1]["tags"]["title"], "Chapter 3");
}

TEST_F(WholeTitleTest, AFileKeepsItsOwnChaptersInAContainerThatHoldsThem) {
    const std::string marks = m_dir.file("marks.txt");
    // Two chapters in milliseconds: 0 to 1000 "Opening" and 1000 to 2000 "Ending".
    test::WriteFile(marks, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\n"
                           "title=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\n"
                           "title=Ending\n");
    const std::string source = m_dir.file("marked.mp4");
    // -map_chapters 1 takes the chapters from the metadata file; -c copy leaves the media
    // unchanged.
    RunCommand("ffmpeg -v error -i '" + MediaPath("sample.mp4") + "' -i '" + marks +
               "' -map 0 -map_chapters 1 -c copy '" + source + "'");
    const test::CliRun result = run("convert -q -p 102 -o '" + out() + "' '" + source + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const json chapters = probe(result.out.substr(0, result.out.find('\n')))["chapters"];
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1]["tags"]["title"], "Ending");
    EXPECT_NEAR(number(chapters[1]["start_time"]), 1.0, 0.05);
}

TEST_F(WholeTitleTest, SplitMakesOneFilePerChapterWithTheTracks) {
    const test::CliRun result = run("dvd rip -q -t 1 -p 400 -a all -s all --split-chapters -o '" +
                                    out() + "' '" + disc() + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const json listed = json::parse(run("dvd titles --json '" + disc() + "'").out);
    const json& chapters = listed["titles"][0]["chapters"];
    ASSERT_EQ(chapters.size(), 3u);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        // The usual never-overwrite suffix follows the chapter's name.
        const std::string path =
            out() + "/DVD Title 1 - Chapter 0" + std::to_string(i + 1) + "_(new).mkv";
        ASSERT_TRUE(std::filesystem::exists(path)) << path << "\n" << result.out;
        const json probed = probe(path);
        EXPECT_EQ(streamsOf(probed, "audio").size(), 2u);
        EXPECT_EQ(streamsOf(probed, "subtitle").size(), 2u);
        const json video = streamsOf(probed, "video").at(0);
        // -count_packets counts the video packets actually read. At one frame per packet, that
        // count times kFrame must match the listed chapter length within one frame.
        const double frames = std::stod(RunCommand(
            "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
            "stream=nb_read_packets -of csv=p=0 '" +
            path + "'"));
        EXPECT_NEAR(frames * kFrame, chapters[i]["length"].get<double>(), kFrame + 1e-6)
            << path << " " << video.dump();
    }
}

// The dvd-main disc has three titles, and title 2 is the main feature.
TEST_F(WholeTitleTest, TitlesJsonMatchesTheListAndMarksTheMainFeature) {
    const test::CliRun text = run("dvd titles '" + MediaPath("dvd-main") + "'");
    const test::CliRun listed = run("dvd titles --json '" + MediaPath("dvd-main") + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(listed.status, 0) << listed.err;
    const json document = json::parse(listed.out);
    EXPECT_EQ(document["main_feature"], 2);
    const json& titles = document["titles"];
    ASSERT_EQ(titles.size(), 3u);
    std::istringstream lines(text.out);
    std::size_t index = 0;
    // The text lists one title per line, in the same order as the JSON titles.
    for (std::string line; std::getline(lines, line); ++index) {
        ASSERT_LT(index, titles.size());
        const json& title = titles[index];
        // Each line starts with the title's number and a tab.
        EXPECT_EQ(line.rfind(std::to_string(title["number"].get<int>()) + "\t", 0), 0u) << line;
        EXPECT_NE(line.find(std::to_string(title["width"].get<int>()) + "x" +
                            std::to_string(title["height"].get<int>())),
                  std::string::npos);
        EXPECT_NE(line.find("\t" + title["display_aspect"].get<std::string>() + "\t"),
                  std::string::npos);
        // "main feature" appears on a line exactly when the JSON marks that title.
        EXPECT_EQ(line.find("main feature") != std::string::npos,
                  title["main_feature"].get<bool>())
            << line;
        EXPECT_NE(line.find("chapters: " + std::to_string(title["chapters"].size())),
                  std::string::npos);
    }
    // The text must have no lines beyond the JSON titles.
    EXPECT_EQ(index, titles.size());

    const json tracks = json::parse(run("dvd titles --json '" + disc() + "'").out);
    const json& audio = tracks["titles"][0]["audio"];
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]["id"], 128);
    // The title list gives two-letter codes ("en"), while the archive rip tags the same track with
    // three letters ("eng").
    EXPECT_EQ(audio[0]["language"], "en");
    EXPECT_EQ(audio[0]["format"], "AC-3");
    EXPECT_EQ(audio[0]["channels"], 2);
    EXPECT_EQ(audio[1]["language"], "de");
    EXPECT_EQ(audio[1]["channels"], 1);
    EXPECT_EQ(tracks["titles"][0]["subtitles"][1]["id"], 33);
    EXPECT_EQ(tracks["titles"][0]["subtitles"][1]["language"], "es");
    EXPECT_EQ(tracks["titles"][0]["display_aspect"], "16:9");
}

// Without -t, the rip takes the main feature, reports it on standard error and names the output
// after title 2.
TEST_F(WholeTitleTest, RipWithoutATitleTakesTheMainFeature) {
    const test::CliRun result =
        run("dvd rip -p 400 -o '" + out() + "' '" + MediaPath("dvd-main") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("title 2 is the main feature"), std::string::npos) << result.err;
    std::string path = result.out;
    path.pop_back();
    EXPECT_NE(path.find("DVD Title 2"), std::string::npos) << path;
    EXPECT_NEAR(number(probe(path)["format"]["duration"]), 60.0, 0.5);
}

} // namespace
} // namespace kestrel
