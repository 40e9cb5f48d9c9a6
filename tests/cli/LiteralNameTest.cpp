// Names that look like URLs ("http:", "pipe:", "file:") or like the engine's own streams are
// files: kestrel-cli never connects, reads standard input or opens another file for them.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel {
namespace {

// A TCP listener on 127.0.0.1 that must never see a connection.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        m_port = ntohs(address.sin_port);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { ::close(m_fd); }

    int port() const { return m_port; }
    bool contacted() const {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Runs kestrel-cli in the test's folder, so the names below are relative ones.
class LiteralNameTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(m_dir.file("work"));
        std::filesystem::current_path(m_dir.file("work"));
        std::filesystem::copy_file(test::MediaPath("audio.wav"), "x.wav");
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    test::CliRun run(const std::string& arguments) {
        return test::RunCli(KESTREL_CLI, m_dir, arguments);
    }

    test::TempDir m_dir;
    std::filesystem::path m_previous;
    Listener m_listener;
};

TEST_F(LiteralNameTest, InputsThatLookLikeURLsAreMissingFiles) {
    const std::string port = std::to_string(m_listener.port());
    const std::vector<std::string> names{
        "http:127.0.0.1:" + port,
        "http://127.0.0.1:" + port + "/x.wav",
        "tcp:127.0.0.1:" + port,
        "pipe:0.wav",
        "file:x.wav",
        "unicode:utf8:x.wav",
        "opendvd:x.wav",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Standard input holds media, so a name read as "pipe:" would convert.
        const test::CliRun result =
            run("convert -p 204 -o out '" + name + "' < '" + test::MediaPath("audio.wav") + "'");
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(m_listener.contacted());
    }
}

// A real file whose name holds ':' converts, and an output folder named "pipe:1" is a folder:
// the media goes into a file there, standard output only names it.
TEST_F(LiteralNameTest, FilesAndFoldersWithColonsAreUsedAsNamed) {
    std::filesystem::copy_file("x.wav", "http:clip.wav");
    const test::CliRun result = run("convert -p 204 -o pipe:1 http:clip.wav");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "./pipe:1/http:clip_(new).wav\n");
    const std::string stored = test::RunCommand(
        "ffprobe -v error -show_entries stream=codec_name -of csv=p=0 './pipe:1/http:clip_(new).wav'");
    EXPECT_EQ(stored, "pcm_s16le\n");
}

} // namespace
} // namespace kestrel
