// The option language of a task: text parsing, every kind of option, presets and targets.
#include "common/NumberText.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "engine/options/LegacyOptions.h"
#include "engine/options/OptionTable.h"
#include "engine/options/OptionText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <functional>
#include <set>

namespace kestrel {
namespace {

TEST(OptionTextTest, LinesKeysAndValues) {
    // Lines split at CR LF, CR, LF and the literal "<CRLF>". Keys are lower-cased, and the value
    // is everything after the first '='. The blank line stays as an entry with an empty key. The
    // text is trimmed at both ends, which drops the leading blanks, the final " " line and the
    // blank after 512, leaving six entries.
    const auto lines = ParseOptionText("  s=640x480\r\nR=25\rVB=1=2<CRLF>an\n\nvol= 512 \n ");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].Key, "s");
    EXPECT_EQ(lines[0].Value, "640x480");
    EXPECT_EQ(lines[1].Key, "r");
    EXPECT_EQ(lines[2].Key, "vb");
    EXPECT_EQ(lines[2].Value, "1=2");
    EXPECT_EQ(lines[3].Key, "an");
    EXPECT_EQ(lines[3].Value, "");
    EXPECT_EQ(lines[4].Key, "");
    EXPECT_EQ(lines[5].Value, " 512"); // values keep their blanks; the text's own end is trimmed
    // Blanks alone give no entries at all.
    EXPECT_TRUE(ParseOptionText("   ").empty());
}

std::string optionValue(void* object, const char* name) {
    std::uint8_t* text = nullptr;
    if (av().util.av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &text) < 0) {
        return "<none>";
    }
    std::string value(reinterpret_cast<char*>(text));
    av().util.av_free(text);
    return value;
}

class OptionParsingTest : public testing::Test {
protected:
    // Every line logged during a test is appended to m_log. TearDown removes the callback because
    // the logger is global.
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
        TEngineLogger::GlobalLogger().SetOnLog(
            [this](TMediaComponent*, std::uint32_t, TLogLevel, const std::string& line) {
                m_log.push_back(line);
            });
        m_task.Initialize();
    }
    void TearDown() override { TEngineLogger::GlobalLogger().SetOnLog(nullptr); }

    // Requires an exact line match, unlike LogCapture::Logged, which looks for a substring.
    bool logged(const std::string& line) const {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }
    // The codec context that collects video options before any output exists.
    AVCodecContext* video() const { return m_task.OptionContext(TMediaKind::Video); }

    TCustomTranscoder m_task;
    std::vector<std::string> m_log;
};

// One option text for ApplyOptionText. passCodecKeys is its second argument, error is the exact
// message the call must throw, and check runs on the pending settings afterwards.
struct OptionCase {
    std::string text;
    bool passCodecKeys;
    std::optional<std::string> error; // none: applies without error
    std::function<void(const TPendingSettings&)> check;
};

class OptionCaseTest : public OptionParsingTest,
                       public testing::WithParamInterface<OptionCase> {};

void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

TEST_P(OptionCaseTest, Applies) {
    const OptionCase& c = GetParam();
    if (c.error) {
        // Any std::exception counts, and its message must match exactly.
        try {
            m_task.ApplyOptionText(c.text, c.passCodecKeys);
            FAIL() << "no error for " << c.text;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), *c.error);
        }
    } else {
        m_task.ApplyOptionText(c.text, c.passCodecKeys);
    }
    // The check also runs after an expected error, so a case can examine what the failed text left
    // behind.
    if (c.check) {
        c.check(m_task.Pending());
    }
}

using P = const TPendingSettings&;
// Builds 63 comma-separated coefficients, 16 to 78. Appending ",79" completes the 64 that fill
// indexes 0 to 63. Without it, the message names coeff 62, the last one given.
const std::string kMatrix63 = [] {
    std::string text;
    for (int i = 0; i < 63; ++i) {
        text += (i ? "," : "") + std::to_string(16 + i);
    }
    return text;
}();

// An option without a value, or with an empty one, sets its flag, and "an=0" clears it, yet
// "copyts=0" still sets CopyTs. "vcodec=copy" selects copying only when codec keys are passed.
// Unknown keys such as foo are skipped. A tag packs its four characters with the first in the
// lowest byte, so "xvid" is 0x64697678. Times are in microseconds: "t=1" is 1000000 and
// "ss=00:01:02.5" is 62500000. Stream indexes stop at 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionCaseTest,
    testing::Values(
        OptionCase{"an", true, std::nullopt, [](P p) { EXPECT_TRUE(p.Kind(TMediaKind::Audio).Disable); }},
        OptionCase{"an=0", true, std::nullopt, [](P p) { EXPECT_FALSE(p.Kind(TMediaKind::Audio).Disable); }},
        OptionCase{"an=", true, std::nullopt, [](P p) { EXPECT_TRUE(p.Kind(TMediaKind::Audio).Disable); }},
        OptionCase{"copyts=0", true, std::nullopt, [](P p) { EXPECT_TRUE(p.CopyTs); }},
        OptionCase{"Vcodec=copy", true, std::nullopt,
                   [](P p) {
                       // Choosing to copy leaves the codec name empty.
                       EXPECT_TRUE(p.Kind(TMediaKind::Video).StreamCopy);
                       EXPECT_EQ(p.Kind(TMediaKind::Video).CodecName, "");
                   }},
        OptionCase{"vcodec=copy", false, std::nullopt, [](P p) { EXPECT_FALSE(p.Kind(TMediaKind::Video).StreamCopy); }},
        OptionCase{"vcodec=copy<CRLF>vcodec=mpeg4", true, std::nullopt,
                   [](P p) {
                       EXPECT_TRUE(p.Kind(TMediaKind::Video).StreamCopy); // a later name does not undo the copy
                       EXPECT_EQ(p.Kind(TMediaKind::Video).CodecName, "mpeg4");
                   }},
        OptionCase{"s=640x480<CRLF>r=25", true, std::nullopt,
                   [](P p) {
                       // Frame size and rate are separate options; r=25 is stored as 25/1.
                       EXPECT_EQ(p.FrameWidth, 640);
                       EXPECT_EQ(p.FrameHeight, 480);
                       EXPECT_EQ(p.FrameRate.num, 25);
                       EXPECT_EQ(p.FrameRate.den, 1);
                   }},
        OptionCase{"s=vga", true, std::nullopt, [](P p) { EXPECT_EQ(p.FrameWidth, 640); }},
        OptionCase{"s=640y", true, "Incorrect frame size", nullptr},
        OptionCase{"r=ntsc", true, std::nullopt, [](P p) { EXPECT_EQ(p.FrameRate.den, 1001); }},
        OptionCase{"r=fast", true, "Incorrect frame rate", nullptr},
        OptionCase{"threads=2", true, "TODO: option - threads", nullptr},
        OptionCase{"padtop=10", true, "Please use vfilters=pad", nullptr},
        OptionCase{"qscale=0", true, "qscale must be > 0.0 and <= 255", nullptr},
        OptionCase{"qscale=255", true, std::nullopt, [](P p) { EXPECT_EQ(p.VideoQScale, 255.0f); }},
        OptionCase{"qscale=2.5", true, std::nullopt, [](P p) { EXPECT_EQ(p.VideoQScale, 2.5f); }},
        OptionCase{"pass=3", true, "pass number can be only 1 or 2", nullptr},
        OptionCase{"pass=2", true, std::nullopt, [](P p) { EXPECT_EQ(p.Pass, 2); }},
        OptionCase{"vtag=xvid", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.Kind(TMediaKind::Video).CodecTag, 0x64697678u); }},
        OptionCase{"vtag=xvid1", true, "video tag parameter must be 4 chars", nullptr},
        OptionCase{"atag=ab", true, "audio tag parameter must be 4 chars", nullptr},
        OptionCase{"metadata=title", true, "Missing =", nullptr},
        OptionCase{"metadata=title=A = B", true, std::nullopt,
                   [](P p) {
                       // The metadata value is split at its first '=' only, and the blanks around
                       // the second '=' are kept, giving "A = B".
                       ASSERT_EQ(p.Metadata.size(), 1u);
                       EXPECT_EQ(p.Metadata[0].second, "A = B");
                   }},
        OptionCase{"streamid=1", true,
                   "Invalid value \"1\" for option \"streamid\", required syntax is "
                   "\"index:value\"",
                   nullptr},
        OptionCase{"streamid=1:224", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.StreamIds.at(1), 224); }},
        OptionCase{"streamid=25:1", true, "stream index over MAX_STREAMS(20)", nullptr},
        OptionCase{"intra_matrix=" + kMatrix63 + ",79", true, std::nullopt,
                   [](P p) {
                       ASSERT_TRUE(p.IntraMatrix.has_value());
                       EXPECT_EQ((*p.IntraMatrix)[0], 16);
                       EXPECT_EQ((*p.IntraMatrix)[63], 79);
                   }},
        OptionCase{"intra_matrix=" + kMatrix63, true,
                   "Syntax error in matrix \"" + kMatrix63 + "\" at coeff 62", nullptr},
        OptionCase{"foo=bar", true, std::nullopt, nullptr},
        OptionCase{"dframes=x", true, "'x' is not a valid integer value", nullptr},
        OptionCase{"ar=abc", true, "'abc' is not a valid integer value", nullptr},
        OptionCase{"ar=-5<CRLF>ac=0", true, std::nullopt,
                   [](P p) {
                       // A negative rate and zero channels are not stored, so the defaults remain.
                       EXPECT_EQ(p.AudioSampleRate, 44100);
                       EXPECT_EQ(p.AudioChannels, 2);
                   }},
        OptionCase{"aq=x", true, "'x' is not a valid floating point value", nullptr},
        OptionCase{"aq=0.5", true, std::nullopt, [](P p) { EXPECT_EQ(p.AudioQScale, 0.5f); }},
        OptionCase{"t=1", true, std::nullopt, [](P p) { EXPECT_EQ(p.RecordingTime, 1000000); }},
        OptionCase{"ss=00:01:02.5", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.StartTime, 62500000); }},
        OptionCase{"t=soon", true, "Invalid duration specification for t: soon", nullptr},
        OptionCase{"timestamp=never", true, "Invalid date specification for timestamp: never",
                   nullptr},
        OptionCase{"fs=1048576", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.LimitFileSize, 1048576u); }},
        OptionCase{"map=0.1:0.0<CRLF>map=1:0<CRLF>map=0x1.010", true, std::nullopt,
                   [](P p) {
                       // "0.1:0.0" maps input stream 1 synced to stream 0. "1:0" takes file 1,
                       // stream 0, and syncs to that same file and stream.
                       ASSERT_EQ(p.StreamMaps.size(), 3u);
                       EXPECT_EQ(p.StreamMaps[0].StreamIndex, 1);
                       EXPECT_EQ(p.StreamMaps[0].SyncStreamIndex, 0);
                       EXPECT_EQ(p.StreamMaps[1].FileIndex, 1);
                       EXPECT_EQ(p.StreamMaps[1].SyncFileIndex, 1);
                       EXPECT_EQ(p.StreamMaps[1].SyncStreamIndex, 0);
                       // Numbers follow C prefixes: "0x1" is file 1, and "010" is octal, stream 8.
                       EXPECT_EQ(p.StreamMaps[2].FileIndex, 1);
                       EXPECT_EQ(p.StreamMaps[2].StreamIndex, 8);
                   }},
        OptionCase{"map_meta_data=1:0", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.MetaDataMaps.at(0).OutputFile, 1); }},
        OptionCase{"itsscale=1:0.5", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.InputTsScale.at(1), 0.5); }},
        OptionCase{"itsscale=20:1", true, "stream index over MAX_STREAMS(20)", nullptr},
        OptionCase{"aspect=16:9", true, std::nullopt,
                   [](P p) { EXPECT_NEAR(p.FrameAspect, 16.0 / 9, 1e-9); }},
        OptionCase{"aspect=1.85", true, std::nullopt, [](P p) { EXPECT_EQ(p.FrameAspect, 1.85); }},
        OptionCase{"aspect=4:0", true, "Incorrect aspect ratio specification.", nullptr},
        OptionCase{"aspect=wide", true, "Incorrect aspect ratio specification.", nullptr},
        OptionCase{"croptop=10", true,
                   "Vertical crop dimensions are outside the range of the original image.\n"
                   "Remember to crop first and scale second.",
                   nullptr},
        OptionCase{"s=640x480<CRLF>croptop=10<CRLF>cropleft=20", true, std::nullopt,
                   [](P p) {
                       // Cropping needs a known frame size, which is why croptop alone fails. With
                       // 640x480, cropping 10 rows leaves 470, and cropping 20 columns leaves 620.
                       EXPECT_EQ(p.CropTop, 10);
                       EXPECT_EQ(p.FrameHeight, 470);
                       EXPECT_EQ(p.FrameWidth, 620);
                   }},
        OptionCase{"pix_fmt=yuv422p", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.PixelFormat, AV_PIX_FMT_YUV422P); }},
        OptionCase{"pix_fmt=nosuch", true, "Unknown pixel format requested: nosuch", nullptr},
        OptionCase{"f=pgmyuv", true, std::nullopt,
                   [](P p) {
                       // pgmyuv is stored as the image2 format plus its own flag.
                       EXPECT_EQ(p.ForcedFormat, "image2");
                       EXPECT_TRUE(p.PgmYuv);
                   }},
        OptionCase{"absf=aac_adtstoasc<CRLF>vbsf=h264_mp4toannexb", true, std::nullopt,
                   [](P p) {
                       // Each bitstream filter option adds to the list of its own kind only.
                       EXPECT_EQ(p.Kind(TMediaKind::Audio).BitstreamFilters.size(), 1u);
                       EXPECT_EQ(p.Kind(TMediaKind::Video).BitstreamFilters.size(), 1u);
                   }},
        OptionCase{"vbsf= nosuch", true, "Unknown bitstream filter nosuch", nullptr},
        OptionCase{"vhook=/nonexistent/hook.so|-c|red", true,
                   "Failed to add video hook function: /nonexistent/hook.so|-c|red", nullptr},
        OptionCase{"vf=crop=1:1:0:0<CRLF>vpre=nosuch<CRLF>newvideo", true, std::nullopt,
                   [](P p) { EXPECT_EQ(p.VideoFilters, ""); }}));

// "h" is accepted and ignored, and "timelimit" only warns. "b=64" is applied as 64 bits per
// second, with a warning that the value looks like kbit/s.
TEST_F(OptionParsingTest, IgnoredAndWarnedOptionsAreLogged) {
    m_task.ApplyOptionText("h<CRLF>timelimit=5<CRLF>b=64", true);
    EXPECT_TRUE(logged("Do nothing: option - h"));
    EXPECT_TRUE(logged("Warning: -timelimit not implemented on Windows"));
    EXPECT_TRUE(logged("WARNING: The bitrate parameter is set too low. It takes bits/s as "
                       "argument, not kbits/s"));
    EXPECT_EQ(video()->bit_rate, 64);
}

TEST_F(OptionParsingTest, GenericOptionsReachTheirContexts) {
    // Each generic option goes to the context that holds it: b to video, ab to audio, packetsize
    // to the format context. The call returns false for an unknown name, a blank name, an empty
    // value or a value the option refuses; only the last of these is shown logging a message.
    EXPECT_TRUE(m_task.SetGenericOption("b", "800000"));
    EXPECT_EQ(video()->bit_rate, 800000);
    EXPECT_TRUE(m_task.SetGenericOption("ab", "128000"));
    EXPECT_EQ(m_task.OptionContext(TMediaKind::Audio)->bit_rate, 128000);
    EXPECT_EQ(video()->bit_rate, 800000);
    EXPECT_TRUE(m_task.SetGenericOption("packetsize", "2048"));
    EXPECT_EQ(m_task.OptionContexts().Format->packet_size, 2048u);
    EXPECT_TRUE(m_task.SetGenericOption("sws_flags", "bilinear"));
    EXPECT_FALSE(m_task.SetGenericOption("g", "many"));
    EXPECT_TRUE(logged("Invalid value \"many\" for option \"g\""));
    EXPECT_FALSE(m_task.SetGenericOption("nosuchoption", "1"));
    EXPECT_FALSE(m_task.SetGenericOption(" ", "1"));
    EXPECT_FALSE(m_task.SetGenericOption("g", ""));
    // Encoder options become settable once the encoder is named, and earlier ones stay.
    EXPECT_FALSE(m_task.SetGenericOption("crf", "20"));
    m_task.ApplyOption("vcodec", "libx264");
    EXPECT_TRUE(m_task.SetGenericOption("crf", "20"));
    // crf is a floating-point option of libx264, so it reads back with six decimals.
    EXPECT_EQ(optionValue(video(), "crf"), "20.000000");
    EXPECT_EQ(video()->bit_rate, 800000);
}

TEST_F(OptionParsingTest, OldOptionNamesKeepTheirEffect) {
    m_task.ApplyOption("vcodec", "libx264");
    // Old flag names become current libx264 options: mixed_refs becomes mixed-refs, wpred becomes
    // weightb, dct8x8 becomes 8x8dct. A '-' in the set turns an option off.
    EXPECT_TRUE(m_task.SetGenericOption("flags2", "+mixed_refs-wpred+dct8x8"));
    EXPECT_EQ(optionValue(video(), "mixed-refs"), "true");
    EXPECT_EQ(optionValue(video(), "weightb"), "false");
    EXPECT_EQ(optionValue(video(), "8x8dct"), "true");
    EXPECT_TRUE(m_task.SetGenericOption("directpred", "2"));
    EXPECT_EQ(optionValue(video(), "direct-pred"), "2");
    // The partition flags become the comma list of the ones turned on; removing partp4x4 leaves
    // i8x8,i4x4.
    EXPECT_TRUE(m_task.SetGenericOption("partitions", "+parti8x8+parti4x4-partp4x4"));
    EXPECT_EQ(optionValue(video(), "partitions"), "i8x8,i4x4");
    // +loop has no counterpart, so it is logged and skipped, while +qscale still sets the codec
    // flag.
    EXPECT_TRUE(m_task.SetGenericOption("flags", "+loop+qscale"));
    EXPECT_TRUE(video()->flags & AV_CODEC_FLAG_QSCALE);
    EXPECT_TRUE(logged("Option flags=+loop has no equivalent any more; ignored"));

    m_task.ApplyOption("vcodec", "mpeg4");
    // For mpeg4, the old me_method "zero" maps onto motion_est. "full" has no counterpart and only
    // logs.
    EXPECT_TRUE(m_task.SetGenericOption("me_method", "zero"));
    EXPECT_EQ(optionValue(video(), "motion_est"), "0"); // "zero"
    EXPECT_TRUE(m_task.SetGenericOption("me_method", "full"));
    EXPECT_TRUE(logged("Option me_method=full has no equivalent any more; ignored"));
}

TEST_F(OptionParsingTest, TargetPalDvd) {
    // One target line sets frame size, rate, codecs, bit rates, GOP and mux values together. With
    // no aspect given, it assumes 16:9 and logs that.
    m_task.ApplyOptionText("target=pal-dvd", true);
    const TPendingSettings& p = m_task.Pending();
    EXPECT_EQ(p.FrameWidth, 720);
    EXPECT_EQ(p.FrameHeight, 576);
    EXPECT_EQ(p.FrameRate.num, 25);
    EXPECT_EQ(p.FrameRate.den, 1);
    EXPECT_EQ(video()->gop_size, 15);
    EXPECT_EQ(video()->bit_rate, 6000000);
    EXPECT_EQ(p.Kind(TMediaKind::Video).CodecName, "mpeg2video");
    EXPECT_EQ(p.Kind(TMediaKind::Audio).CodecName, "ac3");
    EXPECT_EQ(p.AudioSampleRate, 48000);
    EXPECT_EQ(m_task.OptionContext(TMediaKind::Audio)->bit_rate, 448000);
    EXPECT_EQ(p.ForcedFormat, "dvd");
    EXPECT_NEAR(p.FrameAspect, 16.0 / 9, 1e-9);
    EXPECT_TRUE(logged("Assuming 16:9 for aspect ratio"));
    EXPECT_EQ(optionValue(m_task.OptionContexts().Format.get(), "muxrate"), "10080000");
    EXPECT_EQ(m_task.OptionContexts().Format->packet_size, 2048u);
}

TEST_F(OptionParsingTest, TargetNorms) {
    EXPECT_THROW(
        {
            try {
                // Before any frame rate is set, this target call raises "frame_rate is invalid.".
                // The rethrow lets EXPECT_THROW check the type.
                m_task.ApplyTarget("dvd", "auto", "pal");
            } catch (const EngineException& error) {
                EXPECT_STREQ(error.what(), "frame_rate is invalid.");
                throw;
            }
        },
        EngineException);
    // A rate of 29.97 makes "auto" choose NTSC, so vcd gets 240 lines. The aspect set beforehand
    // is kept, and no 4:3 assumption is logged.
    m_task.ApplyOption("r", "29.97");
    m_task.ApplyOption("aspect", "4:3");
    m_task.ApplyTarget("vcd", "auto", "pal");
    EXPECT_TRUE(logged("Assuming NTSC for target."));
    EXPECT_EQ(m_task.Pending().FrameHeight, 240);
    EXPECT_NEAR(m_task.Pending().FrameAspect, 4.0 / 3, 1e-9);
    EXPECT_FALSE(logged("Assuming 4:3 for aspect ratio"));

    // dv at rate 24 gives a rate numerator of 24000 and yuv411p. dv50 with pal gives yuv422p and
    // 576 lines. svcd with ntsc is 480 wide and turns scan_offset on. An unknown target raises.
    m_task.ApplyOption("r", "24");
    m_task.ApplyTarget("dv", "auto", "film");
    EXPECT_EQ(m_task.Pending().FrameRate.num, 24000);
    EXPECT_EQ(m_task.Pending().PixelFormat, AV_PIX_FMT_YUV411P);
    m_task.ApplyTarget("dv50", "pal", "");
    EXPECT_EQ(m_task.Pending().PixelFormat, AV_PIX_FMT_YUV422P);
    EXPECT_EQ(m_task.Pending().FrameHeight, 576);
    m_task.ApplyTarget("svcd", "ntsc", "");
    EXPECT_EQ(m_task.Pending().FrameWidth, 480);
    EXPECT_EQ(optionValue(video(), "scan_offset"), "true");
    EXPECT_THROW(m_task.ApplyTarget("bluray", "pal", ""), EngineException);
}

TEST_F(OptionParsingTest, BuiltInPresetsThroughTheCodecName) {
    // A bare vpre name is looked up under the codec's name, so "ipod" with libx264 finds the
    // libx264-ipod preset. Its keys land on the encoder's private options in priv_data, while the
    // maximum rate reaches the codec context.
    m_task.ApplyOption("vcodec", "libx264");
    m_task.ApplyPreset("vpre", "ipod");
    void* x264 = video()->priv_data;
    EXPECT_EQ(optionValue(x264, "coder"), "0");
    EXPECT_EQ(optionValue(x264, "level"), "30");
    EXPECT_EQ(optionValue(x264, "profile"), "baseline");
    EXPECT_EQ(optionValue(x264, "me_method"), "2"); // "umh"
    EXPECT_EQ(video()->rc_max_rate, 1250000);
}

TEST_F(OptionParsingTest, EveryBuiltInPresetAppliesToLibx264) {
    const char* names[] = {
        "baseline",         "default",         "fast",           "fast_firstpass",
        "faster",           "faster_firstpass", "fastfirstpass",  "hq",
        "ipod320",          "ipod640",         "lossless_fast",   "lossless_max",
        "lossless_medium",  "lossless_slow",   "lossless_slower", "lossless_ultrafast",
        "main",             "max",             "medium",         "medium_firstpass",
        "normal",           "placebo",         "placebo_firstpass", "slow",
        "slow_firstpass",   "slower",          "slower_firstpass", "slowfirstpass",
        "superfast",        "superfast_firstpass", "ultrafast",   "ultrafast_firstpass",
        "veryfast",         "veryfast_firstpass", "veryslow",     "veryslow_firstpass",
        "psp",              "ps3",             "ipod",           "mp4"};
    // BuiltInPreset is given an upper-case prefix and ApplyPreset a lower-case one, and both find
    // the preset. Each name is applied to a freshly initialised task, so no preset builds on
    // another's settings.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_NE(BuiltInPreset(std::string("LIBX264-") + name), nullptr);
        m_task.Initialize();
        m_task.ApplyOption("vcodec", "libx264");
        EXPECT_NO_THROW(m_task.ApplyPreset("vpre", std::string("libx264-") + name));
    }
    // No preset line may take the "no equivalent" path, so every old key in the built-in presets
    // must have a translation.
    EXPECT_TRUE(std::none_of(m_log.begin(), m_log.end(), [](const std::string& line) {
        return line.find("no equivalent") != std::string::npos;
    }));
}

TEST_F(OptionParsingTest, PresetFailures) {
    try {
        // An unknown preset name raises with the name quoted.
        m_task.ApplyPreset("vpre", "nosuch");
        FAIL();
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "Preset \"nosuch\" not found");
    }
    test::TempDir dir;
    const std::string file = dir.file("my.ffpreset");
    // The blank line is skipped, and "coder" without '=' stops the file with a syntax error naming
    // the file.
    test::WriteFile(file, "g=12\r\n\r\n  coder  \n");
    try {
        m_task.ApplyPreset("fpre", file);
        FAIL();
    } catch (const EngineException& error) {
        EXPECT_EQ(std::string(error.what()), file + ": Invalid syntax: \"coder\"");
    }
    EXPECT_EQ(video()->gop_size, 12); // lines before the bad one stay applied
    // Lines are applied in order, so vcodec=mpeg4 takes effect before the unknown key raises.
    test::WriteFile(file, "vcodec=mpeg4\nnosuch=1\n");
    try {
        m_task.ApplyPreset("fpre", file);
        FAIL();
    } catch (const EngineException& error) {
        EXPECT_EQ(std::string(error.what()),
                  file + ": Invalid option or argument: \"nosuch=1\", parsed as \"nosuch\" = \"1\"");
    }
    EXPECT_EQ(m_task.Pending().Kind(TMediaKind::Video).CodecName, "mpeg4");
    // An empty preset kind does nothing, whatever the name.
    EXPECT_NO_THROW(m_task.ApplyPreset("", "x"));
}

TEST_F(OptionParsingTest, NewStreamNeedsAnOutput) {
    try {
        // Through ApplyOption, newaudio needs an output to exist already. The newvideo line in the
        // option-text case above raises nothing.
        m_task.ApplyOption("newaudio", "");
        FAIL();
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "At least one output file must be specified");
    }
}

TEST_F(OptionParsingTest, DecimalsIgnoreTheUserLocale) {
    {
        // The comma locale is in force only inside this block; the values are checked after it
        // ends.
        test::ScopedCommaLocale comma;
        ASSERT_TRUE(comma.active());
        ASSERT_EQ(test::StrFormatFloatProbe(), "0,5"); // the locale really is in force
        // All three values are written with a point while the locale would write "0,5", so parsing
        // must not follow the locale.
        m_task.ApplyOptionText("aq=0.5<CRLF>muxpreload=0.25<CRLF>itsscale=0:1.5", true);
    }
    EXPECT_EQ(m_task.Pending().AudioQScale, 0.5f);
    EXPECT_EQ(m_task.Pending().MuxPreload, 0.25f);
    EXPECT_EQ(m_task.Pending().InputTsScale.at(0), 1.5);
}

TEST_F(OptionParsingTest, InitializeResetsEverything) {
    // Sets options across kinds and contexts. Initialize then restores the defaults: 44100 Hz,
    // volume 256, intra DC precision 8, an empty applied list and a total duration of -1.
    m_task.ApplyOptionText("an<CRLF>vcodec=libx264<CRLF>b=900000<CRLF>s=640x480", true);
    m_task.Initialize();
    EXPECT_FALSE(m_task.Pending().Kind(TMediaKind::Audio).Disable);
    EXPECT_EQ(m_task.Pending().Kind(TMediaKind::Video).CodecName, "");
    EXPECT_EQ(m_task.Pending().FrameWidth, 0);
    EXPECT_EQ(m_task.Pending().AudioSampleRate, 44100);
    EXPECT_EQ(m_task.Pending().AudioVolume, 256);
    EXPECT_EQ(m_task.Pending().IntraDcPrecision, 8);
    EXPECT_NE(video()->bit_rate, 900000);
    EXPECT_TRUE(m_task.OptionContexts().Applied.empty());
    EXPECT_EQ(m_task.TotalDuration(), -1);
}

// Keys reach the table lower-cased, and the first row of a name wins. Each name must therefore be
// unique, already lower-case, and free of anything the parser would split or trim.
TEST(OptionTableTest, EveryRowIsReachableFromOptionText) {
    std::set<std::string_view> seen;
    for (const TOptionRow& row : OptionRows()) {
        SCOPED_TRACE(std::string(row.Name));
        EXPECT_TRUE(seen.insert(row.Name).second) << "a second row of that name is never reached";
        // Option text keys arrive lower-cased.
        ASSERT_EQ(ParseOptionText(row.Name).at(0).Key, row.Name);
    }
}

// The option language names a stream kind by its first letter ("vn", "alang", "stag").
TEST_F(OptionParsingTest, PerKindRowsReachTheirKindOnly) {
    // Picks a value each value kind accepts: four characters for a tag, a word for text, a number
    // otherwise.
    const auto sample = [](TValueKind kind) {
        return kind == TValueKind::Tag ? "abcd" : kind == TValueKind::Text ? "xyz" : "7";
    };
    // A name that starts with neither 'v' nor 'a' is taken as a subtitle row.
    const auto kindOf = [](std::string_view name) {
        return name[0] == 'v' ? TMediaKind::Video
               : name[0] == 'a' ? TMediaKind::Audio
                                : TMediaKind::Subtitle;
    };
    // Compares the listed per-kind fields. A kind counts as reached when this differs from the
    // default.
    const auto same = [](const TKindSettings& a, const TKindSettings& b) {
        return a.Disable == b.Disable && a.CodecName == b.CodecName &&
               a.StreamCopy == b.StreamCopy && a.CodecTag == b.CodecTag &&
               a.Language == b.Language && a.BitstreamFilters == b.BitstreamFilters &&
               a.MaxFrames == b.MaxFrames;
    };
    int perKind = 0;
    for (const TOptionRow& row : OptionRows()) {
        // Only rows whose target is a per-kind field are tried; rows with any other target are
        // skipped.
        const bool kindField = std::visit(
            [](auto target) {
                using T = decltype(target);
                return std::is_same_v<T, TKindField<bool>> ||
                       std::is_same_v<T, TKindField<std::int64_t>> ||
                       std::is_same_v<T, TKindField<std::string>> ||
                       std::is_same_v<T, TKindField<std::uint32_t>>;
            },
            row.Target);
        if (!kindField) {
            continue;
        }
        SCOPED_TRACE(std::string(row.Name));
        ++perKind;
        m_task.Initialize();
        m_task.ApplyOption(std::string(row.Name), sample(row.Kind));
        for (const TMediaKind kind : {TMediaKind::Video, TMediaKind::Audio, TMediaKind::Subtitle}) {
            // The named kind must differ from its defaults, and the other two must not.
            EXPECT_EQ(same(m_task.Pending().Kind(kind), TKindSettings{}), kind != kindOf(row.Name));
        }
    }
    // At least eleven rows must be per-kind fields, so a change to the variant's types cannot
    // leave the loop without anything to test.
    EXPECT_GE(perKind, 11);
    // The function rows with a kind of their own.
    m_task.Initialize();
    // acodec and sbsf are function rows rather than kind fields, so they are checked by hand:
    // copying applies only to sound, the filter only to subtitles.
    m_task.ApplyOptionText("acodec=copy<CRLF>sbsf=mov2textsub", true);
    EXPECT_TRUE(m_task.Pending().Kind(TMediaKind::Audio).StreamCopy);
    EXPECT_FALSE(m_task.Pending().Kind(TMediaKind::Video).StreamCopy);
    EXPECT_EQ(m_task.Pending().Kind(TMediaKind::Subtitle).BitstreamFilters.size(), 1u);
}

// An output record's fields and the options they stand for leave a task in the same state.
TEST_F(OptionParsingTest, OutputRecordFieldsMeanWhatTheirOptionsMean) {
    TOutputOptions o;
    o.Format = "mpegts";
    o.PacketSize = 2048;
    o.MuxDelay = 0.25f;
    o.MuxPreload = 0.75f;
    o.DisableAudio = true;
    o.AudioVolume = 0;
    o.AudioChannels = 1;
    o.AudioSampleRate = 22050;
    o.AudioBitrate = 500;
    o.AudioBitrateTolerance = 4000;
    o.AudioLanguage = "fre";
    o.AudioSync = 1;
    o.AudioTag = "mp4a";
    o.DisableVideo = true;
    o.FrameRate = "29.97";
    o.AspectRatio = "16:9";
    o.CropTop = 8;
    o.CropBottom = 0;
    o.CropLeft = 4;
    o.CropRight = 6;
    o.GopSize = 12;
    o.VideoBitrate = 800000;
    o.MaxRate = 900000;
    o.BufferSize = 1835008;
    o.VideoSync = 2;
    o.VideoTag = "xvid";
    o.DisableSubtitle = true;
    o.SubtitleLanguage = "ger";
    o.InputSync = true;
    o.CopyTimestamps = true;
    o.StartTime = 1500000;
    o.Duration = 90250000;
    o.StreamInfo.Year = 1999;
    o.StreamInfo.Title = "A = B";
    o.StreamInfo.Genre = "Jazz";
    // The text mirrors the record field by field. CropBottom 0 has no line. StartTime 1500000 and
    // Duration 90250000 µs appear as ss=1.5 and t=90.25. "vlang=" clears the video language that
    // both tasks first set to eng.
    const std::string options =
        "f=mpegts<CRLF>packetsize=2048<CRLF>muxdelay=0.25<CRLF>muxpreload=0.75<CRLF>an<CRLF>"
        "vol=0<CRLF>ac=1<CRLF>ar=22050<CRLF>ab=500<CRLF>abt=4000<CRLF>alang=fre<CRLF>async=1<CRLF>"
        "atag=mp4a<CRLF>vn<CRLF>r=29.97<CRLF>aspect=16:9<CRLF>croptop=8<CRLF>cropleft=4<CRLF>"
        "cropright=6<CRLF>g=12<CRLF>vb=800000<CRLF>maxrate=900000<CRLF>bufsize=1835008<CRLF>"
        "vsync=2<CRLF>vtag=xvid<CRLF>vlang=<CRLF>sn<CRLF>slang=ger<CRLF>isync=1<CRLF>copyts<CRLF>"
        "ss=1.5<CRLF>t=90.25<CRLF>metadata=year=1999<CRLF>metadata=title=A = B<CRLF>"
        "metadata=genre=Jazz";

    // A second task takes the options as text while m_task takes the record, and both start with
    // the same size and video language.
    TCustomTranscoder byOptions;
    byOptions.Initialize();
    byOptions.ApplyOptionText("s=640x480<CRLF>vlang=eng<CRLF>" + options, true);
    m_task.ApplyOptionText("s=640x480<CRLF>vlang=eng", true);
    // byOptions logs through the same global logger into m_log. The log is cleared before the
    // record is applied, so the warnings checked next come from the record alone.
    m_log.clear();
    m_task.ApplyOutputRecord(o);
    // An audio bit rate of 500 triggers the low-bitrate warning, and a crop field logs the
    // deprecation.
    EXPECT_TRUE(logged("WARNING: The bitrate parameter is set too low. It takes bits/s as "
                       "argument, not kbits/s"));
    EXPECT_TRUE(logged("CropXXX is deprecated in favor of the crop avfilter"));

    const TPendingSettings& a = m_task.Pending();
    const TPendingSettings& b = byOptions.Pending();
    EXPECT_EQ(a.ForcedFormat, "mpegts");
    EXPECT_EQ(a.ForcedFormat, b.ForcedFormat);
    EXPECT_EQ(a.MuxMaxDelay, b.MuxMaxDelay);
    EXPECT_EQ(a.MuxPreload, b.MuxPreload);
    EXPECT_EQ(a.AudioVolume, b.AudioVolume);
    EXPECT_EQ(a.AudioChannels, b.AudioChannels);
    EXPECT_EQ(a.AudioSampleRate, b.AudioSampleRate);
    EXPECT_EQ(a.AudioSyncMethod, b.AudioSyncMethod);
    EXPECT_EQ(a.FrameRate.num, b.FrameRate.num);
    EXPECT_EQ(a.FrameRate.den, b.FrameRate.den);
    EXPECT_EQ(a.FrameAspect, b.FrameAspect);
    EXPECT_EQ(a.FrameWidth, b.FrameWidth);
    EXPECT_EQ(a.FrameHeight, b.FrameHeight);
    EXPECT_EQ(a.CropTop, b.CropTop);
    EXPECT_EQ(a.CropLeft, b.CropLeft);
    EXPECT_EQ(a.CropRight, b.CropRight);
    EXPECT_EQ(a.VideoSyncMethod, b.VideoSyncMethod);
    EXPECT_EQ(a.InputSync, b.InputSync);
    EXPECT_EQ(a.CopyTs, b.CopyTs);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.RecordingTime, b.RecordingTime);
    EXPECT_EQ(a.Metadata, b.Metadata);
    for (const TMediaKind kind : {TMediaKind::Video, TMediaKind::Audio, TMediaKind::Subtitle}) {
        EXPECT_EQ(a.Kind(kind).Disable, b.Kind(kind).Disable);
        EXPECT_EQ(a.Kind(kind).CodecTag, b.Kind(kind).CodecTag);
        EXPECT_EQ(a.Kind(kind).Language, b.Kind(kind).Language); // "always": video's is cleared
    }
    // Lists the name/value pairs of the generic options each task applied, in order. The record
    // must therefore reach the codec contexts through the same options in the same sequence.
    const auto applied = [](const TCustomTranscoder& task) {
        std::vector<std::pair<std::string, std::string>> list;
        for (const TAppliedOption& option : task.OptionContexts().Applied) {
            list.emplace_back(option.Name, option.Value);
        }
        return list;
    };
    EXPECT_EQ(applied(m_task), applied(byOptions));
    EXPECT_EQ(video()->gop_size, 12);
}

// TimeStamp is a local date-time in days since 30 December 1899.
TEST_F(OptionParsingTest, OutputRecordTimeStampIsLocalTime) {
    std::tm local{};
    local.tm_year = 101; // 2001-02-03 04:05:06
    local.tm_mon = 1;
    local.tm_mday = 3;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    // tm_isdst -1 lets mktime decide whether daylight saving applies, so the expectation holds in
    // any local zone.
    local.tm_isdst = -1;
    TOutputOptions o;
    // The whole part, 36925, is the day count of the date above. The fraction adds 4:05:06, which
    // is 14706 of 86400 seconds.
    o.StreamInfo.TimeStamp = 36925.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0;
    m_task.ApplyOutputRecord(o);
    EXPECT_EQ(m_task.Pending().RecordingTimestamp, std::mktime(&local));
}

TEST_F(OptionParsingTest, InputRecordFieldsMeanWhatTheirOptionsMean) {
    TInputOptions o;
    o.Format = "pgmyuv";
    o.StartTime = 2750000;
    o.ProgramId = 3;
    // A pgmyuv format in the record is handled like the option: logged as deprecated, then stored
    // as image2 with the flag.
    m_task.ApplyInputRecord(o);
    EXPECT_TRUE(logged("pgmyuv format is deprecated, use image2"));
    EXPECT_EQ(m_task.Pending().ForcedFormat, "image2");
    EXPECT_TRUE(m_task.Pending().PgmYuv);
    EXPECT_EQ(m_task.Pending().StartTime, 2750000);
    EXPECT_EQ(m_task.Pending().ProgramId, 3);
    m_task.Initialize();
    // An empty record leaves the defaults, ProgramId -1 among them.
    m_task.ApplyInputRecord(TInputOptions{});
    EXPECT_EQ(m_task.Pending().ForcedFormat, "");
    EXPECT_EQ(m_task.Pending().StartTime, 0);
    EXPECT_EQ(m_task.Pending().ProgramId, -1);
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// Only a crop with four positional numbers is rewritten, naming them x, y, w and h in that order,
// and the rewrite applies in each ';'-separated part. Named or two-number crops and other filters
// are kept as written.
TEST(LegacyFilterTest, OldCropSyntaxIsRewritten) {
    EXPECT_EQ(TranslateLegacyFilters("crop=0:0:720:480,scale=320:212,pad=320:240:0:14"),
              "crop=x=0:y=0:w=720:h=480,scale=320:212,pad=320:240:0:14");
    EXPECT_EQ(TranslateLegacyFilters("crop=w=100:h=50"), "crop=w=100:h=50");
    EXPECT_EQ(TranslateLegacyFilters("crop=100:50"), "crop=100:50");
    EXPECT_EQ(TranslateLegacyFilters("pad=640:480:0:60:black;crop=8:8:704:464"),
              "pad=640:480:0:60:black;crop=x=8:y=8:w=704:h=464");
    EXPECT_EQ(TranslateLegacyFilters(""), "");
}

} // namespace
} // namespace kestrel
