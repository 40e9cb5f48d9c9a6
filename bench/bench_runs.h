// Running the benchmarks' child processes and telling their figures.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel::bench {

struct Run {
    double seconds;
    long peakKiB;
    double cpuSeconds; // user and system, all threads
};

// Runs the command to its end, its output in /tmp/kestrel-bench-child.log; a failed run ends
// the benchmark.
Run runChild(const std::vector<std::string>& arguments);

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The three load averages of /proc/loadavg.
std::string loadAverage();

// The figures of one side of a comparison over all its runs.
struct Side {
    std::vector<double> seconds;
    std::vector<long> peakKiB;
    std::vector<double> cpuSeconds;
    void add(const Run& run) {
        seconds.push_back(run.seconds);
        peakKiB.push_back(run.peakKiB);
        cpuSeconds.push_back(run.cpuSeconds);
    }
};

void printPair(const char* what, int run, const Run& ours, const Run& theirs, double ratio);
void printSummary(const char* what, const Side& ours, const Side& theirs,
                  const std::vector<double>& ratios);

} // namespace kestrel::bench
