// Helpers shared by the tests: private temporary folders, environment overrides, file access.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace kestrel::test {

// mkdtemp replaces the XXXXXX in place and creates the folder, so pattern then holds the path. On
// failure the constructor throws, and no object is left behind.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

// Every call here takes an error_code, so the destructor never throws, even when the folder is
// already gone.
TempDir::~TempDir() {
    std::error_code error;
    // Read-only leftovers of a test must not survive it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, error)) {
        // Owner rights are added to each entry, so remove_all can also empty folders a test made
        // read-only.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(m_path, error);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    // The old value is copied into m_old at once, because setenv may change what getenv's pointer
    // shows.
    if (const char* old = std::getenv(name)) {
        m_old = old;
    }
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// Puts the old value back, or removes the variable if there was none before.
ScopedEnv::~ScopedEnv() {
    if (m_old) {
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open or write leaves the stream failed, and the helper throws with the path.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// When the file cannot be read, nothing is copied and the result is an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string RunCommand(const std::string& command) {
    // pclose is the deleter, so the pipe closes on every return. Only standard output is read, and
    // the exit status is not looked at.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run: " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        output.append(buffer, n);
    }
    return output;
}

CliRun RunCli(const std::string& program, const TempDir& dir, const std::string& arguments) {
    // The configuration and HOME point into the temporary folder, so the program never touches the
    // user's own. Standard error goes to a file that is read once the program has ended.
    const std::string command = "KESTREL_CONFIG_DIR='" + dir.file("config") + "' HOME='" +
                                dir.file("home") + "' '" + program + "' " + arguments + " 2>'" +
                                dir.file("stderr") + "'";
    CliRun run{-1, {}, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return run;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // An exit code, or −1 when the program did not exit normally or could not be started.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(dir.file("stderr"));
    return run;
}

// Decodes only the first picture as 8-bit grey, one byte per pixel, row by row.
std::string FirstPictureGrey(const std::string& path) {
    return RunCommand("ffmpeg -v error -i '" + path +
                      "' -frames:v 1 -vf format=gray -f rawvideo -pix_fmt gray -");
}

namespace {

// The smallest box holding every pixel of the area that passes the test.
template <class Test>
PixelBox boxOf(const std::string& grey, int width, const PixelBox& area, Test test) {
    // The box starts inverted, so the first pixel that passes sets it. If no pixel passes, right
    // stays below left and an empty box is returned.
    int left = area.Left + area.Width;
    int top = area.Top + area.Height;
    int right = area.Left - 1;
    int bottom = area.Top - 1;
    for (int y = area.Top; y < area.Top + area.Height; ++y) {
        for (int x = area.Left; x < area.Left + area.Width; ++x) {
            if (test(static_cast<unsigned char>(grey[static_cast<std::size_t>(y) * width + x]))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? PixelBox{} : PixelBox{left, top, right - left + 1, bottom - top + 1};
}

} // namespace

PictureMeasure MeasureFirstPicture(const std::string& path) {
    PictureMeasure m;
    const std::string probed =
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                   "stream=width,height,sample_aspect_ratio -of csv=p=0 '" + path + "'");
    int sarNum = 0;
    int sarDen = 0;
    // ffprobe prints "width,height,num:den". Fewer than two numbers give an empty measure, and a
    // ratio is kept only when both of its parts are positive.
    if (std::sscanf(probed.c_str(), "%d,%d,%d:%d", &m.Width, &m.Height, &sarNum, &sarDen) < 2) {
        return {};
    }
    if (sarNum > 0 && sarDen > 0) {
        m.SarNum = sarNum;
        m.SarDen = sarDen;
    }
    const std::string grey = FirstPictureGrey(path);
    // A picture of the wrong size leaves only the dimensions and the ratio filled in.
    if (grey.size() != static_cast<std::size_t>(m.Width) * m.Height) {
        return m;
    }
    m.Bright = boxOf(grey, m.Width, {0, 0, m.Width, m.Height},
                     [](unsigned char level) { return level > 128; });
    // Away from the picture's edges, where scaling blurs the bars into it.
    const PixelBox inner{m.Bright.Left + 4, m.Bright.Top + 4, std::max(0, m.Bright.Width - 8),
                         std::max(0, m.Bright.Height - 8)};
    // Dark pixels inside the bright area, searched 4 pixels in from each of its sides.
    m.DarkInside = boxOf(grey, m.Width, inner, [](unsigned char level) { return level < 128; });
    return m;
}

double ToneOf(const std::string& path) {
    // The first sound stream is decoded as one channel at 48000 samples a second, as signed 16-bit
    // little-endian values.
    const std::string raw =
        RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -ar 48000 -f s16le -");
    int crossings = 0;
    std::int16_t previous = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                      static_cast<std::uint8_t>(raw[i + 1]) << 8);
        // Only rises from below zero to zero or above are counted, so each cycle of a plain tone
        // counts once, and the crossings per second give its frequency. 440 rises in one second
        // gives 440. Empty output gives 0.
        crossings += (previous < 0 && sample >= 0) ? 1 : 0;
        previous = sample;
    }
    const double seconds = static_cast<double>(raw.size()) / 2 / 48000;
    return seconds > 0 ? crossings / seconds : 0;
}

} // namespace kestrel::test

#include <clocale>

namespace kestrel::test {

// LOCPATH points the C library at the test's own locale folder. The current LC_NUMERIC name is
// kept in a string, because setlocale's returned text can change with later calls.
ScopedCommaLocale::ScopedCommaLocale()
    : m_path("LOCPATH", std::string(KESTREL_TEST_LOCALE_DIR)),
      m_saved(std::setlocale(LC_NUMERIC, nullptr)) {
    // m_active tells whether the comma locale could be set. When it is false, the numeric locale
    // is unchanged.
    m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

ScopedCommaLocale::~ScopedCommaLocale() {
    std::setlocale(LC_NUMERIC, m_saved.c_str());
}

// Formats 0.5 under the current numeric locale: "0.5", or "0,5" under a comma locale.
std::string StrFormatFloatProbe() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return text;
}

} // namespace kestrel::test
