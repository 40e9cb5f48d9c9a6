// The DVD plug-in and its binding on a disc made by dvdauthor: titles, streams, chapters, the
// "opendvd:" input, and the failures.
#include "dvd/DVDPlugIn.h"
#include "engine/media/EngineException.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaIO.h"
#include "engine/media/MediaProbe.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

namespace kestrel {
namespace {

using test::RunCommand;

const std::string kDisc = test::MediaPath("dvd");

std::string language(const char (&field)[64]) {
    return std::string(field, strnlen(field, 64));
}

TEST(DVDPlugInUnloadedTest, CallsBeforeLoadingAreRefused) {
    TDVDTitleInfo info;
    try {
        DVDGetTitle(0, info);
        FAIL() << "no error before loading";
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "DVD plug-in library is not loaded.");
    }
    EXPECT_THROW(DVDEnumTitle(kDisc), EngineException);
    EXPECT_FALSE(DVDPlugInLoaded());
}

TEST(DVDPlugInUnloadedTest, UnloadableLibraryIsReportedWithItsPath) {
    test::TempDir folder;
    test::WriteFile(folder.file("libdvddec.so"), "not a library");
    EXPECT_FALSE(LoadDVDPlugIn(folder.path(), "test"));
    EXPECT_EQ(DVDLastError().rfind("Load library " + folder.file("libdvddec.so") + " error: ", 0),
              0u)
        << DVDLastError();
    EXPECT_FALSE(DVDPlugInLoaded());
}

TEST(DVDStreamTypeNameTest, Names) {
    EXPECT_EQ(DVDStreamTypeName(2), "MPEG-2");
    EXPECT_EQ(DVDStreamTypeName(4), "AC3");
    EXPECT_EQ(DVDStreamTypeName(7), "SUB");
    EXPECT_EQ(DVDStreamTypeName(0), "Unknown");
    EXPECT_EQ(DVDStreamTypeName(8), "Unknown");
}

class DVDTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")); // a second load changes nothing
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries));
    }
};

TEST_F(DVDTest, TitlesAsEnumerated) {
    ASSERT_EQ(DVDEnumTitle(kDisc), 2);
    TDVDTitleInfo first;
    ASSERT_TRUE(DVDGetTitle(0, first));
    EXPECT_NEAR(first.LengthSeconds, 3.0, 0.1);
    EXPECT_EQ(first.VideoStreamType, 2);
    EXPECT_EQ(first.Width, 720);
    EXPECT_EQ(first.Height, 480);
    ASSERT_EQ(first.AudioCount, 2);
    EXPECT_EQ(first.Audio[0].StreamId, 128);
    EXPECT_EQ(language(first.Audio[0].Language), "English");
    EXPECT_EQ(first.Audio[1].StreamId, 129);
    EXPECT_EQ(language(first.Audio[1].Language), "German");
    EXPECT_EQ(first.ChapterCount, 3);
    ASSERT_EQ(first.SubtitleCount, 1);
    EXPECT_EQ(first.Subtitle[0].StreamId, 32);
    EXPECT_EQ(language(first.Subtitle[0].Language), "French");
    TDVDTitleInfo second;
    ASSERT_TRUE(DVDGetTitle(1, second));
    EXPECT_NEAR(second.LengthSeconds, 2.0, 0.1);
    EXPECT_EQ(second.ChapterCount, 1);
    EXPECT_FALSE(DVDGetTitle(2, second));
    // The record's layout is the one the program reads.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&first);
    std::int32_t chapters = 0;
    std::memcpy(&chapters, bytes + 3144, 4);
    EXPECT_EQ(chapters, 3);
}

TEST_F(DVDTest, MissingRoot) {
    EXPECT_EQ(DVDEnumTitle("/nonexistent/disc"), 0);
    EXPECT_EQ(DVDLastMessage(), "/nonexistent/disc: no DVD could be read there");
}

TEST_F(DVDTest, OpenDvdCarriesOnlyTheChosenAudio) {
    ASSERT_EQ(DVDEnumTitle(kDisc), 2);
    DVDSetParam(TDVDParam{1, 0, 1, 129, 0, 2, 0});
    DVDSetChapters(0, 0);
    TMediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(std::string(kOpenDVDPrefix) + kDisc)) << probe.LastError();
    EXPECT_EQ(probe.VideoStreamCount(), 1);
    ASSERT_EQ(probe.AudioStreamCount(), 1);
    EXPECT_EQ(probe.FormatContext()->streams[probe.FirstAudioStream()]->id, 0x81);
    TFileStreamInfo info;
    probe.GetFileStreamInfo(info);
    EXPECT_NEAR(static_cast<double>(info.Duration) / 1e6, 2.0, 0.2);
    EXPECT_GT(probe.FileSize(), 0);
    EXPECT_EQ(probe.FileSize() % 2048, 0);
}

TEST_F(DVDTest, OpeningAMissingDiscNamesIt) {
    TMediaProbe probe;
    EXPECT_FALSE(probe.LoadFile(std::string(kOpenDVDPrefix) + "/nonexistent/disc"));
    EXPECT_EQ(probe.LastError(),
              "/nonexistent/disc: /nonexistent/disc: no DVD could be read there");
}

// Every byte of the chosen title through "opendvd:", read in pieces of an odd size.
std::string readTitle(const std::string& root, int titleIndex,
                      const std::function<void()>& halfway = {}) {
    DVDSetParam(TDVDParam{titleIndex, 0, 1, 128, 0, 2, 0});
    DVDSetChapters(0, 0);
    std::unique_ptr<TCustomStream> stream = OpenCustomStream(kOpenDVDPrefix + root, false);
    const std::int64_t size = stream->Size();
    std::string bytes;
    std::uint8_t buffer[5000];
    bool half = false;
    int n;
    while ((n = stream->Read(buffer, sizeof buffer)) > 0) {
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        if (!half && halfway && static_cast<std::int64_t>(bytes.size()) >= size / 2) {
            half = true;
            halfway();
        }
    }
    EXPECT_EQ(n, 0) << DVDLastMessage();
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), size);
    return bytes;
}

// A title keeps its disc while the program lists another root (a second disc, the same disc
// under another name) and while another stream reads the same image on another thread.
TEST_F(DVDTest, AStreamKeepsItsDiscWhileOthersAreOpenedAndRead) {
    const std::string image = test::MediaPath("dvd.iso");
    const std::string folder = kDisc + "/VIDEO_TS";
    ASSERT_EQ(DVDEnumTitle(image), 2);
    const std::string title1 = readTitle(image, 0);
    const std::string title2 = readTitle(image, 1);
    ASSERT_FALSE(title1.empty());
    ASSERT_NE(title1, title2);

    std::string concurrent;
    std::thread other;
    const std::string read = readTitle(image, 0, [&] {
        // Another stream on the same image, read on its own thread to the end, while this one
        // goes on; then the title list moves to other roots.
        other = std::thread([&] { concurrent = readTitle(image, 1); });
        for (const std::string& root : {kDisc, folder, std::string("/nonexistent/disc")}) {
            const int titles = DVDEnumTitle(root);
            EXPECT_EQ(titles, root == "/nonexistent/disc" ? 0 : 2) << root;
            TDVDTitleInfo info;
            EXPECT_EQ(DVDGetTitle(1, info), titles == 2) << root;
        }
    });
    other.join();
    EXPECT_TRUE(read == title1) << "the first stream's bytes changed";
    EXPECT_TRUE(concurrent == title2) << "the concurrent stream's bytes changed";
}

// Every byte of a stream, read to its end.
std::string readAll(TCustomStream& stream) {
    std::string bytes;
    std::uint8_t buffer[4096];
    int n;
    while ((n = stream.Read(buffer, sizeof buffer)) > 0) {
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return bytes;
}

// A title input carries its own title, streams and chapters: what was set globally before or
// after does not change what it reads, and it does not change what a plain input reads.
TEST_F(DVDTest, ATitleInputReadsItsOwnChoiceAndLeavesTheGlobalOne) {
    ASSERT_EQ(DVDEnumTitle(kDisc), 2);
    const std::string title1 = readTitle(kDisc, 0);
    const std::string title2 = readTitle(kDisc, 1);
    ASSERT_NE(title1, title2);

    DVDSetParam(TDVDParam{0, 0, 1, 128, 0, 2, 0});
    DVDSetChapters(0, 0);
    const std::string second = DVDTitleInput(kDisc, {1, 128, 0, 0, 0});
    std::unique_ptr<TCustomStream> titled = OpenCustomStream(second, false);
    ASSERT_NE(titled, nullptr);
    EXPECT_TRUE(readAll(*titled) == title2) << "the title input read another title";
    std::unique_ptr<TCustomStream> plain = OpenCustomStream(kOpenDVDPrefix + kDisc, false);
    EXPECT_TRUE(readAll(*plain) == title1) << "the global choice moved";

    // Streams and chapters travel too: the second audio stream alone, the first chapter alone.
    TMediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(DVDTitleInput(kDisc, {0, 129, 0, 1, 1}))) << probe.LastError();
    ASSERT_EQ(probe.AudioStreamCount(), 1);
    EXPECT_EQ(probe.FormatContext()->streams[probe.FirstAudioStream()]->id, 0x81);
    TFileStreamInfo info;
    probe.GetFileStreamInfo(info);
    EXPECT_LT(static_cast<double>(info.Duration) / 1e6, 2.5) << "the whole 3 s title was read";
    EXPECT_EQ(DVDTitlePalette(0), DVDSubtitlePalette());

    // A failure names the disc, not the choice.
    TMediaProbe missing;
    EXPECT_FALSE(missing.LoadFile(DVDTitleInput("/nonexistent/disc", {1, 0, 0, 0, 0})));
    EXPECT_EQ(missing.LastError(),
              "/nonexistent/disc: /nonexistent/disc: no DVD could be read there");
}

TEST(DVDTitleInputTest, NamesReadBackOnlyWhenTheyCarryAChoice) {
    const TDVDTitleChoice choice{3, 129, 33, 2, 5};
    // Roots that look like a choice or hold brackets stay whole.
    for (const std::string root : {"/media/disc", "[title=1]/x", "relative/dir", ""}) {
        std::string read;
        TDVDTitleChoice back;
        ASSERT_TRUE(ParseDVDTitleInput(DVDTitleInput(root, choice), read, back)) << root;
        EXPECT_EQ(read, root);
        EXPECT_EQ(std::tie(back.TitleIndex, back.AudioStreamId, back.SubtitleStreamId,
                           back.ChapterFrom, back.ChapterTo),
                  std::make_tuple(3, 129, 33, 2, 5));
    }
    for (const std::string name :
         {"opendvd:/media/disc", "/media/disc", "opendvd:[title=1 audio=0]/x",
          "file:[title=1 audio=0 subtitle=0 chapters=0-0]/x"}) {
        std::string root;
        TDVDTitleChoice back;
        EXPECT_FALSE(ParseDVDTitleInput(name, root, back)) << name;
    }
}

// The test disc as `dvd titles` lists it.
// The first title is the longer one: the main feature.
const char kTitleListing[] =
    "1\t0:00:03\t720x480\t4:3\tMPEG-2\taudio: 128 English AC-3 1ch, 129 German AC-3 1ch\t"
    "subtitles: 32 French\tchapters: 3\tmain feature\n"
    "2\t0:00:02\t720x480\t4:3\tMPEG-2\taudio: 128 English AC-3 1ch, 129 German AC-3 1ch\t"
    "subtitles: -\tchapters: 1\n";

// kestrel-cli with its own settings.
test::CliRun cli(const test::TempDir& dir, const std::string& arguments) {
    return test::RunCli(KESTREL_CLI, dir, arguments);
}

TEST(DVDCliTest, TitlesList) {
    test::TempDir dir;
    // A folder holding VIDEO_TS, the VIDEO_TS folder itself and an ISO image are the same disc.
    for (const std::string& root : {kDisc, kDisc + "/VIDEO_TS", kDisc + ".iso"}) {
        const test::CliRun run = cli(dir, "dvd titles '" + root + "'");
        ASSERT_EQ(run.status, 0) << root << ": " << run.err;
        EXPECT_EQ(run.out, kTitleListing) << root;
    }
    EXPECT_EQ(cli(dir, "dvd titles /nonexistent").status, 1);
}

TEST(DVDCliTest, RipTheSecondAudioOfTitleTwo) {
    test::TempDir dir;
    const test::CliRun run =
        cli(dir, "dvd rip '" + kDisc + "' -t 2 -a 129 -p 104 -o '" + dir.file("out") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string path = run.out.substr(0, run.out.size() - 1);
    EXPECT_EQ(path, dir.file("out") + "/DVD Title 2_(new).avi");
    EXPECT_NEAR(test::ToneOf(path), 1500, 40);
    const test::CliRun first =
        cli(dir, "dvd rip '" + kDisc + "' -t 2 -p 204 -o '" + dir.file("out") + "'");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NEAR(test::ToneOf(first.out.substr(0, first.out.size() - 1)), 440, 20);
}

TEST(DVDCliTest, ChapterRangeLimitsTheRip) {
    test::TempDir dir;
    const test::CliRun whole =
        cli(dir, "dvd rip '" + kDisc + "' -p 204 -o '" + dir.file("out") + "'");
    const test::CliRun part =
        cli(dir, "dvd rip '" + kDisc + "' -c 2-3 -p 204 -o '" + dir.file("out") + "'");
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(part.status, 0) << part.err;
    const auto duration = [](const test::CliRun& run) {
        return std::stod(RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                    run.out.substr(0, run.out.size() - 1) + "'"));
    };
    EXPECT_NEAR(duration(whole), 3.0, 0.15);
    // Chapters begin at whole groups of pictures, so the cut is a little off the second.
    EXPECT_NEAR(duration(part), 2.0, 0.6);
    EXPECT_LT(duration(part), duration(whole) - 0.3);
}

TEST(DVDCliTest, RipErrors) {
    test::TempDir dir;
    EXPECT_EQ(cli(dir, "dvd rip '" + kDisc + "' -t 9").status, 1);
    EXPECT_EQ(cli(dir, "dvd rip '" + kDisc + "' -a 140").status, 1);
    EXPECT_EQ(cli(dir, "dvd rip '" + kDisc + "' -c 3-1").status, 2);
    // The title's 720 x 480 picture would keep nothing.
    EXPECT_EQ(cli(dir, "dvd rip '" + kDisc + "' --crop 240,240,0,0").status, 2);
    const test::CliRun subtitles = cli(dir, "dvd rip '" + kDisc + "' -t 2 -s 32");
    EXPECT_EQ(subtitles.status, 1);
    EXPECT_NE(subtitles.err.find("title 2 has no subtitle stream 32"), std::string::npos)
        << subtitles.err;
}

// One way of damaging a copy of the test disc's information files.
struct DamageCase {
    const char* file; // in VIDEO_TS
    long cutTo;       // -1: keep the length
    long flipAt;      // -1: flip nothing; else 64 bytes from there are inverted
    bool backupToo;   // the same damage to the .BUP twin
    bool image;       // the damage is done to the file inside the ISO image (flips only)
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << (c.image ? "image " : "") << c.file << " cut " << c.cutTo << " flip " << c.flipAt
         << (c.backupToo ? " +BUP" : "");
}

void damage(std::string& bytes, std::size_t from, std::size_t length, const DamageCase& c) {
    if (c.flipAt >= 0) {
        const std::size_t first = from + static_cast<std::size_t>(c.flipAt);
        for (std::size_t i = first; i < first + 64 && i < from + length; ++i) {
            bytes[i] = static_cast<char>(~bytes[i]);
        }
    }
    if (c.cutTo >= 0) {
        bytes.resize(from + static_cast<std::size_t>(c.cutTo));
    }
}

// A copy of the test disc, folder or image, with the case's damage.
std::string damagedDisc(const test::TempDir& dir, const DamageCase& c) {
    const std::string name = c.file;
    const std::string backup = name.substr(0, name.size() - 3) + "BUP";
    if (c.image) {
        // The image holds each file's bytes whole: the first copy found is the IFO, the second
        // the BUP, as the image was made from the folder in name order.
        std::string image = test::ReadFile(kDisc + ".iso");
        const std::string ifo = test::ReadFile(kDisc + "/VIDEO_TS/" + name);
        const std::size_t first = image.find(ifo);
        const std::size_t second = image.find(ifo, first + 1);
        EXPECT_NE(second, std::string::npos) << "the image lacks a copy of " << name;
        damage(image, first, ifo.size(), c);
        if (c.backupToo) {
            damage(image, second, ifo.size(), c);
        }
        test::WriteFile(dir.file("disc.iso"), image);
        return dir.file("disc.iso");
    }
    const std::string disc = dir.file("disc");
    std::filesystem::copy(kDisc, disc, std::filesystem::copy_options::recursive);
    for (const std::string& file : {name, backup}) {
        if (file == name || c.backupToo) {
            const std::string path = disc + "/VIDEO_TS/" + file;
            std::string bytes = test::ReadFile(path);
            damage(bytes, 0, bytes.size(), c);
            test::WriteFile(path, bytes);
        }
    }
    return disc;
}

class DamagedDiscTest : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries));
    }
};

// A damaged IFO is read from its intact BUP, as players do: the titles list and rip as from the
// intact disc. With both copies damaged the disc, or the titles of the damaged title set, cannot
// be read, and the message says which files and why. Nothing crashes: the library, left to
// itself, crashes or frees memory twice on several of these, in this process (the program's
// listing) or in kestrel-cli's. No private copy of the tables is left in the temporary folder.
TEST_P(DamagedDiscTest, ReadsTheSoundCopyOrSaysWhyNot) {
    const DamageCase& c = GetParam();
    test::TempDir dir;
    const test::ScopedEnv temporary("TMPDIR", dir.file("tmp"));
    std::filesystem::create_directory(dir.file("tmp"));
    const std::string disc = damagedDisc(dir, c);
    const std::string name = c.file;
    const std::string backup = name.substr(0, name.size() - 3) + "BUP";

    std::vector<std::string> lines;
    TEngineLogger::GlobalLogger().SetOnLog([&](TMediaComponent*, std::uint32_t, TLogLevel,
                                               const std::string& line) { lines.push_back(line); });
    const int titles = DVDEnumTitle(disc);
    TEngineLogger::GlobalLogger().SetOnLog({});
    TDVDTitleInfo info;
    const bool described = titles == 2 && DVDGetTitle(1, info);
    const test::CliRun list = cli(dir, "dvd titles '" + disc + "'");
    const test::CliRun rip =
        cli(dir, "dvd rip '" + disc + "' -t 2 -p 204 -o '" + dir.file("out") + "'");
    if (!c.backupToo) {
        EXPECT_TRUE(described) << DVDLastMessage();
        // The log says which file was damaged and how.
        const std::string note = "dvddec: " + disc + ": " + name + " ";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(note, 0) == 0 &&
                   line.find("; " + backup + " is read instead") != std::string::npos;
        })) << testing::PrintToString(lines);
        EXPECT_EQ(info.ChapterCount, 1);
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, kTitleListing);
        ASSERT_EQ(rip.status, 0) << rip.err;
        EXPECT_NEAR(test::ToneOf(dir.file("out") + "/DVD Title 2_(new).wav"), 440, 20);
    } else {
        EXPECT_FALSE(described);
        const std::string message = DVDLastMessage();
        for (const test::CliRun* run : {&list, &rip}) {
            EXPECT_EQ(run->status, 1) << run->err;
            EXPECT_TRUE(run->out.empty()) << run->out;
            const std::string why = name + " ";
            EXPECT_NE(run->err.find("cannot be read: " + why), std::string::npos) << run->err;
            EXPECT_NE(run->err.find(", and " + backup + " "), std::string::npos) << run->err;
        }
        EXPECT_NE(message.find("cannot be read: " + name + " "), std::string::npos) << message;
        EXPECT_NE(message.find(", and " + backup + " "), std::string::npos) << message;
    }
    // Listing another root closes the disc.
    EXPECT_EQ(DVDEnumTitle("/nonexistent/disc"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDiscTest,
    testing::Values(
        // The manager's file: cut inside its header, after it, inside a table; flipped in the
        // header's table pointers, in its first-play chain, in its title table.
        DamageCase{"VIDEO_TS.IFO", 0, -1, false, false},
        DamageCase{"VIDEO_TS.IFO", 100, -1, false, false},
        DamageCase{"VIDEO_TS.IFO", 2048, -1, false, false},
        DamageCase{"VIDEO_TS.IFO", 3000, -1, false, false},
        DamageCase{"VIDEO_TS.IFO", -1, 0xC0, false, false},
        DamageCase{"VIDEO_TS.IFO", -1, 1024, false, false},
        DamageCase{"VIDEO_TS.IFO", -1, 2048, false, false},
        DamageCase{"VIDEO_TS.IFO", 2048, -1, true, false},
        DamageCase{"VIDEO_TS.IFO", 3000, -1, true, false},
        DamageCase{"VIDEO_TS.IFO", -1, 0x80, true, false},
        DamageCase{"VIDEO_TS.IFO", -1, 2048, true, false},
        // A title set's file: cut after its header and inside its tables; flipped in the table
        // pointers, the chapter table, the program chain table and inside a program chain.
        DamageCase{"VTS_01_0.IFO", 2048, -1, false, false},
        DamageCase{"VTS_01_0.IFO", 3000, -1, false, false},
        DamageCase{"VTS_01_0.IFO", 5000, -1, false, false},
        DamageCase{"VTS_01_0.IFO", -1, 0xC0, false, false},
        DamageCase{"VTS_01_0.IFO", -1, 4096, false, false},
        DamageCase{"VTS_01_0.IFO", -1, 4288, false, false},
        DamageCase{"VTS_01_0.IFO", 3000, -1, true, false},
        DamageCase{"VTS_01_0.IFO", 5000, -1, true, false},
        DamageCase{"VTS_01_0.IFO", -1, 0xC0, true, false},
        DamageCase{"VTS_01_0.IFO", -1, 2048, true, false},
        DamageCase{"VTS_01_0.IFO", -1, 4288, true, false},
        // The same files inside the ISO image.
        DamageCase{"VIDEO_TS.IFO", -1, 0xC0, false, true},
        DamageCase{"VIDEO_TS.IFO", -1, 2048, false, true},
        DamageCase{"VTS_01_0.IFO", -1, 4096, false, true},
        DamageCase{"VIDEO_TS.IFO", -1, 0xC0, true, true},
        DamageCase{"VTS_01_0.IFO", -1, 4288, true, true}));

// Tables the library could read but that say something the disc does not hold: each edit of
// the IFO is a value a player can check against the disc.
// Where an edit of a table lies.
enum class TTablePart { Table, FirstChain, FirstChainsFirstCell };

struct WrongTableCase {
    const char* what;
    const char* file;
    std::size_t tablePointer; // the file offset of the header's 32-bit sector pointer
    TTablePart part;
    std::size_t offset; // inside that part
    std::string bytes;  // written there
    const char* phrase; // how the log names the fault
};

void PrintTo(const WrongTableCase& c, std::ostream* out) {
    *out << c.what;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

class WrongTableTest : public testing::TestWithParam<WrongTableCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries));
    }
};

// A plausible but wrong IFO is read from its sound BUP, as players do, and the log says so; with
// the same fault in the BUP the disc is read as before.
TEST_P(WrongTableTest, ASoundBackupIsReadInstead) {
    const WrongTableCase& c = GetParam();
    test::TempDir dir;
    const std::string disc = dir.file("disc");
    std::filesystem::copy(kDisc, disc, std::filesystem::copy_options::recursive);
    const std::string path = disc + "/VIDEO_TS/" + c.file;
    std::string bytes = test::ReadFile(path);
    std::size_t at = std::size_t{bigEndian(bytes, c.tablePointer, 4)} * 2048;
    if (c.part != TTablePart::Table) {
        at += bigEndian(bytes, at + 8 + 4, 4); // the first chain, after the table's header
    }
    if (c.part == TTablePart::FirstChainsFirstCell) {
        at += bigEndian(bytes, at + 0xE8, 2); // the chain's cell table
    }
    at += c.offset;
    bytes.replace(at, c.bytes.size(), c.bytes);
    test::WriteFile(path, bytes);

    std::vector<std::string> lines;
    TEngineLogger::GlobalLogger().SetOnLog([&](TMediaComponent*, std::uint32_t, TLogLevel,
                                               const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(DVDEnumTitle(disc), 2);
    TEngineLogger::GlobalLogger().SetOnLog({});
    const std::string backup = std::string(c.file).substr(0, std::strlen(c.file) - 3) + "BUP";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(c.phrase) != std::string::npos &&
               line.find(backup + " is read instead") != std::string::npos;
    })) << testing::PrintToString(lines);
    const test::CliRun list = cli(dir, "dvd titles '" + disc + "'");
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, kTitleListing);
    const test::CliRun rip =
        cli(dir, "dvd rip '" + disc + "' -t 1 -p 204 -o '" + dir.file("out") + "'");
    EXPECT_EQ(rip.status, 0) << rip.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrongTableTest,
    testing::Values(
        // The manager's title table (pointer at 0xC4): title 2 named as title 3 of its set.
        WrongTableCase{"a title its set does not hold", "VIDEO_TS.IFO", 0xC4, TTablePart::Table,
                       8 + 12 + 7, std::string(1, '\x03'),
                       "names title 3 of title set 1, which holds 2"},
        // The title set's program chain table (pointer at 0xCC): the first chain's first cell
        // starting and ending far past the set's video; the first chain's program count 0.
        WrongTableCase{"a first cell past the video", "VTS_01_0.IFO", 0xCC,
                       TTablePart::FirstChainsFirstCell, 8,
                       std::string("\x00\xF0\x00\x00\x00\xF0\x00\x00\x00\xF0\x00\x00"
                                   "\x00\xF0\x00\x00",
                                   16),
                       "past the title set's video"},
        WrongTableCase{"a chain without programs", "VTS_01_0.IFO", 0xCC, TTablePart::FirstChain,
                       2, std::string(1, '\x00'), "with cells but no programs"}));

// The sound copies of a damaged disc's tables are gathered in the temporary folder; without
// one the disc is refused with that reason.
TEST_F(DVDTest, ADamagedDiscWithoutATemporaryFolderIsRefused) {
    test::TempDir dir;
    const test::ScopedEnv temporary("TMPDIR", dir.file("missing"));
    const std::string disc = damagedDisc(dir, DamageCase{"VIDEO_TS.IFO", 2048, -1, false, false});
    EXPECT_EQ(DVDEnumTitle(disc), 0);
    EXPECT_EQ(DVDLastMessage(), disc + ": the sound copies of its information files could not be "
                                       "gathered in the temporary folder");
}

TEST(DVDCliTest, ADiscThatFailsPartWayIsReportedAndKeepsWhatWasRead) {
    test::TempDir dir;
    // The first half of the ISO image: title 1 is whole, title 2 breaks off.
    const std::string image = test::ReadFile(kDisc + ".iso");
    test::WriteFile(dir.file("half.iso"), image.substr(0, image.size() / 2));
    const std::string out = dir.file("out");
    const test::CliRun whole =
        cli(dir, "dvd rip '" + dir.file("half.iso") + "' -t 1 -p 204 -o '" + out + "'");
    EXPECT_EQ(whole.status, 0) << whole.err;
    const test::CliRun broken =
        cli(dir, "dvd rip '" + dir.file("half.iso") + "' -t 2 -p 204 -o '" + out + "'");
    EXPECT_EQ(broken.status, 1);
    // The user's name of the title, where the read failed, and that what was read is kept.
    const std::string lead = "kestrel-cli: read error at 0:0";
    const std::string rest = " of DVD Title 2 in " + dir.file("half.iso") +
                             "; the partial output is kept: " + out + "/DVD Title 2_(new).wav\n";
    const std::size_t at = broken.err.find(lead);
    ASSERT_NE(at, std::string::npos) << broken.err;
    EXPECT_EQ(broken.err.substr(at + lead.size() + 1, rest.size()), rest) << broken.err;
    EXPECT_EQ(broken.err.find("opendvd:"), std::string::npos) << broken.err;
    const std::string duration =
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + out +
                   "/DVD Title 2_(new).wav'");
    ASSERT_FALSE(duration.empty());
    EXPECT_GT(std::stod(duration), 0.1);
    EXPECT_LT(std::stod(duration), 1.9);
}

// The grey level inside the subpicture's white bar, over a blue column of the test picture, in
// the 640x480 letterboxed picture of profile 104.
int barLuma(const std::string& path, double seconds) {
    const std::string pixel =
        RunCommand("ffmpeg -v error -ss " + std::to_string(seconds) + " -i '" + path +
                   "' -vf format=gray,crop=1:1:280:410 -frames:v 1 -f rawvideo -pix_fmt gray -");
    return pixel.size() == 1 ? static_cast<unsigned char>(pixel[0]) : -1;
}

TEST(DVDCliTest, ChosenSubtitlesAreDrawnIntoThePicture) {
    test::TempDir dir;
    const std::string out = dir.file("out");
    const test::CliRun plain = cli(dir, "dvd rip '" + kDisc + "' -p 104 -o '" + out + "'");
    const test::CliRun burnt = cli(dir, "dvd rip '" + kDisc + "' -s 32 -p 104 -o '" + out + "'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(burnt.status, 0) << burnt.err;
    const std::string burntPath = burnt.out.substr(0, burnt.out.size() - 1);
    const std::string plainPath = plain.out.substr(0, plain.out.size() - 1);
    EXPECT_GT(barLuma(burntPath, 1.5), 230);
    EXPECT_LT(barLuma(plainPath, 1.5), 100);
    // Outside its display time the picture is untouched.
    EXPECT_NEAR(barLuma(burntPath, 0.5), barLuma(plainPath, 0.5), 8);
    EXPECT_NEAR(barLuma(burntPath, 2.5), barLuma(plainPath, 2.5), 8);
}

TEST_F(DVDTest, ChapterLengthsAddUpToTheTitle) {
    ASSERT_EQ(DVDEnumTitle(kDisc), 2);
    TDVDTitleInfo info;
    ASSERT_TRUE(DVDGetTitle(0, info));
    const std::vector<double> lengths = DVDChapterLengths(0);
    ASSERT_EQ(lengths.size(), 3u);
    double sum = 0;
    for (const double seconds : lengths) {
        // One-second chapters, moved to whole groups of pictures.
        EXPECT_GT(seconds, 0.4);
        EXPECT_LT(seconds, 1.6);
        sum += seconds;
    }
    EXPECT_NEAR(sum, info.LengthSeconds, 0.05);
    EXPECT_EQ(DVDChapterLengths(1).size(), 1u);
    EXPECT_TRUE(DVDChapterLengths(7).empty());
}

// The figures of a --progress=json line: "percent" of the last progress line.
double lastPercent(const std::string& json) {
    double percent = -1;
    std::size_t line = 0;
    while ((line = json.find("{\"state\":\"progress\"", line)) != std::string::npos) {
        const std::size_t field = json.find("\"percent\":", line);
        percent = std::stod(json.substr(field + 10));
        ++line;
    }
    return percent;
}

// Progress counts against the chosen chapters: the last report is at 100 %, not at the part of
// the whole title that the chapters are.
TEST(DVDCliTest, AChapterRangesProgressCountsAgainstTheRange) {
    for (const char* chapters : {"1-1", "2-3", "1-3"}) {
        test::TempDir dir;
        const test::CliRun run =
            cli(dir, "dvd rip '" + kDisc + "' -c " + chapters + " -p 204 --progress=json -o '" +
                         dir.file("out") + "'");
        ASSERT_EQ(run.status, 0) << chapters << ": " << run.err;
        EXPECT_EQ(lastPercent(run.out), 100.0) << chapters << ": " << run.out;
    }
}

// The bar of the subpicture over the 640x480 picture of profile 104 in the first pictures.
std::vector<int> firstBarLumas(const std::string& path, int pictures) {
    const std::string pixels =
        RunCommand("ffmpeg -v error -i '" + path + "' -vf format=gray,crop=1:1:280:410 -frames:v " +
                   std::to_string(pictures) + " -f rawvideo -pix_fmt gray -");
    return std::vector<int>(pixels.begin(), pixels.end());
}

// The disc's subtitle shows from 0.3 s to 2.6 s: a rip of chapters 2 to 3 starts inside it. It
// is drawn from the first picture on, and gone again where the title had it end.
TEST(DVDCliTest, ASubtitleOnScreenWhereTheRangeStartsIsDrawn) {
    test::TempDir dir;
    const std::string disc = test::MediaPath("dvd-longsub");
    const std::string out = dir.file("out");
    const test::CliRun burnt =
        cli(dir, "dvd rip '" + disc + "' -c 2-3 -s 32 -p 104 -o '" + out + "'");
    const test::CliRun plain = cli(dir, "dvd rip '" + disc + "' -c 2-3 -p 104 -o '" + out + "'");
    ASSERT_EQ(burnt.status, 0) << burnt.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string burntPath = burnt.out.substr(0, burnt.out.size() - 1);
    const std::string plainPath = plain.out.substr(0, plain.out.size() - 1);
    const std::vector<int> drawn = firstBarLumas(burntPath, 3);
    ASSERT_EQ(drawn.size(), 3u);
    for (const int luma : drawn) {
        EXPECT_GT(static_cast<unsigned char>(luma), 230);
    }
    for (const int luma : firstBarLumas(plainPath, 3)) {
        EXPECT_LT(static_cast<unsigned char>(luma), 100);
    }
    // The range ends with the title at 3 s; its last tenths are past the subtitle's end.
    const double seconds = std::stod(RunCommand(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + burntPath + "'"));
    EXPECT_NEAR(barLuma(burntPath, seconds - 0.2), barLuma(plainPath, seconds - 0.2), 8);
    // Without a chapter range the subtitle comes from the title's own packets, as ever.
    const test::CliRun whole = cli(dir, "dvd rip '" + disc + "' -s 32 -p 104 -o '" + out + "'");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string wholePath = whole.out.substr(0, whole.out.size() - 1);
    const test::CliRun wholePlain = cli(dir, "dvd rip '" + disc + "' -p 104 -o '" + out + "'");
    ASSERT_EQ(wholePlain.status, 0) << wholePlain.err;
    const std::string wholePlainPath = wholePlain.out.substr(0, wholePlain.out.size() - 1);
    EXPECT_GT(barLuma(wholePath, 1.5), 230);
    // Before the subtitle starts the picture is the title's own.
    EXPECT_NEAR(barLuma(wholePath, 0.1), barLuma(wholePlainPath, 0.1), 8);
}

} // namespace
} // namespace kestrel
