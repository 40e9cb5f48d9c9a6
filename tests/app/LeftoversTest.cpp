// What a killed run left is removed by the next start; what a live run holds is kept.
#include "app/Leftovers.h"
#include "common/FileAccess.h"
#include "session/OutputNaming.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

void age(const std::string& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
}

// A child process claims the name and is killed, or stays alive, holding its claim.
pid_t claimInChild(const std::string& folder, const int (&ready)[2]) {
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string name = ClaimOutputNameIn(folder, "/v/clip.avi", ".mp4");
        age(name + ".part");
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(ready[0], &byte, 1);
    return child;
}

TEST(LeftoversTest, AKilledRunsLeftoversGoAndALiveRunsStay) {
    test::TempDir dir;
    test::ScopedEnv temporary("TMPDIR", dir.file("tmp"));
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("tmp"));
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const pid_t dead = claimInChild(dir.file("out"), pipes);
    ::kill(dead, SIGKILL);
    ::waitpid(dead, nullptr, 0);
    const pid_t live = claimInChild(dir.file("out"), pipes);

    // Files like ours that are not ours, or too young to judge, stay too.
    struct Case {
        std::string path;
        bool removed;
    };
    const std::vector<Case> cases{
        {dir.file("out/clip_(new).mp4.part"), true},    // the killed run's
        {dir.file("out/clip_(new_1).mp4.part"), false}, // the live run's
        {dir.file("out/movie.mp4.part"), false},        // a browser's download
        {dir.file("tmp/kestrel-dvd-Ab12Cd"), true},
        {dir.file("tmp/kestrel-dvd-young1"), false},
        {dir.file("tmp/other-dvd-Ab12Cd"), false},
    };
    for (const char* name : {"out/movie.mp4.part"}) {
        test::WriteFile(dir.file(name), "x");
        age(dir.file(name));
    }
    for (const char* name : {"tmp/kestrel-dvd-Ab12Cd", "tmp/other-dvd-Ab12Cd"}) {
        fs::create_directories(dir.file(name) + "/VIDEO_TS");
        age(dir.file(name));
    }
    fs::create_directories(dir.file("tmp/kestrel-dvd-young1"));

    const std::vector<std::string> removed = RemoveDeadRunLeftovers(dir.file("out"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!PathEntryExists(c.path), c.removed);
        EXPECT_EQ(std::count(removed.begin(), removed.end(), c.path), c.removed ? 1 : 0);
    }
    EXPECT_EQ(removed.size(), 2u);
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ::close(pipes[0]);
    ::close(pipes[1]);
    // Once that run is gone too, its claim goes.
    EXPECT_EQ(RemoveDeadRunLeftovers(dir.file("out")),
              std::vector<std::string>{dir.file("out/clip_(new_1).mp4.part")});
}

} // namespace
} // namespace kestrel
