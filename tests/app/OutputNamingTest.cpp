// Output names and the output folder fallback.
#include "app/OutputNaming.h"
#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kestrel {
namespace {

TEST(OutputNamingTest, NamesAndCollisions) {
    test::TempDir dir;
    // The output name is the folder, the source's base name without its last extension, "_(new)"
    // and the given extension: "/video/a.b.avi" gives "a.b_(new).mp4". A trailing slash on the
    // folder is not doubled, and a source with no extension keeps its whole name.
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/video/a.b.avi", ".mp4"), dir.file("a.b_(new).mp4"));
    EXPECT_EQ(MakeOutputNameIn(dir.path() + "/", "DVD Title 3", ".mp4"),
              dir.file("DVD Title 3_(new).mp4"));
    // An existing "_(new_1)" does not block the plain "_(new)". Once "_(new)" exists too,
    // "_(new_1)" is also taken, so the next free name is "_(new_2)".
    test::WriteFile(dir.file("clip_(new_1).mp4"), "x");
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new).mp4"));
    test::WriteFile(dir.file("clip_(new).mp4"), "x");
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new_2).mp4"));
}

TEST(OutputNamingTest, AFolderThatIsNotThereFreesEveryName) {
    test::TempDir dir;
    test::WriteFile(dir.file("plain"), "x");
    // The folder lies under a regular file, so it cannot be listed; only this predicate marks a
    // name as taken. It rejects "_(new)", so "_(new_1)" is returned. With no predicate and a
    // missing folder, the first name comes back.
    const auto taken = [&](const std::string& name) {
        return name == dir.file("plain/out/clip_(new).mp4");
    };
    EXPECT_EQ(MakeOutputNameIn(dir.file("plain/out"), "/v/clip.avi", ".mp4", taken),
              dir.file("plain/out/clip_(new_1).mp4"));
    EXPECT_EQ(MakeOutputNameIn(dir.file("missing"), "/v/clip.avi", ".mp4"),
              dir.file("missing/clip_(new).mp4"));
}

// A link under a free-looking name, even one that leads nowhere, is never written through.
TEST(OutputNamingTest, ALinkTakesItsName) {
    test::TempDir dir;
    // The link points at a file that does not exist, yet its name still counts as taken: existence
    // is judged on the link itself, not on its target.
    ASSERT_EQ(
        ::symlink(dir.file("elsewhere/target.mp4").c_str(), dir.file("clip_(new).mp4").c_str()), 0);
    EXPECT_EQ(MakeOutputNameIn(dir.path(), "/v/clip.avi", ".mp4"), dir.file("clip_(new_1).mp4"));
}

// The stored folder /proc/nowhere cannot be made, so the name falls back to HOME/kestrel. One
// message is shown, answered Ok by the recording stub, and the fallback is written back to the
// settings file.
TEST(OutputNamingTest, UnusableFolderFallsBackWithAMessage) {
    test::TempDir dir;
    test::ScopedEnv home("HOME", dir.file("home"));
    const std::string settings = dir.file("kestrel.ini");
    IniFile(settings).writeString(settings::kSection, settings::kOutPutDir, "/proc/nowhere");
    test::RecordingMessages messages{TMessageResult::Ok};
    const std::string name = MakeOutputName(settings, "/v/clip.avi", ".mp4", messages);
    EXPECT_EQ(name, dir.file("home") + "/kestrel/clip_(new).mp4");
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "Cannot create output directory:/proc/nowhere.It will create "
                                 "default directory " +
                                     dir.file("home") + "/kestrel!");
    EXPECT_EQ(IniFile(settings).readString(settings::kSection, settings::kOutPutDir, ""),
              dir.file("home") + "/kestrel");
    // A folder that can be made is made, silently.
    IniFile(settings).writeString(settings::kSection, settings::kOutPutDir, dir.file("new/out"));
    EXPECT_EQ(MakeOutputName(settings, "x.wav", ".mp3", messages), dir.file("new/out/x_(new).mp3"));
    EXPECT_EQ(messages.Texts.size(), 1u);
}

} // namespace
} // namespace kestrel
