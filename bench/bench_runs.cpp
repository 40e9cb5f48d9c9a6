// Running the benchmarks' child processes and telling their figures.
#include "bench_runs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel::bench {
namespace {

// Each child opens the log with O_TRUNC, so it holds only the latest run's output, which is the
// failing one when the benchmark stops.
constexpr char kChildLog[] = "/tmp/kestrel-bench-child.log";

} // namespace

// The child's output goes to the log when the log can be opened, and otherwise stays on the
// parent's streams. execvp searches PATH, and a program that cannot start exits 127, which counts
// as a failure.
Run runChild(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Progress lines and messages go to a file of their own, read when a run fails.
        const int log = ::open(kChildLog, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            ::close(log);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Wall time covers the fork, the whole run and the reaping. wait4 also fills the child's
    // usage, whose ru_maxrss Linux reports in KiB.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A non-zero status or a death by signal ends the whole benchmark with 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s (its output is in %s)\n", arguments.front().c_str(),
                     kChildLog);
        std::exit(1);
    }
    const auto cpu = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return {seconds, usage.ru_maxrss, cpu(usage.ru_utime) + cpu(usage.ru_stime)};
}

std::string loadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    char line[128] = "?";
    if (file != nullptr) {
        if (std::fgets(line, sizeof line, file) == nullptr) {
            line[0] = '\0';
        }
        std::fclose(file);
    }
    std::string text(line);
    // The three averages only.
    std::size_t end = 0;
    // The third space ends the averages. In "0.52 0.48 0.40 1/345 6789" the spaces sit at 4, 9 and
    // 14, giving "0.52 0.48 0.40". With fewer spaces find gives npos and the whole text, "?"
    // included, is kept.
    for (int i = 0; i < 3 && end != std::string::npos; ++i) {
        end = text.find(' ', end + 1);
    }
    return text.substr(0, end);
}

void printPair(const char* what, int run, const Run& ours, const Run& theirs, double ratio) {
    std::printf("%s run %d: kestrel %.2f s (cpu %.2f s) %ld KiB, ffmpeg %.2f s (cpu %.2f s) %ld "
                "KiB, ratio %.3f\n",
                what, run, ours.seconds, ours.cpuSeconds, ours.peakKiB, theirs.seconds,
                theirs.cpuSeconds, theirs.peakKiB, ratio);
    std::fflush(stdout);
}

void printSummary(const char* what, const Side& ours, const Side& theirs,
                  const std::vector<double>& ratios) {
    // This median takes the element at size/2, the upper middle for an even count.
    const long ourPeak = median(ours.peakKiB);
    const long theirPeak = median(theirs.peakKiB);
    std::printf("%s: median time ratio %.3f; median cpu kestrel %.2f s, ffmpeg %.2f s; median "
                "peak memory kestrel %ld KiB, ffmpeg %ld KiB (ratio %.2f)\n",
                what, median(ratios), median(ours.cpuSeconds), median(theirs.cpuSeconds), ourPeak,
                theirPeak, static_cast<double>(ourPeak) / static_cast<double>(theirPeak));
}

} // namespace kestrel::bench
