// The shipped profile file and first-start settings: complete, consistent with the catalogue,
// and naming only encoders and containers the installed FFmpeg has.
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "profiles/Catalogue.h"
#include "profiles/EncoderNames.h"
#include "profiles/ProfileStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace kestrel {
namespace {

using namespace profilekeys;

// Checks the data files that ship with the program against the code that reads them: the profile
// definitions in kestrelformat.ini and the first-start settings in kestrel-default.ini, both from
// the source data directory. sectionEntries reads a section's raw lines, so duplicate keys and
// lines without '=' fail a test. TProfileStore reads lists and indexes as the program does, and a
// settings path that does not exist is passed where only definitions matter. The encoder test asks
// the installed ffmpeg for its encoder and muxer names, so it needs ffmpeg on the PATH.
const std::string kFormatFile = std::string(KESTREL_SOURCE_DATA_DIR) + "/kestrelformat.ini";
const std::string kDefaultFile = std::string(KESTREL_SOURCE_DATA_DIR) + "/kestrel-default.ini";

// key -> value of every key line of a section, read straight from the text.
std::map<std::string, std::string> sectionEntries(const std::string& path,
                                                  const std::string& section) {
    // Section headers are compared ignoring case, and blank lines and lines starting with ';' are
    // skipped. Key and value are split at the first '=' without trimming, so "a = b" gives the key
    // "a ".
    std::map<std::string, std::string> entries;
    std::istringstream lines(test::ReadFile(path));
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            inside = EqualsNoCase(line, "[" + section + "]");
        } else if (inside && !line.empty() && line.front() != ';') {
            const std::size_t equals = line.find('=');
            EXPECT_NE(equals, std::string::npos) << section << ": " << line;
            if (equals != std::string::npos) {
                // emplace fails on a key already seen, which is reported as a duplicate.
                EXPECT_TRUE(entries.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
                    << section << ": duplicate " << line;
            }
        }
    }
    return entries;
}

// Second column of `ffmpeg -encoders` / `ffmpeg -muxers` (the lines after the legend).
std::set<std::string> ffmpegNames(const std::string& what) {
    // stderr is discarded, so a missing ffmpeg yields an empty set, which the caller's asserts
    // then report.
    std::istringstream lines(test::RunCommand("ffmpeg -hide_banner -" + what + " 2>/dev/null"));
    std::set<std::string> names;
    std::string line;
    bool pastLegend = false;
    while (std::getline(lines, line)) {
        // The legend ends at a line made only of spaces and dashes, such as " ------". Lines
        // before it explain the flag letters and are skipped.
        if (line.find("--") != std::string::npos && line.find_first_not_of(" -") == std::string::npos) {
            pastLegend = true;
            continue;
        }
        std::istringstream words(line);
        std::string flags, name;
        // After the legend each line reads "flags name description", so the second word is the
        // name.
        if (pastLegend && words >> flags >> name) {
            names.insert(name);
        }
    }
    return names;
}

// Every section must be non-empty, use only known keys and hold every parameter list. An index key
// appears exactly when its list has items, must be an integer, and must lie in 0..size-1; a
// three-item list allows 0 to 2.
TEST(ShippedProfilesTest, EverySectionHoldsOnlyKnownKeysWithValidIndexes) {
    std::set<std::string> known{kFormat, kFileExt};
    for (const TParameterKeys& keys : kParameters) {
        known.insert(keys.List);
        known.insert(keys.Index);
    }
    for (const TParameterKeys& keys : kPictureParameters) {
        known.insert(keys.List);
        known.insert(keys.Index);
    }
    known.insert(kH264Extras.begin(), kH264Extras.end());

    // Only definitions are read here, so the settings path does not exist.
    const TProfileStore store(kFormatFile, "/nonexistent/kestrel.ini");
    for (int code : ProfileCodes()) {
        SCOPED_TRACE("profile " + std::to_string(code));
        const auto entries = sectionEntries(kFormatFile, FormatSection(code));
        ASSERT_FALSE(entries.empty());
        for (const auto& [key, value] : entries) {
            EXPECT_TRUE(known.count(key)) << "unknown key " << key;
        }
        for (const TParameterKeys& keys : kParameters) {
            ASSERT_TRUE(entries.count(keys.List)) << keys.List;
            const auto items = store.ChoiceList(code, keys.List);
            const int index = store.DefinitionInt(code, keys.Index, 0);
            if (items.empty()) {
                EXPECT_EQ(entries.count(keys.Index), 0u) << keys.Index << " without a list";
            } else {
                ASSERT_TRUE(entries.count(keys.Index)) << keys.Index;
                EXPECT_TRUE(IsInteger(entries.at(keys.Index))) << keys.Index;
                EXPECT_GE(index, 0) << keys.Index;
                EXPECT_LT(index, static_cast<int>(items.size())) << keys.Index;
            }
        }
    }
}

TEST(ShippedProfilesTest, ExtensionsMatchTheCatalogueNames) {
    const TProfileStore store(kFormatFile, "/nonexistent/kestrel.ini");
    for (int code : ProfileCodes()) {
        const std::string name = *ProfileName(code);
        // A name must contain, for example, "(*.mp4)" when the section's extension is mp4.
        EXPECT_NE(name.find("(*." + store.FileExt(code) + ")"), std::string::npos)
            << code << ": " << name;
    }
}

TEST(ShippedProfilesTest, AudioProfilesHaveNoVideoAndVideoProfilesHaveAudio) {
    const TProfileStore store(kFormatFile, "/nonexistent/kestrel.ini");
    for (int code : ProfileCodes()) {
        if (CopiesStreams(code)) {
            continue; // its streams are copied: it has no encoder to choose
        }
        // Codes in the 200s are audio profiles, e.g. 206 AC-3. They must have no video encoder
        // list, while every other re-encoding profile must have one.
        const bool audioCategory = code / 100 == 2;
        EXPECT_EQ(store.ChoiceList(code, kVideoEncoder.List).empty(), audioCategory) << code;
        EXPECT_FALSE(store.ChoiceList(code, kAudioEncoder.List).empty()) << code;
    }
}

TEST(ShippedProfilesTest, ItemsAreTextsTheProgramUnderstands) {
    const TProfileStore store(kFormatFile, "/nonexistent/kestrel.ini");
    const auto isNumberOrSource = [](const std::string& item) {
        return item == kAsSource || IsInteger(item) || IsFloat(item);
    };
    for (int code : ProfileCodes()) {
        SCOPED_TRACE("profile " + std::to_string(code));
        // A size is "as source" or two even integers around an 'x'.
        for (const std::string& size : store.ChoiceList(code, kVideoSize.List)) {
            const std::size_t x = size.find('x');
            const bool valid = size == kAsSource ||
                               (x != std::string::npos && IsInteger(size.substr(0, x)) &&
                                IsInteger(size.substr(x + 1)) &&
                                *ParseInt32(size.substr(0, x)) % 2 == 0 &&
                                *ParseInt32(size.substr(x + 1)) % 2 == 0);
            EXPECT_TRUE(valid) << size;
        }
        for (const TParameterKeys* keys : {&kVideoBitRate, &kFrameRate, &kSampleRate}) {
            for (const std::string& item : store.ChoiceList(code, keys->List)) {
                EXPECT_TRUE(isNumberOrSource(item)) << keys->List << ": " << item;
            }
        }
        for (const std::string& item : store.ChoiceList(code, kAudioBitRate.List)) {
            EXPECT_TRUE(isNumberOrSource(item)) << item;
        }
        // Channel and volume items must be texts their mappings know, or a chosen item would store
        // no parameter.
        for (const std::string& item : store.ChoiceList(code, kChannel.List)) {
            EXPECT_TRUE(ChannelParam(item).has_value()) << item;
        }
        for (const std::string& item : store.ChoiceList(code, kVolume.List)) {
            EXPECT_TRUE(VolumeParam(item).has_value()) << item;
        }
    }
}

TEST(ShippedProfilesTest, EveryEncoderItemExistsInTheInstalledFfmpeg) {
    const std::set<std::string> encoders = ffmpegNames("encoders");
    const std::set<std::string> muxers = ffmpegNames("muxers");
    // Entries that are known to exist confirm that the command ran and the parsing worked before
    // any item is judged.
    ASSERT_TRUE(encoders.count("mpeg4")) << "ffmpeg -encoders gave no usable list";
    ASSERT_TRUE(muxers.count("avi")) << "ffmpeg -muxers gave no usable list";
    // The engine encodes "libfaac" with the built-in AAC encoder that replaced it.
    const auto available = [&](std::string stored) {
        if (stored == "copy") {
            return true; // passed through, no encoder
        }
        if (stored == "libfaac") {
            stored = "aac";
        }
        return encoders.count(stored) > 0 || muxers.count(stored) > 0;
    };
    const TProfileStore store(kFormatFile, "/nonexistent/kestrel.ini");
    for (int code : ProfileCodes()) {
        SCOPED_TRACE("profile " + std::to_string(code));
        for (const std::string& item : store.ChoiceList(code, kVideoEncoder.List)) {
            const auto stored = MapVideoEncoderName(item);
            // Every shown item must have a mapping before its stored name can be looked up.
            ASSERT_TRUE(stored.has_value()) << item;
            EXPECT_TRUE(available(*stored)) << item << " -> " << *stored;
        }
        for (const std::string& item : store.ChoiceList(code, kAudioEncoder.List)) {
            const auto stored = MapAudioEncoderName(item);
            ASSERT_TRUE(stored.has_value()) << item;
            EXPECT_TRUE(available(*stored)) << item << " -> " << *stored;
        }
    }
}

TEST(ShippedDefaultSettingsTest, CurrentProfileIsACatalogueEntry) {
    // FormatCode must be an integer naming a catalogue profile, and FormatName must be that
    // profile's exact catalogue text.
    const IniFile ini(kDefaultFile);
    const std::string code = ini.readString("settings", "FormatCode", "");
    ASSERT_TRUE(IsInteger(code));
    const auto name = ProfileName(*ParseInt32(code));
    ASSERT_TRUE(name.has_value()) << code;
    EXPECT_EQ(ini.readString("settings", "FormatName", ""), *name);
}

// Whole maps are compared, so each section must hold exactly the keys DefaultChoices writes, with
// their final values, plus the zoom override below.
TEST(ShippedDefaultSettingsTest, EveryProfileHoldsItsDefaultChoices) {
    const TProfileStore store(kFormatFile, kDefaultFile);
    for (int code : ProfileCodes()) {
        SCOPED_TRACE("profile " + std::to_string(code));
        std::map<std::string, std::string> expected;
        for (const auto& [key, value] : store.DefaultChoices(code, *ProfileName(code))) {
            expected[key] = value;
        }
        // The first start letterboxes, keeping the picture's shape, as conversions do when
        // nothing is stored.
        expected["paraZoom"] = "lbox";
        EXPECT_EQ(sectionEntries(kDefaultFile, FormatSection(code)), expected);
    }
}

} // namespace
} // namespace kestrel
