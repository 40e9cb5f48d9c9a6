// Conversions whose output must stay the same packet for packet: every encoder here makes the
// same bytes from the same pictures and samples, so any change in what reaches the encoders or
// the muxer (order, time stamps, dropped or doubled frames) shows as a changed checksum.
//
// The recorded checksums belong to the libraries of the project's machines. After a deliberate
// change of output, run the test with KESTREL_GOLDEN_UPDATE=1 to record the new ones and look at
// the difference before committing it.
#include "dvd/DVDPlugIn.h"
#include "engine/component/Transcoder.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaIO.h"
#include "engine/options/OptionText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kestrel {
namespace {

struct GoldenCase {
    const char* name; // also the file of recorded checksums, with ".framemd5"
    const char* input;
    const char* output;
    const char* options;
    int dvdTitle;        // the title's index on the disc image (from 0), or -1 for a file
    int dvdSubtitle = 0; // the title's subtitle stream id, 0 for none
    bool joined = false; // the input twice, one after the other in the output
};

// Per-packet checksums of every stream of the file, as the ffmpeg CLI lists them.
std::string packetChecksums(const std::string& path) {
    return test::RunCommand("ffmpeg -v error -nostdin -i '" + path +
                            "' -map 0 -c copy -f framemd5 -");
}

// The first line where two listings differ, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string left;
    std::string right;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, left));
        const bool moreActual = static_cast<bool>(std::getline(b, right));
        if (!more && !moreActual) {
            return "none";
        }
        if (!more || !moreActual || left != right) {
            return "line " + std::to_string(line) + ": expected \"" + (more ? left : "") +
                   "\", got \"" + (moreActual ? right : "") + "\"";
        }
    }
}

// Every case runs with the stages on the threads the placement table gives them, and with all
// of them on one thread: the two must make the same bytes.
class GoldenOutputTest : public testing::TestWithParam<std::tuple<GoldenCase, bool>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    }
    test::TempDir m_dir;
};

TEST_P(GoldenOutputTest, OutputIsUnchanged) {
    const auto& [c, inlineStages] = GetParam();
    std::string input = test::MediaPath(c.input);
    if (c.dvdTitle >= 0) {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        DVDSetParam(TDVDParam{c.dvdTitle, 0, 1, 128, c.dvdSubtitle, 2, 0});
        DVDSetChapters(0, 0);
        input = kOpenDVDPrefix + input;
    }
    TCustomTranscoder task;
    task.Initialize();
    task.SetInlineStages(inlineStages);
    for (int i = 0; i < (c.joined ? 2 : 1); ++i) {
        ASSERT_TRUE(task.OpenInput(input)) << task.LastError();
    }
    task.ApplyOptionText(c.options, true);
    for (const TOptionLine& line : ParseOptionText(c.options)) {
        if (line.Key == "vf") {
            task.ApplyOption(line.Key, line.Value);
        }
    }
    const std::string output = m_dir.file(c.output);
    ASSERT_GT(task.OpenOutput(output, c.joined), 0) << task.LastError();
    task.Start();
    ASSERT_TRUE(task.Finished());
    ASSERT_FALSE(task.ErrorOccurred()) << task.ExceptionMsg();

    const std::string actual = packetChecksums(output);
    ASSERT_FALSE(actual.empty());
    const std::string recorded = std::string(KESTREL_GOLDEN_DIR) + "/" + c.name + ".framemd5";
    if (std::getenv("KESTREL_GOLDEN_UPDATE") != nullptr && !inlineStages) {
        test::WriteFile(recorded, actual);
        return;
    }
    const std::string expected = test::ReadFile(recorded);
    EXPECT_TRUE(expected == actual)
        << recorded << " differs at " << firstDifference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenOutputTest,
    testing::Combine(
        testing::Values(
            GoldenCase{
                "mp4-h264-aac", "sample.mp4", "out.mp4",
                "vcodec=libx264<CRLF>x264-params=threads=1<CRLF>b=400000<CRLF>acodec=aac<CRLF>"
                "ab=96000<CRLF>ar=44100<CRLF>vf=scale=240:180",
                -1},
            GoldenCase{"avi-mpeg4-mp3", "dvd_ntsc.mpg", "out.avi",
                       "vcodec=mpeg4<CRLF>b=800000<CRLF>acodec=libmp3lame<CRLF>ab=128000<CRLF>"
                       "ar=44100<CRLF>vf=crop=0:0:720:480,scale=320:212,pad=320:240:0:14",
                       -1},
            GoldenCase{"audio-only-mp3", "audio.wav", "out.mp3",
                       "vn<CRLF>acodec=libmp3lame<CRLF>ab=128000<CRLF>ar=44100", -1},
            GoldenCase{
                "dvd-title-h264-aac", "dvd", "title.mp4",
                "vcodec=libx264<CRLF>x264-params=threads=1<CRLF>b=1000000<CRLF>acodec=aac<CRLF>"
                "ab=128000<CRLF>ar=44100<CRLF>vf=crop=0:0:720:480,scale=320:212,pad=320:240:0:14",
                1},
            // Pictures wait for the subtitles muxed after them before the subtitles are drawn.
            GoldenCase{"dvd-title-burnt-subtitles", "dvd", "burnt.avi",
                       "vcodec=mpeg4<CRLF>b=800000<CRLF>acodec=libmp3lame<CRLF>ab=128000<CRLF>"
                       "ar=44100<CRLF>burnsubs=1",
                       0, 32},
            // The second input's decoders take over the first one's filters and encoders.
            GoldenCase{"joined-inputs", "sample.mp4", "joined.avi",
                       "vcodec=mpeg4<CRLF>b=400000<CRLF>acodec=libmp3lame<CRLF>ab=96000<CRLF>"
                       "ar=44100",
                       -1, 0, true}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<GoldenCase, bool>>& param) {
        std::string name = std::get<0>(param.param).name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name + (std::get<1>(param.param) ? "_inline" : "_threaded");
    });

} // namespace
} // namespace kestrel
