// Choice lists, parameter mappings and the profile store's reads and writes.
#include "profiles/Catalogue.h"
#include "profiles/EncoderNames.h"
#include "profiles/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrel {
namespace {

using test::TempDir;
using test::WriteFile;
using Items = std::vector<std::string>;

// Tests the parts the profile store relies on, and then the store itself. These parts are:
// splitting comma lists, mapping channel, volume and zoom texts to stored parameters, mapping
// shown encoder names, and the catalogue of profile codes. The store is a TProfileStore over a
// format file and a settings file in a temp directory. Definitions come from the format file's
// formatInfo<code> section. Choices are written and read per profile. DefaultChoices turns a
// definition's lists and indexes into the writes a profile starts with.
struct SplitCase {
    const char* value;
    Items items;
};

// Lets gtest name a failing parameter case by its input string instead of the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << '"' << c.value << '"';
}

class SplitChoiceListTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitChoiceListTest, Splits) {
    EXPECT_EQ(SplitChoiceList(GetParam().value), GetParam().items);
}

// Every comma splits the text, so empty pieces, including a trailing one, are kept and spaces are
// not trimmed. Only the empty string gives no items, and "null" is an ordinary item for the
// splitter.
INSTANTIATE_TEST_SUITE_P(Cases, SplitChoiceListTest,
                         testing::Values(SplitCase{"320x240,640x480", {"320x240", "640x480"}},
                                         SplitCase{"a,,b", {"a", "", "b"}},
                                         SplitCase{"a,", {"a", ""}},
                                         SplitCase{",", {"", ""}},
                                         SplitCase{"", {}},
                                         SplitCase{" as source , 96", {" as source ", " 96"}},
                                         SplitCase{"null", {"null"}}));

// Only the three exact item texts map; a case difference or an empty text gives no value.
TEST(ParameterMappingTest, Channel) {
    EXPECT_EQ(ChannelParam("as source"), "as source");
    EXPECT_EQ(ChannelParam("mono 1 channel"), "1");
    EXPECT_EQ(ChannelParam("stereo 2 channels"), "2");
    EXPECT_EQ(ChannelParam("Stereo 2 channels"), std::nullopt);
    EXPECT_EQ(ChannelParam(""), std::nullopt);
}

// Each listed percentage scales 256, e.g. 150% gives 256 * 150 / 100 = 384.
TEST(ParameterMappingTest, Volume) {
    const std::map<std::string, std::string> listed{
        {"25%", "64"},   {"50%", "128"},  {"75%", "192"},  {"100%", "256"},
        {"125%", "320"}, {"150%", "384"}, {"175%", "448"}, {"200%", "512"},
        {"250%", "640"}, {"300%", "768"}, {"350%", "896"}, {"400%", "1024"}};
    for (const auto& [item, stored] : listed) {
        EXPECT_EQ(VolumeParam(item), stored) << item;
    }
    EXPECT_EQ(VolumeParam("225%"), std::nullopt);
    EXPECT_EQ(VolumeParam("100"), std::nullopt); // "10" is no listed percentage
    EXPECT_EQ(VolumeParam("loud%"), std::nullopt);
    EXPECT_EQ(VolumeParam(""), std::nullopt);
}

// Indexes 0 to 3 map; anything outside that range gives no value.
TEST(ParameterMappingTest, Zoom) {
    EXPECT_EQ(ZoomParam(0), "full");
    EXPECT_EQ(ZoomParam(1), "lbox");
    EXPECT_EQ(ZoomParam(2), "pan");
    EXPECT_EQ(ZoomParam(3), "center");
    EXPECT_EQ(ZoomParam(-1), std::nullopt);
    EXPECT_EQ(ZoomParam(4), std::nullopt);
}

// "mpeg4" is a stored name, not a shown one, so it has no mapping. "pcm_mulaw " needs its trailing
// space.
TEST(EncoderNamesTest, ShownNamesAreLowercasedBeforeTheLookUp) {
    EXPECT_EQ(MapVideoEncoderName("H264"), "libx264");
    EXPECT_EQ(MapVideoEncoderName("Mpeg-4"), "mpeg4");
    EXPECT_EQ(MapVideoEncoderName("xvid"), "libxvid");
    EXPECT_EQ(MapVideoEncoderName("mov"), "mov");
    EXPECT_EQ(MapVideoEncoderName("mpeg4"), std::nullopt);
    EXPECT_EQ(MapAudioEncoderName("AAC"), "libfaac");
    EXPECT_EQ(MapAudioEncoderName("ogg"), "vorbis");
    EXPECT_EQ(MapAudioEncoderName("CCITT mu-law(8-bit)"), "pcm_mulaw");
    EXPECT_EQ(MapAudioEncoderName("pcm_mulaw "), "pcm_mulaw");
    EXPECT_EQ(MapAudioEncoderName("pcm_mulaw"), std::nullopt);
    EXPECT_EQ(MapAudioEncoderName("wma2"), "wmav2");
}

// 25 codes are grouped by hundreds and have gaps: 3, 110 and 304 have no name. Only 400 is
// asserted to copy streams.
TEST(CatalogueTest, CodesAndNames) {
    const std::vector<int> codes = ProfileCodes();
    ASSERT_EQ(codes.size(), 25u);
    EXPECT_EQ(codes.front(), 0);
    EXPECT_EQ(codes[3], 100);
    EXPECT_EQ(codes[12], 109);
    EXPECT_EQ(codes[19], 206);
    EXPECT_EQ(codes[20], 300);
    EXPECT_EQ(codes[23], 303);
    EXPECT_EQ(codes.back(), 400);
    EXPECT_EQ(ProfileName(400), "Matroska - original streams, no re-encoding (*.mkv)");
    EXPECT_TRUE(CopiesStreams(400));
    EXPECT_FALSE(CopiesStreams(103));
    EXPECT_EQ(ProfileName(1), "Microsoft Xbox AVI Video (*.avi)");
    EXPECT_EQ(ProfileName(103), "H.264/MPEG-4 AVC Video (*.mp4)");
    EXPECT_EQ(ProfileName(206), "AC-3 Audio Codec (*.ac3)");
    EXPECT_EQ(ProfileName(3), std::nullopt);
    EXPECT_EQ(ProfileName(110), std::nullopt);
    EXPECT_EQ(ProfileName(300), "H.265/HEVC Video (*.mkv)");
    EXPECT_EQ(ProfileName(304), std::nullopt);
    EXPECT_EQ(ProfileName(-1), std::nullopt);
    EXPECT_STREQ(Catalogue()[1].Text, "General Video formates");
    EXPECT_EQ(FormatSection(102), "formatInfo102");
}

class ProfileStoreTest : public testing::Test {
protected:
    TempDir m_dir;
    // Declared after m_dir, whose paths it is built from.
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
};

// With neither file present, reads fall back to the format word "null", extension "mp4", no list
// items, index 0, and the caller's default for a choice.
TEST_F(ProfileStoreTest, MissingFilesReadAsDefaults) {
    EXPECT_EQ(m_store.FormatWord(102), "null");
    EXPECT_EQ(m_store.FileExt(102), "mp4");
    EXPECT_TRUE(m_store.ChoiceList(102, profilekeys::kVideoSize.List).empty());
    EXPECT_EQ(m_store.DefinitionInt(102, "iVideoSize"), 0);
    EXPECT_EQ(m_store.Choice(102, "paraVolume", "3"), "3");
}

TEST_F(ProfileStoreTest, DefinitionsAndListsBySection) {
    // A list value of "null" or an empty list gives no items, and empty pieces inside a list are
    // kept. Profile 103 has no section and still reports "mp4".
    WriteFile(m_dir.file("kestrelformat.ini"), "[formatInfo102]\nFormat=AVI\nFileExt=avi\n"
                                               "VideoSize=null\nVideoEncoder=\n"
                                               "AudioEncoder=mp3,,aac,\niAudioEncoder=2\n");
    EXPECT_EQ(m_store.FormatWord(102), "AVI");
    EXPECT_EQ(m_store.FileExt(102), "avi");
    EXPECT_EQ(m_store.FileExt(103), "mp4");
    EXPECT_TRUE(m_store.ChoiceList(102, "VideoSize").empty());
    EXPECT_TRUE(m_store.ChoiceList(102, "VideoEncoder").empty());
    EXPECT_EQ(m_store.ChoiceList(102, "AudioEncoder"), (Items{"mp3", "", "aac", ""}));
    EXPECT_EQ(m_store.DefinitionInt(102, "iAudioEncoder"), 2);
}

// Writes for one profile never reach another, and key case is ignored both ways: "paraZoom"
// written is read as "parazoom". Profile 104 has nothing stored, so the default 0 comes back.
TEST_F(ProfileStoreTest, ChoicesAreStoredPerProfileAndMatchedWithoutCase) {
    m_store.SetChoice(102, "paraZoom", "pan");
    m_store.SetChoiceInt(102, "iVideoSize", -1);
    m_store.SetChoice(103, "parazoom", "lbox");
    EXPECT_EQ(m_store.Choice(102, "parazoom", "lbox"), "pan");
    EXPECT_EQ(m_store.Choice(103, "PARAZOOM", "full"), "lbox");
    EXPECT_EQ(m_store.ChoiceInt(102, "iVideoSize", 0), -1);
    EXPECT_EQ(m_store.ChoiceInt(104, "iVideoSize", 0), 0);
}

// Each list picks the item at its index, or item 0 without an index. iVideoBitRate 7 with one item
// stores -1 and an empty value. H.264 copies BitExact, Level and Coder but drops MaxBitrate 0 and
// Gop "x", and gsm forces 8000 Hz and one channel. iVolume 1 picks "225%", which has no mapping,
// so there is no paraVolume. With nothing stored, zoom is "full".
TEST_F(ProfileStoreTest, DefaultChoicesFollowTheDefinition) {
    WriteFile(m_dir.file("kestrelformat.ini"),
              "[formatInfo5]\nVideoSize=as source,320x240\niVideoSize=1\n"
              "VideoBitRate=800\niVideoBitRate=7\n" // index out of range: no selection
              "FrameRate=25\nVideoEncoder=mpeg-4,H264\niVideoEncoder=1\n"
              "paraBitExact=TRUE\nparaMaxBitrate=0\nparaLevel=30\nparaCoder=0\nparaGop=x\n"
              "AudioBitRate=12.2\nSampleRate=44100\nAudioEncoder=gsm\n"
              "Channel=stereo 2 channels\nVolume=100%,225%\niVolume=1\n");
    const auto written = m_store.DefaultChoices(5, "Test profile");
    EXPECT_EQ(written.front(), std::make_pair(std::string("Description"),
                                              std::string("Test profile")));
    // Keeps the last value per key, since GSM rewrites the sample rate and the channel after their
    // box values.
    std::map<std::string, std::string> last;
    for (const auto& [key, value] : written) {
        last[key] = value;
    }
    const std::map<std::string, std::string> expected{
        {"Description", "Test profile"},
        {"iVideoSize", "1"},
        {"iVideoBitRate", "-1"},
        {"iFrameRate", "0"},
        {"iVideoEncoder", "1"},
        {"iAudioBitRate", "0"},
        {"iSampleRate", "0"},
        {"iAudioEncoder", "0"},
        {"iChannel", "0"},
        {"iVolume", "1"},
        {"paraVideoSize", "320x240"},
        {"paraVideoBitRate", ""},
        {"paraFrameRate", "25"},
        {"paraZoom", "full"},
        {"paraVideoEncoder", "libx264"},
        {"paraBitExact", "TRUE"},
        {"paraLevel", "30"},
        {"paraCoder", "0"},
        {"paraSampleRate", "8000"},
        {"paraAudioBitRate", "12.2"},
        {"paraChannel", "1"},
        {"paraAudioEncoder", "libgsm"},
    };
    EXPECT_EQ(last, expected); // no paraVolume for 225%, no zero or unreadable H.264 extras
}

} // namespace
} // namespace kestrel
