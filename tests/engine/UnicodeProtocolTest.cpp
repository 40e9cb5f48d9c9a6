// Names handed to the libraries, and files the libraries read and write through "unicode:utf8:".
#include "engine/media/UnicodeProtocol.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "engine/media/MediaIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrel {
namespace {

using test::TempDir;

TEST(LibraryFileNameTest, Conversions) {
    // Going by these cases, a name without any ':' passes through unchanged, whatever its bytes. A
    // name with a ':' anywhere gets the prefix, and a name that already starts with the prefix is
    // not prefixed twice.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/u/movie.avi", "/home/u/movie.avi"},
        {"/home/u/\xC3\xA9t\xC3\xA9 \xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.avi",
         "/home/u/\xC3\xA9t\xC3\xA9 \xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.avi"},
        // Every name is a file: nothing reaches the libraries as a URL.
        {"pipe:1", "unicode:utf8:pipe:1"},
        {"http://example.org/a.mp4", "unicode:utf8:http://example.org/a.mp4"},
        {"file:x.mp4", "unicode:utf8:file:x.mp4"},
        {"unicode:utf8:/a.mp4", "unicode:utf8:/a.mp4"},
        {"/home/u/part 1: the start.mp4", "unicode:utf8:/home/u/part 1: the start.mp4"},
        {"clip:2.mp4", "unicode:utf8:clip:2.mp4"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ToLibraryFileName(name), expected) << name;
    }
    // FromLibraryFileName strips the prefix. The bare prefix with nothing after it, and a name
    // without the prefix, come back unchanged.
    EXPECT_EQ(FromLibraryFileName("unicode:utf8:/x/\xD0\xBA.avi"), "/x/\xD0\xBA.avi");
    EXPECT_EQ(FromLibraryFileName("unicode:utf8:"), "unicode:utf8:");
    EXPECT_EQ(FromLibraryFileName("/plain.avi"), "/plain.avi");
}

class UnicodeIOTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
        // The copy's name has non-ASCII bytes and a colon, so ToLibraryFileName gives it the
        // prefix and every open below goes through the engine's own protocol.
        const std::string sample = test::MediaPath("sample.mp4");
        ASSERT_TRUE(std::filesystem::exists(sample)) << "run the test_media_setup test first";
        m_source = m_dir.file("\xC3\xA9t\xC3\xA9 \xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE: 1.mp4");
        std::filesystem::copy_file(sample, m_source);
    }

    // Reads packets until av_read_frame reports the end or an error. Each packet is unreferenced
    // before the next read, so the one packet is reused without holding data.
    static int countPackets(AVFormatContext* input) {
        AVPacket* packet = av().codec.av_packet_alloc();
        int count = 0;
        while (av().format.av_read_frame(input, packet) >= 0) {
            ++count;
            av().codec.av_packet_unref(packet);
        }
        av().codec.av_packet_free(&packet);
        return count;
    }

    TempDir m_dir;
    std::string m_source;
};

TEST_F(UnicodeIOTest, LibrariesReadANonAsciiNameThroughTheEngine) {
    const std::string name = ToLibraryFileName(m_source);
    // rfind from position 0 tests that the name starts with the prefix.
    ASSERT_EQ(name.rfind(kUnicodePrefix, 0), 0u);
    InputFormatPtr input = OpenInput(name, nullptr, nullptr);
    FindStreamInfo(input.get(), nullptr);
    EXPECT_EQ(input->nb_streams, 2u);
    // duration is in AV_TIME_BASE units; the sample lasts about 2 seconds.
    EXPECT_NEAR(static_cast<double>(input->duration) / AV_TIME_BASE, 2.0, 0.1);
    EXPECT_GT(countPackets(input.get()), 50);
}

TEST_F(UnicodeIOTest, LibrariesWriteAndSeekThroughTheEngine) {
    InputFormatPtr input = OpenInput(ToLibraryFileName(m_source), nullptr, nullptr);
    FindStreamInfo(input.get(), nullptr);
    const std::string target = m_dir.file("k\xC3\xB6pia: \xD0\xB2.mkv");

    AVFormatContext* output = nullptr;
    ASSERT_GE(av().format.avformat_alloc_output_context2(&output, nullptr, "matroska", nullptr), 0);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = av().format.avformat_new_stream(output, nullptr);
        av().codec.avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar);
        // A zero tag lets the Matroska muxer choose its own, since the source container's tag need
        // not be valid there.
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[i]->time_base;
    }
    // The output goes through a custom IO context on the prefixed name. pb belongs to the caller,
    // so the context is freed first, while it still points at io, and only then does io.reset()
    // close the stream.
    IOContextPtr io = MakeIOContext(OpenCustomStream(ToLibraryFileName(target), true), true);
    output->pb = io.get();
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    ASSERT_GE(av().format.avformat_write_header(output, nullptr), 0);
    AVPacket* packet = av().codec.av_packet_alloc();
    int written = 0;
    while (av().format.av_read_frame(input.get(), packet) >= 0) {
        // The muxer may change a stream's time base when it writes the header. Timestamps are
        // therefore rescaled to the output stream's value as it stands after the header.
        av().codec.av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                                        output->streams[packet->stream_index]->time_base);
        ASSERT_GE(av().format.av_interleaved_write_frame(output, packet), 0);
        ++written;
    }
    av().codec.av_packet_free(&packet);
    ASSERT_GE(av().format.av_write_trailer(output), 0); // seeks back to fill in the header
    av().format.avformat_free_context(output);
    // The writer is closed before the same file is opened again for reading.
    io.reset();

    InputFormatPtr copy = OpenInput(ToLibraryFileName(target), nullptr, nullptr);
    FindStreamInfo(copy.get(), nullptr);
    EXPECT_EQ(copy->nb_streams, 2u);
    EXPECT_NEAR(static_cast<double>(copy->duration) / AV_TIME_BASE, 2.0, 0.1);
    // The copy must hold exactly the packets that were written.
    EXPECT_EQ(countPackets(copy.get()), written);
}

TEST_F(UnicodeIOTest, MissingFileGivesTheSystemMessageAndName) {
    const std::string missing = m_dir.file("gone: \xD0\xBA.mp4");
    try {
        OpenInput(ToLibraryFileName(missing), nullptr, nullptr);
        FAIL() << "a missing file opened";
    } catch (const std::exception& error) {
        // The message names the user's path, not the prefixed library name, followed by the
        // system's text for a missing file.
        EXPECT_EQ(std::string(error.what()), missing + ": No such file or directory");
    }
}

} // namespace
} // namespace kestrel
