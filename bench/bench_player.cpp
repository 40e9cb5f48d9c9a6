// The preview player's figures: time from Open to the first picture, CPU time per second of
// playback against ffplay in the same window size, and A/V drift against the audio played.
//
//   kestrel-bench-player open CLIP [RUNS]             median time from Open to the first picture
//   kestrel-bench-player play CLIP SECONDS            plays in a 720x480 widget (used by compare)
//   kestrel-bench-player compare-cpu CLIP SECONDS [RUNS]
//                                                     alternate with ffplay, CPU s per second
//   kestrel-bench-player drift CLIP                   shown PTS minus the audio heard
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "player/MediaPlayer.h"
#include "ui/VideoWidget.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's order is kept. An even count averages the two middle values: {4,
// 1, 3, 2} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Loads the player's libraries and turns the engine's logging down to errors only, so log lines
// don't mix with the figures.
bool loadLibraries() {
    if (!LibraryLoader().LoadLibs(kPlayerLibraries)) {
        std::fprintf(stderr, "%s\n", LibraryLoader().LastError().c_str());
        return false;
    }
    TEngineLogger::GlobalLogger().SetLogLevel(TLogLevel::llError);
    return true;
}

// Notes when pictures arrive, on the display thread.
class TTimingSurface : public IVideoSurface {
public:
    using THandler = std::function<void(const TVideoPicture&)>;
    explicit TTimingSurface(THandler handler) : m_handler(std::move(handler)) {}
    void Present(TVideoPicturePtr picture) override { m_handler(*picture); }
    TSurfaceSize Size() const override { return {720, 480}; }

private:
    THandler m_handler;
};

// Each run opens the clip, blocks until the surface gets its first picture, then stops the player
// again. The wait's predicate keeps a spurious wakeup from ending the wait early, and `first` is
// cleared before each Open.
int openTimes(const char* clip, int runs) {
    if (!loadLibraries()) {
        return 1;
    }
    std::mutex mutex;
    std::condition_variable shown;
    bool first = false;
    TTimingSurface surface([&](const TVideoPicture&) {
        {
            std::lock_guard lock(mutex);
            first = true;
        }
        shown.notify_all();
    });
    TMediaPlayer player;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        first = false;
        const auto start = Clock::now();
        if (!player.Open(clip, &surface, false)) {
            std::fprintf(stderr, "%s\n", player.LastError().c_str());
            return 1;
        }
        {
            std::unique_lock lock(mutex);
            shown.wait(lock, [&] { return first; });
        }
        times.push_back(secondsSince(start) * 1000);
        std::printf("open %d: %.1f ms\n", run + 1, times.back());
        player.Stop(true);
    }
    std::printf("median time from Open to the first picture: %.1f ms\n", median(times));
    return 0;
}

// QApplication must exist before the widget. The timer stops the player after SECONDS and quits
// the loop, so exec returns 0 unless loading or Open failed first.
int play(int argc, char** argv, const char* clip, double seconds) {
    QApplication application(argc, argv);
    if (!loadLibraries()) {
        return 1;
    }
    TVideoWidget widget;
    widget.resize(720, 480);
    widget.show();
    TMediaPlayer player;
    widget.SetPlayer(&player);
    if (!player.Open(clip, &widget, false)) {
        std::fprintf(stderr, "%s\n", player.LastError().c_str());
        return 1;
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), &application, [&] {
        player.Stop(true);
        application.quit();
    });
    return application.exec();
}

// Runs the command, waits, and gives its CPU seconds (user + system) per second of wall time.
double cpuPerSecond(const std::vector<std::string>& command) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    // The child sends stdout to /dev/null but keeps stderr; it exits with 127 when the program
    // cannot be started.
    if (child == 0) {
        std::vector<char*> arguments;
        for (const std::string& argument : command) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(arguments[0], arguments.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall = secondsSince(start);
    // wait4 gives this child's own usage. With user 1 s 500000 us and system 0 s 200000 us, cpu is
    // 1 + 0.7 = 1.7 s; over 10 s of wall time the result is 0.17.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A failed command is only reported; its figure still enters the medians.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", command[0].c_str());
    }
    return cpu / wall;
}

int compareCpu(const char* self, const char* clip, double seconds, int runs) {
    // std::to_string writes six decimals, so 10 becomes "10.000000" for both `play` and ffplay's
    // -t.
    const std::string length = std::to_string(seconds);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(cpuPerSecond({self, "play", clip, length}));
        theirs.push_back(cpuPerSecond({"ffplay", "-hide_banner", "-loglevel", "error", "-x", "720",
                                       "-y", "480", "-autoexit", "-t", length, clip}));
        std::printf("run %d: Kestrel %.3f, ffplay %.3f CPU s per s\n", run + 1, ours.back(),
                    theirs.back());
    }
    std::printf("median CPU seconds per second: Kestrel %.3f, ffplay %.3f\n", median(ours),
                median(theirs));
    return 0;
}

// The audio goes through SDL's disk driver into a pipe read here, so the bytes taken out of the
// pipe are the audio played; its first non-zero sample is the start of the audio stream.
int drift(const char* clip) {
    // Uses a named pipe unique to this process. The SDL variables are set before the libraries
    // load and the player opens its audio, so the played audio is written into the pipe.
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("kestrel-drift-" + std::to_string(::getpid())))
            .string();
    ::mkfifo(fifo.c_str(), 0600);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
    if (!loadLibraries()) {
        return 1;
    }
    // Audio is taken as 48 kHz, two channels, two bytes per sample: 192000 bytes per second.
    constexpr double kBytesPerSecond = 48000.0 * 2 * 2;
    std::atomic<double> audioStartedAt{-1};
    std::atomic<double> bytesAfterStart{0};
    const auto origin = Clock::now();
    std::thread reader([&] {
        // Opening a FIFO for reading blocks until a writer opens it. read returns 0 once the
        // writer closes, which ends the loop.
        const int file = ::open(fifo.c_str(), O_RDONLY);
        std::vector<std::int16_t> buffer(4096);
        for (;;) {
            const ssize_t n = ::read(file, buffer.data(), buffer.size() * 2);
            if (n <= 0) {
                break;
            }
            std::size_t from = 0;
            if (audioStartedAt < 0) {
                // Until sound starts, leading zero samples are skipped and a buffer of only zeros
                // is dropped whole. The start time is taken at the first non-zero sample.
                while (from < static_cast<std::size_t>(n) / 2 && buffer[from] == 0) {
                    ++from;
                }
                if (from == static_cast<std::size_t>(n) / 2) {
                    continue;
                }
                audioStartedAt = secondsSince(origin);
            }
            // Only the bytes from that sample on count: with n = 8192 and from = 1000, 8192 - 2000
            // = 6192 bytes are added.
            bytesAfterStart = bytesAfterStart + static_cast<double>(n) - 2.0 * from;
        }
        ::close(file);
    });
    // The played position when a picture goes out: what the pipe has taken, less the buffer the
    // device is still playing (half of it on average).
    constexpr double kDeviceBuffer = 1024.0 / 48000.0;
    std::mutex mutex;
    std::vector<std::pair<double, double>> drifts; // wall time, drift
    TTimingSurface surface([&](const TVideoPicture& picture) {
        if (audioStartedAt < 0) {
            return;
        }
        // Half the 1024-sample device buffer is about 10.7 ms. With 960000 bytes read, heard is
        // 5.0 - 0.0107 s, and a picture at PTS 5.020 s gives a drift of about +31 ms, the picture
        // ahead of the sound.
        const double heard = bytesAfterStart / kBytesPerSecond - kDeviceBuffer / 2;
        std::lock_guard lock(mutex);
        drifts.emplace_back(secondsSince(origin), picture.PtsUs / 1e6 - heard);
    });
    TMediaPlayer player;
    std::mutex stateMutex;
    std::condition_variable ended;
    bool end = false;
    // psEnd is the only state acted on. It wakes the wait below, so the measurement runs until
    // playback has ended.
    player.SetOnState([&](TMediaPlayer&, TPlayState state) {
        if (state == TPlayState::psEnd) {
            {
                std::lock_guard lock(stateMutex);
                end = true;
            }
            ended.notify_all();
        }
    });
    if (!player.Open(clip, &surface, false)) {
        std::fprintf(stderr, "%s\n", player.LastError().c_str());
        return 1;
    }
    {
        std::unique_lock lock(stateMutex);
        ended.wait(lock, [&] { return end; });
    }
    player.Stop(true);
    // join returns once the reader's read has given 0 or an error.
    reader.join();
    ::unlink(fifo.c_str());
    double worst = 0;
    double sum = 0;
    int counted = 0;
    // Pictures from the first second after the audio started are left out. The mean keeps its sign
    // while the worst uses the absolute value, and with none counted the mean is printed as 0.
    for (const auto& [at, value] : drifts) {
        if (at - audioStartedAt < 1.0) {
            continue;
        }
        worst = std::max(worst, std::fabs(value));
        sum += value;
        ++counted;
    }
    std::printf("pictures %d, mean drift %.1f ms, worst drift after the first second %.1f ms\n",
                counted, counted > 0 ? sum / counted * 1000 : 0.0, worst * 1000);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Each mode checks its own argument count. open defaults to 10 runs and compare-cpu to 3. play
    // or compare-cpu without SECONDS falls through to "unknown mode", and both errors exit with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s open|play|compare-cpu|drift CLIP [...]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "open") {
        return openTimes(argv[2], argc > 3 ? std::atoi(argv[3]) : 10);
    }
    if (mode == "play" && argc > 3) {
        return play(argc, argv, argv[2], std::atof(argv[3]));
    }
    if (mode == "compare-cpu" && argc > 3) {
        return compareCpu(argv[0], argv[2], std::atof(argv[3]), argc > 4 ? std::atoi(argv[4]) : 3);
    }
    if (mode == "drift") {
        return drift(argv[2]);
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
