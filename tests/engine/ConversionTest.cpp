// Real conversions of the generated media through one task, checked by probing the outputs.
#include "LogCapture.h"
#include "engine/component/Transcoder.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/LibraryLoader.h"
#include "engine/options/OptionText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;
using test::TempDir;

// One stream of a file as ffprobe sees it.
using Fields = std::map<std::string, std::string>;

// Runs ffprobe with compact output: one line per stream, with `key=value` pairs joined by '|'.
// Each line becomes a map, so "codec_name=aac|codec_type=audio|channels=2" turns into {codec_name:
// aac, codec_type: audio, channels: 2}. Only video and audio streams are kept, in probe order, so
// an index into the result counts just those two kinds. The path is wrapped in single quotes for
// the shell.
std::vector<Fields> probeStreams(const std::string& path) {
    std::istringstream lines(RunCommand(
        "ffprobe -v error -show_entries stream=codec_name,codec_type,width,height,sample_rate,"
        "channels,duration -of compact=p=0 '" +
        path + "'"));
    std::vector<Fields> streams;
    std::string line;
    while (std::getline(lines, line)) {
        Fields fields;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            // The split is at the first '=' only, so a value that itself holds '=' is kept whole,
            // and a part with no '=' is dropped.
            const std::size_t equals = part.find('=');
            if (equals != std::string::npos) {
                fields[part.substr(0, equals)] = part.substr(equals + 1);
            }
        }
        // operator[] inserts an empty codec_type when the line had none, so such a line fails both
        // comparisons. Every kept map therefore holds codec_type, which streamOfKind reads with
        // at().
        if (fields["codec_type"] == "video" || fields["codec_type"] == "audio") {
            streams.push_back(fields);
        }
    }
    return streams;
}

// A copy, so a probe's temporary list may go at once.
std::optional<Fields> streamOfKind(const std::vector<Fields>& streams, const std::string& kind) {
    // Returns the first stream of that kind in probe order, or nullopt when there is none. at()
    // cannot throw here because probeStreams keeps only maps that have codec_type.
    for (const Fields& fields : streams) {
        if (fields.at("codec_type") == kind) {
            return fields;
        }
    }
    return std::nullopt;
}

// The largest absolute sample of the first channel, decoded by the ffmpeg CLI.
int peakSample(const std::string& path) {
    // ffmpeg decodes the first audio stream, mixes it down to one channel (-ac 1) and writes raw
    // signed 16-bit little-endian samples to stdout, which RunCommand returns as a string.
    const std::string raw =
        RunCommand("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -f s16le -");
    int peak = 0;
    // Byte pairs are read little-endian: the low byte first, the high byte shifted left by 8, then
    // cast to int16_t to recover the sign. For example, bytes 0x00, 0x80 give 0x8000 = -32768. A
    // trailing odd byte is skipped by the i + 1 < size bound.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                      static_cast<std::uint8_t>(raw[i + 1]) << 8);
        // abs is taken on int, so -32768 gives 32768 instead of overflowing the 16-bit range.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// Each test gets a fresh temporary directory and one task. Every progress report is recorded in
// m_progress and every terminate event is counted, so tests can inspect both after Start returns.
class ConversionTest : public testing::Test {
protected:
    void SetUp() override {
        // The engine libraries must load before the task is initialized; if they don't, the test
        // stops with the loader's error text.
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
        m_task.Initialize();
        // The interval is set to 0 here; ProgressFigures needs at least two reports from a
        // two-second input.
        m_task.SetProgressInterval(0);
        m_task.SetOnProgress([this](TCustomTranscoder&, const TTaskProgress& progress) {
            m_progress.push_back(progress);
        });
        // Each Start is expected to raise exactly one terminate event; convert and
        // StartWithoutOutputReportsTheError both check this count.
        m_task.SetOnTerminate([this](TCustomTranscoder&) { ++m_terminations; });
    }

    // Opens input and output with their option texts and converts on this thread.
    void convert(const std::vector<std::string>& inputs, const std::string& output,
                 const std::string& outputOptions, const std::string& inputOptions = "") {
        // The same input option text is applied before every OpenInput, so each input opens with
        // it.
        for (const std::string& input : inputs) {
            m_task.ApplyOptionText(inputOptions, true);
            ASSERT_TRUE(m_task.OpenInput(input)) << m_task.LastError();
        }
        // Output options go in only after all inputs are open and before OpenOutput, which builds
        // the output streams from the pending settings.
        m_task.ApplyOptionText(outputOptions, true);
        // Filter text is held back by the option text and given on its own, as the engine does.
        for (const TOptionLine& line : ParseOptionText(outputOptions)) {
            // Only vf lines are passed again one key at a time. The letterbox case's
            // crop/scale/pad chain reaches the task this way.
            if (line.Key == "vf") {
                m_task.ApplyOption(line.Key, line.Value);
            }
        }
        // OpenOutput returns a positive value on success and -1 on failure. An ASSERT in this
        // helper returns only from convert, so the calling test goes on and fails on its own
        // checks.
        ASSERT_GT(m_task.OpenOutput(output, false), 0) << m_task.LastError();
        // Start runs the whole conversion on this thread and returns after it ends, so the
        // terminate count can be checked at once.
        m_task.Start();
        ASSERT_EQ(m_terminations, 1);
    }

    // True when the captured engine log holds the text; EncoderSuccessorsAreUsed uses it to check
    // the substitution message.
    bool logged(const std::string& text) { return m_log.Logged(text); }

    TempDir m_dir;
    TCustomTranscoder m_task;
    std::vector<TTaskProgress> m_progress;
    int m_terminations = 0;
    test::LogCapture m_log;
};

// One row of the parameterized format test. The output name's extension picks the container, the
// option text separates its lines with <CRLF>, and the codec names are the ones ffprobe reports.
struct FormatCase {
    const char* input;
    const char* output;
    const char* options;
    const char* videoCodec; // nullptr: no video stream expected
    const char* audioCodec;
    // Width and height are read only when videoCodec is set; audio-only rows give 0.
    int width;
    int height;
};

// gtest prints a parameter with this overload, so a failing case is named by its output file
// instead of by raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.output;
}

class FormatConversionTest : public ConversionTest,
                             public testing::WithParamInterface<FormatCase> {};

// Each case checks that the asked codecs are present, that video has the expected size, and that
// durations stay near the two-second input.
TEST_P(FormatConversionTest, MakesTheAskedStreams) {
    const FormatCase& c = GetParam();
    const std::string output = m_dir.file(c.output);
    convert({MediaPath(c.input)}, output, c.options);
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    EXPECT_FALSE(m_task.ErrorOccurred()) << m_task.ExceptionMsg();

    const auto streams = probeStreams(output);
    const std::optional<Fields> video = streamOfKind(streams, "video");
    const std::optional<Fields> audio = streamOfKind(streams, "audio");
    ASSERT_TRUE(audio.has_value());
    EXPECT_EQ(audio->at("codec_name"), c.audioCodec);
    if (c.videoCodec == nullptr) {
        EXPECT_FALSE(video.has_value());
        // An audio-only output is checked only against the input's two seconds.
        EXPECT_NEAR(std::stod(audio->at("duration")), 2.0, 0.1);
        return;
    }
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->at("codec_name"), c.videoCodec);
    EXPECT_EQ(std::stoi(video->at("width")), c.width);
    EXPECT_EQ(std::stoi(video->at("height")), c.height);
    const double videoSeconds = std::stod(video->at("duration"));
    EXPECT_NEAR(videoSeconds, 2.0, 0.1);
    // Audio is compared with the measured video length, not with 2.0, so the two streams must end
    // within 50 ms of each other.
    EXPECT_NEAR(std::stod(audio->at("duration")), videoSeconds, 0.05);
}

// The wmv row asks s=352x288 to move away from the 320x240 source. The letterbox row crops the
// full 720x480 picture, scales it to 320x212 and pads it to 320x240 starting 14 rows down: 14 +
// 212 + 14 = 240.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatConversionTest,
    testing::Values(
        FormatCase{"sample.mp4", "out.avi", "vcodec=mpeg4<CRLF>acodec=libmp3lame", "mpeg4", "mp3",
                   320, 240},
        FormatCase{"sample.mp4", "out.mp4", "vcodec=libx264<CRLF>acodec=aac", "h264", "aac", 320,
                   240},
        FormatCase{"sample.mp4", "out.wmv", "vcodec=wmv2<CRLF>acodec=wmav2<CRLF>s=352x288", "wmv2",
                   "wmav2", 352, 288},
        FormatCase{"sample.mp4", "out.mp3", "vn", nullptr, "mp3", 0, 0},
        FormatCase{"dvd_ntsc.mpg", "out.vob", "target=ntsc-dvd", "mpeg2video", "ac3", 720, 480},
        FormatCase{"dvd_ntsc.mpg", "letterbox.mp4",
                   "vcodec=libx264<CRLF>acodec=libfaac<CRLF>"
                   "vf=crop=0:0:720:480,scale=320:212,pad=320:240:0:14",
                   "h264", "aac", 320, 240}));

TEST_F(ConversionTest, AudioIsResampled) {
    const std::string output = m_dir.file("resampled.wav");
    // ar=44100 sets the output sample rate; the length must stay at two seconds within 50 ms.
    convert({MediaPath("audio.wav")}, output, "ar=44100");
    const auto streams = probeStreams(output);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("sample_rate"), "44100");
    EXPECT_NEAR(std::stod(streams[0].at("duration")), 2.0, 0.05);
}

TEST_F(ConversionTest, VolumeScalesAndClipsSamples) {
    const int original = peakSample(MediaPath("audio.wav"));
    // The source peak must exceed 1000, so that a doubled peak is clearly measurable.
    ASSERT_GT(original, 1000);
    convert({MediaPath("audio.wav")}, m_dir.file("louder.wav"), "vol=512");
    // vol=512 is expected to double the peak, with ±2 allowed for rounding.
    EXPECT_NEAR(peakSample(m_dir.file("louder.wav")), 2 * original, 2);

    // A second task is built by hand because m_task has already run once and a terminated task
    // does nothing. This task has no progress or terminate handlers.
    TCustomTranscoder clipping;
    clipping.Initialize();
    ASSERT_TRUE(clipping.OpenInput(MediaPath("audio.wav")));
    clipping.ApplyOptionText("vol=8192", true);
    ASSERT_GT(clipping.OpenOutput(m_dir.file("clipped.wav"), false), 0);
    clipping.Start();
    EXPECT_GE(peakSample(m_dir.file("clipped.wav")), 32767); // the negative limit reads 32768
}

TEST_F(ConversionTest, RecordingTimeEndsTheOutput) {
    const std::string output = m_dir.file("one.avi");
    // t=1 limits the output to one second of the two-second sample.
    convert({MediaPath("sample.mp4")}, output, "t=1<CRLF>vcodec=mpeg4<CRLF>acodec=libmp3lame");
    EXPECT_TRUE(m_task.Finished());
    const std::optional<Fields> video = streamOfKind(probeStreams(output), "video");
    ASSERT_TRUE(video.has_value());
    EXPECT_NEAR(std::stod(video->at("duration")), 1.0, 0.1);
    // TotalDuration is in microseconds, so 1000000 is the one second set by t=1.
    EXPECT_EQ(m_task.TotalDuration(), 1000000); // the recording time replaces the input length
}

TEST_F(ConversionTest, FileSizeLimitStopsAfterItIsPassed) {
    const std::string output = m_dir.file("limited.avi");
    // fs=100000 is the size limit in bytes. The high bit rate b=4000000 makes the file grow
    // quickly.
    convert({MediaPath("dvd_ntsc.mpg")}, output, "fs=100000<CRLF>vcodec=mpeg4<CRLF>b=4000000");
    EXPECT_TRUE(m_task.Finished());
    const auto size = std::filesystem::file_size(output);
    // Writing stops only after the limit is passed, so the file ends above 100000 bytes but below
    // four times that.
    EXPECT_GT(size, 100000u);
    EXPECT_LT(size, 400000u);
}

TEST_F(ConversionTest, ShortestEndsWithTheFirstInput) {
    const std::string longAudio = m_dir.file("long.wav");
    // A five-second 300 Hz tone is generated as the second input; it is longer than the video-only
    // clip.
    RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=300:duration=5 '" + longAudio + "'");
    const std::string output = m_dir.file("short.avi");
    convert({MediaPath("video_only.mp4"), longAudio}, output,
            "shortest<CRLF>vcodec=mpeg4<CRLF>acodec=libmp3lame");
    const auto streams = probeStreams(output);
    ASSERT_TRUE(streamOfKind(streams, "audio").has_value());
    // With shortest, the audio ends with the shorter input, well before the tone's five seconds.
    EXPECT_LT(std::stod(streamOfKind(streams, "audio")->at("duration")), 3.0);
}

TEST_F(ConversionTest, StreamMapCountMustMatch) {
    // A single map, 0.0, is given while the output would get more streams. OpenOutput still
    // succeeds; the mismatch is reported when Start runs.
    convert({MediaPath("sample.mp4")}, m_dir.file("mapped.avi"), "map=0.0");
    EXPECT_FALSE(m_task.Finished());
    EXPECT_TRUE(m_task.ErrorOccurred());
    EXPECT_EQ(m_task.ExceptionMsg(), "Number of stream maps must match number of output streams");
    // The failed run does not leave the output file on disk.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("mapped.avi")));
}

TEST_F(ConversionTest, StreamMapsChooseTheSource) {
    const std::string output = m_dir.file("second.wav");
    // map=0.2 takes stream 2 of input 0. The single output stream's 48000 Hz rate is what
    // identifies that source.
    convert({MediaPath("two_audio.mp4")}, output, "map=0.2");
    const auto streams = probeStreams(output);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("sample_rate"), "48000");
}

// A full disk (the device that is always full) is named as such, with the output's path, not
// hidden behind the muxer's generic text.
TEST_F(ConversionTest, AFullDiskSaysSoAndNamesTheOutput) {
    // /dev/full opens but refuses every write with "no space". f=avi is needed because the path
    // has no extension to choose a format from, and an drops audio.
    convert({MediaPath("dvd_ntsc.mpg")}, "/dev/full", "f=avi<CRLF>vcodec=mpeg4<CRLF>an");
    EXPECT_TRUE(m_task.ErrorOccurred());
    EXPECT_EQ(m_task.ExceptionMsg(), "/dev/full: No space left on device");
}

TEST_F(ConversionTest, OpenFailures) {
    const std::string missing = m_dir.file("missing.mp4");
    EXPECT_FALSE(m_task.OpenInput(missing));
    EXPECT_EQ(m_task.LastError(), missing + ": No such file or directory");

    // programid=5 asks for a program the sample does not have, so the open fails.
    m_task.ApplyOptionText("programid=5", true);
    EXPECT_FALSE(m_task.OpenInput(MediaPath("sample.mp4")));
    EXPECT_EQ(m_task.LastError(), "Specified program id not found");

    // The next OpenInput succeeds, so programid=5 did not take effect again.
    ASSERT_TRUE(m_task.OpenInput(MediaPath("sample.mp4")));
    m_task.ApplyOptionText("f=nosuch", true);
    EXPECT_EQ(m_task.OpenOutput(m_dir.file("x.out"), false), -1);
    EXPECT_EQ(m_task.LastError(),
              "Requested output format 'nosuch' is not a suitable output format");
    // This failure is about the extension, which shows that f=nosuch is not still pending after
    // the last failed OpenOutput.
    EXPECT_EQ(m_task.OpenOutput(m_dir.file("x.unknownext"), false), -1);
    EXPECT_EQ(m_task.LastError(),
              "Unable to find a suitable output format for '" + m_dir.file("x.unknownext") + "'");
    // A failed codec lookup leaves the pending settings as they were.
    m_task.ApplyOptionText("vcodec=libmp3lame", true);
    // libmp3lame exists but is not a video encoder, so the message is "Invalid encoder type". An
    // unknown name gives "Unknown encoder" instead.
    EXPECT_EQ(m_task.OpenOutput(m_dir.file("x.avi"), false), -1);
    EXPECT_EQ(m_task.LastError(), "new_video_stream fail: Invalid encoder type 'libmp3lame'");
    m_task.ApplyOptionText("vcodec=mpeg4<CRLF>acodec=libopencore_amrnb", true);
    EXPECT_EQ(m_task.OpenOutput(m_dir.file("x.avi"), false), -1);
    EXPECT_EQ(m_task.LastError(), "new_audio_stream fail: Unknown encoder 'libopencore_amrnb'");
    m_task.ApplyOptionText("acodec=mp2", true);
    // With valid codecs, the open fails only because the path's directory does not exist.
    EXPECT_EQ(m_task.OpenOutput("/proc/kestrel/x.avi", false), -1);
    EXPECT_EQ(m_task.LastError(), "/proc/kestrel/x.avi: No such file or directory");
}

TEST_F(ConversionTest, EncoderThatCannotOpenLeavesNoEmptyFile) {
    const std::string output = m_dir.file("h263.avi");
    // The h263 encoder fails to open with this input's parameters when the run starts.
    convert({MediaPath("sample.mp4")}, output, "vcodec=h263<CRLF>acodec=libmp3lame");
    EXPECT_FALSE(m_task.Finished());
    EXPECT_TRUE(m_task.ErrorOccurred());
    // rfind starting at position 0 can match only at the start, so this is a starts-with check
    // that lets text after the prefix vary.
    EXPECT_EQ(m_task.ExceptionMsg().rfind(
                  "Error while opening encoder for output stream #0.0 (h263) - maybe incorrect "
                  "parameters such as bit_rate, rate, width or height.",
                  0),
              0u)
        << m_task.ExceptionMsg();
    // A run whose encoder never opened leaves no empty output file.
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Every written packet passes its stream's chain of bitstream filters.
TEST_F(ConversionTest, BitstreamFilterChainsPassThePackets) {
    const std::string output = m_dir.file("copy.mp4");
    // Both streams are copied and each goes through the null bitstream filter, which passes
    // packets unchanged. The output must therefore still be the 320-wide h264 two-second video.
    convert({MediaPath("sample.mp4")}, output,
            "vcodec=copy<CRLF>acodec=copy<CRLF>vbsf=null<CRLF>absf=null");
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    const auto streams = probeStreams(output);
    const std::optional<Fields> video = streamOfKind(streams, "video");
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->at("codec_name"), "h264");
    EXPECT_EQ(std::stoi(video->at("width")), 320);
    EXPECT_NEAR(std::stod(video->at("duration")), 2.0, 0.1);
    ASSERT_TRUE(streamOfKind(streams, "audio").has_value());
}

TEST_F(ConversionTest, EncoderSuccessorsAreUsed) {
    const std::string output = m_dir.file("vorbis.ogg");
    // The vorbis name is expected to be replaced by the libvorbis encoder, and the log must say
    // so.
    convert({MediaPath("audio.wav")}, output, "acodec=vorbis");
    EXPECT_TRUE(m_task.Finished()) << m_task.ExceptionMsg();
    ASSERT_EQ(probeStreams(output).size(), 1u);
    EXPECT_EQ(probeStreams(output)[0].at("codec_name"), "vorbis");
    EXPECT_TRUE(logged("Using the encoder 'libvorbis' in place of 'vorbis'"));
}

TEST_F(ConversionTest, TruncatedInputConvertsWhatItCan) {
    const std::string output = m_dir.file("rest.avi");
    // A cut-short input must not set an error, and whatever could be decoded (more than 0.2 s of
    // video) is written.
    convert({MediaPath("truncated.mp4")}, output, "vcodec=mpeg4<CRLF>acodec=libmp3lame");
    EXPECT_FALSE(m_task.ErrorOccurred()) << m_task.ExceptionMsg();
    const std::optional<Fields> video = streamOfKind(probeStreams(output), "video");
    ASSERT_TRUE(video.has_value());
    EXPECT_GT(std::stod(video->at("duration")), 0.2);
}

TEST_F(ConversionTest, ProgressFigures) {
    convert({MediaPath("sample.mp4")}, m_dir.file("progress.avi"),
            "vcodec=mpeg4<CRLF>acodec=libmp3lame");
    // At least two reports are needed so that the loop can compare successive CurrentDuration
    // values.
    ASSERT_GE(m_progress.size(), 2u);
    std::int64_t last = 0;
    for (const TTaskProgress& progress : m_progress) {
        EXPECT_GE(progress.FrameNumber, 1); // nothing before the first picture
        EXPECT_GE(progress.CurrentDuration, last);
        // CurrentDuration is in microseconds, so each report is at least 10 ms into the output and
        // never goes backwards.
        EXPECT_GE(progress.CurrentDuration, 10000);
        // Every report carries the input's two seconds as its total.
        EXPECT_EQ(progress.TotalDuration, 2000000);
        last = progress.CurrentDuration;
    }
    const TTaskProgress& final = m_progress.back();
    // The last report carries FileIndex -1, while the first carries 0.
    EXPECT_EQ(final.FileIndex, -1);
    // 50 frames over the two-second sample.
    EXPECT_EQ(final.FrameNumber, 50);
    EXPECT_GT(final.CurrentSize, 0);
    EXPECT_NEAR(static_cast<double>(final.CurrentDuration), 2e6, 1e5);
    EXPECT_EQ(m_progress.front().FileIndex, 0);
}

TEST_F(ConversionTest, AudioOnlyProgressHasNoVideoFigures) {
    // Empty option text: the output format and codec come from the .mp3 extension, and there is no
    // video.
    convert({MediaPath("audio.wav")}, m_dir.file("progress.mp3"), "");
    ASSERT_FALSE(m_progress.empty());
    // Without video, the frame count, FPS and quality all report -1.
    EXPECT_EQ(m_progress.back().FrameNumber, -1);
    EXPECT_EQ(m_progress.back().FPS, -1);
    EXPECT_EQ(m_progress.back().Quality, -1.0f);
}

TEST_F(ConversionTest, StopRequestKeepsAPlayableOutput) {
    // This replaces SetUp's handler, so m_progress stays empty here. RequestStop is called from
    // inside the progress callback once frame 10 is reached.
    m_task.SetOnProgress([](TCustomTranscoder& task, const TTaskProgress& progress) {
        if (progress.FrameNumber >= 10) {
            task.RequestStop();
        }
    });
    const std::string output = m_dir.file("stopped.avi");
    convert({MediaPath("sample.mp4")}, output, "vcodec=mpeg4<CRLF>acodec=libmp3lame");
    // A stopped run is neither finished nor in error, and the output is still readable and shorter
    // than the input.
    EXPECT_FALSE(m_task.Finished());
    EXPECT_FALSE(m_task.ErrorOccurred());
    const std::optional<Fields> video = streamOfKind(probeStreams(output), "video");
    ASSERT_TRUE(video.has_value());
    EXPECT_LT(std::stod(video->at("duration")), 1.9);
}

TEST_F(ConversionTest, StartWithoutOutputReportsTheError) {
    ASSERT_TRUE(m_task.OpenInput(MediaPath("sample.mp4")));
    // Start with no output raises one terminate event carrying the error text.
    m_task.Start();
    EXPECT_EQ(m_terminations, 1);
    EXPECT_TRUE(m_task.Terminated());
    EXPECT_TRUE(m_task.ErrorOccurred());
    EXPECT_EQ(m_task.ExceptionMsg(), "At least one output file must be specified");
    m_task.Start(); // a terminated task does nothing
    EXPECT_EQ(m_terminations, 1);
}

} // namespace
} // namespace kestrel
