// Run-time loading of the media libraries: file names, sets, failures and their messages.
#include "engine/media/LibraryLoader.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/MediaApi.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrel {
namespace {

using test::TempDir;
using test::WriteFile;

// Every test starts and ends with nothing loaded and no library folder.
class LibraryLoaderTest : public testing::Test {
protected:
    // Reset runs on both sides of each test, so a folder or a load left by one test cannot change
    // the next one's result.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Clears the folder override and unloads the player set.
    static void reset() {
        LibraryLoader().SetLibraryPath("");
        LibraryLoader().UnloadLibs(kPlayerLibraries);
    }
};

// Each name is the library's base name, ".so." and the major version of the headers built against.
// SDL carries its own naming.
TEST(LibFileNameTest, NamesCarryTheMajorVersionOfTheHeaders) {
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibAVCodec), "libavcodec.so.59");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibAVFormat), "libavformat.so.59");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibAVUtil), "libavutil.so.57");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibAVFilter), "libavfilter.so.8");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibSwScale), "libswscale.so.6");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibSwResample), "libswresample.so.4");
    EXPECT_EQ(TLibraryLoader::LibFileName(TLibraries::LibSDL), "libSDL2-2.0.so.0");
}

// No folder is set, so the system's search finds the files. SDL is not part of the engine set.
TEST_F(LibraryLoaderTest, EngineSetLoadsFromTheSystem) {
    TLibraryLoader& loader = LibraryLoader();
    ASSERT_TRUE(loader.LoadLibs(kEngineLibraries)) << loader.LastError();
    EXPECT_TRUE(loader.AreLibsLoaded(kEngineLibraries));
    EXPECT_FALSE(loader.IsLibLoaded(TLibraries::LibSDL));
    // AV_VERSION_MAJOR takes the major number out of the packed version the loaded library
    // reports, so a library that does not match the headers fails here.
    EXPECT_EQ(AV_VERSION_MAJOR(av().codec.avcodec_version()), LIBAVCODEC_VERSION_MAJOR);
    EXPECT_NE(av().filter.avfilter_get_by_name("scale"), nullptr);

    // Unloading clears the resolved function pointers as well as the loaded flags.
    loader.UnloadLibs(kEngineLibraries);
    EXPECT_FALSE(loader.IsLibLoaded(TLibraries::LibAVCodec));
    EXPECT_EQ(av().codec.avcodec_open2, nullptr);
}

TEST_F(LibraryLoaderTest, LoadingTwiceOpensNothingAgain) {
    TEngineLogger& logger = TEngineLogger::GlobalLogger();
    int loadedLines = 0;
    // Counts only lines starting with "Loaded ", which are logged at debug level; hence the level
    // change below.
    logger.SetOnLog([&](TMediaComponent*, std::uint32_t, TLogLevel, const std::string& line) {
        loadedLines += line.rfind("Loaded ", 0) == 0 ? 1 : 0;
    });
    logger.SetLogLevel(TLogLevel::llDebug);
    ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries));
    // The first call logs six such lines. The second call logs none and leaves the pointers as
    // they were.
    EXPECT_EQ(loadedLines, 6);
    const auto open = av().codec.avcodec_open2;
    ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries));
    EXPECT_EQ(loadedLines, 6);
    EXPECT_EQ(av().codec.avcodec_open2, open);
    // The logger is global, so its level and callback are put back for the tests that follow.
    logger.SetLogLevel(TLogLevel::llInfo);
    logger.SetOnLog(nullptr);
}

TEST_F(LibraryLoaderTest, UnloadableFileInTheFolderFailsTheWholeSet) {
    TempDir folder;
    // A file with the right name that is not a shared object. Because it is present in the folder,
    // it is tried instead of the system copy, and it fails the whole set.
    const std::string bad = folder.file("libswscale.so.6");
    WriteFile(bad, "this is not a shared object");
    TLibraryLoader& loader = LibraryLoader();
    loader.SetLibraryPath(folder.path());
    EXPECT_FALSE(loader.LoadLibs(kEngineLibraries));
    EXPECT_EQ(loader.LastError().rfind("Load library " + bad + " error: ", 0), 0u)
        << loader.LastError();
    // When one member fails, no member of the set stays loaded, including those loaded before it.
    for (TLibraries lib : kEngineLibraries) {
        EXPECT_FALSE(loader.IsLibLoaded(lib)) << TLibraryLoader::LibFileName(lib);
    }
}

TEST_F(LibraryLoaderTest, FolderWithoutTheFileFallsBackToTheSystem) {
    TLibraryLoader& loader = LibraryLoader();
    // The folder does not exist, so the loader falls back to the system search and the load
    // succeeds.
    loader.SetLibraryPath("/nonexistent/LibAV");
    EXPECT_TRUE(loader.LoadLib(TLibraries::LibAVUtil)) << loader.LastError();
}

TEST_F(LibraryLoaderTest, MissingFunctionIsNamedWithItsLibrary) {
    TLibraryLoader& loader = LibraryLoader();
    // The stub library lacks sws_getCachedContext. The message names the symbol and the file,
    // joined by "@".
    loader.SetLibraryPath(KESTREL_STUB_MISSING_FUNCTION_DIR);
    EXPECT_FALSE(loader.LoadLib(TLibraries::LibSwScale));
    EXPECT_EQ(loader.LastError().rfind(
                  "Load function sws_getCachedContext@libswscale.so.6 error: ", 0),
              0u)
        << loader.LastError();
    EXPECT_FALSE(loader.IsLibLoaded(TLibraries::LibSwScale));
    // Another function of the same library is also null, so nothing resolved from the failed
    // library is kept.
    EXPECT_EQ(av().scale.sws_getContext, nullptr);
}

TEST_F(LibraryLoaderTest, MissingVariableIsNamedWithItsLibrary) {
    TLibraryLoader& loader = LibraryLoader();
    loader.SetLibraryPath(KESTREL_STUB_MISSING_VARIABLE_DIR);
    EXPECT_FALSE(loader.LoadLib(TLibraries::LibSwResample));
    EXPECT_EQ(loader.LastError().rfind("Load variable swr_ffversion@libswresample.so.4 error: ",
                                       0),
              0u)
        << loader.LastError();
    EXPECT_FALSE(loader.IsLibLoaded(TLibraries::LibSwResample));
}

// An empty set is an argument error for each of the three set calls, not a trivial success.
TEST_F(LibraryLoaderTest, EmptySetsAreRefused) {
    EXPECT_THROW(LibraryLoader().LoadLibs({}), std::invalid_argument);
    EXPECT_THROW(LibraryLoader().AreLibsLoaded({}), std::invalid_argument);
    EXPECT_THROW(LibraryLoader().UnloadLibs({}), std::invalid_argument);
}

} // namespace
} // namespace kestrel
