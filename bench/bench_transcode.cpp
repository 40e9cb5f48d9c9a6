// Compares the wall time and peak memory of a Kestrel conversion with the ffmpeg CLI doing the
// same job, in alternating runs.
//
//   kestrel-bench-transcode convert INPUT OUTPUT       one Kestrel conversion (used by compare)
//   kestrel-bench-transcode convert-hook INPUT OUTPUT  the same with a frame hook that only
//                                                      returns (both colour conversions run)
//   kestrel-bench-transcode compare INPUT [RUNS]        alternate with the ffmpeg CLI
//   kestrel-bench-transcode compare-hook INPUT [RUNS]   alternate with and without the hook
//   kestrel-bench-transcode compare-effects INPUT [RUNS] alternate effects and two layers drawn by
//                                                      the hook with no hook, and print the
//                                                      ffmpeg CLI's eq + drawtext + overlay too
//   kestrel-bench-transcode compare-dvd ROOT [RUNS]     rip title 1 with kestrel-cli to the Xbox
//                                                      MP4 profile, alternate with the ffmpeg CLI
//                                                      converting the title's VOB the same way
//   kestrel-bench-transcode job MEDIA [RUNS]            the H.264 job on both paths (the DVD
//                                                      title and its VOB as a file) against the
//                                                      ffmpeg CLI, and the frame hook's cost
//   kestrel-bench-transcode convert-job[-hook] IN OUT  the job through the engine alone
//   kestrel-bench-transcode modern MEDIA [RUNS]         the DVD title to H.265 and to AV1 at a
//                                                      constant quality against the ffmpeg CLI
#ifdef KESTREL_BENCH_EFFECTS
#include "bench_effects.h"
#endif
#include "bench_modern.h"
#include "bench_runs.h"
#include "bench_task.h"
#include "engine/component/Transcoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrel;
using namespace kestrel::bench;

// The job: a DVD-style NTSC clip to 320x240 letterboxed H.264 at 1000 kbit/s with AAC at
// 128 kbit/s in MP4.
constexpr char kKestrelOptions[] = "vcodec=libx264<CRLF>b=1000000<CRLF>acodec=aac<CRLF>ab=128000";
constexpr char kKestrelFilters[] = "crop=0:0:720:480,scale=320:212,pad=320:240:0:14";

// The hook that only returns: both colour conversions run around it.
bench::TaskSetup emptyHook(bool hook) {
    if (!hook) {
        return {};
    }
    return [](TCustomTranscoder& task) {
        task.SetOnCustomHook([](TCustomTranscoder&, THookFrame&) {});
    };
}

int convert(const char* input, const char* output, bool hook) {
    return bench::RunEngineTask(input, output, emptyHook(hook), [](TCustomTranscoder& task) {
        task.ApplyOptionText(kKestrelOptions, true);
        task.ApplyOption("vf", kKestrelFilters);
    });
}

constexpr char kJobProfile[] = "103";
constexpr char kJobSize[] = "paraVideoSize=320x240";
// The encoders first, so the preset and the options after it reach their private settings.
constexpr char kJobEncoders[] = "vcodec=libx264<CRLF>acodec=aac";
constexpr char kJobOptions[] = "b=1000000<CRLF>r=29.97<CRLF>level=30<CRLF>maxrate=1500000<CRLF>"
                               "bufsize=4000000<CRLF>g=250<CRLF>"
                               "coder=1<CRLF>ab=128000<CRLF>ar=44100<CRLF>ac=2";

int convertJob(const char* input, const char* output, bool hook) {
    return bench::RunEngineTask(input, output, emptyHook(hook), [](TCustomTranscoder& task) {
        task.ApplyOptionText(kJobEncoders, true);
        task.ApplyPreset("vpre", "libx264-mp4");
        task.ApplyOptionText(kJobOptions, true);
        task.ApplyOption("vf", kKestrelFilters);
    });
}

int compareHook(const char* self, const char* input, int runs) {
    const std::string output = "/tmp/kestrel-bench-hook.mp4";
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        // The engine never replaces a file that appeared under its output's name.
        ::unlink(output.c_str());
        const Run hooked = runChild({self, "convert-hook", input, output});
        ::unlink(output.c_str());
        const Run plain = runChild({self, "convert", input, output});
        ratios.push_back(hooked.seconds / plain.seconds);
        std::printf("run %d: with hook %.2f s, without %.2f s, ratio %.3f\n", i + 1, hooked.seconds,
                    plain.seconds, ratios.back());
    }
    std::printf("median time ratio with/without hook %.3f\n", median(ratios));
    ::unlink(output.c_str());
    return 0;
}

#ifdef KESTREL_BENCH_EFFECTS
int compareEffects(const char* self, const char* input, int runs) {
    const std::string output = "/tmp/kestrel-bench-effects.mp4";
    const std::string theirs = "/tmp/kestrel-bench-effects-ffmpeg.mp4";
    std::vector<double> ratios;
    std::vector<double> theirRatios;
    for (int i = 0; i < runs; ++i) {
        // The engine never replaces a file that appeared under its output's name.
        ::unlink(output.c_str());
        const Run effects = runChild({self, "convert-effects", input, output});
        ::unlink(output.c_str());
        const Run plain = runChild({self, "convert", input, output});
        const Run ffmpegPlain =
            runChild({"ffmpeg", "-v", "error", "-y", "-i", input, "-vf",
                      "crop=720:480:0:0,scale=320:212,pad=320:240:0:14", "-c:v", "libx264", "-b:v",
                      "1000k", "-c:a", "aac", "-b:a", "128k", theirs});
        const Run ffmpegEffects = runChild(bench::FfmpegEffects(input, theirs));
        ratios.push_back(effects.seconds / plain.seconds);
        theirRatios.push_back(ffmpegEffects.seconds / ffmpegPlain.seconds);
        std::printf("run %d: with effects %.2f s, without %.2f s, ratio %.3f; ffmpeg %.2f s / "
                    "%.2f s, ratio %.3f\n",
                    i + 1, effects.seconds, plain.seconds, ratios.back(), ffmpegEffects.seconds,
                    ffmpegPlain.seconds, theirRatios.back());
    }
    std::printf("median time ratio with/without effects %.3f (ffmpeg CLI eq+drawtext+overlay "
                "%.3f)\n",
                median(ratios), median(theirRatios));
    ::unlink(output.c_str());
    ::unlink(theirs.c_str());
    return 0;
}
#endif

int compare(const char* self, const char* input, int runs) {
    const std::string ours = "/tmp/kestrel-bench-ours.mp4";
    const std::string theirs = "/tmp/kestrel-bench-ffmpeg.mp4";
    std::vector<double> ratios;
    std::vector<long> ourPeaks;
    std::vector<long> theirPeaks;
    for (int i = 0; i < runs; ++i) {
        ::unlink(ours.c_str()); // never replaced by the engine
        const Run kestrel = runChild({self, "convert", input, ours});
        const Run ffmpeg =
            runChild({"ffmpeg", "-v", "error", "-y", "-i", input, "-vf",
                      "crop=720:480:0:0,scale=320:212,pad=320:240:0:14", "-c:v", "libx264", "-b:v",
                      "1000k", "-c:a", "aac", "-b:a", "128k", theirs});
        ratios.push_back(kestrel.seconds / ffmpeg.seconds);
        ourPeaks.push_back(kestrel.peakKiB);
        theirPeaks.push_back(ffmpeg.peakKiB);
        std::printf("run %d: kestrel %.2f s %ld KiB, ffmpeg %.2f s %ld KiB, ratio %.3f\n", i + 1,
                    kestrel.seconds, kestrel.peakKiB, ffmpeg.seconds, ffmpeg.peakKiB,
                    ratios.back());
    }
    std::printf("median time ratio %.3f; median peak memory kestrel %ld KiB, ffmpeg %ld KiB "
                "(difference %+ld KiB)\n",
                median(ratios), median(ourPeaks), median(theirPeaks),
                median(ourPeaks) - median(theirPeaks));
    ::unlink(ours.c_str());
    ::unlink(theirs.c_str());
    return 0;
}

// The ffmpeg equivalent of the H.264 MP4 profile's settings ("libx264-mp4" preset, 1000 kbit/s,
// AAC at 128 kbit/s, 44.1 kHz stereo) with the picture filter given; the x264 settings line both
// programs write into the stream is the same.
std::vector<std::string> ffmpegH264Mp4(const std::string& input, const std::string& filter,
                                       const std::string& output) {
    // A filter graph naming its inputs also draws the first subtitle stream into the picture.
    const bool graph = filter.find('[') != std::string::npos;
    return {"ffmpeg",
            "-v",
            "error",
            "-nostdin",
            "-y",
            "-i",
            input,
            "-map",
            graph ? "[v]" : "0:v:0",
            "-map",
            "0:a:0",
            graph ? "-filter_complex" : "-vf",
            filter,
            "-c:v",
            "libx264",
            "-coder",
            "1",
            "-level",
            "30",
            "-partitions",
            "i4x4,i8x8,p8x8,b8x8",
            "-motion-est",
            "umh",
            "-subq",
            "7",
            "-me_range",
            "16",
            "-g",
            "250",
            "-keyint_min",
            "25",
            "-sc_threshold",
            "40",
            "-i_qfactor",
            "0.71",
            "-b_strategy",
            "1",
            "-qcomp",
            "0.6",
            "-qmin",
            "10",
            "-qmax",
            "51",
            "-qdiff",
            "4",
            "-bf",
            "3",
            "-refs",
            "1",
            "-direct-pred",
            "1",
            "-trellis",
            "2",
            "-bufsize",
            "4000k",
            "-bt",
            "256k",
            "-maxrate",
            "1500k",
            "-b:v",
            "1000k",
            "-r",
            "30000/1001",
            "-c:a",
            "aac",
            "-b:a",
            "128k",
            "-ar",
            "44100",
            "-ac",
            "2",
            output};
}

// The Xbox MP4 profile's defaults for a 720x480 4:3 title: 640x480.
std::vector<std::string> ffmpegXboxMp4(const std::string& vob, const std::string& output) {
    return ffmpegH264Mp4(vob, "scale=640:480", output);
}

int compareDvd(const char* self, const char* root, int runs) {
    namespace fs = std::filesystem;
    const fs::path cli = fs::path(self).parent_path() / "kestrel-cli";
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-dvd";
    fs::remove_all(work);
    fs::create_directories(work / "out");
    // kestrel-cli with its shipped defaults, whatever the user running this has stored.
    ::setenv("KESTREL_CONFIG_DIR", (work / "config").c_str(), 1);
    ::setenv("HOME", work.c_str(), 1);
    const std::string vob = (fs::path(root) / "VIDEO_TS" / "VTS_01_1.VOB").string();
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(work / "out");
        fs::create_directories(work / "out");
        const Run kestrel =
            runChild({cli.string(), "dvd", "rip", root, "-p", "2", "-o", (work / "out").string()});
        const Run ffmpeg = runChild(ffmpegXboxMp4(vob, (work / "ffmpeg.mp4").string()));
        ratios.push_back(kestrel.seconds / ffmpeg.seconds);
        std::printf("run %d: kestrel-cli %.2f s %ld KiB, ffmpeg %.2f s %ld KiB, ratio %.3f\n",
                    i + 1, kestrel.seconds, kestrel.peakKiB, ffmpeg.seconds, ffmpeg.peakKiB,
                    ratios.back());
    }
    std::printf("median time ratio %.3f\n", median(ratios));
    fs::remove_all(work);
    return 0;
}

constexpr char kJobFilter[] = "crop=720:480:0:0,scale=320:212,pad=320:240:0:14";

std::vector<std::string> ffmpegJob(const std::string& input, const std::string& output) {
    return ffmpegH264Mp4(input, kJobFilter, output);
}

// The job with the title's first subtitle stream drawn into the picture first.
std::vector<std::string> ffmpegBurnJob(const std::string& input, const std::string& output) {
    return ffmpegH264Mp4(input, std::string("[0:v:0][0:s:0]overlay,") + kJobFilter + "[v]",
                         output);
}

// Runs both commands `runs` times, alternating which goes first (that evens out a machine that
// slows over a run), with `prepare` before each pair; prints each pair and the summary.
struct Pairs {
    Side ours;
    Side theirs;
};
Pairs alternatePairs(const char* what, int runs, const std::vector<std::string>& command,
                     const std::vector<std::string>& reference,
                     const std::function<void()>& prepare) {
    Pairs pairs;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        prepare();
        Run kestrel{};
        Run other{};
        if (i % 2 == 0) {
            kestrel = runChild(command);
            other = runChild(reference);
        } else {
            other = runChild(reference);
            kestrel = runChild(command);
        }
        pairs.ours.add(kestrel);
        pairs.theirs.add(other);
        ratios.push_back(kestrel.seconds / other.seconds);
        printPair(what, i + 1, kestrel, other, ratios.back());
    }
    printSummary(what, pairs.ours, pairs.theirs, ratios);
    return pairs;
}

// The H.264 job read through the DVD plug-in and as a VOB file, each alternating with the
// ffmpeg CLI on the VOB, then the engine with and without a do-nothing frame hook.
int job(const char* self, const char* media, int runs) {
    namespace fs = std::filesystem;
    const fs::path cli = fs::path(self).parent_path() / "kestrel-cli";
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-job";
    const std::string root = (fs::path(media) / "dvd60").string();
    const std::string vob = (fs::path(root) / "VIDEO_TS" / "VTS_01_1.VOB").string();
    fs::remove_all(work);
    // kestrel-cli with its shipped defaults, whatever the user running this has stored.
    ::setenv("KESTREL_CONFIG_DIR", (work / "config").c_str(), 1);
    ::setenv("HOME", work.c_str(), 1);
    std::printf("load average before: %s\n", loadAverage().c_str());
    const std::string out = (work / "out").string();
    const std::string theirs = (work / "ffmpeg.mp4").string();
    const std::vector<std::string> cliCommon = {"-p", kJobProfile, "--set", kJobSize, "-o", out};
    const auto compareOne = [&](const char* what, std::vector<std::string> command,
                                const std::vector<std::string>& reference) {
        command.insert(command.end(), cliCommon.begin(), cliCommon.end());
        alternatePairs(what, runs, command, reference, [&] {
            fs::remove_all(out);
            fs::create_directories(out);
        });
    };
    compareOne("dvd", {cli.string(), "dvd", "rip", root, "-t", "1"}, ffmpegJob(vob, theirs));
    compareOne("file", {cli.string(), "convert", vob}, ffmpegJob(vob, theirs));
    const std::string subtitled = (fs::path(media) / "dvd60sub").string();
    compareOne("burn", {cli.string(), "dvd", "rip", subtitled, "-t", "1", "--burn", "32"},
               ffmpegBurnJob((fs::path(subtitled) / "VIDEO_TS" / "VTS_01_1.VOB").string(), theirs));

    const std::string hooked = (work / "hook.mp4").string();
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        // The engine never replaces a file, so each run starts without one.
        fs::remove(hooked);
        const Run with = runChild({self, "convert-job-hook", vob, hooked});
        fs::remove(hooked);
        const Run without = runChild({self, "convert-job", vob, hooked});
        ratios.push_back(with.seconds / without.seconds);
        std::printf("hook run %d: with %.2f s (cpu %.2f s), without %.2f s (cpu %.2f s), ratio "
                    "%.3f\n",
                    i + 1, with.seconds, with.cpuSeconds, without.seconds, without.cpuSeconds,
                    ratios.back());
        std::fflush(stdout);
    }
    std::printf("hook: median time ratio with/without %.3f\n", median(ratios));
    std::printf("load average after: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}

// The lossless Matroska rip of the subtitled title, every track kept, alternating with the ffmpeg
// CLI copying every stream of its VOB.
int archive(const char* self, const char* media, int runs) {
    namespace fs = std::filesystem;
    const fs::path cli = fs::path(self).parent_path() / "kestrel-cli";
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-archive";
    const std::string root = (fs::path(media) / "dvd60sub").string();
    const std::string vob = (fs::path(root) / "VIDEO_TS" / "VTS_01_1.VOB").string();
    fs::remove_all(work);
    ::setenv("KESTREL_CONFIG_DIR", (work / "config").c_str(), 1);
    ::setenv("HOME", work.c_str(), 1);
    std::printf("load average before: %s\n", loadAverage().c_str());
    const std::string out = (work / "out").string();
    const std::string theirs = (work / "ffmpeg.mkv").string();
    const std::vector<std::string> ours = {cli.string(), "dvd", "rip", root, "-t", "1", "-p",
                                           "400", "-a", "all", "-s", "all", "-o", out};
    // The DVD's navigation packets are data Matroska cannot hold: every other stream is copied.
    const std::vector<std::string> reference = {
        "ffmpeg", "-nostdin", "-v", "error", "-y", "-fflags", "+genpts", "-i", vob, "-map", "0:v",
        "-map", "0:a", "-map", "0:s?", "-c", "copy", theirs};
    const double megabytes = static_cast<double>(fs::file_size(vob)) / 1e6;
    const Pairs pairs = alternatePairs("archive", runs, ours, reference, [&] {
        fs::remove_all(out);
        fs::create_directories(out);
        fs::remove(theirs);
    });
    std::printf("archive: %.1f MB read; median kestrel %.0f MB/s, ffmpeg %.0f MB/s\n", megabytes,
                megabytes / median(pairs.ours.seconds), megabytes / median(pairs.theirs.seconds));
    std::printf("load average after: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "convert") == 0) {
        return convert(argv[2], argv[3], false);
    }
    if (argc == 4 && std::strcmp(argv[1], "convert-hook") == 0) {
        return convert(argv[2], argv[3], true);
    }
    if (argc == 4 && std::strcmp(argv[1], "convert-job") == 0) {
        return convertJob(argv[2], argv[3], false);
    }
    if (argc == 4 && std::strcmp(argv[1], "convert-job-hook") == 0) {
        return convertJob(argv[2], argv[3], true);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "job") == 0) {
        return job(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "archive") == 0) {
        return archive(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "compare") == 0) {
        return compare(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "compare-hook") == 0) {
        return compareHook(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
#ifdef KESTREL_BENCH_EFFECTS
    if (argc == 4 && std::strcmp(argv[1], "convert-effects") == 0) {
        return bench::ConvertWithEffects(argc, argv, argv[2], argv[3], kKestrelOptions,
                                         kKestrelFilters);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "compare-effects") == 0) {
        return compareEffects(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
#endif
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "modern") == 0) {
        return ModernJobs(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "compare-dvd") == 0) {
        return compareDvd(argv[0], argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    }
    std::fprintf(stderr,
                 "usage: %s job|archive MEDIA [RUNS] | compare|compare-hook|compare-effects INPUT "
                 "[RUNS] | compare-dvd ROOT [RUNS] | modern MEDIA [RUNS] | "
                 "convert|convert-hook|convert-job|convert-job-hook "
                 "INPUT OUTPUT\n",
                 argv[0]);
    return 2;
}
