// Output names and the output folder fallback.
#include "session/OutputNaming.h"
#include "app/SettingsKeys.h"
#include "common/FileAccess.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kestrel {
namespace {

// The first free name is the source's stem with its last extension dropped, then "_(new)" and the
// given extension; if that is taken, "_(new_1)", "_(new_2)" and so on follow.
TEST(OutputNamingTest, NamesAndCollisions) {
    test::TempDir dir;
    // Only the last dot counts as the extension, so "a.b.avi" keeps the stem "a.b".
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/video/a.b.avi", ".mp4"), dir.file("a.b_(new).mp4"));
    // A source without a folder or extension, such as a title name, is used whole, and a trailing
    // slash on the folder does not double.
    EXPECT_EQ(MakeOutputNameIn(dir.path() + "/", "DVD Title 3", ".mp4"),
              dir.file("DVD Title 3_(new).mp4"));
    // A free "_(new)" is chosen even when "_(new_1)" already exists, because the search starts at
    // "_(new)".
    test::WriteFile(dir.file("clip_(new_1).mp4"), "x");
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new).mp4"));
    test::WriteFile(dir.file("clip_(new).mp4"), "x");
    // With "_(new)" and "_(new_1)" both on disk, the next free name is "_(new_2)".
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new_2).mp4"));
}

// A long source name is cut so that the output and its partial file can both be made, never
// inside a character, and only when it must be.
TEST(OutputNamingTest, LongNamesAreShortenedSoThePartialFileFits) {
    test::TempDir dir;
    const std::string accent = "\xC3\xA9"; // two bytes
    struct Case {
        std::string stem;
        bool shortened;
    };
    std::vector<Case> cases;
    // The threshold is 255 − 6 for "_(new)" − 4 for ".mp4" − 5 for ".part" = 240 bytes. Stems of
    // 236 and 237 bytes stay whole, even with the longer "_(new_2)": 237 + 8 + 4 + 5 = 254. Stems
    // of 242, 245 and 250 bytes must be cut.
    for (const std::size_t length : {236u, 237u, 242u, 245u, 250u}) {
        cases.push_back({std::string(length, 'a'), length > 255 - 6 - 4 - 5});
    }
    std::string accents;
    while (accents.size() < 250) {
        accents += accent;
    }
    // One byte of "b" and then two-byte characters make a 251-byte stem, so a cut by a plain byte
    // count can land in the middle of a character.
    cases.push_back({"b" + accents, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem.size());
        for (int round = 0; round < 3; ++round) { // "_(new)", then "_(new_1)", "_(new_2)"
            // The claim leaves a ".part" file beside the name, and that file has to fit as well.
            const std::string name = ClaimOutputNameIn(dir.path(), "/v/" + c.stem + ".avi", ".mp4");
            ASSERT_TRUE(PathEntryExists(name + ".part")) << name;
            // Writing the output makes its name taken, so the next round has to move on to the
            // next suffix.
            test::WriteFile(name, "x");
            ASSERT_TRUE(PathEntryExists(name)) << name;
            EXPECT_EQ(IsShortenedOutputName(c.stem, name), c.shortened) << name;
            const std::string file = name.substr(name.find_last_of('/') + 1);
            EXPECT_LE(file.size() + 5, 255u);
            // 0xC3 is the lead byte of the two-byte character. If it ends the stem, the character
            // was split.
            EXPECT_NE(static_cast<unsigned char>(file[file.find("_(new") - 1]) , 0xC3) << "a character was cut";
        }
    }
}

TEST(OutputNamingTest, AFolderThatIsNotThereFreesEveryName) {
    test::TempDir dir;
    // "plain" is a regular file, so "plain/out" can never be a folder and no entry under it
    // exists.
    test::WriteFile(dir.file("plain"), "x");
    const auto taken = [&](const std::string& name) {
        return name == dir.file("plain/out/clip_(new).mp4");
    };
    // Only the given callback takes a name here. It takes "_(new)", so "_(new_1)" follows.
    EXPECT_EQ(MakeOutputNameIn(dir.file("plain/out"), "/v/clip.avi", ".mp4", taken),
              dir.file("plain/out/clip_(new_1).mp4"));
    EXPECT_EQ(MakeOutputNameIn(dir.file("missing"), "/v/clip.avi", ".mp4"),
              dir.file("missing/clip_(new).mp4"));
}

// A link under a free-looking name, even one that leads nowhere, is never written through.
TEST(OutputNamingTest, ALinkTakesItsName) {
    test::TempDir dir;
    // The target's folder is never made, so the link dangles.
    ASSERT_EQ(
        ::symlink(dir.file("elsewhere/target.mp4").c_str(), dir.file("clip_(new).mp4").c_str()), 0);
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new_1).mp4"));
}

TEST(OutputNamingTest, UnusableFolderFallsBackWithAMessage) {
    test::TempDir dir;
    // HOME is pointed into the temporary folder, where the fallback folder "kestrel" is made.
    test::ScopedEnv home("HOME", dir.file("home"));
    const std::string settings = dir.file("kestrel.ini");
    // A folder under /proc cannot be created, which forces the fallback.
    IniFile(settings).writeString(settings::kSection, settings::kOutPutDir, "/proc/nowhere");
    test::RecordingMessages messages{TMessageResult::Ok};
    const std::string name = MakeOutputName(settings, "/v/clip.avi", ".mp4", messages);
    EXPECT_EQ(name, dir.file("home") + "/kestrel/clip_(new).mp4");
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "Cannot create output directory:/proc/nowhere.It will create "
                                 "default directory " +
                                     dir.file("home") + "/kestrel!");
    // The fallback is written back into the settings, so the next call starts from it.
    EXPECT_EQ(IniFile(settings).readString(settings::kSection, settings::kOutPutDir, ""),
              dir.file("home") + "/kestrel");
    // A folder that can be made is made, silently.
    IniFile(settings).writeString(settings::kSection, settings::kOutPutDir, dir.file("new/out"));
    EXPECT_EQ(MakeOutputName(settings, "x.wav", ".mp3", messages), dir.file("new/out/x_(new).mp3"));
    // Still one text: creating the new folder added no message.
    EXPECT_EQ(messages.Texts.size(), 1u);
}

} // namespace
} // namespace kestrel
