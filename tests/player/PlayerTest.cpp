// The player on generated media: playing to the end, seeks, pause and step, audio output, the
// hook and snapshots, failures, stopping, event delivery and DVD subpictures.
#include "PlayerTestSupport.h"
#include "engine/LogCapture.h"
#include "support/TestSupport.h"

#include "common/MainThreadDispatcher.h"
#include "dvd/DVDPlugIn.h"
#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaIO.h"

#include <gtest/gtest.h>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kestrel {
namespace {

using test::MediaPath;
using test::TEventRecorder;
using test::TRecordingSurface;

// Members are destroyed in reverse order, so the player goes first, before the surface and
// recorder it was given. Each test gets fresh objects and the libraries are loaded in SetUp.
class PlayerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kPlayerLibraries)) << LibraryLoader().LastError();
    }

    // Opens the file and waits for the first picture.
    void OpenAndWait(const std::string& name, bool startPaused = false) {
        // Attaching before Open records the states and file details reported while the file opens,
        // which later checks rely on (the first state must be psPlay).
        events.Attach(player);
        ASSERT_TRUE(player.Open(MediaPath(name), &surface, startPaused)) << player.LastError();
        ASSERT_TRUE(surface.WaitForCount(1));
    }

    TRecordingSurface surface;
    TEventRecorder events;
    TMediaPlayer player;
};

// ---- Playing to the end ----

struct TClip {
    const char* Name;
    int Width;
    int Height;
};

// Runs the same play-to-end checks on each clip in the table below.
class PlayToEndTest : public PlayerTest, public testing::WithParamInterface<TClip> {};

TEST_P(PlayToEndTest, ReportsTheFileAndRisingPicturesAndPositionsThenTheEnd) {
    const TClip clip = GetParam();
    OpenAndWait(clip.Name);
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));

    // Duration is in microseconds. Both clips last about two seconds, with 0.15 s allowed either
    // way.
    EXPECT_NEAR(static_cast<double>(events.Duration) / 1e6, 2.0, 0.15);
    EXPECT_EQ(events.FrameWidth, clip.Width);
    EXPECT_EQ(events.FrameHeight, clip.Height);
    const auto pictures = surface.Pictures();
    ASSERT_GT(pictures.size(), 30u);
    // Presentation times must strictly rise, so no picture is repeated or shown out of order.
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i]->PtsUs, pictures[i - 1]->PtsUs) << "picture " << i;
    }
    // The first picture falls within 50 ms of the start and the last within the final 100 ms, so
    // neither end is dropped.
    EXPECT_LT(pictures.front()->PtsUs, 50000);
    EXPECT_GT(pictures.back()->PtsUs, 1900000);
    const auto positions = events.PositionsSeen();
    ASSERT_GT(positions.size(), 10u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // Once the end is reached, the last reported position and CurrentPosition both equal the
    // duration exactly.
    EXPECT_EQ(positions.back(), events.Duration);
    EXPECT_EQ(player.CurrentPosition(), events.Duration);
    const auto states = events.StatesSeen();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), TPlayState::psPlay);
    EXPECT_EQ(states.back(), TPlayState::psEnd);
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayToEndTest,
                         testing::Values(TClip{"sample.mp4", 320, 240},
                                         TClip{"dvd_ntsc.mpg", 720, 480}),
                         [](const auto& param) {
                             // Instance names take the first six characters, "sample" and
                             // "dvd_nt", which must stay distinct.
                             return std::string(param.param.Name).substr(0, 6);
                         });

// ---- Seeks ----

struct TSeekCase {
    const char* Name;
    std::int64_t TargetUs;
    bool Paused;
    // One frame's length in microseconds for this clip. It sets both the tolerance of the check
    // and the jump that marks the seek's first picture.
    std::int64_t FrameUs;
};

class SeekTest : public PlayerTest, public testing::WithParamInterface<TSeekCase> {};

TEST_P(SeekTest, FirstPictureIsWithinOneFrameOfTheTarget) {
    const TSeekCase seek = GetParam();
    OpenAndWait(seek.Name, seek.Paused);
    if (seek.Paused) {
        ASSERT_TRUE(events.WaitState(TPlayState::psPause));
    }
    // The last time shown and the count before seeking let the predicate skip earlier pictures and
    // measure the jump.
    const std::int64_t before = surface.Pictures().back()->PtsUs;
    const std::size_t count = surface.Count();
    player.Seek(0, true, seek.TargetUs);

    // Pictures still on their way before the seek continue the old run; the first that jumps
    // is the seek's.
    TVideoPicturePtr first;
    // Scans only pictures that arrived after the seek. The first more than three frames past the
    // pre-seek time is the seek's, so every target must lie well ahead of the playback point.
    // Example: before = 400000 and FrameUs = 40000, so the first picture above 520000 is taken.
    ASSERT_TRUE(surface.WaitFor([&](const auto& pictures) {
        for (std::size_t i = count; i < pictures.size(); ++i) {
            if (pictures[i]->PtsUs > before + 3 * seek.FrameUs) {
                first = pictures[i];
                return true;
            }
        }
        return false;
    }));
    // The clamp matters only for the in-range branch; a target beyond the duration takes the
    // past-the-end branch instead.
    const std::int64_t target = std::min(seek.TargetUs, events.Duration);
    if (seek.TargetUs > events.Duration) {
        // Past the end: the last picture, and the end is reported at the duration.
        EXPECT_GE(first->PtsUs, events.Duration - 2 * seek.FrameUs);
        ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
        EXPECT_EQ(player.CurrentPosition(), events.Duration);
    } else {
        // Otherwise one frame either side: a 1500000 target with 40000 per frame accepts 1460000
        // to 1540000.
        EXPECT_LE(std::llabs(first->PtsUs - target), seek.FrameUs) << first->PtsUs;
    }
    // A paused seek shows its picture but stays paused: no further pictures in 400 ms and no
    // psResume reported.
    if (seek.Paused) {
        const std::size_t shown = surface.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(surface.Count(), shown);
        EXPECT_TRUE(player.IsPaused());
        EXPECT_EQ(events.Count(TPlayState::psResume), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SeekTest,
                         testing::Values(TSeekCase{"sample.mp4", 1500000, false, 40000},
                                         TSeekCase{"sample.mp4", 1000000, true, 40000},
                                         TSeekCase{"dvd_ntsc.mpg", 1200000, false, 33367},
                                         TSeekCase{"dvd_ntsc.mpg", 700000, true, 33367},
                                         TSeekCase{"sample.mp4", 10000000, false, 40000}),
                         [](const auto& param) {
                             // Produces names such as sample_1500ms, dvd_nt_700ms_paused and
                             // sample_10000ms.
                             return std::string(param.param.Name).substr(0, 6) + "_" +
                                    std::to_string(param.param.TargetUs / 1000) + "ms" +
                                    (param.param.Paused ? "_paused" : "");
                         });

// Three seeks issued back to back while paused; only the last target (1600000) may be the frame
// left current, within one frame (40000).
TEST_F(PlayerTest, TheLatestOfSeveralSeeksWins) {
    OpenAndWait("sample.mp4", true);
    ASSERT_TRUE(events.WaitState(TPlayState::psPause));
    player.Seek(0, false, 500000);
    player.Seek(0, false, 1000000);
    player.Seek(0, true, 1600000);
    std::int64_t pts = -1;
    player.CurrentFrame(&pts);
    EXPECT_LE(std::llabs(pts - 1600000), 40000);
}

// ---- Pause, resume and step ----

TEST_F(PlayerTest, PauseStopsThePicturesAndStepShowsExactlyOne) {
    OpenAndWait("sample.mp4");
    ASSERT_TRUE(surface.WaitForCount(3));
    // Pausing twice must report psPause only once (checked at the end).
    player.Pause();
    player.Pause();
    // The 100 ms lets pictures already on their way arrive before the paused count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t paused = surface.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(surface.Count(), paused);
    EXPECT_TRUE(player.IsPaused());

    // A step shows exactly one later picture, leaves the player paused and reports no psStep
    // state.
    player.StepFrame();
    ASSERT_TRUE(surface.WaitForCount(paused + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(surface.Count(), paused + 1);
    const auto pictures = surface.Pictures();
    EXPECT_GT(pictures.back()->PtsUs, pictures[paused - 1]->PtsUs);
    EXPECT_TRUE(player.IsPaused());

    // The second Resume likewise adds no second psResume.
    player.Resume();
    player.Resume();
    ASSERT_TRUE(surface.WaitForCount(paused + 5));
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    EXPECT_EQ(events.Count(TPlayState::psPause), 1u);
    EXPECT_EQ(events.Count(TPlayState::psResume), 1u);
    EXPECT_EQ(events.Count(TPlayState::psStep), 0u);
}

TEST_F(PlayerTest, StartPausedShowsTheFirstPictureThenReportsPause) {
    // Starting paused still shows one picture, at time 0, and the reported states are exactly
    // psPlay then psPause.
    OpenAndWait("sample.mp4", true);
    ASSERT_TRUE(events.WaitState(TPlayState::psPause));
    const std::size_t shown = surface.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(surface.Count(), shown);
    EXPECT_EQ(surface.Pictures().front()->PtsUs, 0);
    const auto states = events.StatesSeen();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], TPlayState::psPlay);
    EXPECT_EQ(states[1], TPlayState::psPause);
    EXPECT_TRUE(player.IsPaused());
}

// ---- Audio ----

TEST_F(PlayerTest, AudioOnlyShowsTheWaveformAndEnds) {
    // For audio only, the frame size is reported as -1 by -1, and after the end CurrentFrame is
    // empty with a pts of -1.
    OpenAndWait("audio.mp3");
    EXPECT_EQ(events.FrameWidth, -1);
    EXPECT_EQ(events.FrameHeight, -1);
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    std::int64_t pts = 0;
    const TBgrPicture& frame = player.CurrentFrame(&pts);
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_EQ(frame.Height(), 0);
    EXPECT_EQ(pts, -1);

    // Some waveform shows the tone: white lines around each band's centre on black.
    bool tone = false;
    // Waveform pictures carry pts -1 and are 320 wide. Luma 16 at (5, 2) is studio-range black;
    // 235 is white.
    for (const auto& picture : surface.Pictures()) {
        const AVFrame& wave = *picture->Frame;
        EXPECT_EQ(picture->PtsUs, -1);
        EXPECT_EQ(wave.width, 320);
        EXPECT_EQ(test::PixelAt(wave, 5, 2).y, 16);
        int white = 0;
        for (int y = 0; y < wave.height; ++y) {
            white += test::PixelAt(wave, 100, y).y == 235 ? 1 : 0;
        }
        // A picture counts as showing the tone when more than three pixels of column 100 are
        // white.
        tone = tone || white > 3;
    }
    EXPECT_TRUE(tone);
}

// Plays audio.wav to the end into a file through SDL's disk driver; the peak sample.
int PeakWrittenToDisk(double volume, bool mute) {
    // The env scopes point SDL's disk driver at a temporary file for this one playback. The file
    // is then read as native-endian signed 16-bit samples, and the largest absolute value is
    // returned.
    test::TempDir dir;
    const std::string output = dir.file("out.raw");
    test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("disk"));
    test::ScopedEnv file("SDL_DISKAUDIOFILE", output);
    TMediaPlayer player;
    TRecordingSurface surface;
    TEventRecorder events;
    events.Attach(player);
    player.DisableDisplay = true;
    player.SetAudioVolume(static_cast<int>(volume));
    player.SetMute(mute);
    EXPECT_TRUE(player.Open(MediaPath("audio.wav"), &surface, false)) << player.LastError();
    EXPECT_TRUE(events.WaitState(TPlayState::psEnd));
    // Stopping with waiting ends playback before the output file is read back.
    player.Stop(true);
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 48000u * 4);
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample;
        std::memcpy(&sample, bytes.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// 128 is taken as full volume. Mute must write only silence, and 64 must give about half the full
// peak, within 0.05 of the ratio.
TEST_F(PlayerTest, ToneVolumeAndMuteReachTheDevice) {
    const int full = PeakWrittenToDisk(128, false);
    EXPECT_GT(full, 2000);
    EXPECT_EQ(PeakWrittenToDisk(128, true), 0);
    const int half = PeakWrittenToDisk(64, false);
    EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.05);
}

// A driver that cannot open is logged, and video playback carries on to the end without sound.
TEST_F(PlayerTest, AnAudioDriverThatDoesNotExistStillPlaysTheVideo) {
    test::LogCapture log;
    test::ScopedEnv driver("SDL_AUDIODRIVER", std::string("no-such-driver"));
    OpenAndWait("sample.mp4");
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    EXPECT_TRUE(log.Logged("SDL_OpenAudio() failed: "));
    EXPECT_GT(surface.Count(), 30u);
}

// ---- Hook and snapshot ----

TEST_F(PlayerTest, AHookThatPaintsRedMakesTheSurfaceShowRed) {
    // The hook gets a BGR bitmap; bytes 0, 1 and 2 of each pixel are blue, green and red. Painting
    // red must reach the surface as studio-range Y 81, U 90, V 240, checked at the centre of the
    // 160x120 clip.
    player.SetHook(true);
    player.SetOnHook([](TMediaPlayer&, TBgrPicture& bitmap, std::int64_t) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            std::uint8_t* row = bitmap.Row(y);
            for (int x = 0; x < bitmap.Width(); ++x) {
                row[3 * x] = 0;
                row[3 * x + 1] = 0;
                row[3 * x + 2] = 255;
            }
        }
    });
    OpenAndWait("solid.mp4");
    ASSERT_TRUE(surface.WaitForCount(5));
    for (const auto& picture : surface.Pictures()) {
        const test::TYuv pixel = test::PixelAt(*picture->Frame, 80, 60);
        EXPECT_NEAR(pixel.y, 81, 6);
        EXPECT_NEAR(pixel.u, 90, 6);
        EXPECT_NEAR(pixel.v, 240, 6);
    }
}

// The hook writes a byte and then throws. The exception is logged with its message, and the
// surface still gets the clip's own blue at the centre rather than anything the hook did.
TEST_F(PlayerTest, AThrowingHookIsLoggedAndThePicturePassesUnchanged) {
    test::LogCapture log;
    player.SetHook(true);
    player.SetOnHook([](TMediaPlayer&, TBgrPicture& bitmap, std::int64_t) {
        bitmap.Row(0)[0] = 0;
        throw std::runtime_error("no ink");
    });
    OpenAndWait("solid.mp4");
    ASSERT_TRUE(surface.WaitForCount(3));
    EXPECT_TRUE(log.Logged("Error occurs OnHook: no ink"));
    const test::TYuv pixel = test::PixelAt(*surface.Pictures().back()->Frame, 80, 60);
    EXPECT_GT(pixel.u, 170); // the clip's blue, not red
}

// After pausing, CurrentFrame's pts matches the last picture the surface got. Its BGR bytes hold
// the clip's true colour, within 12 per channel.
TEST_F(PlayerTest, CurrentFrameIsThePictureLastShownInTrueColours) {
    OpenAndWait("solid.mp4");
    ASSERT_TRUE(surface.WaitForCount(10));
    player.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::int64_t pts = -2;
    const TBgrPicture& frame = player.CurrentFrame(&pts);
    EXPECT_EQ(pts, surface.Pictures().back()->PtsUs);
    ASSERT_EQ(frame.Width(), 160);
    ASSERT_EQ(frame.Height(), 120);
    const std::uint8_t* pixel = frame.Row(60) + 3 * 80;
    EXPECT_NEAR(pixel[0], 200, 12); // blue
    EXPECT_NEAR(pixel[1], 80, 12);  // green
    EXPECT_NEAR(pixel[2], 32, 12);  // red
}

// ---- Failures ----

TEST_F(PlayerTest, MissingAndGarbageFilesFailWithTheirNames) {
    test::TempDir dir;
    const std::string garbage = dir.file("garbage.mp4");
    // The bytes come from a fixed formula, so every run writes the same garbage.
    std::string noise(20000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    test::WriteFile(garbage, noise);
    const std::string missing = dir.file("missing.mp4");
    // Each failed Open must name the file in LastError. Afterwards the player counts as paused and
    // nothing has been shown.
    for (const std::string& name : {missing, garbage}) {
        EXPECT_FALSE(player.Open(name, &surface, false));
        EXPECT_NE(player.LastError().find(name), std::string::npos) << player.LastError();
    }
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(surface.Count(), 0u);
}

// A plain TEST, not the fixture, so no SetUp reloads what this unloads; fixture tests that follow
// load them again.
TEST(PlayerLibrariesTest, OpenFailsWhenTheLibrariesAreNotLoaded) {
    LibraryLoader().UnloadLibs(kPlayerLibraries);
    TMediaPlayer player;
    TRecordingSurface surface;
    EXPECT_FALSE(player.LibrariesLoaded());
    EXPECT_FALSE(player.Open(MediaPath("sample.mp4"), &surface, false));
    EXPECT_EQ(player.LastError(), "libav or libsdl not loaded.");
}

// A truncated file plays the pictures it holds, more than five, and then reports the end.
TEST_F(PlayerTest, ATruncatedFilePlaysWhatItHoldsThenEnds) {
    OpenAndWait("truncated.mp4");
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    EXPECT_GT(surface.Count(), 5u);
}

// A byte stream over a file that fails part-way through, as a disc with a bad sector does.
class TFailingStream : public TCustomStream {
public:
    explicit TFailingStream(const std::string& path) : m_data(test::ReadFile(path)) {}
    // Only the first two thirds of the file can be read. With 30000 bytes the limit is 20000: a
    // 4096-byte read at 18000 returns 2000, and the next read returns AVERROR(EIO).
    int Read(std::uint8_t* buffer, int size) override {
        const std::int64_t limit = static_cast<std::int64_t>(m_data.size()) * 2 / 3;
        if (m_position >= limit) {
            return AVERROR(EIO);
        }
        const int count = static_cast<int>(std::min<std::int64_t>(size, limit - m_position));
        std::memcpy(buffer, m_data.data() + m_position, static_cast<std::size_t>(count));
        m_position += count;
        return count;
    }
    int Write(const std::uint8_t*, int) override { return AVERROR(EIO); }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        // SEEK_END counts from the full file size, so the stream reports its whole length even
        // though reads stop at two thirds.
        const std::int64_t base = whence == SEEK_CUR ? m_position : whence == SEEK_END ? Size() : 0;
        m_position = base + offset;
        return m_position;
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(m_data.size()); }

private:
    std::string m_data;
    std::int64_t m_position = 0;
};

TEST_F(PlayerTest, AReadErrorLetsTheQueuedDataPlayThenEnds) {
    test::LogCapture log;
    // Names starting with "failing:" open through this stream, with the rest of the name as the
    // file path.
    RegisterStreamPrefix("failing:", [](const std::string& rest, bool) {
        return std::make_unique<TFailingStream>(rest);
    });
    events.Attach(player);
    const std::string name = "failing:" + MediaPath("dvd_ntsc.mpg");
    ASSERT_TRUE(player.Open(name, &surface, false)) << player.LastError();
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    EXPECT_GT(surface.Count(), 10u);
    // LastError carries the error code and the full name, prefix included.
    EXPECT_EQ(player.LastError(),
              "error #" + std::to_string(AVERROR(EIO)) + " while reading file: " + name);
    EXPECT_TRUE(log.Logged("while reading file"));
}

// ---- Stopping ----

TEST_F(PlayerTest, StopWithWaitingEndsThePlaybackAndReportsStop) {
    // Stopping with waiting returns with the player paused at position -1. psStop is the last
    // state, and no picture arrives afterwards.
    OpenAndWait("sample.mp4");
    player.Stop(true);
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(player.CurrentPosition(), -1);
    ASSERT_TRUE(events.WaitState(TPlayState::psStop));
    EXPECT_EQ(events.StatesSeen().back(), TPlayState::psStop);
    const std::size_t shown = surface.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(surface.Count(), shown);
}

// Without waiting, Stop returns at once; psStop must still arrive later.
TEST_F(PlayerTest, StopWithoutWaitingReturnsAndTheStopArrivesLater) {
    OpenAndWait("sample.mp4");
    player.Stop(false);
    ASSERT_TRUE(events.WaitState(TPlayState::psStop));
    EXPECT_TRUE(player.IsPaused());
}

// Opening a second file reports one psStop for the first, and the first surface gets no more
// pictures.
TEST_F(PlayerTest, OpenWhilePlayingClosesTheFirstFile) {
    OpenAndWait("sample.mp4");
    TRecordingSurface second;
    ASSERT_TRUE(player.Open(MediaPath("solid.mp4"), &second, false));
    EXPECT_EQ(events.Count(TPlayState::psStop), 1u);
    const std::size_t first = surface.Count();
    ASSERT_TRUE(second.WaitForCount(3));
    EXPECT_EQ(surface.Count(), first);
    EXPECT_EQ(second.Pictures().front()->Frame->width, 160);
    // second is a local destroyed at the end of the test, before the fixture's player, so playback
    // into it must end first.
    player.Stop(true); // before the surface goes
}

TEST_F(PlayerTest, DestroyingAPlayingPlayerIsSafe) {
    TRecordingSurface own;
    // Declared outside the inner scope so the recorder is still alive while the destroyed player's
    // threads finish.
    TEventRecorder recorder; // handlers outlive the player
    {
        TMediaPlayer playing;
        recorder.Attach(playing);
        ASSERT_TRUE(playing.Open(MediaPath("sample.mp4"), &own, false));
        ASSERT_TRUE(own.WaitForCount(2));
    }
    const std::size_t shown = own.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(own.Count(), shown);
}

// Rotates through three files. Even cycles start paused and stop with waiting, odd ones stop
// without waiting, and every fourth cycle starting at 1 seeks first. There must be exactly one
// psStop per cycle; the final wait lets the last non-waiting stop land.
TEST_F(PlayerTest, TwentyOpenStopCyclesDoNotHang) {
    events.Attach(player);
    for (int i = 0; i < 20; ++i) {
        const char* name = i % 3 == 0 ? "dvd_ntsc.mpg" : i % 3 == 1 ? "audio.mp3" : "sample.mp4";
        ASSERT_TRUE(player.Open(MediaPath(name), &surface, i % 2 == 0)) << player.LastError();
        if (i % 4 == 1) {
            player.Seek(0, false, 800000);
        }
        player.Stop(i % 2 == 0);
    }
    player.Stop(true);
    EXPECT_EQ(events.Count(TPlayState::psStop), 20u);
}

// A server that sends the first part of a file and then goes quiet, keeping the connection.
class TStallingServer {
public:
    // Binds loopback with port 0 so the system picks a free port, which getsockname then reads
    // back. The thread sends at most `bytes` of the file and holds the connection until
    // destruction.
    TStallingServer(const std::string& path, std::size_t bytes) : m_data(test::ReadFile(path)) {
        m_data.resize(std::min(bytes, m_data.size()));
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            // Set only once a connection is accepted, so Contacted reports whether anything
            // connected at all.
            m_contacted = true;
            (void)!::write(connection, m_data.data(), m_data.size());
            std::unique_lock lock(m_mutex);
            m_done.wait(lock, [this] { return m_stop; });
            ::close(connection);
        });
    }
    // Sets m_stop under the lock and wakes the thread. Shutting down the listener makes a
    // still-blocked accept fail, so the thread returns at the connection < 0 check and join
    // completes.
    ~TStallingServer() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    std::string Url() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }
    bool Contacted() const { return m_contacted; }

private:
    std::string m_data;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    // Atomic because the server thread writes it while the test thread reads it.
    std::atomic<bool> m_contacted{false};
    std::thread m_thread;
};

// A name is always a file, never a URL the libraries would connect to: the server hears nothing.
// (Such names once gave a network read to stop; no user's name reaches the network now.)
TEST_F(PlayerTest, ANameThatLooksLikeAURLIsAFile) {
    TStallingServer server(MediaPath("sample.mp4"), 1000);
    // Takes the port from Url so the http name points at the same listener.
    const std::string port = server.Url().substr(server.Url().rfind(':') + 1);
    for (const std::string& name : {server.Url(), "http://127.0.0.1:" + port + "/sample.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(player.Open(name, &surface, false));
        EXPECT_NE(player.LastError().find("No such file or directory"), std::string::npos)
            << player.LastError();
    }
    // Neither name may have made a connection.
    EXPECT_FALSE(server.Contacted());
}

// ---- Event delivery ----

TEST_F(PlayerTest, HandlersRunOnTheMainThreadAndUndeliveredStatesCollapse) {
    // With a queue dispatcher, handlers wait until pumped on this thread.
    TQueueDispatcher dispatcher;
    SetMainThreadDispatcher(&dispatcher);
    events.Attach(player);
    ASSERT_TRUE(player.Open(MediaPath("sample.mp4"), &surface, false));
    ASSERT_TRUE(surface.WaitForCount(3));
    player.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nothing is pumped meanwhile, so the event thread still holds whatever it took first.
    player.Resume();
    player.Pause();
    // Pumps up to 30 s until the pause is delivered, then 200 ms more to drain anything left.
    EXPECT_TRUE(dispatcher.pumpUntil([&] { return events.Count(TPlayState::psPause) > 0; },
                                     std::chrono::seconds(30)));
    dispatcher.pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(events.Count(TPlayState::psResume), 0u);
    EXPECT_EQ(events.StatesSeen().back(), TPlayState::psPause);
    player.Stop(true);
    // psStop is seen right after Stop(true) with no further pumping.
    EXPECT_EQ(events.StatesSeen().back(), TPlayState::psStop);
    // Every handler call was recorded on this test's thread.
    for (std::thread::id id : events.Threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    // The dispatcher is a local, so the global pointer is cleared before it goes away.
    SetMainThreadDispatcher(nullptr);
}

// ---- DVD subpictures ----

TEST_F(PlayerTest, DvdSubtitlePixelsShowFromOneToTwoSeconds) {
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    const std::string disc = MediaPath("dvd");
    // The test disc must enumerate two titles.
    ASSERT_EQ(DVDEnumTitle(disc), 2);
    DVDSetParam(TDVDParam{0, 0, 1, 128, 32, 2, 0});
    DVDSetChapters(0, 0);
    events.Attach(player);
    // kOpenDVDPrefix makes Open treat the rest as a disc path.
    ASSERT_TRUE(player.Open(std::string(kOpenDVDPrefix) + disc, &surface, false))
        << player.LastError();
    ASSERT_TRUE(events.WaitState(TPlayState::psEnd));
    int inside = 0;
    int withBar = 0;
    for (const auto& picture : surface.Pictures()) {
        // Mean luma over the region given to MeanLuma where the subtitle bar is drawn.
        const double bar = test::MeanLuma(*picture->Frame, 210, 385, 300, 50);
        // Outside 0.9 to 2.1 s the region must stay dark, below 200. Pictures within 0.1 s of the
        // 1 s and 2 s edges are not checked, leaving slack for timing.
        if (picture->PtsUs < 900000 || picture->PtsUs > 2100000) {
            EXPECT_LT(bar, 200) << picture->PtsUs;
        } else if (picture->PtsUs > 1100000 && picture->PtsUs < 1900000) {
            ++inside;
            withBar += bar > 225 ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_GT(withBar, inside / 2);
}

} // namespace
} // namespace kestrel
