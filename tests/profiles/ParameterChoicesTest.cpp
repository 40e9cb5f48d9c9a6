// The parameter boxes' key filter and leaving checks, and the keys a set of shown choices stores.
#include "profiles/ParameterChoices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrel {
namespace {

using R = TLeaveCheck::TResult;
using B = TEditableBox;

// Checks the rules of the profile editor's parameter boxes using tables of cases: which keys
// FilterKey lets into a box given its current text, what CheckLeavingText reports when focus
// leaves a box, and which key and value pairs ChoiceWrites produces from a TShownChoices snapshot.
// The ChoiceWrites tests share a fixture whose SetUp fills every video and audio box with a shown
// item. They compare either the full ordered write list or, through last(), the final value per
// key, because a key may be written twice. Cases that depend on the store write the format file
// into the temp directory before calling writes().
struct KeyCase {
    TEditableBox box;
    const char* text;
    char32_t key;
    TKeyVerdict verdict;
};

// The frame size box takes one lowercase 'x' after digits and refuses a second 'x', an uppercase
// 'X' and a minus, yet an empty frame size box accepts any key. The number boxes refuse letters, a
// point and non-ASCII text with RefuseNotNumerical even when empty, and they refuse '.' even for
// audio bit rate, which accepts "12.2" on leaving. Backspace passes everywhere.
TEST(ParameterKeyFilterTest, Table) {
    const KeyCase cases[] = {
        {B::FrameSize, "320x240", U'x', TKeyVerdict::Refuse},
        {B::FrameSize, "320", U'x', TKeyVerdict::Accept},
        {B::FrameSize, "320", U'X', TKeyVerdict::Refuse},
        {B::FrameSize, "320x", U'7', TKeyVerdict::Accept},
        {B::FrameSize, "320x240", U'\b', TKeyVerdict::Accept},
        {B::FrameSize, "320", U'-', TKeyVerdict::Refuse},
        {B::FrameSize, "", U'a', TKeyVerdict::Accept}, // an empty box takes any key
        {B::FrameSize, "", U'-', TKeyVerdict::Accept},
        {B::VideoBitRate, "", U'5', TKeyVerdict::Accept},
        {B::VideoBitRate, "15", U'\b', TKeyVerdict::Accept},
        {B::VideoBitRate, "", U'a', TKeyVerdict::RefuseNotNumerical},
        {B::VideoBitRate, "12", U'.', TKeyVerdict::RefuseNotNumerical},
        {B::SampleRate, "44", U'k', TKeyVerdict::RefuseNotNumerical},
        {B::AudioBitRate, "12", U'.', TKeyVerdict::RefuseNotNumerical},
        {B::AudioBitRate, "12", U'\u00e9', TKeyVerdict::RefuseNotNumerical},
    };
    for (const KeyCase& c : cases) {
        // The key is streamed as its code point number because a char32_t cannot be streamed as
        // text.
        EXPECT_EQ(FilterKey(c.box, c.text, c.key), c.verdict)
            << static_cast<int>(c.box) << " '" << c.text << "' + " << static_cast<int>(c.key);
    }
}

// Empty strings stand for no expected message and no correction; Corrected is the text the box
// should be given.
struct LeaveCase {
    TEditableBox box;
    const char* text;
    TLeaveCheck::TResult result;
    const char* message;
    const char* corrected;
};

// Odd frame sides drop to the even number below and results under 2 rise to 2: 321x241 gives
// 320x240, and 640x1 gives 640x2 because 1 drops to 0 and is raised. Bit rates are multiplied by
// 1000 and must fit a 32-bit int: 2147483 gives 2147483000, which fits, but 2147484 gives
// 2147484000, above 2147483647. 2147483.6 gives 2147483600. Frame size accepts "as source" in any
// case and inside other text, while video bit rate accepts only the lowercase word.
TEST(ParameterLeaveCheckTest, Table) {
    constexpr char kSize[] = "Frame Size is not a valid value!";
    constexpr char kVideo[] = "Video BitRate is not a valid value!";
    constexpr char kRate[] = "Audio SampleRate is not a valid value!";
    constexpr char kAudio[] = "Audio BitRate is not a valid value!";
    const LeaveCase cases[] = {
        {B::FrameSize, "320x240", R::Accepted, "", ""},
        {B::FrameSize, "AS SOURCE", R::Accepted, "", ""},
        {B::FrameSize, "keep as source!", R::Accepted, "", ""},
        {B::FrameSize, "321x241", R::Corrected,
         "Frame Size must be a multiple of 2.\nThe correct value:320x240", "320x240"},
        {B::FrameSize, "0x0", R::Corrected,
         "Frame Size must be a multiple of 2.\nThe correct value:2x2", "2x2"},
        {B::FrameSize, "640x1", R::Corrected,
         "Frame Size must be a multiple of 2.\nThe correct value:640x2", "640x2"},
        {B::FrameSize, "1x1x3", R::Invalid, kSize, ""}, // split at the last "x": "1x1" is no number
        {B::FrameSize, "320", R::Invalid, kSize, ""},
        {B::FrameSize, "x240", R::Invalid, kSize, ""},
        {B::FrameSize, "320x", R::Invalid, kSize, ""},
        {B::FrameSize, "320X240", R::Invalid, kSize, ""},
        {B::FrameSize, "-320x240", R::Invalid, kSize, ""},
        {B::FrameSize, "320x-240", R::Invalid, kSize, ""},
        {B::FrameSize, "", R::Invalid, kSize, ""},
        {B::VideoBitRate, "1500", R::Accepted, "", ""},
        {B::VideoBitRate, "as source", R::Accepted, "", ""},
        {B::VideoBitRate, "As source", R::Invalid, kVideo, ""},
        {B::VideoBitRate, "12.2", R::Invalid, kVideo, ""},
        {B::VideoBitRate, "2147483", R::Accepted, "", ""},
        {B::VideoBitRate, "2147484", R::Invalid, kVideo, ""},
        {B::VideoBitRate, "9999999", R::Invalid, kVideo, ""},
        {B::VideoBitRate, "", R::Invalid, kVideo, ""},
        {B::SampleRate, "44100", R::Accepted, "", ""},
        {B::SampleRate, "44.1", R::Invalid, kRate, ""},
        {B::SampleRate, "99999999", R::Accepted, "", ""}, // Hz are not multiplied
        {B::AudioBitRate, "12.2", R::Accepted, "", ""},
        {B::AudioBitRate, "128", R::Accepted, "", ""},
        {B::AudioBitRate, "as source", R::Accepted, "", ""},
        {B::AudioBitRate, "12,2", R::Invalid, kAudio, ""},
        {B::AudioBitRate, "9999999", R::Invalid, kAudio, ""},
        {B::AudioBitRate, "2147483.6", R::Accepted, "", ""},
        {B::AudioBitRate, "1e9", R::Invalid, kAudio, ""},
    };
    for (const LeaveCase& c : cases) {
        // All three fields are compared in every case, so an accepted text must leave Message and
        // Corrected empty.
        const TLeaveCheck check = CheckLeavingText(c.box, c.text);
        EXPECT_EQ(check.Result, c.result) << static_cast<int>(c.box) << " '" << c.text << "'";
        EXPECT_EQ(check.Message, c.message) << "'" << c.text << "'";
        EXPECT_EQ(check.Corrected, c.corrected) << "'" << c.text << "'";
    }
}

TEST(ParameterLeaveCheckTest, DecimalPointIsAPointInAnyLocale) {
    // The locale is switched for the scope to one that writes decimals with a comma. The assert
    // stops the test instead of letting it pass without that locale.
    test::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.active());
    EXPECT_EQ(CheckLeavingText(B::AudioBitRate, "12.2").Result, R::Accepted);
    EXPECT_EQ(CheckLeavingText(B::AudioBitRate, "12,2").Result, R::Invalid);
}

// Stored zoom words map back to box indexes. "LBox" with capitals also gives 1, and an unknown or
// empty word falls back to 0, the index of "full".
TEST(ZoomIndexTest, StoredWordsAndGarbage) {
    EXPECT_EQ(ZoomIndex("full"), 0);
    EXPECT_EQ(ZoomIndex("LBox"), 1);
    EXPECT_EQ(ZoomIndex("pan"), 2);
    EXPECT_EQ(ZoomIndex("center"), 3);
    EXPECT_EQ(ZoomIndex("wide"), 0);
    EXPECT_EQ(ZoomIndex(""), 0);
}

// The shown choices of a complete video profile: every box shows an item.
class ChoiceWritesTest : public testing::Test {
protected:
    void SetUp() override {
        // The fields are item count, shown index (-1 when nothing is shown) and box text.
        const auto item = [](int index, const char* text) { return TShownBox{5, index, text}; };
        m_shown.VideoSize = item(1, "320x240");
        m_shown.VideoBitRate = item(2, "768");
        m_shown.FrameRate = item(3, "29.97");
        m_shown.VideoEncoder = item(0, "mpeg-4");
        m_shown.AudioBitRate = item(3, "128");
        m_shown.SampleRate = item(3, "44100");
        m_shown.AudioEncoder = item(0, "mp3");
        m_shown.Channel = item(2, "stereo 2 channels");
        m_shown.Volume = item(3, "100%");
        m_shown.ZoomIndex = 1;
    }

    // 7 is the profile code whose formatInfo7 section the H.264 case writes.
    TChoiceWrites writes() const { return ChoiceWrites(m_shown, "Name", m_store, 7); }

    // The last value written under each key.
    std::map<std::string, std::string> last() const {
        std::map<std::string, std::string> out;
        for (const auto& [key, value] : writes()) {
            // A later write replaces an earlier one, so a key written twice, such as the GSM
            // sample rate, keeps its final value.
            out[key] = value;
        }
        return out;
    }

    // m_dir must be declared before m_store, which is built from paths inside it, because members
    // are initialised in declaration order.
    test::TempDir m_dir;
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
    TShownChoices m_shown;
};

TEST_F(ChoiceWritesTest, EveryKeyInItsOrder) {
    // First the description, then every index key, then the parameter values, with zoom after
    // frame rate and the audio encoder last. Shown texts turn into stored forms: "mpeg-4" to
    // "mpeg4", "100%" to "256", "stereo 2 channels" to "2".
    const TChoiceWrites expected{
        {"Description", "Name"},
        {"iVideoSize", "1"},
        {"iVideoBitRate", "2"},
        {"iFrameRate", "3"},
        {"iVideoEncoder", "0"},
        {"iAudioBitRate", "3"},
        {"iSampleRate", "3"},
        {"iAudioEncoder", "0"},
        {"iChannel", "2"},
        {"iVolume", "3"},
        {"paraVideoSize", "320x240"},
        {"paraVideoBitRate", "768"},
        {"paraFrameRate", "29.97"},
        {"paraZoom", "lbox"},
        {"paraVideoEncoder", "mpeg4"},
        {"paraSampleRate", "44100"},
        {"paraAudioBitRate", "128"},
        {"paraChannel", "2"},
        {"paraVolume", "256"},
        {"paraAudioEncoder", "libmp3lame"},
    };
    EXPECT_EQ(writes(), expected);
}

// Typed text with index -1 stores -1 and the text, and a box without items stores -1 and an empty
// value. A box with items but nothing shown writes neither key.
TEST_F(ChoiceWritesTest, TypedValuesEmptyBoxesAndBoxesShowingNothing) {
    m_shown.VideoSize = {7, -1, "352x288"}; // typed
    m_shown.VideoBitRate = {0, -1, ""};     // no items: an empty text is stored
    m_shown.FrameRate = {5, -1, ""};        // items, none shown: the stored keys stay
    m_shown.Volume = {12, -1, ""};
    const auto values = last();
    EXPECT_EQ(values.at("iVideoSize"), "-1");
    EXPECT_EQ(values.at("paraVideoSize"), "352x288");
    EXPECT_EQ(values.at("iVideoBitRate"), "-1");
    EXPECT_EQ(values.at("paraVideoBitRate"), "");
    EXPECT_EQ(values.count("iFrameRate"), 0u);
    EXPECT_EQ(values.count("paraFrameRate"), 0u);
    EXPECT_EQ(values.count("iVolume"), 0u);
    EXPECT_EQ(values.count("paraVolume"), 0u);
}

// Quality, speed, deinterlace and crop are written only when set. Deinterlace text is lowercased,
// so "Auto" becomes "auto", and crop with no shown index writes nothing.
TEST_F(ChoiceWritesTest, PictureSettingsAreStoredOnlyWhereTheProfileListsThem) {
    m_shown.Quality = {9, 4, "22"};
    m_shown.Speed = {5, 3, "medium"};
    m_shown.Deinterlace = {3, 1, "Auto"};
    m_shown.Crop = {2, -1, ""}; // items, none shown: its stored keys stay
    const auto values = last();
    EXPECT_EQ(values.at("iQuality"), "4");
    EXPECT_EQ(values.at("paraQuality"), "22");
    EXPECT_EQ(values.at("paraSpeed"), "medium");
    EXPECT_EQ(values.at("iDeinterlace"), "1");
    EXPECT_EQ(values.at("paraDeinterlace"), "auto");
    EXPECT_EQ(values.count("iCrop"), 0u);
    EXPECT_EQ(values.count("paraCrop"), 0u);
}

// Shown names match ignoring case, so "MPEG-4" and "XviD" map like their lowercase forms. The
// stored name "mpeg4" is not a shown name, so it, "h.264" and an empty text write no encoder key.
TEST_F(ChoiceWritesTest, VideoEncoderTable) {
    const std::pair<const char*, const char*> table[] = {
        {"mpeg-4", "mpeg4"},
        {"xvid", "libxvid"},
        {"h264", "libx264"},
        {"3gp", "3gp"},
        {"3g2", "3g2"},
        {"mov", "mov"},
        {"wmv1", "wmv1"},
        {"wmv2", "wmv2"},
        {"wmv3", "wmv3"},
        {"flv", "flv"},
        {"swf", "swf"},
        {"msmpeg4", "msmpeg4"},
        {"msmpeg4v1", "msmpeg4v1"},
        {"msmpeg4v2", "msmpeg4v2"},
        {"mpeg1video", "mpeg1video"},
        {"mpeg2video", "mpeg2video"},
        {"h263", "h263"},
        {"h263p", "h263p"},
        {"rawvideo", "rawvideo"},
        {"rv10", "rv10"},
        {"rv20", "rv20"},
        {"dvvideo", "dvvideo"},
        {"huffyuv", "huffyuv"},
        {"ljpeg", "ljpeg"},
        {"mjpeg", "mjpeg"},
        {"svq1", "svq1"},
        {"zlib", "zlib"},
        {"MPEG-4", "mpeg4"},
        {"XviD", "libxvid"},
    };
    for (const auto& [shown, stored] : table) {
        m_shown.VideoEncoder.Text = shown;
        EXPECT_EQ(last().at("paraVideoEncoder"), stored) << shown;
    }
    for (const char* unknown : {"mpeg4", "h.264", ""}) {
        m_shown.VideoEncoder.Text = unknown;
        EXPECT_EQ(last().count("paraVideoEncoder"), 0u) << unknown;
    }
}

// Each row also checks that the sample rate stays at the box's 44100. The item "pcm_mulaw " with
// its trailing space maps, but "pcm_mulaw" without the space is unknown.
TEST_F(ChoiceWritesTest, AudioEncoderTable) {
    const std::pair<const char*, const char*> table[] = {
        {"mp3", "libmp3lame"},
        {"ogg", "vorbis"},
        {"mp2", "mp2"},
        {"aac", "libfaac"},
        {"ac-3", "ac3"},
        {"flac", "flac"},
        {"alac", "alac"},
        {"libamr_nb", "libopencore_amrnb"},
        {"adpcm_swf", "adpcm_swf"},
        {"adpcm_yamaha", "adpcm_yamaha"},
        {"pcm-8bit", "pcm_s8"},
        {"pcm-16bit", "pcm_s16be"},
        {"pcm-24bit", "pcm_s24be"},
        {"pcm-32bit", "pcm_s32be"},
        {"pcm-32bit float", "pcm_f32be"},
        {"pcm-64bit float", "pcm_f64be"},
        {"ccitt a-law(8-bit)", "pcm_alaw"},
        {"ccitt mu-law(8-bit)", "pcm_mulaw"},
        {"ima adpcm(4-bit)", "adpcm_ima_qt"},
        {"pcm_s16", "pcm_s16le"},
        {"pcm_u16", "pcm_u16le"},
        {"pcm_alaw", "pcm_alaw"},
        {"pcm_mulaw ", "pcm_mulaw"},
        {"adpcm_ms", "adpcm_ms"},
        {"adpcm_ima_wav", "adpcm_ima_wav"},
        {"wma1", "wmav1"},
        {"wma2", "wmav2"},
        {"AC-3", "ac3"},
    };
    for (const auto& [shown, stored] : table) {
        m_shown.AudioEncoder.Text = shown;
        const auto values = last();
        EXPECT_EQ(values.at("paraAudioEncoder"), stored) << shown;
        EXPECT_EQ(values.at("paraSampleRate"), "44100") << shown;
    }
    for (const char* unknown : {"pcm_mulaw", "mp4", ""}) {
        m_shown.AudioEncoder.Text = unknown;
        EXPECT_EQ(last().count("paraAudioEncoder"), 0u) << unknown;
    }
}

// With GSM, the sample rate and the channel are forced to 8000 and 1 after the encoder, which
// overrides "as source". The assert keeps end() - 3 inside the vector.
TEST_F(ChoiceWritesTest, GsmRewritesSampleRateAndChannelLast) {
    m_shown.AudioEncoder.Text = "GSM";
    m_shown.Channel.Text = "as source";
    const TChoiceWrites all = writes();
    ASSERT_GE(all.size(), 3u);
    const TChoiceWrites tail(all.end() - 3, all.end());
    EXPECT_EQ(tail, (TChoiceWrites{{"paraAudioEncoder", "libgsm"},
                                   {"paraSampleRate", "8000"},
                                   {"paraChannel", "1"}}));
    // The box values were written before and are replaced.
    EXPECT_EQ(std::count(all.begin(), all.end(),
                         std::pair<std::string, std::string>{"paraSampleRate", "44100"}),
              1);
}

// Channels map only from the exact lowercase items. Volume is a percentage of 256, so 25% gives 64
// and 400% gives 1024, and unlisted texts write no key. Zoom index -1 writes no paraZoom.
TEST_F(ChoiceWritesTest, ChannelVolumeAndZoomMappings) {
    const std::pair<const char*, const char*> channels[] = {
        {"as source", "as source"},     {"mono 1 channel", "1"}, {"stereo 2 channels", "2"},
        {"Stereo 2 channels", nullptr}, {"stereo", nullptr},     {"", nullptr}};
    for (const auto& [item, stored] : channels) {
        m_shown.Channel.Text = item;
        const auto values = last();
        EXPECT_EQ(values.count("paraChannel"), stored != nullptr ? 1u : 0u) << item;
        if (stored != nullptr) {
            EXPECT_EQ(values.at("paraChannel"), stored) << item;
        }
    }
    const std::pair<const char*, const char*> volumes[] = {
        {"25%", "64"},     {"50%", "128"},   {"75%", "192"},    {"100%", "256"},
        {"125%", "320"},   {"150%", "384"},  {"175%", "448"},   {"200%", "512"},
        {"250%", "640"},   {"300%", "768"},  {"350%", "896"},   {"400%", "1024"},
        {"225%", nullptr}, {"100", nullptr}, {"loud", nullptr}, {"", nullptr}};
    for (const auto& [item, stored] : volumes) {
        m_shown.Volume.Text = item;
        const auto values = last();
        EXPECT_EQ(values.count("paraVolume"), stored != nullptr ? 1u : 0u) << item;
        if (stored != nullptr) {
            EXPECT_EQ(values.at("paraVolume"), stored) << item;
        }
    }
    const std::pair<int, const char*> zooms[] = {
        {0, "full"}, {1, "lbox"}, {2, "pan"}, {3, "center"}, {-1, nullptr}};
    for (const auto& [index, stored] : zooms) {
        m_shown.ZoomIndex = index;
        const auto values = last();
        EXPECT_EQ(values.count("paraZoom"), stored != nullptr ? 1u : 0u) << index;
        if (stored != nullptr) {
            EXPECT_EQ(values.at("paraZoom"), stored) << index;
        }
    }
}

// Each extra has its own rule. A zero MaxBitrate, the non-numeric BufferSize and the empty Qscale
// are dropped, while a zero Coder and Gop "0x10" are kept. The kept values sit right after the
// encoder and before the sample rate.
TEST_F(ChoiceWritesTest, H264ExtrasAreCopiedByTheirRules) {
    test::WriteFile(m_dir.file("kestrelformat.ini"),
                    "[formatInfo7]\nparaBitExact=True\nparaMaxBitrate=0\nparaBufferSize=x\n"
                    "paraLevel=41\nparaQscale=\nparaGop=0x10\nparaCoder=0\n");
    m_shown.VideoEncoder.Text = "H264";
    const TChoiceWrites all = writes();
    const auto encoder = std::find(
        all.begin(), all.end(), std::pair<std::string, std::string>{"paraVideoEncoder", "libx264"});
    ASSERT_NE(encoder, all.end());
    // Right after the encoder, in their order, only those that pass.
    const TChoiceWrites extras(encoder + 1, encoder + 5);
    EXPECT_EQ(extras, (TChoiceWrites{{"paraBitExact", "True"},
                                     {"paraLevel", "41"},
                                     {"paraGop", "0x10"},
                                     {"paraCoder", "0"}}));
    EXPECT_EQ((encoder + 5)->first, "paraSampleRate");

    // The same store sees the rewritten section. There BitExact "yes" and Coder -1 fail their
    // rules.
    test::WriteFile(m_dir.file("kestrelformat.ini"),
                    "[formatInfo7]\nparaBitExact=yes\nparaCoder=-1\nparaLevel=41\n");
    EXPECT_EQ(last().count("paraBitExact"), 0u);
    EXPECT_EQ(last().count("paraCoder"), 0u);
    m_shown.VideoEncoder.Text = "mpeg-4"; // only h264 copies them
    EXPECT_EQ(last().count("paraLevel"), 0u);
}

} // namespace
} // namespace kestrel
