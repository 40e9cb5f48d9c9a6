// The media probe on generated media: counts, stream information, messages and the info text.
#include "engine/media/MediaProbe.h"
#include "engine/media/EngineException.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "engine/media/UnicodeProtocol.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace kestrel {
namespace {

using test::MediaPath;
using test::TempDir;

// A mono 8-bit 8000 Hz WAV file of exactly `totalBytes` bytes.
void writeWav(const std::string& path, std::uint32_t totalBytes) {
    // 44 bytes is the header written below: "RIFF", its size, "WAVEfmt ", the chunk size 16,
    // sixteen format bytes, "data" and its size. Callers pass at least 44.
    const std::uint32_t dataBytes = totalBytes - 44;
    std::string wav = "RIFF";
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Writes lowest byte first, the little-endian order WAV uses.
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto put16 = [&](std::uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    // The RIFF size counts everything after its first eight bytes.
    put32(totalBytes - 8);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);    // PCM
    put16(1);    // mono
    put32(8000); // sample rate
    put32(8000); // bytes per second
    put16(1);    // block align
    put16(8);    // bits per sample
    wav += "data";
    put32(dataBytes);
    // 0x80 is the midpoint of unsigned 8-bit PCM, so the data is silence.
    wav.append(dataBytes, static_cast<char>(0x80));
    test::WriteFile(path, wav);
}

// Loads the engine libraries before each test and gives each test a fresh probe.
class MediaProbeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    }
    TMediaProbe m_probe;
};

TEST_F(MediaProbeTest, CountsAndFirstStreams) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("two_audio.mp4"))) << m_probe.LastError();
    EXPECT_EQ(m_probe.StreamCount(), 3);
    EXPECT_EQ(m_probe.VideoStreamCount(), 1);
    EXPECT_EQ(m_probe.AudioStreamCount(), 2);
    EXPECT_EQ(m_probe.SubtitleStreamCount(), 0);
    EXPECT_EQ(m_probe.FirstVideoStream(), 0);
    EXPECT_EQ(m_probe.FirstAudioStream(), 1);
    EXPECT_EQ(m_probe.FirstSubtitleStream(), -1);
    EXPECT_EQ(m_probe.DefaultStream(), 0);
    EXPECT_GT(m_probe.FileSize(), 0);

    TAudioStreamInfo first;
    // An index of -1 asks for the first stream of that kind, here stream 1 at 44100 Hz. Index 2 is
    // the second sound stream.
    m_probe.GetAudioStreamInfo(-1, first);
    EXPECT_EQ(first.SampleRate, 44100);
    TAudioStreamInfo second;
    m_probe.GetAudioStreamInfo(2, second);
    EXPECT_EQ(second.SampleRate, 48000);
    // Codec names start with the short name followed directly by "(".
    EXPECT_EQ(second.CodecName.rfind("aac(", 0), 0u) << second.CodecName;
    // Durations are in microseconds: about 2 s, within 0.1 s.
    EXPECT_NEAR(static_cast<double>(second.DurationUS), 2e6, 1e5);

    TVideoStreamInfo video;
    m_probe.GetVideoStreamInfo(-1, video);
    EXPECT_EQ(video.Width, 320);
    EXPECT_EQ(video.Height, 240);
    EXPECT_EQ(video.FrameRateNum, 25);
    EXPECT_EQ(video.FrameRateDen, 1);
    EXPECT_EQ(video.PixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(video.CodecName.rfind("h264(", 0), 0u) << video.CodecName;
    EXPECT_TRUE(m_probe.IsVideoStream(0));
    EXPECT_TRUE(m_probe.IsAudioStream(2));
    EXPECT_FALSE(m_probe.IsAudioStream(0));
    // This is libavformat's comma-separated name for its MOV/MP4 demuxer.
    EXPECT_EQ(m_probe.GetFormatName(), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(m_probe.GetFileName(), MediaPath("two_audio.mp4"));
}

TEST_F(MediaProbeTest, NoVideoStreamLeavesTheDefaults) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("audio.mp3")));
    TVideoStreamInfo video;
    // Width is set to 7 first to show that a failed lookup overwrites the record with -1 defaults
    // and an empty codec name, besides setting the message.
    video.Width = 7;
    m_probe.GetVideoStreamInfo(-1, video);
    EXPECT_EQ(m_probe.LastError(), "no video stream.");
    EXPECT_EQ(video.Width, -1);
    EXPECT_EQ(video.Height, -1);
    EXPECT_EQ(video.BitRate, -1);
    EXPECT_FLOAT_EQ(video.DisplayAspect, -1.0f);
    EXPECT_TRUE(video.CodecName.empty());
}

TEST_F(MediaProbeTest, StreamIndexMessages) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("sample.mp4")));
    TVideoStreamInfo video;
    // sample.mp4 has video as stream 0 and sound as stream 1, so 5 is out of range and 1 is the
    // wrong kind.
    m_probe.GetVideoStreamInfo(5, video);
    EXPECT_EQ(m_probe.LastError(), "stream index #5 is invalid.");
    m_probe.GetVideoStreamInfo(1, video);
    EXPECT_EQ(m_probe.LastError(), "stream #1 is not video stream.");
    TAudioStreamInfo audio;
    m_probe.GetAudioStreamInfo(0, audio);
    EXPECT_EQ(m_probe.LastError(), "stream #0 is not audio stream.");
    EXPECT_EQ(audio.SampleRate, -1);
    // Unlike the Get...StreamInfo calls, IsVideoStream takes -1 as an invalid index rather than as
    // "first".
    EXPECT_FALSE(m_probe.IsVideoStream(-1));
    EXPECT_EQ(m_probe.LastError(), "stream index #-1 is invalid.");
}

TEST_F(MediaProbeTest, FileFailures) {
    const std::string missing = MediaPath("missing.mp4");
    EXPECT_FALSE(m_probe.LoadFile(missing));
    // The message is the path followed by the system's text for the error. A failed load leaves
    // the counts at -1.
    EXPECT_EQ(m_probe.LastError(), missing + ": No such file or directory");
    EXPECT_EQ(m_probe.StreamCount(), -1);

    // A forced format that the library does not know fails with that name in the message.
    EXPECT_FALSE(m_probe.LoadFile(MediaPath("sample.mp4"), "nosuchformat"));
    EXPECT_EQ(m_probe.LastError(), "Unknown input format: nosuchformat");

    TempDir dir;
    // 4096 copies of one byte match no format, so probing reports invalid data.
    test::WriteFile(dir.file("noise.mp4"), std::string(4096, '\x17'));
    EXPECT_FALSE(m_probe.LoadFile(dir.file("noise.mp4")));
    EXPECT_EQ(m_probe.LastError(),
              dir.file("noise.mp4") + ": Invalid data found when processing input");
}

// With no file loaded, the getters return -1 or empty strings, and GetFileStreamInfo sets "file
// not loaded.".
TEST_F(MediaProbeTest, GettersWithoutAFile) {
    TFileStreamInfo info;
    m_probe.GetFileStreamInfo(info);
    EXPECT_EQ(m_probe.LastError(), "file not loaded.");
    EXPECT_EQ(info.Duration, -1);
    EXPECT_EQ(m_probe.GetInfoText(), "");
    EXPECT_EQ(m_probe.GetFileName(), "");
    EXPECT_FALSE(m_probe.IsAudioStream(0));
    EXPECT_EQ(m_probe.FileSize(), -1);
    EXPECT_EQ(m_probe.AudioStreamCount(), -1);
}

TEST_F(MediaProbeTest, FileStreamInfo) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("sample.mp4")));
    TFileStreamInfo info;
    m_probe.GetFileStreamInfo(info);
    EXPECT_NEAR(static_cast<double>(info.Duration), 2e6, 1e5);
    EXPECT_EQ(info.StartTime, 0);
    EXPECT_GT(info.BitRate, 0);
    EXPECT_TRUE(info.Title.empty());
}

TEST_F(MediaProbeTest, InfoTextOfAFile) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("sample.mp4")));
    const std::string text = m_probe.GetInfoText();
    // The info text begins with these header lines in this order; rfind at position 0 checks a
    // prefix.
    EXPECT_EQ(text.rfind("File Name: " + MediaPath("sample.mp4") +
                             "\nFormat Name: mov,mp4,m4a,3gp,3g2,mj2"
                             "\nFormat Long Name: QuickTime / MOV\nFile Size: ",
                         0),
              0u)
        << text;
    // Duration is printed as hours, minutes, seconds and milliseconds.
    EXPECT_TRUE(std::regex_search(text, std::regex("\nDuration: 00:00:02\\.0\\d\\d\n"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\nBit Rate: \\d+ kb/s\n"))) << text;
    // Metadata keys are indented two blanks and padded to a fixed width before " : ".
    EXPECT_TRUE(std::regex_search(text, std::regex("\nMetadata:\n  major_brand     : isom\n")))
        << text;
    // Each stream line reads "Stream #index[0xid](language), time base: kind ...", followed by the
    // stream's own metadata indented four blanks.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\nStream #0\\[0x1\\]\\(und\\), 1/12800: Video: h264 .*320x240.*, "
                         "25 fps, 25 tbr, 12800 tbn, StartTime: 0\\.000000, "
                         "Duration: 00:00:02\\.000\n  Metadata:\n    handler_name    : "
                         "VideoHandler\n")))
        << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex("\nStream #1\\[0x2\\]\\(und\\), 1/44100: Audio: aac .*44100 Hz")))
        << text;
}

TEST_F(MediaProbeTest, InfoTextShowsStreamIdsOfProgramStreams) {
    ASSERT_TRUE(m_probe.LoadFile(MediaPath("dvd_ntsc.mpg")));
    const std::string text = m_probe.GetInfoText();
    // In this MPEG program stream the bracketed ids are the file's stream ids, 0x1e0 for the video
    // and 0x80 for the AC-3 sound. The video's start time is nonzero.
    EXPECT_TRUE(std::regex_search(text, std::regex("\nStream #1\\[0x1e0\\], 1/90000: Video: "
                                                   "mpeg2video.*, 29\\.97 fps, 29\\.97 tbr, "
                                                   "90k tbn, StartTime: 0\\.5")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\nStream #2\\[0x80\\], 1/90000: Audio: ac3")))
        << text;
}

TEST_F(MediaProbeTest, FileSizeTexts) {
    TempDir dir;
    // 1536 bytes is 1.5 × 1024 and prints as 1.50 KB. 1024 bytes still prints in bytes, so KB is
    // used only above 1024.
    writeWav(dir.file("a.wav"), 1536);
    writeWav(dir.file("b.wav"), 1024);
    ASSERT_TRUE(m_probe.LoadFile(dir.file("a.wav"))) << m_probe.LastError();
    EXPECT_NE(m_probe.GetInfoText().find("\nFile Size: 1.50 KB\n"), std::string::npos);
    ASSERT_TRUE(m_probe.LoadFile(dir.file("b.wav")));
    EXPECT_NE(m_probe.GetInfoText().find("\nFile Size: 1024 Byte\n"), std::string::npos);
    // b.wav holds 1024 - 44 = 980 data bytes at 8000 bytes per second, which is 0.1225 s, printed
    // as 00:00:00.122.
    EXPECT_NE(m_probe.GetInfoText().find("\nDuration: 00:00:00.122\n"), std::string::npos)
        << m_probe.GetInfoText();
}

TEST_F(MediaProbeTest, ClosingAnAttachedProbeLeavesTheInputOpen) {
    // The input is opened and its streams are found outside the probe, which only attaches to it.
    InputFormatPtr input = OpenInput(ToLibraryFileName(MediaPath("sample.mp4")), nullptr, nullptr);
    FindStreamInfo(input.get(), nullptr);
    m_probe.Attach(input.get());
    EXPECT_EQ(m_probe.StreamCount(), 2);
    // Close resets the probe's counts, but reading a packet afterwards still works, so the input
    // stays with the pointer that opened it.
    m_probe.Close();
    EXPECT_EQ(m_probe.StreamCount(), -1);
    AVPacket* packet = av().codec.av_packet_alloc();
    EXPECT_GE(av().format.av_read_frame(input.get(), packet), 0);
    av().codec.av_packet_free(&packet);
}

TEST(MediaProbeLibrariesTest, MissingLibrariesRaise) {
    // With the libraries unloaded, LoadFile raises on its library check, naming LibAVCodec.
    LibraryLoader().UnloadLibs(kEngineLibraries);
    TMediaProbe probe;
    try {
        probe.LoadFile("/any.mp4");
        FAIL() << "no exception without libraries";
    } catch (const EngineException& error) {
        EXPECT_STREQ(error.what(), "LibAVCodec not loaded.");
    }
    // Every library but LibSwScale is loaded, so Attach raises naming LibSwScale before it looks
    // at the null input.
    ASSERT_TRUE(LibraryLoader().LoadLibs({TLibraries::LibAVUtil, TLibraries::LibSwResample,
                                          TLibraries::LibAVCodec, TLibraries::LibAVFormat}));
    // The rethrow lets EXPECT_THROW check the exception type while the inner catch checks the
    // message.
    EXPECT_THROW(
        {
            try {
                probe.Attach(nullptr);
            } catch (const EngineException& error) {
                EXPECT_STREQ(error.what(), "LibSwScale not loaded.");
                throw;
            }
        },
        EngineException);
}

} // namespace
} // namespace kestrel
