// The settings store's INI semantics: reads, in-place writes, failures.
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace kestrel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The sample holds a comment, a key before any section, values with spaces, commas, an inner '='
// and multi-byte bytes, integer texts both good and bad, and two sections whose names differ only
// in case. The cases below show that the first of those two sections is the one that is read.
constexpr char kSample[] = "; comment line\n"
                           "orphan=before any section\n"
                           "[settings]\n"
                           "OutPutDir=/home/u/Videos, mine \n"
                           "Name=Fr\xC3\xBChling \xE2\x99\xAA\n"
                           "Options=s=640x480<CRLF>r=25\n"
                           "Count=42\n"
                           "Padded= 42\n"
                           "Hex=0x1F\n"
                           "Dollar=$10\n"
                           "Trailing=12abc\n"
                           "Empty=\n"
                           "Huge=99999999999\n"
                           "Negative=-5\n"
                           "Two=2\n"
                           "Yes=yes\n"
                           "  spaced key  =v\n"
                           "\n"
                           "[FormatInfo102]\n"
                           "paraZoom=lbox\n"
                           "[formatinfo102]\n"
                           "paraZoom=second section is ignored\n";

// One string lookup and the value it should return.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected; // readString with default "<def>"
};

// Googletest prints the parameter as section/key in test names and failure messages, instead of as
// raw struct bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.section << "/" << c.key;
}

class IniReadTest : public testing::TestWithParam<ReadCase> {};

// Each case writes its own fresh copy of the sample, so no case sees another's changes.
TEST_P(IniReadTest, ReadsString) {
    TempDir dir;
    WriteFile(dir.file("a.ini"), kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniFile(dir.file("a.ini")).readString(c.section, c.key, "<def>"), c.expected);
}

// Section and key names match without regard to case. Only the first '=' splits a line, so the
// Options value keeps its later '='. Values come back exactly as written, trailing space included.
// Spaces around a key are dropped ("  spaced key  " is found as "spaced key"). A present but empty
// value returns "" rather than the default. The key written before any section belongs to no
// section.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(ReadCase{"settings", "OutPutDir", "/home/u/Videos, mine "},
                    ReadCase{"SETTINGS", "outputdir", "/home/u/Videos, mine "},
                    ReadCase{"settings", "Name", "Fr\xC3\xBChling \xE2\x99\xAA"},
                    ReadCase{"settings", "Options", "s=640x480<CRLF>r=25"},
                    ReadCase{"settings", "Empty", ""}, ReadCase{"settings", "spaced key", "v"},
                    ReadCase{"settings", "missing", "<def>"},
                    ReadCase{"settings", "orphan", "<def>"},
                    ReadCase{"nosection", "Count", "<def>"},
                    ReadCase{"formatInfo102", "parazoom", "lbox"}));

// One integer lookup in [settings] and the result expected.
struct IntCase {
    const char* key;
    int expected; // readInteger with default -99
};

void PrintTo(const IntCase& c, std::ostream* out) {
    *out << c.key;
}

class IniIntegerTest : public testing::TestWithParam<IntCase> {};

TEST_P(IniIntegerTest, ReadsInteger) {
    TempDir dir;
    WriteFile(dir.file("a.ini"), kSample);
    const IntCase& c = GetParam();
    EXPECT_EQ(IniFile(dir.file("a.ini")).readInteger("settings", c.key, -99), c.expected);
}

// A leading space is accepted, and both "0x" and "$" give hexadecimal (0x1F is 31, $10 is 16).
// Trailing letters, an empty value and 99999999999, which lies beyond 32 bits, each fall back to
// the default.
INSTANTIATE_TEST_SUITE_P(Cases, IniIntegerTest,
                         testing::Values(IntCase{"Count", 42}, IntCase{"Padded", 42},
                                         IntCase{"Hex", 31}, IntCase{"Dollar", 16},
                                         IntCase{"Trailing", -99}, IntCase{"Empty", -99},
                                         IntCase{"Huge", -99}, IntCase{"Negative", -5},
                                         IntCase{"missing", -99}));

// A boolean is read as an integer, so "yes" is not an integer and returns whichever default is
// passed. That is why it is checked with both false and true. Writes store 1 or 0.
TEST(IniFileTest, BooleansReadAnyNonZeroIntegerAsTrue) {
    TempDir dir;
    WriteFile(dir.file("a.ini"), kSample);
    IniFile ini(dir.file("a.ini"));
    EXPECT_TRUE(ini.readBool("settings", "Two", false));
    EXPECT_TRUE(ini.readBool("settings", "Negative", false));
    EXPECT_FALSE(ini.readBool("settings", "Yes", false)); // not an integer: the default
    EXPECT_TRUE(ini.readBool("settings", "Yes", true));
    ini.writeBool("settings", "Flag", true);
    ini.writeBool("settings", "Off", false);
    EXPECT_EQ(ini.readString("settings", "Flag", ""), "1");
    EXPECT_EQ(ini.readString("settings", "Off", ""), "0");
}

// The first write creates the file with a header, the key and LF line ends.
TEST(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    TempDir dir;
    IniFile ini(dir.file("new.ini"));
    EXPECT_EQ(ini.readInteger("settings", "volume", 7), 7);
    EXPECT_FALSE(ini.sectionExists("settings"));
    ini.writeInteger("settings", "volume", 64);
    EXPECT_EQ(ReadFile(dir.file("new.ini")), "[settings]\nvolume=64\n");
    EXPECT_TRUE(ini.valueExists("SETTINGS", "VOLUME"));
}

// Comments, blank lines and the other keys and sections keep their bytes and order.
TEST(IniFileTest, WriteKeepsEveryOtherLineAndReplacesInPlace) {
    TempDir dir;
    const std::string before = "; keep me\n[a]\nx=1\nCase=old\n\n[b]\ny=2\n";
    WriteFile(dir.file("a.ini"), before);
    IniFile ini(dir.file("a.ini"));
    // The existing "Case" line is replaced where it stands, and it takes the key spelling of this
    // call.
    ini.writeString("A", "case", "new value, with comma ");
    EXPECT_EQ(ReadFile(dir.file("a.ini")),
              "; keep me\n[a]\nx=1\ncase=new value, with comma \n\n[b]\ny=2\n");
    // A new key goes after the section's last key, before the blank line that separates it from
    // [b].
    ini.writeString("a", "added", "z");
    EXPECT_EQ(ReadFile(dir.file("a.ini")),
              "; keep me\n[a]\nx=1\ncase=new value, with comma \nadded=z\n\n[b]\ny=2\n");
    // A new section is added at the end of the file, after one blank line.
    ini.writeString("c", "k", "v");
    EXPECT_EQ(ReadFile(dir.file("a.ini")), "; keep me\n[a]\nx=1\ncase=new value, with comma "
                                           "\nadded=z\n\n[b]\ny=2\n\n[c]\nk=v\n");
}

// The file's CRLF line ends are reused for the replaced line and for the added line alike.
TEST(IniFileTest, CrLfFilesStayCrLf) {
    TempDir dir;
    WriteFile(dir.file("a.ini"), "[a]\r\nx=1\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("a", "x", ""), "1");
    ini.writeString("a", "x", "2");
    ini.writeString("a", "y", "3");
    EXPECT_EQ(ReadFile(dir.file("a.ini")), "[a]\r\nx=2\r\ny=3\r\n");
}

// The data is 64 KiB of pseudo-random bytes from a fixed seed, so every run reads the same bytes.
TEST(IniFileTest, GarbageFileReadsDefaultsAndKeepsItsBytesOnWrite) {
    TempDir dir;
    std::string garbage;
    unsigned state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>((state >> 16) & 0xFF);
    }
    garbage += "\n[[[\n=\n]]=[\n\0\0\0"; // broken structure at the end as well
    WriteFile(dir.file("g.ini"), garbage);
    IniFile ini(dir.file("g.ini"));
    EXPECT_EQ(ini.readString("settings", "FormatName", "def"), "def");
    EXPECT_EQ(ini.readInteger("settings", "skinIndex", 3), 3);
    EXPECT_FALSE(ini.readBool("lstformat", "0", false));
    ini.writeInteger("settings", "skinIndex", 2);
    EXPECT_EQ(ini.readInteger("settings", "skinIndex", 3), 2);
    // Only the first garbage.size() bytes are compared, because the new section is added after
    // them.
    EXPECT_EQ(ReadFile(dir.file("g.ini")).substr(0, garbage.size()), garbage);
}

TEST(IniFileTest, ReadOnlyFileFailsWithItsPathAndStaysUntouched) {
    TempDir dir;
    const std::string path = dir.file("ro.ini");
    WriteFile(path, "[settings]\nvolume=5\n");
    ::chmod(path.c_str(), 0444);
    IniFile ini(path);
    try {
        ini.writeInteger("settings", "volume", 64);
        // This line runs only if the write did not throw.
        FAIL() << "the write to a read-only file succeeded";
    } catch (const IniWriteError& error) {
        EXPECT_STREQ(error.what(), ("Unable to write to " + path).c_str());
    }
    EXPECT_EQ(ReadFile(path), "[settings]\nvolume=5\n");
}

// A named pipe in place of the settings file reads as defaults at once instead of waiting for a
// writer, and is not replaced by a write.
TEST(IniFileTest, ANamedPipeReadsDefaultsWithoutWaiting) {
    TempDir dir;
    const std::string path = dir.file("pipe.ini");
    // The rest of the test means nothing without a FIFO, so its creation is asserted.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("settings", "volume", 7), 7);
    // The failed write must leave a FIFO at the path, not a regular file that replaced it.
    EXPECT_THROW(ini.writeInteger("settings", "volume", 64), IniWriteError);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(IniFileTest, UnreachableFolderFailsWithThePath) {
    TempDir dir;
    // None of the folders on this path exist, and the write does not create them.
    const std::string path = dir.file("no/such/folder/kestrel.ini");
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still checks the
    // exception type.
    EXPECT_THROW(
        {
            try {
                IniFile(path).writeString("settings", "a", "b");
            } catch (const IniWriteError& error) {
                EXPECT_STREQ(error.what(), ("Unable to write to " + path).c_str());
                throw;
            }
        },
        IniWriteError);
}

// A line break in a value, an '=' in a key and a ']' in a section name are each refused with
// std::invalid_argument before the file is touched.
TEST(IniFileTest, LineBreaksInNamesOrValuesAreRefusedWithoutTouchingTheFile) {
    TempDir dir;
    WriteFile(dir.file("a.ini"), "[a]\nx=1\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_THROW(ini.writeString("a", "x", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("a", "k=v", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("a]", "x", "1"), std::invalid_argument);
    EXPECT_EQ(ReadFile(dir.file("a.ini")), "[a]\nx=1\n");
}

// The write goes through the link to its target. The link stays a link, and the target keeps mode
// 0600.
TEST(IniFileTest, WritesLeaveNoTemporaryFilesAndKeepPermissionsAndLinks) {
    TempDir dir;
    const std::string real = dir.file("real.ini");
    WriteFile(real, "[a]\nx=1\n");
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, dir.file("link.ini"));
    IniFile(dir.file("link.ini")).writeString("a", "x", "2");

    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(ReadFile(real), "[a]\nx=2\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    // The only entries left are real.ini and link.ini, so no temporary file remains.
    EXPECT_EQ(entries, 2);
}

// The reader sees each write made by the other object without being reopened.
TEST(IniFileTest, EveryReadSeesTheLastWriteOfAnotherObject) {
    TempDir dir;
    IniFile reader(dir.file("a.ini"));
    IniFile writer(dir.file("a.ini"));
    writer.writeString("settings", "FormatCode", "103");
    EXPECT_EQ(reader.readString("settings", "FormatCode", "1"), "103");
    writer.writeString("settings", "FormatCode", "2");
    EXPECT_EQ(reader.readString("settings", "FormatCode", "1"), "2");
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// Later items win over earlier ones: paraSampleRate ends as 8000 on a single line. parazoom
// replaces paraZoom with the new spelling, SETTINGS finds [settings], and the new section
// [lstformat] follows a blank line. CRLF line ends are kept throughout.
TEST(IniFileWriteAllTest, AppliesEveryWriteInOrderWithOneReplacement) {
    TempDir dir;
    const std::string path = dir.file("k.ini");
    WriteFile(path, "[settings]\r\nFormatCode=1\r\n\r\n[formatInfo1]\r\nparaZoom=lbox\r\n");
    IniFile(path).writeAll({{"formatInfo1", "parazoom", "full"},
                            {"formatInfo1", "paraSampleRate", "44100"},
                            {"lstformat", "0", "1"},
                            {"formatInfo1", "paraSampleRate", "8000"},
                            {"SETTINGS", "FormatCode", "102"}});
    EXPECT_EQ(ReadFile(path),
              "[settings]\r\nFormatCode=102\r\n\r\n[formatInfo1]\r\nparazoom=full\r\n"
              "paraSampleRate=8000\r\n\r\n[lstformat]\r\n0=1\r\n");
}

// A bad item anywhere in the batch stops all of it, so the valid first item is not written either.
TEST(IniFileWriteAllTest, AnyFailureLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string path = dir.file("k.ini");
    const std::string content = "[settings]\nFormatCode=1\n";
    WriteFile(path, content);
    // A bad value late in the batch stops it before anything is written.
    EXPECT_THROW(IniFile(path).writeAll({{"settings", "FormatCode", "2"},
                                         {"formatInfo2", "Description", "two\nlines"}}),
                 std::invalid_argument);
    EXPECT_EQ(ReadFile(path), content);
    ::chmod(path.c_str(), 0444);
    // This batch is valid, so only the read-only mode makes it fail, and the content stays the
    // same.
    EXPECT_THROW(IniFile(path).writeAll(
                     {{"settings", "FormatCode", "2"}, {"formatInfo2", "Description", "two"}}),
                 IniWriteError);
    EXPECT_EQ(ReadFile(path), content);
}

} // namespace
} // namespace kestrel
