// The logger: level mapping, filtering, line assembly per thread, prefixes and hand-over to the
// main thread.
#include "engine/media/EngineLogger.h"
#include "common/MainThreadDispatcher.h"
#include "common/NumberText.h"
#include "engine/media/EngineException.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>
#include <vector>

namespace kestrel {
namespace {

// One captured log event: the thread id handed to the handler, the level it arrived at, and the
// text of the finished line.
struct Line {
    std::uint32_t threadId;
    TLogLevel level;
    std::string text;
};

// Collects the logger's events; the libraries are loaded so their own log output arrives too.
class EngineLoggerTest : public testing::Test {
protected:
    // The avutil library must be loaded so that av_log calls in the tests reach this logger; the
    // handler takes the mutex because some tests log from a second thread.
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLib(TLibraries::LibAVUtil)) << LibraryLoader().LastError();
        logger().SetLogLevel(TLogLevel::llInfo);
        logger().SetTriggerEventInMainThread(true);
        logger().SetOnLog([this](TMediaComponent*, std::uint32_t id, TLogLevel level,
                                 const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({id, level, text});
        });
    }
    // The logger is one global instance, so the handler that points into this fixture must be
    // removed and the level reset; otherwise the next test would log into a destroyed object.
    void TearDown() override {
        logger().SetOnLog(nullptr);
        logger().SetLogLevel(TLogLevel::llInfo);
    }

    static TEngineLogger& logger() { return TEngineLogger::GlobalLogger(); }

    // Returns a copy taken under the lock, so callers can sort or index it while other threads may
    // still log.
    std::vector<std::string> texts() {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> result;
        for (const Line& line : m_lines) {
            result.push_back(line.text);
        }
        return result;
    }

    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

// The reverse mapping rounds down to the nearest named level: 31 lies between warning (24) and
// info (32), so it gives warning; 47 gives verbose; anything at or below -8 is quiet; 56 gives
// debug.
TEST(LogLevelMappingTest, BothWays) {
    EXPECT_EQ(LibraryLogLevel(TLogLevel::llQuiet), -8);
    EXPECT_EQ(LibraryLogLevel(TLogLevel::llPanic), 0);
    EXPECT_EQ(LibraryLogLevel(TLogLevel::llInfo), 32);
    EXPECT_EQ(LibraryLogLevel(TLogLevel::llDebug), 48);
    const std::vector<std::pair<int, TLogLevel>> reverse{
        {-9, TLogLevel::llQuiet},   {-8, TLogLevel::llQuiet},  {0, TLogLevel::llPanic},
        {8, TLogLevel::llFatal},    {16, TLogLevel::llError},  {24, TLogLevel::llWarning},
        {31, TLogLevel::llWarning}, {32, TLogLevel::llInfo},   {40, TLogLevel::llVerbose},
        {47, TLogLevel::llVerbose}, {48, TLogLevel::llDebug},  {56, TLogLevel::llDebug}};
    for (const auto& [library, level] : reverse) {
        EXPECT_EQ(LogLevelFromLibrary(library), level) << library;
    }
}

// Names match in any letter case, and numbers are read as library levels, so "40" gives verbose
// and "-8" gives quiet.
TEST_F(EngineLoggerTest, SetLevelByName) {
    const std::vector<std::pair<const char*, TLogLevel>> cases{
        {"WARNING", TLogLevel::llWarning}, {"40", TLogLevel::llVerbose},
        {"-8", TLogLevel::llQuiet},        {"debug", TLogLevel::llDebug},
        {"Quiet", TLogLevel::llQuiet},     {"error", TLogLevel::llError},
        {"info", TLogLevel::llInfo}};
    for (const auto& [name, level] : cases) {
        logger().SetLevelByName(name);
        EXPECT_EQ(logger().LogLevel(), level) << name;
    }
    // The libraries follow the logger's level.
    logger().SetLevelByName("error");
    EXPECT_EQ(av().util.av_log_get_level(), 16);
    // A text that is neither a level name nor a number falls through to integer parsing, whose
    // ConvertError reaches the caller unchanged.
    try {
        logger().SetLevelByName("loud");
        FAIL() << "no error for a level that is neither a name nor a number";
    } catch (const ConvertError& error) {
        EXPECT_STREQ(error.what(), "'loud' is not a valid integer value");
    }
}

// Verbose lines pass at the error level although info lines do not, and once the level is quiet,
// only a line logged at llQuiet itself still gets through; LogFmt formats printf-style before
// filtering.
TEST_F(EngineLoggerTest, VerboseLinesPassUnlessQuiet) {
    logger().SetLogLevel(TLogLevel::llError);
    logger().Log(nullptr, TLogLevel::llVerbose, "report line");
    logger().Log(nullptr, TLogLevel::llInfo, "dropped");
    logger().Log(nullptr, TLogLevel::llError, "error line");
    logger().SetLogLevel(TLogLevel::llQuiet);
    logger().Log(nullptr, TLogLevel::llVerbose, "dropped when quiet");
    logger().LogFmt(nullptr, TLogLevel::llQuiet, "task %d ended", 3);
    EXPECT_EQ(texts(), (std::vector<std::string>{"report line", "error line", "task 3 ended"}));
}

// Library text is buffered until a newline, so "abc" plus "def\nghi\n" yields "abcdef" and "ghi";
// the debug message is dropped because the level is info.
TEST_F(EngineLoggerTest, LibraryLinesAreAssembledAcrossMessages) {
    av().util.av_log(nullptr, AV_LOG_INFO, "abc");
    av().util.av_log(nullptr, AV_LOG_INFO, "def\nghi\n");
    av().util.av_log(nullptr, AV_LOG_DEBUG, "above the level\n");
    EXPECT_EQ(texts(), (std::vector<std::string>{"abcdef", "ghi"}));
    EXPECT_EQ(m_lines[0].level, TLogLevel::llInfo);
}

// The promises force the order a1, b1, a2, so both threads have a half line pending at once;
// per-thread buffers must keep them apart.
TEST_F(EngineLoggerTest, LinesOfTwoThreadsStayWhole) {
    std::promise<void> firstHalf;
    std::promise<void> otherHalf;
    std::thread other([&] {
        firstHalf.get_future().wait();
        av().util.av_log(nullptr, AV_LOG_WARNING, "b1 ");
        otherHalf.set_value();
        av().util.av_log(nullptr, AV_LOG_WARNING, "b2\n");
    });
    av().util.av_log(nullptr, AV_LOG_WARNING, "a1 ");
    firstHalf.set_value();
    otherHalf.get_future().wait();
    av().util.av_log(nullptr, AV_LOG_WARNING, "a2\n");
    other.join();
    auto lines = texts();
    // Which whole line is delivered first depends on scheduling, so the texts are sorted before
    // comparing.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"a1 a2", "b1 b2"}));
}

// The library asks item_name for the name shown in the prefix, which is why "tester" appears
// rather than the class name "Tester".
const char* testerName(void*) {
    return "tester";
}

// av_log reads an AVClass pointer from the start of its context, so any struct whose first member
// is that pointer serves as a context; the prefix shows the item name and the context's address in
// 16 hex digits.
TEST_F(EngineLoggerTest, MessagesWithAContextArePrefixed) {
    AVClass avClass{};
    avClass.class_name = "Tester";
    avClass.item_name = testerName;
    avClass.version = LIBAVUTIL_VERSION_INT;
    struct {
        const AVClass* avClass;
    } object{&avClass};
    av().util.av_log(&object, AV_LOG_ERROR, "broken\n");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_TRUE(std::regex_match(texts()[0], std::regex(R"(\[tester @ [0-9A-F]{16}\]broken)")))
        << texts()[0];
}

// The worker's Log call blocks until the main thread pumps the dispatcher and runs the handler, so
// returned becomes true only after the handler has run on the main thread.
TEST_F(EngineLoggerTest, HandlerRunsOnTheMainThreadWhileTheWorkerWaits) {
    TQueueDispatcher dispatcher;
    SetMainThreadDispatcher(&dispatcher);
    const auto mainThread = std::this_thread::get_id();
    std::thread::id handlerThread;
    std::atomic<bool> returned{false};
    logger().SetOnLog([&](TMediaComponent*, std::uint32_t, TLogLevel, const std::string&) {
        handlerThread = std::this_thread::get_id();
    });
    std::thread worker([&] {
        logger().Log(nullptr, TLogLevel::llError, "from the worker");
        returned = true;
    });
    EXPECT_TRUE(dispatcher.pumpUntil([&] { return returned.load(); }, std::chrono::seconds(10)));
    worker.join();
    SetMainThreadDispatcher(nullptr);
    EXPECT_EQ(handlerThread, mainThread);
}

// Calling logger() first makes sure the global instance exists, so constructing another one must
// throw.
TEST_F(EngineLoggerTest, OnlyOneInstance) {
    logger(); // the global instance exists
    try {
        TEngineLogger second;
        FAIL() << "a second logger was created";
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "Allow creating only one instance of TEngineLogger.");
    }
}

} // namespace
} // namespace kestrel
