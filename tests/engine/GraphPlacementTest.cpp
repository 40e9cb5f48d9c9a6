// Which thread runs each stage of a conversion, as the log states it at the start: one case per
// kind of conversion, pinned line by line, so that a change of placement is always deliberate.
#include "LogCapture.h"
#include "dvd/DVDPlugIn.h"
#include "engine/component/Transcoder.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// One conversion set-up and the edge lines its log must show. The cases are built by aggregate
// initialisation, so the trailing fields are given by position: "1, -1, true" in the Hooked case
// means one input, no DVD subtitle and a hook.
struct PlacementCase {
    const char* name;
    // A name under the test media folder. For the DVD case the DVD prefix is put in front of it,
    // so the plug-in opens it instead of a file.
    const char* input;
    // Option text with "<CRLF>" between lines. The first "{dir}" in it is replaced by the
    // temporary folder before the text is applied.
    const char* options;
    // The expected lines in the order the log prints them, without their two leading blanks. Order
    // counts because the comparison is of the joined text.
    std::vector<std::string> edges;
    int inputs = 1;       // joining: the input this many times
    int dvdSubtitle = -1; // a DVD title (the disc's first) with this subtitle stream, or a file
    // Installs an empty custom hook. The presence of a hook alone moves the pictures and video
    // path stages onto threads of their own in the expected lines.
    bool hooked = false;
    // Passed to SetInlineStages. The only case that sets it expects every edge direct on the
    // reading thread with the one-thread reason, even though it also has a hook.
    bool inlineStages = false;
};

// Makes gtest print the case name, rather than the struct's bytes, in test names and failure
// messages.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// The lines that follow "Graph:" in the log.
std::vector<std::string> graphLines(const std::vector<std::string>& log) {
    // Collects the block after the exact line "Graph:". It takes each following line that begins
    // with two blanks and holds " -> ", and stops at the first line that does not. When no
    // "Graph:" line was logged, it returns nothing.
    std::vector<std::string> edges;
    // std::find compares whole lines, so a "Graph:" line with more text on it does not start the
    // block.
    const auto start = std::find(log.begin(), log.end(), "Graph:");
    for (auto line = start == log.end() ? log.end() : start + 1;
         line != log.end() && line->rfind("  ", 0) == 0 && line->find(" -> ") != std::string::npos;
         ++line) {
        // Dropping the two-blank indent lets the expected strings be written without it.
        edges.push_back(line->substr(2));
    }
    return edges;
}

// The sound's way in the set-ups with a picture stream 0 and a sound stream 1, after the
// pictures' edges.
std::vector<std::string> withSound(std::vector<std::string> edges) {
    // These three edges assume sound is input stream 1 and output stream 1. Decoding stays on the
    // reading thread, encoding gets its own thread, and packets go back to the reading thread to
    // be written. They are appended after the picture edges because the log prints the sound path
    // last.
    for (const char* edge :
         {"decode #0.1 -> audio path #0.1: direct on reading (sound and subtitles cost little "
          "next to the pictures)",
          "audio path #0.1 -> encode #0.1: queued to thread of encode #0.1 (sound encodes "
          "beside the pictures)",
          "encode #0.1 -> mux #0: queued to reading (one thread writes each file: the reading "
          "one)"}) {
        edges.push_back(edge);
    }
    return edges;
}

class GraphPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(GraphPlacementTest, EdgesAndThreads) {
    const PlacementCase& c = GetParam();
    // The engine libraries must be loaded before a task is built. A second load opens nothing
    // again, so every case may call this.
    ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    test::TempDir dir;
    std::string input = test::MediaPath(c.input);
    if (c.dvdSubtitle >= 0) {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        // Only the fifth field comes from the case. The chapter call and the name prefix follow
        // the parameters.
        DVDSetParam(TDVDParam{0, 0, 1, 128, c.dvdSubtitle, 2, 0});
        DVDSetChapters(0, 0);
        input = kOpenDVDPrefix + input;
    }
    // The capture is created before the task so that every line the task logs, the graph block
    // included, is kept. Its destructor unhooks the global logger when the test ends.
    test::LogCapture log;
    TCustomTranscoder task;
    task.Initialize();
    task.SetInlineStages(c.inlineStages);
    if (c.hooked) {
        // The hook does nothing; only its presence changes the placement.
        task.SetOnCustomHook([](TCustomTranscoder&, THookFrame&) {});
    }
    // Joining opens the same file once per input, which gives demux #0 and demux #1 in the Joined
    // case.
    for (int i = 0; i < c.inputs; ++i) {
        ASSERT_TRUE(task.OpenInput(input)) << task.LastError();
    }
    std::string options = c.options;
    const std::size_t folder = options.find("{dir}");
    if (folder != std::string::npos) {
        // 5 is the length of "{dir}". Only the first occurrence is replaced, which is all the
        // statistics case needs.
        options.replace(folder, 5, dir.path());
    }
    // true lets codec keys such as vcodec and acodec through. With false, "vcodec=copy" does not
    // select copying, as the option tests show.
    task.ApplyOptionText(options, true);
    // The second argument asks for joining whenever more than one input was opened.
    ASSERT_GT(task.OpenOutput(dir.file("out.avi"), c.inputs > 1), 0) << task.LastError();
    // Finished is asserted straight after Start, so the test relies on Start returning only once
    // the conversion has ended.
    task.Start();
    ASSERT_TRUE(task.Finished()) << task.ExceptionMsg();
    // Joining both lists into one text makes a failure print the whole expected and actual blocks.
    // It also catches extra, missing and reordered lines alike.
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    };
    EXPECT_EQ(joined(graphLines(log.Lines())), joined(c.edges));
}

// The cases differ as follows. Copied pictures never leave the reading thread. A hook splits
// pictures and video path onto their own threads. On the DVD, drawn subtitles (#0.3) are queued to
// the thread of the picture decoder (#0.1), and output streams keep their own numbering. A second
// joined input is queued to the first input's decoder thread. A statistics file keeps encoding on
// the reading thread. Asking for one thread puts every edge there.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphPlacementTest,
    testing::Values(
        PlacementCase{
            "VideoAndSound", "sample.mp4", "vcodec=mpeg4<CRLF>acodec=libmp3lame",
            withSound({"demux #0 -> decode #0.0: queued to thread of decode #0.0 (decoding the "
                       "pictures overlaps reading, sound and encoding)",
                       "demux #0 -> decode #0.1: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "decode #0.0 -> pictures #0.0: direct on thread of decode #0.0 (one more "
                       "hand-over would cost more than it saves)",
                       "pictures #0.0 -> video path #0.0: direct on thread of decode #0.0 (one "
                       "more hand-over would cost more than it saves)",
                       "video path #0.0 -> encode #0.0: queued to thread of encode #0.0 (encoding "
                       "is the heaviest stage)",
                       "encode #0.0 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)"})},
        PlacementCase{"SoundOnly",
                      "audio.wav",
                      "vn<CRLF>acodec=libmp3lame",
                      {"demux #0 -> decode #0.0: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "decode #0.0 -> audio path #0.0: direct on reading (sound and subtitles "
                       "cost little next to the pictures)",
                       "audio path #0.0 -> encode #0.0: queued to thread of encode #0.0 (sound "
                       "encodes beside the pictures)",
                       "encode #0.0 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)"}},
        PlacementCase{
            "PicturesCopied", "sample.mp4", "vcodec=copy<CRLF>acodec=libmp3lame",
            withSound({"demux #0 -> decode #0.1: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "demux #0 -> copy #0.0: direct on reading (a copied packet goes straight on "
                       "to its file)",
                       "copy #0.0 -> mux #0: direct on reading (one thread writes each file: the "
                       "reading one)"})},
        PlacementCase{
            "Hooked", "sample.mp4", "vcodec=mpeg4<CRLF>acodec=libmp3lame",
            withSound({"demux #0 -> decode #0.0: queued to thread of decode #0.0 (decoding the "
                       "pictures overlaps reading, sound and encoding)",
                       "demux #0 -> decode #0.1: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "decode #0.0 -> pictures #0.0: queued to thread of pictures #0.0 (the "
                       "hooks' conversions and drawing overlap decoding)",
                       "pictures #0.0 -> video path #0.0: queued to thread of video path #0.0 "
                       "(filters and sync overlap the hooks)",
                       "video path #0.0 -> encode #0.0: queued to thread of encode #0.0 (encoding "
                       "is the heaviest stage)",
                       "encode #0.0 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)"}),
            1, -1, true},
        PlacementCase{"SubtitlesDrawn",
                      "dvd",
                      "vcodec=mpeg4<CRLF>acodec=libmp3lame<CRLF>burnsubs=1",
                      {"demux #0 -> decode #0.1: queued to thread of decode #0.1 (decoding the "
                       "pictures overlaps reading, sound and encoding)",
                       "demux #0 -> decode #0.2: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "demux #0 -> decode #0.3: queued to thread of decode #0.1 (subtitles reach "
                       "the pictures they are drawn into in reading order)",
                       "decode #0.3 -> pictures #0.1: direct on thread of decode #0.1 (one more "
                       "hand-over would cost more than it saves)",
                       "decode #0.2 -> decode #0.3: queued to thread of decode #0.1 (subtitles "
                       "reach the pictures they are drawn into in reading order)",
                       "decode #0.1 -> pictures #0.1: direct on thread of decode #0.1 (one more "
                       "hand-over would cost more than it saves)",
                       "pictures #0.1 -> video path #0.0: direct on thread of decode #0.1 (one "
                       "more hand-over would cost more than it saves)",
                       "video path #0.0 -> encode #0.0: queued to thread of encode #0.0 (encoding "
                       "is the heaviest stage)",
                       "encode #0.0 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)",
                       "decode #0.2 -> audio path #0.1: direct on reading (sound and subtitles "
                       "cost little next to the pictures)",
                       "audio path #0.1 -> encode #0.1: queued to thread of encode #0.1 (sound "
                       "encodes beside the pictures)",
                       "encode #0.1 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)"},
                      1,
                      32},
        PlacementCase{"Joined",
                      "sample.mp4",
                      "vcodec=mpeg4<CRLF>acodec=libmp3lame",
                      {"demux #0 -> decode #0.0: queued to thread of decode #0.0 (decoding the "
                       "pictures overlaps reading, sound and encoding)",
                       "demux #0 -> decode #0.1: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "demux #1 -> decode #1.0: queued to thread of decode #0.0 (joined inputs "
                       "reach their outputs' paths one after another)",
                       "demux #1 -> decode #1.1: direct on reading (joined inputs reach their "
                       "outputs' paths one after another)",
                       "decode #0.0 -> pictures #0.0: direct on thread of decode #0.0 (one more "
                       "hand-over would cost more than it saves)",
                       "decode #1.0 -> pictures #0.0: direct on thread of decode #0.0 (one more "
                       "hand-over would cost more than it saves)",
                       "pictures #0.0 -> video path #0.0: direct on thread of decode #0.0 (one "
                       "more hand-over would cost more than it saves)",
                       "video path #0.0 -> encode #0.0: queued to thread of encode #0.0 (encoding "
                       "is the heaviest stage)",
                       "encode #0.0 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)",
                       "decode #0.1 -> audio path #0.1: direct on reading (sound and subtitles "
                       "cost little next to the pictures)",
                       "decode #1.1 -> audio path #0.1: direct on reading (sound and subtitles "
                       "cost little next to the pictures)",
                       "audio path #0.1 -> encode #0.1: queued to thread of encode #0.1 (sound "
                       "encodes beside the pictures)",
                       "encode #0.1 -> mux #0: queued to reading (one thread writes each file: the "
                       "reading one)"},
                      2},
        PlacementCase{
            "VideoStatistics", "sample.mp4",
            "vcodec=mpeg4<CRLF>acodec=libmp3lame<CRLF>vstats_file={dir}/vstats.log",
            withSound({"demux #0 -> decode #0.0: direct on reading (pictures encoded on the "
                       "reading thread are decoded there)",
                       "demux #0 -> decode #0.1: direct on reading (sound and subtitles cost "
                       "little next to the pictures)",
                       "decode #0.0 -> pictures #0.0: direct on reading (one more hand-over would "
                       "cost more than it saves)",
                       "pictures #0.0 -> video path #0.0: direct on reading (one more hand-over "
                       "would cost more than it saves)",
                       "video path #0.0 -> encode #0.0: direct on reading (the video statistics "
                       "follow each packet as it is written)",
                       "encode #0.0 -> mux #0: direct on reading (one thread writes each file: the "
                       "reading one)"})},
        PlacementCase{
            "OneThreadAsked",
            "sample.mp4",
            "vcodec=mpeg4<CRLF>acodec=libmp3lame",
            {"demux #0 -> decode #0.0: direct on reading (one thread was asked for)",
             "demux #0 -> decode #0.1: direct on reading (one thread was asked for)",
             "decode #0.0 -> pictures #0.0: direct on reading (one thread was asked for)",
             "pictures #0.0 -> video path #0.0: direct on reading (one thread was asked for)",
             "video path #0.0 -> encode #0.0: direct on reading (one thread was asked for)",
             "encode #0.0 -> mux #0: direct on reading (one thread was asked for)",
             "decode #0.1 -> audio path #0.1: direct on reading (one thread was asked for)",
             "audio path #0.1 -> encode #0.1: direct on reading (one thread was asked for)",
             "encode #0.1 -> mux #0: direct on reading (one thread was asked for)"},
            1,
            -1,
            true,
            true}));

} // namespace
} // namespace kestrel
