// Helpers shared by the tests: private temporary folders, environment overrides, file access.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace kestrel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Read-only leftovers of a test must not survive it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, error)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::remove_all(m_path, error);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_old = old;
    }
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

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
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string RunCommand(const std::string& command) {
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
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(dir.file("stderr"));
    return run;
}

std::string FirstPictureGrey(const std::string& path) {
    return RunCommand("ffmpeg -v error -i '" + path +
                      "' -frames:v 1 -vf format=gray -f rawvideo -pix_fmt gray -");
}

double ToneOf(const std::string& path) {
    const std::string raw =
        RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -ar 48000 -f s16le -");
    int crossings = 0;
    std::int16_t previous = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                      static_cast<std::uint8_t>(raw[i + 1]) << 8);
        crossings += (previous < 0 && sample >= 0) ? 1 : 0;
        previous = sample;
    }
    const double seconds = static_cast<double>(raw.size()) / 2 / 48000;
    return seconds > 0 ? crossings / seconds : 0;
}

} // namespace kestrel::test

#include <clocale>

namespace kestrel::test {

ScopedCommaLocale::ScopedCommaLocale()
    : m_path("LOCPATH", std::string(KESTREL_TEST_LOCALE_DIR)),
      m_saved(std::setlocale(LC_NUMERIC, nullptr)) {
    m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

ScopedCommaLocale::~ScopedCommaLocale() {
    std::setlocale(LC_NUMERIC, m_saved.c_str());
}

std::string StrFormatFloatProbe() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return text;
}

} // namespace kestrel::test
