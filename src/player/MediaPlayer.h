// The preview player component: plays one file (or DVD title) into a video surface and the
// sound device, and tells its host about the file, the position and state changes.
#pragma once

#include "Playback.h"
#include "PlayerTypes.h"
#include "VideoSurface.h"
#include "common/Picture.h"
#include "engine/media/MediaComponent.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/RgbPicture.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrel {

class TMediaPlayer;

using TFileOpenEvent =
    std::function<void(TMediaPlayer& Sender, std::int64_t ADuration, int AFrameWidth,
                       int AFrameHeight, int& AScreenWidth, int& AScreenHeight)>;
using TPositionEvent = std::function<void(TMediaPlayer& Sender, std::int64_t APTS)>;
using TPlayStateEvent = std::function<void(TMediaPlayer& Sender, TPlayState AState)>;
using THookEvent =
    std::function<void(TMediaPlayer& Sender, TBgrPicture& ABitmap, std::int64_t APTS)>;

// Operations and property setters are called on the host's (main) thread. OnFileOpen,
// OnPosition and OnState run on the main thread through the main-thread dispatcher when
// TriggerEventInMainThread is on (else on the player's event thread); OnHook runs on the video
// decoding thread. Every wait of the main thread here pumps the dispatcher.
//
// Locks: m_mutex (playbacks, surface, last shown picture) and m_ringMutex (the event ring) are
// leaves; handlers are copied under m_handlerMutex and called after its release.
class TMediaPlayer : public TMediaComponent, private IPlaybackHost {
public:
    TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;
    ~TMediaPlayer() override;

    bool LoadLibraries(const std::string& folder);
    bool LibrariesLoaded() const;

    // Closes any playback of this player first. The surface must outlive the playback.
    bool Open(const std::string& FileName, IVideoSurface* Surface, bool StartPaused);
    void Stop(bool WaitForClose);
    void Pause();
    void Resume();
    bool IsPaused() const;
    // While paused: shows the next picture and stays paused.
    void StepFrame();
    // While paused: shows the picture before the one shown and stays paused; returns once it
    // is shown. Nothing happens at the first picture or in a source without a length.
    void StepFrameBack();
    // Whether StepFrameBack can work on the open source: it has pictures and a length.
    bool CanStepBack() const;
    void Seek(std::uint8_t Flags, bool WaitForSeekEnd, std::int64_t Position);
    void SeekRelative(std::uint8_t Flags, bool WaitForSeekEnd, double Increment);
    // The picture last shown, in a bitmap the player owns and reuses; 0 × 0 without video.
    TBgrPicture& CurrentFrame(std::int64_t* PTS = nullptr);

    std::string About;
    static std::string Version() { return "2.3"; }
    float AspectRatio() const { return m_aspectRatio.load(); }
    void SetAspectRatio(float value);
    TAudioDriver AudioDriver = TAudioDriver::adDefault;
    TVideoDriver VideoDriver = TVideoDriver::vdDefault;
    int AudioVolume() const { return m_volume.load(); }
    void SetAudioVolume(int value);
    bool Mute() const { return m_mute.load(); }
    void SetMute(bool value) { m_mute = value; }
    bool DisableAudio = false;
    bool DisableVideo = false;
    bool DisableDisplay = false;
    int FrameWidth = 0;
    int FrameHeight = 0;
    int ScreenWidth() const { return m_screenWidth.load(); }
    int ScreenHeight() const { return m_screenHeight.load(); }
    void SetScreenSize(int width, int height);
    bool Hook() const { return m_hookOn.load(); }
    void SetHook(bool value) { m_hookOn = value; }
    bool TriggerEventInMainThread() const { return m_inMainThread.load(); }
    void SetTriggerEventInMainThread(bool value) { m_inMainThread = value; }
    void SetOnFileOpen(TFileOpenEvent handler);
    void SetOnPosition(TPositionEvent handler);
    void SetOnState(TPlayStateEvent handler);
    void SetOnHook(THookEvent handler);

    std::int64_t CurrentPosition() const { return m_position.load(); }
    std::string LastError() const;
    // Attached to the open file; main thread only.
    TMediaProbe& Probe() { return m_probe; }

private:
    enum class TEntryKind { Position = 1, State = 2, Quit = 3 };
    struct TEntry {
        TEntryKind Kind = TEntryKind::Position;
        std::int64_t Position = 0;
        TPlayState State = TPlayState::psPlay;
    };
    static constexpr int kRingSize = 10;

    // IPlaybackHost
    int Volume() const override { return m_volume.load(); }
    bool Muted() const override { return m_mute.load(); }
    float AspectSetting() const override { return m_aspectRatio.load(); }
    TSurfaceSize SurfaceSize() const override;
    void HookPicture(AVFrame* frame, std::int64_t ptsUs) override;
    void Show(TVideoPicturePtr picture) override;
    void UpdatePosition(double clock, bool endOfData, int serial) override;
    void EnterState(TPlayState state) override;
    void Log(TLogLevel level, const std::string& text) override;
    void ReadFailed(const std::string& text) override;

    std::shared_ptr<TPlayback> current() const;
    void fail(const std::string& text);
    void post(const TEntry& entry);
    void eventThread();
    void playThread(std::shared_ptr<TPlayback> playback);
    // Runs the handler on the main thread when asked to, else here.
    void deliver(const std::function<void()>& call);
    // Main thread: waits for the predicate in short steps, pumping the dispatcher.
    void waitPumping(const std::function<bool()>& done);
    void joinThreads();
    void waitSeek(const std::shared_ptr<TPlayback>& playback);

    std::atomic<float> m_aspectRatio{0.0f};
    std::atomic<int> m_volume{128};
    std::atomic<bool> m_mute{false};
    std::atomic<int> m_screenWidth{0};
    std::atomic<int> m_screenHeight{0};
    std::atomic<bool> m_hookOn{false};
    std::atomic<bool> m_inMainThread{true};
    std::atomic<std::int64_t> m_position{-1};

    mutable std::mutex m_handlerMutex; // guards the four handlers
    TFileOpenEvent m_onFileOpen;
    TPositionEvent m_onPosition;
    TPlayStateEvent m_onState;
    THookEvent m_onHook;

    mutable std::mutex m_mutex;
    std::shared_ptr<TPlayback> m_playback; // the open one
    std::shared_ptr<TPlayback> m_opening;  // during Open, so Stop can abort it
    std::shared_ptr<TPlayback> m_closed;   // closed, kept while the probe still points into it
    IVideoSurface* m_surface = nullptr;
    TVideoPicturePtr m_lastShown;
    std::string m_lastError;

    // Display thread only.
    std::int64_t m_lastReported = -1;
    bool m_reported = false;
    bool m_endReported = false;
    int m_positionSerial = 0;

    std::mutex m_ringMutex; // guards the ring
    std::condition_variable m_ringNotEmpty;
    std::array<TEntry, kRingSize> m_ring{};
    int m_ringRead = 0;
    int m_ringWrite = 0;

    std::thread m_playThread;
    std::thread m_eventThread;
    std::atomic<bool> m_playThreadIdle{true};
    std::atomic<bool> m_eventThreadDone{true};

    TMediaProbe m_probe;
    TRgbPicture m_snapshot; // main thread
    TRgbPicture m_hook;     // video decoding thread
};

} // namespace kestrel
