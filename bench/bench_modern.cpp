// The constant-quality jobs (H.265 and AV1 from the benchmark DVD title) against the ffmpeg CLI:
// wall time in alternated pairs, the encoder settings both wrote, and the pictures' SSIM
// against the source.
#include "bench_modern.h"

#include "bench_runs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;

// One codec's job for both sides. `name` labels the printed lines and names the output folder and
// the ffmpeg file, and "h265" also turns on the x265 settings check. `profile` goes to
// kestrel-cli's -p.
struct ModernJob {
    const char* name;
    const char* profile;
    std::vector<std::string> sets; // kestrel-cli --set values
    std::vector<std::string> encoder; // the same settings as ffmpeg options
};

// The profile's own picture handling, which the ffmpeg side repeats: motion-adaptive
// deinterlacing of pictures marked interlaced (the title has no bars to crop).
constexpr char kDeinterlace[] = "bwdif=mode=send_frame:deint=interlaced";

// Runs the command through the shell and returns all it writes to standard output. Stderr comes
// along only where the command redirects it, as ssim does. An empty string means popen failed or
// nothing was printed; pclose runs as the deleter on return.
std::string output(const std::string& command) {
    std::string text;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(::popen(command.c_str(), "r"),
                                                              ::pclose);
    if (!pipe) {
        return text;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        text += buffer.data();
    }
    return text;
}

// The options x265 writes into its stream, without what depends on the machine's threads.
std::string x265Settings(const std::string& path) {
    // strings -n 200 keeps only printable runs of at least 200 characters, and grep -m1 stops at
    // the first one carrying the encoder's banner.
    const std::string line = output("strings -n 200 '" + path + "' | grep -m1 'x265 (build'");
    const std::size_t options = line.find("options: ");
    if (options == std::string::npos) {
        return {};
    }
    std::istringstream words(line.substr(options + 9));
    std::string kept;
    std::string word;
    while (words >> word) {
        // rfind(prefix, 0) is 0 only when the word starts with the prefix. Every other word is
        // kept with one trailing space, so equal settings give equal strings: "wpp frame-threads=4
        // ctu=64" becomes "wpp ctu=64 ".
        if (word.rfind("numa-pools=", 0) != 0 && word.rfind("frame-threads=", 0) != 0) {
            kept += word + " ";
        }
    }
    return kept;
}

double ssim(const std::string& path, const std::string& source) {
    const std::string log = output("ffmpeg -hide_banner -nostats -i '" + path + "' -i '" + source +
                                   "' -lavfi '[0:v][1:v]ssim' -f null - 2>&1");
    // The filter's summary goes to stderr, hence the 2>&1 above. rfind takes the last "All:", the
    // figure over the whole clip, and atof reads the number four characters on. -1 marks a missing
    // summary.
    const std::size_t all = log.rfind("All:");
    return all == std::string::npos ? -1 : std::atof(log.c_str() + all + 4);
}

// Returns the first entry the directory yields, or an empty string for an empty folder. The order
// is unspecified, so the folder must hold one file, which recreating it before each pair ensures.
std::string onlyFileIn(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        return entry.path().string();
    }
    return {};
}

} // namespace

int ModernJobs(const char* self, const char* media, int runs) {
    // kestrel-cli is looked for beside this program. Everything is written under a folder in the
    // temporary directory that is removed at the start and at the end.
    const fs::path cli = fs::path(self).parent_path() / "kestrel-cli";
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-modern";
    const std::string root = (fs::path(media) / "dvd60").string();
    const std::string vob = (fs::path(root) / "VIDEO_TS" / "VTS_01_1.VOB").string();
    fs::remove_all(work);
    // kestrel-cli with its shipped defaults, whatever the user running this has stored.
    ::setenv("KESTREL_CONFIG_DIR", (work / "config").c_str(), 1);
    ::setenv("HOME", work.c_str(), 1);
    std::printf("load average before: %s\n", loadAverage().c_str());

    const std::vector<std::string> audio = {"paraAudioEncoder=libfaac", "paraAudioBitRate=160"};
    const ModernJob jobs[] = {
        {"h265", "300", {"paraQuality=22", "paraSpeed=medium"},
         {"-c:v", "libx265", "-crf", "22", "-preset", "medium"}},
        {"av1", "302", {"paraQuality=32", "paraSpeed=8"},
         {"-c:v", "libsvtav1", "-crf", "32", "-preset", "8"}},
    };
    for (const ModernJob& job : jobs) {
        const fs::path out = work / job.name;
        const std::string theirs = (work / (std::string(job.name) + "-ffmpeg.mkv")).string();
        std::vector<std::string> ours = {cli.string(), "dvd", "rip", root, "-t", "1", "-p",
                                         job.profile, "-o", out.string()};
        // The job's own settings come first, then the audio ones, each as a "--set" pair. For h265
        // this adds --set paraQuality=22 --set paraSpeed=medium --set paraAudioEncoder=libfaac
        // --set paraAudioBitRate=160.
        for (const std::vector<std::string>* sets : {&job.sets, &audio}) {
            for (const std::string& set : *sets) {
                ours.insert(ours.end(), {"--set", set});
            }
        }
        std::vector<std::string> reference = {"ffmpeg", "-v", "error", "-y", "-i", vob, "-map",
                                              "0:v:0", "-map", "0:a:0", "-vf", kDeinterlace};
        reference.insert(reference.end(), job.encoder.begin(), job.encoder.end());
        reference.insert(reference.end(), {"-c:a", "aac", "-b:a", "160k", theirs});

        Side kestrel;
        Side ffmpeg;
        std::vector<double> ratios;
        for (int i = 0; i < runs; ++i) {
            // The folder is recreated for each pair, so after the loop it holds only the last
            // run's file. ffmpeg's -y overwrites its own file.
            fs::remove_all(out);
            fs::create_directories(out);
            // Alternating which side goes first evens out a machine that slows over a run.
            Run first = runChild(i % 2 == 0 ? ours : reference);
            Run second = runChild(i % 2 == 0 ? reference : ours);
            // Parity tells which run was ours: on an odd i the reference went first, so ours is
            // `second`.
            const Run& our = i % 2 == 0 ? first : second;
            const Run& their = i % 2 == 0 ? second : first;
            kestrel.add(our);
            ffmpeg.add(their);
            // A ratio above 1 means kestrel took longer; 12 s against 10 s gives 1.2.
            ratios.push_back(our.seconds / their.seconds);
            printPair(job.name, i + 1, our, their, ratios.back());
        }
        printSummary(job.name, kestrel, ffmpeg, ratios);
        const std::string mine = onlyFileIn(out);
        if (std::string(job.name) == "h265") {
            const std::string a = x265Settings(mine);
            const std::string b = x265Settings(theirs);
            // Prints "not found" when our line is missing, whatever the ffmpeg file held. Both
            // lines are printed whenever they differ, including when one of them is missing.
            std::printf("h265: x265 settings %s\n", a.empty()          ? "not found"
                                                     : a == b ? "identical (threads aside)"
                                                              : "DIFFER");
            if (a != b) {
                std::printf("  kestrel: %s\n  ffmpeg:  %s\n", a.c_str(), b.c_str());
            }
        }
        const double ourSsim = ssim(mine, vob);
        const double theirSsim = ssim(theirs, vob);
        std::printf("%s: SSIM against the source kestrel %.5f, ffmpeg %.5f, difference %.5f; "
                    "size kestrel %ld bytes, ffmpeg %ld bytes\n",
                    job.name, ourSsim, theirSsim, ourSsim - theirSsim,
                    static_cast<long>(fs::file_size(mine)), static_cast<long>(fs::file_size(theirs)));
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}

} // namespace kestrel::bench
