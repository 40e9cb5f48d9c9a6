// The option builder: target presets, encoders, sizes, the four zoom modes and audio fields.
#include "profiles/OptionBuilder.h"
#include "common/NumberText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace kestrel {
namespace {

// Answers every question with a fixed answer and remembers the texts.
class FakeMessages : public IMessageBoxes {
public:
    // Every call gets the same answer. The stored text is the caption, a colon and the text, which
    // is the form MalformedSizeAsksOnce compares against.
    explicit FakeMessages(TMessageResult answer = TMessageResult::Yes) : m_answer(answer) {}
    TMessageResult Show(const std::string& text, const std::string& caption, TMessageButtons,
                        TMessageIcon) override {
        Texts.push_back(caption + ": " + text);
        return m_answer;
    }
    std::vector<std::string> Texts;

private:
    TMessageResult m_answer;
};

// Matches the "[formatInfo104]" section that profile writes, so the builder reads the definition
// given by each test.
constexpr int kCode = 104;

class OptionBuilderTest : public testing::Test {
protected:
    // Writes the profile's definition and the user's choices.
    void profile(const std::string& definition, const std::map<std::string, std::string>& choices) {
        // The definition file is rewritten whole on every call, so a later call replaces the
        // earlier definition. Choices are handed to the store one at a time with SetChoice.
        test::WriteFile(m_dir.file("kestrelformat.ini"), "[formatInfo104]\n" + definition);
        for (const auto& [key, value] : choices) {
            m_store.SetChoice(kCode, key, value);
        }
    }

    // The zoom is set on the shared m_source, so any crop a test put on m_source carries over into
    // every later build. The file builder or the DVD title builder is chosen by dvd, and every log
    // line lands in m_log.
    TOutputOptions build(const TSourcePicture& picture, const std::string& zoom = "lbox",
                         bool dvd = false, const TPictureFindings& found = {}) {
        TOutputOptions output;
        m_source.Zoom = zoom;
        (dvd ? BuildDVDOutputOptions
             : BuildOutputOptions)(m_source, kCode, output, picture, m_input, m_store, m_messages,
                                   [this](const std::string& line) { m_log.push_back(line); },
                                   found);
        return output;
    }

    static std::map<std::string, std::string> videoChoices(const std::string& size) {
        // Bit rates are in kbit/s: 768 comes out as 768000 and 128 as 128000.
        return {{"paraVideoEncoder", "libxvid"},
                {"paraVideoBitRate", "768"},
                {"paraFrameRate", "25"},
                {"paraVideoSize", size},
                {"paraAudioEncoder", "libmp3lame"},
                {"paraChannel", "2"},
                {"paraVolume", "256"},
                {"paraSampleRate", "44100"},
                {"paraAudioBitRate", "128"}};
    }

    test::TempDir m_dir;
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
    TlvFilesRecord m_source;
    TInputOptions m_input;
    FakeMessages m_messages;
    std::vector<std::string> m_log;
    // AsSourceBitRateTakesTheProbedOne shows the fourth field is the probed bit rate.
    // SourceWithoutVideoKeepsTheAudio shows that 0 as the first field means the source has no
    // video.
    const TSourcePicture m_dvdPicture{1, 720, 480, 5000000, {}};
};

TEST_F(OptionBuilderTest, WorkedLetterboxExample) {
    profile("Format=avi\n", videoChoices("320x240"));
    const TOutputOptions o = build(m_dvdPicture);
    EXPECT_EQ(o.VideoCodec, "libxvid");
    EXPECT_EQ(o.VideoBitrate, 768000);
    EXPECT_EQ(o.FrameRate, "25");
    EXPECT_EQ(o.Format, "avi");
    EXPECT_EQ(o.CropTop, 0);
    EXPECT_EQ(o.CropLeft, 0);
    // 720x480 square pixels scaled to 320 wide would be 213.3 rows high; the chain uses the even
    // 212. That leaves (240 - 212) / 2 = 14 rows of bar above the picture.
    EXPECT_EQ(o.VideoFilters, "crop=0:0:720:480,scale=320:212,pad=320:240:0:14");
    EXPECT_EQ(o.AudioCodec, "libmp3lame");
    EXPECT_EQ(o.AudioChannels, 2);
    EXPECT_EQ(o.AudioSampleRate, 44100);
    EXPECT_EQ(o.AudioBitrate, 128000);
    // The chain starts from the source's pixels and its square pixels make a 4:3 frame.
    EXPECT_EQ(o.FrameSize, "720x480");
    EXPECT_EQ(o.AspectRatio, "320:240");
    EXPECT_EQ(o.AudioVolume, -1);
    EXPECT_TRUE(m_messages.Texts.empty());
}

TEST_F(OptionBuilderTest, LetterboxOnTheSourceSize) {
    profile("Format=avi\n", videoChoices("320x240"));
    const TOutputOptions o = build({1, 320, 240, 0, {}});
    // When the source already has the frame's size, the scale is a no-op and the pad offsets are
    // 0.
    EXPECT_EQ(o.VideoFilters, "crop=0:0:320:240,scale=320:240,pad=320:240:0:0");
    EXPECT_EQ(o.FrameSize, "320x240");
    EXPECT_EQ(o.AspectRatio, "320:240");
}

TEST_F(OptionBuilderTest, LetterboxOfATallSourceAndOfACroppedOne) {
    profile("", videoChoices("640x480"));
    // The 480x480 source fits by height, so it keeps 480x480, and (640 - 480) / 2 = 80 columns of
    // bar go on each side.
    EXPECT_EQ(build({1, 480, 480, 0, {}}).VideoFilters,
              "crop=0:0:480:480,scale=480:480,pad=640:480:80:0");
    m_source.CropTop = 60;
    m_source.CropBottom = 60;
    // What is left is 2:1, so the bars are a quarter of the frame.
    EXPECT_EQ(build(m_dvdPicture).VideoFilters, "crop=0:60:720:360,scale=640:320,pad=640:480:0:80");
}

// Pan and scan cuts what the frame's shape has no room for: 720x480 square pixels keep 640x480.
TEST_F(OptionBuilderTest, PanAndScanKeepsTheFramesShape) {
    profile("", videoChoices("320x240"));
    const TOutputOptions o = build(m_dvdPicture, "pan");
    // A 4:3 frame at 480 rows needs 640 columns, so 720 - 640 = 80 columns are cut, 40 from each
    // side. The cut travels in the Crop fields, not the filter chain, so VideoFilters stays empty.
    EXPECT_EQ(o.CropLeft, 40);
    EXPECT_EQ(o.CropRight, 40);
    EXPECT_EQ(o.CropTop, 0);
    EXPECT_EQ(o.FrameSize, "320x240");
    EXPECT_EQ(o.AspectRatio, "320:240");
    EXPECT_EQ(o.VideoFilters, "");
    // A tall source loses rows instead.
    const TOutputOptions tall = build({1, 480, 480, 0, {}}, "pan");
    EXPECT_EQ(tall.CropLeft, 0);
    EXPECT_GT(tall.CropTop, 0);
    EXPECT_EQ(tall.CropTop, tall.CropBottom);
}

TEST_F(OptionBuilderTest, FullStretchesAndCarriesTheCrop) {
    profile("", videoChoices("640x480"));
    m_source.CropLeft = 8;
    m_source.CropRight = 8;
    // With "full" the user's crop passes through unchanged and the picture is stretched to the
    // chosen 640x480, so there is no filter chain.
    const TOutputOptions o = build(m_dvdPicture, "full");
    EXPECT_EQ(o.CropLeft, 8);
    EXPECT_EQ(o.CropRight, 8);
    EXPECT_EQ(o.CropTop, 0);
    EXPECT_EQ(o.FrameSize, "640x480");
    EXPECT_EQ(o.AspectRatio, "640:480");
    EXPECT_EQ(o.VideoFilters, "");
}

TEST_F(OptionBuilderTest, CenterPadsToTheTargetShape) {
    profile("", videoChoices("720x576"));
    const TOutputOptions o = build(m_dvdPicture, "center");
    EXPECT_EQ(o.AspectRatio, "720:576");
    // Only the start of the chain is checked: the pad must target the frame's 720 width and fill
    // with black.
    EXPECT_EQ(o.VideoFilters.rfind("pad=720:", 0), 0u) << o.VideoFilters;
    EXPECT_NE(o.VideoFilters.find(":black"), std::string::npos);
}

// The whole source is padded to the frame's shape in its own pixels, then scaled to the frame,
// so the engine must start from the source's size.
TEST_F(OptionBuilderTest, CenterPadsInSourcePixelsThenScales) {
    profile("", videoChoices("640x480"));
    const TOutputOptions tall = build({1, 360, 640, 0, {}}, "center");
    // A 4:3 shape at 640 rows needs 853.3 columns, so the pad is 854 wide. The offset (854 - 360)
    // / 2 = 247 lands on the even 246. The wide case works the same way: 840 * 3 / 4 = 630 rows,
    // and an offset of 135 becomes 134.
    EXPECT_EQ(tall.VideoFilters, "pad=854:640:246:0:black,scale=640:480");
    EXPECT_EQ(tall.FrameSize, "360x640");
    EXPECT_EQ(tall.AspectRatio, "640:480");
    const TOutputOptions wide = build({1, 840, 360, 0, {}}, "center");
    EXPECT_EQ(wide.VideoFilters, "pad=840:630:0:134:black,scale=640:480");
    EXPECT_EQ(build({1, 320, 240, 0, {}}, "center").VideoFilters,
              "pad=320:240:0:0:black,scale=640:480");
}

// Under a target preset (MPEG-2 is the DVD target) the engine would scale to the target's frame
// before the letterbox chain, which works on the source's pixels.
TEST_F(OptionBuilderTest, LetterboxUnderATargetStartsFromTheSourceSize) {
    auto choices = videoChoices("720x480");
    choices["paraVideoEncoder"] = "mpeg2video";
    profile("", choices);
    // Choosing mpeg2video by itself selects target 3. FrameSize stays at the source's 360x640, so
    // the chain receives untouched pixels, and the pad offset is (720 - 272) / 2 = 224.
    const TOutputOptions o = build({1, 360, 640, 0, {}});
    EXPECT_EQ(o.Target, 3);
    EXPECT_EQ(o.FrameSize, "360x640");
    EXPECT_EQ(o.VideoFilters, "crop=0:0:360:640,scale=272:480,pad=720:480:224:0");
}

// Stored values no encoder takes (settings files are edited by hand) are said and replaced by the
// profile's own default.
TEST_F(OptionBuilderTest, OutOfRangeChoicesFallBackToTheProfileDefault) {
    struct Case {
        const char* key;
        const char* value;
        const char* logged;
    };
    const Case cases[] = {
        {"paraFrameRate", "2147483647",
         "paraFrameRate \"2147483647\" is not between 1 and 240; it is ignored"},
        // Below one picture a second MP4 and AVI cannot carry the rate.
        {"paraFrameRate", "0.001", "paraFrameRate \"0.001\" is not between 1 and 240; it is ignored"},
        {"paraFrameRate", "0.999", "paraFrameRate \"0.999\" is not between 1 and 240; it is ignored"},
        {"paraChannel", "9", "paraChannel \"9\" is not between 1 and 8; it is ignored"},
        {"paraSampleRate", "5",
         "paraSampleRate \"5\" is not between 8000 and 192000; it is "
         "ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto choices = videoChoices("320x240");
        choices[c.key] = c.value;
        // The i-lines pick entry 1 of each list as the default: "25" for the frame rate, "mono 1
        // channel" for channels, and 48000 for the sample rate. That is why only the bad key falls
        // back to 1 or 48000, while the others keep the choices of 2 and 44100.
        profile("FrameRate=as source,25\niFrameRate=1\nChannel=as source,mono 1 channel\n"
                "iChannel=1\nSampleRate=as source,48000\niSampleRate=1\n",
                choices);
        m_log.clear();
        const TOutputOptions o = build(m_dvdPicture);
        EXPECT_EQ(o.FrameRate, "25");
        EXPECT_EQ(o.AudioChannels, std::string(c.key) == "paraChannel" ? 1 : 2);
        EXPECT_EQ(o.AudioSampleRate, std::string(c.key) == "paraSampleRate" ? 48000 : 44100);
        // The log line begins with the path of the settings file that holds the bad value.
        const std::string logged = m_dir.file("kestrel.ini") + ": " + c.logged;
        EXPECT_NE(std::find(m_log.begin(), m_log.end(), logged), m_log.end());
    }
}

// A zoom word nobody knows is said and read as the default "lbox", so the chosen size is used.
TEST_F(OptionBuilderTest, UnknownZoomWordIsLetterbox) {
    profile("", videoChoices("320x240"));
    const TOutputOptions o = build(m_dvdPicture, "stretch");
    // The result is the same chain as in WorkedLetterboxExample.
    EXPECT_EQ(o.VideoFilters, "crop=0:0:720:480,scale=320:212,pad=320:240:0:14");
    ASSERT_FALSE(m_log.empty());
    EXPECT_EQ(m_log.back(), "paraZoom \"stretch\" is not one of full|lbox|pan|center; it is "
                            "ignored; \"lbox\" is used");
}

// Far from 4:3 the cut still leaves exactly the frame's shape, and the user's own crop stays on
// every side.
TEST_F(OptionBuilderTest, PanKeepsTheFramesShapeAndTheUsersCrop) {
    profile("", videoChoices("640x480"));
    const TOutputOptions cinema = build({1, 840, 360, 0, {}}, "pan");
    // 840x360 at 4:3 keeps 360 * 4 / 3 = 480 columns, so 360 are cut, 180 from each side.
    EXPECT_EQ(cinema.CropLeft, 180);
    EXPECT_EQ(cinema.CropRight, 180);
    const TOutputOptions strip = build({1, 200, 600, 0, {}}, "pan");
    // 200x600 keeps 150 rows, so 450 are cut. Half of that, 225, lands on the even 224. In the
    // same way, 360x640 keeps 270 rows, and half of the 370 cut rows, 185, becomes 184.
    EXPECT_EQ(strip.CropTop, 224);
    EXPECT_EQ(strip.CropBottom, 224);
    EXPECT_EQ(build({1, 360, 640, 0, {}}, "pan").CropTop, 184);
    m_source.CropTop = 10;
    m_source.CropBottom = 20;
    m_source.CropLeft = 30;
    m_source.CropRight = 0;
    // 690x450 left: 600 columns have the frame's shape.
    const TOutputOptions cropped = build(m_dvdPicture, "pan");
    // The extra 90 columns are split between the sides and added to the user's 30 and 0. The
    // results land on the even values 74 and 44, while the user's top 10 and bottom 20 stay as
    // they were.
    EXPECT_EQ((std::vector<int>{cropped.CropTop, cropped.CropBottom, cropped.CropLeft,
                                cropped.CropRight}),
              (std::vector<int>{10, 20, 74, 44}));
}

struct SizeCase {
    const char* encoder;
    const char* size;
    const char* frameSize; // with zoom "full"
};

class FrameSizeTest : public OptionBuilderTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizeTest, Sizes) {
    auto choices = videoChoices(GetParam().size);
    choices["paraVideoEncoder"] = GetParam().encoder;
    profile("", choices);
    EXPECT_EQ(build(m_dvdPicture, "full").FrameSize, GetParam().frameSize);
    EXPECT_TRUE(m_messages.Texts.empty());
}

// The h263 sizes are snapped to the sizes that encoder takes: 320x240 becomes 352x288 and 640x480
// becomes 704x576. When a size part will not parse, the source's value is used instead, so
// "320xabc" gives 320x480, and "axb" or "as source" give 720x480. None of these ask the user
// anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSizeTest,
    testing::Values(SizeCase{"h263", "320x240", "352x288"}, SizeCase{"h263", "176x144", "176x144"},
                    SizeCase{"h263", "640x480", "704x576"}, SizeCase{"h263", "160x120", "160x120"},
                    SizeCase{"mpeg4", "320xabc", "320x480"}, SizeCase{"mpeg4", "axb", "720x480"},
                    SizeCase{"mpeg4", "as source", "720x480"}));

TEST_F(OptionBuilderTest, MalformedSizeAsksOnce) {
    profile("", videoChoices("x240"));
    EXPECT_EQ(build(m_dvdPicture, "full").FrameSize, "320x240");
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0],
              "Warning: Error output Video Size.Use the default size 320x240?");
    // If the user refuses the default size, the builder falls back to the source's 720x480. This
    // call uses the overload that takes no log function.
    FakeMessages no(TMessageResult::No);
    TOutputOptions output;
    m_source.Zoom = "full";
    BuildOutputOptions(m_source, kCode, output, m_dvdPicture, m_input, m_store, no);
    EXPECT_EQ(output.FrameSize, "720x480");
}

TEST_F(OptionBuilderTest, TargetPresets) {
    profile("Format=PAL-SVCD\n", videoChoices("480x576"));
    const TOutputOptions file = build(m_dvdPicture);
    // The PAL-SVCD format word gives target 2 with norm 1 and a 4:3 display aspect.
    EXPECT_EQ(file.Target, 2);
    EXPECT_EQ(file.TargetNorm, 1);
    EXPECT_EQ(file.AspectRatio, "4:3");
    EXPECT_EQ(file.VideoCodec, ""); // nothing else for a file
    EXPECT_EQ(file.AudioCodec, "");
    // A DVD title build keeps the user's encoders even under a target preset.
    const TOutputOptions title = build(m_dvdPicture, "lbox", true);
    EXPECT_EQ(title.Target, 2);
    EXPECT_EQ(title.VideoCodec, "libxvid");
    EXPECT_EQ(title.AudioCodec, "libmp3lame");

    profile("Format=ntsc-dvd\n", videoChoices("720x480"));
    EXPECT_EQ(build(m_dvdPicture).AspectRatio, "16:9");
}

TEST_F(OptionBuilderTest, DvdTitleLetterboxIsTheFilesChain) {
    profile("", videoChoices("720x576"));
    const TOutputOptions o = build(m_dvdPicture, "lbox", true);
    // The 720x480 picture keeps its own size, and (576 - 480) / 2 = 48 rows of bar are padded
    // above it.
    EXPECT_EQ(o.VideoFilters, "crop=0:0:720:480,scale=720:480,pad=720:576:0:48");
    EXPECT_EQ(o.FrameSize, "720x480");
    EXPECT_EQ(o.AspectRatio, "720:576");
}

struct AspectCase {
    const char* name;
    TSourcePicture picture;
    const char* size;
    const char* zoom;
    const char* format; // the profile's format word
    bool dvd;
    const char* filters;
    const char* frameSize;
    const char* aspect;
    int cropLeft;
};

// GoogleTest finds this overload through argument-dependent lookup and prints only the case's name
// when a parameterised test fails.
void PrintTo(const AspectCase& c, std::ostream* out) {
    *out << c.name;
}

class DisplayAspectTest : public OptionBuilderTest,
                          public testing::WithParamInterface<AspectCase> {};

// Pictures with non-square pixels are fitted by their display shape; the output's pixels are
// square unless the frame is the source's own or a target preset fixes its display aspect.
TEST_P(DisplayAspectTest, ZoomWorksOnTheDisplayShape) {
    const AspectCase& c = GetParam();
    profile(std::string("Format=") + c.format + "\n", videoChoices(c.size));
    const TOutputOptions o = build(c.picture, c.zoom, c.dvd);
    EXPECT_EQ(o.VideoFilters, c.filters);
    EXPECT_EQ(o.FrameSize, c.frameSize);
    EXPECT_EQ(o.AspectRatio, c.aspect);
    EXPECT_EQ(o.CropLeft, c.cropLeft);
}

// With a 64:45 pixel shape, 720 pixels display as 1024 wide, so the picture shows as 1024x576,
// which is 16:9. With 8:9 pixels, 720x480 displays as 640x480, which is 4:3.
const TSourcePicture kPalWide{1, 720, 576, 0, {64, 45}};
const TSourcePicture kNtscStandard{1, 720, 480, 0, {8, 9}};

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayAspectTest,
    testing::Values(
        AspectCase{"wide title letterboxed", kPalWide, "640x480", "lbox", "avi", true,
                   "crop=0:0:720:576,scale=640:360,pad=640:480:0:60", "720x576", "640:480", 0},
        AspectCase{"4:3 title fills the frame", kNtscStandard, "640x480", "lbox", "avi", true,
                   "crop=0:0:720:480,scale=640:480,pad=640:480:0:0", "720x480", "640:480", 0},
        AspectCase{"wide file panned", kPalWide, "640x480", "pan", "avi", false, "", "640x480",
                   "640:480", 90},
        AspectCase{"wide file centred", kPalWide, "640x480", "center", "avi", false,
                   "pad=720:768:0:96:black,scale=640:480", "720x576", "640:480", 0},
        AspectCase{"as source keeps the pixel shape", kPalWide, "as source", "lbox", "avi", false,
                   "crop=0:0:720:576,scale=720:576,pad=720:576:0:0", "720x576", "16:9", 0},
        AspectCase{"4:3 title in a 16:9 DVD frame", kNtscStandard, "720x480", "lbox", "ntsc-dvd",
                   true, "crop=0:0:720:480,scale=540:480,pad=720:480:90:0", "720x480", "16:9",
                   0}),
    [](const testing::TestParamInfo<AspectCase>& param) {
        // GoogleTest only accepts letters, digits and underscores in parameter names, so every
        // other character becomes '_'.
        std::string name;
        for (const char* c = param.param.name; *c != 0; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
        }
        return name;
    });

TEST_F(OptionBuilderTest, EncoderNamesAndPresets) {
    auto choices = videoChoices("320x240");
    // Names are compared as stored: one that is no encoder is refused, not read as "use the
    // container's own".
    choices["paraVideoEncoder"] = "Mpeg4";
    profile("", choices);
    // The error must start with the settings file's path and go on to list the accepted encoders;
    // only the beginning of that list is checked.
    try {
        build(m_dvdPicture);
        ADD_FAILURE() << "an unknown encoder name was used";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).find(m_dir.file("kestrel.ini") +
                                                 ": paraVideoEncoder \"Mpeg4\" is not a video "
                                                 "encoder (mpeg4, "),
                  0u)
            << error.what();
    }
    choices["paraVideoEncoder"] = "libx264";
    profile("Format=IPod\n", choices);
    // The preset name comes from the format word in lower case: "IPod" gives "libx264-ipod".
    EXPECT_EQ(build(m_dvdPicture).VideoPreset, "libx264-ipod");
    profile("Format=mp4\n", choices);
    EXPECT_EQ(build(m_dvdPicture).VideoPreset, "libx264-mp4");
    choices["paraVideoEncoder"] = "mpeg2video";
    profile("", choices);
    const TOutputOptions mpeg2 = build(m_dvdPicture);
    EXPECT_EQ(mpeg2.VideoCodec, "mpeg2video");
    EXPECT_EQ(mpeg2.Target, 3);
    EXPECT_EQ(mpeg2.TargetNorm, 0);
}

TEST_F(OptionBuilderTest, SourceWithoutVideoKeepsTheAudio) {
    profile("", videoChoices("320x240"));
    // A first field of 0 turns video off, but the audio options are still built from the choices.
    const TOutputOptions o = build({0, 0, 0, 0, {}});
    EXPECT_TRUE(o.DisableVideo);
    EXPECT_EQ(o.VideoFilters, "");
    EXPECT_EQ(o.AudioCodec, "libmp3lame");
    EXPECT_EQ(o.AudioSampleRate, 44100);
}

TEST_F(OptionBuilderTest, MissingAudioEncoder) {
    auto choices = videoChoices("320x240");
    choices.erase("paraAudioEncoder");
    profile("", choices);
    EXPECT_TRUE(build(m_dvdPicture).DisableAudio);
    // An audio-only profile (no video encoder stored) encodes with "libfaac".
    test::TempDir other;
    // Neither file in the new directory is ever written, so the store holds no choices at all.
    TProfileStore empty(other.file("f.ini"), other.file("s.ini"));
    TOutputOptions output;
    TInputOptions input;
    BuildOutputOptions(m_source, kCode, output, m_dvdPicture, input, empty, m_messages);
    EXPECT_EQ(output.AudioCodec, "libfaac");
    EXPECT_EQ(output.AudioVolume, 3);
    EXPECT_EQ(input.ExtraOptions, "vn=1");
    EXPECT_TRUE(output.DisableVideo);
    EXPECT_TRUE(output.DisableSubtitle);
}

TEST_F(OptionBuilderTest, AudioBitRates) {
    auto choices = videoChoices("320x240");
    // "as source" and "0" both give -1. Fractional kbit/s are kept, so "12.2" becomes 12200 bit/s.
    const std::vector<std::pair<std::string, int>> cases{
        {"as source", -1}, {"0", -1}, {"12.2", 12200}, {"96", 96000}};
    for (const auto& [text, expected] : cases) {
        choices["paraAudioBitRate"] = text;
        profile("", choices);
        EXPECT_EQ(build(m_dvdPicture).AudioBitrate, expected) << text;
    }
}

// A volume that is no whole number in range is said, naming the settings file, and the
// profile's default is used instead of failing every conversion.
TEST_F(OptionBuilderTest, VolumeThatIsNoWholeNumberFallsBackToTheDefault) {
    // The four values cover a word, a fraction, a number too large, and zero. The profile's
    // iVolume=1 picks its "100%" entry as the fallback.
    for (const char* volume : {"loud", "3.5", "99999999999", "0"}) {
        SCOPED_TRACE(volume);
        auto choices = videoChoices("320x240");
        choices["paraVolume"] = volume;
        profile("Volume=50%,100%\niVolume=1\n", choices);
        m_log.clear();
        EXPECT_EQ(build(m_dvdPicture).AudioVolume, -1); // 100% is the unchanged volume
        ASSERT_FALSE(m_log.empty());
        EXPECT_EQ(m_log.front().rfind(m_dir.file("kestrel.ini") + ": paraVolume \"" + volume + "\" is not ", 0), 0u) << m_log.front();
    }
}

TEST_F(OptionBuilderTest, AsSourceBitRateTakesTheProbedOne) {
    auto choices = videoChoices("320x240");
    choices["paraVideoBitRate"] = "as source";
    profile("", choices);
    EXPECT_EQ(build(m_dvdPicture).VideoBitrate, 5000000);
    // A DVD title build ignores the probed rate and gives -1 for "as source".
    EXPECT_EQ(build(m_dvdPicture, "lbox", true).VideoBitrate, -1);
}

TEST_F(OptionBuilderTest, UnknownPictureSizeFallsBackToFull) {
    profile("", videoChoices("320x240"));
    // A 0x0 picture leaves nothing to letterbox, so the picture is stretched to the chosen size
    // with no chain, and exactly one log line says so.
    const TOutputOptions o = build({1, 0, 0, 0, {}}, "lbox");
    EXPECT_EQ(o.VideoFilters, "");
    EXPECT_EQ(o.FrameSize, "320x240");
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("stretched"), std::string::npos);
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// Hand-edited settings may hold rates whose bit/s do not fit the engine's 32-bit fields: they
// are ignored with a log line instead of wrapping around.
TEST_F(OptionBuilderTest, BitRatesTooLargeFor32BitsAreIgnoredWithALogLine) {
    struct Case {
        const char* key;
        const char* text;
        int video;
        int audio;
        bool logged;
    };
    // 2147483 kbit/s is 2147483000 bit/s, which still fits below the 32-bit maximum of 2147483647.
    // 2147484 kbit/s would need 2147484000 and is refused. The audio rate 2147483.6 kbit/s fits in
    // the same way.
    const Case cases[] = {
        {"paraVideoBitRate", "2147483", 2147483000, 128000, false},
        {"paraVideoBitRate", "2147484", -1, 128000, true},
        {"paraVideoBitRate", "9999999", -1, 128000, true},
        {"paraAudioBitRate", "2147483.6", 768000, 2147483600, false},
        {"paraAudioBitRate", "2147484", 768000, -1, true},
        {"paraAudioBitRate", "9999999.5", 768000, -1, true},
    };
    for (const Case& c : cases) {
        auto choices = videoChoices("320x240");
        choices[c.key] = c.text;
        profile("", choices);
        m_log.clear();
        const TOutputOptions output = build(m_dvdPicture);
        EXPECT_EQ(output.VideoBitrate, c.video) << c.key << "=" << c.text;
        EXPECT_EQ(output.AudioBitrate, c.audio) << c.key << "=" << c.text;
        // A log line must appear exactly when the value was refused.
        EXPECT_EQ(!m_log.empty(), c.logged) << c.key << "=" << c.text;
        if (c.logged && !m_log.empty()) {
            EXPECT_NE(m_log.back().find(std::string("\"") + c.text + "\" kbit/s is too large"),
                      std::string::npos)
                << m_log.back();
        }
    }
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// The constant-quality settings: rate factor and preset as encoder options, deinterlacing by
// what the pictures showed, automatic crop, and the source's own size and shape kept.
class PictureSettingsTest : public OptionBuilderTest {
protected:
    void modern(const std::string& encoder, const std::map<std::string, std::string>& extra) {
        // "as source" keeps the source's own size. The bit rate 2000 applies only when paraQuality
        // is "bit rate". svtav1 takes a numeric speed, which is why it gets "8" instead of
        // "medium".
        auto choices = videoChoices("as source");
        choices["paraVideoEncoder"] = encoder;
        choices["paraVideoBitRate"] = "2000";
        choices["paraAudioEncoder"] = "libfaac";
        // Valid for every encoder here, so each case changes only what it names.
        choices["paraQuality"] = "22";
        choices["paraSpeed"] = encoder == "libsvtav1" ? "8" : "medium";
        for (const auto& [key, value] : extra) {
            choices[key] = value;
        }
        profile("Quality=bit rate,22\nCrop=Off,Auto\nDeinterlace=Off,Auto,Always\n", choices);
    }

    // Splits text on '\n'. A trailing newline adds no empty last entry, empty text gives an empty
    // vector, and two newlines in a row give an empty entry between them.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::size_t from = 0;
        while (from < text.size()) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            out.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        return out;
    }

    // 720 pixels of shape 32:27 display about 853 wide, so the 720x480 picture shows as 16:9.
    const TSourcePicture m_wide{1, 720, 480, 5000000, {32, 27}};
};

TEST_F(PictureSettingsTest, QualityAndSpeedBecomeEncoderOptions) {
    struct Case {
        const char* encoder;
        const char* quality;
        const char* speed;
        std::vector<std::string> options;
        std::int32_t bitrate;
    };
    // With a rate factor, VideoBitrate is -1, leaving the rate to the encoder. In the "bit rate"
    // case the 2000 kbit/s choice becomes 2000000.
    const Case cases[] = {
        {"libx265", "22", "medium", {"crf=22", "preset=medium"}, -1},
        {"libsvtav1", "32", "8", {"crf=32", "preset=8"}, -1},
        // x264 at a rate factor: none of the fixed-rate presets and extras.
        {"libx264", "18", "slow", {"crf=18", "preset=slow"}, -1},
        // "bit rate": the bit-rate box decides, the speed still applies.
        {"libx265", "bit rate", "fast", {"preset=fast"}, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + c.quality);
        modern(c.encoder, {{"paraQuality", c.quality}, {"paraSpeed", c.speed}});
        const TOutputOptions output = build(m_wide, "full");
        EXPECT_EQ(output.VideoCodec, c.encoder);
        // The quality and speed reach the encoder as lines of ExtraOptions, not as a named preset.
        EXPECT_EQ(output.VideoPreset, "");
        EXPECT_EQ(lines(output.ExtraOptions), c.options);
        EXPECT_EQ(output.VideoBitrate, c.bitrate);
    }
}

TEST_F(PictureSettingsTest, QualityOrSpeedOutsideTheEncoderRangeIsRefusedWithTheRange) {
    struct Case {
        const char* encoder;
        const char* key;
        const char* value;
        const char* range;
    };
    const Case cases[] = {
        {"libx265", "paraQuality", "52", "0 to 51"},
        {"libsvtav1", "paraQuality", "64", "0 to 63"},
        {"libsvtav1", "paraSpeed", "medium", "0 (slowest) to 13 (fastest)"},
        {"libx264", "paraSpeed", "9", "ultrafast|superfast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + c.key);
        modern(c.encoder, {{c.key, c.value}});
        try {
            build(m_wide, "full");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The error must quote the range the encoder accepts for the refused key.
            EXPECT_NE(std::string(error.what()).find(c.range), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(PictureSettingsTest, DeinterlacingFollowsWhatThePicturesShowed) {
    struct Case {
        const char* mode;
        TFieldCadence cadence;
        const char* option; // "" for none
        const char* frameRate;
    };
    // "off" adds no option and "always" adds deint=all. "auto" uses deint=telecine only for hard
    // telecine and deint=interlaced otherwise. Either kind of telecine turns an "as source" rate
    // into 24000/1001.
    const Case cases[] = {
        {"off", TFieldCadence::HardTelecine, "", ""},
        {"always", TFieldCadence::Progressive, "deint=all", ""},
        {"auto", TFieldCadence::Interlaced, "deint=interlaced", ""},
        {"auto", TFieldCadence::Progressive, "deint=interlaced", ""},
        {"auto", TFieldCadence::SoftTelecine, "deint=interlaced", "24000/1001"},
        {"auto", TFieldCadence::HardTelecine, "deint=telecine", "24000/1001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + CadenceName(c.cadence));
        modern("libx265", {{"paraDeinterlace", c.mode}, {"paraFrameRate", "as source"}});
        TPictureFindings found;
        found.Cadence = c.cadence;
        const TOutputOptions output = build(m_wide, "full", false, found);
        const auto all = lines(output.ExtraOptions);
        // The option must appear exactly once. For "" the count of empty lines must be 0, because
        // lines never yields an empty entry when ExtraOptions ends with a newline.
        EXPECT_EQ(std::count(all.begin(), all.end(), std::string(c.option)), *c.option ? 1 : 0);
        EXPECT_EQ(output.FrameRate, c.frameRate);
    }
    // A rate the user chose stays.
    modern("libx265", {{"paraDeinterlace", "auto"}, {"paraFrameRate", "25"}});
    TPictureFindings film;
    film.Cadence = TFieldCadence::HardTelecine;
    EXPECT_EQ(build(m_wide, "full", false, film).FrameRate, "25");
}

TEST_F(PictureSettingsTest, AutoCropCutsTheBarsAndKeepsThePixelShape) {
    TPictureFindings found;
    // Sixty rows of black were found at both the top and the bottom, and none at the sides.
    found.Bars = TBlackBars{60, 60, 0, 0};
    modern("libx265", {{"paraCrop", "auto"}});
    const TOutputOptions cropped = build(m_wide, "full", false, found);
    EXPECT_EQ(cropped.CropTop, 60);
    EXPECT_EQ(cropped.CropBottom, 60);
    EXPECT_EQ(cropped.FrameSize, "720x360");
    EXPECT_EQ(cropped.AspectRatio, "64:27"); // 720 x 32/27 : 360

    // The user's own crop wins; "off" ignores the bars.
    m_source.CropLeft = 8;
    m_source.CropRight = 8;
    // The user's 8-column crop on each side is used in place of the found bars, giving 704x480
    // with all 480 rows kept.
    EXPECT_EQ(build(m_wide, "full", false, found).FrameSize, "704x480");
    m_source.CropLeft = m_source.CropRight = 0;
    modern("libx265", {{"paraCrop", "off"}});
    EXPECT_EQ(build(m_wide, "full", false, found).FrameSize, "720x480");
}

TEST_F(PictureSettingsTest, ProfilesWithoutTheSettingsAreUnchanged) {
    // A profile that lists none of them gets no rate factor, no deinterlacing and no crop,
    // whatever the pictures showed, and nothing is said about them.
    auto choices = videoChoices("320x240");
    choices["paraVideoEncoder"] = "libx264";
    profile("Format=mp4\n", choices);
    TPictureFindings found;
    found.Bars = TBlackBars{60, 60, 0, 0};
    found.Cadence = TFieldCadence::HardTelecine;
    const TOutputOptions output = build(m_dvdPicture, "lbox", false, found);
    EXPECT_EQ(output.VideoPreset, "libx264-mp4");
    EXPECT_EQ(output.ExtraOptions.find("crf="), std::string::npos);
    EXPECT_EQ(output.ExtraOptions.find("deint="), std::string::npos);
    // The hard telecine found here leaves the chosen 25 alone, because this profile has no
    // deinterlace setting.
    EXPECT_EQ(output.FrameRate, "25");
    EXPECT_EQ(output.VideoFilters.find("crop=0:60"), std::string::npos);
    // The message after << is built only when the check fails, which is when m_log is non-empty,
    // so front() is valid there.
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(PictureSettingsTest, AudioCopyAndOpus) {
    modern("libx265", {{"paraAudioEncoder", "copy"}});
    const TOutputOptions copied = build(m_wide, "full");
    EXPECT_EQ(copied.AudioCodec, "copy");
    // Copying the audio leaves channels and bit rate at -1, so the stream is passed through as it
    // is.
    EXPECT_EQ(copied.AudioChannels, -1);
    EXPECT_EQ(copied.AudioBitrate, -1);
    modern("libx265", {{"paraAudioEncoder", "libopus"}, {"paraSampleRate", "as source"}});
    // With an "as source" sample rate, Opus output is still set to 48000.
    EXPECT_EQ(build(m_wide, "full").AudioSampleRate, 48000);
}

} // namespace
} // namespace kestrel
