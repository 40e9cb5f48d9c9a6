// Process-wide paths, setter rules, version text, folder checks and the start-up folder fallback.
#include "app/GlobalUnit.h"
#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace kestrel {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Settings and home point into a private folder, so no test touches real user data.
class GlobalObjectTest : public testing::Test {
protected:
    // The temporary folder is declared first because members are built in declaration order, so it
    // exists before the environment members below ask it for their paths.
    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    // With the data override unset, FormatFile comes from the default data folder unless a test
    // sets its own override, as DataFolderOverride does.
    ScopedEnv m_data{"KESTREL_DATA_DIR", std::nullopt};
};

// The cases show the shape: {1,2,3,4} gives " 1.234 ", the first field, a dot, then the other
// three fields written one after another with a space on each side, so {10,0,12,1} runs 0, 12 and
// 1 together into "10.0121".
TEST(VersionTextTest, JoinsReleaseAndBuildToTheMinor) {
    EXPECT_EQ(FormatVersionText({3, 6, 0, 0}), " 3.600 ");
    EXPECT_EQ(FormatVersionText({1, 2, 3, 4}), " 1.234 ");
    EXPECT_EQ(FormatVersionText({10, 0, 12, 1}), " 10.0121 ");
    EXPECT_EQ(TGlobalObject::GetVersionText(), FormatVersionText(kBuildVersion));
}

// A count larger than the text returns the whole text, and a count of zero returns an empty
// string.
TEST(RightStrTest, TakesTheLastCharacters) {
    EXPECT_EQ(TGlobalObject::RightStr("kestrel.ini", 3), "ini");
    EXPECT_EQ(TGlobalObject::RightStr("ab", 5), "ab");
    EXPECT_EQ(TGlobalObject::RightStr("ab", 0), "");
}

// Each accessor is read straight after construction, so these are the values the constructor takes
// from the fixture's environment.
TEST_F(GlobalObjectTest, FieldsStartFromTheEnvironment) {
    TGlobalObject global;
    EXPECT_EQ(global.SettingsFile(), m_dir.file("config") + "/kestrel.ini");
    EXPECT_EQ(global.ProductName(), "Kestrel");
    EXPECT_EQ(global.ProductVersion(), TGlobalObject::GetVersionText());
    EXPECT_FALSE(global.WebSiteUrl().empty());
    EXPECT_FALSE(global.HelpUrl().empty());
    // Without an override the build tree's data folder holds the shipped profile file.
    EXPECT_TRUE(std::filesystem::exists(global.FormatFile())) << global.FormatFile();
}

// The lookup order checked here: with KESTREL_CONFIG_DIR unset, XDG_CONFIG_HOME plus a kestrel
// subfolder is used; with that unset too, HOME/.config/kestrel. The inner block ends the XDG
// override before the second case.
TEST_F(GlobalObjectTest, SettingsFolderFallsBackToXdgThenHome) {
    ScopedEnv noOverride("KESTREL_CONFIG_DIR", std::nullopt);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", m_dir.file("xdg"));
        EXPECT_EQ(TGlobalObject().SettingsFile(), m_dir.file("xdg") + "/kestrel/kestrel.ini");
    }
    // Unset explicitly so an XDG_CONFIG_HOME from the machine running the tests cannot decide the
    // result.
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(TGlobalObject().SettingsFile(), m_dir.file("home") + "/.config/kestrel/kestrel.ini");
}

TEST_F(GlobalObjectTest, DataFolderOverride) {
    ScopedEnv data("KESTREL_DATA_DIR", m_dir.file("data"));
    EXPECT_EQ(TGlobalObject().FormatFile(), m_dir.file("data") + "/kestrelformat.ini");
}

// A refused value leaves the previous one in place: "a.i" is refused but "a.ini" is kept, "abc" is
// refused but "/x/f.ini" is kept, and empty texts leave the product name, version and help URL
// unchanged. The website URL accepts even a one-letter text.
TEST_F(GlobalObjectTest, SettersKeepOnlyAcceptableTexts) {
    TGlobalObject global;
    const std::string settings = global.SettingsFile();
    global.SetSettingsFile("a.i");
    EXPECT_EQ(global.SettingsFile(), settings);
    global.SetSettingsFile("a.ini");
    EXPECT_EQ(global.SettingsFile(), "a.ini");
    global.SetFormatFile("abc");
    EXPECT_NE(global.FormatFile(), "abc");
    global.SetFormatFile("/x/f.ini");
    EXPECT_EQ(global.FormatFile(), "/x/f.ini");
    global.SetProductName("");
    EXPECT_EQ(global.ProductName(), "Kestrel");
    global.SetProductVersion("");
    EXPECT_EQ(global.ProductVersion(), TGlobalObject::GetVersionText());
    global.SetWebSiteUrl("u");
    global.SetHelpUrl("");
    EXPECT_EQ(global.WebSiteUrl(), "u");
    EXPECT_FALSE(global.HelpUrl().empty());
}

// The probe file must be removed again, so the folder is still empty afterwards. A missing folder,
// /proc, an empty path and a regular file each report false.
TEST_F(GlobalObjectTest, CanWriteToFolder) {
    EXPECT_TRUE(TGlobalObject::CanWriteToFolder(m_dir.path()));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.path())); // the probe file is gone again
    EXPECT_FALSE(TGlobalObject::CanWriteToFolder(m_dir.file("missing")));
    EXPECT_FALSE(TGlobalObject::CanWriteToFolder("/proc"));
    EXPECT_FALSE(TGlobalObject::CanWriteToFolder(""));
    WriteFile(m_dir.file("plain"), "x");
    EXPECT_FALSE(TGlobalObject::CanWriteToFolder(m_dir.file("plain")));
}

// The stored output folder is /proc, which cannot be written, and the stored snapshot folder is a
// real, writable one. The fallback for both is HOME/kestrel.
TEST_F(GlobalObjectTest, UnwritableFoldersFallBackToHomeAndAreWrittenBack) {
    std::filesystem::create_directories(m_dir.file("config"));
    std::filesystem::create_directories(m_dir.file("out"));
    IniFile ini(m_dir.file("config/kestrel.ini"));
    ini.writeString(settings::kSection, settings::kOutPutDir, "/proc");
    ini.writeString(settings::kSection, settings::kSnapOutPutDir, m_dir.file("out"));
    const std::string fallback = m_dir.file("home") + "/kestrel";

    TGlobalObject global;
    EXPECT_EQ(TGlobalObject::DefaultFolder(), fallback);
    // The unwritable value is replaced both in what is returned and in the settings file, as the
    // next read of the same key shows.
    EXPECT_EQ(global.ReadWritableFolder(settings::kOutPutDir), fallback);
    EXPECT_EQ(ini.readString(settings::kSection, settings::kOutPutDir, ""), fallback);
    // A writable folder is kept as it is.
    EXPECT_EQ(global.ReadWritableFolder(settings::kSnapOutPutDir), m_dir.file("out"));
    EXPECT_EQ(ini.readString(settings::kSection, settings::kSnapOutPutDir, ""), m_dir.file("out"));
}

// With the key absent from a fresh settings file, the fallback is returned and stored, but the
// folder itself is not made.
TEST_F(GlobalObjectTest, FirstRunWritesTheFallbackForMissingKeys) {
    std::filesystem::create_directories(m_dir.file("config"));
    TGlobalObject global;
    const std::string fallback = m_dir.file("home") + "/kestrel";
    EXPECT_EQ(global.ReadWritableFolder(settings::kSnapOutPutDir), fallback);
    EXPECT_EQ(
        IniFile(global.SettingsFile()).readString(settings::kSection, settings::kSnapOutPutDir, ""),
        fallback);
    EXPECT_FALSE(std::filesystem::exists(fallback)); // created later, on demand
}

// The first call copies the shipped default file byte for byte. A second call, made after the file
// was changed, still reports success and leaves the user's content alone.
TEST_F(GlobalObjectTest, DefaultSettingsAreInstalledOnceAndNeverOverwritten) {
    TGlobalObject global;
    ASSERT_TRUE(global.InstallDefaultSettings());
    const std::string shipped = ReadFile(global.DataFolder() + "/kestrel-default.ini");
    EXPECT_EQ(ReadFile(global.SettingsFile()), shipped);

    WriteFile(global.SettingsFile(), "[settings]\nFormatCode=205\n");
    ASSERT_TRUE(global.InstallDefaultSettings());
    EXPECT_EQ(ReadFile(global.SettingsFile()), "[settings]\nFormatCode=205\n");
}

// Copies left by writes that were killed go at the next start once they are old; a copy still
// being written by another process, and files that only look alike, stay.
TEST_F(GlobalObjectTest, StaleSettingsCopiesAreRemovedAtStart) {
    TGlobalObject global;
    ASSERT_TRUE(global.InstallDefaultSettings());
    // Both copies match the ".partial-" pattern and differ only in age, which is set below;
    // ".backup" does not match the pattern even though it is just as old.
    const std::string stale = global.SettingsFile() + ".partial-a1B2c3";
    const std::string fresh = global.SettingsFile() + ".partial-Zz9Yy8";
    const std::string other = global.SettingsFile() + ".backup";
    for (const std::string& path : {stale, fresh, other}) {
        WriteFile(path, "[settings]\n");
    }
    // Access and modification times are both moved back an hour. The fresh copy keeps its current
    // time, so it counts as still being written.
    const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), hourAgo, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), hourAgo, 0), 0);
    ASSERT_TRUE(global.InstallDefaultSettings());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(other));
}

// Nothing can be created under /proc, so the settings folder cannot be made and installation
// reports false.
TEST_F(GlobalObjectTest, DefaultSettingsFailWhenTheFolderCannotBeMade) {
    ScopedEnv config("KESTREL_CONFIG_DIR", "/proc/kestrel-test");
    EXPECT_FALSE(TGlobalObject().InstallDefaultSettings());
}

// Only that some name is found is checked, since the user differs from machine to machine.
TEST(LoginNameTest, KnowsTheUser) {
    EXPECT_FALSE(TGlobalObject::GetLoginName().empty());
}

} // namespace
} // namespace kestrel
