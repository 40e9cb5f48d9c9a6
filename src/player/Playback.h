// One opened file of the player: the read thread, the decoders, the audio output and the
// display loop, joined by bounded queues.
#pragma once

#include "PacketQueue.h"
#include "PlayerTypes.h"
#include "VideoSurface.h"
#include "engine/media/EngineLogger.h"
#include "engine/media/FFmpegPtr.h"
#include "engine/media/MediaIO.h"
#include "engine/media/SubtitleBurner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel {

// What a playback asks of the player that owns it. Called on the playback's threads; none of
// these is called while a playback lock is held.
class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;
    virtual int Volume() const = 0;
    virtual bool Muted() const = 0;
    // The wanted display aspect: above 0 forced, 0 the picture's own, below 0 the surface's.
    virtual float AspectSetting() const = 0;
    virtual TSurfaceSize SurfaceSize() const = 0;
    // Video decoding thread: the picture about to be queued may be drawn on.
    virtual void HookPicture(AVFrame* frame, std::int64_t ptsUs) = 0;
    // Display thread.
    virtual void Show(TVideoPicturePtr picture) = 0;
    // Display thread: the clock in seconds of the stream's own time, whether all data has been
    // played, and the seek serial the figure belongs to.
    virtual void UpdatePosition(double clock, bool endOfData, int serial) = 0;
    virtual void EnterState(TPlayState state) = 0;
    virtual void Log(TLogLevel level, const std::string& text) = 0;
    // A read error that ends the input; the text is kept as the player's last error.
    virtual void ReadFailed(const std::string& text) = 0;
};

struct TPlaybackOptions {
    std::string FileName; // as the libraries take it
    bool StartPaused = false;
    bool DisableAudio = false;
    bool DisableVideo = false;
    bool DisableDisplay = false;
    int FrameWidth = 0;
    int FrameHeight = 0;
};

// Threads: the read thread (demux, seeks), the video and subtitle decoding threads, SDL's audio
// callback, and the display loop run by the player's play thread. The owner's thread starts
// it, waits for OpenStatus, and calls the control operations.
//
// Locks, in order: m_pictMutex (picture queue, frame timer, display flags) before m_subMutex
// (subtitles to draw); the packet queues' own mutexes, m_seekMutex, m_clockMutex, m_waveMutex
// m_statusMutex and m_logMutex are
// leaves. No host call is made under any of them.
class TPlayback {
public:
    TPlayback(IPlaybackHost& host, TPlaybackOptions options);
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;
    ~TPlayback();

    // Starts the read thread, which opens the file.
    void Start();
    // 0 while opening, 1 opened, -1 failed (OpenError tells why).
    int OpenStatus() const { return m_status.load(); }
    std::string OpenError() const;
    // Ends a blocked open or read soon; the threads end at Close.
    void Abort();
    // Stops every thread and the audio device; safe to call again.
    void Close();

    // The display loop; returns after RequestQuit or Abort.
    void RunDisplay();
    void RequestQuit();
    bool QuitRequested() const { return m_quit.load(); }

    void SetPaused(bool paused);
    bool Paused() const { return m_paused.load(); }
    // While paused: show the next picture and stay paused.
    void Step();
    // While paused: asks for an exact seek to the picture before the one shown. False when
    // there is none to go to (not paused, no picture shown, no length, the first picture).
    bool StepBack();
    // The latest request wins over one not yet handled. targetUs is in the stream's own time
    // (byte offset with the byte flag); hint as for the range of the seek.
    void RequestSeek(std::int64_t target, std::int64_t hint, int flags);
    // The last request has been carried out and, with video, its first picture is shown.
    bool SeekSettled() const;
    // Shows the last picture again with the current aspect setting.
    void Redraw();

    // Facts, valid once opened.
    AVFormatContext* Format() const { return m_format.get(); }
    bool HasVideo() const { return m_videoDecoder != nullptr; }
    bool HasAudio() const { return m_audioOpen; }
    int VideoWidth() const;
    int VideoHeight() const;
    std::int64_t StartTimeUs() const { return m_startTimeUs; }
    std::int64_t DurationUs() const { return m_durationUs; }
    std::int64_t AudioDurationUs() const { return m_audioDurationUs; }
    bool ImageSequence() const { return m_imageSequence; }
    // Seconds of the stream's own time.
    double AudioClock() const;
    double VideoClock() const;
    double MasterClock() const { return m_audioOpen ? AudioClock() : VideoClock(); }

private:
    struct TPicture {
        TVideoPicturePtr Picture;
        double Pts = 0;      // seconds of the stream's own time
        double Duration = 0; // seconds
        int Serial = 0;
        double Due = -1; // when it is to be shown (steady clock seconds), once at the head
    };

    static int interruptCallback(void* opaque) noexcept;
    static void audioCallback(void* opaque, Uint8* stream, int len) noexcept;

    void readThread() noexcept;
    void openInput();
    bool openComponent(int streamIndex);
    bool openAudioDevice();
    void readLoop();
    void handleSeek();
    // Video decoding thread: the seek of this serial landed after its target.
    // True when a seek from further back was asked for.
    bool seekEarlier(int serial);
    bool queuesFull() const;
    void waitRead(std::chrono::milliseconds timeout);
    void setStatus(int status);

    void videoThread() noexcept;
    void decodeVideo();
    bool handleVideoFrame(AVFrame* frame, int serial);
    bool queuePicture(FramePtr frame, double pts, double duration, int serial);
    void subtitleThread() noexcept;

    // The audio callback never waits for the main thread (a pause there waits for the
    // callback): its log lines go out from the display loop.
    void logLater(TLogLevel level, std::string text);
    void flushLogs();
    void fillAudio(Uint8* stream, int len);
    int decodeAudio();
    int convertAudio(AVFrame* frame);

    void displayVideo(std::unique_lock<std::mutex>& lock);
    void displayAudioOnly(std::unique_lock<std::mutex>& lock);
    bool endOfData() const; // with m_pictMutex held
    bool audioClockRunning() const;
    double pictureDue(const TPicture& picture, double now);
    TVideoPicturePtr wrap(std::shared_ptr<const AVFrame> frame, double pts) const;
    TVideoPicturePtr drawWaveform();
    void wake();
    static double now();

    IPlaybackHost& m_host;
    const TPlaybackOptions m_options;

    // Set before the status becomes 1, read-only afterwards.
    InputFormatPtr m_format;
    CodecContextPtr m_videoDecoder;
    CodecContextPtr m_audioDecoder;
    CodecContextPtr m_subtitleDecoder;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVStream* m_subtitleStream = nullptr;
    bool m_audioOpen = false;
    bool m_sdlAudioInit = false;
    std::atomic<SDL_AudioDeviceID> m_audioDevice{0};
    SDL_AudioSpec m_audioSpec{};
    std::int64_t m_startTimeUs = 0;
    std::int64_t m_durationUs = -1;
    std::int64_t m_audioDurationUs = -1;
    bool m_imageSequence = false;

    std::atomic<int> m_status{0};
    mutable std::mutex m_statusMutex; // guards m_openError
    std::string m_openError;

    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_serial{0};
    bool m_closed = false; // owner's thread only

    std::thread m_readThread;
    std::thread m_videoThread;
    std::thread m_subtitleThread;
    std::mutex m_readMutex; // with m_readWake: the read thread's abortable sleeps
    std::condition_variable m_readWake;

    TPacketQueue m_videoQueue;
    TPacketQueue m_audioQueue;
    TPacketQueue m_subtitleQueue;

    // Seek requests: guarded by m_seekMutex.
    mutable std::mutex m_seekMutex;
    bool m_seekPending = false;
    std::int64_t m_seekTarget = 0;
    std::int64_t m_seekHint = 0;
    int m_seekFlags = 0;
    // How far before the target the container seeks; raised when a seek landed past it.
    std::int64_t m_seekBackoff = 0;
    std::int64_t m_handledTarget = 0;
    int m_handledFlags = 0;
    std::int64_t m_handledBackoff = 0;
    std::uint64_t m_seekRequested = 0;
    std::atomic<std::uint64_t> m_seekHandled{0};
    std::atomic<std::uint64_t> m_seekShown{0};  // the last handled seek whose picture is out
    std::atomic<std::uint64_t> m_serialSeek{0}; // the seek that started the current serial
    // Where decoders start after a seek (seconds of the stream's time), for m_serial.
    std::atomic<double> m_videoTargetSec{-1.0};
    std::atomic<double> m_audioTargetSec{-1.0};

    // End of input as the read thread sees it, and the decoders' drained marks.
    std::atomic<bool> m_inputEnded{false};
    std::atomic<bool> m_videoDrained{false};
    std::atomic<bool> m_audioDrained{false};

    // Picture queue and display state: guarded by m_pictMutex.
    mutable std::mutex m_pictMutex;
    std::condition_variable m_pictChanged;
    std::deque<TPicture> m_pictures;
    std::uint64_t m_wakeCount = 0;
    int m_forceShow = 0; // pictures to show although paused
    bool m_pauseAfterFirst = false;
    bool m_redraw = false;
    double m_frameTimer = 0;
    bool m_frameTimerValid = false;
    double m_lastPts = 0;
    double m_lastDelay = 0.04;
    double m_pausedAt = 0;
    double m_skipFactor = 1.0;
    double m_shownPts = -1;
    double m_shownAt = 0;
    TPicture m_lastShown;

    // Subtitles to draw: guarded by m_subMutex.
    std::mutex m_subMutex;
    TSubtitleBurner m_burner;
    int m_burnerSerial = 0;

    // Video decoding thread only.
    double m_decodeClock = 0;
    double m_skipCounter = 0;
    FramePtr m_held; // the last picture before a seek target
    double m_videoTarget = -1.0;
    bool m_firstOfSerial = false;

    // Audio callback only (and the opener before the device starts).
    SwrPtr m_resampler;
    std::vector<std::uint8_t> m_audioBuffer;
    std::size_t m_audioIndex = 0;
    int m_audioBufferSerial = -1;
    int m_audioDecoderSerial = -1;
    double m_audioTarget = -1.0;
    double m_audioPtsEnd = 0; // stream time at the end of the buffer's data
    int m_bytesPerSecond = 0;
    int m_frameBytes = 0;

    // Audio clock: guarded by m_clockMutex.
    mutable std::mutex m_clockMutex;
    double m_audioClock = 0;     // played position at the last callback
    double m_audioClockAt = 0;   // when that callback ran
    double m_audioClockSpan = 0; // seconds the callback's data lasts
    bool m_audioClockValid = false;
    double m_pausedAudioClock = 0;

    std::mutex m_logMutex; // guards m_pendingLogs
    std::vector<std::pair<TLogLevel, std::string>> m_pendingLogs;

    // Waveform samples: guarded by m_waveMutex.
    std::mutex m_waveMutex;
    std::vector<std::int16_t> m_wave;
    std::size_t m_waveIndex = 0;
};

} // namespace kestrel
